#include "base/utf8.h"

#include <gtest/gtest.h>

using namespace calvera::base;

TEST(Utf8, DecodesValidAndReplacesMaximalInvalidSubparts)
{
    struct Case {
        std::string_view bytes;
        char32_t scalar;
        int length;
        bool valid;
    };
    const Case cases[] = {
        {"A", U'A', 1, true},
        {"\xD8\xB9", U'\u0639', 2, true},            // Arabic ain
        {"\xE2\x82\xAC", U'\u20AC', 3, true},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
        {"\xC0\xAF", utf8::kReplacement, 1, false},  // overlong lead byte
        {"\xE0\x80\x80", utf8::kReplacement, 1, false},
        {"\xED\xA0\x80", utf8::kReplacement, 1, false},  // surrogate
        {"\xE2\x82", utf8::kReplacement, 2, false},      // truncated
        {"\xF4\x90\x80\x80", utf8::kReplacement, 1, false},  // beyond U+10FFFF
        {"\x80", utf8::kReplacement, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        auto d = utf8::decode(c.bytes, 0);
        EXPECT_EQ(d.scalar, c.scalar);
        EXPECT_EQ(d.length, c.length);
        EXPECT_EQ(d.valid, c.valid);
    }
}

TEST(Utf8, LossyDecodingAndValidity)
{
    EXPECT_TRUE(utf8::is_valid("abc \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A"));
    EXPECT_EQ(utf8::first_invalid("ab\xFF" "c"), 2u);
    EXPECT_EQ(utf8::decode_lossy("a\xFF" "b\xE2\x82"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Utf8, BoundariesCountsAndPrefixes)
{
    const std::string text = "a\xD8\xB9\xF0\x9F\x98\x80z";  // a, ain, emoji, z
    EXPECT_TRUE(utf8::is_char_boundary(text, 0));
    EXPECT_TRUE(utf8::is_char_boundary(text, 1));
    EXPECT_FALSE(utf8::is_char_boundary(text, 2));
    EXPECT_TRUE(utf8::is_char_boundary(text, 3));
    EXPECT_FALSE(utf8::is_char_boundary(text, 5));
    EXPECT_TRUE(utf8::is_char_boundary(text, text.size()));
    EXPECT_FALSE(utf8::is_char_boundary(text, text.size() + 1));
    EXPECT_EQ(utf8::scalar_count(text), 4u);
    EXPECT_EQ(utf8::take_chars(text, 3), text.substr(0, 7));
    EXPECT_EQ(utf8::take_chars(text, 99), text);
    EXPECT_EQ(utf8::next_boundary(text, 3), 7u);
    EXPECT_EQ(utf8::prev_boundary(text, 7), 3u);
    EXPECT_EQ(utf8::floor_boundary(text, 5), 3u);
}

TEST(TextHelpers, AsciiCaseAndUnicodeTrim)
{
    EXPECT_TRUE(equals_ignore_ascii_case("Content-Type", "content-TYPE"));
    EXPECT_FALSE(equals_ignore_ascii_case("\xC3\x89", "\xC3\xA9"));  // only ASCII folds
    EXPECT_EQ(to_ascii_lower("DocX"), "docx");
    EXPECT_EQ(trim_whitespace("\xE3\x80\x80 \tword\xC2\xA0\n"), "word");  // ideographic and no-break spaces
    EXPECT_EQ(trim_whitespace("   "), "");
}
