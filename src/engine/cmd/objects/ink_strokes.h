#pragma once

// Ink strokes in the document: drawing one from page points, finding and erasing the stroke under
// a point, the lasso that chooses ink and floating objects inside a drawn loop and the commands
// that move, delete and recolour what it chose, and the queries the interface's ink canvas and
// Ink Replay read.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "engine/cmd/objects/ink_shapes.h"
#include "engine/command_spec.h"
#include "layout/doc_layout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace calvera::engine {

struct Session;

// An ink stroke as laid out on a page.
struct InkStrokeRef {
    doc::Pos pos;
    float rot = 0;
    bool flipH = false;
    bool flipV = false;
    std::array<float, 4> rect{};  // x, y, w, h on the page
    doc::Shared<doc::Freeform> freeform;
    std::optional<doc::Rgb> stroke;
    float stroke_width = 0;
};

// "pen", "pencil" or "highlighter" in any case.
[[nodiscard]] std::optional<doc::InkTool> parse_ink_tool(std::string_view text);
[[nodiscard]] std::string_view ink_tool_name(doc::InkTool tool);

// The points of every path of the freeform, in order, scaled from its own box into the rectangle.
[[nodiscard]] std::vector<InkPoint> freeform_points_in_box(const doc::Freeform& freeform,
                                                           const std::array<float, 4>& rect);
// A new freeform of the one path, drawn opaque and not ink.
[[nodiscard]] doc::Shared<doc::Freeform> freeform_from_path(std::vector<InkPoint> points, bool closed, float w,
                                                            float h);

// The ink strokes of the page's body items, in item order.
[[nodiscard]] std::vector<InkStrokeRef> page_ink_strokes(const doc::Document& document,
                                                         const layout::DocLayout& layout, std::size_t page);
// Every stroke with its page, by drawing order (strokes without an order first); none while ink is hidden.
[[nodiscard]] std::vector<std::pair<std::size_t, InkStrokeRef>> ink_strokes_in_drawing_order(Session& session);
// The chains of page points one laid-out stroke covers, one per path.
[[nodiscard]] std::vector<std::vector<InkPoint>> ink_stroke_polylines(const InkStrokeRef& stroke);
// The topmost stroke whose outline passes near the point: what the eraser would take.
[[nodiscard]] std::optional<doc::Pos> ink_stroke_at(Session& session, std::size_t page, float x, float y);
// The page and x, y, w, h around what the live lasso selection chose, for the lasso frame.
[[nodiscard]] std::optional<std::pair<std::size_t, std::array<float, 4>>> lasso_selection_bounds(Session& session);
// One more than the highest drawing order of the body's ink, saturating; 1 without ordered ink.
[[nodiscard]] std::uint32_t next_ink_order(const doc::Document& document);

// The lasso selection is present and made at the current revision.
[[nodiscard]] bool lasso_live(const Session& session);
// A command that edits the chosen objects keeps them chosen across the executor's revision step.
void keep_lasso_after_change(Session& session);

// draw.lasso, draw.lassoMove, draw.lassoDelete, draw.lassoColor, draw.stroke, draw.erase.
[[nodiscard]] std::span<const CommandSpec> lasso_commands();
[[nodiscard]] std::span<const CommandSpec> ink_stroke_commands();

}
