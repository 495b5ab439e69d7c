/*
 * Tests the ranking of a word's readings: which tier and sub rank each gets, and what happens to a
 * word that has none. A small verb database and a database of nasikh verbs are written to disk, a
 * dictionary engine is loaded from the first, and a ranking context is opened from that engine
 * before any word is ranked. The context holds the nasikh entries by root and present and, when
 * needed, a second engine with arabize rows only. Words without readings can be retried in variant
 * spellings, and the last test fixes the JSON cells of a reading.
 */
#include "engines/engine-dalilex/engine/ranking.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace calvera::dalilex;
using namespace calvera::dalilex::engine;

// كَتَبَ and the nasikh كَانَ from the arabize lexicon; دَرَسَ only from the rule drafts.
constexpr const char* kMain = R"sql(
CREATE TABLE verbs (root TEXT, type_id INTEGER, present_id INTEGER, lemma_past TEXT, source TEXT, class_source TEXT);
INSERT INTO verbs VALUES ('كتب', 1, 1, 'كَتَبَ', 'arabize', 'arabize');
INSERT INTO verbs VALUES ('كون', 5, 1, 'كَانَ', 'arabize', 'arabize');
INSERT INTO verbs VALUES ('درس', 1, 1, 'دَرَسَ', 'rule-draft', 'rule-draft');
CREATE TABLE templates (id INTEGER, source TEXT, type_id INTEGER, present_id INTEGER, tense_id INTEGER, person_id INTEGER,
                        template TEXT, template_bare TEXT, candidate INTEGER);
INSERT INTO templates VALUES (1, 'arabize', 1, 1, 11, 1, '1Q2Q3Q', '123', 0);
INSERT INTO templates VALUES (2, 'arabize', 1, 1, 24, 1, 'يQ1X2E3X', 'ي123', 1);
INSERT INTO templates VALUES (3, 'rule-draft', 1, 1, 11, 21, '1Q2Q3XتQ', '123ت', 0);
INSERT INTO templates VALUES (4, 'arabize', 5, 1, 11, 1, '1Qا3Q', '1ا3', 0);
CREATE TABLE prefixes (chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO prefixes VALUES ('', 11, 'arabize');
INSERT INTO prefixes VALUES ('', 24, 'arabize');
INSERT INTO prefixes VALUES ('', 11, 'rule-draft');
INSERT INTO prefixes VALUES ('و', 11, 'arabize');
CREATE TABLE suffixes (chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO suffixes VALUES ('', 11, 'arabize');
INSERT INTO suffixes VALUES ('', 24, 'arabize');
INSERT INTO suffixes VALUES ('', 21, 'arabize');
)sql";

// The three rows share root and present, so they compete for one key and in_verbs_db decides which
// count. The third also has a family of its own, which would show among the joined families if the
// row were let in.
constexpr const char* kBases = R"sql(
CREATE TABLE nawasikh_verbs (id TEXT, root TEXT, present_id INTEGER, family TEXT, in_verbs_db TEXT);
INSERT INTO nawasikh_verbs VALUES ('kana', 'كون', 1, 'kana_sisters', 'yes');
INSERT INTO nawasikh_verbs VALUES ('kana_tamma', 'كون', 1, 'kana_sisters', 'yes');
INSERT INTO nawasikh_verbs VALUES ('kana_other', 'كون', 1, 'other', 'Yes');
)sql";

class Ranking : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir()) / ("ranking-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        calvera::testing::make_sqlite_file(m_dir / "verbs.db", kMain);
        // Both files are written anew for each test, so a test may damage one. The context is
        // given no path of its own: bases.db is found beside the main database named in the engine
        // options.
        calvera::testing::make_sqlite_file(m_dir / "bases.db", kBases);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A failed load is recorded as a test failure and returned as null.
    std::unique_ptr<DictionaryEngine> engine(std::vector<std::string> sources)
    {
        EngineOptions options;
        options.main_db_path = (m_dir / "verbs.db").string();
        options.sources = std::move(sources);
        auto loaded = load_dictionary_engine(std::move(options));
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message());
        return loaded ? std::move(*loaded) : nullptr;
    }
    static std::string vocalized(const ranking::RankedReading& r) { return std::string(r.cells.get("vocalized")->str()); }
    fs::path m_dir;
};

