// What typed endings settle on their own, the closed-form comparisons and the verdict codes.
#include "engines/engine-orq/rules/endings.h"

#include "seed_pack.h"

#include <gtest/gtest.h>

namespace calvera::orq::rules {
namespace {

// Checks what a typed word ending proves by itself, how typed words compare with the closed lists
// of forms, and the fixed texts of the verdict codes. The small builder here makes dictionary
// entries with a part of speech and, if given, a declension; tests pass their addresses as the
// readings of a word, so the entries must outlive the call. Answers are nullopt wherever the
// ending leaves more than one possibility open.
provider::PackEntry with(std::string pos, std::string declension = {})
{
    provider::PackEntry e;
    e.pos = std::move(pos);
    // An empty declension is not stored, so the field keeps its default.
    if (!declension.empty())
        e.declension = std::move(declension);
    return e;
}

TEST(TypedEndings, TanwinFeatures)
{
    EXPECT_EQ(tanwin_feature("كتابًا"), "yes");
    EXPECT_EQ(tanwin_feature("كتابَ"), "no");
    // No mark on the last letter proves neither yes nor no.
    EXPECT_EQ(tanwin_feature("كتاب"), std::nullopt);
    EXPECT_EQ(tanwin_feature("book"), std::nullopt);
    const auto noun = with("noun");
    const auto pronoun = with("pronoun");
    const auto manqus = with("noun", "manqus");
    EXPECT_EQ(tanwin_feature_value("كتابٌ", {&noun}, "state"), "indefinite");
    // The article and tanwin exclude each other, so the typed word contradicts itself and proves
    // no state.
    EXPECT_EQ(tanwin_feature_value("الكتابٌ", {&noun}, "state"), std::nullopt);
    EXPECT_EQ(tanwin_feature_value("كتابٌ", {&pronoun}, "state"), std::nullopt);
    EXPECT_EQ(tanwin_feature_value("كتابٍ", {&noun}, "case"), "genitive");
    // Without a reading that says noun, the case stays open, although has_nominal_tanwin below
    // accepts an empty list of readings.
    EXPECT_EQ(tanwin_feature_value("كتابٍ", {}, "case"), std::nullopt);
    // In a manqus noun the kasratan stands in for the dropped ya in both nominative and genitive,
    // so it cannot settle the case.
    EXPECT_EQ(tanwin_feature_value("قاضٍ", {&manqus}, "case"), std::nullopt);
    EXPECT_EQ(tanwin_feature_value("كتابًا", {&noun}, "case"), "accusative");
    EXPECT_EQ(tanwin_feature_value("كتابٌ", {&noun}, "mood"), std::nullopt);
    EXPECT_TRUE(has_nominal_tanwin("كتابٌ", {}));
    EXPECT_FALSE(has_nominal_tanwin("الكتابٌ", {}));
}

TEST(TypedEndings, FiveVerbNunAndMoodMarks)
{
    for (const char* w : {"يكتبون", "يكتبان", "تكتبين"})
        EXPECT_FALSE(lacks_five_verb_nun(w)) << w;
    // The nun counts only without shadda and after the long vowel of the ending: the first word
    // has a shadda, the second has no nun, and in the third the nun follows ba.
    for (const char* w : {"يكتبونّ", "كتب", "يكتبن"})
        EXPECT_TRUE(lacks_five_verb_nun(w)) << w;
    EXPECT_FALSE(lacks_five_verb_nun("ك"));
    EXPECT_EQ(mood_mark_objection("يَكْتُبْنَ"), "the invariant feminine plural ending carries no mood mark");
    // A shadda on the nun makes this another ending, so the objection does not apply.
    EXPECT_EQ(mood_mark_objection("يَكْتُبْنَّ"), std::nullopt);
    // The sukun before the nun is not typed, so the feminine plural is not proved.
    EXPECT_EQ(mood_mark_objection("يكتبنَ"), std::nullopt);
    EXPECT_EQ(mood_mark_objection("يكتبًا"), "tanwin is a noun ending, never a verb's mood mark");
}

TEST(ClosedForms, ComparisonsWithListedForms)
{
    const auto& lists = *testing_support::closed_lists();
    EXPECT_TRUE(vowelled_class_member(lists, "sub", "لَنْ"));
    EXPECT_FALSE(vowelled_class_member(lists, "sub", "لَن"));  // the last letter carries no vowel
    EXPECT_TRUE(vowelled_class_member(lists, "prep-simple", "مِنَ"));
    // The final vowel of this word may vary, but a shadda on its first letter is a real
    // difference.
    EXPECT_FALSE(vowelled_class_member(lists, "prep-simple", "مِّنْ"));
    EXPECT_FALSE(vowelled_class_member(lists, "nothing", "مِنْ"));
    EXPECT_EQ(governing_classes(lists, "لَمْ"), (std::set<std::string>{"jus"}));
    EXPECT_EQ(governing_classes(lists, "كَيْ"), (std::set<std::string>{"prep-simple", "sub"}));
    EXPECT_TRUE(governing_classes(lists, "حَتَّى").empty());  // the final alif maqsura carries no written vowel
    EXPECT_TRUE(governing_classes(lists, "بِ").empty());  // one letter
    const std::set<std::string> forms{"لٰكِنَّ", "هٰذَا"};
    // A form that is itself listed is not a variant of the list.
    EXPECT_FALSE(is_dagger_alif_variant(forms, "هٰذَا"));
    EXPECT_TRUE(is_dagger_alif_variant(forms, "هَذَا"));
    // The comparison works in both directions: the dagger alif may be in the listed form or in the
    // typed one.
    EXPECT_TRUE(is_dagger_alif_variant({"هَذَا"}, "هٰذَا"));
    EXPECT_FALSE(is_dagger_alif_variant(forms, "هُذَا"));
    EXPECT_TRUE(is_multifunction_governor("حتى"));
    EXPECT_TRUE(is_multifunction_governor("متى"));
    EXPECT_TRUE(is_multifunction_governor("مِنْذُ"));
    EXPECT_FALSE(is_multifunction_governor("من"));
    const auto noun = with("noun");
    const auto verb = with("verb");
    const provider::PackEntry bare;
    // With no readings nothing contradicts the allowed set, so the answer is true; callers that
    // need evidence must check for an empty list themselves.
    EXPECT_TRUE(all_readings_pos_in({}, {"noun", "adjective"}));
    EXPECT_FALSE(all_readings_pos_in({&noun, &verb}, {"noun", "adjective"}));
    // A reading with no part of speech counts against the set.
    EXPECT_FALSE(all_readings_pos_in({&bare}, {"noun", "adjective"}));
    EXPECT_FALSE(all_readings_pos_in({&noun}, {}));
    // The speaker's ya mistyped as ya with damma after an alif: كِتَابَايُ for كِتَابَايَ.
    EXPECT_TRUE(is_damma_ya_variant("عَصَايُ", "ي"));
    EXPECT_FALSE(is_damma_ya_variant("عَصَايَ", "ي"));
    // The letter before the ya has to be a bare alif; an alif with hamza does not fit.
    EXPECT_FALSE(is_damma_ya_variant("عَصَأيُ", "ي"));
}

TEST(VerdictCodes, TheFixedVocabulary)
{
    // The A texts do not follow the code numbers throughout: A1 is 13 and A39 is 51, but 52 is
    // A41, because A40 does not exist.
    const std::pair<VerdictCode, std::string_view> codes[] = {{0, "CERT-GOV"}, {9, "NO-NOMINAL-CASE"}, {12, "R23"}, {13, "A1"}, {51, "A39"},
                                                              {52, "A41"}, {53, "A42"}, {54, "P-ALT"}, {76, "CERT-PACK"}, {87, "UNMAPPED"}};
    for (const auto& [code, text] : codes)
        EXPECT_EQ(verdict_code_text(code), text);
    std::set<std::string_view> all;
    for (unsigned v = 0; v < kVerdictCodeCount; ++v)
        all.insert(verdict_code_text(static_cast<VerdictCode>(v)));
    // A set drops duplicates, so equal sizes prove that no two codes share a text.
    EXPECT_EQ(all.size(), kVerdictCodeCount);
    EXPECT_FALSE(all.contains("A40"));
    // A number past the table gives the same text as code 87 and does not read out of range.
    EXPECT_EQ(verdict_code_text(200), "UNMAPPED");
}

}
}
