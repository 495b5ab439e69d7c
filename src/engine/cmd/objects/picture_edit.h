#pragma once

// The picture pixel commands: each decodes the picture, computes a new raster, stores it as a new
// PNG media item and points the picture at it; the item the chain of edits began with is kept in
// the session, so that colour changes start from it again and Reset Picture returns to it.

#include "engine/command_spec.h"

#include <cstdint>
#include <span>
#include <vector>

namespace calvera::engine {

// Straight RGBA, 8 bits a channel, rows top to bottom.
struct Raster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Three-lobe Lanczos resampling of every channel, alpha included.
[[nodiscard]] Raster resize_lanczos3(const Raster& source, std::uint32_t width, std::uint32_t height);

[[nodiscard]] std::span<const CommandSpec> picture_edit_commands();
[[nodiscard]] std::span<const CommandSpec> picture_style_commands();

}
