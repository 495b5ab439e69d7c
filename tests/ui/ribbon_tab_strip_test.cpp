/*
 * Checks how the ribbon fits its width: which tabs stay visible, where tabs and groups are placed,
 * and which tab name holds when the selected one is gone. Tab layout takes two steps.
 * plan_tab_strip decides visibility from label widths and the available width, then
 * place_tab_strip turns that plan into boxes, so both must be given the same tabs in the same
 * order. The functions are called with plain numbers and names, and right-to-left cases reuse the
 * left-to-right input.
 */
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

TEST(RibbonTabStrip, OverflowHidesOrdinaryTabsFromTheEnd)
{
    // Tabs of 40-point labels plan 60 points each.
    auto tabs = [](std::vector<bool> contextual) {
        std::vector<TabPlanInput> out;
        for (bool c : contextual)
            out.push_back({40, c});
        return out;
    };
    struct Case {
        std::string_view name;
        std::vector<TabPlanInput> tabs;
        float available;
        std::vector<bool> visible;
        bool overflow;
    };
    // Three tabs plan 180 points, so 180 fits without a button and 179 does not. Once something is
    // hidden the button's 26 points count too: at 145 two tabs and the button need 146, so a
    // second tab goes. Contextual and selected tabs are kept even at 10 points, where they cannot
    // fit.
    const Case cases[] = {
        {"all fit", tabs({false, false, false}), 180, {true, true, true}, false},
        {"the last leaves", tabs({false, false, false}), 179, {true, true, false}, true},
        // 120 + 26 fits in 146: one tab goes, not two.
        {"room for the button", tabs({false, false, false}), 146, {true, true, false}, true},
        {"two leave", tabs({false, false, false}), 145, {true, false, false}, true},
        {"contextual stays", tabs({false, false, true}), 146, {true, false, true}, true},
        {"everything ordinary goes", tabs({false, false, true, true}), 10, {false, false, true, true}, true},
        // The selected tab (and File) stay like contextual ones; the tab before them goes instead.
        {"the selected tab stays", {{40, false}, {40, false}, {40, false, true}}, 146, {true, false, true}, true},
        {"pinned ones all stay", {{40, false, true}, {40, false}, {40, false, true}}, 10, {true, false, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabStripPlan plan = plan_tab_strip(c.tabs, c.available);
        EXPECT_EQ(plan.visible, c.visible);
        EXPECT_EQ(plan.overflow, c.overflow);
    }
}

TEST(RibbonTabStrip, ContextualNamesAndPlacement)
{
    EXPECT_TRUE(is_contextual_tab({"Picture Format", false}));
    EXPECT_FALSE(is_contextual_tab({"Picture Format", true}));  // the user's own tab of that name
    EXPECT_FALSE(is_contextual_tab({"Home", false}));

    // Labels of 30, 40 and 50 plan 50, 60 and 70 points, 180 in all against 140. Without the last,
    // 110 + 26 = 136 fits.
    const std::vector<TabPlanInput> tabs = {{30, false}, {40, false}, {50, false}};
    const TabStripPlan plan = plan_tab_strip(tabs, 140);
    const TabStripBoxes ltr = place_tab_strip(tabs, plan, 8, 148, 0, false);
    ASSERT_TRUE(ltr.tabs[0] && ltr.tabs[1] && !ltr.tabs[2] && ltr.overflow);
    EXPECT_FLOAT_EQ(ltr.tabs[0]->min.x, 8);
    EXPECT_FLOAT_EQ(ltr.tabs[0]->width(), 48);
    // A box is 18 wider than its label and 2 points separate boxes: the first spans 8 to 56, the
    // second 58 to 116, and the button starts at 118.
    EXPECT_FLOAT_EQ(ltr.tabs[1]->min.x, 58);
    EXPECT_FLOAT_EQ(ltr.overflow->min.x, 118);
    EXPECT_FLOAT_EQ(ltr.overflow->width(), kOverflowButtonWidth);
    EXPECT_FLOAT_EQ(ltr.tabs[0]->height(), kTabHeight);

    // The same plan mirrored: the first tab ends at the strip's right edge and spans 100 to 148,
    // the next ends at 98.
    const TabStripBoxes rtl = place_tab_strip(tabs, plan, 8, 148, 0, true);
    ASSERT_TRUE(rtl.tabs[0] && rtl.tabs[1] && rtl.overflow);
    EXPECT_FLOAT_EQ(rtl.tabs[0]->max.x, 148);
    EXPECT_FLOAT_EQ(rtl.tabs[1]->max.x, 98);
    EXPECT_LT(rtl.overflow->max.x, rtl.tabs[1]->min.x);
}

TEST(RibbonTabStrip, SelectionStaysValid)
{
    const std::vector<RibbonTabEntry> tabs = default_ribbon_tabs();
    ASSERT_EQ(tabs.size(), 14u);
    EXPECT_EQ(tabs.front().name, "File");
    EXPECT_EQ(valid_ribbon_tab(tabs, "Review"), "Review");
    EXPECT_EQ(valid_ribbon_tab(tabs, "Removed"), "Home");
    const std::vector<RibbonTabEntry> without_home = {{"File", false}, {"Mine", true}};
    EXPECT_EQ(valid_ribbon_tab(without_home, "Gone"), "Mine");
    // With File alone the answer is still Home, a name the list does not hold, so callers cannot
    // assume the result is in the list.
    EXPECT_EQ(valid_ribbon_tab(std::vector<RibbonTabEntry>{{"File", false}}, "Gone"), "Home");
}

TEST(RibbonGroups, WidthsAndPlacement)
{
    EXPECT_FLOAT_EQ(group_min_width(0, false), 10);
    EXPECT_FLOAT_EQ(group_min_width(50, true), 72);
    EXPECT_EQ(tab_group_keys("Home")[1], "Font");
    // Compares addresses, not contents: an unknown tab gets Home's own key list.
    EXPECT_EQ(tab_group_keys("Unknown").data(), tab_group_keys("Home").data());
    EXPECT_TRUE(group_has_launcher("References", "Footnotes"));
    EXPECT_FALSE(group_has_launcher("Home", "Font"));

    // A caption wider than the items widens the group; an empty group is its caption's width.
    const std::vector<float> content = {100, 20, 0};
    const std::vector<float> least = {60, 50, 10};
    // Each frame takes the larger of content and least width: 100, 50 and 10. The first ends at
    // 108, its separator stands 5 further at 113, and the next frame starts 8 after that.
    const std::vector<GroupBox> ltr = place_groups(content, least, 8, 34, false);
    ASSERT_EQ(ltr.size(), 3u);
    EXPECT_FLOAT_EQ(ltr[0].frame.min.x, 8);
    EXPECT_FLOAT_EQ(ltr[0].frame.width(), 100);
    EXPECT_FLOAT_EQ(ltr[0].separator_x, 113);
    EXPECT_FLOAT_EQ(ltr[1].frame.min.x, 121);  // separator, 6 after it, 2 between groups
    EXPECT_FLOAT_EQ(ltr[1].frame.width(), 50);
    EXPECT_FLOAT_EQ(ltr[2].frame.width(), 10);
    EXPECT_FLOAT_EQ(ltr[0].frame.min.y, 34);
    EXPECT_FLOAT_EQ(ltr[0].frame.height(), 84);

    const std::vector<GroupBox> rtl = place_groups(content, least, 1000, 34, true);
    EXPECT_FLOAT_EQ(rtl[0].frame.max.x, 1000);
    EXPECT_FLOAT_EQ(rtl[0].separator_x, 895);
    EXPECT_FLOAT_EQ(rtl[1].frame.max.x, 887);
}

}
}
