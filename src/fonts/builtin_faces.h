#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The font files compiled into the program, in the order the database registers them.
namespace calvera::fonts {

struct BuiltinFont {
    std::string_view file;
    std::span<const std::uint8_t> data;
};

inline constexpr std::size_t kBuiltinFontCount = 13;

[[nodiscard]] const std::array<BuiltinFont, kBuiltinFontCount>& builtin_fonts();

}
