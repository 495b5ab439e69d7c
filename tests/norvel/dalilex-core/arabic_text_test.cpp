#include "engines/dalilex-core/text/arabic_text.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace calvera::dalilex::text;

std::string u8(std::u32string_view chars) { return from_chars(chars); }

TEST(ArabicMarks, EveryRowOfTheMarkSetAndItsClasses)
{
    struct Range {
        char32_t first;
        char32_t last;
        bool mark;
    };
    // The whole neighbourhood of the Arabic block, so that the gaps are checked as well as the ranges.
    const Range ranges[] = {
        {0x0600, 0x060F, false}, {0x0610, 0x061A, true},  {0x061B, 0x064A, false}, {0x064B, 0x065F, true},
        {0x0660, 0x066F, false}, {0x0670, 0x0670, true},  {0x0671, 0x06D5, false}, {0x06D6, 0x06DC, true},
        {0x06DD, 0x06DE, false}, {0x06DF, 0x06E4, true},  {0x06E5, 0x06E6, false}, {0x06E7, 0x06E8, true},
        {0x06E9, 0x06E9, false}, {0x06EA, 0x06ED, true},  {0x06EE, 0x06FF, false}, {0x08D3, 0x08FF, false},
    };
    for (const auto& r : ranges) {
        for (char32_t c = r.first; c <= r.last; ++c) {
            SCOPED_TRACE(static_cast<unsigned>(c));
            EXPECT_EQ(is_arabic_mark(c), r.mark);
        }
    }
    EXPECT_FALSE(is_arabic_mark(kTatweel));
    EXPECT_FALSE(is_arabic_mark(0x0301));

    const std::pair<char32_t, unsigned> classes[] = {
        {0x064B, 27}, {0x064C, 28}, {0x064D, 29}, {0x064E, 30}, {0x0618, 30}, {0x064F, 31}, {0x0619, 31},
        {0x0650, 32}, {0x061A, 32}, {0x0651, 33}, {0x0652, 34}, {0x0670, 35}, {0x0655, 220}, {0x0656, 220},
        {0x065C, 220}, {0x065F, 220}, {0x06E3, 220}, {0x06EA, 220}, {0x06ED, 220}, {0x0610, 230}, {0x0617, 230},
        {0x0653, 230}, {0x0654, 230}, {0x0657, 230}, {0x065B, 230}, {0x065D, 230}, {0x065E, 230}, {0x06D6, 230},
        {0x06DC, 230}, {0x06DF, 230}, {0x06E2, 230}, {0x06E4, 230}, {0x06E7, 230}, {0x06E8, 230}, {0x06EB, 230},
        {0x06EC, 230}, {0x0301, 0},  {0x0627, 0},  {0x0640, 0},  {0x06DD, 0},  {0x08F0, 0},  {U'a', 0},
    };
    for (const auto& [c, cls] : classes) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(arabic_combining_class(c), cls);
    }
    // Every mark of the set has a non-zero class, and nothing outside it has one.
    for (char32_t c = 0x0600; c <= 0x06FF; ++c)
        EXPECT_EQ(arabic_combining_class(c) != 0, is_arabic_mark(c)) << static_cast<unsigned>(c);
}

