#include "doc/lists/list_label.h"

#include "base/utf8.h"
#include "doc/lists/number_format.h"
#include "doc/lists/numbering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace {

Level level_of(std::string text, NumFormat format = NumFormat::Decimal, std::uint32_t start = 1)
{
    Level level;
    level.text = std::move(text);
    level.format = format;
    level.start = start;
    return level;
}

// An outline definition with `count` levels: level i shows "%1.%2. ... %(i+1).".
std::vector<Level> outline_levels(std::size_t count)
{
    std::vector<Level> levels;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "%" + std::to_string(i + 1) + ".";
        levels.push_back(level_of(text));
    }
    return levels;
}

Numbering one_list(std::vector<Level> levels)
{
    Numbering numbering;
    numbering.abstracts.push_back(AbstractNum{.id = 10, .levels = std::move(levels)});
    numbering.nums.push_back(Num{.id = 1, .abstractId = 10});
    return numbering;
}

// The labels of consecutive paragraphs of one pass; "-" stands for no label.
std::vector<std::string> labels(const Numbering& numbering, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& paras)
{
    ListCounters counters;
    std::vector<std::string> out;
    for (const auto& [num, level] : paras) {
        auto label = list_label(counters, numbering, num, level);
        out.push_back(label ? label->text : "-");
    }
    return out;
}

std::vector<std::pair<std::uint32_t, std::uint8_t>> at_levels(std::initializer_list<std::uint8_t> levels)
{
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    for (std::uint8_t level : levels)
        out.emplace_back(1, level);
    return out;
}

using Labels = std::vector<std::string>;

