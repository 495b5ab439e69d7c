#pragma once

// A rendered picture, and its encoding as a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::render {

inline constexpr std::uint32_t kMaxPixmapSide = 16000;

// RGBA bytes, 8 bits per channel, colour premultiplied by alpha, rows top to bottom.
struct Pixmap {
    std::vector<std::uint8_t> data;  // width · height · 4 bytes
    std::uint32_t width = 1;
    std::uint32_t height = 1;

    friend bool operator==(const Pixmap&, const Pixmap&) = default;
};

// 0 becomes 1 and anything above 16000 becomes 16000, so a wrong zoom cannot ask for an
// unbounded buffer.
[[nodiscard]] constexpr std::uint32_t clamp_pixmap_side(std::uint32_t side)
{
    return side == 0 ? 1 : (side > kMaxPixmapSide ? kMaxPixmapSide : side);
}

// An 8-bit RGBA PNG with straight alpha; data shorter than width · height · 4 is padded with
// transparent black. Empty on failure, with the reason in `error` when one is given.
[[nodiscard]] std::vector<std::uint8_t> encode_png(const Pixmap& pixmap, std::string* error = nullptr);
// The same from straight (not premultiplied) RGBA, as decoders give it and picture edits keep it.
[[nodiscard]] std::vector<std::uint8_t> encode_png_straight(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                                            std::uint32_t height, std::string* error = nullptr);

}
