#include "engines/dalilex-core/nouns/noun_lookup.h"

#include "engines/dalilex-core/text/arabic_text.h"

#include "seed_data.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

// "vocalised lemma pattern" of each entry, the shape in which a grammarian would list them.
std::vector<std::string> listed(const std::vector<Row>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(std::string(json_field_str(r, "lemma_vocalized")) + " " + std::string(json_field_str(r, "pattern_id")));
    return out;
}

const Row* find(const std::vector<Row>& rows, std::string_view lemma, std::string_view pattern)
{
    for (const auto& r : rows) {
        // Marks compared in their normal order, whatever order the test typed them in.
        if (text::normalize_arabic_marks(json_field_str(r, "lemma_vocalized")) == text::normalize_arabic_marks(lemma) &&
            json_field_str(r, "pattern_id") == pattern)
            return &r;
    }
    return nullptr;
}

TEST(NounEntriesForWord, LexiconRowsAgreeWithTypedMarksAndAreMemoised)
{
    const auto& data = testing_support::seed();
    const auto book = noun_entries_for_word(data, "كتاب", {});
    ASSERT_NE(find(book, "كِتَاب", "FIAAL"), nullptr);
    EXPECT_EQ(json_field_str(*find(book, "كِتَاب", "FIAAL"), "source"), "core");
    EXPECT_EQ(noun_entries_for_word(data, "كتاب", {}), book);
    // A vowel the lemma does not have rules the row out; the rules propose nothing else here.
    EXPECT_EQ(find(noun_entries_for_word(data, "كُتاب", {}), "كِتَاب", "FIAAL"), nullptr);
    EXPECT_TRUE(noun_entries_for_word(data, "ظضغ", {}).empty());
}

TEST(NounEntriesForWord, DerivedReadings)
{
    const auto& data = testing_support::seed();
    // The nisba of عِلْم (and of عَلَم, which the same letters also spell).
    const auto ilmi = noun_entries_for_word(data, "علمي", {});
    ASSERT_NE(find(ilmi, "عِلْمِيّ", "NIS_RULE"), nullptr);
    EXPECT_EQ(json_field_str(*find(ilmi, "عِلْمِيّ", "NIS_RULE"), "_nisba_base"), "عِلْم");
    EXPECT_NE(find(ilmi, "عَلَمِيّ", "NIS_RULE"), nullptr);
    EXPECT_EQ(find(noun_entries_for_word(data, "عِلمَي", {}), "عِلْمِيّ", "NIS_RULE"), nullptr);
    // عِلْمِيَّة: the feminine nisba and the abstract noun (مصدر صناعي).
    const auto ilmiyya = noun_entries_for_word(data, "علمية", {});
    EXPECT_NE(find(ilmiyya, "عِلْمِيَّة", "NIS_RULE"), nullptr);
    ASSERT_NE(find(ilmiyya, "عِلْمِيَّة", "NIS_ABSTRACT"), nullptr);
    EXPECT_EQ(json_field_str(*find(ilmiyya, "عِلْمِيَّة", "NIS_ABSTRACT"), "_nisba_kind"), "abstract");
    // The feminine of an active participle: طَالِب → طَالِبَة.
    const auto student = noun_entries_for_word(data, "طالبة", {});
    const Row* fem = find(student, "طَالِبَة", "FAAIL");
    ASSERT_NE(fem, nullptr);
    EXPECT_EQ(json_field_str(*fem, "gender"), "feminine");
    EXPECT_EQ(json_field_str(*fem, "_lexicon_evidence"), "rule");
    EXPECT_EQ(json_field_str(*fem, "plurals"), "");
}

TEST(NounEntriesForWord, RuleDraftsFromTheEnginesRoots)
{
    // A data set of its own: the memo of the shared one was filled without an engine.
    const auto options = testing_support::seed_options();
    auto loaded = load_noun_data_set(options.nouns_db, options, {});
    ASSERT_TRUE(loaded) << loaded.error().message();
    const auto& data = **loaded;
    NounLookupEngine engine;
    engine.analyze_word = [](std::string_view word) {
        std::vector<WordAnalysis> out;
        if (word == "قلوب") {
            WordAnalysis a;
            a.pos = "noun";
            a.root = "قلب";
            a.evidence_tier = 1.0;
            out.push_back(a);
            a.root = "قالب";  // an alef in the root: never drafted
            out.push_back(a);
        }
        return out;
    };
    std::vector<Row> result;
    rule_draft_entries(data, engine, "قلوب", result);
    EXPECT_EQ(listed(result), std::vector<std::string>{"قُلُوب PL_FUUL"});
    ASSERT_FALSE(result.empty());
    EXPECT_TRUE(*result[0].get("_verb_attested")->as_bool());
    EXPECT_EQ(json_field_str(result[0], "source"), "rule-draft");
    // A root the result already has is not drafted again.
    std::vector<Row> known = {Row{{"root", json::Value("قلب")}}};
    rule_draft_entries(data, engine, "قلوب", known);
    EXPECT_EQ(known.size(), 1u);
}

TEST(NounEntriesForStem, VariantsFillsAndBrokenPlurals)
{
    const auto& data = testing_support::seed();
    // معلمون: the variant معلم comes first in byte order; the productive MUFAIL fill follows the row.
    const auto teachers = listed(noun_entries_for_stem(data, "معلمون", {}));
    ASSERT_GE(teachers.size(), 2u);
    EXPECT_EQ(teachers[0], "مُعَلِّم MUFAIL");
    EXPECT_NE(std::find(teachers.begin(), teachers.end(), "مَعْلَم MAFAL"), teachers.end());
    // طُلَّاب is the listed plural of طَالِب, and the rule templates find it again.
    const auto students = noun_entries_for_stem(data, "طلاب", {});
    ASSERT_FALSE(students.empty());
    EXPECT_EQ(listed(students)[0], "طَالِب FAAIL");
    // كُتُب: the singular كِتَاب through the FUEL template.
    const auto books = plural_singular_entries(data, "كتب", {});
    ASSERT_NE(find(books, "كِتَاب", "FIAAL"), nullptr);
    EXPECT_EQ(plural_singular_entries(data, "كتب", {}), books);
    EXPECT_TRUE(plural_singular_entries(data, "كتبب", {}).empty());
    EXPECT_TRUE(noun_entries_for_stem(data, "ظضغ", {}).empty());
}

TEST(RuleNounCandidates, ConfirmedByALexiconEntry)
{
    const auto& data = testing_support::seed();
    // Ordinary patterns need a lexicon entry of the same letters whose root fits.
    EXPECT_TRUE(rule_noun_candidates(data, "قلوب", {}).empty());
    const auto candidates = rule_noun_candidates(data, "كتاب", {});
    ASSERT_FALSE(candidates.empty());
    for (const auto& c : candidates) {
        SCOPED_TRACE(json_field_str(c, "pattern_id"));
        EXPECT_EQ(json_field_str(c, "lemma_vocalized"), "كِتَاب");  // the confirming entry's lemma
        EXPECT_EQ(json_field_str(c, "_lexicon_evidence"), "lexicon");
        EXPECT_EQ(json_field_str(c, "root"), "كتب");
    }
}

}
