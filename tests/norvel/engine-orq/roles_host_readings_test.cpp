// The word lists and token questions over a token's readings that the role calls use, and the
// case sets the letter endings give over a sentence.
#include "roles_host_fixtures.h"

#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"
#include "engines/engine-orq/text/token.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

namespace calvera::orq::rules {
namespace {

using namespace roles_host_fixtures;

// The checks address the tokens by position, 0 to 10, so a token inserted in the middle shifts the
// meaning of each later index.
TEST(WordLists, RecognisersOverReadings)
{
    // The token texts for these readings carry no vowels while the lemmas do, which lets the verb
    // and adverbial checks tell words apart through the lemma.
    auto with_lemma = [](PosClass k, const char* lemma, std::string number = {}) {
        LatticeReading r = reading(k, {}, std::move(number));
        r.lemma = lemma;
        return r;
    };
    auto declined = [](PosClass k, const char* declension) {
        LatticeReading r = reading(k);
        r.declension = declension;
        return r;
    };
    const roles::Tokens t{
        role_token("هذا", {reading(PosClass::Demonstrative)}),
        role_token("كتاب", {declined(PosClass::Noun, "triptote"), declined(PosClass::Noun, "diptote")}),
        role_token("كتاب", {reading(PosClass::Noun)}),
        role_token("حسن", {reading(PosClass::Noun), reading(PosClass::Adjective)}),
        role_token("أجاب", {with_lemma(PosClass::Verb, "أَجَابَ")}),
        role_token("قال", {with_lemma(PosClass::Verb, "قَالَ")}),
        role_token("منح", {with_lemma(PosClass::Verb, "مَنَحَ")}),
        role_token("أيام", {with_lemma(PosClass::Noun, "يَوْم", "plural")}),
        role_token("يوما", {with_lemma(PosClass::Noun, "يَوْم", "singular")}),
        role_token("أَمَامَ", {reading(PosClass::Noun)}),
        role_token("أمام", {reading(PosClass::Noun)}),
    };
    EXPECT_EQ(roles::declinability(t, 0), roles::Declinability::ClosedIndeclinable);
    // Triptote and diptote differ, but both decline, so the readings still agree on the question
    // asked. The next two tokens have no declension in their readings and stay undecided.
    EXPECT_EQ(roles::declinability(t, 1), roles::Declinability::Declinable);
    EXPECT_EQ(roles::declinability(t, 2), roles::Declinability::Undecided);
    EXPECT_EQ(roles::declinability(t, 3), roles::Declinability::Undecided);
    EXPECT_TRUE(roles::is_saying_verb(t, 4));
    EXPECT_TRUE(roles::is_saying_verb(t, 5));
    EXPECT_FALSE(roles::is_saying_verb(t, 6));
    EXPECT_TRUE(roles::is_two_object_verb(t, 6));
    LatticeReading ditransitive = reading(PosClass::Verb);
    // This reading has no lemma, so the transitivity value 2 is enough by itself; the verb at
    // index 6 is recognised with no transitivity set.
    ditransitive.transitivity = {2};
    EXPECT_TRUE(roles::is_two_object_verb(roles::Tokens{role_token("x", {ditransitive})}, 0));
    EXPECT_FALSE(roles::is_adverbial_noun(t, 7));  // plural
    EXPECT_TRUE(roles::is_adverbial_noun(t, 8));
    EXPECT_TRUE(roles::is_demonstrative(t, 0));
    // Tokens 9 and 10 have identical readings, so the written vowels decide. The vowelled form
    // counts as a zarf, and the bare form matches only the skeleton test.
    EXPECT_TRUE(roles::is_zarf(t, 9));
    EXPECT_FALSE(roles::is_zarf(t, 10));
    EXPECT_TRUE(roles::is_zarf_skeleton(t, 10));
    // The match is on the exact spelling. Bare لم gets no answer and needs its fatha to count as
    // jussive, while bare لن is accepted and the fully vowelled form with sukun is not.
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لم"), std::nullopt);
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لَنْ"), std::nullopt);
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لن"), GovernorKind::Nasb);
    EXPECT_EQ(roles::subjunctive_or_jussive_particle("لَم"), GovernorKind::Jazm);
    EXPECT_TRUE(roles::is_clause_punctuation("؟"));
    EXPECT_FALSE(roles::is_clause_punctuation("-"));
}

// Checks questions answered from a token's readings, often by changing one property of a reading
// and watching the answer turn.
TEST(TokenPredicates, ReadingQuestions)
{
    LatticeReading diptote = reading(PosClass::Noun);
    diptote.declension = "diptote";
    RoleToken bare = role_token("أحمدَ", {diptote});
    RoleToken with_article = bare;
    with_article.split = roles::TokenSplit{"الأحمدَ", std::nullopt, true, false};
    // A diptote without the article takes fatha in the genitive as well as the accusative, so the
    // mark does not settle the case. With the article it takes kasra in the genitive, and the
    // fatha is informative again. A token without readings answers false.
    EXPECT_TRUE(roles::ending_hides_case(roles::Tokens{bare}, 0, text::kFatha));
    EXPECT_FALSE(roles::ending_hides_case(roles::Tokens{with_article}, 0, text::kFatha));
    EXPECT_FALSE(roles::ending_hides_case(roles::Tokens{role_token("x", {})}, 0, text::kFatha));
    LatticeReading whole = reading(PosClass::Noun);
    LatticeReading ending = whole;
    ending.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, "ون"};
    // Neither reading states a number. A whole word defaults to singular, but a sound ending could
    // be dual or plural, so nothing is inferred from it.
    EXPECT_EQ(roles::number_text_inferred(whole), "Singular");
    EXPECT_EQ(roles::number_text_inferred(ending), std::nullopt);
    LatticeReading plural = ending;
    plural.number = "plural";
    plural.lemma = "مُعَلِّم";
    EXPECT_TRUE(roles::participle_plural(roles::Tokens{role_token("x", {plural})}, 0));
    plural.lemma = "كَاتِب";
    EXPECT_TRUE(roles::participle_plural(roles::Tokens{role_token("x", {plural})}, 0));
    plural.lemma = "بَنّ";
    EXPECT_FALSE(roles::participle_plural(roles::Tokens{role_token("x", {plural})}, 0));
    // This reading has no sound ending, number or lemma, and it still passes; the refusal above
    // comes from the lemma of a sound plural.
    EXPECT_TRUE(roles::participle_plural(roles::Tokens{role_token("x", {whole})}, 0));
    const roles::Tokens mixed{role_token("x", {reading(PosClass::Verb), reading(PosClass::Noun)})};
    // One noun reading beside the verb reading is enough to withhold the summary, since the
    // summary needs the readings to agree on a verb.
    EXPECT_FALSE(roles::verb_summary(mixed, 0).has_value());
    EXPECT_TRUE(roles::has_verb_and_nominal(mixed, 0));
    // The two readings match in everything but the suffix. The summary is still given with the
    // suffix left empty, and the shared plural comes back as 2.
    LatticeReading a = reading(PosClass::Verb, "masculine", "plural", "3"), b = a;
    a.segment = Segment{Segment::Kind::VerbAffixes, "و", std::nullopt, std::nullopt, {}};
    b.segment = Segment{Segment::Kind::VerbAffixes, "ا", std::nullopt, std::nullopt, {}};
    const auto summary = roles::verb_summary(roles::Tokens{role_token("x", {a, b})}, 0);
    ASSERT_TRUE(summary.has_value());
    EXPECT_FALSE(summary->suffix.has_value());
    EXPECT_EQ(summary->number, 2);
    // Conflicting genders and a gender that was never set both give an empty result, so callers
    // cannot tell the two apart from it.
    EXPECT_EQ(roles::unanimous_feature(roles::Tokens{role_token("x", {reading(PosClass::Noun, "masculine"), reading(PosClass::Noun, "feminine")})}, 0,
                                       roles::gender_text),
              std::nullopt);
    EXPECT_EQ(roles::unanimous_feature(roles::Tokens{role_token("x", {reading(PosClass::Noun)})}, 0, roles::gender_text), std::nullopt);
}

// The second token matters as much as the ending in several checks: an ending that has lost its
// nun is read for case only when a definite noun follows directly.
TEST(LetterEndings, CaseSetsOverTheSentence)
{
    const auto& closed = *testing_support::closed_lists();
    auto sound = [](const char* ending, const char* lemma = "مُعَلِّم", const char* number = "plural") {
        LatticeReading r = reading(PosClass::Noun, "masculine", number);
        r.segment = Segment{Segment::Kind::SoundEnding, {}, std::nullopt, std::nullopt, ending};
        r.lemma = lemma;
        return r;
    };
    RoleToken definite = role_token("الْمَدْرَسَةِ", {reading(PosClass::Noun)});
    definite.split = roles::TokenSplit{"الْمَدْرَسَةِ", std::nullopt, true, false};
    RoleToken indefinite = role_token("مَدْرَسَةٍ", {reading(PosClass::Noun)});
    indefinite.split = roles::TokenSplit{"مَدْرَسَةٍ", std::nullopt, false, true};
    // Copied after the split is set on definite, because the next line writes through the optional
    // split and needs it to hold a value.
    RoleToken with_wa = definite;
    with_wa.split->proclitic = "وَ";
    using S = std::set<Case>;
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمِينَ", {sound("ين")})}, closed, 0), (S{Case::Accusative, Case::Genitive}));
    EXPECT_TRUE(roles::letter_excludes_nominative(roles::Tokens{role_token("x", {sound("ين")})}, closed, 0));
    EXPECT_TRUE(roles::letter_nominative_only(roles::Tokens{role_token("x", {sound("ان")})}, closed, 0));
    // The first reading allows only the nominative and the second only the accusative and
    // genitive. They share no case, so the set is empty, which here means no evidence and not an
    // impossible word.
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("x", {sound("ان"), sound("ين")})}, closed, 0).empty());
    // A plain noun reading says nothing about a letter ending, and its presence cancels what the
    // dual reading would give.
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("x", {sound("ان"), reading(PosClass::Noun)})}, closed, 0).empty());
    // The ending ي stands for ين with the nun dropped in annexation, so it gives the same two
    // cases. With an indefinite noun after it, the set is empty.
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمِي", {sound("ي")}), definite}, closed, 0), (S{Case::Accusative, Case::Genitive}));
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمِي", {sound("ي")}), indefinite}, closed, 0).empty());
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمُو", {sound("و")})}, closed, 0).empty());
    // A definite noun follows, but its proclitic wa joins it to the word before instead of
    // annexing it, so the ending gives no case.
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{role_token("مُعَلِّمُو", {sound("و")}), with_wa}, closed, 0).empty());
    // The five nouns: أَبُو, أَبَا, أَبِي before a definite noun.
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("أَبِي", {sound("ي", "أَبٌ", "singular")}), definite}, closed, 0), (S{Case::Genitive}));
    // In the singular five nouns each letter marks one case: ا gives the accusative alone, where ي
    // gave the genitive alone, unlike the plural ي that leaves two.
    EXPECT_EQ(roles::letter_ending_cases(roles::Tokens{role_token("أَبَا", {sound("ا", "أَبٌ", "singular")}), definite}, closed, 0), (S{Case::Accusative}));
    // An index past the end of the sentence gives an empty set.
    EXPECT_TRUE(roles::letter_ending_cases(roles::Tokens{}, closed, 3).empty());
}

}
}
