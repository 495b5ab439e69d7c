/*
 * Turns one frame's report of the window into a resize or move, and into the geometry to remember.
 * fit_window works from the window's present size, monitor_check from the saved size and monitor,
 * and both do nothing until a monitor size is known. No state is kept here: the caller passes the
 * previous tracker to track_window and carries the returned one to the next frame.
 */
#include "ui/shell/window_fit.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

bool finite_rect(const std::optional<Rect>& r)
{
    return r && std::isfinite(r->min.x) && std::isfinite(r->min.y) && std::isfinite(r->max.x) &&
           std::isfinite(r->max.y);
}

bool known_monitor(const ViewportInfo& view)
{
    return view.monitor && view.monitor->x > 0 && view.monitor->y > 0;
}

}

WindowCommands fit_window(const PendingFit& fit, const ViewportInfo& view)
{
    WindowCommands out;
    if (fit.saved.maximized || view.minimized || view.maximized || view.fullscreen || !known_monitor(view) ||
        !finite_rect(view.inner))
        return out;
    const Point2 monitor = *view.monitor;
    // Without a usable outer rectangle the content area stands for the window, and the decorations
    // below come out as 0.
    const Rect window = finite_rect(view.outer) ? *view.outer : *view.inner;
    const Point2 inner{view.inner->width(), view.inner->height()};
    const Point2 size{window.width(), window.height()};
    bool refit = size.x > monitor.x - 96 || size.y > monitor.y - 96;
    if (!fit.saved.position)
        refit = refit || window.max.x > monitor.x - 48 || window.max.y > monitor.y - 48;
    if (!refit)
        return out;
    const Point2 decoration{std::max(size.x - inner.x, 0.0f), std::max(size.y - inner.y, 0.0f)};
    auto shrink = [](float limit, float current) { return std::isnan(current) ? limit : std::min(limit, current); };
    // On a 1920 × 1080 monitor, an inner size of 1920 × 1080 inside an outer 1936 × 1119 has 16 ×
    // 39 of decorations, so it shrinks to 1808 × 945 and is placed at 48, 48.
    Point2 new_inner{shrink(monitor.x - 96 - decoration.x, inner.x), shrink(monitor.y - 96 - decoration.y, inner.y)};
    // The minimum wins over the monitor's limit, so the result can still be too large; the
    // position then stops at 0 and keeps the top left corner in view.
    new_inner.x = std::max(new_inner.x, kMinWidth);
    new_inner.y = std::max(new_inner.y, kMinHeight);
    out.inner_size = new_inner;
    out.outer_position = Point2{std::max((monitor.x - (decoration.x + new_inner.x)) / 2, 0.0f),
                                std::max((monitor.y - (decoration.y + new_inner.y)) / 2, 0.0f)};
    return out;
}

std::optional<WindowGeometry> track_window(const std::optional<WindowGeometry>& tracker, const ViewportInfo& view)
{
    if (view.minimized || view.fullscreen)
        return tracker;
    // The size from before maximizing is kept, so that leaving the maximized state has a normal
    // size to return to. Without a tracker the maximized size itself is recorded below.
    if (view.maximized && tracker) {
        WindowGeometry kept = *tracker;
        kept.maximized = true;
        return kept;
    }
    std::optional<Point2> size;
    if (view.inner)
        size = Point2{view.inner->width(), view.inner->height()};
    else if (view.screen)
        size = view.screen;
    if (!size || !std::isfinite(size->x) || !std::isfinite(size->y) || size->x <= 0 || size->y <= 0)
        return tracker;
    WindowGeometry out;
    if (view.outer && std::isfinite(view.outer->min.x) && std::isfinite(view.outer->min.y) &&
        std::fabs(view.outer->min.x) <= kPositionLimit && std::fabs(view.outer->min.y) <= kPositionLimit)
        out.position = view.outer->min;
    if (view.monitor && view.monitor->x > 0 && view.monitor->y > 0 && view.monitor->x <= kMaxRestoredSide &&
        view.monitor->y <= kMaxRestoredSide)
        out.monitor = view.monitor;
    out.width = std::clamp(size->x, kMinWidth, kMaxRestoredSide);
    out.height = std::clamp(size->y, kMinHeight, kMaxRestoredSide);
    out.maximized = view.maximized;
    return out;
}

MonitorCheck monitor_check(const PendingFit& fit, const ViewportInfo& view)
{
    MonitorCheck out;
    if (!known_monitor(view))
        return out;
    out.consumed = true;
    if (fit.saved.position && fit.saved.monitor && !fit.saved.maximized) {
        const float dx = view.monitor->x - fit.saved.monitor->x;
        const float dy = view.monitor->y - fit.saved.monitor->y;
        // A side that differs by exactly 1 point gives a distance of 1 and leaves the restored
        // position alone.
        if (std::sqrt(dx * dx + dy * dy) > 1) {
            out.outer_position = Point2{std::max((view.monitor->x - fit.saved.width) / 2, 0.0f),
                                        std::max((view.monitor->y - fit.saved.height) / 2, 0.0f)};
        }
    }
    return out;
}

}
