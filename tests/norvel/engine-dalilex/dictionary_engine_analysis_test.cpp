#include "dictionary_engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace calvera::dalilex::engine::dictionary_engine_test {
namespace {

TEST_F(DictionaryEngineFixture, WordsOfRealSentencesGetTheirTemplateReadings)
{
    auto engine = load();
    ASSERT_TRUE(engine);
    struct Case {
        const char* word;  // as it stands in a sentence
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"كتب", {"كَتَبَ"}},                                // كتب الطالبُ الدرسَ
        {"كتبت", {"كَتَبْتُ"}},                             // كتبتُ رسالةً
        {"وكتبه", {"وكَتَبَه"}},                             // وكتبه بيده: the pair's texts kept as stored
        {"يكتب", {"يَكْتُبُ", "يَكْتُبَ", "يَكْتُبْ"}},        // the three moods of the bare word
        {"يَكْتُبَ", {"يَكْتُبَ"}},                          // لن يكتبَ: the typed fatha picks the subjunctive
        {"سيكتبه", {"سيَكْتُبُه"}},
        {"يفتح", {"يَفْتَحُ"}},                             // يفتح البابَ
        {"فتح", {"فَتَحَ"}},
        {"دعا", {"دَعَا"}},                                 // دعا الإمامُ
        {"مد", {"\u0645\u064e\u062f\u0651\u064e"}},   // مدَّ يده (shadda before the fatha)
        {"مددت", {"مَدَدْتُ"}},                             // مددتُ الحبلَ
        {"مدرت", {}},                                      // the two places of the doubled radical differ
        {"كُتِبَ", {}},                                     // the passive's vowels contradict the active past
        {"َُ", {}},                                        // marks only
        {"قلم", {}},                                       // a noun: no verb template explains it
    };
    for (const Case& c : cases)
        EXPECT_EQ(vocalized(template_readings(*engine, c.word)), c.expected) << c.word;

    const auto moods = template_readings(*engine, "يكتب");
    ASSERT_EQ(moods.size(), 3u);
    EXPECT_EQ(moods[0].mood, "indicative");
    EXPECT_EQ(moods[1].mood, "subjunctive");
    EXPECT_EQ(moods[2].mood, "jussive");
    EXPECT_TRUE(moods[2].facts.get("template_candidate"));
    EXPECT_FALSE(moods[0].facts.get("template_candidate"));
    EXPECT_EQ(moods[0].lemma, "كَتَبَ");
    EXPECT_EQ(moods[0].root, "كتب");
    EXPECT_EQ(moods[0].pos, "verb");
    EXPECT_EQ(moods[0].tense_id, 21);
    EXPECT_EQ(moods[0].source, "arabize");
    EXPECT_EQ(moods[0].template_pattern, "يQ1X2E3E");

    const auto daa = template_readings(*engine, "دعا");
    ASSERT_EQ(daa.size(), 1u);
    EXPECT_EQ(daa[0].root_norm, "دعو");
    EXPECT_FALSE(daa[0].mood);

    const auto with_suffix = template_readings(*engine, "سيكتبه");
    ASSERT_EQ(with_suffix.size(), 1u);
    EXPECT_EQ(with_suffix[0].prefix, "س");
    EXPECT_EQ(with_suffix[0].suffix, "ه");
}

TEST_F(DictionaryEngineFixture, TheAnalysisCacheIsKeyedByTheWordAsWrittenAndCleared)
{
    auto engine = load();
    ASSERT_TRUE(engine);
    const auto first = template_readings(*engine, "كتب");
    EXPECT_EQ(engine->analysis_cache.entries.size(), 1u);
    EXPECT_EQ(vocalized(template_readings(*engine, "كتب")), vocalized(first));
    EXPECT_EQ(engine->analysis_cache.entries.size(), 1u);
    (void)template_readings(*engine, "كَتَبَ");  // other marks, another key
    (void)template_readings(*engine, "ًٌ");      // marks only are stored as well
    EXPECT_EQ(engine->analysis_cache.entries.size(), 3u);

    for (int i = 0; engine->analysis_cache.entries.size() < 1024; ++i)
        (void)template_readings(*engine, "كتب" + std::to_string(i));
    ASSERT_EQ(engine->analysis_cache.entries.size(), 1024u);
    (void)template_readings(*engine, "يكتب");
    EXPECT_EQ(engine->analysis_cache.entries.size(), 1u);

    // Several readers share one engine.
    std::vector<std::thread> readers;
    std::vector<std::size_t> counts(4);
    for (std::size_t t = 0; t < counts.size(); ++t)
        readers.emplace_back([&, t] { counts[t] = template_readings(*engine, "يكتب").size(); });
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(counts, (std::vector<std::size_t>{3, 3, 3, 3}));
}