TEST_F(Ranking, OpeningLoadsAnArabizeEngineUnlessTheMainOneIsOne)
{
    auto main = engine({"arabize", "rule-draft"});
    ASSERT_TRUE(main);
    auto context = open_ranking_context(*main);
    ASSERT_TRUE(context) << context.error().message();
    ASSERT_TRUE(context->arabize_engine);
    EXPECT_EQ(context->arabize_engine->options.sources, std::vector<std::string>{"arabize"});
    EXPECT_EQ(context->arabize_engine->verbs.size(), 2u);  // the rule-draft verb is not among its rows
    // Only rows whose in_verbs_db is exactly "yes" count, in table order.
    EXPECT_EQ(context->nawasikh_by_root.at({"كون", 1}),
              (std::vector<NasikhEntry>{{"kana", "kana_sisters"}, {"kana_tamma", "kana_sisters"}}));

    auto plain = engine({"arabize"});
    auto plain_context = open_ranking_context(*plain);
    ASSERT_TRUE(plain_context);
    EXPECT_FALSE(plain_context->arabize_engine);
    // The source list is compared as written: arabize named twice is not the list with one entry,
    // so a second engine is loaded although it draws on the same source.
    auto twice = engine({"arabize", "arabize"});
    EXPECT_TRUE(open_ranking_context(*twice)->arabize_engine);

    EXPECT_TRUE(root_has_arabize_verb(*main, "كتب"));
    // درس is in the tables, but only under rule-draft; قرأ is in none. Both answer false.
    EXPECT_FALSE(root_has_arabize_verb(*main, "درس"));
    EXPECT_FALSE(root_has_arabize_verb(*main, "قرأ"));

    // A bases.db that opens but is no database reads as empty tables.
    { std::ofstream(m_dir / "bases.db", std::ios::binary | std::ios::trunc) << std::string(4096, 'x'); }
    // The stream above is closed by its block, so the bytes are on disk before the file is opened.
    // The tables are read when a context opens, which is why a new one is needed to see the
    // damage.
    auto damaged = open_ranking_context(*main);
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->nawasikh_by_root.empty());
}

TEST_F(Ranking, GatesGiveEachEngineReadingItsTier)
{
    auto main = engine({"arabize", "rule-draft"});
    auto context = open_ranking_context(*main);
    ASSERT_TRUE(context);
    struct Case {
        const char* word;
        const char* vocalized;
        const char* tier;
        std::uint64_t sub_rank;
    };
    // A template candidate decides over who holds the verb: يكتب comes from template 2, whose
    // candidate column is 1. Otherwise a reading found in the arabize lexicon is held_lexical, and
    // the rest is generated, with sub rank 0 if the root has an arabize verb and 1 if not. So
    // كتبت, from the rule-draft template 3, gets 0 through the verb كَتَبَ, and درس gets 1.
    const Case cases[] = {
        {"كتب", "كَتَبَ", "held_lexical", 0},  // in the arabize lexicon
        {"كتبت", "كَتَبْتَ", "generated", 0},  // a rule-draft form of a root with an arabize verb
        {"درس", "دَرَسَ", "generated", 1},     // a verb only the drafts know
        {"يكتب", "يَكْتُبْ", "candidate", 0},   // a template candidate, though the verb is held
        {"وكتب", "وكَتَبَ", "held_lexical", 0}, // its stem without the prefix is found by the arabize engine
    };
    for (const Case& c : cases) {
        auto ranked = rank_word_readings(*context, *main, c.word, false);
        ASSERT_TRUE(ranked) << c.word;
        // The empty prefix at tense 11 is listed under arabize and under rule-draft, yet كتب must
        // come out once.
        ASSERT_EQ(ranked->size(), 1u) << c.word;
        EXPECT_EQ(vocalized(ranked->front()), c.vocalized) << c.word;
        EXPECT_EQ(ranked->front().tier, c.tier) << c.word;
        EXPECT_EQ(ranked->front().sub_rank, c.sub_rank) << c.word;
        EXPECT_EQ(ranked->front().pos, "verb");
    }
}

