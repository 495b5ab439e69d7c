/*
 * Checks how page coordinates are turned into text ranges, objects and stories. The column test
 * lays out real paragraphs and derives its expected offsets from the line layout. The object tests
 * build pages by hand from frame_at and page_with, which needs no fonts, until the last one slips
 * a frame under laid-out text.
 */
#include "layout/position_geometry.h"

#include "position_geometry_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

using namespace position_geometry_fixtures;

TEST(ColumnRanges, OrderStoriesAndLimit)
{
    REQUIRE_FACES();
    std::vector<doc::Paragraph> paragraphs;
    for (int i = 0; i < 10; ++i)
        paragraphs.push_back(para("column text " + std::to_string(i), 12));
    const doc::Document document = document_of(paragraphs);
    const DocLayout layout = lay_out(document);
    const auto& run = run_of(layout, 0);
    // These are page coordinates. The expected offsets below use 10 and 40 alone, because
    // line_offset_at_x measures from the start of the line.
    const float x1 = run.origin.x + 10;
    const float x2 = run.origin.x + 40;

    // The x values go in right to left here, and the next call swaps the positions instead; both
    // must give the same ranges, top to bottom with start before end.
    const auto ranges = column_ranges(layout, document, body(0, 0), body(9, 0), x2, x1, 0, 100);
    ASSERT_EQ(ranges.size(), 10U);
    EXPECT_EQ(column_ranges(layout, document, body(9, 0), body(0, 0), x1, x2, 0, 100), ranges);
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(ranges[i].start.path, doc::BlockPath{i});
        EXPECT_EQ(ranges[i].start.off, line_offset_at_x(*run_of(layout, i).para, 0, 10));
        EXPECT_EQ(ranges[i].end.off, line_offset_at_x(*run_of(layout, i).para, 0, 40));
        EXPECT_LT(ranges[i].start.off, ranges[i].end.off);
    }
    EXPECT_EQ(column_ranges(layout, document, body(0, 0), body(9, 0), x1, x2, 0, 3).size(), 3U);
    // A column cannot span two stories, so an end in another part gives no ranges, and neither
    // does an x that is not a number.
    const doc::Pos header{doc::StoryRef::part(1), {0}, 0};
    EXPECT_TRUE(column_ranges(layout, document, body(0, 0), header, x1, x2, 0, 100).empty());
    EXPECT_TRUE(column_ranges(layout, document, body(0, 0), body(9, 0), x1, NAN, 0, 100).empty());
}

ObjectFrame frame_at(Rect rect, float deg = 0, doc::WrapKind wrap = doc::WrapKind::InFrontOfText,
                     std::optional<std::uint32_t> text_box = std::nullopt, std::uint64_t offset = 0)
{
    ObjectFrame frame;
    frame.rect = rect;
    frame.transform.deg = deg;
    frame.wrap = wrap;
    frame.text_box = text_box;
    frame.offset = offset;
    frame.path = {0};
    return frame;
}

// The order of the items matters: where frames overlap, the later one counts as on top.
DocLayout page_with(std::vector<PageItem> items)
{
    DocLayout layout;
    layout.pages.emplace_back();
    layout.pages[0].body = std::move(items);
    return layout;
}

