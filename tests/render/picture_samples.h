#pragma once

// Small pictures encoded in each format the drawing output reads, made in the tests from straight
// RGBA pixels (rows top to bottom), so that what a decoder gives back can be compared with what
// went in.

#include <cstdint>
#include <vector>

namespace calvera::render::samples {

struct Rgba {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // straight R, G, B, A
};

// The left half red, the right half blue, opaque; `alpha` is given to the blue half.
[[nodiscard]] Rgba halves(std::uint32_t width, std::uint32_t height, std::uint8_t alpha = 255);

[[nodiscard]] std::vector<std::uint8_t> png_of(const Rgba& image);
// Baseline RGB at the given quality; alpha is dropped.
[[nodiscard]] std::vector<std::uint8_t> jpeg_of(const Rgba& image, int quality = 95);
// Lossless.
[[nodiscard]] std::vector<std::uint8_t> webp_of(const Rgba& image);
// A palette of the distinct colours (at most 256); a fully transparent pixel becomes the
// transparent index.
[[nodiscard]] std::vector<std::uint8_t> gif_of(const Rgba& image);
// Uncompressed RGBA strips.
[[nodiscard]] std::vector<std::uint8_t> tiff_of(const Rgba& image);
// 24-bit, bottom-up rows; alpha is dropped.
[[nodiscard]] std::vector<std::uint8_t> bmp_of(const Rgba& image);

}
