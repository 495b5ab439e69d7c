#pragma once

// Pictures as the text formats carry them: the format name of stored bytes, media types, Base64,
// percent decoding, "data:" URLs, and a flow image of the right size made from picture bytes. Type
// and size come from the picture's signature and header alone; no pixels are decoded.

#include "base/base64.h"
#include "base/bytes.h"
#include "formats/flow/flow_model.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::formats::flow {

// "png", "jpeg", "gif", "webp" or "bmp" from the leading signature; none for anything else.
[[nodiscard]] std::optional<std::string_view> raster_format(std::span<const std::uint8_t> bytes);

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
// The pixel size from the header of a PNG, JPEG, GIF, BMP or WebP picture; none when unreadable.
[[nodiscard]] std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes);

// The format of stored picture bytes: the signature's when it is one of the five raster formats,
// else the media name's extension when it has one of at most five bytes (lower-cased), else "png".
[[nodiscard]] std::string picture_format_name(std::span<const std::uint8_t> bytes, std::string_view media_name);

// Exact, lower case: "png" gives "image/png"; unknown formats "application/octet-stream".
[[nodiscard]] std::string_view image_mime_type(std::string_view format);

// Standard and URL-safe alphabets alike; white space is skipped, the first "=" ends the text, and
// any other character makes the whole result none.
using base::base64_decode_lenient;
// "%" and two hexadecimal digits give that byte; everything else is copied.
[[nodiscard]] std::vector<std::uint8_t> percent_decode(std::string_view text);
// The bytes of a "data:" URL (the prefix in lower case); none without a comma or with bad Base64.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> data_url_bytes(std::string_view text);

// The picture decoded and written again as PNG, for writers whose format takes only PNG and JPEG.
// None when it cannot be decoded or would need more than the decoding cap.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> reencode_as_png(std::span<const std::uint8_t> bytes);

// A picture of one of the five raster formats as a flow image: natural size from the header at 96
// pixels to the inch (72 x 72 points when unreadable), a requested dimension counting only when its
// flag is set and it is positive and finite, the other then following the aspect ratio; at most
// 468 points wide (the height scaled along) and 1584 high. None for any other kind of bytes.
[[nodiscard]] std::optional<FlowImage> image_from_bytes(std::vector<std::uint8_t> bytes, bool width_requested,
                                                        bool height_requested, float width, float height,
                                                        std::string_view description);
// The same for bytes already shared, with optional size hints in place of the flags.
[[nodiscard]] std::optional<FlowImage> image_from_shared_bytes(base::Bytes bytes, std::optional<float> width,
                                                               std::optional<float> height,
                                                               std::string_view description);

}
