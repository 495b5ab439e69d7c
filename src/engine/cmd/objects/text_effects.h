#pragma once

// Text effects and WordArt: fills, outlines, shadows, glows and reflections on the characters of
// the selection or of a text box's whole text, the named styles that set all five, and WordArt
// boxes whose text may bend along a preset warp.

#include "engine/command_spec.h"

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> word_art_commands();

}
