/*
 * Checks the tables that turn words of the file format into model values and back. The first tests
 * feed fixed words to single parsers, including words with other capitals and words that belong to
 * another table, to pin down what each falls back to. A template then walks whole enumerations and
 * requires that the word written for a value is read as that value. The last test fixes which
 * spelling is written where several are read.
 */
#include "docx/ooxml_words.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace calvera::docx {
namespace {

TEST(ParseUnderlineName, MapsOoxmlValuesExactly)
{
    using U = doc::UnderlineKind;
    struct Case {
        std::string_view value;
        U expected;
    };
    // Several words fold into one kind, so the weight is lost: dottedHeavy reads as Dotted and
    // dashLongHeavy as Dash. Matching is by exact case and the fallback is Single, so "None" gives
    // an underline while "none" gives none. The word doubleWave belongs to borders; underlines use
    // wavyDouble.
    const Case cases[] = {
        {"none", U::None},           {"single", U::Single},         {"words", U::Words},
        {"double", U::Double},       {"thick", U::Thick},           {"dotted", U::Dotted},
        {"dottedHeavy", U::Dotted},  {"dash", U::Dash},             {"dashLong", U::Dash},
        {"dashedHeavy", U::Dash},    {"dashLongHeavy", U::Dash},    {"thickDash", U::Dash},
        {"dotDash", U::DotDash},     {"dashDotHeavy", U::DotDash},  {"dotDotDash", U::DotDotDash},
        {"dashDotDotHeavy", U::DotDotDash}, {"wave", U::Wave},      {"wavyHeavy", U::Wave},
        {"wavyDouble", U::DoubleWave}, {"Single", U::Single},       {"None", U::Single},
        {"", U::Single},             {"doubleWave", U::Single},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(parse_underline_name(c.value), c.expected);
    }
}

TEST(ParseHighlightName, MapsOoxmlNamesExactly)
{
    using H = doc::HighlightColor;
    struct Case {
        std::string_view value;
        H expected;
    };
    // Names in the file and in the model cross over: green is BrightGreen, while darkGreen is
    // Green. The model's own name brightGreen is therefore not a word of the file. Unknown words
    // give None here, where underlines fall back to a visible kind.
    const Case cases[] = {
        {"yellow", H::Yellow},     {"green", H::BrightGreen},  {"cyan", H::Turquoise},
        {"magenta", H::Pink},      {"blue", H::Blue},          {"red", H::Red},
        {"darkBlue", H::DarkBlue}, {"darkCyan", H::Teal},      {"darkGreen", H::Green},
        {"darkMagenta", H::Violet}, {"darkRed", H::DarkRed},   {"darkYellow", H::DarkYellow},
        {"darkGray", H::Gray50},   {"lightGray", H::Gray25},   {"black", H::Black},
        {"white", H::White},       {"none", H::None},          {"Yellow", H::None},
        {"brightGreen", H::None},  {"", H::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(parse_highlight_name(c.value), c.expected);
    }
}

TEST(ParseBorderStyle, MapsOoxmlValuesExactly)
{
    using B = doc::BorderStyle;
    struct Case {
        std::string_view value;
        B expected;
    };
    // An unknown word still draws a line: "apples" and the empty string give Single, and so does
    // "None" with a capital. Only nil and none in lower case remove the border.
    const Case cases[] = {
        {"nil", B::None},           {"none", B::None},          {"double", B::Double},
        {"dotted", B::Dotted},      {"dashed", B::Dashed},      {"dashSmallGap", B::Dashed},
        {"thick", B::Thick},        {"triple", B::Triple},      {"dotDash", B::DotDash},
        {"dotDotDash", B::DotDash}, {"wave", B::Wave},          {"doubleWave", B::Wave},
        {"single", B::Single},      {"thinThickSmallGap", B::Single}, {"apples", B::Single},
        {"None", B::Single},        {"", B::Single},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(parse_border_style(c.value), c.expected);
    }
}

TEST(ParseTextDirection, BothValueSets)
{
    using T = doc::TextDirection;
    struct Case {
        std::string_view value;
        T expected;
    };
    // Both the longer words such as tbRl and the short ones such as rl are taken. The short ones
    // are easy to mix up: tb is Horizontal, lr is Up, but lrV is Down. Other capitals, as in TBRL,
    // fall back to Horizontal.
    const Case cases[] = {
        {"tbRl", T::Down},        {"tbRlV", T::Down},       {"tbLrV", T::Down},     {"rl", T::Down},
        {"rlV", T::Down},         {"lrV", T::Down},         {"btLr", T::Up},        {"lr", T::Up},
        {"lrTb", T::Horizontal},  {"tb", T::Horizontal},    {"lrTbV", T::Horizontal}, {"tbV", T::Horizontal},
        {"TBRL", T::Horizontal},  {"", T::Horizontal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value));
        EXPECT_EQ(parse_text_direction(c.value), c.expected);
    }
}

// The reader and the writer share one table, so each value's written word must read back as that
// value: a spelling read apart that shadowed a written word would turn a saved file's value into
// another on opening.
template <typename E, typename Word, typename Parse>
void expect_written_words_read_back(Word word, Parse parse)
{
    // The index is cast straight to the enumeration, so its values have to count up from 0 without
    // gaps, in the order of the names. A value added with its name is then tested without a change
    // here.
    for (std::size_t i = 0; i < json::Enum<E>::names.size(); ++i) {
        const auto value = static_cast<E>(i);
        SCOPED_TRACE(std::string(json::Enum<E>::names[i]));
        // The round trip alone would miss an empty word where the empty string falls back to the
        // very value under test: an empty word for Single would still be read as Single.
        EXPECT_FALSE(word(value).empty());
        EXPECT_EQ(parse(word(value)), value);
    }
}

// The words start and end are taken as Left and Right. Case matters in both parsers, so "Center"
// and "Dot" end at the fallbacks.
TEST(ParseTabStopWords, FallBackToLeftAndNone)
{
    EXPECT_EQ(parse_tab_align("end"), doc::TabAlign::Right);
    EXPECT_EQ(parse_tab_align("start"), doc::TabAlign::Left);
    EXPECT_EQ(parse_tab_align("Center"), doc::TabAlign::Left);
    EXPECT_EQ(parse_tab_leader("heavy"), doc::TabLeader::Underscore);
    EXPECT_EQ(parse_tab_leader("Dot"), doc::TabLeader::None);
}

TEST(OoxmlWords, EveryWrittenWordReadsBackAsItsValue)
{
    expect_written_words_read_back<doc::UnderlineKind>(underline_word, parse_underline_name);
    expect_written_words_read_back<doc::HighlightColor>(highlight_word, parse_highlight_name);
    expect_written_words_read_back<doc::BorderStyle>(border_style_word, parse_border_style);
    expect_written_words_read_back<doc::TextDirection>(text_direction_word, parse_text_direction);
    expect_written_words_read_back<doc::TabAlign>(tab_align_word, parse_tab_align);
    expect_written_words_read_back<doc::TabLeader>(tab_leader_word, parse_tab_leader);
    expect_written_words_read_back<doc::VertAlign>(vert_align_word, parse_vert_align);
    expect_written_words_read_back<doc::HeightRule>(height_rule_word, parse_height_rule);
    expect_written_words_read_back<doc::ContentVAlign>(cell_valign_word, parse_cell_valign);
    expect_written_words_read_back<doc::PageVAlign>(page_valign_word, parse_page_valign);
    expect_written_words_read_back<doc::SectionStart>(section_start_word, parse_section_start);
    expect_written_words_read_back<doc::LineNumberRestart>(line_number_restart_word, parse_line_number_restart);
    // The find functions return an optional, while the template needs a plain value, so each
    // lambda puts one fixed value in place of a word not found. For the other values of that
    // enumeration a word not found then shows up as a mismatch.
    const auto pos = [](std::string_view w) { return find_note_pos(w).value_or(doc::NotePos::PageBottom); };
    expect_written_words_read_back<doc::NotePos>(note_pos_word, pos);
    const auto restart = [](std::string_view w) { return find_note_restart(w).value_or(doc::NoteRestart::Continuous); };
    expect_written_words_read_back<doc::NoteRestart>(note_restart_word, restart);
    const auto x_align = [](std::string_view w) { return find_float_x_align(w).value_or(doc::AnchorAlign::Start); };
    expect_written_words_read_back<doc::AnchorAlign>(float_x_align_word, x_align);
    const auto y_align = [](std::string_view w) { return find_float_y_align(w).value_or(doc::AnchorAlign::Start); };
    expect_written_words_read_back<doc::AnchorAlign>(float_y_align_word, y_align);
    expect_written_words_read_back<doc::DocGridType>(doc_grid_type_word, parse_doc_grid_type_word);
}

// Words a file may hold that are not the written ones: each enumeration's fallback, the row height
// rule read in any case as it always was, and notes keeping what they inherit.
TEST(OoxmlWords, UnknownWordsFallBackOrAreNotFound)
{
    EXPECT_EQ(parse_vert_align("Superscript"), doc::VertAlign::Baseline);
    // Case is ignored for this rule only as far as whole words go: "EXACT" is Exact, but "exactly"
    // is no match and falls back to AtLeast.
    EXPECT_EQ(parse_height_rule("EXACT"), doc::HeightRule::Exact);
    EXPECT_EQ(parse_height_rule("Auto"), doc::HeightRule::Auto);
    EXPECT_EQ(parse_height_rule("atleast"), doc::HeightRule::AtLeast);
    EXPECT_EQ(parse_height_rule(""), doc::HeightRule::AtLeast);
    EXPECT_EQ(parse_height_rule("exactly"), doc::HeightRule::AtLeast);
    EXPECT_EQ(parse_cell_valign("both"), doc::ContentVAlign::Top);
    // The same word means different things by place: "both" justifies a page but falls back to Top
    // in a cell.
    EXPECT_EQ(parse_page_valign("both"), doc::PageVAlign::Justify);
    EXPECT_EQ(parse_page_valign("Center"), doc::PageVAlign::Top);
    EXPECT_EQ(parse_section_start("oddpage"), doc::SectionStart::NextPage);
    EXPECT_EQ(parse_line_number_restart(""), doc::LineNumberRestart::Page);
    EXPECT_FALSE(find_note_pos("bottom").has_value());
    EXPECT_FALSE(find_note_pos("").has_value());
    EXPECT_FALSE(find_note_restart("EachPage").has_value());
    // Each axis of a floating table also takes the other's word for the same place.
    EXPECT_EQ(find_float_x_align("bottom"), doc::AnchorAlign::End);
    EXPECT_EQ(find_float_y_align("left"), doc::AnchorAlign::Start);
    EXPECT_FALSE(find_float_x_align("Center").has_value());
    EXPECT_FALSE(find_float_y_align("").has_value());
    EXPECT_EQ(parse_doc_grid_type_word("lines"), doc::DocGridType::Lines);
    EXPECT_EQ(parse_doc_grid_type_word("Lines"), doc::DocGridType::Default);
}

// The round trip would also pass with a different spelling, since rl reads as Down just as tbRl
// does, and none as no border just as nil does. These checks fix the one that is written.
TEST(OoxmlWords, WrittenWordsAreTheTransitionalOnes)
{
    EXPECT_EQ(underline_word(doc::UnderlineKind::DoubleWave), "wavyDouble");
    EXPECT_EQ(highlight_word(doc::HighlightColor::Violet), "darkMagenta");
    EXPECT_EQ(border_style_word(doc::BorderStyle::None), "nil");
    EXPECT_EQ(text_direction_word(doc::TextDirection::Horizontal), "lrTb");
    EXPECT_EQ(text_direction_word(doc::TextDirection::Down), "tbRl");
    EXPECT_EQ(text_direction_word(doc::TextDirection::Up), "btLr");
    EXPECT_EQ(float_x_align_word(doc::AnchorAlign::End), "right");
    EXPECT_EQ(float_y_align_word(doc::AnchorAlign::End), "bottom");
}

}
}
