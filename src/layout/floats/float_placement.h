#pragma once

// Where a floating object or a text frame lands, and the area it takes away from the text around
// it. The body flow and the block flow of headers, footers, cells and boxes both place their floats
// through these functions, so a picture anchored in a header and one anchored in the body measure
// their positions alike.

#include "doc/inline_object.h"
#include "doc/props/bounds.h"
#include "doc/props/props.h"
#include "layout/block_flow.h"
#include "layout/geometry.h"
#include "layout/para/contour.h"
#include "layout/para/para_layout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace calvera::layout {

// A placed object's size is kept within these bounds, as the model bounds inline objects.
inline constexpr float kMinFloatSide = 1;
inline constexpr float kMaxFloatSide = 4000;
// Offsets beyond this (22 inches, the largest a file can say) are clamped.
inline constexpr float kMaxFloatOffset = 31680;
// Distances from text are bounded like every other length of the model.
inline constexpr float kMaxWrapDistance = doc::kMaxLength;
// Explicit wrap polygons are read up to this many points.
inline constexpr std::size_t kMaxWrapPolygonPoints = 1024;
// The unit square of a wrap polygon's coordinates.
inline constexpr float kWrapPolygonUnits = 21600;

// `alignment` of text frames: left and top 0, center 1, right and bottom 2, inside 3, outside 4.
[[nodiscard]] std::optional<doc::ObjAlign> parse_frame_align(const doc::OptStr& word);

// The placement record a text frame floats by.
[[nodiscard]] doc::Float frame_float(const doc::TextFrame& frame);

// The rectangle of an object of size w x h belonging to the column or box [x0, x0 + span) whose
// paragraph's reference height is y. Without an area (a cell or box not on a page) the page and
// margin frames fall back to the column and the reference height.
[[nodiscard]] Rect place_float(const std::optional<FlowArea>& area, const doc::Float& placement, float x0,
                               float span, float y, float w, float h);

// The wrap outline of a tight or through float, in fractions of its box; none for other wraps and
// for objects without an explicit polygon.
[[nodiscard]] std::optional<std::vector<ContourPoint>> wrap_contour(const doc::Float& placement);

// The outline mapped onto the placed box (flipped and turned with it) and grown by the distances:
// the area's rectangle with the contour relative to its corner. None below three points.
struct ContourArea {
    Rect rect;
    std::shared_ptr<const Contour> contour;
};
[[nodiscard]] std::optional<ContourArea> contour_wrap_area(const Rect& box, const doc::Float& placement,
                                                           std::span<const ContourPoint> polygon);

// The area a placed float takes from the text, in the coordinates of its flow (page coordinates in
// the body); none when it takes no area (inline, behind or in front of the text).
[[nodiscard]] std::optional<Exclusion> float_exclusion(const Rect& rect, const doc::Float& placement,
                                                       std::span<const ContourPoint> polygon = {});

// The exclusions of a flow whose bottom lies below y, moved to a paragraph whose origin is (x0, y),
// in list order.
[[nodiscard]] std::vector<Exclusion> exclusions_below(std::span<const Exclusion> exclusions, float x0, float y);

}
