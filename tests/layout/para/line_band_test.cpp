#include "layout/para/line_band.h"

#include "layout/para/contour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace calvera::layout {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Exclusion box(float left, float top, float right, float bottom, std::uint8_t side = kWrapBothSides)
{
    Exclusion e;
    e.left = left;
    e.top = top;
    e.right = right;
    e.bottom = bottom;
    e.side = side;
    return e;
}

// Two towers joined at the bottom: 100 wide, 50 high, with a gap from x 30 to 70 down to y 40.
std::shared_ptr<const Contour> towers(bool through, float side = 0, float top = 0, float bottom = 0)
{
    return make_contour({{0, 0}, {30, 0}, {30, 40}, {70, 40}, {70, 0}, {100, 0}, {100, 50}, {0, 50}}, side, top,
                        bottom, through);
}

TEST(IntersectingExclusions, TouchingEdgesDoNotMeet)
{
    const std::vector<Exclusion> exclusions = {
        box(0, 0, 100, 10),      // ends where the band starts
        box(0, 9.5f, 100, 30),   // overlaps by half a point
        box(200, 0, 300, 100),   // right of the band
        box(kNaN, 0, 100, 100),  // a NaN edge
        box(0, 0, 100, 100),
    };
    const auto got = intersecting_exclusions(exclusions, 10, 14, 0, 150);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], &exclusions[1]);
    EXPECT_EQ(got[1], &exclusions[4]);
    EXPECT_TRUE(intersecting_exclusions(exclusions, 10, 14, 150, 200).empty());
}

TEST(SubtractInterval, SplitsOverlappedSegmentsAndKeepsTheRest)
{
    const std::vector<Span> whole = {{0, 100}};
    struct Case {
        float x0;
        float x1;
        std::vector<Span> expected;
    };
    const Case cases[] = {
        {30, 60, {{0, 30}, {60, 100}}},
        {-10, 10, {{0, -10}, {10, 100}}},  // pieces may be inverted
        {100, 120, {{0, 100}}},
        {-20, 0, {{0, 100}}},
        {kNaN, 50, {{0, 100}, {50, 100}}},  // the NaN loses to the segment's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << ".." << c.x1);
        EXPECT_EQ(subtract_interval(whole, c.x0, c.x1), c.expected);
    }
    const std::vector<Span> two = {{0, 40}, {60, 100}};
    EXPECT_EQ(subtract_interval(two, 70, 80), (std::vector<Span>{{0, 40}, {60, 70}, {80, 100}}));
}

TEST(JustifySpacesList, TakesSpacesBeforeTheLimit)
{
    std::vector<Cluster> clusters(6);
    for (auto& c : clusters)
        c.kind = ClusterKind::Space;
    clusters[2].kind = ClusterKind::Text;
    for (std::size_t i = 0; i < clusters.size(); ++i)
        clusters[i].advance = 3.0f + static_cast<float>(i);
    // Positions of clusters 1..4; cluster 5 has none.
    const std::vector<float> xs = {100, 250, 299.98f, 299.995f};
    EXPECT_EQ(justify_spaces_list(clusters, xs, 1, 300, 0, 6), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(space_widths_list(clusters, xs, 1, 300, 0, 6), (std::vector<SpaceWidth>{{1, 4}, {3, 6}}));
    EXPECT_EQ(justify_spaces_list(clusters, xs, 1, 300, 2, 6), (std::vector<std::size_t>{3}));
    EXPECT_TRUE(justify_spaces_list(clusters, xs, 1, 300, 4, 60).empty());  // past the clusters: nothing
}

TEST(MirrorExclusions, MirrorsEdgesSidesAndOutlines)
{
    std::vector<Exclusion> exclusions = {box(100, 5, 200, 50, kWrapLeft), box(0, 0, 50, 10, kWrapLargest)};
    exclusions[0].contour = make_contour({{10, 0}, {100, 0}, {10, 45}}, 2, 3, 4, true);
    exclusions[1].top_bottom = true;

    const auto mirrored = mirror_exclusions(exclusions, 500);
    ASSERT_EQ(mirrored.size(), 2u);
    EXPECT_EQ(mirrored[0].left, 300);
    EXPECT_EQ(mirrored[0].right, 400);
    EXPECT_EQ(mirrored[0].top, 5);
    EXPECT_EQ(mirrored[0].bottom, 50);
    EXPECT_EQ(mirrored[0].side, kWrapRight);
    ASSERT_TRUE(mirrored[0].contour);
    EXPECT_EQ(mirrored[0].contour->points, (std::vector<ContourPoint>{{90, 0}, {0, 0}, {90, 45}}));
    EXPECT_EQ(mirrored[0].contour->side_distance, 2);
    EXPECT_TRUE(mirrored[0].contour->through);
    EXPECT_NE(mirrored[0].contour->fingerprint, exclusions[0].contour->fingerprint);
    EXPECT_EQ(mirrored[1].left, 450);
    EXPECT_EQ(mirrored[1].side, kWrapLargest);
    EXPECT_TRUE(mirrored[1].top_bottom);
}

TEST(Contour, EqualOutlinesShareTheirFingerprint)
{
    EXPECT_EQ(towers(false)->fingerprint, towers(false)->fingerprint);
    EXPECT_NE(towers(false)->fingerprint, towers(true)->fingerprint);
    EXPECT_NE(towers(false, 1)->fingerprint, towers(false)->fingerprint);
}

TEST(OutlineSpans, CoversTheBandOfTheOutline)
{
    struct Case {
        const char* what;
        std::shared_ptr<const Contour> outline;
        float y0;
        float y1;
        std::vector<Span> expected;
    };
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
    Exclusion tight = box(100, 0, 200, 50);
    tight.contour = towers(false);
    Exclusion through = tight;
    through.contour = towers(true);
    Exclusion empty_outline = tight;
    empty_outline.contour = make_contour({{0, 60}, {100, 60}, {50, 90}}, 0, 0, 0, false);
    Exclusion over = box(0, 0, 500, 50);
    over.top_bottom = true;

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
        const auto got = row_segments(c.exclusions, c.y, 14, 0, 500);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.segments, c.expected.segments);
        EXPECT_EQ(got.narrowed, c.expected.narrowed);
    }
}

TEST(RowSegments, StopsMovingDownAfterFiftyAttempts)
{
    std::vector<Exclusion> stack;
    for (int i = 0; i < 60; ++i)
        stack.push_back(box(0, 10.0f * static_cast<float>(i), 500, 10.0f * static_cast<float>(i + 1)));
    const auto got = row_segments(stack, 0, 5, 0, 500);
    EXPECT_EQ(got.y, 490);
    EXPECT_EQ(got.segments, (std::vector<Span>{{0, 500}}));
    EXPECT_FALSE(got.narrowed);

    // A first segment is at least 12 pt wide, even in a narrow column.
    const auto narrow = row_segments(stack, 0, 5, 0, 5);
    EXPECT_EQ(narrow.segments, (std::vector<Span>{{0, 12}}));
}

}
}
