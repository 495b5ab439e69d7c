/*
 * Checks the names of the number formats and the text each format gives for a list number. The
 * tests for format_list_number are tables of Case rows run through check, grouped by how the text
 * is built: repeated signs, words, digit by digit, fixed sequences and counting systems. A format
 * meets a number it cannot spell in one of three ways, namely a cap, an empty text or plain
 * decimal digits, and the rows pin down which one applies. The last test runs every format over a
 * few extreme numbers.
 */
#include "doc/lists/number_format.h"
#include "doc/model_fields.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::doc {
namespace {

// Concatenates whole pieces, not characters, so it also serves for signs that take several bytes
// in UTF-8.
std::string repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

TEST(NumFormat, NamesRoundTripInValueOrder)
{
    // The cast relies on format values running from 0 to kNumFormatCount - 1 without gaps. An
    // unknown name reads as Decimal, so a name missing from the lookup fails here for any format
    // but Decimal itself.
    for (std::size_t i = 0; i < kNumFormatCount; ++i) {
        const auto format = static_cast<NumFormat>(i);
        SCOPED_TRACE(numformat_name(format));
        EXPECT_EQ(numformat_from_name(numformat_name(format)), format);
    }
    EXPECT_EQ(numformat_name(NumFormat::Decimal), "decimal");
    EXPECT_EQ(numformat_name(NumFormat::JapaneseDigitalTenThousand), "japaneseDigitalTenThousand");
    EXPECT_EQ(numformat_name(NumFormat::DecimalEnclosedCircle), "decimalEnclosedCircle");
    EXPECT_EQ(numformat_name(NumFormat::KoreanCounting), "koreanCounting");
    EXPECT_EQ(numformat_name(NumFormat::DollarText), "dollarText");
    // Pins the numeric value, so that inserting or moving an enumerator ahead of it is noticed.
    EXPECT_EQ(static_cast<int>(NumFormat::DollarText), 61);
}

TEST(NumFormat, UnknownNamesReadAsDecimal)
{
    // Names must match exactly: upper and lower case differ, and a trailing space is not trimmed.
    for (const std::string_view name : {"Decimal", "", "lowerroman", "bogus", "decimal "}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(numformat_from_name(name), NumFormat::Decimal);
    }
}

struct Case {
    NumFormat format;
    std::uint32_t n;
    // Owns its text, because some rows build it with repeat and a view of that temporary would
    // dangle.
    std::string text;
};

void check(const Case& c)
{
    // Names the format and the number, as a mismatch of texts alone would not tell which row
    // failed.
    SCOPED_TRACE(std::string(numformat_name(c.format)) + " " + std::to_string(c.n));
    EXPECT_EQ(format_list_number(c.format, c.n), c.text);
}

TEST(FormatListNumber, WesternFormats)
{
    using F = NumFormat;
    const Case cases[] = {
        {F::Decimal, 0, "0"},
        {F::Decimal, 4294967295u, "4294967295"},
        {F::Hex, 255, "255"},  // kept for files, written in decimal
        {F::ArabicAbjad, 12, "12"},
        {F::DollarText, 7, "7"},
        {F::DecimalZero, 0, "00"},
        {F::DecimalZero, 7, "07"},
        {F::DecimalZero, 123, "123"},
        {F::NumberInDash, 5, "- 5 -"},
        {F::Ordinal, 0, "0th"},
        {F::Ordinal, 1, "1st"},
        {F::Ordinal, 2, "2nd"},
        {F::Ordinal, 3, "3rd"},
        {F::Ordinal, 4, "4th"},
        {F::Ordinal, 11, "11th"},
        {F::Ordinal, 12, "12th"},
        {F::Ordinal, 13, "13th"},
        {F::Ordinal, 21, "21st"},
        {F::Ordinal, 22, "22nd"},
        {F::Ordinal, 23, "23rd"},
        {F::Ordinal, 111, "111th"},
        {F::Ordinal, 112, "112th"},
        {F::LowerRoman, 0, ""},
        {F::LowerRoman, 4, "iv"},
        {F::LowerRoman, 1994, "mcmxciv"},
        {F::UpperRoman, 3999, "MMMCMXCIX"},
        {F::LowerRoman, 4294967295u, repeat("m", 50)},
        {F::UpperRoman, 50001, repeat("M", 50)},
        {F::LowerLetter, 0, ""},
        {F::LowerLetter, 1, "a"},
        {F::LowerLetter, 26, "z"},
        {F::LowerLetter, 27, "aa"},
        {F::LowerLetter, 52, "zz"},
        {F::LowerLetter, 53, "aaa"},
        {F::LowerLetter, 1000, repeat("z", 30)},
        {F::UpperLetter, 28, "BB"},
        {F::UpperLetter, 0, ""},
        {F::RussianLower, 0, ""},
        {F::RussianLower, 1, "а"},
        {F::RussianLower, 10, "к"},  // й is skipped
        {F::RussianLower, 29, "я"},
        {F::RussianLower, 30, "аа"},
        {F::RussianUpper, 31, "ББ"},
        {F::RussianUpper, 100000, repeat("Я", 30)},
        {F::Chicago, 0, ""},
        {F::Chicago, 1, "*"},
        {F::Chicago, 2, "†"},
        {F::Chicago, 3, "‡"},
        {F::Chicago, 4, "§"},
        {F::Chicago, 5, "**"},
        {F::Chicago, 40, repeat("§", 10)},
        {F::Chicago, 1000, repeat("§", 10)},
        {F::Bullet, 3, ""},
        {F::None, 3, ""},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(FormatListNumber, EnglishWords)
{
    using F = NumFormat;
    // Only the last word takes the ordinal form, as in Twenty-First or One Hundred Ninetieth.
    // Hyphens join tens and units, and no "and" is written. Numbers above 999999 are written as
    // 999999, so 1234567 gives the same words as that limit.
    const Case cases[] = {
        {F::CardinalText, 0, "Zero"},
        {F::OrdinalText, 0, "Zeroth"},
        {F::CardinalText, 1, "One"},
        {F::OrdinalText, 1, "First"},
        {F::OrdinalText, 2, "Second"},
        {F::OrdinalText, 3, "Third"},
        {F::OrdinalText, 4, "Fourth"},
        {F::OrdinalText, 5, "Fifth"},
        {F::OrdinalText, 8, "Eighth"},
        {F::OrdinalText, 9, "Ninth"},
        {F::OrdinalText, 12, "Twelfth"},
        {F::OrdinalText, 20, "Twentieth"},
        {F::CardinalText, 21, "Twenty-One"},
        {F::OrdinalText, 21, "Twenty-First"},
        {F::CardinalText, 100, "One Hundred"},
        {F::OrdinalText, 100, "One Hundredth"},
        {F::CardinalText, 115, "One Hundred Fifteen"},
        {F::OrdinalText, 190, "One Hundred Ninetieth"},
        {F::CardinalText, 1000, "One Thousand"},
        {F::OrdinalText, 2003, "Two Thousand Third"},
        {F::CardinalText, 999999, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine"},
        {F::CardinalText, 1234567, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Nine"},
        {F::OrdinalText, 1234567, "Nine Hundred Ninety-Nine Thousand Nine Hundred Ninety-Ninth"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(FormatListNumber, DigitAndEnclosedFormats)
{
    using F = NumFormat;
    // The first six rows replace decimal digits one by one, so 10 becomes one and zero, not a sign
    // for ten. The enclosed signs exist as single characters for a short range, up to 20 or up to
    // 10 depending on the format. Zero and numbers above the range fall back to plain digits.
    const Case cases[] = {
        {F::DecimalFullWidth, 109, "１０９"},
        {F::DecimalFullWidth2, 0, "０"},
        {F::IdeographDigital, 2025, "二〇二五"},
        {F::TaiwaneseDigital, 10, "一〇"},
        {F::KoreanDigital2, 7, "七"},
        {F::KoreanDigital, 305, "삼영오"},
        {F::DecimalEnclosedCircle, 1, "①"},
        {F::DecimalEnclosedCircle, 20, "⑳"},
        {F::DecimalEnclosedCircle, 21, "21"},
        {F::DecimalEnclosedCircle, 0, "0"},
        {F::DecimalEnclosedFullstop, 1, "⒈"},
        {F::DecimalEnclosedFullstop, 20, "⒛"},
        {F::DecimalEnclosedParen, 1, "⑴"},
        {F::DecimalEnclosedParen, 20, "⒇"},
        {F::DecimalEnclosedCircleChinese, 10, "⑩"},
        {F::DecimalEnclosedCircleChinese, 11, "11"},
        {F::IdeographEnclosedCircle, 1, "㊀"},
        {F::IdeographEnclosedCircle, 10, "㊉"},
        {F::IdeographEnclosedCircle, 11, "11"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(FormatListNumber, CharacterSequences)
{
    using F = NumFormat;
    // These sequences do not start again at the end as the letters do: one past the last item
    // gives plain digits, and so does 0. The traditional zodiac pairs a list of 10 with a list of
    // 12, each advancing by one. Number 11 takes item 1 of the first and item 11 of the second,
    // and the pairs run out at 60. KoreanLegal joins a word for the tens and one for the units, up
    // to 99.
    const Case cases[] = {
        {F::IdeographTraditional, 0, "0"},
        {F::IdeographTraditional, 1, "甲"},
        {F::IdeographTraditional, 10, "癸"},
        {F::IdeographTraditional, 11, "11"},
        {F::IdeographZodiac, 12, "亥"},
        {F::IdeographZodiac, 13, "13"},
        {F::IdeographZodiacTraditional, 1, "甲子"},
        {F::IdeographZodiacTraditional, 2, "乙丑"},
        {F::IdeographZodiacTraditional, 11, "甲戌"},
        {F::IdeographZodiacTraditional, 60, "癸亥"},
        {F::IdeographZodiacTraditional, 61, "61"},
        {F::IdeographZodiacTraditional, 0, "0"},
        {F::Aiueo, 0, "0"},
        {F::Aiueo, 1, "ｱ"},
        {F::Aiueo, 46, "ﾝ"},
        {F::Aiueo, 47, "47"},
        {F::AiueoFullWidth, 46, "ン"},
        {F::Iroha, 1, "ｲ"},
        {F::Iroha, 47, "ｽ"},
        {F::Iroha, 48, "48"},
        {F::IrohaFullWidth, 47, "ス"},
        {F::Ganada, 0, "0"},
        {F::Ganada, 14, "하"},
        {F::Ganada, 15, "15"},
        {F::Chosung, 1, "ㄱ"},
        {F::Chosung, 14, "ㅎ"},
        {F::Chosung, 15, "15"},
        {F::KoreanLegal, 1, "하나"},
        {F::KoreanLegal, 10, "열"},
        {F::KoreanLegal, 21, "스물하나"},
        {F::KoreanLegal, 99, "아흔아홉"},
        {F::KoreanLegal, 100, "100"},
        {F::KoreanLegal, 0, "0"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(FormatListNumber, CountingSystems)
{
    using F = NumFormat;
    // JapaneseCounting leaves out the one before ten, hundred and thousand but keeps it before a
    // group mark. The legal forms write it everywhere shown here. The Chinese thousand formats put
    // a single zero sign where places are skipped, as in 101 and 10001. ChineseCounting and
    // TaiwaneseCounting use words below 100 and single digits from there on.
    // JapaneseDigitalTenThousand writes groups of four digits: the leading group drops its zeros,
    // and the later ones keep all four, even when they are all zero.
    const Case cases[] = {
        {F::JapaneseCounting, 0, "〇"},
        {F::JapaneseCounting, 11, "十一"},
        {F::JapaneseCounting, 111, "百十一"},
        {F::JapaneseCounting, 1111, "千百十一"},
        {F::JapaneseCounting, 2024, "二千二十四"},
        {F::JapaneseCounting, 10000, "一万"},  // the group mark keeps its digit
        {F::JapaneseCounting, 100000001, "一億一"},
        {F::JapaneseLegal, 10, "壱拾"},
        {F::JapaneseLegal, 1000, "壱阡"},
        {F::KoreanCounting, 11, "십일"},
        {F::KoreanCounting, 0, "〇"},
        {F::ChineseCountingThousand, 0, "零"},
        {F::ChineseCountingThousand, 10, "十"},
        {F::ChineseCountingThousand, 110, "一百一十"},
        {F::ChineseCountingThousand, 101, "一百零一"},
        {F::ChineseCountingThousand, 10001, "一万零一"},
        {F::ChineseCountingThousand, 100000000, "一亿"},
        {F::ChineseCountingThousand, 100010000, "一亿零一万"},
        {F::ChineseLegalSimplified, 10, "壹拾"},
        {F::ChineseLegalSimplified, 0, "零"},
        {F::IdeographLegalTraditional, 10, "壹拾"},
        {F::IdeographLegalTraditional, 205, "貳佰零伍"},
        {F::TaiwaneseCountingThousand, 20000, "二萬"},
        {F::ChineseCounting, 99, "九十九"},
        {F::ChineseCounting, 100, "一〇〇"},
        {F::ChineseCounting, 0, "零"},
        {F::TaiwaneseCounting, 15, "十五"},
        {F::TaiwaneseCounting, 123, "一二三"},
        {F::JapaneseDigitalTenThousand, 0, "〇"},
        {F::JapaneseDigitalTenThousand, 5, "五"},
        {F::JapaneseDigitalTenThousand, 10005, "一万〇〇〇五"},
        {F::JapaneseDigitalTenThousand, 123456789, "一億二三四五万六七八九"},
        {F::JapaneseDigitalTenThousand, 100000000, "一億〇〇〇〇万〇〇〇〇"},
    };
    for (const auto& c : cases)
        check(c);
}

// Formats that write digits for what they cannot spell must never lose the number.
TEST(FormatListNumber, LargestNumberInEveryFormatIsValidUtf8)
{
    for (std::size_t i = 0; i < kNumFormatCount; ++i) {
        const auto format = static_cast<NumFormat>(i);
        SCOPED_TRACE(numformat_name(format));
        // 99 and 100 lie on either side of the limit of several formats, and the last value is the
        // largest 32-bit number. An empty text counts as valid, so this loop checks the encoding
        // and not the content.
        for (const std::uint32_t n : {0u, 1u, 99u, 100u, 4294967295u})
            EXPECT_TRUE(base::utf8::is_valid(format_list_number(format, n)));
    }
    // 4294967295 splits into the groups 42, 9496 and 7295, so each group mark appears once and no
    // place is skipped.
    EXPECT_EQ(format_list_number(NumFormat::JapaneseCounting, 4294967295u), "四十二億九千四百九十六万七千二百九十五");
    EXPECT_EQ(format_list_number(NumFormat::ChineseCountingThousand, 4294967295u), "四十二亿九千四百九十六万七千二百九十五");
}

}
}
