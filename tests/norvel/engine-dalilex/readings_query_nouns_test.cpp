#include "readings_query_fixtures.h"

#include "engines/engine-dalilex/readings/case_forms.h"
#include "engines/engine-dalilex/readings/readings_query.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-meanings/meanings/sense_match.h"
#include "engines/dalilex-meanings/meanings/synonyms_db.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace calvera::dalilex::readings_test {
namespace {

// A noun derived from a verb: its cell names the lexeme, its article and ending the number and
// state, and the templates that spell its stem the declension and gender.
TEST(ReadingsQuery, AnswerOfADerivedNoun)
{
    struct Case {
        const char* word;
        const char* pattern_id;
        std::vector<std::pair<const char*, const char*>> fields;  // compact JSON
    };
    const Case cases[] = {
        {"المدرسة", "cell:1:1:104:11",
         {{"pos_fine", R"("noun")"}, {"root", R"("درس")"}, {"gender", R"("f")"}, {"number", R"("singular")"}, {"state", R"("def")"},
          {"declension", R"("triptote")"}, {"diptote", R"("no")"}, {"plural_kind", R"("n/a")"}, {"verb_form", R"("form1_u")"},
          {"case_kind", R"("declinable")"},
          {"extras", R"({"arabize":{"person_id":11,"present_id":1,"tense_id":104,"type_id":1},)"
                     R"("basis":{"case_kind":"pattern","declension":"pattern","diptote":"pattern","gender":"cell_label",)"
                     R"("number":"form","plural_kind":"form","state":"form"},"lexeme_cases":{"def":"unknown"},"surface_cases":[]})"}}},
        {"مدارس", "cell:1:1:104:3",
         {{"number", R"("plural")"}, {"plural_kind", R"("broken")"}, {"declension", R"("diptote")"}, {"diptote", R"("yes")"},
          {"gender", R"("unknown")"}, {"states_excluded", R"(["def"])"}}},
        {"بالمعلمين", "cell:4:4:101:1",
         {{"pos_fine", R"("participle_active")"}, {"gender", R"("m")"}, {"state", R"("def")"}, {"number", R"("unknown")"}}},
        {"كاتبات", "cell:1:1:101:1",
         {{"number", R"("plural")"}, {"plural_kind", R"("sound_f")"}, {"declension", R"("sound_plural_f")"}, {"gender", R"("unknown")"}}},
        {"مكتوب", "cell:1:1:102:1", {{"pos_fine", R"("participle_passive")"}, {"lemma", R"("كَتَبَ")"}}},
        {"أكبر", "cell:3:1:107:1", {{"pos_fine", R"("adjective")"}, {"declension", R"("diptote")"}, {"gender", R"(["m","f"])"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* found = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (text(r, "pattern_id") == c.pattern_id)
                found = found ? found : &r;
        ASSERT_NE(found, nullptr) << answer.to_pretty();
        EXPECT_EQ(text(*found, "pos"), "noun");
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(found->get(key)->to_compact(), value) << key;
    }
}

// A noun written with its case ending: the reading keeps the ending the templates do not write, so
// its state follows from the form; a verb or a noun whose vowels differ takes no ending.
TEST(ReadingsQuery, VocalisedNounsWithTheirCaseEndings)
{
    struct Case {
        const char* word;
        const char* pattern_id;
        const char* state;
        const char* stem;  // the stem as the reading writes it, ending included
    };
    const Case cases[] = {
        {"مَدْرَسَةٌ", "cell:1:1:104:11", "indef", "مَدْرَسَةٌ"},     {"مَدْرَسَةً", "cell:1:1:104:11", "indef", "مَدْرَسَةً"},
        {"الْمَدْرَسَةُ", "cell:1:1:104:11", "def", "مَدْرَسَةُ"},     {"بِالْمَدْرَسَةِ", "cell:1:1:104:11", "def", "مَدْرَسَةِ"},
        {"لِلْمَدْرَسَةِ", "cell:1:1:104:11", "def", "مَدْرَسَةِ"},    {"مَكْتَبٍ", "cell:1:1:104:1", "indef", "مَكْتَبٍ"},
        {"الطَّالِبُ", "cell:1:1:101:1", "def", "طَالِبُ"},           {"وَالْمَدْرَسَة", "cell:1:1:104:11", "def", "مَدْرَسَة"},
        // A vowel without tanween or article: a noun in construct (مَدْرَسَةُ الْبَنَاتِ), whose state the
        // next word tells.
        {"مَدْرَسَةُ", "cell:1:1:104:11", "unknown", "مَدْرَسَةُ"},   {"كَاتِبَ", "cell:1:1:101:1", "unknown", "كَاتِبَ"},
        {"بِمَدْرَسَةِ", "cell:1:1:104:11", "unknown", "مَدْرَسَةِ"},
        // The accusative tanween written on its alef.
        {"كَاتِبًا", "cell:1:1:101:1", "indef", "كَاتِبًا"},          {"مَكْتَبًا", "cell:1:1:104:1", "indef", "مَكْتَبًا"},
        {"وَمَكْتَبًا", "cell:1:1:104:1", "indef", "مَكْتَبًا"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* found = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (text(r, "pattern_id") == c.pattern_id)
                found = found ? found : &r;
        ASSERT_NE(found, nullptr) << answer.to_pretty();
        EXPECT_TRUE(text(*found, "vocalized").ends_with(dalilex::text::normalize_arabic_marks(c.stem))) << text(*found, "vocalized");
        EXPECT_EQ(text(*found, "state"), c.state);
        EXPECT_EQ(text(answer, "result_kind"), "exact");
    }
    // The instrument noun مِدْرَسَة has a kasra under its mim: the ending does not make it fit.
    const json::Value school = query("مَدْرَسَةٌ");
    for (const json::Value& r : *school.get("readings")->as_array())
        EXPECT_NE(text(r, "pattern_id"), "cell:1:1:106:11");
    // A verb's last letter carries its own vowel or none; a tanween never fits it. A bare vowel
    // ending a verb also spells is left to the verb.
    const json::Value tanween = query("كَتَبٌ");
    for (const json::Value& r : *tanween.get("readings")->as_array())
        EXPECT_NE(text(r, "pos"), "verb");
    const json::Value wrote = query("كَتَبَ");
    for (const json::Value& r : *wrote.get("readings")->as_array())
        EXPECT_EQ(text(r, "pos"), "verb") << text(r, "vocalized") << " " << text(r, "pattern_id");
}

// The cells of a noun reading: the states its lexeme shows in the answer, the forms of each (none
// attested in the seed), the cases a preposition leaves and whether the word shows its case; other
// readings keep what their record gave them.
TEST(ReadingsQuery, CaseFormsOfNounReadings)
{
    struct Case {
        const char* word;
        const char* pattern_id;
        std::vector<std::pair<const char*, const char*>> fields;  // compact JSON
        const char* lexeme_cases;                                  // compact JSON of the extras' member
    };
    const Case cases[] = {
        {"المدرسة", "cell:1:1:104:11",
         {{"states_excluded", R"(["indef","idafa"])"}, {"case_forms", R"({"def":"unknown"})"}, {"case_kind", R"("declinable")"}},
         R"({"def":"unknown"})"},
        // After a preposition only the genitive is a case of the word.
        {"بالمدرسة", "cell:1:1:104:11",
         {{"states_excluded", R"(["indef","idafa"])"}, {"case_forms", R"({"def":{"acc":"n/a","gen":"unknown","nom":"n/a"}})"}},
         R"({"def":{"acc":"n/a","gen":"unknown","nom":"n/a"}})"},
        {"مَدْرَسَةٌ", "cell:1:1:104:11",
         {{"state", R"("indef")"}, {"states_excluded", R"(["def","idafa"])"}, {"case_forms", R"({"indef":"unknown"})"}},
         R"({"indef":"unknown"})"},
        // A noun whose state the word leaves open has no forms by state.
        {"مدارس", "cell:1:1:104:3", {{"case_forms", R"("unknown")"}, {"states_excluded", R"(["def"])"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* found = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (!found && text(r, "pattern_id") == c.pattern_id)
                found = &r;
        ASSERT_NE(found, nullptr) << answer.to_pretty();
        for (const auto& [key, value] : c.fields)
            EXPECT_EQ(found->get(key)->to_compact(), value) << key;
        const json::Value* kept = found->get("extras")->get("lexeme_cases");
        EXPECT_EQ(kept ? kept->to_compact() : std::string("(absent)"), c.lexeme_cases ? c.lexeme_cases : "(absent)");
    }

    const json::Value verb = query("يكتبون");
    for (const json::Value& r : *verb.get("readings")->as_array()) {
        EXPECT_EQ(text(r, "case_forms"), "n/a");
        EXPECT_EQ(text(r, "states_excluded"), "n/a");
    }
    const json::Value name = query("محمد");
    for (const json::Value& r : *name.get("readings")->as_array()) {
        if (text(r, "pos") != "name")
            continue;
        EXPECT_EQ(text(r, "case_forms"), "unknown");
        EXPECT_EQ(text(r, "states_excluded"), "unknown");
    }
}

// The noun grammar of the nouns database declines a lemma for the cells step: each form with its
// case and its ending located.
TEST(ReadingsQuery, NounInflectionOfTheNounsDatabase)
{
    // The seed's lexicon nouns are its "core" rows, which only an engine taking that source holds.
    engine::EngineOptions options;
    options.main_db_path = kSeedDb + "verbs.db";
    options.sources = {"arabize", "core"};
    options.nouns_db_path = kSeedDb + "nouns.db";
    auto nouns = engine::load_dictionary_engine(options);
    ASSERT_TRUE(nouns) << nouns.error().message();

    auto forms = readings::inflect_noun(**nouns, {"كِتَاب", "singular", "indef", ""});
    ASSERT_TRUE(forms) << forms.error().message();
    std::map<std::string, std::string> by_case;
    for (const json::Value& f : *forms) {
        EXPECT_EQ(text(f, "number"), "singular");
        EXPECT_EQ(text(f, "pattern_id"), "FIAAL");
        EXPECT_EQ(text(f, "ending_kind"), "mark");
        by_case[text(f, "case")] = dalilex::text::normalize_arabic_marks(text(f, "vocalized"));
    }
    // The grammar writes the accusative tanween on its alef, as much printed Arabic does.
    EXPECT_EQ(by_case, (std::map<std::string, std::string>{{"acc", dalilex::text::normalize_arabic_marks("كِتَاباً")},
                                                            {"gen", dalilex::text::normalize_arabic_marks("كِتَابٍ")},
                                                            {"nom", dalilex::text::normalize_arabic_marks("كِتَابٌ")}}));
    auto unknown = readings::inflect_noun(**nouns, {"كِتَاب", "singular", "construct", ""});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "bad input: unknown noun state: construct");
    // Another lemma of the same letters, and an engine without the source, decline nothing.
    for (const auto* e : {nouns->get(), seed().engine.get()}) {
        auto absent = readings::inflect_noun(*e, {e == nouns->get() ? "كُتَّاب" : "كِتَاب", "singular", "indef", ""});
        ASSERT_TRUE(absent);
        EXPECT_TRUE(absent->empty());
    }
}

// The seed's meanings are filed under the lexeme ids of the readings answer, so a derived noun's
// reading reaches its senses by its own id, not by a headword guess.
TEST(ReadingsQuery, DerivedNounsReachTheirSensesByTheirOwnIds)
{
    auto db = dalilex::meanings::MeaningsDb::open(kSeedDb + "meanings.db");
    ASSERT_TRUE(db) << db.error().message();
    auto index = (*db)->sense_index();
    ASSERT_TRUE(index) << index.error().message();
    // One lexeme id per lexeme (lemma, root, pattern) of the senses source: no two share one.
    std::set<std::string> lexemes;
    std::ifstream source(std::string(CALVERA_SOURCE_DIR) + "/data/arabic/meanings/senses.tsv");
    std::string line;
    std::getline(source, line);
    while (std::getline(source, line)) {
        std::size_t third = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
        if (third != std::string::npos)
            lexemes.insert(line.substr(0, third));
    }
    EXPECT_GE(lexemes.size(), 200u);
    EXPECT_EQ((*index)->senses.size(), lexemes.size());

    struct Case {
        const char* word;
        const char* pattern_id;
        const char* first_gloss;
    };
    const Case cases[] = {
        {"المدرسة", "cell:1:1:104:11", "school"}, {"مكتب", "cell:1:1:104:1", "office; desk"},
        {"الطالب", "cell:1:1:101:1", "student"},  {"العلم", "cell:2:2:114:1", "knowledge"},
        {"مجلس", "cell:1:3:104:1", "sitting place"}, {"المفتاح", "cell:1:2:106:1", "key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const json::Value answer = query(c.word);
        const json::Value* reading = nullptr;
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (!reading && text(r, "pattern_id") == c.pattern_id)
                reading = &r;
        ASSERT_NE(reading, nullptr);
        auto groups = dalilex::meanings::lookup_senses(**db, *reading);
        ASSERT_TRUE(groups) << groups.error().message();
        ASSERT_FALSE(groups->empty());
        EXPECT_EQ(groups->front().basis, "own_id");
        EXPECT_EQ(groups->front().lexeme_id, text(*reading, "lexeme_id"));
        ASSERT_FALSE(groups->front().senses.empty());
        EXPECT_EQ(groups->front().senses.front().en_gloss, c.first_gloss);
    }
}

// The seed's synonyms hang on the same lexeme ids; by default only members the dictionary can read
// are offered.
TEST(ReadingsQuery, SynonymsOfADerivedNounsSense)
{
    auto db = dalilex::meanings::SynonymsDb::open(kSeedDb + "synonyms.db");
    ASSERT_TRUE(db) << db.error().message();
    const auto lexeme_of = [](const char* word, const char* pattern_id) {
        const json::Value answer = query(word);
        for (const json::Value& r : *answer.get("readings")->as_array())
            if (text(r, "pattern_id") == pattern_id)
                return text(r, "lexeme_id");
        return std::string();
    };
    const auto words = [&](const std::string& lexeme, const dalilex::meanings::SynonymQuery& q) {
        std::set<std::string> out;
        auto found = (*db)->lookup(lexeme, true, 1, q);
        EXPECT_TRUE(found) << (found ? "" : found.error().message());
        for (const auto& s : found ? *found : std::vector<dalilex::meanings::Synonym>{}) {
            out.insert(dalilex::text::normalize_arabic_marks(s.word));
            EXPECT_EQ(s.sense_key, lexeme + "#1");
        }
        return out;
    };
    const auto n = [](const char* w) { return dalilex::text::normalize_arabic_marks(w); };
    auto everything = dalilex::meanings::synonym_query_defaults();
    everything.include_without_engine_reading = true;

    const std::string student = lexeme_of("الطالب", "cell:1:1:101:1");
    ASSERT_FALSE(student.empty());
    EXPECT_EQ(words(student, dalilex::meanings::synonym_query_defaults()), std::set<std::string>{n("دَارِس")});
    EXPECT_EQ(words(student, everything), (std::set<std::string>{n("دَارِس"), n("تِلْمِيذ")}));

    const std::string home = lexeme_of("منزل", "cell:1:3:104:1");
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(words(home, dalilex::meanings::synonym_query_defaults()), (std::set<std::string>{n("بَيْت"), n("دَار"), n("مَسْكَن")}));

    auto sources = (*db)->sources();
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->size(), 1u);
    EXPECT_EQ(sources->front().source, "calvera-hand");
}

}
}
