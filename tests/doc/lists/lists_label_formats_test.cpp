// How a label is spelt: the level's template, every number format, list kinds and bullets.

#include "lists_label_fixtures.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace {

using namespace lists_label_fixtures;

TEST(ListLabel, ExpandsTheTemplate)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // A percent sign with no digit from 1 to 9 after it stays as text. In "%%1" the first sign is
    // therefore kept and "%1" becomes 7, and "%0" is no placeholder either.
    const Case cases[] = {
        {"100%", "100%"},
        {"%a", "%a"},
        {"%%1", "%7"},
        {"%0-%1", "7-7"},
        {"%", "%"},
        {"%9", "1"},  // a level the list does not have: decimal, from 1
        {"%2", "3"},  // counter not started: the level's start
        {"\u0628\u0646\u062F %1:", "\u0628\u0646\u062F 7:"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Level 0 starts at 7, which is what "%1" shows for the first paragraph. Level 1 has no
        // paragraph in this pass, so "%2" falls back to its start of 3.
        Numbering numbering = one_list({level_of(c.text, NumFormat::Decimal, 7), level_of("%2", NumFormat::Decimal, 3)});
        EXPECT_EQ(labels(numbering, at_levels({0})), (Labels{c.expected}));
    }
}

TEST(ListLabel, WritesTheNumberInEveryFormat)
{
    // Walks the formats by index up to kNumFormatCount, which relies on the enum values running
    // from 0 without gaps.
    for (std::size_t i = 0; i < kNumFormatCount; ++i) {
        const auto format = static_cast<NumFormat>(i);
        // These two do not fit the expected "[number]" pattern: None gives no label at all, and a
        // bullet level has no number to put in the brackets.
        if (format == NumFormat::None || format == NumFormat::Bullet)
            continue;
        SCOPED_TRACE(numformat_name(format));
        for (std::uint32_t start : {1u, 4u, 27u, 1994u}) {
            Numbering numbering = one_list({level_of("[%1]", format, start)});
            // The expected text comes from format_list_number itself, so this loop checks the
            // template and the counting, here start and start + 1, such as 27 and 28. The spelling
            // of the numbers is pinned by the literal cases further down.
            EXPECT_EQ(labels(numbering, at_levels({0, 0})),
                      (Labels{"[" + format_list_number(format, start) + "]",
                              "[" + format_list_number(format, start + 1) + "]"}));
        }
    }

    struct Case {
        NumFormat format;
        std::uint32_t start;
        std::string expected;
    };
    // Literal results for chosen formats. 1994 splits into 1000, 900, 90 and 4, hence "mcmxciv";
    // 27 is one past the 26 letters, hence "AA"; ArabicAbjad is expected to give the plain decimal
    // 3.
    const Case cases[] = {
        {NumFormat::UpperRoman, 4, "IV."},
        {NumFormat::LowerRoman, 1994, "mcmxciv."},
        {NumFormat::UpperLetter, 27, "AA."},
        {NumFormat::Ordinal, 22, "22nd."},
        {NumFormat::DecimalZero, 7, "07."},
        {NumFormat::NumberInDash, 3, "- 3 -."},
        {NumFormat::Chicago, 5, "**."},
        {NumFormat::CardinalText, 21, "Twenty-One."},
        {NumFormat::OrdinalText, 21, "Twenty-First."},
        {NumFormat::DecimalEnclosedCircle, 20, "\u2473."},
        {NumFormat::ArabicAbjad, 3, "3."},
        {NumFormat::JapaneseCounting, 11, "\u5341\u4E00."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(numformat_name(c.format));
        EXPECT_EQ(labels(one_list({level_of("%1.", c.format, c.start)}), at_levels({0})), (Labels{c.expected}));
    }
}

TEST(ParseListKind, ReadsTheNamesAndSingleCharacters)
{
    using Tag = ListKind::Tag;
    struct Case {
        std::string_view name;
        std::optional<ListKind> expected;
    };
    // Names match by exact case, and both "numbered" and "multilevel" are second names for a kind.
    // Any other input must be exactly one whole character, which then becomes the custom bullet,
    // so "ab" and the empty string give nothing.
    const Case cases[] = {
        {"bullet", ListKind{Tag::Bullet}},
        {"number", ListKind{Tag::Number}},
        {"numbered", ListKind{Tag::Number}},
        {"numberedParen", ListKind{Tag::NumberedParen}},
        {"outline", ListKind{Tag::Outline}},
        {"upperLetter", ListKind{Tag::UpperLetter}},
        {"lowerLetter", ListKind{Tag::LowerLetter}},
        {"lowerLetterDot", ListKind{Tag::LowerLetterDot}},
        {"lowerRoman", ListKind{Tag::LowerRoman}},
        {"legal", ListKind{Tag::Legal}},
        {"multilevel", ListKind{Tag::Legal}},
        {"-", ListKind{Tag::CustomBullet, U'-'}},
        {"\u27A2", ListKind{Tag::CustomBullet, U'\u27A2'}},
        {"\U0001F600", ListKind{Tag::CustomBullet, U'\U0001F600'}},
        {"Bullet", std::nullopt},
        {"NUMBER", std::nullopt},
        {"", std::nullopt},
        {"ab", std::nullopt},
        {"\xE2\x80", std::nullopt},  // a cut-off character is no character
        {"\xFF", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_list_kind(c.name), c.expected);
    }
}

TEST(BulletLevel, BuildsTheLevelWithAFontForTheBullet)
{
    struct Case {
        char32_t bullet;
        const char* font;  // null: unset
    };
    const Case cases[] = {
        {U'\u2022', "Arial"}, {U'\u25CB', "Arial"}, {U'\u25AA', "Arial"}, {U'\u2013', nullptr},
        {U'-', nullptr},      {U'o', nullptr},      {U'\u27A2', "Segoe UI Symbol"},
        {U'\uF0B7', "Segoe UI Symbol"},
    };
    for (const Case& c : cases) {
        // Traces the code point as a number, since some of these bullets may have no visible glyph
        // in a terminal.
        SCOPED_TRACE(static_cast<std::uint32_t>(c.bullet));
        const Level level = bullet_level(2, c.bullet);
        CharProps chr;
        if (c.font)
            chr.font = OptStr(c.font);
        // Compares the whole CharProps, so a bullet level that sets anything besides the font
        // fails, and a null font means that nothing may be set.
        EXPECT_EQ(level.chr, chr);
        EXPECT_EQ(level.text, base::utf8::encode(c.bullet));
    }

    const Level level = bullet_level(2, U'\u2022');
    EXPECT_EQ(level.start, 1u);
    EXPECT_EQ(level.format, NumFormat::Bullet);
    EXPECT_EQ(level.align, ParaAlign::Left);
    // The indent grows by 36 per level: level 2 gives 36 * 3 = 108, and level 0 gives 36 at the
    // end of this test.
    EXPECT_EQ(level.indent, 108.0f);
    EXPECT_EQ(level.hanging, 18.0f);
    EXPECT_EQ(level.suffix, LevelSuffix::Tab);
    EXPECT_TRUE(level.restart);
    // Unset differs from 0 here, because a restartAfter of 0 means that the level never restarts.
    EXPECT_FALSE(level.restartAfter);
    EXPECT_FALSE(level.tab);
    EXPECT_FALSE(level.legal);
    EXPECT_FALSE(level.style);
    EXPECT_EQ(bullet_level(0, U'\u2022').indent, 36.0f);
}

}
}
