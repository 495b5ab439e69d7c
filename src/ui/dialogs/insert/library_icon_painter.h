#pragma once

// The icons of the drawing library as the interface draws them live, in an interface colour: the
// library's 24 × 24 grid scaled to a square centred in the target, lines two grid units wide.

#include "ui/theme/paint_ops.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

// The icon's shapes in `rect`, in the library's order: filled paths as filled polygons, closed ones
// as outlines, open ones as polylines with a disc on each end so that they end round. Nothing for a
// name the library does not hold (exact, case-sensitive) or an icon without paths; no strokes when
// the rectangle is empty or the colour fully transparent.
[[nodiscard]] std::vector<PaintOp> library_icon_ops(const Rect& rect, std::string_view name, std::uint32_t colour);

void paint_library_icon(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t colour);

}
