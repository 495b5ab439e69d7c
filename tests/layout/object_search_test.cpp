#include "layout/object_search.h"

#include "doc/construct.h"
#include "doc/document.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include "page_item_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_item_fixtures;

ObjectFrame box_frame(doc::StoryRef story, std::uint64_t offset, Rect rect, std::optional<std::uint32_t> text_box)
{
    ObjectFrame frame;
    frame.path = {1};
    frame.story = story;
    frame.offset = offset;
    frame.rect = rect;
    frame.text_box = text_box;
    return frame;
}

ObjectPlacement placed(Rect rect, float deg, bool flip_h = false, bool flip_v = false)
{
    ObjectPlacement placement;
    placement.rect = rect;
    placement.transform = Spin{deg, flip_h, flip_v};
    return placement;
}

TEST(ObjectSearch, ByContentPartPointAndStory)
{
    const auto body = doc::StoryRef::body();
    const auto header = doc::StoryRef::part(3);
    PageList pages(3);
    // Two text boxes of the header overlap at (15, 15); the later one is drawn on top.
    pages[0].header.push_back(box_frame(header, 0, {0, 0, 20, 20}, 7));
    pages[0].header.push_back(box_frame(header, 3, {10, 10, 20, 20}, 8));
    pages[0].footer.push_back(box_frame(header, 6, {0, 700, 20, 20}, 9));
    // A picture holds no text: found by its story, never by a point or a part.
    pages[1].body.push_back(box_frame(body, 0, {50, 50, 100, 100}, std::nullopt));
    pages[2].body.push_back(box_frame(body, 3, {50, 50, 100, 100}, 7));

    EXPECT_EQ(band_text_box_at(pages, 0, 15, 15)->text_box, 8u);
    EXPECT_EQ(band_text_box_at(pages, 0, 5, 5)->text_box, 7u);
    EXPECT_EQ(band_text_box_at(pages, 0, 30, 30)->text_box, 8u);  // the right and bottom edges are inside
    EXPECT_EQ(band_text_box_at(pages, 0, 10, 710)->text_box, 9u);
    EXPECT_EQ(band_text_box_at(pages, 0, 31, 30), std::nullopt);
    EXPECT_EQ(band_text_box_at(pages, 1, 60, 60), std::nullopt);  // the body is not searched
    EXPECT_EQ(band_text_box_at(pages, 5, 15, 15), std::nullopt);

    const auto in_footer = find_page_item(pages, 9, 0);
    ASSERT_TRUE(in_footer);
    EXPECT_EQ(in_footer->rect.y, 700);
    EXPECT_EQ(find_page_item(pages, 7, 2)->page, 2u);  // the body list comes first
    EXPECT_EQ(find_page_item(pages, 7, 1), std::nullopt);
    EXPECT_EQ(find_page_item(pages, 7, 9), std::nullopt);

    const auto first_body = find_story_object(pages, body, 0);
    ASSERT_TRUE(first_body);
    EXPECT_EQ(first_body->page, 1u);
    EXPECT_EQ(first_body->text_box, std::nullopt);
    EXPECT_EQ(placement_anchor(*first_body), (doc::Pos{body, {1}, 0}));
    EXPECT_EQ(find_story_object(pages, body, 2)->pos.off, 3u);
    EXPECT_EQ(find_story_object(pages, header, 0)->pos.off, 3u);  // the last of the header list
    EXPECT_EQ(find_story_object(pages, header, 1), std::nullopt);
    EXPECT_EQ(find_story_object(pages, doc::StoryRef::part(4), 0), std::nullopt);
}

TEST(ObjectSearch, RotatedBoundsKeepTheCentre)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float deg;
        Rect rect;
        Rect expected;
    };
    const Case cases[] = {
        {90, {0, 0, 100, 50}, {25, -25, 50, 100}},
        {-90, {0, 0, 100, 50}, {25, -25, 50, 100}},
        {720, {0, 0, 100, 50}, {0, 0, 100, 50}},
        {nan, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {inf, {10, 20, 100, 50}, {10, 20, 100, 50}},
        {0, {nan, 0, 100, 50}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deg);
        const Rect got = rotated_bounds(placed(c.rect, c.deg));
        EXPECT_NEAR(got.x, c.expected.x, 1e-3);
        EXPECT_NEAR(got.y, c.expected.y, 1e-3);
        EXPECT_NEAR(got.w, c.expected.w, 1e-3);
        EXPECT_NEAR(got.h, c.expected.h, 1e-3);
    }
    const Rect diagonal = rotated_bounds(placed({0, 0, 100, 100}, 45));
    EXPECT_NEAR(diagonal.w, 100 * std::sqrt(2.0F), 1e-2);
    EXPECT_NEAR(diagonal.x + diagonal.w / 2, 50, 1e-3);
}

TEST(ObjectSearch, UnrotatePointUndoesTurnAndMirror)
{
    const Rect rect{0, 0, 100, 20};  // centre (50, 10)
    for (const float deg : {0.0F, 33.0F, 90.0F, -270.0F}) {
        for (const bool flip : {false, true}) {
            const Point centre = unrotate_point(placed(rect, deg, flip, !flip), {50, 10});
            EXPECT_NEAR(centre.x, 50, 1e-4);
            EXPECT_NEAR(centre.y, 10, 1e-4);
        }
    }
    // Turned a quarter clockwise, the frame's long side stands upright: 40 pt above the centre lies
    // on its axis, 40 pt to the right falls outside its height.
    const Point above = unrotate_point(placed(rect, 90), {50, -30});
    EXPECT_NEAR(above.x, 10, 1e-3);
    EXPECT_NEAR(above.y, 10, 1e-3);
    const Point right = unrotate_point(placed(rect, 90), {90, 10});
    EXPECT_NEAR(right.x, 50, 1e-3);
    EXPECT_NEAR(right.y, -30, 1e-3);
    // Mirroring swaps the sides.
    const Point mirrored = unrotate_point(placed(rect, 0, true, false), {60, 10});
    EXPECT_NEAR(mirrored.x, 40, 1e-4);
}

