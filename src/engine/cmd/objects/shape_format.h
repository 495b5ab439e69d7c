#pragma once

// The Shape Format tab's styling: fill, outline, shadow, glow and soft edge, and the shape's kind.

#include "doc/inline_object.h"
#include "engine/command_spec.h"

#include <array>
#include <span>

namespace calvera::engine {

// Clamps shadow, glow and soft edge into their ranges, dropping a glow or soft edge of size 0.
void normalize_effects(doc::ShapeEffects& effects);
// How far the effects reach beyond the shape's box: left, top, right, bottom, to 0.01 pt.
[[nodiscard]] std::array<float, 4> effect_extent(const doc::ShapeEffects& effects);

[[nodiscard]] std::span<const CommandSpec> shape_format_commands();

}
