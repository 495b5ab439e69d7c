/*
 * Builds the polygon that text wraps around for preset shapes. The shape kind picks an outline in
 * a unit box with y growing downward; the points are then scaled to integers, with 21600 units
 * along each side, and a result of fewer than three points is dropped. Width and height affect
 * only the rounded rectangle and the arrow, whose corners and head depend on the proportions of
 * the box. No state is kept between calls.
 */
#include "docx/drawing/wrap_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::docx {

namespace {

using Point = std::array<float, 2>;

constexpr std::size_t kEllipsePoints = 48;
constexpr std::size_t kMaxWrapPoints = 1024;
constexpr float kWrapUnits = 21600;

// A size that is NaN or infinite becomes 0, so the divisions by w and h need no more than a > 0
// test.
float box_size(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1'000'000.0f) : 0.0f; }

std::vector<Point> rounded_rectangle(std::optional<std::uint32_t> corner, float w, float h)
{
    // 50000 is half the shorter side, beyond which opposite corners would overlap. The radius is
    // divided by each side separately so the corner is round again once the unit box is stretched:
    // corner 25000 in a 200 by 100 box gives r = 25, rx = 0.125, ry = 0.25.
    const double k = corner ? std::min<std::uint32_t>(*corner, 50000) / 100000.0 : 0.16;
    const double r = std::max(std::min(w, h), 0.0f) * k;
    const double rx = w > 0 && h > 0 ? r / w : 0, ry = w > 0 && h > 0 ? r / h : 0;
    const std::array<std::array<double, 3>, 4> corners = {{{1 - rx, 1 - ry, 0},
                                                           {rx, 1 - ry, std::numbers::pi / 2},
                                                           {rx, ry, std::numbers::pi},
                                                           {1 - rx, ry, 3 * std::numbers::pi / 2}}};
    std::vector<Point> out;
    // Bottom right, bottom left, top left, top right: seven points per quarter turn, 15 degrees
    // apart with both ends included. The straight sides come from joining one arc to the next.
    for (const auto& [cx, cy, start] : corners)
        for (int step = 0; step <= 6; ++step) {
            const double a = start + step * std::numbers::pi / 12;
            out.push_back({static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a))});
        }
    return out;
}

std::vector<Point> ellipse()
{
    std::vector<Point> out;
    for (std::size_t i = 0; i < kEllipsePoints; ++i) {
        const double a = static_cast<double>(i) * 2 * std::numbers::pi / kEllipsePoints;
        out.push_back({static_cast<float>(0.5 + 0.5 * std::cos(a)), static_cast<float>(0.5 + 0.5 * std::sin(a))});
    }
    return out;
}

std::vector<Point> star()
{
    std::vector<Point> out;
    for (int k = 0; k < 10; ++k) {
        // The first point is the top tip; even steps are tips, odd ones the notches between them.
        const double a = (-90.0 + 36.0 * k) * std::numbers::pi / 180;
        const double radius = k % 2 == 0 ? 0.5 : 0.2;
        out.push_back({static_cast<float>(0.5 + radius * std::cos(a)), static_cast<float>(0.5 + radius * std::sin(a))});
    }
    return out;
}

std::vector<Point> heart()
{
    static constexpr std::array<std::array<std::array<double, 2>, 4>, 4> kSegments = {{
        {{{0.5, 0.3}, {0.5, 0}, {0, 0}, {0, 0.3}}},
        {{{0, 0.3}, {0, 0.6}, {0.4, 0.75}, {0.5, 1}}},
        {{{0.5, 1}, {0.6, 0.75}, {1, 0.6}, {1, 0.3}}},
        {{{1, 0.3}, {1, 0}, {0.5, 0}, {0.5, 0.3}}},
    }};
    std::vector<Point> out;
    // Each cubic Bezier segment starts where the one before ended, so t stops at 0.9 and the joint
    // is written once, by the next segment.
    for (const auto& p : kSegments)
        for (int step = 0; step < 10; ++step) {
            const double t = step / 10.0, u = 1 - t;
            const auto at = [&](std::size_t axis) {
                return u * u * u * p[0][axis] + 3 * t * u * u * p[1][axis] + 3 * t * t * u * p[2][axis] +
                       t * t * t * p[3][axis];
            };
            out.push_back({static_cast<float>(at(0)), static_cast<float>(at(1))});
        }
    return out;
}

std::int32_t wrap_unit(double v)
{
    // Clamping lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(v))
        return 0;
    return static_cast<std::int32_t>(std::clamp(std::round(v), -86400.0, 86400.0));
}

}  // namespace

std::optional<std::vector<Point>> preset_shape_outline(doc::ShapeKind kind, std::optional<std::uint32_t> corner, float w,
                                                       float h)
{
    w = box_size(w);
    h = box_size(h);
    using K = doc::ShapeKind;
    switch (kind) {
    case K::RoundedRectangle: return rounded_rectangle(corner, w, h);
    case K::Ellipse:
    case K::FlowchartOr: return ellipse();
    case K::Triangle: return std::vector<Point>{{0.5f, 0}, {1, 1}, {0, 1}};
    case K::RightTriangle: return std::vector<Point>{{0, 0}, {1, 1}, {0, 1}};
    case K::Diamond: return std::vector<Point>{{0.5f, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}};
    case K::Arrow: {
        // The head is half as long as the box is high: 200 by 100 gives t = 0.75. From a height of
        // twice the width on, t is 0 and the head fills the box.
        const float t = w > 0 ? 1 - std::min(0.5f * h / w, 1.0f) : 0.5f;
        return std::vector<Point>{{0, 0.3f}, {t, 0.3f}, {t, 0}, {1, 0.5f}, {t, 1}, {t, 0.7f}, {0, 0.7f}};
    }
    case K::Star: return star();
    case K::Heart: return heart();
    default: return std::nullopt;
    }
}

std::vector<std::array<std::int32_t, 2>> scale_outline_points(std::span<const Point> points, float scale,
                                                             std::size_t max_points)
{
    std::vector<std::array<std::int32_t, 2>> out;
    for (const Point& p : points) {
        if (out.size() >= max_points)
            break;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            continue;
        out.push_back({wrap_unit(static_cast<double>(p[0]) * scale), wrap_unit(static_cast<double>(p[1]) * scale)});
    }
    return out;
}

std::optional<doc::WrapPolygon> derived_wrap_polygon(const doc::InlineObject::Shape& shape)
{
    const auto outline = preset_shape_outline(shape.kind, shape.extra.corner, shape.w, shape.h);
    if (!outline)
        return std::nullopt;
    doc::WrapPolygon polygon;
    polygon.points = scale_outline_points(*outline, kWrapUnits, kMaxWrapPoints);
    if (polygon.points.size() < 3)
        return std::nullopt;
    return polygon;
}

}
