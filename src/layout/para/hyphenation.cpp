#include "layout/para/hyphenation.h"

#include "base/utf8.h"

#include <unicode/uchar.h>

#include <array>

namespace calvera::layout {

namespace {

namespace utf8 = base::utf8;

bool is_combining_diacritic(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

bool is_vietnamese_letter(char32_t c)
{
    switch (c) {
    case 0x0128: case 0x0129: case 0x0168: case 0x0169: case 0x01A0: case 0x01A1: case 0x01AF: case 0x01B0:
    case 0x0309: case 0x031B: case 0x0323:
        return true;
    default:
        return c >= 0x1EA0 && c <= 0x1EF9;
    }
}

bool is_word_char(char32_t c)
{
    if (is_combining_diacritic(c))
        return true;
    const auto cp = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC))
        return true;
    const auto type = u_charType(cp);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}

ProofLang language_code(std::optional<std::string_view> tag)
{
    if (!tag)
        return {};
    std::string_view primary = *tag;
    if (auto cut = primary.find_first_of("-_"); cut != std::string_view::npos)
        primary = primary.substr(0, cut);
    struct Row {
        std::string_view code;
        std::uint8_t value;
    };
    static constexpr std::array<Row, 21> kRows = {{
        {"en", 0}, {"eng", 0}, {"pl", 1}, {"pol", 1}, {"bg", 2}, {"bul", 2}, {"pt", 3}, {"por", 3},
        {"it", 4}, {"ita", 4}, {"hr", 5}, {"hrv", 5}, {"tr", 6}, {"tur", 6}, {"ru", 7}, {"rus", 7},
        {"cs", 8}, {"ces", 8}, {"cze", 8}, {"ar", 9}, {"ara", 9},
    }};
    for (const auto& row : kRows) {
        if (base::equals_ignore_ascii_case(row.code, primary))
            return ProofLang{row.value, 0};
    }
    // TODO: 10 with the dictionary's variant once installed Hunspell dictionaries are known here.
    return ProofLang{11, 0};
}

std::vector<std::size_t> hyphenation_points(std::string_view word, const HyphenOptions& options,
                                            proof::hyphen::HyphenLang language)
{
    const proof::hyphen::HyphenationOptions o{options.min_word, options.min_before, options.min_after, options.enabled};
    std::vector<std::size_t> points = proof::hyphen::hyphenation_points(word, o, language);
    // Character indices to byte offsets, in one walk: the points ascend.
    std::size_t index = 0;
    std::size_t offset = 0;
    for (std::size_t& p : points) {
        while (index < p && offset < word.size()) {
            offset = utf8::next_boundary(word, offset);
            ++index;
        }
        p = offset;
    }
    return points;
}

bool word_has_vietnamese_letters(std::string_view word)
{
    bool previous_combining = false;
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        i += d.length;
        if (!d.valid) {
            previous_combining = false;
            continue;
        }
        if (is_vietnamese_letter(d.scalar))
            return true;
        const bool combining = is_combining_diacritic(d.scalar);
        if (combining && previous_combining)
            return true;
        previous_combining = combining;
    }
    return false;
}

bool looks_vietnamese(std::string_view text)
{
    std::size_t words = 0;
    std::size_t vietnamese = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        auto d = utf8::decode(text, i);
        if (!d.valid || !is_word_char(d.scalar)) {
            i += d.length;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size()) {
            d = utf8::decode(text, i);
            if (!d.valid || !is_word_char(d.scalar))
                break;
            i += d.length;
        }
        ++words;
        if (word_has_vietnamese_letters(text.substr(start, i - start)))
            ++vietnamese;
    }
    if (vietnamese == 0 || 6 * vietnamese < words)
        return false;
    return words < 4 || vietnamese >= 2;
}

}
