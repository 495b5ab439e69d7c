#pragma once

// The character classes that face choice and line breaking test, as code point ranges. U+3000 (the
// ideographic space) and the kana voicing marks U+3099 and U+309A belong to none of them.

#include "base/utf8.h"

#include <string_view>

namespace calvera::layout {

// base::utf8::decode with its two most frequent cases (ASCII and two-byte sequences: Latin
// accents, Greek, Cyrillic, Hebrew, Arabic) decoded in line, for the character walks of layout.
[[nodiscard]] inline base::utf8::Decoded decode_char(std::string_view text, std::size_t offset)
{
    const auto b0 = static_cast<unsigned char>(text[offset]);
    if (b0 < 0x80)
        return {b0, 1, true};
    if (b0 >= 0xC2 && b0 <= 0xDF && offset + 1 < text.size()) {
        const auto b1 = static_cast<unsigned char>(text[offset + 1]);
        if ((b1 & 0xC0) == 0x80)
            return {static_cast<char32_t>(((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu)), 2, true};
    }
    return base::utf8::decode(text, offset);
}

[[nodiscard]] constexpr bool is_cjk(char32_t c)
{
    if (c < 0x2E80)
        return false;
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3001 && c <= 0x303F) || (c >= 0x3040 && c <= 0x3098) ||
           (c >= 0x309B && c <= 0x30FF) || (c >= 0x3100 && c <= 0x312F) || (c >= 0x3190 && c <= 0x31FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// CJK plus Hangul.
[[nodiscard]] constexpr bool is_east_asian(char32_t c)
{
    if (c < 0x1100)
        return false;
    return is_cjk(c) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}

// Hebrew, Arabic, Syriac, Thaana, N'Ko, the Indic scripts, Thai, Lao and their presentation forms:
// text formatted with the complex-script fields of a run.
[[nodiscard]] constexpr bool is_complex_script(char32_t c)
{
    if (c < 0x0590)
        return false;
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x0900 && c <= 0x0EFF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

[[nodiscard]] constexpr bool is_myanmar(char32_t c)
{
    return (c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

}