TEST_F(Ranking, NawasikhAreMarkedOutsideArabizeOnlyMode)
{
    auto main = engine({"arabize", "rule-draft"});
    auto context = open_ranking_context(*main);
    ASSERT_TRUE(context);
    auto ranked = rank_word_readings(*context, *main, "كان", false);  // كان الجوُّ جميلاً
    ASSERT_TRUE(ranked);
    ASSERT_EQ(ranked->size(), 1u);
    // Two rows match كون with present 1. Their ids are joined with a bar in table order; the
    // family they share is named once.
    EXPECT_EQ(ranked->front().nasikh_ids, "kana|kana_tamma");
    EXPECT_EQ(ranked->front().nasikh_families, "kana_sisters");

    auto plain = engine({"arabize"});
    auto plain_context = open_ranking_context(*plain);
    ASSERT_TRUE(plain_context);
    auto unmarked = rank_word_readings(*plain_context, *plain, "كان", false);
    ASSERT_TRUE(unmarked);
    ASSERT_EQ(unmarked->size(), 1u);
    // Unset, not empty: with arabize as the only source no marking takes place, although bases.db
    // is there and has the rows.
    EXPECT_FALSE(unmarked->front().nasikh_ids);
    EXPECT_FALSE(unmarked->front().nasikh_families);
}

TEST_F(Ranking, AWordWithoutReadingsIsRetriedWithItsVariants)
{
    auto main = engine({"arabize", "rule-draft"});
    auto context = open_ranking_context(*main);
    ASSERT_TRUE(context);
    // كأن typed where كان was meant: the alif-seat rule finds كَانَ.
    auto without = rank_readings_with_variants(*context, *main, "كأن", {.variants = false});
    ASSERT_TRUE(without);
    EXPECT_TRUE(without->empty());
    // كأن has no reading of its own, so the variants are tried: أ becomes ا, كان is found, and the
    // reading records both the rule and the spelling that matched.
    auto with = rank_readings_with_variants(*context, *main, "كأن", {.variants = true});
    ASSERT_TRUE(with);
    ASSERT_EQ(with->size(), 1u);
    EXPECT_EQ(vocalized(with->front()), "كَانَ");
    EXPECT_EQ(with->front().via_variant, "hamza_seat_alif");
    EXPECT_EQ(with->front().variant_form, "كان");
    // A word with readings never tries its variants.
    auto direct = rank_readings_with_variants(*context, *main, "كان", {.variants = true});
    ASSERT_TRUE(direct);
    ASSERT_EQ(direct->size(), 1u);
    EXPECT_FALSE(direct->front().via_variant);
    // Nothing anywhere: an empty list.
    auto none = rank_readings_with_variants(*context, *main, "قلم", {.variants = true});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}

namespace {

TEST_F(Ranking, WordKnowledgeTriesVariantsOnlyForUnknownWords)
{
    auto main = engine({"arabize", "rule-draft"});
    auto context = open_ranking_context(*main);
    ASSERT_TRUE(context);
    // The three flags read: known, known only through a variant, known only through a candidate
    // template. An unknown word gives the default value.
    EXPECT_EQ(*word_knowledge_with_variants(*context, *main, "كتب", {.variants = true}), (WordKnowledge{true, false, false}));
    // يكتب is known only through the candidate jussive template.
    EXPECT_EQ(*word_knowledge_with_variants(*context, *main, "يكتب", {.variants = true}), (WordKnowledge{true, false, true}));
    EXPECT_EQ(*word_knowledge_with_variants(*context, *main, "كأن", {.variants = true}), (WordKnowledge{true, true, false}));
    EXPECT_EQ(*word_knowledge_with_variants(*context, *main, "كأن", {.variants = false}), (WordKnowledge{}));
    EXPECT_EQ(*word_knowledge_with_variants(*context, *main, "قلم", {.variants = true}), (WordKnowledge{}));
}

}

