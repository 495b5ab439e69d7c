#include "doc/text/char_class.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera::doc;

TEST(WordCharClass, KeepsArabicMarksAndJoinersInTheWord)
{
    struct Case {
        char32_t c;
        bool word;
    };
    const Case cases[] = {
        {U'a', true},      {U'Z', true},     {U'7', true},      {U'é', true},     {U'ب', true},
        {0x064E, true},    // fatha
        {0x0640, true},    // tatweel
        {0x0670, true},    // superscript alef
        {0x200C, true},    {0x200D, true},   {U'\'', true},     {U'_', true},
        {0x0615, true},    // Quranic small high tah
        {0x06E1, true},    {0x08F0, true},   {0x0301, true},    // combining acute
        {U'²', true},      // numeric (No) above U+00B2
        {U'٣', true},      // Arabic-Indic digit three
        {U'Ⅻ', true},      // letter number
        {U'ª', true},      // alphabetic at U+00AA
        {U'-', false},     {U' ', false},    {U'.', false},     {0x060C, false},  // Arabic comma
        {0x061B, false},   // Arabic semicolon
        {U'¹', true},      // superscript one, U+00B9
        {0x00A0, false},   {U'€', false},    {0x06DD, false},   // end of ayah, not in a mark range
        {0x200E, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c.c));
        EXPECT_EQ(word_char_class(c.c), c.word);
    }
}

TEST(FirstStrongCharClass, JudgesByTheFirstStrongCharacter)
{
    struct Case {
        std::string text;
        bool rtl;
    };
    const Case cases[] = {
        {"123 مرحبا", true},
        {"abc مرحبا", false},
        {"\u200Fabc", true},
        {"\u200Eمرحبا", false},
        {"123", false},
        {"", false},
        {"\u202Bשלום", true},         // embedding controls are skipped, the Hebrew decides
        {"\u064E\u0628", true},       // a leading mark is skipped
        {"(« ܐ", true},                // Syriac
        {"\xEF\xAD\x90", true},       // U+FB50, Arabic presentation form
        {"\xF0\x9E\xA4\x80", true},   // U+1E900, Adlam
        {"\xFF\xFE" "b", false},      // invalid bytes are skipped, then the Latin letter decides
        {"Ωمرحبا", false},            // Greek is strong left to right
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(first_strong_char_class(c.text), c.rtl);
    }
}
