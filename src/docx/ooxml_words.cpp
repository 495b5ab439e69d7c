/*
 * Translates between the words of a DOCX file's attributes and the document model's enumeration
 * values, in both directions. Each enumeration has a constexpr table in which a written word's
 * position is the numeric value it stands for, with a separate list for spellings that are read
 * but not written. The functions at the end each pass one call to one table: find gives nothing
 * for an unknown word, parse gives the table's fallback instead, and word goes from value to text.
 * The tables are constants, so calls share no changing state and can come in any order.
 */
#include "docx/ooxml_words.h"

#include <array>
#include <cstddef>
#include <optional>

namespace calvera::docx {
namespace {

// A further word that reads as a value whose written word is a different one. Reading is
// many-to-one: "dashLong" reads as Dash, and the same value is then written as "dash".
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
    // This checks the count, not the order. When a value is added, raise the table's number and
    // add its word together, at the same position as in the enumeration: a number raised alone
    // would leave an empty word at the end of the array.
    static_assert(Written == json::Enum<E>::names.size(), "one written word per value");

    std::array<std::string_view, Written> written;
    // May have no entries (Read is 0), and then find has only the written words to go by.
    std::array<Spelling<E>, Read> also_read;
    // Used by parse alone; find reports an unknown word as nullopt and never looks at this.
    E fallback;
    // A few attributes were always read in any case, and files rely on it.
    bool any_case = false;

    // The one comparison find uses for both lists, so any_case applies to written words and
    // further spellings alike.
    [[nodiscard]] constexpr bool same(std::string_view a, std::string_view b) const
    {
        if (!any_case)
            return a == b;
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Folds only the ASCII letters A to Z and ignores the locale, which also lets it run
            // at compile time. "ATLEAST" matches "atLeast"; every other byte must be equal as it
            // stands.
            const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            if (fold(a[i]) != fold(b[i]))
                return false;
        }
        return true;
    }

    // Looks through the written words first, then the further spellings. In kUnderline "dash" is
    // found at index 6, which is cast straight to the enumeration, so the enumeration has to count
    // up from 0 without gaps. "dashLong" is not among the written words and gets its value from
    // the second list.
    [[nodiscard]] constexpr std::optional<E> find(std::string_view word) const
    {
        for (std::size_t i = 0; i < Written; ++i) {
            if (same(written[i], word))
                return static_cast<E>(i);
        }
        for (const auto& spelling : also_read) {
            if (same(spelling.word, word))
                return spelling.value;
        }
        return std::nullopt;
    }

    // The result doesn't tell an unknown word from one that really names the fallback; a caller
    // that must know the difference needs find.
    [[nodiscard]] constexpr E parse(std::string_view word) const { return find(word).value_or(fallback); }

    // A value outside the enumeration (a damaged model) writes the first word rather than reading
    // past the table.
    [[nodiscard]] constexpr std::string_view word(E value) const
    {
        // The cast to an unsigned type makes a negative value very large, so the single comparison
        // below covers both ends of the range.
        const auto index = static_cast<std::size_t>(value);
        return index < Written ? written[index] : written[0];
    }
};

using U = doc::UnderlineKind;
// The heavy and long variants lose their weight or length on a round trip: "wavyHeavy" reads as
// Wave and is written as "wave". An unknown word still underlines, since the fallback is Single;
// only "none" turns the line off.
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
// Case counts here, so "darkblue" is not "darkBlue" and falls back to no highlight.
constexpr Words<H, 17, 0> kHighlight{
    {"none", "yellow", "green", "cyan", "magenta", "blue", "red", "darkBlue", "darkCyan", "darkGreen", "darkMagenta",
     "darkRed", "darkYellow", "darkGray", "lightGray", "black", "white"},
    {},
    H::None,
};

