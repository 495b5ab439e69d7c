#pragma once

// Pictures the interface draws through the toolkit go to the GPU as textures of their own.

#include <cstdint>

namespace calvera::ui {

// How a texture is sampled when drawn at another size than its own.
enum class TextureSampling : std::uint8_t {
    Smooth,  // pictures and previews, drawn scaled
    Exact,   // page tiles, drawn pixel for pixel: smoothing would blur text at a fractional offset
};

// A texture of an RGBA picture (rows top to bottom), clamped at its edges; the texture bound
// before stays bound. 0 without a drawing context, as when the toolkit draws for no window.
[[nodiscard]] std::uint32_t upload_rgba_texture(std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
                                                TextureSampling sampling = TextureSampling::Smooth);

}
