// Character references in Markdown text. Numeric references follow the HTML rules (zero, surrogates
// and values past U+10FFFF give U+FFFD); named ones cover the references that Markdown text meets in
// practice.

#include "base/utf8.h"
#include "formats/markdown/markdown_reader.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace calvera::formats::markdown {

namespace {

// Sorted by name for binary search.
constexpr std::array<std::pair<std::string_view, char32_t>, 96> kNamedRefs = {{
    {"AElig", 0xC6},   {"Aacute", 0xC1}, {"Agrave", 0xC0}, {"Alpha", 0x391},  {"Auml", 0xC4},    {"Beta", 0x392},
    {"Ccedil", 0xC7},  {"Delta", 0x394}, {"Eacute", 0xC9}, {"Gamma", 0x393},  {"Lambda", 0x39B}, {"Ntilde", 0xD1},
    {"Omega", 0x3A9},  {"Ouml", 0xD6},   {"Phi", 0x3A6},   {"Pi", 0x3A0},     {"Sigma", 0x3A3},  {"Theta", 0x398},
    {"Uuml", 0xDC},    {"aacute", 0xE1}, {"acute", 0xB4},  {"aelig", 0xE6},   {"agrave", 0xE0},  {"alpha", 0x3B1},
    {"amp", 0x26},     {"apos", 0x27},   {"auml", 0xE4},   {"beta", 0x3B2},   {"brvbar", 0xA6},  {"bull", 0x2022},
    {"ccedil", 0xE7},  {"cent", 0xA2},   {"copy", 0xA9},   {"darr", 0x2193},  {"deg", 0xB0},    {"delta", 0x3B4},
    {"divide", 0xF7},  {"eacute", 0xE9}, {"egrave", 0xE8}, {"epsilon", 0x3B5}, {"equiv", 0x2261}, {"euml", 0xEB},
    {"euro", 0x20AC},  {"frac12", 0xBD}, {"frac14", 0xBC}, {"gamma", 0x3B3},  {"ge", 0x2265},    {"gt", 0x3E},
    {"harr", 0x2194},  {"hellip", 0x2026}, {"iacute", 0xED}, {"infin", 0x221E}, {"int", 0x222B},  {"iquest", 0xBF},
    {"lambda", 0x3BB}, {"laquo", 0xAB},  {"larr", 0x2190}, {"ldquo", 0x201C}, {"le", 0x2264},    {"lsquo", 0x2018},
    {"lt", 0x3C},      {"mdash", 0x2014}, {"micro", 0xB5}, {"middot", 0xB7},  {"minus", 0x2212}, {"mu", 0x3BC},
    {"nbsp", 0xA0},    {"ndash", 0x2013}, {"ne", 0x2260},  {"not", 0xAC},     {"ntilde", 0xF1},  {"oacute", 0xF3},
    {"omega", 0x3C9},  {"ouml", 0xF6},   {"para", 0xB6},   {"phi", 0x3C6},    {"pi", 0x3C0},     {"plusmn", 0xB1},
    {"pound", 0xA3},   {"quot", 0x22},   {"raquo", 0xBB},  {"rarr", 0x2192},  {"rdquo", 0x201D}, {"reg", 0xAE},
    {"rsquo", 0x2019}, {"sect", 0xA7},   {"shy", 0xAD},    {"sigma", 0x3C3},  {"sum", 0x2211},   {"szlig", 0xDF},
    {"theta", 0x3B8},  {"times", 0xD7},  {"trade", 0x2122}, {"uacute", 0xFA}, {"uarr", 0x2191},  {"uuml", 0xFC},
}};

// Comparison is by byte, so capitals sort before small letters: "Uuml" stands before "aacute". A
// new entry put in the wrong place stops the build here, where the binary search would otherwise
// miss names without a sign.
static_assert(std::is_sorted(kNamedRefs.begin(), kNamedRefs.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));

// Two outcomes must stay apart: nullopt means the digits do not form a reference, while U+FFFD
// stands for a well-formed number that names no usable character.
std::optional<char32_t> numeric_value(std::string_view digits, int base)
{
    // Leading zeros must not count towards the length limit below: "00000065" shrinks to "65". The
    // last digit stays, so "0" still reaches the test for zero.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    // The limits keep the sum below within 32 bits: six hex digits reach 0xFFFFFF and seven
    // decimal ones 9999999.
    if (digits.empty() || digits.size() > (base == 16 ? 6u : 7u))
        return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        const int d = base == 16 ? base::ascii_hex_value(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(d);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return U'\uFFFD';
    return static_cast<char32_t>(value);
}

}

// The name comes without its ampersand and semicolon but with the number sign, if it has one:
// "#x41" and "#65" both give "A", "amp" gives "&". Names are case-sensitive, so "Beta" and "beta"
// differ.
std::optional<std::string> decode_markdown_char_ref(std::string_view name)
{
    std::optional<char32_t> scalar;
    if (name.starts_with('#')) {
        const std::string_view rest = name.substr(1);
        if (rest.starts_with('x') || rest.starts_with('X'))
            scalar = numeric_value(rest.substr(1), 16);
        else
            scalar = numeric_value(rest, 10);
    } else {
        // The search finds the first entry not less than the name, which need not be equal: "am"
        // lands on "amp". Hence the comparison after it.
        const auto it = std::lower_bound(kNamedRefs.begin(), kNamedRefs.end(), name,
                                         [](const auto& entry, std::string_view key) { return entry.first < key; });
        if (it != kNamedRefs.end() && it->first == name)
            scalar = it->second;
    }
    if (!scalar)
        return std::nullopt;
    return base::utf8::encode(*scalar);
}

}
