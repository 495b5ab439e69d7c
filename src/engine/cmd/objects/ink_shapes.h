#pragma once

// Ink to Shape: recognising the clean shape a hand-drawn stroke resembles (a line, an arrow, a
// rectangle or square, an ellipse or circle, a triangle or a polygon of up to eight corners), and
// rewriting an ink stroke of the document as that shape.

#include "doc/document.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace calvera::engine {

struct Session;

using InkPoint = std::array<float, 2>;

struct RecognizedLine {
    InkPoint from{};
    InkPoint to{};
};
struct RecognizedArrow {
    InkPoint from{};
    InkPoint to{};
    bool head_end = true;
    bool head_start = false;
};
struct RecognizedRect {
    float x = 0, y = 0, w = 0, h = 0;
};
struct RecognizedEllipse {
    float x = 0, y = 0, w = 0, h = 0;
};
struct RecognizedPolygon {
    std::vector<InkPoint> vertices;  // 3 to 8, in drawing order
};
using RecognizedShape =
    std::variant<RecognizedLine, RecognizedArrow, RecognizedRect, RecognizedEllipse, RecognizedPolygon>;

// A pure function of the stroke's points (at most the first 5000 are looked at); odd input gives none.
[[nodiscard]] std::optional<RecognizedShape> recognize_ink_shape(std::span<const InkPoint> points);
// "line", "arrow", "square", "rectangle", "circle", "ellipse", "triangle" or "polygon".
[[nodiscard]] std::string_view recognized_shape_name(const RecognizedShape& shape);
// x, y, w, h of the shape's box.
[[nodiscard]] std::array<float, 4> recognized_shape_bounds(const RecognizedShape& shape);

// Rewrites the pen or pencil stroke at `pos` as the shape it resembles and answers the shape's
// name; none when the object is no convertible stroke or nothing was recognised.
[[nodiscard]] Result<std::optional<std::string_view>> convert_ink_object(Session& session, const doc::Pos& pos);

// draw.convertInk.
[[nodiscard]] std::span<const CommandSpec> ink_shape_commands();

}
