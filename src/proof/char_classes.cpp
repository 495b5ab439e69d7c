/*
 * Sorts characters into classes and changes text to upper case, with plain range tests for ASCII
 * and ICU for the rest. The class tests take one scalar and keep no state. text_chars and
 * unicode_upper walk UTF-8 by the length the decoder reports, and upper_char goes through
 * unicode_upper for non-ASCII input.
 */
#include "proof/char_classes.h"

#include "base/utf8.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace calvera::proof {

bool is_letter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_number_char(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    if (c < 0xB2)
        return false;
    // Fractions and Roman numeral characters such as U+00BD and U+2167 pass too, not just decimal
    // digits.
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_upper_letter(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z';
    return c >= 0xC0 && u_isUUppercase(static_cast<UChar32>(c));
}

bool is_lower_letter(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z';
    return c >= 0xAA && u_isULowercase(static_cast<UChar32>(c));
}

std::vector<TextChar> text_chars(std::string_view text)
{
    std::vector<TextChar> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        out.push_back({d.scalar, i});
        i += d.length;
    }
    return out;
}

std::string unicode_upper(std::string_view text)
{
    std::u16string wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        UChar units[2];
        int32_t n = 0;
        // Gives one unit or a surrogate pair: U+10400 becomes D801 DC00 and n ends at 2.
        U16_APPEND_UNSAFE(units, n, static_cast<UChar32>(d.scalar));
        wide.append(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(n));
        i += d.length;
    }
    // One UTF-16 unit can grow to three in upper case, as U+0390 does, so three times the input is
    // room enough; the extra 4 keeps the buffer non-empty for empty text.
    std::u16string upper(wide.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_strToUpper(reinterpret_cast<UChar*>(upper.data()), static_cast<int32_t>(upper.size()),
                                        reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                                        "", &status);
    // On an ICU error the caller gets its text back unchanged.
    if (U_FAILURE(status))
        return std::string(text);
    std::string out;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U16_NEXT(upper.data(), i, length, c);
        base::utf8::append(out, static_cast<char32_t>(c));
    }
    return out;
}

std::string upper_char(char32_t c)
{
    if (c < 0x80)
        return std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    return unicode_upper(base::utf8::encode(c));
}

}
