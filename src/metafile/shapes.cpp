/*
 * Turns polygons, Béziers, rectangles, ellipses and arcs into move, line, cubic and close segments
 * and passes them to emit_path with fill and stroke flags. Curved shapes are reduced to a centre,
 * radii and angles, which arc_to_cubics approximates. Its cubics carry no start point, so a caller
 * must already have ended its path where the arc begins. Coordinates stay logical throughout.
 */
#include "metafile/playback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::metafile {

namespace {

constexpr double kPi = std::numbers::pi;

struct Ellipse {
    DPoint c;
    DPoint r;
};

Ellipse ellipse_of(double l, double t, double r, double b)
{
    // The absolute values accept swapped corners: l = 10, r = 0 gives centre 5 and radius 5.
    return {{(l + r) / 2, (t + b) / 2}, {std::abs(r - l) / 2, std::abs(b - t) / 2}};
}

DPoint on_ellipse(const Ellipse& e, double a) { return {e.c.x + e.r.x * std::cos(a), e.c.y + e.r.y * std::sin(a)}; }

void append_arc(std::vector<DeviceSeg>& segs, DPoint c, DPoint r, double start, double sweep)
{
    const auto arc = arc_to_cubics(c, r, start, sweep);
    segs.insert(segs.end(), arc.begin(), arc.end());
}

}

std::vector<DeviceSeg> arc_to_cubics(DPoint c, DPoint r, double a, double s)
{
    double n = std::ceil(std::abs(s) / (kPi / 2));
    // A full turn gives four pieces. A zero sweep still gives one, which avoids dividing by zero,
    // and NaN is replaced because it cannot be clamped or converted to int.
    n = std::isnan(n) ? 1 : std::clamp(n, 1.0, 8.0);
    const double step = s / n;
    // Handle length relative to the radius, about 0.5523 for a quarter turn. A negative step makes
    // it negative, so the same formulas serve both directions.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    std::vector<DeviceSeg> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < int(n); ++i) {
        const double b = a + step;
        out.push_back(DeviceSeg::cubic(
            {c.x + r.x * std::cos(a) - k * r.x * std::sin(a), c.y + r.y * std::sin(a) + k * r.y * std::cos(a)},
            {c.x + r.x * std::cos(b) + k * r.x * std::sin(b), c.y + r.y * std::sin(b) - k * r.y * std::cos(b)},
            {c.x + r.x * std::cos(b), c.y + r.y * std::sin(b)}));
        a = b;
    }
    return out;
}

void draw_polygon(PlaybackState& s, std::span<const DPoint> points, bool close, bool fill, bool stroke)
{
    if (points.empty())
        return;
    std::vector<DeviceSeg> segs;
    segs.reserve(points.size() + 1);
    segs.push_back(DeviceSeg::move(points[0]));
    for (std::size_t i = 1; i < points.size(); ++i)
        segs.push_back(DeviceSeg::line(points[i]));
    if (close)
        segs.push_back(DeviceSeg::close());
    emit_path(s, std::move(segs), fill, stroke);
}

void draw_poly_bezier(PlaybackState& s, std::span<const DPoint> points)
{
    if (points.empty())
        return;
    std::vector<DeviceSeg> segs;
    segs.push_back(DeviceSeg::move(points[0]));
    // Points that do not complete a group of three are dropped: six points give one curve and
    // leave the last two unused.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        segs.push_back(DeviceSeg::cubic(points[i], points[i + 1], points[i + 2]));
    emit_path(s, std::move(segs), false, true);
}

void draw_poly_polygon(PlaybackState& s, std::span<const DPoint> points, std::span<const std::uint32_t> counts,
                       bool closed)
{
    std::vector<DeviceSeg> segs;
    std::size_t at = 0;
    for (const std::uint32_t count : counts) {
        // Cutting the count to the points left keeps at within the span: counts 3 and 4 over five
        // points give figures of 3 and 2.
        const std::size_t n = std::min<std::size_t>(count, points.size() - at);
        if (n == 0)
            continue;
        segs.push_back(DeviceSeg::move(points[at]));
        for (std::size_t i = 1; i < n; ++i)
            segs.push_back(DeviceSeg::line(points[at + i]));
        if (closed)
            segs.push_back(DeviceSeg::close());
        at += n;
    }
    // The figures share one path, so the fill rule sees them together and an inner polygon can
    // become a hole. Open figures are stroked but not filled.
    emit_path(s, std::move(segs), closed, true);
}

