/*
 * Checks the geometry behind wrapping text beside floats: which boxes meet a horizontal band, what
 * remains of a span after a cut, which spaces may stretch before a limit, and how boxes and
 * outlines mirror. Each test feeds small hand-made values to one function and compares the result
 * exactly. Several cases sit just on or beside an edge, because the treatment of touching and NaN
 * edges is part of the contract.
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

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(IntersectingExclusions, TouchingEdgesDoNotMeet)
{
    const std::vector<Exclusion> exclusions = {
        box(0, 0, 100, 10),      // ends where the band starts
        box(0, 9.5f, 100, 30),   // overlaps by half a point
        box(200, 0, 300, 100),   // right of the band
        box(kNaN, 0, 100, 100),  // a NaN edge
        box(0, 0, 100, 100),
    };
    // The band is 10 to 14 down and 0 to 150 across. The result points into the caller's vector,
    // in its order, so the vector must outlive it and must not be reallocated meanwhile.
    const auto got = intersecting_exclusions(exclusions, 10, 14, 0, 150);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], &exclusions[1]);
    EXPECT_EQ(got[1], &exclusions[4]);
    // From 150 to 200 nothing meets: the boxes on the left end at 100, and the one on the right
    // starts exactly at 200.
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
    // A cut leaves {start, x0} and {x1, end}, without clamping x0 to the start, which is how
    // -10..10 gives {0, -10}. A cut that merely touches an end, such as 100..120, leaves the span
    // whole.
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
    // Only the span that holds 70..80 is split; the other passes through and the order stays.
    EXPECT_EQ(subtract_interval(two, 70, 80), (std::vector<Span>{{0, 40}, {60, 70}, {80, 100}}));
}

TEST(JustifySpacesList, TakesSpacesBeforeTheLimit)
{
    std::vector<Cluster> clusters(6);
    for (auto& c : clusters)
        c.kind = ClusterKind::Space;
    clusters[2].kind = ClusterKind::Text;
    // The advances run from 3 to 8, all different, so a reported width identifies its cluster: 4
    // is cluster 1 and 6 is cluster 3.
    for (std::size_t i = 0; i < clusters.size(); ++i)
        clusters[i].advance = 3.0f + static_cast<float>(i);
    // Positions of clusters 1..4; cluster 5 has none.
    const std::vector<float> xs = {100, 250, 299.98f, 299.995f};
    // Cluster 3 at 299.98 still counts as before 300 while cluster 4 at 299.995 does not, so the
    // limit has a small slack.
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
    // The edges swap roles: left becomes 500 - 200 and right becomes 500 - 100.
    EXPECT_EQ(mirrored[0].left, 300);
    EXPECT_EQ(mirrored[0].right, 400);
    EXPECT_EQ(mirrored[0].top, 5);
    EXPECT_EQ(mirrored[0].bottom, 50);
    EXPECT_EQ(mirrored[0].side, kWrapRight);
    ASSERT_TRUE(mirrored[0].contour);
    // Outline points are relative to their box, so x mirrors within its width of 100, not the 500
    // of the page: 10 becomes 90 and 100 becomes 0.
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

}
}