TEST(ArabicText, StripDiacritics)
{
    const std::pair<std::u32string_view, std::u32string_view> cases[] = {
        {U"", U""},
        {U"كَتَبَ", U"كتب"},
        {U"\u064E\u0651\u0652", U""},
        {U"ك\u0640ت\u06E5\u06E6\u06E9\u06DD\u06DE", U"ك\u0640ت\u06E5\u06E6\u06E9\u06DD\u06DE"},
        {U"caf\u00E9 123", U"caf\u00E9 123"},
        {U"ب\u0610\u061A\u0670\u06D6\u06ED\u08F0", U"ب\u08F0"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(strip_diacritics(u8(in)), u8(out)) << u8(in);
}

TEST(ArabicText, NormalizeArabicMarks)
{
    const std::pair<std::u32string_view, std::u32string_view> cases[] = {
        {U"", U""},
        {U"\u0627\u0654", U"\u0623"},
        {U"\u0627\u0653", U"\u0622"},
        {U"\u0627\u0655", U"\u0625"},
        {U"\u064A\u0654", U"\u0626"},
        {U"\u0648\u0654", U"\u0624"},
        {U"\u06D2\u0654", U"\u06D3"},
        {U"\u06D5\u0654", U"\u06C0"},
        {U"\u06C1\u0654", U"\u06C2"},
        {U"\u0649\u0654", U"\u0649\u0654"},  // no composite for alef maqsura
        {U"\u0627\u064E\u0654", U"\u0623\u064E"},
        {U"\u0628\u0651\u064E", U"\u0628\u064E\u0651"},
        {U"\u0628\u0653\u0654", U"\u0628\u0653\u0654"},  // equal classes keep their order
        {U"\u0627\u0653\u0654", U"\u0622\u0654"},
        {U"\u0651\u064E\u0628", U"\u064E\u0651\u0628"},  // leading marks sort, never compose
        {U"\u0654\u0627", U"\u0654\u0627"},
        {U"\u0627\u0301\u0654", U"\u0627\u0301\u0654"},  // a foreign mark is a starter here
        {U"\u0628\u0301\u064E\u0651", U"\u0628\u0301\u064E\u0651"},
        {U"\u00E9", U"\u00E9"},
        {U"مَسْؤُول", U"مَسْؤُول"},
        {U"\u0623\u064E", U"\u0623\u064E"},
        {U"\u0627\u0655\u0650", U"\u0625\u0650"},
        // Text already in order is handed back as it is; a run out of order after a precomposed
        // letter is still sorted, and a mark that composes still composes.
        {U"\u0622\u064E\u0651", U"\u0622\u064E\u0651"},
        {U"\u0623\u0651\u064E", U"\u0623\u064E\u0651"},
        {U"\u0628\u064E\u0651\u0627\u0654", U"\u0628\u064E\u0651\u0623"},
        {U"id_12 \u0645\u064E\u062F", U"id_12 \u0645\u064E\u062F"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalize_arabic_marks(u8(in)), u8(out)) << u8(in);
    // Both spellings of a seated hamza meet.
    EXPECT_EQ(normalize_arabic_marks(u8(U"\u0633\u0648\u0654\u0627\u0644")), normalize_arabic_marks(u8(U"\u0633\u0624\u0627\u0644")));
}

// The writers of reading ids skip normalising a text this test calls normal; one it wrongly called
// so would change an id. Plain and vocalised words must pass it, or the skip would never happen.
TEST(ArabicText, MarksInNormalOrderAreToldWithoutNormalising)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"id_12", true},
        {u8(U"كَتَبَ"), true},
        {u8(U"\u0645\u064F\u062F\u064E\u0631\u0650\u0651\u0633\u064C"), true},
        {u8(U"مَسْؤُول"), true},
        {u8(U"\u0628\u064E\u0651"), true},
        {u8(U"\u0628\u0651\u064E"), false},  // out of order
        {u8(U"\u0627\u0654"), false},         // composes
        {u8(U"\u0627\u0653"), false},
        {u8(U"\u0649\u0654"), false},         // could compose: not told apart from those that do
        {"\xD9", true},                       // a lone lead byte is a starter
        {"\xD9\x8E\xD9\x91", true},
    };
    for (const auto& [in, normal] : cases) {
        EXPECT_EQ(arabic_marks_normal(in), normal) << in;
        if (arabic_marks_normal(in)) {
            EXPECT_EQ(normalize_arabic_marks(in), in) << in;
        }
    }
}

TEST(ArabicText, CharCountIsTheLengthOfTheCharacters)
{
    for (const std::string& text : {std::string(), std::string("abc"), u8(U"كَتَبَ"), std::string("\xD9"),
                                    std::string("a\xE0\xA0"), std::string("\xF0\x9F\x98\x80x"), std::string("\xFF\xFE")})
        EXPECT_EQ(char_count(text), to_chars(text).size()) << text;
}

// The letters are read in place where they are two bytes or ASCII and by the full decoder
// otherwise: every text, malformed ones included, must read as the full decoder reads it, and
// scalars written back must give the full encoder's bytes.
TEST(ArabicText, LettersReadAndWrittenAsTheFullDecoderDoes)
{
    const std::string texts[] = {
        "",
        "abc",
        "كَتَبَ",
        "\u0080\u07FF\u0800\uFFFD\U0001F600",       // the edges of the two-byte sequences, then longer ones
        "\xC0\x80",                                 // overlong
        "\xC1\xBF",                                 // overlong
        "\xD9",                                     // a lead byte at the end
        "\xD9" "a" "\x8E",                          // a lead byte without its continuation, a stray continuation
        "\xD9\xD9\x8E",                             // a lead byte followed by another sequence
        "\xED\xA0\x80",                             // a surrogate
        "\xF8\x88\x80\x80\x80",                     // a five-byte form
        "مَ\xD8دَّ\x80",
    };
    for (const std::string& text : texts) {
        std::u32string expected;
        std::string bare;
        for (std::size_t i = 0; i < text.size();) {
            const auto d = calvera::base::utf8::decode(text, i);
            expected.push_back(d.scalar);
            if (!is_arabic_mark(d.scalar))
                bare += text.substr(i, d.length);
            i += d.length;
        }
        EXPECT_EQ(to_chars(text), expected) << text;
        EXPECT_EQ(char_count(text), expected.size()) << text;
        EXPECT_EQ(strip_diacritics(text), bare) << text;

        std::string written;
        for (char32_t c : expected)
            calvera::base::utf8::append(written, c);
        EXPECT_EQ(from_chars(expected), written) << text;
        std::string appended;
        for (char32_t c : expected)
            append_char(appended, c);
        EXPECT_EQ(appended, written) << text;
    }
}