TEST(ObjectAtPoint, FramesByShapeTurnAndTextBox)
{
    struct Case {
        const char* name;
        ObjectFrame frame;
        float x;
        float y;
        bool hit;
    };
    // Covers x 150 to 250 and y 190 to 210. Turned by 90 degrees it covers x 190 to 210 and y 150
    // to 250, so the points 40 above and 40 right of the centre trade results. With the tolerance
    // of 4, y 213.5 is still a hit and 214.5 is not.
    const Rect bar{150, 190, 100, 20};  // centre (200, 200)
    // Only a band along the border selects a text box: x 102 is 2 inside the edge, while the
    // centre is left to the text in the box.
    const Rect text_box{100, 100, 200, 100};
    // The middle is 5 from each edge, outside a band of 4, yet must hit, so that a tiny box can
    // still be picked.
    const Rect small{100, 100, 10, 10};
    const Case cases[] = {
        {"unturned bar, 40 above", frame_at(bar), 200, 160, false},
        {"unturned bar, 40 right", frame_at(bar), 240, 200, true},
        {"turned bar, 40 above", frame_at(bar, 90), 200, 160, true},
        {"turned bar, 40 right", frame_at(bar, 90), 240, 200, false},
        {"turned -270 like 90", frame_at(bar, -270), 200, 160, true},
        {"tolerance outside the edge", frame_at(bar), 200, 213.5F, true},
        {"beyond the tolerance", frame_at(bar), 200, 214.5F, false},
        {"text box border band", frame_at(text_box, 0, doc::WrapKind::Square, 7), 102, 150, true},
        {"text box centre", frame_at(text_box, 0, doc::WrapKind::Square, 7), 200, 150, false},
        {"small text box inside", frame_at(small, 0, doc::WrapKind::Square, 7), 105, 105, true},
        {"small text box grown", frame_at(small, 0, doc::WrapKind::Square, 7), 97, 105, true},
        {"not-a-number turn counts as none", frame_at(bar, NAN), 240, 200, true},
    };
    for (const auto& c : cases) {
        const DocLayout layout = page_with({c.frame});
        const auto hit = object_at_point(layout, 0, false, 0, c.x, c.y, 4);
        EXPECT_EQ(hit.has_value(), c.hit) << c.name;
        // Mirroring a rectangle about its own centre changes nothing about where it is hit.
        ObjectFrame mirrored = c.frame;
        mirrored.transform.flip_h = true;
        mirrored.transform.flip_v = true;
        EXPECT_EQ(object_at_point(page_with({mirrored}), 0, false, 0, c.x, c.y, 4).has_value(), c.hit) << c.name;
    }
    // The layout has only page 0, so asking for page 1 finds nothing.
    EXPECT_FALSE(object_at_point(page_with({frame_at(bar)}), 1, false, 0, 200, 200, 4));
}

TEST(ObjectAtPoint, TopmostFrameWinsAndBehindTextYieldsToText)
{
    REQUIRE_FACES();
    // The frames share the square from 50 to 100, and (75, 75) lies in it. The offsets 1 and 2
    // tell which was hit.
    const DocLayout two = page_with({frame_at({0, 0, 100, 100}, 0, doc::WrapKind::Square, std::nullopt, 1),
                                     frame_at({50, 50, 100, 100}, 0, doc::WrapKind::Square, std::nullopt, 2)});
    const auto top = object_at_point(two, 0, false, 0, 75, 75, 0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->pos.off, 2U);
    EXPECT_EQ(top->page, 0U);

    const doc::Document document = document_of({para("text over a picture", 14)});
    DocLayout layout = lay_out(document);
    // Copied, not referenced: the insert below moves the page items, which would leave a reference
    // into the run invalid.
    const Point origin = run_of(layout, 0).origin;
    const float line_y = origin.y + 5;
    // Reaches from 5 above the line's origin to 195 below it, so one point can meet both text and
    // picture and another, 150 down, the picture alone.
    const Rect under{origin.x, origin.y - 5, 300, 200};
    layout.pages[0].body.insert(layout.pages[0].body.begin(),
                                frame_at(under, 0, doc::WrapKind::BehindText, std::nullopt, 9));
    EXPECT_FALSE(object_at_point(layout, 0, false, 0, origin.x + 20, line_y, 4));
    const auto below = object_at_point(layout, 0, false, 0, origin.x + 20, origin.y + 150, 4);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->pos.off, 9U);
    EXPECT_EQ(story_under_point(layout, 0, origin.x + 20, line_y), doc::StoryRef::body());
    EXPECT_FALSE(story_under_point(layout, 0, origin.x + 20, origin.y + 150));
}

}
}
