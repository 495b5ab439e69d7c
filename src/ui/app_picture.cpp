/*
 * Provides the picture embedded in the program, as raw bytes or decoded to square RGBA pixels, and
 * halves such pixels to make smaller sizes.
 */
#include "ui/app_picture.h"

#include "render/picture.h"

#include <algorithm>

extern "C" {
// The bytes run from start up to, but not including, end.
extern const std::uint8_t calvera_app_picture_start[];
extern const std::uint8_t calvera_app_picture_end[];
}

namespace calvera::ui {

std::span<const std::uint8_t> app_picture_png()
{
    return {calvera_app_picture_start, calvera_app_picture_end};
}

// Gives nullopt when decoding fails or the result is empty or not square.
std::optional<SquarePicture> app_picture()
{
    render::DecodeLimits limits;
    limits.max_side = kAppPictureSide;
    auto decoded = render::decode_picture(app_picture_png(), limits);
    if (!decoded || decoded->width != decoded->height || decoded->width == 0)
        return std::nullopt;
    return SquarePicture{decoded->width, std::move(decoded->rgba)};
}

// Averages blocks of 2 by 2 pixels, weighting colour by alpha so that transparent pixels do not
// tint the edges. One opaque pixel of red 200 beside three transparent ones gives red 200 and
// alpha 64.
SquarePicture halve_picture(const SquarePicture& picture)
{
    const std::uint32_t from = picture.side;
    SquarePicture half;
    half.side = std::max<std::uint32_t>(from / 2, 1);
    half.rgba.assign(static_cast<std::size_t>(half.side) * half.side * 4, 0);
    // Too few pixels for the stated side yield a fully transparent result.
    if (picture.rgba.size() < static_cast<std::size_t>(from) * from * 4)
        return half;
    for (std::uint32_t y = 0; y < half.side; ++y) {
        for (std::uint32_t x = 0; x < half.side; ++x) {
            std::uint32_t weighted[3] = {0, 0, 0};
            std::uint32_t alpha = 0, count = 0;
            for (std::uint32_t dy = 0; dy < 2; ++dy) {
                for (std::uint32_t dx = 0; dx < 2; ++dx) {
                    // The clamp matters for side 1, where the single pixel is read four times.
                    const std::uint32_t sx = std::min(2 * x + dx, from - 1), sy = std::min(2 * y + dy, from - 1);
                    const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(sy) * from + sx) * 4];
                    for (int c = 0; c < 3; ++c)
                        weighted[c] += static_cast<std::uint32_t>(p[c]) * p[3];
                    alpha += p[3];
                    ++count;
                }
            }
            std::uint8_t* out = &half.rgba[(static_cast<std::size_t>(y) * half.side + x) * 4];
            // Leaves the pixel at zero and avoids dividing by zero below.
            if (alpha == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((weighted[c] + alpha / 2) / alpha);
            out[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
        }
    }
    return half;
}

}
