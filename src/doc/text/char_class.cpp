#include "doc/text/char_class.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

namespace calvera::doc {

namespace {

bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0; }

bool is_numeric(char32_t c)
{
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

struct Range {
    char32_t first;
    char32_t last;
};

// Arabic harakat, Quranic annotation signs and the extended Arabic marks: they sit on a letter and
// must stay in its word.
constexpr Range kArabicMarks[] = {
    {0x0610, 0x061A}, {0x064B, 0x065F}, {0x06D6, 0x06DC}, {0x06DF, 0x06E8}, {0x06EA, 0x06ED}, {0x08D3, 0x08FF},
};

// Hebrew, Arabic, Syriac, Thaana, NKo, Samaritan and Mandaic, their presentation forms and the
// right-to-left supplementary blocks.
constexpr Range kRightToLeft[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF},
};

template <std::size_t N>
bool in_ranges(char32_t c, const Range (&ranges)[N])
{
    for (const auto& r : ranges) {
        if (c >= r.first && c <= r.last)
            return true;
    }
    return false;
}

}

bool word_char_class(char32_t c)
{
    if (is_ascii_letter(c) || (c >= U'0' && c <= U'9'))
        return true;
    switch (c) {
    case U'\'':
    case U'_':
    case 0x0640:  // tatweel
    case 0x0670:  // superscript alef
    case 0x200C:  // zero width non-joiner
    case 0x200D:  // zero width joiner
        return true;
    default:
        break;
    }
    if (in_ranges(c, kArabicMarks) || (c >= 0x0300 && c <= 0x036F))
        return true;
    if (c >= 0x00AA && is_alphabetic(c))
        return true;
    return c >= 0x00B2 && is_numeric(c);
}

std::optional<bool> first_strong_direction(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto decoded = base::utf8::decode(text, offset);
        offset += decoded.length;
        const char32_t c = decoded.scalar;
        if (c == 0x200E)
            return false;
        if (c == 0x200F)
            return true;
        if (is_ascii_letter(c) || (c >= 0x00AA && is_alphabetic(c)))
            return in_ranges(c, kRightToLeft);
    }
    return std::nullopt;
}

bool first_strong_char_class(std::string_view text) { return first_strong_direction(text).value_or(false); }

}