using B = doc::BorderStyle;
// Both "nil" and "none" can be read, but only "nil" is ever written. An unknown style falls back
// to a single line, so the border stays visible.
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
// Six further spellings share two of the three values, so which variant a file used is not kept:
// "tbRlV" and "rlV" both read as Down.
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
// The word "start" has no entry and reaches Left only through the fallback. Changing the fallback
// would change how that word is read.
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

constexpr Words<doc::VertAlign, 3, 0> kVertAlign{
    {"baseline", "superscript", "subscript"},
    {},
    doc::VertAlign::Baseline,
};

// The closing `true` sets any_case, and no other table does so. "EXACT" therefore reads like
// "exact", while writing always gives the spelling listed here.
constexpr Words<doc::HeightRule, 3, 0> kHeightRule{
    {"auto", "atLeast", "exact"},
    {},
    doc::HeightRule::AtLeast,
    true,
};

constexpr Words<doc::ContentVAlign, 3, 0> kCellVAlign{
    {"top", "center", "bottom"},
    {},
    doc::ContentVAlign::Top,
};

// The order differs from kCellVAlign: "both" comes before "bottom", so "bottom" is index 3 here
// and 2 there. The two tables can't stand in for each other.
constexpr Words<doc::PageVAlign, 4, 0> kPageVAlign{
    {"top", "center", "both", "bottom"},
    {},
    doc::PageVAlign::Top,
};

constexpr Words<doc::SectionStart, 5, 0> kSectionStart{
    {"nextPage", "continuous", "evenPage", "oddPage", "nextColumn"},
    {},
    doc::SectionStart::NextPage,
};

constexpr Words<doc::LineNumberRestart, 3, 0> kLineNumberRestart{
    {"newPage", "newSection", "continuous"},
    {},
    doc::LineNumberRestart::Page,
};

constexpr Words<doc::NotePos, 4, 0> kNotePos{
    {"pageBottom", "beneathText", "sectEnd", "docEnd"},
    {},
    doc::NotePos::PageBottom,
};

constexpr Words<doc::NoteRestart, 3, 0> kNoteRestart{
    {"continuous", "eachSect", "eachPage"},
    {},
    doc::NoteRestart::Continuous,
};

// A floating table's position words: each axis writes its own words and, as files have always been
// read, also takes the other axis's word for the same place.
using F = doc::AnchorAlign;
// Both axes share one enumeration, so the table chosen decides the word: on this axis "bottom"
// reads as End, the value that "right" stands for on the other axis's list.
constexpr Words<F, 5, 2> kFloatXAlign{
    {"left", "center", "right", "inside", "outside"},
    {{{"top", F::Start}, {"bottom", F::End}}},
    F::Start,
};

constexpr Words<F, 5, 2> kFloatYAlign{
    {"top", "center", "bottom", "inside", "outside"},
    {{{"left", F::Start}, {"right", F::End}}},
    F::Start,
};

constexpr Words<doc::DocGridType, 4, 0> kDocGridType{
    {"default", "lines", "linesAndChars", "snapToChars"},
    {},
    doc::DocGridType::Default,
};

// A spelling read apart that is also a written word would never be reached.
template <typename E, std::size_t W, std::size_t R>
constexpr bool spellings_are_apart(const Words<E, W, R>& words)
{
    // Compares exactly, whatever any_case says, and doesn't compare the further spellings with
    // each other.
    for (const auto& spelling : words.also_read) {
        for (const auto written : words.written) {
            if (spelling.word == written)
                return false;
        }
    }
    return true;
}
// Evaluated while compiling. The tables left out have no further spellings; one that gains its
// first has to be added here to be checked.
static_assert(spellings_are_apart(kUnderline) && spellings_are_apart(kHighlight) &&
              spellings_are_apart(kBorderStyle) && spellings_are_apart(kTextDirection) &&
              spellings_are_apart(kTabAlign) && spellings_are_apart(kTabLeader) &&
              spellings_are_apart(kFloatXAlign) && spellings_are_apart(kFloatYAlign));

}

