#pragma once

// Pictures the interface draws through the toolkit go to the GPU as textures of their own.

#include <cstdint>

namespace calvera::ui {

// A texture of an RGBA picture (rows top to bottom), smoothed when drawn larger or smaller and
// clamped at its edges; the texture bound before stays bound. 0 without a drawing context, as
// when the toolkit draws for no window.
[[nodiscard]] std::uint32_t upload_rgba_texture(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba);

}
