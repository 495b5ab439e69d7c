#pragma once

// Device-independent bitmaps as metafile bitmap records carry them: the header, an optional colour
// table and the pixel rows, decoded to straight RGBA and cut to the record's source rectangle.
// Only plain and bit-field bitmaps are read; run-length, JPEG and PNG compressed ones draw nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::metafile {

// A bitmap of more pixels than this draws nothing; the playback budget caps the total as well.
constexpr std::uint64_t kMaxDibPixels = 40'000'000;

struct DibHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;  // |height| of the header
    std::uint16_t bits = 0;
    std::uint32_t table_offset = 0;  // where the colour table starts, from the header's start
    std::uint32_t colours = 0;       // entries of the colour table
    std::uint32_t red_mask = 0;
    std::uint32_t green_mask = 0;
    std::uint32_t blue_mask = 0;
    bool top_down = false;
};

struct DibImage {
    std::vector<std::uint8_t> pixels;  // R, G, B, A, rows top to bottom, not premultiplied
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    double x = 0;  // the destination after the cut, logical units
    double y = 0;
    double w = 0;
    double h = 0;
};

struct SourceRect {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 0;  // below 1: the whole bitmap
    std::int64_t h = 0;
};

struct DestRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

[[nodiscard]] std::optional<DibHeader> parse_dib_header(std::span<const std::uint8_t> header);

// None for every bitmap that cannot be drawn: a bad header, an unsupported depth or compression,
// too many pixels, short bits or colour table, or a cut that leaves nothing.
[[nodiscard]] std::optional<DibImage> decode_dib(std::span<const std::uint8_t> header,
                                                 std::span<const std::uint8_t> bits, bool keep_source_alpha,
                                                 SourceRect source, DestRect dest);

// `flags`: bit 0 alpha blend, bits 8..15 constant alpha, bit 16 per-pixel source alpha, bits 32..63
// the ternary raster operation.
void apply_blt_mode(DibImage& image, std::uint64_t flags);

void mirror_image(std::vector<std::uint8_t>& pixels, std::uint64_t width, std::uint64_t height, bool left_right,
                  bool top_bottom);

// Saturating i64 arithmetic, as the records' rectangles are outside input.
[[nodiscard]] std::int64_t sat_add(std::int64_t a, std::int64_t b);
[[nodiscard]] std::int64_t sat_sub(std::int64_t a, std::int64_t b);
[[nodiscard]] std::int64_t sat_from_double(double v);  // NaN gives 0

}
