// The Chart Design and SmartArt Design tabs come with their selection, and their menus' check
// marks follow the selected object.

#include "ui/ribbon/contextual_tabs.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/ribbon/ribbon.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace calvera::ui {
namespace {

// Runs commands on a single session and checks, step by step, which contextual tabs its selection
// brings and how the menu marks read. A mark has three answers: true, false, or no value for a key
// that does not belong to the objects. The steps share one document, so each expectation rests on
// the commands before it, first with a chart and then with a SmartArt graphic.
void run(engine::Session& s, std::string_view id, json::Value params = json::Value::object())
{
    auto result = engine::execute(s, id, params);
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

TEST(ContextualTabs, ChartAndSmartArtTabsComeWithTheirSelection)
{
    engine::Session s = engine::session_new(doc::new_document());
    EXPECT_TRUE(contextual_tab_names(s).empty());
    run(s, "insert.chart", json::Value::object({{"type", "pie"}, {"legend", "top"}}));
    // Compares the whole list, so an additional tab would fail as surely as a missing one.
    EXPECT_EQ(contextual_tab_names(s), (std::vector<std::string_view>{"Chart Design"}))
        << "a chart gives exactly its own tab, no picture or shape tab";
    EXPECT_TRUE(chart_is_selected(s));
    EXPECT_FALSE(smart_art_is_selected(s));
    EXPECT_EQ(object_state_flag(s, "chart.type.pie"), true);
    EXPECT_EQ(object_state_flag(s, "chart.type.column"), false);
    EXPECT_EQ(object_state_flag(s, "chart.legend.top"), true);
    EXPECT_EQ(object_state_flag(s, "chart.legend.none"), false);
    // Legend positions exclude one another: choosing none has to clear the mark on top, not merely
    // set its own.
    run(s, "chart.legend", json::Value::object({{"pos", "none"}}));
    EXPECT_EQ(object_state_flag(s, "chart.legend.none"), true);
    EXPECT_EQ(object_state_flag(s, "chart.legend.top"), false);
    run(s, "chart.dataLabels", json::Value::object({{"on", true}}));
    EXPECT_EQ(object_state_flag(s, "chart.dataLabels"), true);
    EXPECT_EQ(object_state_flag(s, "chart.title"), false);
    run(s, "chart.title", json::Value::object());
    EXPECT_EQ(object_state_flag(s, "chart.title"), true) << "the bare command switches the title on";
    EXPECT_EQ(object_state_flag(s, "view.ruler"), std::nullopt) << "other keys are not the objects'";

    // Moving the caret off the chart takes the tab away, and the chart's marks read unchecked.
    run(s, "caret.docEnd");
    EXPECT_TRUE(contextual_tab_names(s).empty());
    // The title was switched on above, so false here comes from the lost selection. It is still a
    // value, unlike the empty answer for view.ruler.
    EXPECT_EQ(object_state_flag(s, "chart.title"), false);

    run(s, "insert.smartArt", json::Value::object({{"layout", "cycle"}, {"colors", "colorful"}}));
    // The caret had left the chart, so inserting the graphic must itself select it for this tab to
    // appear.
    EXPECT_EQ(contextual_tab_names(s), (std::vector<std::string_view>{"SmartArt Design"}));
    EXPECT_EQ(object_state_flag(s, "smartArt.layout.cycle"), true);
    EXPECT_EQ(object_state_flag(s, "smartArt.layout.venn"), false);
    EXPECT_EQ(object_state_flag(s, "smartArt.colors.colorful"), true);
    run(s, "smartArt.layout", json::Value::object({{"layout", "venn"}}));
    EXPECT_EQ(object_state_flag(s, "smartArt.layout.venn"), true);
    EXPECT_EQ(object_state_flag(s, "smartArt.textPane"), false);
    // Sent without parameters, the command turns the pane's mark from false to true.
    run(s, "smartArt.textPane");
    EXPECT_EQ(object_state_flag(s, "smartArt.textPane"), true);
}

}
}
