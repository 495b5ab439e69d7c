// The Insert Icons dialog in the window's own frames: it searches, filters and inserts the chosen
// icon as one undo step.

#include "display_insert_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace insert_dialogs_window_fixtures;

TEST_F(InsertDialogsInWindow, IconsDialogSearchesFiltersAndInsertsTheChosenIconAsOneStep)
{
    start_with("ab");
    control("ui.tab", json::Value::object({{"tab", "Insert"}}));
    (void)settle();
    click("insert.icon");
    ASSERT_EQ(open_dialog(), "icons") << "the ribbon's Icons opens the dialog";
    const std::size_t before = undo_depth();
    const std::optional<WidgetRecord> results = widget("dialog:ic.results");
    const std::optional<WidgetRecord> query = widget("dialog:ic.query");
    const std::optional<WidgetRecord> cell = widget("dialog:ic.cell.arrow-right");
    ASSERT_TRUE(results && query && cell);
    EXPECT_NEAR(results->rect.max.x - results->rect.min.x, 560, 1);
    EXPECT_NEAR(results->rect.max.y - results->rect.min.y, 300, 1);
    EXPECT_NEAR(query->rect.max.x - query->rect.min.x, 560, 1);
    EXPECT_NEAR(cell->rect.max.x - cell->rect.min.x, 56, 1);
    EXPECT_NEAR(widget("dialog:ic.cell.arrow-left")->rect.min.x - cell->rect.max.x, 6, 1) << "6 px between cells";

    // Typing goes to the search without a click first.
    type("ARROW");
    EXPECT_EQ(form("query")->str(), "ARROW");
    for (std::string_view id : {"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"})
        EXPECT_TRUE(widget("dialog:ic.cell." + std::string(id))) << id;
    EXPECT_FALSE(widget("dialog:ic.cell.mail")) << "only the Arrows category's six";
    type(" up");
    EXPECT_TRUE(widget("dialog:ic.cell.arrow-up"));
    EXPECT_FALSE(widget("dialog:ic.cell.arrow-down")) << "both words must match";
    click("dialog:ic.cell.arrow-up");
    EXPECT_EQ(form("selected")->str(), "arrow-up");
    click("dialog:ic.category.Weather");
    EXPECT_EQ(form("category")->str(), "Weather");
    EXPECT_TRUE(widget("dialog:ic.category.Weather")->checked);
    EXPECT_FALSE(widget("dialog:ic.category.All")->checked);
    EXPECT_TRUE(widget("dialog:ic.empty")) << "no weather icon is an arrow: the message shows instead";
    EXPECT_EQ(form("selected")->str(), "arrow-up") << "a selection the filter hides stays";
    keep_screenshot("icons-none");

    // Emptied, the search lists the category's seven.
    key("KeyA", true);
    key("Backspace");
    EXPECT_EQ(form("query")->str(), "");
    EXPECT_TRUE(widget("dialog:ic.cell.snowflake"));
    EXPECT_FALSE(widget("dialog:ic.cell.mail"));
    click("dialog:ic.cell.snowflake");
    EXPECT_TRUE(widget("dialog:ic.cell.snowflake")->checked);
    keep_screenshot("icons");
    click("dialog:ic.category.All");
    EXPECT_EQ(form("category")->str(), "");
    EXPECT_TRUE(widget("dialog:ic.cell.mail"));
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before) << "Escape inserts nothing";

    // By name; Insert with nothing chosen does nothing; a double click inserts that icon at once.
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    ASSERT_EQ(open_dialog(), "icons");
    click("dialog:ic.ok");
    EXPECT_EQ(open_dialog(), "icons");
    // Cells far apart, so the two clicks are never one double click. A cell scrolled out of the
    // results is not reported, so it cannot be clicked where it would be.
    EXPECT_FALSE(widget("dialog:ic.cell.heart"));
    click("dialog:ic.cell.mail");
    EXPECT_EQ(form("selected")->str(), "mail");
    click("dialog:ic.cell.calendar", 2);
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the icon is one undo step";

    // Cancel leaves the document alone; Insert inserts the selection.
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    click("dialog:ic.cell.sun");
    click("dialog:ic.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1);
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    click("dialog:ic.cell.sun");
    click("dialog:ic.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 2);

    // In Arabic the rows read from the right: "All" first, the first icon at the right.
    arabic(true);
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    ASSERT_EQ(open_dialog(), "icons");
    keep_screenshot("icons-ar");
    const std::optional<WidgetRecord> all = widget("dialog:ic.category.All");
    const std::optional<WidgetRecord> arrows = widget("dialog:ic.category.Arrows");
    const std::optional<WidgetRecord> first = widget("dialog:ic.cell.arrow-right");
    const std::optional<WidgetRecord> second = widget("dialog:ic.cell.arrow-left");
    ASSERT_TRUE(all && arrows && first && second);
    EXPECT_GT(all->rect.min.x, arrows->rect.min.x);
    EXPECT_GT(first->rect.min.x, second->rect.min.x);
    EXPECT_GT(widget("dialog:ic.cancel")->rect.min.x, 0);
    EXPECT_LT(widget("dialog:ic.cancel")->rect.min.x, widget("dialog:ic.ok")->rect.min.x) << "Insert at the right";
    key("Escape");
    arabic(false);
}

}
}
