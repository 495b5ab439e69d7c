#include "engine/cmd/review/arabic_synonyms.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

std::string database(std::string_view name) { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine/db/" + std::string(name); }

std::shared_ptr<const IrabGrammar> grammar()
{
    auto opened = IrabGrammar::open(std::string(CALVERA_BINARY_DIR) + "/data/arabic/orq/seed.orqpack");
    EXPECT_TRUE(opened) << (opened ? "" : opened.error());
    return opened ? *opened : nullptr;
}

TEST(ArabicSynonyms, AWordFindsTheSynonymsOfItsDictionaryForm)
{
    auto synonyms = ArabicSynonyms::open(database("meanings.db"), database("synonyms.db"), grammar());
    ASSERT_TRUE(synonyms) << synonyms.error();
    struct Case {
        std::string_view word;
        std::vector<std::string> synonyms;
    };
    const Case cases[] = {
        // With and without marks and the article the word reaches the same lexeme, and its
        // synonyms take the article and the marks as the word has them.
        {"\u0628\u064E\u064A\u0652\u062A", {"\u0645\u064E\u0646\u0652\u0632\u0650\u0644", "\u062F\u064E\u0627\u0631", "\u0645\u064E\u0633\u0652\u0643\u064E\u0646"}},
        {"\u0627\u0644\u0628\u064A\u062A", {"\u0627\u0644\u0645\u0646\u0632\u0644", "\u0627\u0644\u062F\u0627\u0631", "\u0627\u0644\u0645\u0633\u0643\u0646"}},
        {"\u0628\u064A\u062A", {"\u0645\u0646\u0632\u0644", "\u062F\u0627\u0631", "\u0645\u0633\u0643\u0646"}},
        {"\u0627\u0644\u0645\u0633\u062C\u062F", {"\u0627\u0644\u062C\u0627\u0645\u0639"}},
        // Words the databases do not hold, and words that are not Arabic, have none.
        {"\u0641\u064A", {}},
        {"house", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        std::vector<std::string> found = (*synonyms)->lookup(c.word);
        std::vector<std::string> expected = c.synonyms;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

TEST(ArabicSynonyms, AWordFindsTheSensesOfItsDictionaryForm)
{
    auto synonyms = ArabicSynonyms::open(database("meanings.db"), database("synonyms.db"), grammar());
    ASSERT_TRUE(synonyms) << synonyms.error();
    // The article and the missing marks do not stand in the way.
    const std::vector<ArabicMeaning> found = (*synonyms)->meanings("\u0627\u0644\u0628\u064A\u062A");
    ASSERT_FALSE(found.empty());
    for (const ArabicMeaning& meaning : found) {
        EXPECT_FALSE(meaning.definition.empty());
        EXPECT_FALSE(meaning.gloss.empty());
        EXPECT_EQ(meaning.headword, "\u0628\u064E\u064A\u0652\u062A");
    }
    EXPECT_TRUE((*synonyms)->meanings("\u0641\u064A").empty());
    EXPECT_TRUE((*synonyms)->meanings("house").empty());
}

// البيت has two senses, a house and a verse of poetry; only the second has an example. The report
// of a wrong meaning names the sense and what was shown, and the word as the document has it.
TEST(ArabicSynonyms, ASenseCarriesItsRegisterNumberAndExamplesAndIsReportedWithThem)
{
    auto synonyms = ArabicSynonyms::open(database("meanings.db"), database("synonyms.db"), grammar());
    ASSERT_TRUE(synonyms) << synonyms.error();
    const std::vector<ArabicMeaning> found = (*synonyms)->meanings("البيت");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].sense_no, 1);
    EXPECT_EQ(found[0].gloss, "house");
    EXPECT_FALSE(found[0].example_ar);
    EXPECT_EQ(found[1].sense_no, 2);
    EXPECT_EQ(found[1].example_en, "The student learnt a verse of poetry by heart.");
    ASSERT_TRUE(found[1].example_ar);
    EXPECT_NE(found[1].example_ar->find("بَيْتًا"), std::string::npos);  // بَيْتًا
    for (const ArabicMeaning& meaning : found) {
        EXPECT_EQ(meaning.register_, "msa");
        EXPECT_EQ(meaning.pos, "noun");
        EXPECT_EQ(meaning.root, "بيت");
        EXPECT_TRUE(meaning.reviewed);
    }

    const json::Value report = wrong_meaning_report(found[1], "البيت");
    EXPECT_EQ(report.to_compact(),
              "{\"answer\":{\"definition\":\"" + found[1].definition +
                  "\",\"example_ar\":\"" + *found[1].example_ar +
                  "\",\"example_en\":\"The student learnt a verse of poetry by heart.\",\"gloss\":\"verse of poetry\"},"
                  "\"key\":\"بَيْت\",\"lemma\":\"بَيْت\",\"pos\":\"noun\","
                  "\"reason\":\"incorrect_definition\",\"root\":\"بيت\",\"sense_no\":2,"
                  "\"word\":\"البيت\"}");
    // Without the document's word the lemma stands for it; a missing example is null.
    const json::Value bare = wrong_meaning_report(found[0], "");
    EXPECT_EQ(bare.get("word")->str(), "بَيْت");
    EXPECT_TRUE(bare.get("answer")->get("example_ar")->is_null());
}

TEST(ArabicSynonyms, AMissingDatabaseOrGrammarFailsToOpen)
{
    EXPECT_FALSE(ArabicSynonyms::open(database("none.db"), database("synonyms.db"), grammar()).has_value());
    EXPECT_FALSE(ArabicSynonyms::open(database("meanings.db"), database("none.db"), grammar()).has_value());
    EXPECT_FALSE(ArabicSynonyms::open(database("meanings.db"), database("synonyms.db"), nullptr).has_value());
}

}
}