void draw_rectangle(PlaybackState& s, double l, double t, double r, double b)
{
    emit_path(s,
              {DeviceSeg::move({l, t}), DeviceSeg::line({r, t}), DeviceSeg::line({r, b}), DeviceSeg::line({l, b}),
               DeviceSeg::close()},
              true, true);
}

void draw_ellipse(PlaybackState& s, double l, double t, double r, double b)
{
    const Ellipse e = ellipse_of(l, t, r, b);
    std::vector<DeviceSeg> segs = {DeviceSeg::move({e.c.x + e.r.x, e.c.y})};
    append_arc(segs, e.c, e.r, 0, 2 * kPi);
    segs.push_back(DeviceSeg::close());
    emit_path(s, std::move(segs), true, true);
}

void draw_round_rect(PlaybackState& s, double l, double t, double r, double b, double cw, double ch)
{
    if (std::isnan(r))
        r = l;
    if (std::isnan(b))
        b = t;
    const double x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
    // cw and ch are full corner sizes. Capping the radii at half the box stops corners
    // overlapping: cw = 30 on a width of 20 gives 10, not 15.
    const double rx = std::min(std::abs(cw) / 2, (x1 - x0) / 2), ry = std::min(std::abs(ch) / 2, (y1 - y0) / 2);
    const DPoint rad{rx, ry};
    std::vector<DeviceSeg> segs = {DeviceSeg::move({x0 + rx, y0}), DeviceSeg::line({x1 - rx, y0})};
    append_arc(segs, {x1 - rx, y0 + ry}, rad, -kPi / 2, kPi / 2);
    segs.push_back(DeviceSeg::line({x1, y1 - ry}));
    append_arc(segs, {x1 - rx, y1 - ry}, rad, 0, kPi / 2);
    segs.push_back(DeviceSeg::line({x0 + rx, y1}));
    append_arc(segs, {x0 + rx, y1 - ry}, rad, kPi / 2, kPi / 2);
    segs.push_back(DeviceSeg::line({x0, y0 + ry}));
    append_arc(segs, {x0 + rx, y0 + ry}, rad, kPi, kPi / 2);
    segs.push_back(DeviceSeg::close());
    emit_path(s, std::move(segs), true, true);
}

void draw_arc(PlaybackState& s, ArcKind kind, double l, double t, double r, double b, DPoint start, DPoint end)
{
    const Ellipse e = ellipse_of(l, t, r, b);
    constexpr double kTiny = 2.2250738585072014e-308;
    auto angle = [&](DPoint p) {
        // Dividing by the radii undoes the ellipse's stretch; kTiny keeps a flat ellipse from
        // producing 0/0.
        return std::atan2((p.y - e.c.y) / std::max(e.r.y, kTiny), (p.x - e.c.x) / std::max(e.r.x, kTiny));
    };
    const double a0 = angle(start), a1 = angle(end);
    // fmod keeps the sign of its first argument, hence the lift below. For a0 = 0 and a1 = pi/2, d
    // becomes 3pi/2 and the sweep -3pi/2.
    double d = std::fmod(a0 - a1, 2 * kPi);
    if (d < 0)
        d += 2 * kPi;
    // Coinciding start and end points draw the whole ellipse; the arc runs with decreasing angle.
    const double sweep = d < 1e-12 ? -2 * kPi : -d;
    // The given start point supplies a direction and may lie off the ellipse, so the path begins
    // at its projection.
    const DPoint first = on_ellipse(e, a0);
    std::vector<DeviceSeg> segs;
    if (kind == ArcKind::Pie) {
        segs.push_back(DeviceSeg::move(e.c));
        segs.push_back(DeviceSeg::line(first));
    } else {
        segs.push_back(DeviceSeg::move(first));
    }
    append_arc(segs, e.c, e.r, a0, sweep);
    if (kind == ArcKind::Pie)
        segs.push_back(DeviceSeg::line(e.c));
    if (kind != ArcKind::Arc)
        segs.push_back(DeviceSeg::close());
    emit_path(s, std::move(segs), kind != ArcKind::Arc, true);
}

}
