/*
 * Turns a frame's wheel, touchpad, key and button events into a scroll distance and a zoom factor.
 * Events that hold the zoom pattern are passed over by the scroll functions and are the ones
 * canvas_zoom_factor takes, so the same event list can go to both. canvas_scroll_delta sorts
 * deltas by unit: touchpad points move the page at once and feed a speed estimate, whole lines and
 * pages join a pending distance that glides, and parts of a line apply directly. In a frame
 * without touchpad movement it calls scroll_momentum_step to coast. ScrollState and ZoomState
 * carry the rest from frame to frame.
 */
#include "ui/chrome/wheel_input.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// A touchpad's speed is estimated over at most this long, and a pause longer than it ends a gesture.
constexpr double kGestureGap = 0.1;
// Floor for the time a delta is divided by, so a zero time step cannot divide by zero: 4 points in
// 0 s count as 2000 points a second.
constexpr double kLeastSample = 0.002;
constexpr double kVelocitySmoothing = 0.04;  // seconds: the time constant of the speed estimate
constexpr float kMostSpeed = 8000;           // points a second
constexpr float kLeastCoastSpeed = 150;      // a swipe let go slower than this stops at once
constexpr float kStopSpeed = 20;             // coasting ends below this
constexpr double kCoastDecay = 3;            // coasting slows by e^-3 a second
constexpr double kSilenceCoast = 0.05;       // fingers still this long without an end event: let go
constexpr double kGlide = 0.1;               // a notch covers 90 % of its distance in this long
constexpr double kZoomGestureGap = 0.12;
constexpr double kZoomRemainderKept = 0.75;
constexpr float kZoomStep = 0.1f;
constexpr float kMostZoomSteps = 3;
constexpr float kDefaultLineStep = 56;

float length(Point2 p) { return std::hypot(p.x, p.y); }
bool is_zero(Point2 p) { return p.x == 0 && p.y == 0; }
bool finite(Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The delta turned as the sideways and upright patterns ask: the other axis joins the one held.
Point2 turned(Point2 d, const Modifiers& held, const WheelOptions& options)
{
    // When both patterns match, neither wins and the delta stays as it came.
    const bool h = wheel_modifiers_match(held, options.horizontal);
    const bool v = wheel_modifiers_match(held, options.vertical);
    if (h && !v)
        return Point2{d.x + d.y, 0};
    if (v && !h)
        return Point2{0, d.x + d.y};
    return d;
}

// Zero is whole, so a notch on one axis passes the test on both.
bool whole(float v) { return std::isfinite(v) && std::trunc(v) == v; }

float sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

}

bool wheel_modifiers_match(const Modifiers& held, const Modifiers& pattern)
{
    // One shared key is enough, and a pattern with no key set matches nothing, which turns its
    // feature off.
    return (held.alt && pattern.alt) || (held.shift && pattern.shift) || (held.ctrl && pattern.ctrl) ||
           (held.mac_command && pattern.mac_command) ||
           ((held.ctrl || held.mac_command || held.command) && pattern.command);
}

bool wheel_zoom_in_progress(std::span<const InputEvent> events, const WheelOptions& options)
{
    return std::any_of(events.begin(), events.end(), [&](const InputEvent& e) {
        const auto* wheel = std::get_if<WheelEvent>(&e);
        return wheel && wheel->phase != WheelPhase::End && wheel_modifiers_match(wheel->modifiers, options.zoom);
    });
}

Point2 wheel_scroll_delta(std::span<const InputEvent> events, const WheelOptions& options, float screen_height)
{
    // An event that is not finite is dropped alone; the sum is tested again at the end because
    // finite deltas can still overflow together.
    Point2 sum;
    for (const InputEvent& e : events) {
        const auto* wheel = std::get_if<WheelEvent>(&e);
        if (!wheel || wheel->phase != WheelPhase::Move || wheel_modifiers_match(wheel->modifiers, options.zoom))
            continue;
        const float unit = wheel->unit == WheelUnit::Point  ? 1.0f
                           : wheel->unit == WheelUnit::Line ? options.line_speed
                                                            : screen_height;
        Point2 d{wheel->delta.x * unit, wheel->delta.y * unit};
        if (!finite(d))
            continue;
        d = turned(d, wheel->modifiers, options);
        sum.x += d.x;
        sum.y += d.y;
    }
    return finite(sum) ? sum : Point2{};
}

