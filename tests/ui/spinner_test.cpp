// The spinner's picture over time: turning it moves and breathes within its bounds and repeats
// every cycle; still, it is the same picture at every moment; and which of the two the animation
// setting and the desktop's answer give.

#include "ui/widgets/spinner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {
namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;

TEST(Spinner, TurningTheArcMovesBreathesAndRepeatsEveryCycle)
{
    const SpinnerArc first = spinner_arc(0, SpinnerMotion::Turning);
    // Twelve o'clock, at its shortest.
    EXPECT_NEAR(first.start, 1.5f * std::numbers::pi_v<float>, 1e-4);
    EXPECT_NEAR(first.sweep, kSpinnerLeastSweep * kTurn, 1e-4);
    const SpinnerArc half = spinner_arc(kSpinnerCycleSeconds / 2, SpinnerMotion::Turning);
    EXPECT_NEAR(half.sweep, kSpinnerMostSweep * kTurn, 1e-4) << "at its longest half-way";
    float least = kTurn, most = 0;
    for (int step = 0; step < 240; ++step) {
        const double t = 1000.0 + step * 0.01;  // well into a long wait
        SCOPED_TRACE(t);
        const SpinnerArc arc = spinner_arc(t, SpinnerMotion::Turning);
        EXPECT_GE(arc.start, 0);
        EXPECT_LT(arc.start, kTurn);
        least = std::min(least, arc.sweep);
        most = std::max(most, arc.sweep);
        const SpinnerArc later = spinner_arc(t + kSpinnerCycleSeconds, SpinnerMotion::Turning);
        EXPECT_NEAR(later.start, arc.start, 1e-3);
        EXPECT_NEAR(later.sweep, arc.sweep, 1e-3);
        EXPECT_NE(spinner_arc(t + 0.1, SpinnerMotion::Turning), arc) << "a tenth of a second later it has moved";
    }
    EXPECT_GE(least, kSpinnerLeastSweep * kTurn - 1e-3);
    EXPECT_LE(most, kSpinnerMostSweep * kTurn + 1e-3);
    EXPECT_GT(most - least, 0.4f * kTurn) << "it breathes";
}

TEST(Spinner, StillItIsOnePictureAtEveryMoment)
{
    const SpinnerArc still = spinner_arc(0, SpinnerMotion::Still);
    EXPECT_NEAR(still.sweep, kSpinnerMostSweep * kTurn, 1e-4) << "long enough to read as a dial";
    for (const double t : {0.3, 17.0, 1e6, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(spinner_arc(t, SpinnerMotion::Still), still);
    }
    // A clock gone wrong draws the still picture rather than nothing.
    EXPECT_EQ(spinner_arc(std::numeric_limits<double>::infinity(), SpinnerMotion::Turning), still);
}

TEST(Spinner, TheAnimationSettingAndTheDesktopDecideWhetherItTurns)
{
    struct Case {
        std::string_view setting;
        std::optional<bool> desktop;
        SpinnerMotion motion;
    };
    const Case cases[] = {
        {"on", false, SpinnerMotion::Turning},
        {"on", std::nullopt, SpinnerMotion::Turning},
        {"off", true, SpinnerMotion::Still},
        {"off", std::nullopt, SpinnerMotion::Still},
        {"system", true, SpinnerMotion::Turning},
        {"system", false, SpinnerMotion::Still},
        {"system", std::nullopt, SpinnerMotion::Turning},  // a desktop that says nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.desktop ? (*c.desktop ? " desktop on" : " desktop off") : " no answer"));
        EXPECT_EQ(spinner_motion(c.setting, c.desktop), c.motion);
    }
}

}
}