TEST(EngineSuffixes, TheHehTakesTheStemsVowelAndPrefixesTheirs)
{
    EXPECT_EQ(attach_suffix("", "كَتَبَ"), "");
    EXPECT_EQ(attach_suffix("ه", "كَتَبَ"), "هُ");      // كَتَبَهُ
    EXPECT_EQ(attach_suffix("ه", "بِ"), "هِ");           // بِهِ
    EXPECT_EQ(attach_suffix("ه", "يَرْمِي"), "هِ");      // يَرْمِيهِ: ya without fatha or damma
    EXPECT_EQ(attach_suffix("ه", "رَأَيْ"), "هِ");
    EXPECT_EQ(attach_suffix("ها", "كَتَبَ"), "ها");
    EXPECT_EQ(vocalize_verb_prefix("وس"), "وَسَ");       // وَسَيَكْتُبُ
    EXPECT_EQ(vocalize_verb_prefix(""), "");
    EXPECT_EQ(vocalize_noun_prefix("وب"), "وَبِ");       // وَبِ before the article of وَبِالْقَلَمِ
    EXPECT_EQ(vocalize_noun_prefix("فك"), "فَكَ");
}

TEST_F(NounRuleTemplates, ArticlePrepositionsAndEndingsOfTheParticiple)
{
    auto engine = load_with_nouns();
    ASSERT_TRUE(engine);
    struct Case {
        const char* word;
        std::vector<std::string> expected;
    };
    // The form without an ending is the pausal one; the others carry their case vowels.
    const Case cases[] = {
        {"الكاتب", {"الْكَاتِب", "الْكَاتِبَ", "الْكَاتِبُ", "الْكَاتِبِ"}},    // الكاتبُ مشهورٌ
        {"بالكاتب", {"بِالْكَاتِب", "بِالْكَاتِبِ"}},                       // after a preposition only the genitive
        {"والكاتب", {"وَالْكَاتِب", "وَالْكَاتِبَ", "وَالْكَاتِبُ", "وَالْكَاتِبِ"}},
        {"الناصر", {"النَّاصِر", "النَّاصِرَ", "النَّاصِرُ", "النَّاصِرِ"}},     // a sun letter takes the shadda
        {"كاتب", {"كَاتِب", "كَاتِبٌ", "كَاتِبٍ"}},
        {"كاتبون", {"كَاتِبُونَ"}},                                      // the sound masculine plural
        {"كاتبه", {"كَاتِبهُ", "كَاتِبُهُ", "كَاتِبِهِ", "كَاتِبَهُ"}},          // كاتبُه: the possessor
        {"الْكَاتِبَ", {"الْكَاتِبَ"}},                                    // the typed fatha picks the accusative
        {"كاتبة", {}},                                                 // ة is no ending of these templates
    };
    for (const Case& c : cases)
        EXPECT_EQ(vocalized(template_readings(*engine, c.word)), c.expected) << c.word;
    const auto plural = template_readings(*engine, "كاتبون");
    ASSERT_EQ(plural.size(), 1u);
    EXPECT_EQ(plural[0].pos, "noun");
    EXPECT_EQ(plural[0].source, "rule-draft");
    EXPECT_EQ(plural[0].suffix, "ون");
    EXPECT_EQ(plural[0].lemma, "كَتَبَ");
    EXPECT_EQ(plural[0].tense_id, 101);
}

TEST_F(DictionaryEngineFixture, CorrectionGroupPatternsBeforeAnObjectSuffix)
{
    // كَتَبْتُمْ + ه is كَتَبْتُمُوهُ: the mim takes damma and waw before the pronoun.
    auto engine = load({"arabize", "rule-draft"},
                       "CREATE TABLE correction_groups (root TEXT, type_id INTEGER, present_id INTEGER, group_id INTEGER);"
                       "INSERT INTO correction_groups VALUES ('كتب', 1, 1, 7);"
                       "INSERT INTO templates VALUES (20, 'arabize', 'correction-group:7', 1, 1, 11, 23, '', '1Q2Q3XتEمX', '123تم', 0);");
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->template_group_keys.at({1, 1, 11, 23}), std::set<std::int64_t>{7});
    const auto readings = template_readings(*engine, "كتبتموه");
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].vocalized, "كَتَبْتُمُوهُ");
    EXPECT_EQ(readings[0].source, "rule-draft");
    EXPECT_EQ(readings[0].suffix, "ه");
    // Before no suffix the pattern stays as it is.
    EXPECT_EQ(vocalized(template_readings(*engine, "كتبتم")), std::vector<std::string>{"كَتَبْتُمْ"});
}

TEST_F(DictionaryEngineFixture, MaterializedProfileSpellsTheBareForm)
{
    // كَتَبُوا + ه is written كتبوه: the plural's alef goes before the pronoun.
    auto engine = load({"arabize"}, "INSERT INTO meta VALUES ('profile', 'materialized');"
                                    "INSERT INTO templates VALUES (21, 'arabize', '', 1, 1, 11, 3, '', '1Q2Q3Eوا', '123وا', 0);");
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->profile, "materialized");
    const auto it = std::find_if(engine->templates.begin(), engine->templates.end(), [](const CompiledTemplate& t) {
        return t.pattern == "123و";
    });
    ASSERT_NE(it, engine->templates.end());
    EXPECT_EQ(vocalized(template_readings(*engine, "كتبوه")), std::vector<std::string>{"كتبوه"});
    EXPECT_EQ(vocalized(template_readings(*engine, "كتبوا")), std::vector<std::string>{"كتبوا"});
}

}
}