Point2 scroll_momentum_step(ScrollState& state, double dt)
{
    if (!std::isfinite(dt) || dt <= 0)
        return {};
    // A long frame counts as 0.1 s at most, so a stall does not throw the page far ahead.
    const double d = std::min(dt, kGestureGap);
    state.since += static_cast<float>(d);
    // Stands in for the end event where none has ever been seen. At 0.02 s a frame, the third
    // frame without a delta reaches 0.06 s and counts as letting go.
    const bool silent = state.since >= kSilenceCoast && state.tracking && !state.gesture_ended;
    if (silent) {
        if (state.since <= kGestureGap && length(state.velocity) >= kLeastCoastSpeed) {
            state.tracking = false;
            state.coasting = true;
        } else {
            // Only the touchpad's motion is cleared; the pending notch distance must survive or a
            // glide under way would be cut short.
            state = ScrollState{{}, state.since, false, false, state.gesture_ended, state.pending};
            return {};
        }
    } else if (!state.coasting) {
        return {};
    }
    // The distance is the exact integral of the decaying speed over the step, so the frame rate
    // does not change how far a swipe coasts. From 600 points a second, a 0.1 s step gives k =
    // 0.741, a distance of 51.8 points and a new speed of 444.
    const auto k = static_cast<float>(std::exp(-kCoastDecay * d));
    const Point2 distance{state.velocity.x * (1 - k) / static_cast<float>(kCoastDecay),
                          state.velocity.y * (1 - k) / static_cast<float>(kCoastDecay)};
    state.velocity = Point2{state.velocity.x * k, state.velocity.y * k};
    if (length(state.velocity) < kStopSpeed) {
        state.velocity = {};
        state.tracking = state.coasting = false;
    }
    return distance;
}

Point2 canvas_scroll_delta(ScrollState& state, const CanvasWheelInput& input, const WheelOptions& options,
                           bool wheel_enabled, bool smoothing, float line_step, float page_height)
{
    line_step = std::isfinite(line_step) ? std::clamp(line_step, 1.0f, 1000.0f) : kDefaultLineStep;
    page_height = std::isfinite(page_height) ? std::clamp(page_height, 0.0f, 100000.0f) : 0.0f;
    const double dt = input.dt;
    Point2 touch, direct;
    bool interrupt = false, ended = false;
    for (const InputEvent& e : input.events) {
        if (const auto* wheel = std::get_if<WheelEvent>(&e)) {
            // A zoom event is skipped whole, its end phase included, so ending a zoom does not end
            // a scroll gesture. With the wheel disabled, keys and buttons still stop the coasting.
            if (!wheel_enabled || wheel_modifiers_match(wheel->modifiers, options.zoom))
                continue;
            Point2 d{std::isfinite(wheel->delta.x) ? wheel->delta.x : 0, std::isfinite(wheel->delta.y) ? wheel->delta.y : 0};
            d = turned(d, wheel->modifiers, options);
            switch (wheel->unit) {
            case WheelUnit::Point:
                touch = Point2{touch.x + d.x, touch.y + d.y};
                break;
            case WheelUnit::Line:
                // Whole lines are a wheel's notches, which glide; parts of a line come from a
                // high-resolution wheel, which is already smooth.
                if (whole(d.x) && whole(d.y)) {
                    // Further notches add up: two quick ones at a step of 56 leave 112 points to
                    // glide. A notch also stops any coasting.
                    state.pending = Point2{state.pending.x + d.x * line_step, state.pending.y + d.y * line_step};
                    interrupt = true;
                } else {
                    direct = Point2{direct.x + d.x * line_step, direct.y + d.y * line_step};
                }
                break;
            case WheelUnit::Page:
                state.pending = Point2{state.pending.x + d.x * page_height, state.pending.y + d.y * page_height};
                break;
            }
            if (wheel->phase == WheelPhase::End)
                ended = true;
        } else if (std::holds_alternative<TextEvent>(e)) {
            interrupt = true;
        } else if (const auto* key = std::get_if<KeyEvent>(&e); key && key->pressed) {
            interrupt = true;
        } else if (const auto* button = std::get_if<PointerButtonEvent>(&e); button && button->pressed) {
            interrupt = true;
        }
    }
    if (!is_zero(touch) && finite(touch) && std::isfinite(dt)) {
        const double d = std::clamp(dt, 0.0, kGestureGap);
        // scroll_momentum_step advanced `since` through the frames without movement, so this is
        // the whole time since the last delta, not just this frame's.
        double t = state.since + d;
        const bool continues = t <= kGestureGap && state.tracking;
        if (!continues)
            t = d;
        t = std::clamp(t, kLeastSample, kGestureGap);
        const Point2 fresh{static_cast<float>(touch.x / t), static_cast<float>(touch.y / t)};
        Point2 v = fresh;
        if (continues) {
            // The weight of the new sample grows with the time it covers: after 0.04 s it is 0.63,
            // so 1000 moves to 1632 when the fresh speed is 2000.
            const auto a = static_cast<float>(1 - std::exp(-t / kVelocitySmoothing));
            v = Point2{state.velocity.x + a * (fresh.x - state.velocity.x), state.velocity.y + a * (fresh.y - state.velocity.y)};
        }
        // Both axes shrink by the same ratio, which keeps the direction of the swipe.
        if (const float speed = length(v); speed > kMostSpeed)
            v = Point2{v.x * kMostSpeed / speed, v.y * kMostSpeed / speed};
        state.velocity = v;
        state.since = 0;
        state.tracking = true;
        state.coasting = false;
    }
    // Runs after the estimate above, so movement arriving in the same frame as the end event still
    // counts toward the coasting speed.
    if (ended) {
        state.gesture_ended = true;
        if (state.tracking && state.since <= kGestureGap && length(state.velocity) >= kLeastCoastSpeed) {
            state.tracking = false;
            state.coasting = true;
        } else {
            state.velocity = {};
            state.tracking = state.coasting = false;
        }
    }
    // Comes last so that a key, click or notch wins over a swipe let go in the same frame. The
    // pending glide goes on.
    if (interrupt) {
        state.velocity = {};
        state.tracking = state.coasting = false;
    }
    Point2 result{touch.x + direct.x, touch.y + direct.y};
    // A frame with touchpad movement must not coast as well; in the others this call also keeps
    // `since` running.
    if (is_zero(touch)) {
        const Point2 coast = scroll_momentum_step(state, dt);
        result = Point2{result.x + coast.x, result.y + coast.y};
    }
    if (!is_zero(state.pending)) {
        // The share 1 - 0.1^(dt / 0.1) composes over frames: of 100 points, two frames of 0.05 s
        // take 68.4 and 21.6, the same 90 as one frame of 0.1 s.
        const float f = smoothing && std::isfinite(dt)
                            ? static_cast<float>(1 - std::pow(0.1, std::clamp(dt, 0.0, kGlide) / kGlide))
                            : 1.0f;
        auto glide = [&](float& pending, float& out) {
            // The share alone would never reach zero, so what is under a point is applied in full
            // and the motion ends.
            const float applied = std::abs(pending) < 1 ? pending : f * pending;
            out += applied;
            pending -= applied;
        };
        glide(state.pending.x, result.x);
        glide(state.pending.y, result.y);
    }
    return result;
}

