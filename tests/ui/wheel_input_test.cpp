// The wheel and touchpad arithmetic over the page: which turns zoom and which scroll, a notch that
// glides, a touchpad swipe that coasts after the fingers leave, and zoom in whole steps.

#include "ui/chrome/wheel_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace calvera::ui {
namespace {

// Checks the wheel arithmetic without a window, by feeding hand-built events and chosen frame
// times to the scroll and zoom functions. `wheel` makes the events, a `CanvasWheelInput` wraps
// those of one frame, and `canvas_scroll_delta` or `canvas_zoom_factor` returns what that frame
// does to the page. What lasts between frames, such as speed, an unfinished glide or a zoom
// remainder, lives in the `ScrollState` or `ZoomState` passed in. Frames must therefore be fed in
// order, and separate scenarios need separate states.
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kShift{.shift = true};

// The defaults are a plain move without modifiers, so a case spells out a phase or key only where
// it matters.
WheelEvent wheel(WheelUnit unit, float x, float y, WheelPhase phase = WheelPhase::Move, Modifiers mods = {})
{
    return WheelEvent{unit, {x, y}, phase, mods};
}

TEST(WheelInput, ZoomTurnsAreToldApartAndScrollTurnsAddUp)
{
    WheelOptions options;
    // Lines are multiplied by this speed, so three lines down give -3 * 40 = -120.
    options.line_speed = 40;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<InputEvent> events;
        bool zooming;
        Point2 scroll;
    };
    // Shift moves the same -120 from y to x. In the start case both events are dropped from the
    // scroll, yet the one with Ctrl still counts as zooming. The infinite event is skipped by
    // itself, so the (2, 3) after it survives.
    const Case cases[] = {
        {"three lines down", {wheel(WheelUnit::Line, 0, -3)}, false, {0, -120}},
        {"Ctrl zooms and does not scroll", {wheel(WheelUnit::Line, 0, -3, WheelPhase::Move, kCtrl)}, true, {0, 0}},
        {"Shift turns it sideways", {wheel(WheelUnit::Line, 0, -3, WheelPhase::Move, kShift)}, false, {-120, 0}},
        {"a start zooms but scrolls nothing", {wheel(WheelUnit::Point, 0, 5, WheelPhase::Start, kCtrl), wheel(WheelUnit::Point, 0, 5, WheelPhase::Start)},
         true, {0, 0}},
        {"an endless turn adds nothing", {wheel(WheelUnit::Point, 0, inf), wheel(WheelUnit::Point, 2, 3)}, false, {2, 3}},
        {"a page is the screen's height", {wheel(WheelUnit::Page, 0, 1)}, false, {0, 600}},
        {"no events", {}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wheel_zoom_in_progress(c.events, options), c.zooming);
        // The 600 is the page height, which turns one page into 600 points.
        const Point2 got = wheel_scroll_delta(c.events, options, 600);
        EXPECT_FLOAT_EQ(got.x, c.scroll.x);
        EXPECT_FLOAT_EQ(got.y, c.scroll.y);
    }
}

// Frames of `dt` seconds, the events in the first; the scroll of each frame.
std::vector<Point2> scroll_frames(ScrollState& state, std::vector<InputEvent> first, int frames, double dt = 0.01,
                                  float line_step = 56, float page_height = 800)
{
    std::vector<Point2> out;
    const WheelOptions options;
    for (int i = 0; i < frames; ++i) {
        const std::vector<InputEvent> none;
        // The input only views the events, so the vector behind the span has to outlive the call.
        // The time value stays 0 throughout: glides and coasting advance by `dt` alone.
        CanvasWheelInput input{i == 0 ? std::span<const InputEvent>(first) : std::span<const InputEvent>(none), dt, 0, 800};
        out.push_back(canvas_scroll_delta(state, input, options, true, true, line_step, page_height));
    }
    return out;
}

float total_y(const std::vector<Point2>& frames, std::size_t count)
{
    float sum = 0;
    for (std::size_t i = 0; i < count && i < frames.size(); ++i)
        sum += frames[i].y;
    return sum;
}

