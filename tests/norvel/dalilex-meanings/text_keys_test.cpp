#include "engines/dalilex-meanings/meanings/text_keys.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera::dalilex::meanings;

TEST(ArabicNfc, ComposesHamzaAndOrdersMarks)
{
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"\u0627\u0654", "\u0623"},
        {"\u0627\u064E\u0654", "\u0623\u064E"},  // the fatha (class 30) does not block the hamza (230)
        {"\u0627\u0654\u064E", "\u0623\u064E"},
        {"\u0648\u0654", "\u0624"},
        {"\u064A\u0654", "\u0626"},
        {"\u0627\u0655", "\u0625"},
        {"\u0627\u0653", "\u0622"},
        {"\u0628\u0651\u064E", "\u0628\u064E\u0651"},  // fatha before shadda
        {"\u0623", "\u0623"},
        {"abc", "abc"},
        {"\u0627\u0654 \u00E9", "\u0627\u0654 \u00E9"},  // a Latin accented letter: left as it is
        {"\u0627\u0654\u05D0", "\u0627\u0654\u05D0"},    // a Hebrew letter: outside the Arabic block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(arabic_nfc(c.in), c.out);
    }
}

TEST(ArabicMarks, TheRangesOfTheBlock)
{
    for (char32_t c : {0x0610, 0x061A, 0x064B, 0x065F, 0x0670, 0x06D6, 0x06DC, 0x06DF, 0x06E4, 0x06E7, 0x06E8, 0x06EA, 0x06ED})
        EXPECT_TRUE(is_arabic_mark(c)) << std::hex << static_cast<unsigned>(c);
    for (char32_t c : {0x060F, 0x061B, 0x064A, 0x0660, 0x066F, 0x0671, 0x06DD, 0x06E5, 0x06E9, 0x06EE, 0x0640})
        EXPECT_FALSE(is_arabic_mark(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(HeadwordKey, CaseEndingAndFirstShadda)
{
    EXPECT_EQ(headword_key("كِتَابٌ"), headword_key("كِتَاب"));
    EXPECT_EQ(headword_key("كِتَابُ"), "كِتَاب");
    EXPECT_EQ(headword_key("مُعَلِّمِ"), "مُعَلِّم");      // a middle shadda stays
    EXPECT_EQ(headword_key("حُرٌّ"), "حُرّ");                 // a last shadda stays, its vowel goes
    EXPECT_EQ(headword_key("\u0651\u0628"), "\u0628");       // a shadda before the first letter is the first cluster's
    EXPECT_EQ(headword_key("شَّمْس"), "شَمْس");               // a shadda on the first letter goes
    EXPECT_EQ(headword_key("كـتـاب"), "كتاب");                // tatweel never survives
    EXPECT_EQ(headword_key("بِّ"), "ب");                      // one cluster: both rules
    EXPECT_EQ(headword_key(""), "");
}

TEST(GlossKey, AsciiCaseAndOuterSpace)
{
    EXPECT_EQ(gloss_key("  Book OF Law\r\n"), "book of law");
    EXPECT_EQ(gloss_key("   "), "");
    EXPECT_EQ(gloss_key("\u00C9cole"), "\u00C9cole");
}

TEST(LexemeIds, RecipeAndDigest)
{
    const std::string id = recipe_lexeme_id("noun", "كِتَاب", "كتب", "", "core");
    EXPECT_EQ(id.size(), 19u);
    EXPECT_TRUE(id.starts_with("lx_"));
    // Composed and decomposed hamza forms give one id.
    EXPECT_EQ(recipe_lexeme_id("noun", "\u0623\u064E\u0645\u0652\u0631", "\u0623\u0645\u0631", "", "core"),
              recipe_lexeme_id("noun", "\u0627\u0654\u064E\u0645\u0652\u0631", "\u0627\u0654\u0645\u0631", "", "core"));
    EXPECT_NE(recipe_lexeme_id("noun", "كِتَاب", "كتب", "", "core"), recipe_lexeme_id("verb", "كِتَاب", "كتب", "", "core"));
    // The digest of the array text ["a","b","c","d","e"], as sha256sum gives it.
    EXPECT_EQ(recipe_lexeme_id("a", "b", "c", "d", "e"), "lx_af3a47788c1cbf3a");
    EXPECT_EQ(recipe_explanation("verb", "I:past", "core", id), "readings-v1 lexeme_id recipe (verb, lemma, root, I:past, core) = " + id);
}

TEST(Tokens, PlainTokensPartsOfSpeechAndProclitics)
{
    EXPECT_TRUE(is_plain_token(""));
    EXPECT_TRUE(is_plain_token("كتاب"));
    EXPECT_FALSE(is_plain_token(std::string(129, 'a')));
    EXPECT_TRUE(is_plain_token(std::string(128, 'a')));
    EXPECT_FALSE(is_plain_token("a\u00A0b"));
    EXPECT_FALSE(is_plain_token("a b"));
    EXPECT_FALSE(is_plain_token("a\x01"));
    EXPECT_FALSE(is_plain_token("a\u0085"));
    EXPECT_TRUE(meaning_pos_class("noun"));
    EXPECT_TRUE(meaning_pos_class("demonstrative"));
    EXPECT_FALSE(meaning_pos_class("Noun"));
    EXPECT_FALSE(meaning_pos_class(""));
    EXPECT_EQ(mark_proclitic("وكتاب"), "وَكتاب");
    EXPECT_EQ(mark_proclitic("كتاب"), "كتاب");
    EXPECT_EQ(mark_proclitic("وَكتاب"), "وَ\u064Eكتاب");  // the mark is written whatever follows
    EXPECT_EQ(mark_proclitic(""), "");
}

}