TEST(ArabicText, NormalizeInputWord)
{
    EXPECT_EQ(normalize_input_word("\xEF\xBB\xBF  " + u8(U"كـتـاب") + " \t"), u8(U"كتاب"));
    EXPECT_EQ(normalize_input_word("\xEF\xBB\xBF"), "");
    EXPECT_EQ(normalize_input_word(u8(U"\u00A0\u0627\u0654\u0640\u3000")), u8(U"\u0623"));
    EXPECT_EQ(normalize_input_word(""), "");
}

TEST(ArabicText, IsArabicLetters)
{
    const std::pair<std::u32string_view, bool> cases[] = {
        {U"", false},          {U"كَتَبَ", true},        {U"كتب٣", false},   {U"كتبa", false},
        {U"كتب كتب", false},    {U"\u0640", true},       {U"\u064E\u0651", false}, {U"\u060C", false},
        {U"\u061F", false},    {U"پژوهش", true},         {U"\u06FF\u06FA", true}, {U"\u06F5", false},
        {U"\u066A", false},    {U"\u06D4", false},        {U"\u06D5", true},    {U"\u06E5\u06E6", true},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(is_arabic_letters(u8(in)), out) << u8(in);
}

TEST(ArabicText, SmallFilters)
{
    EXPECT_EQ(strip_sukun_shadda(u8(U"مُدَرِّسْ")), u8(U"مُدَرِس"));
    EXPECT_EQ(strip_sukun_shadda(""), "");

    const std::string word = u8(U"كَتَبَ");  // six characters
    EXPECT_EQ(char_substring(u8(U"كتاب"), 1, 2), u8(U"تا"));
    EXPECT_EQ(char_substring(u8(U"كتاب"), 4, 1), "");
    EXPECT_EQ(char_substring(u8(U"كتاب"), 0, 0), "");
    EXPECT_EQ(char_substring(word, 1, 2), u8(U"َت"));
    EXPECT_EQ(char_substring(word, 4, 9), u8(U"بَ"));
    EXPECT_EQ(char_substring("", 0, 3), "");
}

TEST(ArabicText, StripFinalHarakat)
{
    const std::pair<std::u32string_view, std::u32string_view> cases[] = {
        {U"", U""},
        {U"كِتَابٌ", U"كِتَاب"},
        {U"مُدَرِّسٌ", U"مُدَرِّس"},
        {U"حَقّ\u064C", U"حَقّ"},
        {U"حَق\u064C\u0651", U"حَق\u0651"},
        {U"قُمْ", U"قُمْ"},
        {U"\u064E\u0651", U"\u0651"},
        {U"هٰذَا\u0670", U"هٰذَا\u0670"},
        {U"ب\u0651\u0652\u064E", U"ب\u0651\u0652"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(strip_final_harakat(u8(in)), u8(out)) << u8(in);
}

TEST(ArabicText, HamzaFoldsAndProclitics)
{
    EXPECT_EQ(fold_hamza_seats(u8(U"سؤال")), u8(U"سءال"));
    EXPECT_EQ(fold_hamza_seats(u8(U"أإؤئء")), u8(U"ءءءءء"));
    EXPECT_EQ(fold_hamza_seats(u8(U"آمن")), u8(U"آمن"));
    std::string out = "x";
    fold_hamza_seats(u8(U"كتب"), out);
    EXPECT_EQ(out, "x" + u8(U"كتب"));

    std::string alef;
    fold_hamza_to_alef_hamza(u8(U"ء"), alef);
    EXPECT_EQ(alef, u8(U"أ"));
    alef.clear();
    fold_hamza_to_alef_hamza(u8(U"أآؤئإ"), alef);
    EXPECT_EQ(alef, u8(U"أآأأأ"));

    std::string voc;
    vocalize_proclitics_fatha(u8(U"وس"), voc);
    EXPECT_EQ(voc, u8(U"\u0648\u064E\u0633\u064E"));
    voc.clear();
    vocalize_proclitics_fatha(u8(U"ب"), voc);
    EXPECT_EQ(voc, u8(U"ب"));
    voc.clear();
    vocalize_proclitics_fatha(u8(U"ف\u064Eلأ"), voc);
    EXPECT_EQ(voc, u8(U"ف\u064E\u064Eل\u064Eأ\u064E"));
}

}
