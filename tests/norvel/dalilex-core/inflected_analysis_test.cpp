#include "engines/dalilex-core/nouns/inflected_analysis.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

// "surface lemma prefix+suffix number case state" of each analysis.
std::vector<std::string> described(const std::vector<WordAnalysis>& list)
{
    std::vector<std::string> out;
    for (const auto& a : list)
        out.push_back(text::normalize_arabic_marks(a.vocalized) + " " + text::normalize_arabic_marks(a.lemma) + " " + a.prefix + "+" +
                      a.suffix + " " + a.number.value_or("") + " " + a.case_.value_or("-") + " " + a.state.value_or(""));
    return out;
}

bool has(const std::vector<std::string>& list, std::string_view form, std::string_view rest)
{
    const std::string line = text::normalize_arabic_marks(form) + " " + std::string(rest);
    return std::find(list.begin(), list.end(), line) != list.end();
}

TEST(PronounSuffixes, VowelOfTheHeh)
{
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَابِ", "ه"), "هِ");
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَابُ", "ه"), "هُ");
    EXPECT_EQ(vocalize_pronoun_suffix("فِي", "هم"), "هِمْ");
    EXPECT_EQ(vocalize_pronoun_suffix("", "هم"), "هُمْ");
    EXPECT_EQ(text::normalize_arabic_marks(vocalize_pronoun_suffix("كِتَاب", "كن")), text::normalize_arabic_marks("كُنَّ"));
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَاب", ""), "");
    EXPECT_EQ(vocalize_pronoun_suffix("فِيْ", "ه"), "هِ");   // yeh with sukun
    EXPECT_EQ(vocalize_pronoun_suffix("رَأَيَ", "ه"), "هُ");  // yeh with fatha
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَابَ", "هما"), "هُمَا");
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَابِ", "كه"), "كَهُ");  // a chain: the second after كَ
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَابِ", "كي"), "كَي");
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَاب", "ني"), "نِي");
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَاب", "تم"), "تم");  // not a pronoun of the table: unchanged
    EXPECT_EQ(vocalize_pronoun_suffix("كِتَاب", "ب"), "ب");
}

TEST(InflectedNounAnalysis, WordsOfRunningText)
{
    const auto& data = testing_support::seed();
    // بِكِتَابِهِمْ "with their book": after the preposition only the genitive and caseless forms.
    const auto with_their_book = described(analyze_inflected_noun(data, "بكتابهم", {}));
    EXPECT_TRUE(has(with_their_book, "بِكِتَابِهِمْ", "كِتَاب ب+هم singular gen suffixed"));
    EXPECT_TRUE(has(with_their_book, "بِكِتَابهُمْ", "كِتَاب ب+هم singular - suffixed"));
    for (const auto& line : with_their_book) {
        EXPECT_EQ(line.find(" nom "), std::string::npos) << line;
        EXPECT_EQ(line.find(" acc "), std::string::npos) << line;
    }
    // الشَّمْسُ: the sun letter doubles; الْشَّمْس is offered too, and typed marks choose.
    const auto sun = described(analyze_inflected_noun(data, "الشَّمْسُ", {}));
    EXPECT_TRUE(has(sun, "الشَّمْسُ", "شَمْس ال+ singular nom def"));
    EXPECT_EQ(sun.size(), 1u);
    // The article and a pronoun never combine; a word of proclitic and pronoun alone has no stem.
    EXPECT_TRUE(analyze_inflected_noun(data, "بها", {}).empty());
    // A dual before a pronoun loses its noon: كِتَابَاهُ.
    const auto his_two_books = described(analyze_inflected_noun(data, "كِتَابَاهُ", {}));
    EXPECT_TRUE(has(his_two_books, "كِتَابَاهُ", "كِتَاب +ه dual nom suffixed"));
    // An indefinite accusative with its written alef, and the broken plural of قَلَم.
    EXPECT_TRUE(has(described(analyze_inflected_noun(data, "كتابًا", {})), "كِتَابًا", "كِتَاب + singular acc indef"));
    const auto pens = described(analyze_inflected_noun(data, "والأقلامِ", {}));
    ASSERT_FALSE(pens.empty());
    EXPECT_NE(pens[0].find("وال+"), std::string::npos);
    EXPECT_NE(pens[0].find(" gen def"), std::string::npos);
}

}
