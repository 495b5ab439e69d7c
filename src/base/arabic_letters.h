#pragma once

// Whether text is written in Arabic script, as the interface decides the direction of a word.

#include <string_view>

namespace calvera::base {

// Whether the text holds an Arabic letter (U+0621..U+064A, U+0671..U+06D3): such text reads right
// to left; Arabic digits and punctuation alone do not make it so.
[[nodiscard]] bool has_arabic_letter(std::string_view text);

}
