// The workspace's tool rail and bottom bar: which category a ribbon tab stands for, where each row
// and button lies, and what their tools receive.

#include "ui/chrome/workspace_rail.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

TEST(WorkspaceCategory, FindsTheCategoryOfATabName)
{
    struct Case {
        std::string_view tab;
        std::string_view key;
    };
    const Case cases[] = {
        {" Review ", "review"}, {"LANGUAGE", "language"}, {"view", "view"}, {"Insert", "insert"},
        {"references", "home"}, {"", "home"}, {"Layout", "layout"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workspace_category(c.tab).key, c.key) << c.tab;
    // Language stands before View in the rail.
    ASSERT_EQ(workspace_categories().size(), 6u);
    EXPECT_EQ(workspace_categories()[4].label, "Language");
    EXPECT_EQ(workspace_categories()[5].label, "View");
}

TEST(RailToolParams, GivesTheDefaultsOfTheToolsThatNeedThem)
{
    EXPECT_EQ(rail_tool_params("insert.table").to_compact(), R"({"cols":3,"rows":3})");
    EXPECT_EQ(rail_tool_params("insert.shape").to_compact(), R"({"kind":"rect"})");
    EXPECT_EQ(rail_tool_params("review.newComment").to_compact(), R"({"text":""})");
    EXPECT_EQ(rail_tool_params("view.zoom").to_compact(), "{}");
}

std::string kinds(const std::vector<RailItem>& items)
{
    std::string out;
    for (const RailItem& i : items)
        out += "TSDCt"[static_cast<int>(i.kind)];
    return out;
}

TEST(RailItems, StacksTheRowsThatFit)
{
    const std::size_t insert = 1;
    struct Case {
        const char* what;
        float height;
        bool expanded;
        std::string kinds;
    };
    const Case cases[] = {
        {"a tall narrow rail: no tools", 600, false, "TSDCCCCCC"},
        {"a tall wide rail: the current category's tools", 600, true, "TSDCCtttCCCC"},
        {"only the toggle fits", 60, false, "TD"},
        {"too short for the divider", 46, false, "T"},
        {"not even the toggle", 30, false, "D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect rail{{0, 100}, {c.expanded ? 200.0f : 52.0f, 100 + c.height}};
        EXPECT_EQ(kinds(rail_items(rail, c.expanded, false, insert)), c.kinds);
    }
    // Only the toggle: the divider takes the search row's place.
    const auto short_rail = rail_items(Rect{{0, 100}, {52, 160}}, false, false, insert);
    EXPECT_EQ(short_rail.back().rect.min.y, 144);
}

TEST(RailItems, PlacesRowsFromTheStartEdge)
{
    const Rect rail{{1000, 0}, {1200, 800}};
    const auto ltr = rail_items(rail, true, false, 1);
    const auto rtl = rail_items(rail, true, true, 1);
    ASSERT_EQ(ltr.size(), rtl.size());
    // Toggle and search, then the divider at 84 and the first category at 90.
    EXPECT_EQ(ltr[0].rect, (Rect{{1006, 6}, {1194, 40}}));
    EXPECT_EQ(ltr[1].rect, (Rect{{1006, 44}, {1194, 78}}));
    EXPECT_EQ(ltr[2].rect.min.y, 84);
    EXPECT_EQ(ltr[3].rect, (Rect{{1006, 90}, {1194, 124}}));
    // Insert is selected; its tools follow it, indented, 28 apart, and Layout after the last one.
    EXPECT_TRUE(ltr[4].selected);
    EXPECT_EQ(ltr[5].kind, RailItemKind::Tool);
    EXPECT_EQ(ltr[5].rect, (Rect{{1020, 164}, {1194, 190}}));
    EXPECT_EQ(ltr[7].rect.min.y, 220);
    EXPECT_EQ(ltr[8].rect.min.y, 248);
    EXPECT_EQ(ltr[8].category, 2u);
    // Mirrored: the indent is at the right.
    EXPECT_EQ(rtl[5].rect, (Rect{{1006, 164}, {1180, 190}}));
}

TEST(BottomBarItems, EightEqualSlots)
{
    const auto items = bottom_bar_items(Rect{{0, 500}, {600, 552}}, false, 3);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].rect, (Rect{{4, 504}, {76, 548}}));
    EXPECT_EQ(items[1].rect, (Rect{{78, 504}, {150, 548}}));
    EXPECT_EQ(items[1].kind, RailItemKind::Search);
    EXPECT_TRUE(items[5].selected) << "Review, the fourth category";
    const auto mirrored = bottom_bar_items(Rect{{0, 500}, {600, 552}}, true, 3);
    EXPECT_EQ(mirrored[0].rect, (Rect{{524, 504}, {596, 548}}));
}

}
}