TEST(ObjectSearch, ClampObjectTargetKeepsTwelvePointsOnThePage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float page_h, x, y;
        Point expected;
    };
    const Case cases[] = {
        {792, 100, 100, {100, 100}},
        {792, 9000, 9000, {600, 780}},    // its left and top 12 pt stay on
        {792, -9000, -9000, {-38, -18}},  // its right and bottom 12 pt stay on (50 × 30)
        {1e30F, 0, 9000, {0, 3988}},      // an endless page counts as 4000 tall
        {792, nan, nan, {-38, -18}},      // NaN gives way to the bound
        {nan, 0, 5000, {0, 3988}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        const Point got = clamp_object_target(612, c.page_h, c.x, c.y, 50, 30);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
}

LineRun body_run(doc::BlockPath path, float x, float y, std::uint64_t first = 0)
{
    LineRun run = run_of(para_with_lines({100, 80}), first, 2);
    run.path = std::move(path);
    run.origin = {x, y};
    return run;
}

TEST(ObjectSearch, ParagraphAnchorAtTakesTheColumnAndTheLastParagraphAbove)
{
    doc::Document document = doc::new_document();
    document.lastSection.pageW = 612;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    document.lastSection.columns.count = 2;  // columns at 72 and 324, each 216 wide
    const auto body = doc::StoryRef::body();
    PageList pages(2);
    auto& page = pages[0];
    page.body_rect = {72, 72, 468, 648};
    page.body.push_back(body_run({0}, 72, 72, 1));  // continued from the page before: not a candidate
    page.body.push_back(body_run({1}, 72, 100));
    page.body.push_back(body_run({2}, 72, 200));
    page.body.push_back(body_run({3, 0, 0, 0}, 72, 300));  // in a table cell
    page.body.push_back(body_run({4}, 324, 72));
    page.body.push_back(body_run({5}, 324, 400));

    struct Case {
        float x, y;
        doc::BlockPath expected;
    };
    const Case cases[] = {
        {100, 150, {1}},  // the last paragraph starting above the point
        {100, 500, {2}},  // below the table, the table's paragraphs do not count
        {100, 50, {1}},   // above every paragraph of the column: its first
        {100, 199.6F, {2}},
        {400, 300, {4}},
        {400, 450, {5}},
        {323.6F, 450, {5}},  // half a point of slack at the column's edge
        {10, 450, {2}},      // left of every column: the first column
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(paragraph_anchor_at(document, pages, 0, body, c.x, c.y), c.expected);
    }
    EXPECT_EQ(paragraph_anchor_at(document, pages, 1, body, 100, 100), std::nullopt);
    EXPECT_EQ(paragraph_anchor_at(document, pages, 2, body, 100, 100), std::nullopt);

    // A column without paragraphs of its own gives the rule over the whole page.
    page.body.erase(page.body.begin() + 4, page.body.end());
    EXPECT_EQ(paragraph_anchor_at(document, pages, 0, body, 400, 150), (doc::BlockPath{1}));

    // A header has one column; its paragraphs come from the header and footer lists.
    const auto header = doc::StoryRef::part(2);
    LineRun in_header = body_run({0}, 300, 20);
    in_header.story = header;
    page.header.push_back(in_header);
    EXPECT_EQ(paragraph_anchor_at(document, pages, 0, header, 20, 30), (doc::BlockPath{0}));
}

TEST(ObjectSearch, NearestLineStartSkipsTables)
{
    DocLayout layout;
    layout.pages = PageList(1);
    auto para = para_with_lines({100, 80});
    auto second_line = std::make_shared<ParaLayout>(*para);
    second_line->lines[1].start = 9;
    auto& page = layout.pages[0];
    LineRun first = run_of(second_line, 0, 2);
    first.path = {0};
    first.origin = {72, 100};  // lines 100..112 and 112..124
    page.body.push_back(first);
    LineRun cell = run_of(para, 0, 2);
    cell.path = {1, 0, 0, 0};
    cell.origin = {72, 130};
    page.body.push_back(cell);
    LineRun after = run_of(para, 0, 1);
    after.path = {2};
    after.origin = {72, 160};
    page.body.push_back(after);

    const auto body = doc::StoryRef::body();
    struct Case {
        float y;
        doc::Pos expected;
    };
    const Case cases[] = {
        {0, {body, {0}, 0}},
        {105, {body, {0}, 0}},
        {118, {body, {0}, 9}},
        {135, {body, {0}, 9}},   // 11 pt below, 25 above the next outside the table
        {142, {body, {0}, 9}},   // 18 from each: the first wins
        {143, {body, {2}, 0}},
        {900, {body, {2}, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(nearest_line_start(layout, 0, body, c.y), c.expected);
    }
    EXPECT_EQ(nearest_line_start(layout, 1, body, 100), std::nullopt);
    EXPECT_EQ(nearest_line_start(layout, 0, doc::StoryRef::part(1), 100), std::nullopt);
}

}
}