TEST(WheelInput, ANotchGlidesWhileAHighResolutionTurnScrollsAtOnce)
{
    ScrollState state;
    // A whole line is a notch and is spread over frames. Sixty frames of 0.01 s give 0.6 s, enough
    // for the glide to finish and the state to come to rest.
    const std::vector<Point2> notch = scroll_frames(state, {wheel(WheelUnit::Line, 0, 1)}, 60);
    EXPECT_NEAR(total_y(notch, 10), 56 * 0.9f, 0.5f) << "90 % in the first 0.1 s";
    EXPECT_NEAR(total_y(notch, notch.size()), 56, 1e-3f) << "the whole notch in the end";
    EXPECT_FALSE(scroll_in_motion(state));

    ScrollState fine;
    // A fraction of a line skips the glide: 0.25 * 56 = 14 arrives in the first frame and nothing
    // is left for the second.
    const std::vector<Point2> quarter = scroll_frames(fine, {wheel(WheelUnit::Line, 0, 0.25f)}, 3);
    EXPECT_FLOAT_EQ(quarter[0].y, 14);
    EXPECT_FLOAT_EQ(quarter[1].y, 0);

    // A line step that is not a number is 56; a negative page height 0.
    ScrollState odd;
    // Half a line also scrolls at once, so a single frame already shows the full 0.5 * 56 = 28.
    EXPECT_FLOAT_EQ(scroll_frames(odd, {wheel(WheelUnit::Line, 0, 0.5f)}, 1, 0.01, std::nanf(""))[0].y, 28);
    ScrollState page;
    EXPECT_FLOAT_EQ(total_y(scroll_frames(page, {wheel(WheelUnit::Page, 0, 1)}, 50, 0.01, 56, -5), 50), 0);
}

// A swipe of 20 points a frame at 100 frames a second: 2000 points a second.
ScrollState swiping(int frames)
{
    // The state is returned in mid-swipe, with no end event sent, so the caller decides how the
    // fingers leave.
    ScrollState state;
    const WheelOptions options;
    for (int i = 0; i < frames; ++i) {
        const std::vector<InputEvent> events{wheel(WheelUnit::Point, 0, 20)};
        (void)canvas_scroll_delta(state, CanvasWheelInput{events, 0.01, 0, 800}, options, true, true, 56, 800);
    }
    return state;
}

TEST(WheelInput, ASwipeLetGoCoastsSlowsAndStops)
{
    ScrollState state = swiping(10);
    EXPECT_NEAR(state.velocity.y, 2000, 1);
    const WheelOptions options;
    // The end event carries no distance; its phase alone turns the measured speed into coasting.
    const std::vector<InputEvent> end{wheel(WheelUnit::Point, 0, 0, WheelPhase::End)};
    (void)canvas_scroll_delta(state, CanvasWheelInput{end, 0.01, 0, 800}, options, true, true, 56, 800);
    EXPECT_TRUE(state.coasting);
    // A second later the speed is down by e^-3.
    const float before = state.velocity.y;
    (void)scroll_frames(state, {}, 100);
    // One hundred frames are one second, which takes about 2000 down to about 100 points a second.
    EXPECT_NEAR(state.velocity.y, before * std::exp(-3.0f), 1);
    // And it stops once slower than 20 points a second.
    (void)scroll_frames(state, {}, 300);
    EXPECT_FALSE(state.coasting);
    // Exactly zero, because stopping clears the speed; decay alone would still leave a small
    // remainder after four seconds.
    EXPECT_EQ(state.velocity.y, 0);

    // A key press stops it at once.
    ScrollState pressed = swiping(10);
    (void)canvas_scroll_delta(pressed, CanvasWheelInput{end, 0.01, 0, 800}, options, true, true, 56, 800);
    ASSERT_TRUE(pressed.coasting);
    const std::vector<InputEvent> key{KeyEvent{Key{"ArrowDown"}, true, false, {}}};
    // The frame with the key scrolls nothing either, although coasting at about 2000 points a
    // second would have moved it by nearly 20.
    EXPECT_EQ(canvas_scroll_delta(pressed, CanvasWheelInput{key, 0.01, 0, 800}, options, true, true, 56, 800).y, 0);
    EXPECT_FALSE(pressed.coasting);
}

TEST(WheelInput, FingersThatStopWithoutAnEndCoastOnlyAfterAShortSilence)
{
    // No end event ever: 60 ms of silence lets the swipe coast.
    ScrollState state = swiping(10);
    (void)scroll_frames(state, {}, 6);
    EXPECT_TRUE(state.coasting);
    // A slow swipe does not.
    ScrollState slow;
    const WheelOptions options;
    for (int i = 0; i < 10; ++i) {
        // One point in 0.01 s is 100 points a second. That is above the 20 at which a coast ends,
        // so starting one takes more speed than keeping one going.
        const std::vector<InputEvent> events{wheel(WheelUnit::Point, 0, 1)};
        (void)canvas_scroll_delta(slow, CanvasWheelInput{events, 0.01, 0, 800}, options, true, true, 56, 800);
    }
    (void)scroll_frames(slow, {}, 6);
    EXPECT_FALSE(slow.coasting);
    EXPECT_EQ(slow.velocity.y, 0);
}

