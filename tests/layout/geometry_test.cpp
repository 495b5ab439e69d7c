/*
 * Checks the rectangle, matrix and quarter-turn helpers against small worked numbers, with NaN and
 * infinity among the inputs, since neither may reach a result.
 */
#include "layout/geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::layout {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(InflateRect, GrowsAndShrinksWithoutNegativeSizes)
{
    EXPECT_EQ(inflate_rect({10, 10, 4, 4}, 3), (Rect{7, 7, 10, 10}));
    // A size of 4 less 3 on each side would be -2 and is held at 0, yet the corner still moves the
    // full 3.
    EXPECT_EQ(inflate_rect({10, 10, 4, 4}, -3), (Rect{13, 13, 0, 0}));
    // The NaN x gives 0 and not 0 - 1 = -1, so bad values are replaced after the sum, not before
    // it.
    EXPECT_EQ(inflate_rect({kNaN, 10, kInf, 4}, 1), (Rect{0, 9, 0, 6}));
}

TEST(TransformIsIdentity, TurnsAndFlips)
{
    struct Case {
        Spin spin;
        bool identity;
    };
    // Whole turns in either direction count as no turn, and so does NaN, but an angle as small as
    // -0.0001 degrees is still a turn.
    const Case cases[] = {
        {{0, false, false}, true},   {{360, false, false}, true}, {{-720, false, false}, true},
        {{kNaN, false, false}, true}, {{90, false, false}, false}, {{0, false, true}, false},
        {{0, true, false}, false},   {{-0.0001F, false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spin.deg);
        EXPECT_EQ(transform_is_identity(c.spin), c.identity);
    }
}

void expect_matrix(const Affine& got, const Affine& want)
{
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i], want[i], 1e-4);
    }
}

TEST(TransformMatrixAbout, KeepsThePivotInPlace)
{
    // This reads as x' = -y + 150 and y' = x - 50, which sends the pivot (100, 50) back to itself.
    expect_matrix(transform_matrix_about({90, false, false}, 100, 50), {0, 1, -1, 0, 150, -50});
    expect_matrix(transform_matrix_about({-90, false, false}, 100, 50),
                  transform_matrix_about({270, false, false}, 100, 50));
    expect_matrix(transform_matrix_about({0, true, false}, 100, 50), {-1, 0, 0, 1, 200, 0});
    expect_matrix(transform_matrix_about({0, false, false}, kNaN, kInf), {1, 0, 0, 1, 0, 0});

    // Mirroring applies before the turn: flip then 90 degrees sends (1, 0) to (0, -1).
    const Affine m = transform_matrix_about({90, true, false}, 0, 0);
    // Turning first would give (0, 1), which the flip leaves alone, so the sign of y tells the two
    // orders apart.
    EXPECT_NEAR(m[0] * 1 + m[2] * 0 + m[4], 0, 1e-6);
    EXPECT_NEAR(m[1] * 1 + m[3] * 0 + m[5], -1, 1e-6);
}

TEST(TurnRect, QuarterTurnsAboutAPivot)
{
    // The rectangle is given relative to the pivot. Clockwise sends (x, y) to (-y, x), so the left
    // edge is 100 - (20 + 40) = 40, the top is 200 + 10 = 210, and the sizes swap.
    EXPECT_EQ(turn_rect({10, 20, 30, 40}, Turn::Clockwise, 100, 200), (Rect{40, 210, 40, 30}));
    EXPECT_EQ(turn_rect({10, 20, 30, 40}, Turn::CounterClockwise, 100, 200), (Rect{120, 160, 40, 30}));
    EXPECT_EQ(turn_rect({10, 20, 30, 40}, Turn::None, 100, 200), (Rect{110, 220, 30, 40}));
    // A NaN height becomes a zero width; an infinite x a zero y after the turn.
    EXPECT_EQ(turn_rect({0, 0, 5, kNaN}, Turn::Clockwise, 0, 0).w, 0);
    EXPECT_EQ(turn_rect({kInf, 0, 5, 5}, Turn::Clockwise, 0, 0).y, 0);
    EXPECT_EQ(turn_point({1, 2}, Turn::Clockwise, 10, 20), (Point{8, 21}));
    EXPECT_EQ(turn_point({1, 2}, Turn::CounterClockwise, 10, 20), (Point{12, 19}));
}

}
}
