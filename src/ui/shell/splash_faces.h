#pragma once

// The faces the splash draws its texts in, compiled into the program.

#include <cstdint>
#include <span>

namespace calvera::ui {

// Outfit at weight 400, TrueType.
[[nodiscard]] std::span<const std::uint8_t> splash_outfit_regular();
// Outfit at weight 600, TrueType.
[[nodiscard]] std::span<const std::uint8_t> splash_outfit_semibold();

}