// The cells of a ranked reading are the reading's members under their keys, null for what is
// unset, with the facts laid over them: a fact named like a member replaces it.
TEST_F(Ranking, ReadingCellsHoldEveryMemberWithTheFactsOverThem)
{
    auto main = engine({"arabize", "rule-draft"});
    ASSERT_TRUE(main);
    struct Case {
        const char* word;
        const char* cells;
    };
    // The source cell does not settle the tier. Here كتب reads rule-draft, though its verb and
    // template are arabize rows and the word ranks as held_lexical; وكتب reads arabize, the one
    // source that lists the prefix و. Of the three only يكتب has the key template_candidate, and
    // only its mood is filled in.
    const Case cases[] = {
        {"كتب",
         R"({"case":null,"cases":[],"evidence_tier":null,"gender":null,"lemma":"كَتَبَ","mood":null,"noun_types":[],"number":null,"pattern":null,"person_id":1,"plural":null,"pos":"verb","prefix":"","present_id":1,"root":"كتب","root_norm":"كتب","source":"rule-draft","state":null,"suffix":"","tense_id":11,"type_id":1,"vocalized":"كَتَبَ"})"},
        {"وكتب",
         R"({"case":null,"cases":[],"evidence_tier":null,"gender":null,"lemma":"كَتَبَ","mood":null,"noun_types":[],"number":null,"pattern":null,"person_id":1,"plural":null,"pos":"verb","prefix":"و","present_id":1,"root":"كتب","root_norm":"كتب","source":"arabize","state":null,"suffix":"","tense_id":11,"type_id":1,"vocalized":"وكَتَبَ"})"},
        {"يكتب",
         R"({"case":null,"cases":[],"evidence_tier":null,"gender":null,"lemma":"كَتَبَ","mood":"jussive","noun_types":[],"number":null,"pattern":null,"person_id":1,"plural":null,"pos":"verb","prefix":"","present_id":1,"root":"كتب","root_norm":"كتب","source":"arabize","state":null,"suffix":"","template_candidate":true,"tense_id":24,"type_id":1,"vocalized":"يَكْتُبْ"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::vector<EngineReading> readings = template_readings(*main, c.word);
        ASSERT_FALSE(readings.empty());
        // The text is compared whole, so an added, missing or renamed cell fails; the expected
        // keys stand in alphabetical order.
        EXPECT_EQ(engine_reading_to_json(readings.front()).to_compact(), c.cells);
    }

    EngineReading full;
    full.pos = "noun";
    full.root = "كتب";
    full.lemma = "كِتَاب";
    full.type_id = -3;
    // Zero is a set value and must come out as 0, while person_id and tense_id are left unset and
    // come out as null.
    full.present_id = 0;
    full.mood = "indicative";
    full.pattern = "فِعَال";
    full.gender = "m";
    full.number = "singular";
    full.case_ = "nominative";
    full.cases = {"nominative", "genitive"};
    full.state = "definite";
    full.plural = "كُتُب";
    full.noun_types = {"masdar"};
    full.evidence_tier = 2.5;
    // This fact lands on the key of a member, while candidate below adds a key that the verb
    // readings above do not have.
    full.facts.set("source", calvera::json::Value("user"));
    full.facts.set("candidate", calvera::json::Value(true));
    // Not among the cells: the expected text below has no key for bare.
    full.bare = "كتاب";
    EXPECT_EQ(engine_reading_to_json(full).to_compact(),
              R"({"candidate":true,"case":"nominative","cases":["nominative","genitive"],"evidence_tier":2.5,"gender":"m","lemma":"كِتَاب","mood":"indicative","noun_types":["masdar"],"number":"singular","pattern":"فِعَال","person_id":null,"plural":"كُتُب","pos":"noun","prefix":"","present_id":0,"root":"كتب","root_norm":"","source":"user","state":"definite","suffix":"","tense_id":null,"type_id":-3,"vocalized":""})");
}