TEST(WheelInput, ATouchpadSpeedIsCappedAt8000)
{
    ScrollState state;
    const std::vector<InputEvent> events{wheel(WheelUnit::Point, 0, 500)};
    (void)canvas_scroll_delta(state, CanvasWheelInput{events, 0.01, 0, 800}, WheelOptions{}, true, true, 56, 800);
    // 500 points in 0.01 s would be 50000 points a second without the cap.
    EXPECT_FLOAT_EQ(state.velocity.y, 8000);
}

TEST(WheelInput, ZoomGoesInWholeStepsAndKeepsASmallRemainderBriefly)
{
    WheelOptions options;
    options.line_speed = 1;
    options.zoom_speed = 1;  // the wheel's delta is the zoom amount
    auto zoom = [&](ZoomState& state, float amount, double now, bool finer = false) {
        const std::vector<InputEvent> events{wheel(WheelUnit::Line, 0, amount, WheelPhase::Move, kCtrl)};
        return canvas_zoom_factor(state, CanvasWheelInput{events, 0.01, now, 800}, options, finer);
    };
    struct Case {
        float amount;
        float factor;
    };
    // Steps are 0.1 and one frame gives at most 0.3: 0.35 is cut to 0.3, 2.0 is held at 0.3, and
    // 0.05 is less than a step, so the factor stays 1.
    const Case cases[] = {{0.1f, std::exp(0.1f)}, {0.35f, std::exp(0.3f)}, {-0.2f, std::exp(-0.2f)}, {2.0f, std::exp(0.3f)},
                          {0.05f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // A new state for each case, or the remainder of one would add to the next.
        ZoomState state;
        EXPECT_NEAR(zoom(state, c.amount, 10), c.factor, 1e-5f);
    }
    // 0.35 keeps 0.05: another 0.05 soon after makes a step, one later than 0.75 s does not.
    ZoomState soon;
    (void)zoom(soon, 0.35f, 10);
    // Half a second later the kept 0.05 still counts: 0.05 + 0.05 = 0.1, one step.
    EXPECT_NEAR(zoom(soon, 0.05f, 10.5), std::exp(0.1f), 1e-5f);
    ZoomState late;
    (void)zoom(late, 0.35f, 10);
    // After a full second the remainder has lapsed, and 0.05 alone is no step.
    EXPECT_FLOAT_EQ(zoom(late, 0.05f, 11), 1);
    ZoomState finer;
    // With the finer flag the same 0.1 yields 0.09, so the step size depends on that flag.
    EXPECT_NEAR(zoom(finer, 0.1f, 10, true), std::exp(0.09f), 1e-5f);
    // Without the zoom keys the wheel zooms nothing.
    ZoomState plain;
    const std::vector<InputEvent> scroll{wheel(WheelUnit::Line, 0, 1)};
    EXPECT_FLOAT_EQ(canvas_zoom_factor(plain, CanvasWheelInput{scroll, 0.01, 10, 800}, options, false), 1);
}

TEST(WheelInput, ATouchpadZoomSwipeIsOneStepAndAPauseStartsAnother)
{
    ZoomState state;
    const WheelOptions options;
    // All calls share one state, so `now` has to move forward from call to call.
    auto frame = [&](WheelPhase phase, float y, double now) {
        const std::vector<InputEvent> events{wheel(WheelUnit::Point, 0, y, phase, kCtrl)};
        return canvas_zoom_factor(state, CanvasWheelInput{events, 0.01, now, 800}, options, false);
    };
    // The distance does not set the amount: 4 points give a single step of 0.1, and the sign gives
    // the direction.
    EXPECT_NEAR(frame(WheelPhase::Move, 4, 1.00), std::exp(0.1f), 1e-5f);
    EXPECT_FLOAT_EQ(frame(WheelPhase::Move, 9, 1.02), 1) << "the same swipe";
    EXPECT_FLOAT_EQ(frame(WheelPhase::Move, 9, 1.10), 1);
    // The gaps between events are 0.02, 0.08 and 0.20 s; only the last is long enough to begin a
    // new swipe.
    EXPECT_NEAR(frame(WheelPhase::Move, -3, 1.30), std::exp(-0.1f), 1e-5f) << "after a pause, in its own direction";
}

}
}
