// The workspace layout's regions at the widths where the layout changes and in a very low window.

#include "ui/chrome/workspace_regions.h"

#include "ui/chrome/workspace_chrome.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

Rect r(float x0, float y0, float x1, float y1) { return Rect{{x0, y0}, {x1, y1}}; }

TEST(WorkspaceRegions, TheRailTurnsIntoABottomBarBelow720)
{
    const WorkspaceRegions narrow = workspace_regions(719, 800, {});
    EXPECT_TRUE(narrow.narrow);
    EXPECT_EQ(narrow.rail, r(0, 718, 719, 770));
    EXPECT_EQ(narrow.options, r(0, 38, 719, 84));
    EXPECT_EQ(narrow.document, r(0, 84, 719, 718));
    EXPECT_FALSE(workspace_regions(719, 800, {.properties_open = true}).properties) << "never beside a narrow window";

    const WorkspaceRegions wide = workspace_regions(720, 800, {});
    EXPECT_FALSE(wide.narrow);
    EXPECT_EQ(wide.rail, r(0, 84, 52, 770));
    EXPECT_EQ(wide.document, r(52, 84, 720, 770));
    const WorkspaceRegions arabic = workspace_regions(720, 800, {.right_to_left = true});
    EXPECT_EQ(arabic.rail, r(668, 84, 720, 770));
    EXPECT_EQ(arabic.document, r(0, 84, 668, 770));
}

TEST(WorkspaceRegions, AVeryLowWindowKeepsTheStripsApart)
{
    const WorkspaceRegions low = workspace_regions(900, 60, {});
    EXPECT_EQ(low.title, r(0, 0, 900, 38));
    EXPECT_EQ(low.status, r(0, 38, 900, 60));
    EXPECT_EQ(low.options.height(), 0);
    const WorkspaceRegions none = workspace_regions(-5, -5, {});
    EXPECT_EQ(none.whole, r(0, 0, 0, 0));
}

TEST(WorkspaceRegions, ThePropertiesPanelNeedsRoomBesideIt)
{
    struct Case {
        float width;
        bool expanded;
        bool shown;
    };
    const Case cases[] = {{750, false, true}, {720, true, true}, {521, false, true}, {520, false, false},
                          {669, true, false}, {670, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const WorkspaceRegions got =
            workspace_regions(c.width, 800, {.rail_expanded = c.expanded, .properties_open = true});
        if (c.width < kWorkspaceNarrowWidth) {
            EXPECT_FALSE(got.properties);
            continue;
        }
        EXPECT_EQ(got.properties.has_value(), c.shown);
    }
    const WorkspaceRegions rtl = workspace_regions(750, 800, {.properties_open = true, .right_to_left = true});
    ASSERT_TRUE(rtl.properties);
    EXPECT_EQ(*rtl.properties, r(0, 84, 230, 770));
    EXPECT_EQ(rtl.document, r(230, 84, 698, 770));
}

TEST(WorkspaceRegions, OptionsAtTheBottomPutTheDocumentUnderTheTitle)
{
    const WorkspaceRegions got = workspace_regions(1000, 800, {.options_at_bottom = true});
    EXPECT_EQ(got.document, r(52, 38, 1000, 724));
    EXPECT_EQ(got.options, r(0, 724, 1000, 770));
    const WorkspaceRegions moved = workspace_regions_translate(got, Point2{10, 20});
    EXPECT_EQ(moved.document, r(62, 58, 1010, 744));
    EXPECT_EQ(moved.whole, r(10, 20, 1010, 820));
}

// The bar and the rail run from the rail's side: from the right when the rail stands at the right
// edge, whatever the language; a narrow window, whose rail is a bar, follows the language.
TEST(WorkspaceRegions, TheChromeRunsFromTheRailsSide)
{
    struct Case {
        float width;
        bool rtl_regions;
        bool arabic;
        bool mirrored;
    };
    const Case cases[] = {
        {1000, false, false, false},
        {1000, true, true, true},
        {1000, true, false, true},   // the rail decides, not the language
        {1000, false, true, false},
        {700, false, true, true},    // narrow: the language decides
        {700, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.rtl_regions ? " rtl" : " ltr") << (c.arabic ? " ar" : " en"));
        const WorkspaceRegions regions =
            workspace_regions_translate(workspace_regions(c.width, 800, {.right_to_left = c.rtl_regions}), Point2{40, 30});
        EXPECT_EQ(workspace_mirrored(regions, c.arabic), c.mirrored);
    }
    // Where the rail is a bar across the window, a panel against the left edge decides.
    WorkspaceRegions full = workspace_regions(60, 800, {});
    full.properties = r(0, 84, 30, 770);
    EXPECT_TRUE(workspace_mirrored(full, false));
}

}
}
