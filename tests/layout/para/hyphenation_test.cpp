/*
 * Checks language tag parsing, hyphenation points and the guess that a text is Vietnamese. The
 * three are tested independently, and only the hyphenation test needs pattern files. Offsets are
 * counted in UTF-8 bytes, so accented letters shift the points after them.
 */
#include "layout/para/hyphenation.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

TEST(LanguageCode, ReadsThePrimarySubtag)
{
    struct Case {
        std::optional<std::string_view> tag;
        ProofLang lang;
    };
    // Case, the separator and three-letter codes are all accepted. A missing tag gives the same
    // code as "en-US", but an empty one is not treated as missing: it gives the same code as
    // "de-DE".
    const Case cases[] = {
        {std::nullopt, {0, 0}}, {"en-US", {0, 0}}, {"ENG", {0, 0}}, {"pl_PL", {1, 0}}, {"cze", {8, 0}},
        {"ar-SA", {9, 0}},      {"AR", {9, 0}},    {"de-DE", {11, 0}}, {"", {11, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.value_or("<none>"));
        EXPECT_EQ(language_code(c.tag), c.lang);
    }
}

TEST(HyphenationPoints, AreByteOffsetsInTheWord)
{
    using proof::hyphen::HyphenLang;
    if (!proof::hyphen::language_patterns(HyphenLang::English) || !proof::hyphen::language_patterns(HyphenLang::French))
        GTEST_SKIP() << "the hyphen-* pattern files are not installed";
    // The pieces are hy-phen-ation, so the breaks fall after bytes 2 and 6.
    EXPECT_EQ(hyphenation_points("hyphenation", HyphenOptions{}, HyphenLang::English), (std::vector<std::size_t>{2, 6}));
    // hy-phé-na-tion: "é" takes two bytes.
    EXPECT_EQ(hyphenation_points("hyph\xC3\xA9nation", HyphenOptions{}, HyphenLang::French),
              (std::vector<std::size_t>{2, 6, 8}));
}

TEST(LooksVietnamese, NeedsEnoughWordsWithVietnameseLetters)
{
    EXPECT_TRUE(word_has_vietnamese_letters("Vi\xE1\xBB\x87t"));          // U+1EC7
    EXPECT_TRUE(word_has_vietnamese_letters("\xC6\xA1n"));                // U+01A1
    EXPECT_TRUE(word_has_vietnamese_letters("a\xCC\x81\xCC\x83"));        // two combining marks
    EXPECT_FALSE(word_has_vietnamese_letters("caf\xC3\xA9"));             // French
    EXPECT_FALSE(word_has_vietnamese_letters("e\xCC\x81"));               // one combining mark

    // One marked word of two passes, while one of four below does not.
    EXPECT_TRUE(looks_vietnamese("Vi\xE1\xBB\x87t Nam"));
    EXPECT_TRUE(looks_vietnamese("Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t l\xC3\xA0 ng\xC3\xB4n ng\xE1\xBB\xAF"));
    // One word among four or more is not enough, nor one in seven.
    EXPECT_FALSE(looks_vietnamese("the word Vi\xE1\xBB\x87t here"));
    EXPECT_FALSE(looks_vietnamese("plain English text only"));
    EXPECT_FALSE(looks_vietnamese(""));
}

}
}
