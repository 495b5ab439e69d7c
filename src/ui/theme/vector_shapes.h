#pragma once

// Point generators for what the interface strokes as polylines: icon arcs, the progress ring, the
// wavy line of a line-style preview, flattened shape outlines, rows of chips and ruler markers.
// Points are in interface units with y growing downwards; the painters choose colour and width.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace calvera::ui {

struct ShapePoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const ShapePoint&, const ShapePoint&) = default;
};

// The arcs of the icons drawn on the 20 × 20 grid, in grid units.
enum class IconArc : std::uint8_t { Undo, Redo, User };
[[nodiscard]] std::vector<ShapePoint> icon_arc_points(IconArc arc);
// Grid point (gx, gy) of an icon drawn in a box of `width` × `height` centred at (cx, cy); a NaN
// height counts as the width.
[[nodiscard]] ShapePoint icon_grid_point(float cx, float cy, float width, float height, ShapePoint grid);

// From the top of the circle, clockwise on screen, over the fraction `progress` (held to 0..1):
// segments + 1 points.
[[nodiscard]] std::vector<ShapePoint> progress_arc_points(ShapePoint centre, float radius, float progress,
                                                          std::size_t segments);
// The segment count the progress ring asks for: ⌈36 × progress⌉.
[[nodiscard]] std::size_t progress_arc_segments(float progress);

// A zigzag along the line whose points alternate 1.5 units to either side, starting on the
// negative side of `normal`: segments + 1 points.
[[nodiscard]] std::vector<ShapePoint> wavy_line_points(ShapePoint start, ShapePoint direction, ShapePoint normal,
                                                       float length, std::size_t segments);
// ⌈length / 4⌉, held to 1..400.
[[nodiscard]] std::size_t wavy_line_segments(float length);

// One element of a flattened outline.
struct PathMoveTo {
    double x = 0, y = 0;
};
struct PathLineTo {
    double x = 0, y = 0;
};
struct PathClose {};
struct PathOther {};  // curves do not occur after flattening; they are ignored
using PathElement = std::variant<PathMoveTo, PathLineTo, PathClose, PathOther>;
// Hands each subpath of two or more points to `stroke` as an open polyline moved by the offset;
// the last one is handed over too.
void outline_polylines(std::span<const PathElement> elements, ShapePoint offset,
                       const std::function<void(const std::vector<ShapePoint>&)>& stroke);

struct Chip {
    std::string tag;
    float width = 0;
};
struct ChipRect {
    std::string tag;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const ChipRect&, const ChipRect&) = default;
};
// Chips 4 units apart from the row's leading edge: the left one, or the right one when `rtl`.
[[nodiscard]] std::vector<ChipRect> chip_row_rects(std::span<const Chip> chips, float row_x0, float row_x1, float top,
                                                   float bottom, bool rtl);

struct MarkerSpan {
    float start = 0;
    float extent = 0;
};
// One point per marker: (start + extent, base + scale × offset(start + extent)).
[[nodiscard]] std::vector<ShapePoint> ruler_marker_points(std::span<const MarkerSpan> markers, float base, float scale,
                                                          const std::function<float(float)>& offset);

}
