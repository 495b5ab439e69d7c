#pragma once

// The table pen and eraser: a stroke on a laid-out page draws a new one-cell table or splits the
// cells a straight line crosses, and a click near the border between two cells merges them or
// hides that border. Both work in page points, so scripts reach the same edits as the pointer.

#include "engine/command_spec.h"
#include "layout/doc_layout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace calvera::engine {

struct StrokeRect {
    float x = 0, y = 0, w = 0, h = 0;
};
struct StrokeVertical {
    float x = 0, from = 0, to = 0;
};
struct StrokeHorizontal {
    float y = 0, from = 0, to = 0;
};
// None (monostate): neither a rectangle outside tables nor a straight line inside one.
using StrokeKind = std::variant<std::monostate, StrokeRect, StrokeVertical, StrokeHorizontal>;

// What a pen stroke from (x0, y0) to (x1, y1) on the page draws.
[[nodiscard]] StrokeKind classify_stroke(const layout::PageList& pages, std::size_t page, float x0, float y0, float x1,
                                         float y1);

struct CellSide {
    std::uint64_t row = 0;
    std::uint64_t cell = 0;
};

// The border between two cells nearest the point, within 4 pt.
struct CellBorderHit {
    std::uint64_t depth = 0;  // of the table's path: deeper tables win ties
    float distance = 0;
    doc::BlockPath path;  // of the table
    doc::StoryRef story;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    CellSide first;   // left of a vertical border, above a horizontal one
    CellSide second;  // right of it, or below it
    bool vertical = false;
};
[[nodiscard]] std::optional<CellBorderHit> find_border_at(const layout::PageList& pages, std::size_t page, float x,
                                                          float y);

[[nodiscard]] std::span<const CommandSpec> table_draw_commands();

}
