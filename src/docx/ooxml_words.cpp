#include "docx/ooxml_words.h"

#include <array>
#include <cstddef>

namespace calvera::docx {
namespace {

template <typename E>
struct Spelling {
    std::string_view word;
    E value;
};

// `written` holds one word per value, in the enumeration's order; it is sized by the model's own
// list of the enumeration's names, so a value added to the model without a word here does not
// compile.
template <typename E, std::size_t Written, std::size_t Read>
struct Words {
    static_assert(Written == json::Enum<E>::names.size(), "one written word per value");

    std::array<std::string_view, Written> written;
    std::array<Spelling<E>, Read> also_read;
    E fallback;

    [[nodiscard]] constexpr E parse(std::string_view word) const
    {
        for (std::size_t i = 0; i < Written; ++i) {
            if (written[i] == word)
                return static_cast<E>(i);
        }
        for (const auto& spelling : also_read) {
            if (spelling.word == word)
                return spelling.value;
        }
        return fallback;
    }

    // A value outside the enumeration (a damaged model) writes the first word rather than reading
    // past the table.
    [[nodiscard]] constexpr std::string_view word(E value) const
    {
        const auto index = static_cast<std::size_t>(value);
        return index < Written ? written[index] : written[0];
    }
};

using U = doc::UnderlineKind;
constexpr Words<U, 11, 8> kUnderline{
    {"none", "single", "words", "double", "thick", "dotted", "dash", "dotDash", "dotDotDash", "wave", "wavyDouble"},
    {{
        {"dottedHeavy", U::Dotted},
        {"dashLong", U::Dash},
        {"dashedHeavy", U::Dash},
        {"dashLongHeavy", U::Dash},
        {"thickDash", U::Dash},
        {"dashDotHeavy", U::DotDash},
        {"dashDotDotHeavy", U::DotDotDash},
        {"wavyHeavy", U::Wave},
    }},
    U::Single,
};

using H = doc::HighlightColor;
constexpr Words<H, 17, 0> kHighlight{
    {"none", "yellow", "green", "cyan", "magenta", "blue", "red", "darkBlue", "darkCyan", "darkGreen", "darkMagenta",
     "darkRed", "darkYellow", "darkGray", "lightGray", "black", "white"},
    {},
    H::None,
};

using B = doc::BorderStyle;
constexpr Words<B, 9, 4> kBorderStyle{
    {"nil", "single", "double", "dotted", "dashed", "thick", "triple", "dotDash", "wave"},
    {{
        {"none", B::None},
        {"dashSmallGap", B::Dashed},
        {"dotDotDash", B::DotDash},
        {"doubleWave", B::Wave},
    }},
    B::Single,
};

using T = doc::TextDirection;
constexpr Words<T, 3, 6> kTextDirection{
    {"lrTb", "tbRl", "btLr"},
    // The vertical-glyph variants draw as their turn; "rl" and "lr" are the strict value set's names
    // for "tbRl" and "btLr".
    {{
        {"tbRlV", T::Down},
        {"tbLrV", T::Down},
        {"rl", T::Down},
        {"rlV", T::Down},
        {"lrV", T::Down},
        {"lr", T::Up},
    }},
    T::Horizontal,
};

using A = doc::TabAlign;
constexpr Words<A, 6, 1> kTabAlign{
    {"left", "center", "right", "decimal", "bar", "clear"},
    {{{"end", A::Right}}},
    A::Left,
};

using L = doc::TabLeader;
constexpr Words<L, 5, 1> kTabLeader{
    {"none", "dot", "hyphen", "underscore", "middleDot"},
    {{{"heavy", L::Underscore}}},
    L::None,
};

// A spelling read apart that is also a written word would never be reached.
template <typename E, std::size_t W, std::size_t R>
constexpr bool spellings_are_apart(const Words<E, W, R>& words)
{
    for (const auto& spelling : words.also_read) {
        for (const auto written : words.written) {
            if (spelling.word == written)
                return false;
        }
    }
    return true;
}
static_assert(spellings_are_apart(kUnderline) && spellings_are_apart(kHighlight) &&
              spellings_are_apart(kBorderStyle) && spellings_are_apart(kTextDirection) &&
              spellings_are_apart(kTabAlign) && spellings_are_apart(kTabLeader));

}

doc::UnderlineKind parse_underline_name(std::string_view word) { return kUnderline.parse(word); }
std::string_view underline_word(doc::UnderlineKind value) { return kUnderline.word(value); }

doc::HighlightColor parse_highlight_name(std::string_view word) { return kHighlight.parse(word); }
std::string_view highlight_word(doc::HighlightColor value) { return kHighlight.word(value); }

doc::BorderStyle parse_border_style(std::string_view word) { return kBorderStyle.parse(word); }
std::string_view border_style_word(doc::BorderStyle value) { return kBorderStyle.word(value); }

doc::TextDirection parse_text_direction(std::string_view word) { return kTextDirection.parse(word); }
std::string_view text_direction_word(doc::TextDirection value) { return kTextDirection.word(value); }


doc::TabAlign parse_tab_align(std::string_view word) { return kTabAlign.parse(word); }
std::string_view tab_align_word(doc::TabAlign value) { return kTabAlign.word(value); }

doc::TabLeader parse_tab_leader(std::string_view word) { return kTabLeader.parse(word); }
std::string_view tab_leader_word(doc::TabLeader value) { return kTabLeader.word(value); }

}
