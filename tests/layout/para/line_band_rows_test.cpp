/*
 * Checks how a row of text is fitted around floats. outline_spans gives the stretches an outline
 * covers within a vertical band, and row_segments turns such spans and plain boxes into the free
 * pieces of a row, moving the row down when no usable piece is left. Both work with y growing
 * downwards.
 */
#include "layout/para/line_band.h"

#include "layout/para/contour.h"

#include "line_band_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace calvera::layout {
namespace {

using namespace line_band_fixtures;

TEST(OutlineSpans, CoversTheBandOfTheOutline)
{
    struct Case {
        const char* what;
        std::shared_ptr<const Contour> outline;
        float y0;
        float y1;
        std::vector<Span> expected;
    };
    // The top distance case asks for the band 52 to 60, below the outline's end at 50. Widened
    // upwards by 5 it starts at 47 and so meets the base, which spans the full width.
    const Case cases[] = {
        {"tight: one span over the towers", towers(false), 10, 20, {{0, 100}}},
        {"through: the gap stays free", towers(true), 10, 20, {{0, 30}, {70, 100}}},
        {"through, widened by the side distance", towers(true, 5), 10, 20, {{-5, 35}, {65, 105}}},
        {"below the gap: the base", towers(true), 42, 48, {{0, 100}}},
        {"below the outline", towers(false), 60, 70, {}},
        {"the top distance widens the band upwards", towers(false, 0, 5, 0), 52, 60, {{0, 100}}},
        {"inverted band", towers(false), 20, 10, {}},
        {"unbounded band", towers(false), 0, std::numeric_limits<float>::infinity(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outline_spans(*c.outline, c.y0, c.y1), c.expected);
    }
    // A slanted edge is interpolated within the band.
    const auto triangle = make_contour({{0, 0}, {100, 100}, {0, 100}}, 0, 0, 0, false);
    // On the slanted edge x equals y, so the covered width is greatest at the band's lower end, y
    // 60.
    EXPECT_EQ(outline_spans(*triangle, 40, 60), (std::vector<Span>{{0, 60}}));
}

TEST(RowSegments, CutsRowsAroundFloats)
{
    struct Case {
        const char* what;
        std::vector<Exclusion> exclusions;
        float y;
        RowSegments expected;
    };
    // Outline coordinates are relative to the float's box: with the box at x 100, the gap from 30
    // to 70 becomes the free piece from 130 to 170.
    Exclusion tight = box(100, 0, 200, 50);
    tight.contour = towers(false);
    Exclusion through = tight;
    through.contour = towers(true);
    Exclusion empty_outline = tight;
    // This outline starts at y 60, below the tested row, so the row stays whole although the
    // float's box overlaps it.
    empty_outline.contour = make_contour({{0, 60}, {100, 60}, {50, 90}}, 0, 0, 0, false);
    Exclusion over = box(0, 0, 500, 50);
    over.top_bottom = true;

    // A piece must be wide enough to be used: the box from 15 to 490 leaves pieces of 15 and 10,
    // both refused, so the row moves to the box's bottom at 100. The 40 wide gap of the through
    // outline is kept.
    const Case cases[] = {
        {"no floats", {}, 0, {0, {{0, 500}}, false}},
        {"a float elsewhere", {box(0, 200, 500, 300)}, 0, {0, {{0, 500}}, false}},
        {"a square in the middle", {box(200, 0, 300, 100)}, 0, {0, {{0, 200}, {300, 500}}, true}},
        {"a float at the start", {box(0, 0, 100, 100)}, 0, {0, {{100, 500}}, true}},
        {"narrow pieces are not used", {box(15, 0, 490, 100)}, 0, {100, {{0, 500}}, false}},
        {"a top-and-bottom float", {over}, 0, {50, {{0, 500}}, false}},
        {"text on the larger side", {box(100, 0, 200, 100, kWrapLargest)}, 0, {0, {{200, 500}}, true}},
        {"ties go left", {box(200, 0, 300, 100, kWrapLargest)}, 0, {0, {{0, 200}}, true}},
        {"text on the left only", {box(100, 0, 200, 100, kWrapLeft)}, 0, {0, {{0, 100}}, true}},
        {"text on the right only", {box(300, 0, 400, 100, kWrapRight)}, 0, {0, {{400, 500}}, true}},
        {"a tight outline", {tight}, 10, {10, {{0, 100}, {200, 500}}, true}},
        {"a through outline", {through}, 10, {10, {{0, 100}, {130, 170}, {200, 500}}, true}},
        {"an outline missing the band", {empty_outline}, 10, {10, {{0, 500}}, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row is 14 high in a column from 0 to 500.
        const auto got = row_segments(c.exclusions, c.y, 14, 0, 500);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.segments, c.expected.segments);
        EXPECT_EQ(got.narrowed, c.expected.narrowed);
    }
}

TEST(RowSegments, StopsMovingDownAfterFiftyAttempts)
{
    std::vector<Exclusion> stack;
    // Sixty full-width boxes, each 10 high and touching the next, so every move down lands the row
    // on another box.
    for (int i = 0; i < 60; ++i)
        stack.push_back(box(0, 10.0f * static_cast<float>(i), 500, 10.0f * static_cast<float>(i + 1)));
    const auto got = row_segments(stack, 0, 5, 0, 500);
    // The fiftieth row tried is at 490, still inside the stack; the search ends there and returns
    // the full column as if it were free.
    EXPECT_EQ(got.y, 490);
    EXPECT_EQ(got.segments, (std::vector<Span>{{0, 500}}));
    EXPECT_FALSE(got.narrowed);

    // A first segment is at least 12 pt wide, even in a narrow column.
    const auto narrow = row_segments(stack, 0, 5, 0, 5);
    EXPECT_EQ(narrow.segments, (std::vector<Span>{{0, 12}}));
}

}
}
