/*
 * Hands out the embedded PNG bytes and decodes them to RGBA, with nothing cached between calls.
 */
#include "ui/shell/app_picture.h"

#include "render/picture.h"

extern "C" {
extern const std::uint8_t calvera_app_picture_start[];
extern const std::uint8_t calvera_app_picture_end[];
}

namespace calvera::ui {

std::span<const std::uint8_t> app_picture_png()
{
    return {calvera_app_picture_start, calvera_app_picture_end};
}

std::optional<SquarePicture> app_picture()
{
    render::DecodeLimits limits;
    limits.max_side = kAppPictureSide;
    auto decoded = render::decode_picture(app_picture_png(), limits);
    // An empty or non-square result counts as no picture, since SquarePicture has a single side
    // for both dimensions.
    if (!decoded || decoded->width != decoded->height || decoded->width == 0)
        return std::nullopt;
    return SquarePicture{decoded->width, std::move(decoded->rgba)};
}

}