float canvas_zoom_factor(ZoomState& state, const CanvasWheelInput& input, const WheelOptions& options, bool finer_steps)
{
    const double now = input.now;
    float steps = 0, amount = 0;
    for (const InputEvent& e : input.events) {
        const auto* wheel = std::get_if<WheelEvent>(&e);
        if (!wheel || !wheel_modifiers_match(wheel->modifiers, options.zoom))
            continue;
        const float x = wheel->delta.x, y = wheel->delta.y;
        if (wheel->unit == WheelUnit::Point) {
            // A touchpad: a gesture zooms one step however long it lasts; a pause starts another.
            const bool fresh = wheel->phase == WheelPhase::Start || !state.last_event_time ||
                               !std::isfinite(*state.last_event_time) || *state.last_event_time > now ||
                               now - *state.last_event_time > kZoomGestureGap;
            if (fresh)
                state.gesture_ended = false;
            if (wheel->phase == WheelPhase::End) {
                state.gesture_ended = true;
                state.last_event_time = now;
                continue;
            }
            if (wheel->phase == WheelPhase::Start)
                state.gesture_ended = false;
            // Moves trailing after the end are swallowed, and each renews the time, so they cannot
            // pass for a new gesture until a start or a pause.
            if (wheel->phase == WheelPhase::Move && state.gesture_ended) {
                state.last_event_time = now;
                continue;
            }
            const float sum = x + y;
            if (std::isfinite(x) && std::isfinite(y) && std::isfinite(sum) && sum != 0) {
                state.last_event_time = now;
                if (fresh)
                    steps += sign(sum);
            }
            continue;
        }
        if (wheel->phase == WheelPhase::End)
            continue;
        const float unit = wheel->unit == WheelUnit::Line ? options.line_speed : input.screen_height;
        const float turn = (x + y) * unit * options.zoom_speed;
        amount += std::isfinite(turn) ? turn : 0;
    }
    if (amount != 0) {
        // The remainder joins only a turn within 0.75 s of the last one; an older one is
        // overwritten below.
        if (now - state.last_step_time <= kZoomRemainderKept)
            amount += state.remainder;
        state.last_step_time = now;
        float n = 0;
        if (std::isfinite(amount)) {
            // The small push toward the turn's direction keeps rounding from losing a step when
            // the quotient lands just under a whole number. An amount of 0.25 gives 2 steps and
            // keeps 0.05.
            n = std::trunc(amount / kZoomStep + 0.001f * sign(amount));
            state.remainder = amount - kZoomStep * n;
        } else {
            state.remainder = 0;
        }
        // The remainder was taken from the unclamped count, so steps beyond three are dropped, not
        // saved for the next frame.
        steps += std::clamp(n, -kMostZoomSteps, kMostZoomSteps) * (finer_steps ? 0.9f : 1.0f);
    }
    // Clamped again because touchpad and wheel steps may meet in one frame; the factor stays
    // between about 0.74 and 1.35.
    const float factor = std::exp(kZoomStep * std::clamp(steps, -kMostZoomSteps, kMostZoomSteps));
    return std::isnormal(factor) && factor > 0 ? factor : 1.0f;
}

// Tracking counts too: without further frames the silence that ends a swipe would go unnoticed.
bool scroll_in_motion(const ScrollState& state) { return state.coasting || state.tracking || !is_zero(state.pending); }

}
