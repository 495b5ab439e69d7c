/*
 * Looks up unvocalised words in the seed data and checks that the expected noun reading is among
 * the results, then checks which base word is found for abstract nouns in ـِيَّة. `described`
 * turns each analysis into one line of text and `has` builds the same line from the expected
 * parts, so the two layouts have to change together.
 */
#include "engines/dalilex-core/nouns/noun_readings_entry.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

// The line is form, lemma, prefix, case and state with single spaces between. An empty prefix
// leaves its separator behind, which is why expected texts such as " acc indef" start with a
// space. A missing case shows as "-", a missing state as nothing.
std::vector<std::string> described(const std::vector<WordAnalysis>& list)
{
    std::vector<std::string> out;
    for (const auto& a : list)
        out.push_back(text::normalize_arabic_marks(a.vocalized) + " " + text::normalize_arabic_marks(a.lemma) + " " + a.prefix +
                      " " + a.case_.value_or("-") + " " + a.state.value_or(""));
    return out;
}

bool has(const std::vector<std::string>& list, std::string_view form, std::string_view lemma, std::string_view rest)
{
    // Both sides are normalized, so a shadda and vowel stored in a different order do not make
    // equal words differ.
    const std::string line =
        text::normalize_arabic_marks(form) + " " + text::normalize_arabic_marks(lemma) + " " + std::string(rest);
    return std::find(list.begin(), list.end(), line) != list.end();
}

// Words of real sentences with the readings a grammarian gives them.
TEST(NounReadingsOfWord, WordsInContext)
{
    const auto& data = testing_support::seed();
    struct Case {
        // Used only as the trace label on failure; the lookup sees the bare word alone.
        std::string_view context;
        std::string_view word;
        std::string_view form;
        std::string_view lemma;
        std::string_view rest;  // prefix, case, state
    };
    const Case cases[] = {
        {"ذَهَبْتُ إِلَى الْمَدْرَسَةِ", "المدرسة", "الْمَدْرَسَةِ", "مَدْرَسَة", "ال gen def"},
        {"طَلَعَتِ الشَّمْسُ", "الشمس", "الشَّمْسُ", "شَمْس", "ال nom def"},
        {"كَتَبْتُ بِالْقَلَمِ", "بالقلم", "بِالْقَلَمِ", "قَلَم", "بال gen def"},
        {"قَرَأْتُ كِتَابًا", "كتابا", "كِتَابًا", "كِتَاب", " acc indef"},
        {"هَذَا كِتَابُ الطَّالِبِ", "كتاب", "كِتَابُ", "كِتَاب", " nom idafa"},
        {"وَالْقَمَرِ إِذَا تَلَاهَا", "والقمر", "وَالْقَمَرِ", "قَمَر", "وال gen def"},
        {"حَضَرَ الْمُعَلِّمُونَ", "المعلمون", "الْمُعَلِّمُونَ", "مُعَلِّم", "ال nom def"},
        {"فِي مَدْرَسَتِي", "مدرستي", "مَدْرَسَتِي", "مَدْرَسَة", " gen suffixed"},
        {"وَيَوْمَئِذٍ يَفْرَحُ الْمُؤْمِنُونَ", "ويومئذ", "وَيَوْمَئِذٍ", "يَوْمَئِذٍ", "و - idafa"},
        {"تَاللَّهِ لَأَكِيدَنَّ أَصْنَامَكُمْ", "تالله", "تَاللَّهِ", "اللَّه", "ت gen def"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.context));
        const auto readings = described(noun_readings_of_word(data, c.word, {}));
        // Membership, not equality: a bare word may have several readings, and the full list is
        // printed when the expected one is absent.
        EXPECT_TRUE(has(readings, c.form, c.lemma, c.rest)) << ::testing::PrintToString(readings);
    }
    // After a preposition only the genitive stands.
    for (const auto& line : described(noun_readings_of_word(data, "بالقلم", {})))
        EXPECT_EQ(line.find(" nom "), std::string::npos) << line;
    // A word without a noun reading gives an empty list, not a placeholder entry.
    EXPECT_TRUE(noun_readings_of_word(data, "ظضغ", {}).empty());
}

TEST(NounReadingsOfWord, ArabizeModeReadsTemplatesOnly)
{
    NounDataSet data;
    data.arabize_only = true;
    EXPECT_TRUE(noun_readings_of_word(data, "كتاب", {}).empty());
}

}

namespace {

using namespace calvera::dalilex::nouns;

TEST(AbstractBases, PlainLexiconNounsInIyya)
{
    const auto& data = calvera::dalilex::testing_support::seed();
    // وَطَنِيَّة is made from وَطَن.
    const Row* patriotism = calvera::dalilex::testing_support::seed_entry("وَطَنِيَّة");
    ASSERT_NE(patriotism, nullptr);
    const auto base = abstract_base_of_entry(data, *patriotism, {});
    ASSERT_TRUE(base);
    EXPECT_EQ(base->base, "وَطَن");
    EXPECT_EQ(base->rule, "NB-KEEP");
    const auto readings = noun_readings_of_word(data, "الوطنية", {});
    // Without this flag the loop would pass even if no reading carried the annotation.
    bool annotated = false;
    for (const auto& r : readings) {
        if (r.extra.contains("abstract_base")) {
            annotated = true;
            EXPECT_EQ(r.extra.at("abstract_base").str(), "وَطَن");
            // A reading annotated with an abstract base must not carry a nisba rule as well.
            EXPECT_FALSE(r.extra.contains("nisba_rule"));
        }
    }
    EXPECT_TRUE(annotated);
    // The nisba rules read words of four letters or more, so حُرِّيَّة (from حُرّ) gets none.
    const Row* freedom = calvera::dalilex::testing_support::seed_entry("حُرِّيَّة");
    ASSERT_NE(freedom, nullptr);
    EXPECT_FALSE(abstract_base_of_entry(data, *freedom, {}));
    // A noun without the ـِيَّة ending has no base either.
    EXPECT_FALSE(abstract_base_of_entry(data, *calvera::dalilex::testing_support::seed_entry("كِتَاب"), {}));
}

}
