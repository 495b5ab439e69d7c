#pragma once

// The outline of every preset shape kind in one place, for filling, stroking and point tests.

#include "layout/paint/draw_path.h"

#include <cstdint>

namespace calvera::render {

// Corners as given (x1 < x0 mirrors the shape); only the rounded rectangle and the ellipse use
// the normalised rectangle. The adjustment counts only when `adjust_present` is 1; it is in
// hundred-thousandths and only the rounded rectangle reads it. Every kind 0..15 gives a path;
// other values give the rectangle.
[[nodiscard]] layout::paint::DrawPath shape_path(std::uint8_t kind, double x0, double y0, double x1, double y1,
                                                 std::int32_t adjust_present = 0, std::uint32_t adjust_value = 0);

// The corner radius of a rounded rectangle of that size.
[[nodiscard]] double rounded_corner_radius(double w, double h, std::int32_t adjust_present, std::uint32_t adjust_value);

}
