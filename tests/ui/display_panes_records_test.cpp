// The side panes' records without a window: the widths and open panes the settings keep, and the
// styles pane's list.

#include "doc/styles/style_sheet.h"
#include "json/value.h"
#include "ui/panes/side_panes.h"
#include "ui/panes/styles_pane.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Runs on a bare UiState, with no window. The default is passed in on each read, so it is the
// answer until something has been stored for that pane id.
TEST(PaneWidths, ReadBackWhatWasStoredAndNeverBelowTheLeast)
{
    UiState ui;
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), 260);
    // The width goes in as a float and comes back whole: 333.4 reads as 333.
    store_pane_width(ui, "nav_pane", 333.4f);
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), 333);
    EXPECT_EQ(stored_pane_width(ui, "styles_pane", 250), 250) << "each pane keeps its own width";
    store_pane_width(ui, "nav_pane", 20);
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), kPaneMinWidth);
    // What a hand-edited file may hold: a wrong shape gives the default, a small number the least.
    for (const json::Value& stored : {json::Value("wide"), json::Value::object({{"width", "x"}}),
                                      json::Value::object({{"width", -5}})}) {
        // This puts a record straight into the kept settings, past store_pane_width, so the lower
        // bound has to hold on the read as well: a width of -5 arrives there unchecked.
        ui.kept.set("panes", json::Value::object({{"nav_pane", stored}}));
        EXPECT_GE(stored_pane_width(ui, "nav_pane", 260), kPaneMinWidth) << stored.to_compact();
    }
}

// The open flag and the width share one record per pane id, so storing one has to leave the other
// in place. A pane with no record counts as closed.
TEST(PaneWidths, WhetherAPaneIsOpenIsKeptBesideItsWidth)
{
    UiState ui;
    EXPECT_FALSE(stored_pane_open(ui, "nav_pane"));
    store_pane_width(ui, "nav_pane", 300);
    store_pane_open(ui, "nav_pane", true);
    EXPECT_TRUE(stored_pane_open(ui, "nav_pane"));
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), 300) << "the width stays";
    EXPECT_FALSE(stored_pane_open(ui, "comments_pane"));
    store_pane_open(ui, "nav_pane", false);
    EXPECT_FALSE(stored_pane_open(ui, "nav_pane"));
    ui.kept.set("panes", json::Value::object({{"nav_pane", json::Value::object({{"open", "yes"}})}}));
    EXPECT_FALSE(stored_pane_open(ui, "nav_pane")) << "only a boolean counts";
}

// The list is built from the sheet alone, so a hand-made sheet of five styles is enough to check
// both the filter and the order.
TEST(StyleList, SkipsHiddenAndTableStylesAndSortsByName)
{
    doc::StyleSheet sheet;
    auto style = [](std::string id, std::string name, doc::StyleKind kind, bool hidden) {
        doc::Style s;
        s.id = std::move(id);
        s.name = std::move(name);
        s.kind = kind;
        s.hidden = hidden;
        return s;
    };
    // Two of the five must drop out: "Grid" for its kind and "Aardvark" because it is hidden,
    // though its name would sort first.
    sheet.styles = {style("b", "beta", doc::StyleKind::Paragraph, false),
                    style("T", "Grid", doc::StyleKind::Table, false),
                    style("A", "Alpha", doc::StyleKind::Character, false),
                    style("h", "Aardvark", doc::StyleKind::Paragraph, true),
                    style("b2", "Beta", doc::StyleKind::Paragraph, false)};
    std::vector<std::string> ids;
    for (const StyleListEntry& entry : style_list_entries(sheet))
        ids.push_back(entry.id);
    // "beta" and "Beta" count as equal because case is ignored, so "b" stays ahead of "b2". A
    // plain byte comparison would put "Beta" first.
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "b", "b2"})) << "equal names keep the sheet's order";
}

}
}
