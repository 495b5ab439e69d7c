#pragma once

// Raster pictures from document bytes: the format from the signature, decoding within size caps
// that are checked against the header before any pixel buffer is allocated, and the process-wide
// cache of decoded pictures that page drawing uses.

#include "base/bytes.h"
#include "doc/document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::render {

enum class PictureFormat : std::uint8_t { Png, Jpeg, Gif, WebP, Tiff, Bmp };

[[nodiscard]] std::optional<PictureFormat> picture_format(std::span<const std::uint8_t> bytes);

// WMF (with or without the placeable header) or EMF, by the header words.
[[nodiscard]] bool is_metafile(std::span<const std::uint8_t> bytes);

struct DecodeLimits {
    std::uint32_t max_side = 65535;
    std::uint64_t max_bytes = 536'870'912;  // the decoded RGBA buffer
};

// Straight (not premultiplied) RGBA.
struct DecodedPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    PictureFormat format = PictureFormat::Png;
    bool has_alpha = false;   // some pixel is not opaque
    bool plain_jpeg = false;  // an 8-bit grey or RGB JPEG, which PDF can hold as it is
};

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The size from the header alone; none when the header cannot be read.
[[nodiscard]] std::optional<PixelSize> picture_pixel_size(std::span<const std::uint8_t> bytes);

// The size of a JPEG that a PDF holds as it is (8-bit grey or RGB) and that is within the limits,
// from its header alone; none for any other picture.
[[nodiscard]] std::optional<PixelSize> plain_jpeg_size(std::span<const std::uint8_t> bytes,
                                                       const DecodeLimits& limits);

// Where a chunk's data lies in a file's bytes.
struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// A PNG whose compressed rows a PDF image takes as they are, behind the PNG predictors, with the
// same pixels as the decoder gives: not interlaced, grey or RGB or a palette, 8 bits per sample
// (fewer for grey and palettes), no transparency. The decoder applies no gamma or colour profile,
// so those chunks change nothing. The rows have been inflated once to check them: a broken PNG is
// decoded, and shown as the decoder leaves it.
struct PlainPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t colours = 0;  // 1 for grey and palettes, 3 for RGB
    std::uint8_t bits = 0;     // per sample, or per index of a palette
    // R, G, B for every index the bit depth allows, in a palette PNG only; the indices past the
    // file's palette are black, as the decoder draws them.
    std::vector<std::uint8_t> palette;
    std::vector<ByteRange> idat;  // the image data chunks, whose data joined is one zlib stream
};

// None for anything else, and for a PNG whose data does not inflate to exactly its rows, each
// behind a filter byte of 0 to 4, or that is over the limits.
[[nodiscard]] std::optional<PlainPng> plain_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);

// None for bytes no decoder reads, corrupt pictures and pictures over the limits.
[[nodiscard]] std::optional<DecodedPicture> decode_picture(std::span<const std::uint8_t> bytes,
                                                           const DecodeLimits& limits);

// A straight colour channel premultiplied by its alpha, rounded to the nearest. Every path that
// premultiplies a picture takes this one rounding, so that a picture looks the same on screen, in
// a metafile and in a PDF.
[[nodiscard]] constexpr std::uint32_t premultiplied(std::uint32_t channel, std::uint32_t alpha)
{
    return (channel * alpha + 127) / 255;
}

// Premultiplied RGBA, one pixel R, G, B, A in four bytes, rows top to bottom; each side 1..65535.
struct ImagePixmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> data;
    bool plain_jpeg = false;  // decoded from an 8-bit grey or RGB JPEG, which a PDF can hold as it is
};
using ImagePixmapRef = std::shared_ptr<const ImagePixmap>;

// Decodes with the cache's limits (65535 per side, 512 MiB) and premultiplies (see premultiplied).
[[nodiscard]] std::optional<ImagePixmap> decode_pixmap(std::span<const std::uint8_t> bytes);

// The picture under `name` in the media map, decoded once per process while its bytes stay the
// same shared buffer. None when the name is missing (the cache is not touched) or the bytes do
// not decode (remembered until the bytes change).
[[nodiscard]] ImagePixmapRef cached_picture_pixmap(const doc::MediaMap& media, std::string_view name);

// The same for bytes not held in a media map, keyed by the buffer's identity.
[[nodiscard]] ImagePixmapRef cached_bytes_pixmap(const base::Bytes& bytes, std::string_view name);

struct PictureCacheStats {
    std::size_t entries = 0;
    std::uint64_t cost = 0;
    std::uint64_t decodes = 0;  // decodes done through the cache since the process started
};
[[nodiscard]] PictureCacheStats picture_cache_stats();
void clear_picture_cache();

}
