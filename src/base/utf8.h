#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::base::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// True at 0, at the end, and before any byte that is not a continuation byte. An offset past the
// end is not a boundary.
[[nodiscard]] inline bool is_char_boundary(std::string_view text, std::size_t offset)
{
    if (offset == 0 || offset == text.size())
        return true;
    if (offset > text.size())
        return false;
    return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

struct Decoded {
    char32_t scalar = kReplacement;
    std::uint8_t length = 1;  // bytes consumed, at least 1 even for an invalid sequence
    bool valid = false;
};

// Decodes the scalar starting at `offset` (which must be < text.size()). Invalid, overlong,
// surrogate and truncated sequences give U+FFFD with the length of the maximal invalid prefix,
// as the Unicode standard's "substitution of maximal subparts" asks.
[[nodiscard]] Decoded decode(std::string_view text, std::size_t offset);

[[nodiscard]] bool is_valid(std::string_view text);
// The offset of the first byte of the first invalid sequence, or none.
[[nodiscard]] std::optional<std::size_t> first_invalid(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string decode_lossy(std::string_view text);

void append(std::string& out, char32_t scalar);
[[nodiscard]] std::string encode(char32_t scalar);
// The text as scalars, every invalid sequence one U+FFFD as `decode` gives it; and back.
[[nodiscard]] std::u32string to_u32(std::string_view text);
[[nodiscard]] std::string from_u32(std::u32string_view scalars);
// UTF-16 code units as UTF-8, an unpaired surrogate as U+FFFD: what ICU's own conversion writes, so
// a unit that holds ICU strings needs none of ICU's sink classes to return one.
[[nodiscard]] std::string from_utf16(std::u16string_view units);

[[nodiscard]] std::size_t scalar_count(std::string_view text);
// The first `count` characters (scalars) of the text, whole.
[[nodiscard]] std::string_view take_chars(std::string_view text, std::size_t count);
// The boundary after the character that starts at `offset`; text.size() at the end.
[[nodiscard]] std::size_t next_boundary(std::string_view text, std::size_t offset);
// The boundary before `offset`; 0 at the start.
[[nodiscard]] std::size_t prev_boundary(std::string_view text, std::size_t offset);
// Rounds an arbitrary offset down to the nearest character boundary.
[[nodiscard]] std::size_t floor_boundary(std::string_view text, std::size_t offset);

}

namespace calvera::base {

// Case folding of ASCII letters only: the locale never changes how keys and names compare.
[[nodiscard]] constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
[[nodiscard]] constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// The value of an ASCII hexadecimal digit of either case, or -1 for any other character.
[[nodiscard]] constexpr int ascii_hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
[[nodiscard]] bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
[[nodiscard]] std::string to_ascii_lower(std::string_view text);

// White space as Unicode defines it (White_Space property), not as the C locale does.
[[nodiscard]] bool is_unicode_whitespace(char32_t scalar);
[[nodiscard]] std::string_view trim_whitespace(std::string_view text);

}
