#include "engines/dalilex-core/nouns/noun_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

std::vector<std::string> surfaces(const std::vector<WordAnalysis>& list)
{
    std::vector<std::string> out;
    for (const auto& a : list)
        out.push_back(text::normalize_arabic_marks(a.vocalized) + " " + a.case_.value_or("-") + " " + a.state.value_or(""));
    return out;
}

std::string line(std::string_view form, std::string_view rest) { return text::normalize_arabic_marks(form) + " " + std::string(rest); }

TEST(NounFormsForState, ArticleSunLettersAndFilters)
{
    const auto& data = testing_support::seed();
    const NounFormRequest gen{"def", "", std::string("singular"), std::string("gen")};
    // Moon letter: the article keeps its sukun; sun letter: the letter doubles.
    EXPECT_EQ(surfaces(noun_forms_for_state(data, "قمر", gen, {})), std::vector<std::string>{line("الْقَمَرِ", "gen def")});
    EXPECT_EQ(surfaces(noun_forms_for_state(data, "شمس", gen, {})), std::vector<std::string>{line("الشَّمْسِ", "gen def")});
    // A pronoun makes the state "suffixed", without the article.
    const NounFormRequest his{"def", "ه", std::string("singular"), std::string("nom")};
    const auto with_pronoun = noun_forms_for_state(data, "قمر", his, {});
    ASSERT_FALSE(with_pronoun.empty());
    EXPECT_EQ(with_pronoun[0].state, "suffixed");
    EXPECT_EQ(with_pronoun[0].prefix, "");
    // The pronoun is attached as written; its vowel is the reader's to supply.
    EXPECT_EQ(text::normalize_arabic_marks(with_pronoun[0].vocalized), text::normalize_arabic_marks("قَمَرُه"));
    // Before the speaker's yeh the case does not show; teh marbuta opens.
    const auto mine = surfaces(noun_forms_for_state(data, "مدرسة", {"indef", "ي", std::string("singular"), std::string("gen")}, {}));
    // (The word's entries are not merged here: the lexicon row and the rule candidate it confirms
    // give a form each.)
    ASSERT_FALSE(mine.empty());
    EXPECT_EQ(mine[0], line("مَدْرَسَتِي", "gen suffixed"));
    const auto her_two = surfaces(noun_forms_for_state(data, "كتاب", {"indef", "ها", std::string("dual"), std::string("nom")}, {}));
    ASSERT_FALSE(her_two.empty());
    EXPECT_EQ(her_two[0], line("كِتَابَاها", "nom suffixed"));
    // Only plural forms when the request names the number.
    for (const auto& a : noun_forms_for_state(data, "قمر", {"indef", "", std::string("plural"), {}}, {}))
        EXPECT_EQ(a.number, "plural");
    EXPECT_TRUE(noun_forms_for_state(data, "ظضغ", gen, {}).empty());
}

TEST(RuleDraftReadings, IdhCompoundsAndTheOath)
{
    const auto& data = testing_support::seed();
    const auto then = rule_draft_readings(data, "حينئذ", {});
    ASSERT_EQ(then.size(), 1u);
    EXPECT_EQ(then[0].state, "idafa");
    EXPECT_EQ(then[0].prefix, "");
    EXPECT_EQ(then[0].vocalized, "حِينَئِذٍ");
    EXPECT_EQ(then[0].extra.at("tanween_kind").str(), "compensation");
    const auto and_then = rule_draft_readings(data, "ويومئذ", {});
    ASSERT_EQ(and_then.size(), 1u);
    EXPECT_EQ(and_then[0].prefix, "و");
    EXPECT_EQ(and_then[0].vocalized, "وَيَوْمَئِذٍ");
    EXPECT_TRUE(rule_draft_readings(data, "حُينئذ", {}).empty());  // marks that contradict the row

    // تَاللَّهِ: the oath teh governs the name in the genitive.
    const auto oath = rule_draft_readings(data, "تالله", {});
    ASSERT_FALSE(oath.empty());
    EXPECT_EQ(oath[0].prefix, "ت");
    EXPECT_EQ(text::normalize_arabic_marks(oath[0].vocalized), text::normalize_arabic_marks("تَاللَّهِ"));
    EXPECT_EQ(oath[0].case_, "gen");
    EXPECT_EQ(oath[0].extra.at("prefix_id").str(), "afx_oath_ta");
    const auto and_oath = rule_draft_readings(data, "وتالله", {});
    ASSERT_FALSE(and_oath.empty());
    EXPECT_EQ(and_oath[0].prefix, "وت");
    EXPECT_TRUE(text::normalize_arabic_marks(and_oath[0].vocalized).starts_with("وَتَ"));
    EXPECT_TRUE(rule_draft_readings(data, "تاللهم", {}).empty());
}

}
