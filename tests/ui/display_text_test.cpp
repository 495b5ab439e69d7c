#include "ui/i18n/display_text.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

using namespace calvera::ui;

TEST(LabelBreakSpace, PicksTheSpaceNearestHalfTheCharacters)
{
    struct Case {
        std::string_view label;
        std::optional<std::string_view> before;  // the text before the chosen space
    };
    const Case cases[] = {
        // 23 characters, target 11: after "Table" (12 before it) beats after "of" (15) and after "Insert" (6).
        {"Insert Table of Figures", "Insert Table"},
        // 9 characters, target 4: spaces with 3 and 5 characters before them are equally near; the first wins.
        {"abc d efg", "abc"},
        {"Paragraph", std::nullopt},
        {"", std::nullopt},
        {" lead", ""},
        // Characters, not bytes: 12 characters, target 6, so the space after "abc" (7 before it); counting
        // the two-byte Arabic letters as bytes would pick the first space instead.
        {"\xD8\xAA\xD8\xA8\xD8\xB9 abc defg", "\xD8\xAA\xD8\xA8\xD8\xB9 abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<std::size_t> at = label_break_space(c.label);
        ASSERT_EQ(at.has_value(), c.before.has_value());
        if (at) {
            EXPECT_EQ(c.label.substr(0, *at), *c.before);
            EXPECT_EQ(c.label[*at], ' ');
        }
    }
}

TEST(FormatNumberList, WritesWholeValuesWithoutAFraction)
{
    const std::array<float, 8> sizes = {8, 10.5f, 72, -0.5f, 0, 1638.4f, 0.1f, 123456789.0f};
    const std::vector<std::string> expected = {"8", "10.5", "72", "-0.5", "0", "1638.4", "0.1", "123456792"};
    EXPECT_EQ(format_number_list(sizes), expected);
    EXPECT_TRUE(format_number_list({}).empty());
}

TEST(IconGlyphsAsBullets, ReplacesOnlyThePrivateUseArea)
{
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"\xEF\x82\xB7 item", "\xE2\x80\xA2 item"},                  // U+F0B7, a Symbol-font bullet
        {"\xEE\x80\x80\xEF\xA3\xBF", "\xE2\x80\xA2\xE2\x80\xA2"},   // both ends of the area
        {"\xED\x9F\xBF\xEF\xA4\x80", "\xED\x9F\xBF\xEF\xA4\x80"},   // U+D7FF and U+F900 stay
        {"1.", "1."},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(icon_glyphs_as_bullets(c.text), c.expected);
    }
}

TEST(PlaceholderTokens, NumbersEachNameFromTheStart)
{
    const std::array<std::string_view, 2> names = {"n", "name"};
    const std::vector<PlaceholderToken> expected = {{"{n}", "Slot3"}, {"{name}", "Slot4"}};
    EXPECT_EQ(placeholder_tokens(names, "Slot", 3), expected);
    EXPECT_TRUE(placeholder_tokens({}, "Slot", 0).empty());
}
