#pragma once

// Fitting a restored window onto the monitor it opens on, and tracking the geometry that is saved
// at exit. Pure functions of what the window system reports in a frame.

#include "ui/shell/shell.h"

#include <optional>

namespace calvera::ui {

struct Rect {
    Point2 min;
    Point2 max;
    [[nodiscard]] float width() const { return max.x - min.x; }
    [[nodiscard]] float height() const { return max.y - min.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What the window system reports for the window in one frame (points).
struct ViewportInfo {
    std::optional<Point2> monitor;  // monitor size
    std::optional<Rect> inner;      // content area on the desktop
    std::optional<Rect> outer;      // with decorations
    std::optional<Point2> screen;   // content size as the toolkit sees it
    bool minimized = false;
    bool maximized = false;
    bool fullscreen = false;
};

// The window commands a frame sends.
struct WindowCommands {
    std::optional<Point2> inner_size;
    std::optional<Point2> outer_position;
    friend bool operator==(const WindowCommands&, const WindowCommands&) = default;
};

// The saved geometry still to be fitted; nothing restored gives no position, no monitor and 0 × 0.
struct PendingFit {
    WindowGeometry saved;
};

// Shrinks and centres a window that does not fit the monitor (96 points spare, 48 from the edges
// when no position was restored).
[[nodiscard]] WindowCommands fit_window(const PendingFit& fit, const ViewportInfo& view);

// The tracker after this frame.
[[nodiscard]] std::optional<WindowGeometry> track_window(const std::optional<WindowGeometry>& tracker,
                                                         const ViewportInfo& view);

// When the monitor is known the pending fit is consumed; a restored position saved on a monitor of
// another size (by more than one point) is replaced by a centred one.
struct MonitorCheck {
    bool consumed = false;
    std::optional<Point2> outer_position;
};
[[nodiscard]] MonitorCheck monitor_check(const PendingFit& fit, const ViewportInfo& view);

}
