#pragma once

// Text effects and WordArt: fills, outlines, shadows, glows and reflections on the characters of
// the selection or of a text box's whole text, the named styles that set all five, and WordArt
// boxes whose text may bend along a preset warp.

#include "doc/props/props.h"
#include "engine/command_spec.h"

#include <optional>
#include <string_view>

#include <span>

namespace calvera::engine {

[[nodiscard]] std::span<const CommandSpec> word_art_commands();

// The named WordArt look ("solid", "outlined", "hollow", "gradient", "shadowed", "glowing",
// "reflected", "sunset") in the given theme colours, in theme order; a slot the list lacks takes the
// default theme's colour. None for a name no look has. The ribbon's previews draw from the same
// record the command applies.
[[nodiscard]] std::optional<doc::TextEffects> wordart_preset(std::span<const doc::Rgb> theme, std::string_view name);

}
