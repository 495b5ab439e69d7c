/*
 * Checks the parsing of field instructions, level ranges and small numbers, and the rendering of
 * date pictures. Instruction text is split into a name, arguments and switches; a date field's
 * picture is looked up by its switch and is what the formatter takes as its pattern. The cases are
 * tables of input and expected result, weighted towards malformed input, which the instruction
 * parser reads as far as it can while the number parsers return nothing.
 */
#include "doc/field_instruction.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

// A missing argument and an empty one are different results, so the argument is optional.
FieldSwitch sw(char32_t letter, std::optional<std::string> arg = std::nullopt) { return {letter, std::move(arg)}; }

TEST(FieldInstruction, SplitsNameArgumentsAndSwitches)
{
    struct Case {
        std::string_view text;
        FieldInstruction expected;
    };
    // Names and switch letters are case-folded, and no-break and ideographic spaces separate
    // words. Inside quotes a backslash escapes only a quote or another backslash, so "\d" keeps
    // both characters. A backslash in the middle of a word starts no switch, and one standing
    // alone is an argument. A quote ends the word before it, and an unclosed one runs to the end.
    const Case cases[] = {
        {"", {}},
        {" \t\u00A0 ", {}},
        {R"(TOC \o "1-3" \h \z \u)", {"TOC", {}, {sw('o', "1-3"), sw('h'), sw('z'), sw('u')}}},
        {R"(XE "Paris, museums" \t "See also x")", {"XE", {"Paris, museums"}, {sw('t', "See also x")}}},
        {R"(SEQ Figure \* ARABIC \s 1)", {"SEQ", {"Figure"}, {sw('*', "ARABIC"), sw('s', "1")}}},
        {R"(REF "a\\b\"c\d")", {"REF", {R"(a\b"c\d)"}, {}}},
        {R"(DATE \@ ")", {"DATE", {}, {sw('@', "")}}},
        {R"(X \t "\quoted")", {"X", {}, {sw('t', R"(\quoted)")}}},
        {"toc\u3000\\H\u00A0x", {"TOC", {}, {sw('h', "x")}}},
        {"=SUM(A1:A2)", {"SUM(A1:A2)", {}, {}}},
        {R"(XE\hx "t")", {"XE\\HX", {"t"}, {}}},
        {R"(A \b \ c)", {"A", {"\\", "c"}, {sw('b')}}},
        {R"(A "unclosed)", {"A", {"unclosed"}, {}}},
        {R"(A b"c")", {"A", {"b", "c"}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_field_instruction(c.text), c.expected);
    }
}

TEST(FieldInstruction, ReadsLevelRangesAndSmallNumbers)
{
    using Range = std::optional<std::pair<std::uint8_t, std::uint8_t>>;
    // Reversed bounds are swapped and the result is clamped to 1 to 9, so "0-12" gives 1 to 9.
    // Clamping comes after parsing: 256 does not fit in eight bits and fails the whole range.
    // Anything after a second hyphen is ignored.
    const std::pair<std::string_view, Range> cases[] = {
        {"1-3", Range({1, 3})}, {"5-2", Range({2, 5})}, {"4", Range({4, 4})},  {"0-12", Range({1, 9})},
        {" 2 - 3 ", Range({2, 3})}, {"+2-3", Range({2, 3})}, {"-3", std::nullopt}, {"1-x", std::nullopt},
        {"", std::nullopt},        {"1-256", std::nullopt}, {"1-2-7", Range({1, 2})},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(parse_level_range(text), expected);
    }
    EXPECT_EQ(parse_small_number("007"), std::optional<std::uint8_t>(7));
    EXPECT_EQ(parse_small_number("+3"), std::optional<std::uint8_t>(3));
    EXPECT_EQ(parse_small_number("+"), std::nullopt);
    EXPECT_EQ(parse_small_number("-1"), std::nullopt);
    EXPECT_EQ(parse_small_number("256"), std::nullopt);
}

TEST(FieldInstruction, FindsTheDatePicture)
{
    EXPECT_EQ(date_picture_switch(R"(DATE \@ "dd MMMM yyyy")"), std::optional<std::string>("dd MMMM yyyy"));
    // Without quotes the picture ends at the first space, so the switch that follows stays out of
    // it.
    EXPECT_EQ(date_picture_switch(R"(DATE \@   HH:mm \* MERGEFORMAT)"), std::optional<std::string>("HH:mm"));
    EXPECT_EQ(date_picture_switch(R"(DATE \@)"), std::nullopt);
    // An empty picture counts as none, though the parser itself reports an empty argument.
    EXPECT_EQ(date_picture_switch(R"(DATE \@ "")"), std::nullopt);
    EXPECT_EQ(date_picture_switch("DATE"), std::nullopt);
    EXPECT_EQ(date_picture_switch(R"(DATE \@ "open)"), std::optional<std::string>("open"));
}

TEST(FieldInstruction, RendersDatePictures)
{
    // 2026-12-16 23:05:09 UTC, a Wednesday.
    const DateParts moment = date_parts_from_unix(1797462309);
    ASSERT_EQ(moment.year, 2026);
    ASSERT_EQ(moment.month, 12U);
    ASSERT_EQ(moment.day, 16U);
    // Letters outside the known codes are copied. In "Day D" the "D" stays, "a" gives PM and "y"
    // gives 26, hence "DPM26 D".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"M/d/yyyy", "12/16/2026"},   {"MMMM d, yyyy", "December 16, 2026"}, {"dddd", "Wednesday"},
        {"ddd MMM yy", "Wed Dec 26"}, {"h:mm am/pm", "11:05 PM"},           {"HH:mm:ss", "23:05:09"},
        {"hh", "11"},                 {"yyyyy", "2026"},                    {"y", "26"},
        {"Day D", "DPM26 D"},         {"h:mm AM/Pm", "11:05 PM"},           {"", ""},
    };
    for (const auto& [pattern, text] : cases) {
        SCOPED_TRACE(std::string(pattern));
        EXPECT_EQ(format_date_pattern(pattern, moment), text);
    }
    // Sets only the time, on the epoch's day, for the twelve-hour edge cases: hours 0 and 12 both
    // print as 12.
    const auto at = [](std::uint32_t hour, std::uint32_t minute) {
        DateParts d = date_parts_from_unix(0);
        d.hour = hour;
        d.minute = minute;
        return d;
    };
    EXPECT_EQ(format_date_pattern("h a", at(0, 30)), "12 AM");
    EXPECT_EQ(format_date_pattern("h A", at(12, 0)), "12 PM");
    // "hh" adds no leading zero, while "HH" does.
    EXPECT_EQ(format_date_pattern("hh HH", at(9, 5)), "9 09");
    EXPECT_EQ(format_date_pattern("dddd yyyy-MM-dd", date_parts_from_unix(0)), "Thursday 1970-01-01");
    // 2000 is divisible by 400, so it has a February 29 despite being a century year.
    EXPECT_EQ(format_date_pattern("yyyy-MM-dd", date_parts_from_unix(951782400)), "2000-02-29");
    // Times before 1970 must round down to the day: -5 is day -1 plus 86395 seconds, not day 0.
    EXPECT_EQ(format_date_pattern("yyyy-MM-dd HH:mm:ss dddd", date_parts_from_unix(-5)), "1969-12-31 23:59:55 Wednesday");
}

}
}
