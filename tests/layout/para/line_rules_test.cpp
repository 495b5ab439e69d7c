// The pure rules the line breaker applies per line: tab stops, line heights and visual order.

#include "layout/para/line_height.h"
#include "layout/para/tab_stops.h"
#include "layout/para/visual_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace calvera::layout {
namespace {

using doc::TabAlign;
using doc::TabLeader;
using doc::TabStop;

TEST(NextTabStop, FindsCustomHangingAndDefaultStops)
{
    const std::vector<TabStop> none;
    // Deliberately unsorted: the search has to take the nearest stop beyond x, not the first one
    // listed. From 40 that is 100, although 200 comes earlier.
    const std::vector<TabStop> custom = {
        {200, TabAlign::Right, TabLeader::Dot},
        {100, TabAlign::Center, TabLeader::None},
        {100, TabAlign::Decimal, TabLeader::Hyphen},  // a tie: the first listed wins
        {30, TabAlign::Left, TabLeader::None},
    };
    struct Case {
        const char* what;
        // A reference, so the stop lists must outlive the cases; both are declared before the
        // table.
        const std::vector<TabStop>& stops;
        float x;
        float indent_left;
        float indent_first;
        TabStop expected;
    };
    // Default stops are multiples of the 36 pt interval, counted from zero in both directions: 40
    // goes to 72, and -40 goes to -36. A position within a small slack of a stop counts as being
    // on it and moves on, so 71.98 still finds 72 while 71.995 finds 108. Past the last custom
    // stop the defaults resume, 250 going to 252 = 7 * 36.
    const Case cases[] = {
        {"default after 40", none, 40, 0, 0, {72, TabAlign::Left, TabLeader::None}},
        {"just short of a stop", none, 71.98f, 0, 0, {72, TabAlign::Left, TabLeader::None}},
        {"within the slack", none, 71.995f, 0, 0, {108, TabAlign::Left, TabLeader::None}},
        {"on a stop", none, 72, 0, 0, {108, TabAlign::Left, TabLeader::None}},
        {"at zero", none, 0, 0, 0, {36, TabAlign::Left, TabLeader::None}},
        {"left of the edge", none, -40, 0, 0, {-36, TabAlign::Left, TabLeader::None}},
        {"hanging indent", none, 20, 36, -18, {36, TabAlign::Left, TabLeader::None}},
        {"hanging indent passed", none, 40, 36, -18, {72, TabAlign::Left, TabLeader::None}},
        {"no hanging indent", none, 20, 36, 0, {36, TabAlign::Left, TabLeader::None}},
        {"custom before the indent", custom, 20, 36, -18, {30, TabAlign::Left, TabLeader::None}},
        {"indent before the custom", custom, 31, 36, -18, {36, TabAlign::Left, TabLeader::None}},
        {"nearest custom, first of a tie", custom, 40, 0, 0, {100, TabAlign::Center, TabLeader::None}},
        {"custom with a leader", custom, 150, 0, 0, {200, TabAlign::Right, TabLeader::Dot}},
        {"past the last custom", custom, 250, 0, 0, {252, TabAlign::Left, TabLeader::None}},
        {"capped far out", none, 2e6f, 0, 0, {1000000, TabAlign::Left, TabLeader::None}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(next_tab_stop(c.stops, c.x, c.indent_left, c.indent_first, 36), c.expected);
    }
}

TEST(NextTabStop, DefaultIntervalFallsBackTo36)
{
    EXPECT_EQ(default_tab_interval(36), 36);
    EXPECT_EQ(default_tab_interval(18), 18);
    // Tiny, zero and NaN intervals are replaced by 36, whereas 18 is kept as it is.
    EXPECT_EQ(default_tab_interval(1), 36);
    EXPECT_EQ(default_tab_interval(0), 36);
    EXPECT_EQ(default_tab_interval(std::numeric_limits<float>::quiet_NaN()), 36);
    EXPECT_EQ(next_tab_stop({}, 10, 0, 0, default_tab_interval(18)).pos, 18);
}

TEST(LineBox, FollowsTheSpacingRules)
{
    using doc::LineRule;
    struct Case {
        const char* what;
        LineExtent extent;
        doc::LineSpacing spacing;
        std::optional<float> pitch;
        LineBox expected;
    };
    // Where spare room goes depends on the rule. Exactly and AtLeast keep the descent at the
    // bottom, so the baseline is 8 - 3 = 5 or 20 - 3 = 17. A multiple below one scales the ascent,
    // 10 * 0.5 = 5. On a grid the room is split evenly: 15 + 5 rounds up to 36, and half of the
    // spare 16 above the ascent puts the baseline at 15 + 8 = 23.
    const Case cases[] = {
        {"single", plain_extent(10, 3), {LineRule::Multiple, 1}, std::nullopt, {13, 10}},
        {"double: the room goes below", plain_extent(10, 3), {LineRule::Multiple, 2}, std::nullopt, {26, 10}},
        {"below single: the ascent shrinks", plain_extent(10, 3), {LineRule::Multiple, 0.5f}, std::nullopt, {6.5f, 5}},
        {"exactly: the room goes above", plain_extent(10, 3), {LineRule::Exactly, 8}, std::nullopt, {8, 5}},
        {"at least", plain_extent(10, 3), {LineRule::AtLeast, 20}, std::nullopt, {20, 17}},
        {"at least, taller text", plain_extent(20, 5), {LineRule::AtLeast, 20}, std::nullopt, {25, 20}},
        {"a tall picture", plain_extent(10, 3, 40), {LineRule::Multiple, 1}, std::nullopt, {43, 40}},
        {"a tall picture, at least", plain_extent(10, 3, 40), {LineRule::AtLeast, 12}, std::nullopt, {43, 40}},
        {"grid: two lines, centred", plain_extent(15, 5), {LineRule::Multiple, 1}, 18.0f, {36, 23}},
        {"grid: one line", plain_extent(10, 3), {LineRule::Multiple, 1}, 18.0f, {18, 12.5f}},
        {"grid: exactly ignores it", plain_extent(15, 5), {LineRule::Exactly, 12}, 18.0f, {12, 7}},
        {"grid: at least", plain_extent(15, 5), {LineRule::AtLeast, 40}, 18.0f, {40, 25}},
        {"label: taller ascent and its extra", LineExtent{10, 3, 0, 14, 3, 4}, {LineRule::Multiple, 1}, std::nullopt,
         {17, 14}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Height and baseline are compared with a float tolerance, since scaling and halving can
        // round.
        const LineBox got = line_box(c.extent, c.spacing, c.pitch);
        EXPECT_FLOAT_EQ(got.height, c.expected.height);
        EXPECT_FLOAT_EQ(got.baseline, c.expected.baseline);
    }
}

TEST(LineBox, EmptyLastLineAndBandHeight)
{
    using doc::LineRule;
    EXPECT_EQ(empty_line_box(10, 3, {LineRule::Multiple, 2}, std::nullopt), (LineBox{26, 10}));
    EXPECT_EQ(empty_line_box(10, 3, {LineRule::AtLeast, 20}, std::nullopt), (LineBox{20, 17}));
    EXPECT_EQ(empty_line_box(10, 3, {LineRule::Exactly, 8}, std::nullopt), (LineBox{8, 5}));
    // On a grid an empty line keeps its descent at the bottom, 18 - 3 = 15, unlike line_box, which
    // centres the same extent at 12.5.
    EXPECT_EQ(empty_line_box(10, 3, {LineRule::Multiple, 1}, 18.0f), (LineBox{18, 15}));

    EXPECT_EQ(band_height(plain_extent(10, 3), {LineRule::Multiple, 2}), 26);
    // An exact spacing does not set the band: the text's own 10 + 3 does, even when the rule asks
    // for 40.
    EXPECT_EQ(band_height(plain_extent(10, 3), {LineRule::Exactly, 40}), 13);
    // An extent of zero still yields a band of 1, so the band is not empty; with no extent at all
    // the height is 14.
    EXPECT_EQ(band_height(plain_extent(0, 0), {LineRule::Multiple, 1}), 1);
    EXPECT_EQ(band_height(std::nullopt, {LineRule::Multiple, 1}), 14);
}

TEST(SnapToPitch, RoundsUpToWholeLinesWithinBounds)
{
    EXPECT_EQ(snap_to_pitch(20, 18), 36);
    EXPECT_EQ(snap_to_pitch(18, 18), 18);
    // 18.01 / 18 is about 1.0006 lines and stays at one, while 18.1 / 18 is about 1.006 and takes
    // a second.
    EXPECT_EQ(snap_to_pitch(18.01f, 18), 18);  // within a thousandth of a line
    EXPECT_EQ(snap_to_pitch(18.1f, 18), 36);
    EXPECT_EQ(snap_to_pitch(0, 18), 18);  // at least one line
    // Finite heights stop at 10000 lines, but infinity passes through uncapped.
    EXPECT_EQ(snap_to_pitch(1e9f, 18), 10000 * 18);
    EXPECT_TRUE(std::isinf(snap_to_pitch(std::numeric_limits<float>::infinity(), 18)));
}

TEST(VisualOrder, ReversesRunsFromTheHighestLevelDown)
{
    struct Case {
        std::vector<std::uint8_t> levels;
        std::vector<std::size_t> order;
    };
    // Each result lists logical indices from left to right. For {1, 2, 2, 1} the level 2 run is
    // reversed first, giving 0 2 1 3, then everything at level 1 or above, giving 3 1 2 0. The
    // second reversal restores the inner pair's reading order. In {1, 0, 1} the odd clusters are
    // separate runs of one, so nothing moves.
    const Case cases[] = {
        {{}, {}},
        {{0, 0, 0}, {0, 1, 2}},
        {{2, 2, 0}, {0, 1, 2}},  // even levels only: logical
        {{0, 1, 1, 0}, {0, 2, 1, 3}},
        {{1, 1, 1}, {2, 1, 0}},
        {{1, 2, 2, 1}, {3, 1, 2, 0}},  // Latin inside Arabic keeps its own order
        {{0, 1, 2, 2, 1, 0}, {0, 4, 2, 3, 1, 5}},
        {{1, 0, 1}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.levels));
        EXPECT_EQ(visual_order(c.levels), c.order);
    }
}

}
}
