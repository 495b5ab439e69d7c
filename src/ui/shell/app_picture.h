#pragma once

// The application picture: our own 512 × 512 mark, built into the program as a PNG. The splash
// shows it and the window takes it as its icon.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::ui {

inline constexpr std::uint32_t kAppPictureSide = 512;

// A square picture in straight (not premultiplied) RGBA, rows top to bottom.
struct SquarePicture {
    std::uint32_t side = 0;
    std::vector<std::uint8_t> rgba;
};

[[nodiscard]] std::span<const std::uint8_t> app_picture_png();

// None only when the built-in bytes do not decode, which no input can cause.
[[nodiscard]] std::optional<SquarePicture> app_picture();

}
