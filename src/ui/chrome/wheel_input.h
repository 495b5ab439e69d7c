#pragma once

// The wheel and the touchpad over the page: how far a frame scrolls and by how much it zooms. A
// wheel notch glides (90 % of its distance in 0.1 s) rather than jumping; a high-resolution wheel
// and a touchpad scroll at once, and a touchpad swipe let go while moving keeps coasting and slows
// down. Zoom goes in whole steps of e^0.1, at most three a frame, the rest of a small turn kept for
// the next turn that follows soon. Interface thread only: the states belong to the canvas.

#include "ui/shell/input.h"

#include <optional>
#include <span>

namespace calvera::ui {

// The modifier patterns and speeds the wheel is read with.
struct WheelOptions {
    Modifiers zoom{.command = true};
    Modifiers horizontal{.shift = true};
    Modifiers vertical{};
    float line_speed = 56;  // points a line of the wheel scrolls
    // Zoom amount per point of wheel travel: one notch of `line_speed` is one zoom step.
    float zoom_speed = 0.1f / 56;
};

// The event's modifiers hold the pattern: a key both have, a held Ctrl or Mac-Cmd counting for a
// Command key in the pattern.
[[nodiscard]] bool wheel_modifiers_match(const Modifiers& held, const Modifiers& pattern);

// The wheel is turning with the zoom keys held (a start or move of the gesture): a control under
// the pointer leaves the wheel to the zoom.
[[nodiscard]] bool wheel_zoom_in_progress(std::span<const InputEvent> events, const WheelOptions& options);

// The frame's wheel scroll in points, zoom turns left out; (0, 0) when the sum is not finite.
[[nodiscard]] Point2 wheel_scroll_delta(std::span<const InputEvent> events, const WheelOptions& options,
                                        float screen_height);

struct ScrollState {
    Point2 velocity;  // points a second: the touchpad's estimate, and the coasting speed
    float since = 0;  // seconds since the last touchpad delta
    bool tracking = false;
    bool coasting = false;
    // The platform has reported the end of a touchpad gesture at least once: from then on the
    // end event, not a silence, says the fingers left.
    bool gesture_ended = false;
    Point2 pending;  // notch distance still to glide

    friend bool operator==(const ScrollState&, const ScrollState&) = default;
};

struct ZoomState {
    std::optional<double> last_event_time;  // of the last touchpad zoom event, seconds
    bool gesture_ended = false;
    double last_step_time = 0;
    float remainder = 0;  // the part of the wheel's zoom amount not yet a whole step

    friend bool operator==(const ZoomState&, const ZoomState&) = default;
};

struct CanvasWheelInput {
    std::span<const InputEvent> events;
    double dt = 0;   // the frame's time step, seconds
    double now = 0;  // the frame's time, seconds
    float screen_height = 0;
};

// One frame of coasting after a swipe; (0, 0) when not coasting.
[[nodiscard]] Point2 scroll_momentum_step(ScrollState& state, double dt);

// The scroll to apply this frame, in points. A line step that is not finite is 56, else held to
// 1–1000; a page height that is not finite is 0, else held to 0–100000.
[[nodiscard]] Point2 canvas_scroll_delta(ScrollState& state, const CanvasWheelInput& input, const WheelOptions& options,
                                         bool wheel_enabled, bool smoothing, float line_step, float page_height);

// The zoom factor to apply this frame; 1 for none. Finer steps take 0.9 of a step each.
[[nodiscard]] float canvas_zoom_factor(ZoomState& state, const CanvasWheelInput& input, const WheelOptions& options,
                                       bool finer_steps);

// Scrolling or coasting still to come: the canvas asks for another frame.
[[nodiscard]] bool scroll_in_motion(const ScrollState& state);

}
