#include "base/arabic_letters.h"
#include "base/utf8.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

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

TEST(Utf8, ScalarsAndBack)
{
    // "Жёлтый" and an Arabic letter with its mark go through unchanged; a truncated sequence and a
    // stray continuation byte each become one U+FFFD, as the decoder gives them.
    const std::string text = "\xd0\x96\xd1\x91\xd0\xbb \xd8\xa8\xd9\x8e";
    const std::u32string scalars = utf8::to_u32(text);
    EXPECT_EQ(scalars, (std::u32string{0x416, 0x451, 0x43B, U' ', 0x628, 0x64E}));
    EXPECT_EQ(utf8::from_u32(scalars), text);
    EXPECT_EQ(utf8::to_u32("a\xe2\x82" "b\x80"), (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD}));
    EXPECT_EQ(utf8::from_u32(utf8::to_u32("a\xe2\x82")), "a\xef\xbf\xbd");
    EXPECT_TRUE(utf8::to_u32("").empty());
}

TEST(Utf8, FromUtf16WritesWhatIcuWrites)
{
    // Units from ICU strings are turned into UTF-8 without ICU's sink: the result must stay ICU's,
    // unpaired surrogates (high at the end, high before a non-low, a lone low) included.
    const std::u16string cases[] = {
        u"", u"plain", u"\u00e9\u0416\u0628\u064e", u"\U0001F600 pair", {0xD83D}, {u'a', 0xD83D, u'b'},
        {0xDE00, u'a'}, {0xDE00, 0xD83D}, {0xD83D, 0xD83D, 0xDE00}, {0xFFFF, 0xE000, 0x7FF, 0x800},
    };
    for (const std::u16string& units : cases) {
        std::string expected;
        icu::UnicodeString(units.data(), static_cast<std::int32_t>(units.size())).toUTF8String(expected);
        EXPECT_EQ(utf8::from_utf16(units), expected) << units.size();
    }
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

// ASCII bytes and encoded characters at both ends, including bytes that are not valid UTF-8:
// a malformed sequence is never white space and stops the trim on its side.
TEST(TextHelpers, TrimWhitespaceCases)
{
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    const Case cases[] = {
        {"", ""},
        {"word", "word"},
        {" \t\n\v\f\rword", "word"},
        {"word \t\n\v\f\r", "word"},
        {" a b ", "a b"},
        {"\x1Fword\x1C", "\x1Fword\x1C"},  // control characters that are not white space
        {"\xC2\x85word\xC2\xA0", "word"},  // next line, no-break space
        {"\xE1\x9A\x80word\xE2\x80\x80", "word"},  // ogham space mark, en quad
        {"\xE2\x80\x8Aword\xE2\x80\xA8", "word"},  // hair space, line separator
        {"\xE2\x80\xA9word\xE2\x80\xAF", "word"},  // paragraph separator, narrow no-break space
        {"\xE2\x81\x9Fword\xE3\x80\x80", "word"},  // medium mathematical space, ideographic space
        {" \xE3\x80\x80\t\xC2\xA0 ", ""},
        {"\xE2\x80\x8Bword\xE2\x80\x8B", "\xE2\x80\x8Bword\xE2\x80\x8B"},  // zero width space is not
        {"\xEF\xBB\xBFword\xEF\xBB\xBF", "\xEF\xBB\xBFword\xEF\xBB\xBF"},  // nor the byte order mark
        {"\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 ", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"},
        {" \x80word \xFF ", "\x80word \xFF"},  // stray continuation, impossible byte
        {"\xC0\xA0word\xC0\xA0", "\xC0\xA0word\xC0\xA0"},  // overlong space
        {"word \xC2", "word \xC2"},  // truncated sequence at the end
        {"word\xC2 ", "word\xC2"},
        {"\xA0 ", "\xA0"},
        {" \xA0", "\xA0"},
        {"\xA0\xC2\xA0", "\xA0"},
        {"\xE3\x80 word", "\xE3\x80 word"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trim_whitespace(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
}

TEST(TextHelpers, ArabicLettersMakeTextRightToLeft)
{
    EXPECT_TRUE(has_arabic_letter("\u0643\u062a\u0627\u0628"));       // كتاب
    EXPECT_TRUE(has_arabic_letter("word \u067e"));                    // a letter past U+0671
    EXPECT_FALSE(has_arabic_letter("\u0661\u0662\u0663\u060c"));      // Arabic digits and a comma
    EXPECT_FALSE(has_arabic_letter("plain"));
    EXPECT_FALSE(has_arabic_letter(""));
}
