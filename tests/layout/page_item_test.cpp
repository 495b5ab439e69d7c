#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace calvera::layout {
namespace {

// Lines of 12 pt, the n-th ending at x = right[n].
SharedParaLayout para_with_lines(std::initializer_list<float> rights)
{
    auto para = std::make_shared<ParaLayout>();
    float top = 0;
    for (const float right : rights) {
        LayoutLine line;
        line.top = top;
        line.height = 12;
        line.positions = {0, right};
        para->lines.push_back(line);
        top += 12;
    }
    return para;
}

LineRun run_of(SharedParaLayout para, std::uint64_t first, std::uint64_t end, Turn turn = Turn::None)
{
    LineRun run;
    run.para = std::move(para);
    run.first_line = first;
    run.end_line = end;
    run.origin = {100, 200};
    run.turn = turn;
    return run;
}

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
    EXPECT_EQ(moved->children[0].get_if<Fill>()->rect, (Rect{6, 0, 3, 4}));
    EXPECT_EQ(items[4].get_if<ObjectFrame>()->anchor, (Point{12, 6}));
    EXPECT_EQ(items[5].get_if<CellBox>()->rect, (Rect{5, -2, 0, 0}));
}

TEST(RotateItem, QuarterTurnsAboutThePivot)
{
    PageItem fill = Fill{{10, 20, 30, 40}, {}};
    PageItem same = fill;
    rotate_item(fill, Turn::None, 3, 4);
    offset_item(same, 3, 4);
    EXPECT_EQ(fill, same);

    PageItem turned = Fill{{10, 20, 30, 40}, {}};
    rotate_item(turned, Turn::Clockwise, 100, 200);
    EXPECT_EQ(turned.get_if<Fill>()->rect, (Rect{40, 210, 40, 30}));

    // A run that already carries a turn keeps it; its origin still moves.
    PageItem run = run_of(nullptr, 0, 0, Turn::CounterClockwise);
    rotate_item(run, Turn::Clockwise, 10, 20);
    EXPECT_EQ(run.get_if<LineRun>()->turn, Turn::CounterClockwise);
    EXPECT_EQ(run.get_if<LineRun>()->origin, (Point{-190, 120}));

    PageItem plain = run_of(nullptr, 0, 0);
    rotate_item(plain, Turn::Clockwise, 10, 20);
    EXPECT_EQ(plain.get_if<LineRun>()->turn, Turn::Clockwise);

    PageItem nan = Fill{{0, 0, 5, std::numeric_limits<float>::quiet_NaN()}, {}};
    rotate_item(nan, Turn::Clockwise, 0, 0);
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
    EXPECT_EQ(item_bounds(run_of(para, 1, 4, Turn::Clockwise)), std::nullopt);

    // Lines 1 and 2: 24 high, 80 wide.
    EXPECT_EQ(item_bounds(run_of(para, 1, 3, Turn::Clockwise)), (Rect{76, 200, 24, 80}));
    EXPECT_EQ(item_bounds(run_of(para, 1, 3, Turn::CounterClockwise)), (Rect{100, 120, 24, 80}));
}

TEST(ClonePageItems, SharesParagraphLayoutsAndCopiesGroups)
{
    const auto para = para_with_lines({10});
    Group group;
    group.children.push_back(run_of(para, 0, 1));
    const std::vector<PageItem> items = {group};
    const long holders = para.use_count();
    auto copy = clone_page_items(items);
    ASSERT_EQ(copy, items);
    EXPECT_EQ(para.use_count(), holders + 1);
    offset_item(copy[0], 1, 1);
    EXPECT_NE(copy, items);
    EXPECT_EQ(items[0].get_if<Group>()->children[0].get_if<LineRun>()->origin, (Point{100, 200}));
}

ObjectFrame frame_at(std::uint64_t offset, float x)
{
    ObjectFrame frame;
    frame.path = {2};
    frame.offset = offset;
    frame.rect = {x, 0, 10, 10};
    return frame;
}

TEST(FindPageObject, BodyThenHeaderThenFooterLastFirst)
{
    std::vector<LayoutPage> pages(3);
    pages[1].header.push_back(frame_at(4, 1));
    pages[1].body.push_back(frame_at(4, 2));
    pages[1].body.push_back(Fill{});
    pages[1].body.push_back(frame_at(4, 3));
    pages[2].footer.push_back(frame_at(5, 9));

    const doc::Pos pos{doc::StoryRef::body(), {2}, 4};
    const auto found = find_page_object(pages, pos, 1);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->page, 1u);
    EXPECT_EQ(found->rect.x, 3);  // the frame drawn last
    EXPECT_EQ(found->pos, pos);
    EXPECT_EQ(find_page_object(pages, pos, 3), std::nullopt);
    EXPECT_EQ(find_page_object(pages, doc::Pos{doc::StoryRef::part(1), {2}, 4}, 1), std::nullopt);
    EXPECT_EQ(find_page_object(pages, doc::Pos{doc::StoryRef::body(), {2, 0}, 4}, 1), std::nullopt);

    pages[1].body.clear();
    EXPECT_EQ(find_page_object(pages, pos, 1)->rect.x, 1);  // the header's, now that the body has none

    // The hint first, then every page from 0.
    const doc::Pos footer_pos{doc::StoryRef::body(), {2}, 5};
    EXPECT_EQ(find_object_placement(pages, footer_pos, 7)->page, 2u);
    EXPECT_EQ(find_object_placement(pages, pos, 0)->page, 1u);
    EXPECT_EQ(find_object_placement(pages, doc::Pos{doc::StoryRef::body(), {2}, 6}, 0), std::nullopt);
}

TEST(BuildLayoutIndex, BodyLineRunsInPageAndListOrder)
{
    DocLayout layout;
    layout.pages.resize(2);
    auto first = run_of(nullptr, 0, 1);
    first.path = {0};
    auto second = first;
    second.path = {1};
    layout.pages[0].body = {Fill{}, first, second};
    layout.pages[1].body = {first};
    layout.pages[1].header = {second};
    build_layout_index(layout);
    ASSERT_EQ(layout.index.size(), 2u);
    const auto& runs = layout.index.at(StoryPath{{0}, doc::StoryRef::body()});
    EXPECT_EQ(runs, (std::vector<ItemRef>{{0, 1}, {1, 0}}));
    EXPECT_EQ(layout.index.at(StoryPath{{1}, doc::StoryRef::body()}), (std::vector<ItemRef>{{0, 2}}));
}

}
}