doc::UnderlineKind parse_underline_name(std::string_view word) { return kUnderline.parse(word); }
std::optional<doc::UnderlineKind> find_underline_name(std::string_view word) { return kUnderline.find(word); }
// The view points into a string literal of the table, so it stays valid for the whole run and the
// caller has nothing to free.
std::string_view underline_word(doc::UnderlineKind value) { return kUnderline.word(value); }

doc::HighlightColor parse_highlight_name(std::string_view word) { return kHighlight.parse(word); }
std::string_view highlight_word(doc::HighlightColor value) { return kHighlight.word(value); }

doc::BorderStyle parse_border_style(std::string_view word) { return kBorderStyle.parse(word); }
std::optional<doc::BorderStyle> find_border_style(std::string_view word) { return kBorderStyle.find(word); }
std::string_view border_style_word(doc::BorderStyle value) { return kBorderStyle.word(value); }

doc::TextDirection parse_text_direction(std::string_view word) { return kTextDirection.parse(word); }
std::string_view text_direction_word(doc::TextDirection value) { return kTextDirection.word(value); }

doc::TabAlign parse_tab_align(std::string_view word) { return kTabAlign.parse(word); }
std::string_view tab_align_word(doc::TabAlign value) { return kTabAlign.word(value); }

doc::TabLeader parse_tab_leader(std::string_view word) { return kTabLeader.parse(word); }
std::string_view tab_leader_word(doc::TabLeader value) { return kTabLeader.word(value); }

doc::VertAlign parse_vert_align(std::string_view word) { return kVertAlign.parse(word); }
std::string_view vert_align_word(doc::VertAlign value) { return kVertAlign.word(value); }

// The only reading here that ignores case, through the flag in its table.
doc::HeightRule parse_height_rule(std::string_view word) { return kHeightRule.parse(word); }
std::string_view height_rule_word(doc::HeightRule value) { return kHeightRule.word(value); }

doc::ContentVAlign parse_cell_valign(std::string_view word) { return kCellVAlign.parse(word); }
std::string_view cell_valign_word(doc::ContentVAlign value) { return kCellVAlign.word(value); }

doc::PageVAlign parse_page_valign(std::string_view word) { return kPageVAlign.parse(word); }
std::string_view page_valign_word(doc::PageVAlign value) { return kPageVAlign.word(value); }

doc::SectionStart parse_section_start(std::string_view word) { return kSectionStart.parse(word); }
std::string_view section_start_word(doc::SectionStart value) { return kSectionStart.word(value); }

doc::LineNumberRestart parse_line_number_restart(std::string_view word) { return kLineNumberRestart.parse(word); }
std::string_view line_number_restart_word(doc::LineNumberRestart value) { return kLineNumberRestart.word(value); }

// Gives nullopt for an unknown word, so the caller can keep the value it already has.
std::optional<doc::NotePos> find_note_pos(std::string_view word) { return kNotePos.find(word); }
std::string_view note_pos_word(doc::NotePos value) { return kNotePos.word(value); }

std::optional<doc::NoteRestart> find_note_restart(std::string_view word) { return kNoteRestart.find(word); }
std::string_view note_restart_word(doc::NoteRestart value) { return kNoteRestart.word(value); }

std::optional<doc::AnchorAlign> find_float_x_align(std::string_view word) { return kFloatXAlign.find(word); }
std::string_view float_x_align_word(doc::AnchorAlign value) { return kFloatXAlign.word(value); }

// Must be used for the vertical axis only. Reading would accept the other axis's words as well,
// but writing with the wrong table gives "left" where "top" is meant.
std::optional<doc::AnchorAlign> find_float_y_align(std::string_view word) { return kFloatYAlign.find(word); }
std::string_view float_y_align_word(doc::AnchorAlign value) { return kFloatYAlign.word(value); }

doc::DocGridType parse_doc_grid_type_word(std::string_view word) { return kDocGridType.parse(word); }
std::string_view doc_grid_type_word(doc::DocGridType value) { return kDocGridType.word(value); }

}
