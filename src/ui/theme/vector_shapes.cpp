/*
 * Computes the points of small interface shapes and leaves the stroking to the caller. Most
 * functions return a fresh vector, while outline_polylines passes each finished line to a
 * callback. The progress ring and the wavy line each come as a pair: one function picks a segment
 * count from the size, the other produces that many segments plus a closing point. Nothing is kept
 * between calls.
 */
#include "ui/theme/vector_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::ui {

std::vector<ShapePoint> icon_arc_points(IconArc arc)
{
    constexpr float pi = std::numbers::pi_v<float>;
    std::vector<ShapePoint> points;
    switch (arc) {
    case IconArc::Undo:
        // Thirteen points in 15 degree steps trace the right half of a circle, from (13, 8)
        // through (17.5, 12.5) to (13, 17).
        for (int d = 0; d <= 12; ++d) {
            const float t = static_cast<float>(d) * pi / 12 - pi / 2;
            points.push_back({13 + 4.5f * std::cos(t), 12.5f + 4.5f * std::sin(t)});
        }
        break;
    case IconArc::Redo:
        for (int d = 0; d <= 12; ++d) {
            // The mirror image of Undo about x = 10. The sine is subtracted so that the arc also
            // starts at the top: (7, 8), (2.5, 12.5), (7, 17).
            const float t = static_cast<float>(d) * pi / 12 + pi / 2;
            points.push_back({7 + 4.5f * std::cos(t), 12.5f - 4.5f * std::sin(t)});
        }
        break;
    case IconArc::User:
        // Half an ellipse from (3.5, 18) over its top at (10, 12) to (16.5, 18).
        for (int d = 0; d <= 16; ++d) {
            const float t = static_cast<float>(d) * pi / 16;
            points.push_back({10 - 6.5f * std::cos(t), 18 - 6 * std::sin(t)});
        }
        break;
    }
    return points;
}

ShapePoint icon_grid_point(float cx, float cy, float width, float height, ShapePoint grid)
{
    const float h = std::isnan(height) ? width : height;
    // The shorter side sets the scale, so the icon keeps its proportions and stays centred: a 40
    // by 20 box gives a unit of 1, and grid point (10, 10) lands on the centre.
    const float unit = std::min(width, h) / 20;
    return {cx - 10 * unit + grid.x * unit, cy - 10 * unit + grid.y * unit};
}

std::vector<ShapePoint> progress_arc_points(ShapePoint centre, float radius, float progress, std::size_t segments)
{
    std::vector<ShapePoint> points;
    if (segments == 0)
        return points;
    const double c = std::clamp(static_cast<double>(progress), 0.0, 1.0);
    points.reserve(segments + 1);
    for (std::size_t i = 0; i <= segments; ++i) {
        // Subtracting a quarter turn puts the first point at the top. With progress 0.25 the last
        // angle is 0, the rightmost point.
        const double a = c * 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(segments) -
                         std::numbers::pi / 2;
        points.push_back({centre.x + radius * static_cast<float>(std::cos(a)),
                          centre.y + radius * static_cast<float>(std::sin(a))});
    }
    return points;
}

std::size_t progress_arc_segments(float progress)
{
    // Clamping first bounds the count to 36: 0.5 gives 18 and 0.26 rounds up to 10. Zero progress
    // gives no segments, for which progress_arc_points returns no points.
    const float c = std::clamp(progress, 0.0f, 1.0f);
    return static_cast<std::size_t>(std::ceil(36 * c));
}

std::vector<ShapePoint> wavy_line_points(ShapePoint start, ShapePoint direction, ShapePoint normal, float length,
                                         std::size_t segments)
{
    std::vector<ShapePoint> points;
    if (segments == 0)
        return points;
    points.reserve(segments + 1);
    for (std::size_t i = 0; i <= segments; ++i) {
        // The direction and normal are used as given, so both need unit length for the distances
        // to hold.
        const float along = static_cast<float>(i) * length / static_cast<float>(segments);
        const float side = i % 2 == 0 ? -1.5f : 1.5f;
        points.push_back({start.x + direction.x * along + normal.x * side, start.y + direction.y * along + normal.y * side});
    }
    return points;
}

std::size_t wavy_line_segments(float length)
{
    // Written as a negation so that NaN also returns 1, along with zero and negative lengths. A
    // length of 10 gives 3.
    if (!(length > 0))
        return 1;
    return static_cast<std::size_t>(std::clamp(std::ceil(length / 4), 1.0f, 400.0f));
}

void outline_polylines(std::span<const PathElement> elements, ShapePoint offset,
                       const std::function<void(const std::vector<ShapePoint>&)>& stroke)
{
    std::vector<ShapePoint> line;
    const auto at = [&](double x, double y) {
        return ShapePoint{static_cast<float>(x) + offset.x, static_cast<float>(y) + offset.y};
    };
    for (const PathElement& element : elements) {
        if (const auto* move = std::get_if<PathMoveTo>(&element)) {
            // A single point stays: it starts the next polyline.
            if (line.size() > 1) {
                // The callback receives the working buffer, which is cleared right afterwards, so
                // it must copy any points it wants to keep.
                stroke(line);
                line.clear();
            }
            line.push_back(at(move->x, move->y));
        } else if (const auto* to = std::get_if<PathLineTo>(&element)) {
            line.push_back(at(to->x, to->y));
        } else if (std::holds_alternative<PathClose>(element)) {
            // Closing repeats the first point, so the open polyline ends where it began. The line
            // is handed over at a later move or at the end.
            if (!line.empty())
                line.push_back(line.front());
        }
    }
    if (line.size() > 1)
        stroke(line);
}

std::vector<ChipRect> chip_row_rects(std::span<const Chip> chips, float row_x0, float row_x1, float top, float bottom,
                                     bool rtl)
{
    constexpr float kGap = 4;
    std::vector<ChipRect> out;
    out.reserve(chips.size());
    // The edge moves away from the leading side. With rtl, a right edge of 200 and widths 30 and
    // 50, the chips span 170 to 200 and 116 to 166. Nothing wraps or clips, so a long row runs
    // past the far side.
    float edge = rtl ? row_x1 : row_x0;
    for (const Chip& chip : chips) {
        const float left = rtl ? edge - chip.width : edge;
        out.push_back(ChipRect{chip.tag, left, top, left + chip.width, bottom});
        edge = rtl ? left - kGap : left + chip.width + kGap;
    }
    return out;
}

std::vector<ShapePoint> ruler_marker_points(std::span<const MarkerSpan> markers, float base, float scale,
                                            const std::function<float(float)>& offset)
{
    std::vector<ShapePoint> out;
    out.reserve(markers.size());
    for (const MarkerSpan& m : markers) {
        const float x = m.start + m.extent;
        // The offset function is called once per marker, in input order, and must not be empty
        // unless there are no markers.
        out.push_back({x, base + scale * offset(x)});
    }
    return out;
}

}
