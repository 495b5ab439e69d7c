/*
 * Checks how page items are moved, turned, measured and copied. Moving and turning change the item
 * in place, including what a group holds, while measuring gives a rectangle for turned line runs
 * alone. Origins and pivots have different x and y, so swapped axes or a wrong sign show in the
 * results.
 */
#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include "page_item_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_item_fixtures;

TEST(OffsetItem, MovesEveryVariantKeepingSizes)
{
    Group group;
    group.rect = {0, 0, 10, 10};
    group.children.push_back(Fill{{1, 2, 3, 4}, {}});
    ObjectFrame frame;
    frame.rect = {5, 5, 1, 1};
    frame.anchor = {7, 8};
    std::vector<PageItem> items = {run_of(nullptr, 0, 0), Fill{{1, 2, 3, 4}, {}},
                                   Rule{{}, {0, 0}, {10, 0}}, group, frame, CellBox{}};
    for (auto& item : items)
        offset_item(item, 5, -2);
    EXPECT_EQ(items[0].get_if<LineRun>()->origin, (Point{105, 198}));
    EXPECT_EQ(items[1].get_if<Fill>()->rect, (Rect{6, 0, 3, 4}));
    EXPECT_EQ(items[2].get_if<Rule>()->to, (Point{15, -2}));
    const auto* moved = items[3].get_if<Group>();
    EXPECT_EQ(moved->rect, (Rect{5, -2, 10, 10}));
    // Children hold page coordinates, not ones relative to the group, so they must move along with
    // it.
    EXPECT_EQ(moved->children[0].get_if<Fill>()->rect, (Rect{6, 0, 3, 4}));
    EXPECT_EQ(items[4].get_if<ObjectFrame>()->anchor, (Point{12, 6}));
    EXPECT_EQ(items[5].get_if<CellBox>()->rect, (Rect{5, -2, 0, 0}));
}

TEST(RotateItem, QuarterTurnsAboutThePivot)
{
    PageItem fill = Fill{{10, 20, 30, 40}, {}};
    PageItem same = fill;
    // Without a turn the pivot is simply added, as an offset of (3, 4).
    rotate_item(fill, Turn::None, 3, 4);
    offset_item(same, 3, 4);
    EXPECT_EQ(fill, same);

    PageItem turned = Fill{{10, 20, 30, 40}, {}};
    rotate_item(turned, Turn::Clockwise, 100, 200);
    // Clockwise, (x, y) goes to (px - y, py + x). The new left edge comes from the old bottom: 100
    // - (20 + 40) = 40. The top is 200 + 10 = 210, and width and height swap.
    EXPECT_EQ(turned.get_if<Fill>()->rect, (Rect{40, 210, 40, 30}));

    // A run that already carries a turn keeps it; its origin still moves.
    PageItem run = run_of(nullptr, 0, 0, Turn::CounterClockwise);
    rotate_item(run, Turn::Clockwise, 10, 20);
    EXPECT_EQ(run.get_if<LineRun>()->turn, Turn::CounterClockwise);
    // From origin (100, 200): 10 - 200 = -190 and 20 + 100 = 120.
    EXPECT_EQ(run.get_if<LineRun>()->origin, (Point{-190, 120}));

    PageItem plain = run_of(nullptr, 0, 0);
    rotate_item(plain, Turn::Clockwise, 10, 20);
    EXPECT_EQ(plain.get_if<LineRun>()->turn, Turn::Clockwise);

    PageItem nan = Fill{{0, 0, 5, std::numeric_limits<float>::quiet_NaN()}, {}};
    rotate_item(nan, Turn::Clockwise, 0, 0);
    // The height becomes the width, and a NaN there must come out as 0.
    EXPECT_EQ(nan.get_if<Fill>()->rect.w, 0);
}

TEST(ItemBounds, OnlyTurnedRunsWithLinesInRange)
{
    const auto para = para_with_lines({50, 80, 20});
    EXPECT_EQ(item_bounds(run_of(para, 0, 3)), std::nullopt);
    EXPECT_EQ(item_bounds(Fill{}), std::nullopt);
    EXPECT_EQ(item_bounds(Group{}), std::nullopt);
    EXPECT_EQ(item_bounds(run_of(para, 0, 0, Turn::Clockwise)), std::nullopt);
    EXPECT_EQ(item_bounds(run_of(para, 3, 4, Turn::Clockwise)), std::nullopt);
    // A range that runs past the three lines is refused whole, not cut down to the lines that
    // exist.
    EXPECT_EQ(item_bounds(run_of(para, 1, 4, Turn::Clockwise)), std::nullopt);

    // Lines 1 and 2: 24 high, 80 wide.
    EXPECT_EQ(item_bounds(run_of(para, 1, 3, Turn::Clockwise)), (Rect{76, 200, 24, 80}));
    // Clockwise, the lines stack leftward from x = 100 to 76 and run down from y = 200.
    // Counter-clockwise, they stack rightward from 100 and run up to 200 - 80 = 120.
    EXPECT_EQ(item_bounds(run_of(para, 1, 3, Turn::CounterClockwise)), (Rect{100, 120, 24, 80}));
}

TEST(ClonePageItems, SharesParagraphLayoutsAndCopiesGroups)
{
    const auto para = para_with_lines({10});
    Group group;
    group.children.push_back(run_of(para, 0, 1));
    const std::vector<PageItem> items = {group};
    // Counted after items is built, so the one extra holder below is the clone's run pointing at
    // the same layout.
    const long holders = para.use_count();
    auto copy = clone_page_items(items);
    ASSERT_EQ(copy, items);
    EXPECT_EQ(para.use_count(), holders + 1);
    offset_item(copy[0], 1, 1);
    EXPECT_NE(copy, items);
    // Moving the copied group moved its own child, and the source's child stays put.
    EXPECT_EQ(items[0].get_if<Group>()->children[0].get_if<LineRun>()->origin, (Point{100, 200}));
}

}
}
