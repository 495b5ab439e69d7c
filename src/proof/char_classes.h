#pragma once

// The character classes the checkers share: ASCII first, then the Unicode properties from the
// points where they start to differ from ASCII.

#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// ASCII letters, and from U+00AA on the Alphabetic property.
[[nodiscard]] bool is_letter(char32_t c);
// ASCII digits, and from U+00B2 on the Numeric types.
[[nodiscard]] bool is_number_char(char32_t c);
// A to Z, and from U+00C0 on the Uppercase property.
[[nodiscard]] bool is_upper_letter(char32_t c);
// a to z, and from U+00AA on the Lowercase property.
[[nodiscard]] bool is_lower_letter(char32_t c);

struct TextChar {
    char32_t c;
    std::size_t at;  // byte offset
};

[[nodiscard]] std::vector<TextChar> text_chars(std::string_view text);
// The full upper-case mapping of one character, which may be several.
[[nodiscard]] std::string upper_char(char32_t c);
[[nodiscard]] std::string unicode_upper(std::string_view text);

}
