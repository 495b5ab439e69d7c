/*
 * Turns a middle-button press into continuous scrolling up or down, fed by input events on one
 * side and by frames on the other. autoscroll_event keeps the shared AutoscrollState in the
 * canvas's objects up to date from presses, moves, keys and focus changes; autoscroll_delta reads
 * it for a frame and turns the pointer's distance from the origin into a scroll amount. Both use
 * the same dead zone, so a drag that counts as moved is also one that scrolls.
 */
#include "ui/canvas/object_handles.h"

#include "ui/canvas/canvas.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// The cap keeps the result of the power within a float's range when the distance is huge.
constexpr float kAutoscrollMaxDistance = 1'000'000;
constexpr double kAutoscrollLongestFrame = 0.05;

// Resets the state but carries over the enabled flag and the last pointer; `swallow` is the button
// whose release is still to be eaten, if any.
void stop(AutoscrollState& scroll, std::optional<PointerButton> swallow)
{
    const std::optional<Point2> pointer = scroll.pointer;
    const bool enabled = scroll.enabled;
    scroll = AutoscrollState{};
    scroll.enabled = enabled;
    scroll.pointer = pointer;
    scroll.held_button = swallow;
}

}

float autoscroll_speed_delta(float dy, double dt)
{
    const float d = std::abs(dy);
    if (!std::isfinite(d) || !(d > kAutoscrollDeadZone) || !std::isfinite(dt))
        return 0;
    // At 100 points, 100 to the power 2.2 is about 25119, times 0.04 about 1005 a second, so a
    // frame of 0.016 s gives about -16.
    const double speed = std::pow(static_cast<double>(std::min(d, kAutoscrollMaxDistance)), 2.2) * 0.04;
    return static_cast<float>(-(dy > 0 ? 1 : -1) * speed * std::clamp(dt, 0.0, kAutoscrollLongestFrame));
}

bool autoscroll_event(AppState& state, const Rect& area, const InputEvent& event)
{
    AutoscrollState& scroll = state.canvas->objects.autoscroll;
    if (!scroll.enabled || state.dialog) {
        stop(scroll, std::nullopt);
        return false;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        scroll.pointer = move->pos;
        if (!scroll.active)
            return false;
        if (scroll.fresh && std::abs(move->pos.y - scroll.origin.y) > kAutoscrollDeadZone)
            scroll.moved = true;
        state.canvas->pointer = move->pos;
        return true;
    }
    if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
        scroll.pointer = button->pos;
        if (!button->pressed) {
            // Tested before `active`, because the press that set held_button has already ended the
            // scrolling.
            if (scroll.held_button == button->button) {
                scroll.held_button.reset();
                return true;
            }
            if (!scroll.active || button->button != PointerButton::Middle)
                return false;
            if (scroll.fresh) {
                scroll.fresh = false;
                // Pressed, dragged and released: it ends with the release. A click leaves it running.
                if (scroll.moved)
                    stop(scroll, std::nullopt);
            }
            return true;
        }
        if (scroll.active) {
            // Any press ends it, and neither that press nor its release acts on the document.
            stop(scroll, button->button);
            return true;
        }
        const bool inside = button->pos.x >= area.min.x && button->pos.x <= area.max.x &&
                            button->pos.y >= area.min.y && button->pos.y <= area.max.y;
        if (button->button != PointerButton::Middle || !inside)
            return false;
        scroll.active = true;
        scroll.origin = button->pos;
        scroll.fresh = true;
        scroll.moved = false;
        return true;
    }
    if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed && scroll.active) {
        // The key ends the scrolling but is not consumed, so false lets it go on to its usual
        // handling.
        stop(scroll, std::nullopt);
        return false;
    }
    if (const auto* focus = std::get_if<WindowFocusEvent>(&event); focus && !focus->focused && scroll.active)
        stop(scroll, std::nullopt);
    return false;
}

float autoscroll_delta(AppState& state, double dt, bool& changed)
{
    AutoscrollState& scroll = state.canvas->objects.autoscroll;
    if (!scroll.active || !scroll.pointer)
        return 0;
    const float dy = scroll.pointer->y - scroll.origin.y;
    // Scrolling goes on while the pointer rests away from the origin.
    if (std::isfinite(dy) && std::abs(dy) > kAutoscrollDeadZone)
        changed = true;
    return autoscroll_speed_delta(dy, dt);
}

}
