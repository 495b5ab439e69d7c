#pragma once

// The outline text follows around a shape wrapped tight or through when the file gives none: the
// preset shape's own outline in its unit box, turned into wrap-polygon points.

#include "doc/inline_object.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::docx {

// Points of the shape's box from (0, 0), the top-left corner, to (1, 1); nothing for the kinds
// whose outline is their box or that have no area (rectangles, lines, text boxes, freeforms,
// connectors). `corner` is a rounded rectangle's corner in 1/100000 of the shorter side.
[[nodiscard]] std::optional<std::vector<std::array<float, 2>>> preset_shape_outline(doc::ShapeKind kind,
                                                                                    std::optional<std::uint32_t> corner,
                                                                                    float w, float h);
// Each point times `scale`, rounded half away from zero and clamped to -86400..86400; points with a
// coordinate that is not finite are skipped; at most `max_points`.
[[nodiscard]] std::vector<std::array<std::int32_t, 2>> scale_outline_points(std::span<const std::array<float, 2>> points,
                                                                           float scale, std::size_t max_points);
// The wrap polygon a tight or through shape without one is written with; none when its kind has
// no outline or fewer than 3 points are left.
[[nodiscard]] std::optional<doc::WrapPolygon> derived_wrap_polygon(const doc::InlineObject::Shape& shape);

}
