/*
 * Gives layout a decoder that turns a picture's encoded bytes into a mask holding one alpha byte
 * per pixel, or none when there is no usable alpha.
 */
#include "engine/picture_alpha.h"

#include "render/picture.h"

namespace calvera::engine {

layout::PictureAlphaFn picture_alpha_decoder()
{
    return [](std::span<const std::uint8_t> bytes) -> std::optional<layout::AlphaMask> {
        const render::DecodeLimits limits{layout::kContourMaxSide, layout::kContourMaxBytes};
        auto decoded = render::decode_picture(bytes, limits);
        if (!decoded || !decoded->has_alpha || decoded->width == 0 || decoded->height == 0)
            return std::nullopt;
        layout::AlphaMask mask;
        mask.width = decoded->width;
        mask.height = decoded->height;
        const std::size_t pixels = static_cast<std::size_t>(mask.width) * mask.height;
        // Keeps the loop below from reading past the pixel buffer.
        if (decoded->rgba.size() < pixels * 4)
            return std::nullopt;
        mask.alpha.resize(pixels);
        // Alpha is the fourth byte of each pixel: pixel 2 takes byte 11.
        for (std::size_t i = 0; i < pixels; ++i)
            mask.alpha[i] = decoded->rgba[i * 4 + 3];
        return mask;
    };
}

}
