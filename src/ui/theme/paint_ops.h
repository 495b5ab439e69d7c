#pragma once

// Small drawings the interface builds as a list of shapes first and paints second: the list is what
// a test reads, the painter only turns each record into the toolkit's calls. Colours are the
// toolkit's packed RGBA (red in the low byte, alpha in the high one); positions are interface points.

#include "ui/shell/window_fit.h"

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

struct PaintRect {
    Rect rect;
    float rounding = 0;
    std::uint32_t fill = 0;
    friend bool operator==(const PaintRect&, const PaintRect&) = default;
};

// A closed polygon, filled, outlined, or both (a zero colour or width leaves that part out).
struct PaintPolygon {
    std::vector<Point2> points;
    std::uint32_t fill = 0;
    std::uint32_t stroke = 0;
    float width = 0;
    friend bool operator==(const PaintPolygon&, const PaintPolygon&) = default;
};

struct PaintCircle {
    Point2 centre;
    float radius = 0;
    std::uint32_t fill = 0;
    std::uint32_t stroke = 0;
    float width = 0;
    friend bool operator==(const PaintCircle&, const PaintCircle&) = default;
};

struct PaintPolyline {
    std::vector<Point2> points;
    std::uint32_t stroke = 0;
    float width = 0;
    friend bool operator==(const PaintPolyline&, const PaintPolyline&) = default;
};

using PaintOp = std::variant<PaintRect, PaintPolygon, PaintCircle, PaintPolyline>;

[[nodiscard]] constexpr std::uint32_t packed_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(a) << 24;
}

// Paints the records in order into the list.
void paint_ops(ImDrawList* list, std::span<const PaintOp> ops);

}