TEST(ListLabel, CountsRestartsAndRestartAfter)
{
    auto restart_on = one_list(outline_levels(2));
    auto restart_off = restart_on;
    restart_off.abstracts[0].levels[1].restart = false;
    auto after_level_one = one_list(outline_levels(3));
    after_level_one.abstracts[0].levels[2].restartAfter = 1;
    auto never = one_list(outline_levels(3));
    never.abstracts[0].levels[2].restartAfter = 0;
    auto late_start = one_list(outline_levels(2));
    late_start.abstracts[0].levels[0].start = 3;

    struct Case {
        const char* name;
        const Numbering& numbering;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> paras;
        Labels expected;
    };
    const Case cases[] = {
        {"restart", restart_on, at_levels({0, 1, 1, 0, 1}), {"1.", "1.1.", "1.2.", "2.", "2.1."}},
        {"no restart", restart_off, at_levels({0, 1, 1, 0, 1}), {"1.", "1.1.", "1.2.", "2.", "2.3."}},
        // A level-1 paragraph does not restart level 2 (1 is not below restartAfter 1); level 0 does.
        {"restartAfter",
         after_level_one,
         at_levels({0, 1, 2, 1, 2, 0, 1, 2}),
         {"1.", "1.1.", "1.1.1.", "1.2.", "1.2.2.", "2.", "2.1.", "2.1.1."}},
        {"restartAfter 0 never restarts", never, at_levels({0, 1, 2, 0, 1, 2}),
         {"1.", "1.1.", "1.1.1.", "2.", "2.1.", "2.1.2."}},
        // Level 0 not counted yet shows its start value.
        {"uncounted parent", late_start, at_levels({1, 1, 0, 1}), {"3.1.", "3.2.", "3.", "3.1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(c.numbering, c.paras), c.expected);
    }
}

TEST(ListLabel, LevelsAboveEightCountAsEight)
{
    auto numbering = one_list(outline_levels(9));
    numbering.abstracts[0].levels[8] = level_of("(%9)", NumFormat::LowerRoman);
    EXPECT_EQ(labels(numbering, at_levels({12, 8, 255})), (Labels{"(i)", "(ii)", "(iii)"}));
}

TEST(ListLabel, MissingPiecesGiveNoLabelAndCountNothing)
{
    auto numbering = one_list(outline_levels(3));
    numbering.nums.push_back(Num{.id = 2, .abstractId = 99});  // definition missing
    numbering.abstracts[0].levels[1].format = NumFormat::None;

    struct Case {
        const char* name;
        std::uint32_t num;
        std::uint8_t level;
    };
    const Case cases[] = {
        {"level past the definition's levels", 1, 5},
        {"none format", 1, 1},
        {"unknown list", 7, 0},
        {"unknown definition", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListCounters counters;
        ASSERT_TRUE(list_label(counters, numbering, 1, 0));
        const ListCounters before = counters;
        EXPECT_FALSE(list_label(counters, numbering, c.num, c.level));
        EXPECT_EQ(counters.by_abstract, before.by_abstract);
        // The next paragraph continues as if the skipped one were not there.
        EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "2.");
    }
}

TEST(ListLabel, BulletShowsItsTextAndStillCounts)
{
    auto numbering = one_list(outline_levels(2));
    numbering.abstracts[0].levels[0] = bullet_level(0, U'\u2022');
    numbering.abstracts[0].levels[1].text = "%1/%2";
    ListCounters counters;
    EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "\u2022");
    EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "\u2022");
    // A bullet level shows its number as the number format gives it: nothing.
    EXPECT_EQ(list_label(counters, numbering, 1, 1)->text, "/1");
    EXPECT_EQ(list_counters_of(counters, numbering, 1), (ListCounterValues{2, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ListLabel, ListsOverOneDefinitionShareCounters)
{
    Numbering numbering = one_list(outline_levels(2));
    numbering.nums.push_back(Num{.id = 2, .abstractId = 10});
    numbering.nums.push_back(Num{.id = 3, .abstractId = 10, .startOverrides = {{0, 5}}});
    numbering.nums.push_back(Num{.id = 4, .abstractId = 10, .startOverrides = {{9, 7}, {1, 0}}});

    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> paras;
        Labels expected;
    };
    const Case cases[] = {
        {"continue", {{1, 0}, {1, 0}, {2, 0}, {1, 0}}, {"1.", "2.", "3.", "4."}},
        // Applied once, at the list's first paragraph.
        {"start override", {{1, 0}, {3, 0}, {3, 0}, {1, 0}, {3, 0}}, {"1.", "5.", "6.", "7.", "8."}},
        // A level above 8 is skipped; a start of 0 leaves the level not started.
        {"odd overrides", {{1, 0}, {1, 1}, {4, 1}}, {"1.", "1.1.", "1.1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(numbering, c.paras), c.expected);
    }
}

TEST(ListLabel, LevelOverridesApplyToTheirListOnly)
{
    Numbering numbering = one_list(outline_levels(2));
    Level roman = level_of("(%1)", NumFormat::UpperRoman, 4);
    numbering.nums.push_back(Num{.id = 2, .abstractId = 10, .levelOverrides = {{0, roman}}});
    ListCounters counters;
    auto overridden = list_label(counters, numbering, 2, 0);
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->text, "(IV)");
    EXPECT_EQ(overridden->level, roman);
    EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "5.");
    EXPECT_EQ(list_label(counters, numbering, 1, 1)->level, numbering.abstracts[0].levels[1]);
}

TEST(ListLabel, LegalNumberingShowsDecimalsExceptDecimalZero)
{
    struct Case {
        const char* name;
        NumFormat top;
        bool legal;
        std::string expected;
    };
    const Case cases[] = {
        {"legal", NumFormat::UpperRoman, true, "2.1"},
        {"not legal", NumFormat::UpperRoman, false, "II.a"},
        {"decimalZero stays", NumFormat::DecimalZero, true, "02.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Numbering numbering = one_list({level_of("%1.", c.top), level_of("%1.%2", NumFormat::LowerLetter)});
        numbering.abstracts[0].levels[1].legal = c.legal;
        EXPECT_EQ(labels(numbering, at_levels({0, 0, 1})).back(), c.expected);
    }
}

TEST(ListLabel, ExpandsTheTemplate)
{
    struct Case {
        std::string text;
        std::string expected;
    };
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
        Numbering numbering = one_list({level_of(c.text, NumFormat::Decimal, 7), level_of("%2", NumFormat::Decimal, 3)});
        EXPECT_EQ(labels(numbering, at_levels({0})), (Labels{c.expected}));
    }
}

TEST(ListLabel, WritesTheNumberInEveryFormat)
{
    for (std::size_t i = 0; i < kNumFormatCount; ++i) {
        const auto format = static_cast<NumFormat>(i);
        if (format == NumFormat::None || format == NumFormat::Bullet)
            continue;
        SCOPED_TRACE(numformat_name(format));
        for (std::uint32_t start : {1u, 4u, 27u, 1994u}) {
            Numbering numbering = one_list({level_of("[%1]", format, start)});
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

TEST(ListLabel, CounterStopsAtTheLargestNumber)
{
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    Numbering numbering = one_list({level_of("%1")});
    numbering.nums[0].startOverrides = {{0, kMax}};
    EXPECT_EQ(labels(numbering, at_levels({0, 0, 0})), (Labels{"4294967295", "4294967295", "4294967295"}));
}

TEST(ListCountersOf, ReportsTheDefinitionsCounters)
{
    Numbering numbering = one_list(outline_levels(3));
    numbering.nums.push_back(Num{.id = 2, .abstractId = 10});
    numbering.nums.push_back(Num{.id = 3, .abstractId = 99});
    ListCounters counters;
    EXPECT_EQ(list_counters_of(counters, numbering, 1), ListCounterValues{});
    ASSERT_TRUE(list_label(counters, numbering, 1, 0));
    ASSERT_TRUE(list_label(counters, numbering, 1, 2));
    EXPECT_EQ(list_counters_of(counters, numbering, 2), (ListCounterValues{1, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(list_counters_of(counters, numbering, 3));
    EXPECT_FALSE(list_counters_of(counters, numbering, 8));
}

TEST(ParseListKind, ReadsTheNamesAndSingleCharacters)
{
    using Tag = ListKind::Tag;
    struct Case {
        std::string_view name;
        std::optional<ListKind> expected;
    };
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
        SCOPED_TRACE(static_cast<std::uint32_t>(c.bullet));
        const Level level = bullet_level(2, c.bullet);
        CharProps chr;
        if (c.font)
            chr.font = OptStr(c.font);
        EXPECT_EQ(level.chr, chr);
        EXPECT_EQ(level.text, base::utf8::encode(c.bullet));
    }

    const Level level = bullet_level(2, U'\u2022');
    EXPECT_EQ(level.start, 1u);
    EXPECT_EQ(level.format, NumFormat::Bullet);
    EXPECT_EQ(level.align, ParaAlign::Left);
    EXPECT_EQ(level.indent, 108.0f);
    EXPECT_EQ(level.hanging, 18.0f);
    EXPECT_EQ(level.suffix, LevelSuffix::Tab);
    EXPECT_TRUE(level.restart);
    EXPECT_FALSE(level.restartAfter);
    EXPECT_FALSE(level.tab);
    EXPECT_FALSE(level.legal);
    EXPECT_FALSE(level.style);
    EXPECT_EQ(bullet_level(0, U'\u2022').indent, 36.0f);
}

}
}
