#pragma once

// Bidirectional embedding levels of a paragraph (Unicode Bidirectional Algorithm, UAX #9), one per
// byte of its UTF-8 text.

#include <cstdint>
#include <string_view>
#include <vector>

namespace calvera::layout {

// True when the text holds a character of bidirectional class R or AL.
[[nodiscard]] bool has_rtl_chars(std::string_view text);

// One level per byte; empty when the paragraph is left to right and holds no right-to-left
// character, so left-to-right text costs one scan. The algorithm runs once over the whole paragraph
// at paragraph level 1 for a right-to-left paragraph, 0 otherwise.
[[nodiscard]] std::vector<std::uint8_t> bidi_levels(std::string_view text, bool rtl);

// As bidi_levels, always running the algorithm (a piece whose direction its context decides).
void bidi_levels_into(std::string_view text, bool rtl, std::vector<std::uint8_t>& levels);

}
