#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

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
    PageList pages(3);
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
    const auto runs = [&](doc::StoryRef story, const doc::BlockPath& path) {
        const auto found = layout.index.find(layout.pages, story, path);
        return std::vector<ItemRef>(found.begin(), found.end());
    };
    ASSERT_EQ(layout.index.size(), 2u);
    EXPECT_EQ(runs(doc::StoryRef::body(), {0}), (std::vector<ItemRef>{{0, 1}, {1, 0}}));
    EXPECT_EQ(runs(doc::StoryRef::body(), {1}), (std::vector<ItemRef>{{0, 2}}));
    EXPECT_TRUE(runs(doc::StoryRef::body(), {2}).empty());
    EXPECT_TRUE(runs(doc::StoryRef::part(1), {0}).empty());
    EXPECT_TRUE(runs(doc::StoryRef::body(), {0, 0}).empty());
}


// Enough paragraphs that slots collide and probe on, split over pages, in the body, in cells and
// in a part: every one is found with its runs in page and list order, and nothing else is.
TEST(BuildLayoutIndex, FindsWhatAScanOfTheBodyListsFinds)
{
    DocLayout layout;
    layout.pages.resize(40);
    std::vector<std::pair<doc::StoryRef, doc::BlockPath>> keys;
    for (std::uint32_t k = 0; k < 600; ++k) {
        const doc::StoryRef story = k % 7 == 3 ? doc::StoryRef::part(k % 5) : doc::StoryRef::body();
        doc::BlockPath path = k % 4 == 1 ? doc::BlockPath{k / 4, 1, 0, 2} : doc::BlockPath{k};
        keys.emplace_back(story, path);
        auto run = run_of(nullptr, 0, 1);
        run.story = story;
        run.path = path;
        // Most paragraphs on one page, every ninth on three, every thirteenth also twice on a page.
        const std::size_t page = k * 40 / 600;
        layout.pages[page].body.push_back(run);
        if (k % 13 == 0)
            layout.pages[page].body.push_back(run);
        if (k % 9 == 0 && page + 2 < 40) {
            layout.pages[page + 1].body.insert(layout.pages[page + 1].body.begin(), run);
            layout.pages[page + 2].body.insert(layout.pages[page + 2].body.begin(), Fill{});
            layout.pages[page + 2].body.insert(layout.pages[page + 2].body.begin(), run);
        }
    }
    build_layout_index(layout);
    EXPECT_EQ(layout.index.size(), keys.size());
    const auto scan = [&](doc::StoryRef story, const doc::BlockPath& path) {
        std::vector<ItemRef> out;
        for (std::size_t p = 0; p < layout.pages.size(); ++p) {
            const auto& body = std::as_const(layout.pages)[p].body;
            for (std::size_t i = 0; i < body.size(); ++i) {
                const auto* run = body[i].get_if<LineRun>();
                if (run && run->story == story && run->path == path)
                    out.push_back({p, i});
            }
        }
        return out;
    };
    for (const auto& [story, path] : keys) {
        const auto found = layout.index.find(layout.pages, story, path);
        EXPECT_EQ(std::vector<ItemRef>(found.begin(), found.end()), scan(story, path));
    }
    EXPECT_TRUE(layout.index.find(layout.pages, doc::StoryRef::body(), {600}).empty());
    EXPECT_TRUE(layout.index.find(layout.pages, doc::StoryRef::part(9), {3}).empty());
    EXPECT_TRUE(layout.index.find(PageList{}, doc::StoryRef::body(), {0}).empty());
}

// Copies share their pages; a change through one list leaves the other as it was.
TEST(PageList, CopiesShareUntilOneChanges)
{
    PageList a(2);
    a[0].number = 1;
    a[1].number = 2;
    a[1].body.push_back(Fill{});
    const PageList b = a;
    EXPECT_TRUE(a.handle(0).shares_with(b.handle(0)));
    EXPECT_TRUE(a.handle(1).shares_with(b.handle(1)));
    a[1].body.clear();
    EXPECT_FALSE(a.handle(1).shares_with(b.handle(1)));
    EXPECT_TRUE(a.handle(0).shares_with(b.handle(0)));
    EXPECT_EQ(b[1].body.size(), 1u);
    EXPECT_NE(a, b);
    a[1].body.push_back(Fill{});
    EXPECT_EQ(a, b);

    PageList c;
    c.append_shared(b, 1);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(c.handle(0).shares_with(b.handle(1)));
    c.append_shared(b, 5);
    EXPECT_EQ(c.size(), 1u);
}
}
}
