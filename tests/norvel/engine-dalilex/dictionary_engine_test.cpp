#include "engines/engine-dalilex/engine/dictionary_engine.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace calvera::dalilex;
using namespace calvera::dalilex::engine;

// Hand-checked Form I verbs: كَتَبَ يَكْتُبُ, فَتَحَ يَفْتَحُ, دَعَا يَدْعُو, رَمَى يَرْمِي, the doubled
// مَدَّ يَمُدُّ, and the weak quadriliteral سَلْقَى يُسَلْقِي. Types: 1 sound, 4 doubled, 21 defective
// with waw, 32 quadriliteral; present 1 u-stem, 2 a-stem, 3 i-stem, 7 quadriliteral.
constexpr const char* kVerbs = R"sql(
CREATE TABLE verbs (root TEXT, type_id INTEGER, present_id INTEGER, lemma_past TEXT, class_source TEXT);
INSERT INTO verbs VALUES ('كتب', 1, 1, 'كَتَبَ', 'arabize');
INSERT INTO verbs VALUES ('فتح', 1, 2, 'فَتَحَ', 'arabize');
INSERT INTO verbs VALUES ('دعا', 21, 1, 'دَعَا', 'arabize');
INSERT INTO verbs VALUES ('رمى', 1, 3, 'رَمَى', 'arabize');
INSERT INTO verbs VALUES ('مدد', 4, 1, 'مَدَّ', 'arabize');
INSERT INTO verbs VALUES ('سلقى', 32, 7, 'سَلْقَى', 'rule-draft');
)sql";

// Past (11) he and I; present indicative (21), subjunctive (23), jussive (24) he; one row of a
// tense that is no conjugation tense (13) and one rule-draft row.
constexpr const char* kTemplates = R"sql(
CREATE TABLE templates (id INTEGER, source TEXT, note TEXT, type_id INTEGER, present_id INTEGER, tense_id INTEGER,
                        person_id INTEGER, pos TEXT, template TEXT, template_bare TEXT, candidate INTEGER);
INSERT INTO templates VALUES (1, 'arabize', '', 1, 1, 11, 1, '', '1Q2Q3Q', '123', 0);
INSERT INTO templates VALUES (2, 'arabize', '', 1, 1, 11, 41, '', '1Q2Q3XتE', '123ت', 0);
INSERT INTO templates VALUES (3, 'arabize', '', 1, 1, 21, 1, '', 'يQ1X2E3E', 'ي123', 0);
INSERT INTO templates VALUES (4, 'arabize', '', 1, 1, 23, 1, '', 'يQ1X2E3Q', 'ي123', 0);
INSERT INTO templates VALUES (5, 'arabize', '', 1, 1, 24, 1, '', 'يQ1X2E3X', 'ي123', 1);
INSERT INTO templates VALUES (6, 'arabize', '', 1, 2, 11, 1, '', '1Q2Q3Q', '123', 0);
INSERT INTO templates VALUES (7, 'arabize', '', 1, 2, 21, 1, '', 'يQ1X2Q3E', 'ي123', 0);
INSERT INTO templates VALUES (8, 'arabize', '', 4, 1, 11, 1, '', '1Q2~Q', '12', 0);
INSERT INTO templates VALUES (9, 'arabize', '', 4, 1, 11, 41, '', '1Q2Q2XتE', '122ت', 0);
INSERT INTO templates VALUES (10, 'arabize', '', 21, 1, 11, 1, '', '1Q2Qا', '12ا', 0);
INSERT INTO templates VALUES (11, 'arabize', '', 1, 1, 13, 1, '', '1Q2Q3Q', '123', 0);
INSERT INTO templates VALUES (12, 'rule-draft', '', 1, 1, 11, 21, '', '1Q2Q3XتQ', '123ت', 0);
CREATE TABLE prefixes (chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO prefixes VALUES ('', 11, 'arabize');
INSERT INTO prefixes VALUES ('و', 11, 'arabize');
INSERT INTO prefixes VALUES ('و', 11, 'arabize');
INSERT INTO prefixes VALUES ('', 21, 'arabize');
INSERT INTO prefixes VALUES ('س', 21, 'arabize');
INSERT INTO prefixes VALUES ('', 23, 'arabize');
INSERT INTO prefixes VALUES ('', 24, 'arabize');
CREATE TABLE suffixes (chars TEXT, tense_id INTEGER, source TEXT);
INSERT INTO suffixes VALUES ('', 11, 'arabize');
INSERT INTO suffixes VALUES ('ه', 11, 'arabize');
INSERT INTO suffixes VALUES ('', 21, 'arabize');
INSERT INTO suffixes VALUES ('ه', 21, 'arabize');
INSERT INTO suffixes VALUES ('', 23, 'arabize');
INSERT INTO suffixes VALUES ('', 24, 'arabize');
CREATE TABLE meta (key TEXT, value TEXT);
INSERT INTO meta VALUES ('profile', 'first');
INSERT INTO meta VALUES ('profile', 'current');
)sql";

class DictionaryEngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::path(::testing::TempDir())
                / ("dictionary-engine-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string db(const std::string& name, const std::string& sql) const
    {
        const fs::path path = m_dir / name;
        calvera::testing::make_sqlite_file(path, sql);
        return path.string();
    }
    std::unique_ptr<DictionaryEngine> load(std::vector<std::string> sources = {"arabize"}, std::string extra = {})
    {
        EngineOptions options;
        options.main_db_path = db("verbs-" + std::to_string(m_loads++) + ".db", std::string(kVerbs) + kTemplates + extra);
        options.sources = std::move(sources);
        auto engine = load_dictionary_engine(std::move(options));
        EXPECT_TRUE(engine) << (engine ? "" : engine.error().message());
        return engine ? std::move(*engine) : nullptr;
    }
    static std::vector<std::string> vocalized(const std::vector<EngineReading>& readings)
    {
        std::vector<std::string> out;
        for (const auto& r : readings)
            out.push_back(r.vocalized);
        return out;
    }
    fs::path m_dir;
    int m_loads = 0;
};

TEST_F(DictionaryEngineFixture, LoadsVerbsWithTheirIndexesAndNormalisedRoots)
{
    auto engine = load();
    ASSERT_TRUE(engine);
    // The rule-draft quadriliteral is left out without the rule-draft source.
    ASSERT_EQ(engine->verbs.size(), 5u);
    EXPECT_EQ(engine->profile, "current");  // the later of two profile rows
    EXPECT_EQ(json_field_str(engine->verbs[2], "root_norm"), "دعو");
    EXPECT_EQ(json_field_str(engine->verbs[3], "root_norm"), "رمي");
    EXPECT_EQ(json_field_str(engine->verbs[0], "root_norm"), "كتب");
    EXPECT_EQ(json_field_i64(engine->verbs[0], "_group"), 0);
    EXPECT_EQ(engine->verbs_by_root.at("دعا"), std::vector<std::size_t>{2});
    EXPECT_EQ(engine->verbs_by_root_norm.at("رمي"), std::vector<std::size_t>{3});
    EXPECT_EQ(engine->verbs_by_type.at({1, 1}), std::vector<std::size_t>{0});
    EXPECT_FALSE(engine->has_correction_groups);
    EXPECT_EQ(engine->load_counts.rows.at("verbs"), 5);
    EXPECT_EQ(engine->load_counts.rows.at("compiled_templates"), static_cast<std::int64_t>(engine->templates.size()));
    EXPECT_EQ(engine->load_counts.rows.at("verbs.verbs"), 6);  // the presence count sees every row
    EXPECT_EQ(engine->load_counts.by_source.at("verbs.templates.arabize"), 11);
    EXPECT_GT(engine->load_seconds, 0.0);
    EXPECT_FALSE(engine->noun_data);

    auto draft = load({"arabize", "rule-draft"});
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->verbs.size(), 6u);
}

TEST_F(DictionaryEngineFixture, RootNormOfAFinalAlefFollowsTypeAndPresent)
{
    EngineOptions options;
    options.main_db_path = db("roots.db", "CREATE TABLE verbs (root TEXT, type_id INTEGER, present_id INTEGER);"
                                          "INSERT INTO verbs VALUES ('دعا', 1, 1);"
                                          "INSERT INTO verbs VALUES ('رمى', 1, 1);"
                                          "INSERT INTO verbs VALUES ('سعى', 22, 2);"
                                          "INSERT INTO verbs (type_id) VALUES (1);"
                                          "CREATE TABLE templates (source TEXT);");
    options.sources = {"arabize"};
    auto engine = load_dictionary_engine(options);
    ASSERT_TRUE(engine) << engine.error().message();
    const auto& verbs = (*engine)->verbs;
    ASSERT_EQ(verbs.size(), 4u);
    EXPECT_EQ(json_field_str(verbs[0], "root_norm"), "دعو");  // final alef, present 1
    EXPECT_EQ(json_field_str(verbs[1], "root_norm"), "رمي");  // alef maqsura with present 1 is ya
    EXPECT_EQ(json_field_str(verbs[2], "root_norm"), "سعو");  // type 22 takes waw
    EXPECT_EQ(json_field_str(verbs[3], "root_norm"), "");     // no root: the empty root
    EXPECT_EQ((*engine)->verbs_by_root.at(""), std::vector<std::size_t>{3});
    // No meta, prefixes, suffixes or correction groups: still an engine.
    EXPECT_EQ((*engine)->profile, "current");
    EXPECT_TRUE((*engine)->templates.empty());
    EXPECT_EQ((*engine)->stem_trie.size(), 1u);
}

TEST_F(DictionaryEngineFixture, MissingRequiredTablesAndDatabasesFail)
{
    struct Case {
        const char* name;
        std::string sql;
    };
    for (const Case& c : {Case{"no-verbs", "CREATE TABLE templates (source TEXT);"},
                          Case{"no-templates", "CREATE TABLE verbs (root TEXT);"}}) {
        EngineOptions options;
        options.main_db_path = db(std::string(c.name) + ".db", c.sql);
        options.sources = {"arabize"};
        auto engine = load_dictionary_engine(options);
        ASSERT_FALSE(engine) << c.name;
        EXPECT_EQ(engine.error().kind(), DictionaryError::Kind::Database) << c.name;
        EXPECT_TRUE(engine.error().message().starts_with("database: ")) << engine.error().message();
    }
    EngineOptions missing;
    missing.main_db_path = (m_dir / "absent.db").string();
    EXPECT_FALSE(load_dictionary_engine(missing));

    EngineOptions bad_derived;
    bad_derived.main_db_path = db("main.db", std::string(kVerbs) + kTemplates);
    bad_derived.derived_db_path = (m_dir / "absent-derived.db").string();
    bad_derived.sources = {"arabize"};
    EXPECT_FALSE(load_dictionary_engine(bad_derived));

    // A damaged file is a database error, never a crash.
    {
        std::ofstream(m_dir / "damaged.db", std::ios::binary) << "SQLite format 3" << std::string(200, '\x7f');
    }
    EngineOptions damaged;
    damaged.main_db_path = (m_dir / "damaged.db").string();
    auto engine = load_dictionary_engine(damaged);
    ASSERT_FALSE(engine);
    EXPECT_EQ(engine.error().kind(), DictionaryError::Kind::Database);
}

TEST_F(DictionaryEngineFixture, OnlyAUserDatabaseIsCountedUnderUser)
{
    EngineOptions options;
    options.main_db_path = db("verbs.db", std::string(kVerbs) + kTemplates);
    // A user lexicon of one noun, كِتَاب, and a table whose name needs quoting.
    options.user_db_path = db("user.db", "CREATE TABLE lexicon (lemma TEXT, root TEXT, source TEXT);"
                                         "INSERT INTO lexicon VALUES ('كِتَاب', 'كتب', 'user');"
                                         "CREATE TABLE \"odd\"\"name\" (source TEXT); INSERT INTO \"odd\"\"name\" VALUES ('mine');");
    options.sources = {"arabize"};
    auto engine = load_dictionary_engine(options);
    ASSERT_TRUE(engine) << engine.error().message();
    EXPECT_EQ((*engine)->load_counts.rows.at("user.odd\"name"), 1);
    EXPECT_EQ((*engine)->load_counts.rows.at("user.lexicon"), 1);
    EXPECT_EQ((*engine)->load_counts.by_source.at("user.odd\"name.mine"), 1);
    // The noun loader runs without a noun database.
    EXPECT_TRUE((*engine)->noun_data);
}

TEST_F(DictionaryEngineFixture, CorrectionGroupsOnlyWithTheRuleDraftSwitch)
{
    const std::string groups = "CREATE TABLE correction_groups (root TEXT, type_id INTEGER, present_id INTEGER, group_id INTEGER);"
                               "INSERT INTO correction_groups VALUES ('كتب', 1, 1, 3);"
                               "INSERT INTO correction_groups VALUES ('كتب', 1, 1, 5);";
    auto plain = load({"arabize"}, groups);
    ASSERT_TRUE(plain);
    EXPECT_EQ(json_field_i64(plain->verbs[0], "_group"), 0);
    EXPECT_FALSE(plain->has_correction_groups);

    auto draft = load({"arabize", "rule-draft"}, groups);
    ASSERT_TRUE(draft);
    EXPECT_EQ(json_field_i64(draft->verbs[0], "_group"), 5);  // the later row replaces the earlier
    EXPECT_EQ(json_field_i64(draft->verbs[1], "_group"), 0);
    EXPECT_TRUE(draft->has_correction_groups);
}

TEST_F(DictionaryEngineFixture, TemplateTablesKeepTheirTensesSourcesAndAffixes)
{
    auto engine = load();
    ASSERT_TRUE(engine);
    auto main_db = Database::open_read_only(engine->options.main_db_path);
    ASSERT_TRUE(main_db);
    TemplateTables tables;
    ASSERT_TRUE(load_template_tables(*engine, *main_db, TemplatePass::Main, tables));
    // Eleven arabize rows less the one of tense 13; the rule-draft row is not among the sources.
    ASSERT_EQ(tables.rows.size(), 10u);
    for (const Row& row : tables.rows) {
        EXPECT_NE(json_field_i64(row, "tense_id"), 13);
        EXPECT_EQ(json_field_str(row, "pos"), "verb");
    }
    EXPECT_EQ(tables.prefixes.at(11), (std::vector<std::string>{"", "و"}));  // the repeated row gives one entry
    EXPECT_EQ(tables.suffixes.at(21), (std::vector<std::string>{"", "ه"}));

    const std::string derived_sql =
        "CREATE TABLE templates (source TEXT, tense_id INTEGER, template TEXT);"
        "INSERT INTO templates VALUES ('arabize', 100, 'مQ1X2Q3W');"
        "INSERT INTO templates VALUES ('arabize', 101, 'مQ1X2E3ٌ');";
    auto derived = Database::open_read_only(db("derived.db", derived_sql));
    ASSERT_TRUE(derived);
    TemplateTables derived_tables;
    ASSERT_TRUE(load_template_tables(*engine, *derived, TemplatePass::Derived, derived_tables));
    ASSERT_EQ(derived_tables.rows.size(), 1u);
    EXPECT_EQ(json_field_str(derived_tables.rows[0], "pos"), "noun");
    // Without affix tables a noun tense still takes the bare stem.
    EXPECT_EQ(derived_tables.prefixes.at(101), std::vector<std::string>{""});
    EXPECT_EQ(derived_tables.suffixes.at(101), std::vector<std::string>{""});
}

TEST_F(DictionaryEngineFixture, RuleDraftCopiesMoodSuffixesAndBuildsWeakQuadriliterals)
{
    auto engine = load({"arabize", "rule-draft"}, "INSERT INTO suffixes VALUES ('ك', 11, 'arabize');"
                                                  "INSERT INTO suffixes VALUES ('كم', 23, 'arabize');");
    ASSERT_TRUE(engine);
    auto main_db = Database::open_read_only(engine->options.main_db_path);
    TemplateTables tables;
    ASSERT_TRUE(load_template_tables(*engine, *main_db, TemplatePass::Main, tables));
    // The subjunctive's own row is replaced by the indicative's list.
    EXPECT_EQ(tables.suffixes.at(23), (std::vector<std::string>{"", "ه"}));
    EXPECT_EQ(tables.suffixes.at(26), std::vector<std::string>{});

    complete_draft_rules(*engine, tables);
    const Row& quad = engine->verbs[5];
    EXPECT_EQ(json_field_str(quad, "root"), "سلقى");
    EXPECT_EQ(json_field_i64(quad, "_group"), -32);
    EXPECT_TRUE(quad.get("_weak_quad")->as_bool().value_or(false));
    EXPECT_EQ(tables.suffixes.at(11), (std::vector<std::string>{"", "ه", "ك", "كِ"}));

    auto pattern_of = [&](std::int64_t tense, std::int64_t person) -> std::string {
        for (const Row& row : tables.rows) {
            if (json_field_i64(row, "_group") == -32 && json_field_i64(row, "tense_id") == tense
                && json_field_i64(row, "person_id") == person)
                return std::string(json_field_str(row, "template"));
        }
        return "(none)";
    };
    EXPECT_EQ(pattern_of(11, 1), "1Q2X3Qى");
    EXPECT_EQ(pattern_of(21, 1), "يE1Q2X3Aي");
    EXPECT_EQ(pattern_of(23, 1), "يE1Q2X3AيQ");
    EXPECT_EQ(pattern_of(24, 1), "يE1Q2X3A");
    EXPECT_EQ(pattern_of(21, 3), "يE1Q2X3EونQ");  // يُسَلْقُونَ
    EXPECT_EQ(pattern_of(24, 3), "يE1Q2X3Eوا");  // يُسَلْقُوا
    // Only rows of the same weak group apply to the weak verb, and it to no other row.
    Row weak_row;
    for (const Row& row : tables.rows) {
        if (json_field_i64(row, "_group") == -32)
            weak_row = row;
    }
    EXPECT_TRUE(template_applies_to_verb(*engine, quad, weak_row));
    EXPECT_FALSE(template_applies_to_verb(*engine, quad, tables.rows[0]));
    EXPECT_FALSE(template_applies_to_verb(*engine, engine->verbs[0], weak_row));

    // The whole load with the rule-draft switch analyses the synthesized present: يُسَلْقِي.
    const auto readings = template_readings(*engine, "يسلقي");
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(readings[0].vocalized, "يُسَلْقِي");
    EXPECT_EQ(readings[0].source, "rule-draft");
    EXPECT_EQ(readings[0].mood, "indicative");
}

TEST_F(DictionaryEngineFixture, OverrideGroupsKeepAVerbFromTheGeneralTemplate)
{
    auto engine = load();
    ASSERT_TRUE(engine);
    engine->template_group_keys[{1, 1, 11, 1}] = {5};
    Row templ{{"pos", "verb"}, {"type_id", std::int64_t{1}}, {"present_id", std::int64_t{1}},
              {"tense_id", std::int64_t{11}}, {"person_id", std::int64_t{1}}};
    Row group5{{"_group", std::int64_t{5}}};
    Row group0{{"_group", std::int64_t{0}}};
    EXPECT_FALSE(template_applies_to_verb(*engine, group5, templ));
    EXPECT_TRUE(template_applies_to_verb(*engine, group0, templ));
    templ.set("_group", std::int64_t{5});
    EXPECT_TRUE(template_applies_to_verb(*engine, group5, templ));
    EXPECT_FALSE(template_applies_to_verb(*engine, group0, templ));
    EXPECT_TRUE(template_applies_to_verb(*engine, group0, Row{}));
}

TEST_F(DictionaryEngineFixture, CompilationSharesContextsAndBuildsTheTrie)
{
    auto engine = load();
    ASSERT_TRUE(engine);
    // Affix pairs are distinct and sorted byte by byte.
    EXPECT_EQ(engine->affix_pairs, (std::vector<std::pair<std::string, std::string>>{
                                       {"", ""}, {"", "ه"}, {"س", ""}, {"س", "ه"}, {"و", ""}, {"و", "ه"}}));
    // The doubled pattern 1Q2Q2XتE: two radical slots, three wildcard steps on its trie path.
    const auto doubled = std::find_if(engine->templates.begin(), engine->templates.end(), [](const CompiledTemplate& t) {
        return t.pattern == "1Q2Q2XتE";
    });
    ASSERT_NE(doubled, engine->templates.end());
    EXPECT_EQ(engine->group_slot_order[doubled->group], (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(engine->group_root_index[doubled->group].at(U"مد"), std::vector<std::size_t>{4});
    // The past of كتب and of فتح have the same rows but for their type: no shared group.
    const auto kataba = std::find_if(engine->templates.begin(), engine->templates.end(), [](const CompiledTemplate& t) {
        return t.pattern == "1Q2Q3Q" && json_field_i64(t.attributes, "present_id") == 1;
    });
    const auto fataha = std::find_if(engine->templates.begin(), engine->templates.end(), [](const CompiledTemplate& t) {
        return t.pattern == "1Q2Q3Q" && json_field_i64(t.attributes, "present_id") == 2;
    });
    ASSERT_NE(kataba, engine->templates.end());
    ASSERT_NE(fataha, engine->templates.end());
    EXPECT_NE(kataba->group, fataha->group);
    EXPECT_EQ(kataba->contexts, fataha->contexts);  // equal variant keys share one computation
    EXPECT_EQ(kataba->contexts->size(), 4u);        // (بلا|و) × (بلا|ه)

    EXPECT_TRUE(match_stem_trie(*engine, "كتبتت").empty());  // leaves every path
    EXPECT_TRUE(match_stem_trie(*engine, "ككككككك").empty());
    EXPECT_FALSE(match_stem_trie(*engine, "يكتب").empty());
}

// The analysis reads a template's context by its pair's place and the template's and verb's members
// from what compilation read out of their rows: both must say what the rows and pairs say. It finds
// the context by halving the list, skips a template by its table of pair bits and tries a word only
// with the pairs of the prefixes it starts with, so those must agree with the contexts and pairs.
TEST_F(DictionaryEngineFixture, CompiledTemplatesKeepWhatTheirRowsAndPairsSay)
{
    auto engine = load();
    ASSERT_TRUE(engine);
    ASSERT_FALSE(engine->templates.empty());
    for (std::size_t ti = 0; ti < engine->templates.size(); ++ti) {
        const CompiledTemplate& t = engine->templates[ti];
        SCOPED_TRACE(t.pattern);
        std::vector<bool> has(engine->affix_pairs.size());
        for (std::size_t ci = 0; ci < t.contexts->size(); ++ci) {
            const TemplateContext& c = (*t.contexts)[ci];
            ASSERT_LT(c.pair, engine->affix_pairs.size());
            EXPECT_EQ(engine->affix_pairs[c.pair], std::make_pair(c.prefix, c.suffix));
            if (ci > 0) {
                EXPECT_LT((*t.contexts)[ci - 1].pair, c.pair);
            }
            has[c.pair] = true;
        }
        for (std::size_t pair = 0; pair < has.size(); ++pair)
            EXPECT_EQ(engine->template_has_pair(ti, pair), has[pair]) << "pair " << pair;
        const Row& row = t.attributes;
        EXPECT_EQ(t.fields.group, json_field_i64(row, "_group"));
        EXPECT_EQ(t.fields.tense_id, json_field_i64(row, "tense_id"));
        EXPECT_EQ(t.fields.person_id, json_field_i64(row, "person_id"));
        EXPECT_EQ(t.fields.candidate, json_field_i64(row, "candidate") != 0);
        EXPECT_EQ(t.fields.pos, json_field_str(row, "pos"));
        EXPECT_EQ(t.fields.source, json_field_str(row, "source"));
        const calvera::json::Value* noun_rules = row.get("_noun_rules");
        EXPECT_EQ(t.fields.noun_rules, noun_rules && noun_rules->is_bool() && *noun_rules->as_bool());
    }
    std::vector<int> grouped(engine->affix_pairs.size());
    for (const auto& group : engine->affix_prefix_groups) {
        for (std::size_t i = 0; i < group.pairs.size(); ++i) {
            ASSERT_LT(group.pairs[i], grouped.size());
            EXPECT_EQ(engine->affix_pairs_bare[group.pairs[i]].first, group.prefix);
            if (i > 0) {
                EXPECT_LT(group.pairs[i - 1], group.pairs[i]);
            }
            ++grouped[group.pairs[i]];
        }
    }
    EXPECT_EQ(grouped, std::vector<int>(engine->affix_pairs.size(), 1));
    // The candidate template (jussive, id 5) is the one whose flag is read as set.
    EXPECT_EQ(std::count_if(engine->templates.begin(), engine->templates.end(),
                            [](const CompiledTemplate& t) { return t.fields.candidate; }),
              1);
    ASSERT_EQ(engine->verb_fields.size(), engine->verbs.size());
    for (std::size_t i = 0; i < engine->verbs.size(); ++i) {
        const Row& v = engine->verbs[i];
        const VerbFields& f = engine->verb_fields[i];
        SCOPED_TRACE(f.root);
        EXPECT_EQ(f.root, json_field_str(v, "root"));
        EXPECT_EQ(f.root_norm, json_field_str(v, "root_norm"));
        EXPECT_EQ(f.lemma_past, json_field_str(v, "lemma_past"));
        EXPECT_EQ(f.type_id, json_field_i64(v, "type_id"));
        EXPECT_EQ(f.present_id, json_field_i64(v, "present_id"));
    }
}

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

}

namespace {

// The active participle فَاعِل of Form I verbs (كَاتِب، نَاصِر) as a noun-rule template of the
// derived database, with the article, prepositions and endings it takes.
constexpr const char* kDerived = R"sql(
CREATE TABLE templates (id INTEGER, source TEXT, type_id INTEGER, present_id INTEGER, tense_id INTEGER, person_id INTEGER,
                        template TEXT, template_bare TEXT, stem_class TEXT, context TEXT, diptote INTEGER,
                        first_radicals TEXT, root_constraint TEXT);
INSERT INTO templates VALUES (500, 'arabize', 1, 1, 101, 1, '1Qا2A3', '1ا23', 'regular', 'active', 0, '', '');
CREATE TABLE prefixes (chars TEXT, tense_id INTEGER);
INSERT INTO prefixes VALUES ('', 101);
INSERT INTO prefixes VALUES ('ال', 101);
INSERT INTO prefixes VALUES ('بال', 101);
INSERT INTO prefixes VALUES ('وال', 101);
CREATE TABLE suffixes (chars TEXT, tense_id INTEGER);
INSERT INTO suffixes VALUES ('', 101);
INSERT INTO suffixes VALUES ('ون', 101);
INSERT INTO suffixes VALUES ('ه', 101);
INSERT INTO suffixes VALUES ('ة', 101);
)sql";

class NounRuleTemplates : public DictionaryEngineFixture {
protected:
    std::unique_ptr<DictionaryEngine> load_with_nouns()
    {
        EngineOptions options;
        options.main_db_path = db("main.db", std::string(kVerbs) + kTemplates
                                                 + "INSERT INTO verbs VALUES ('نصر', 1, 1, 'نَصَرَ', 'arabize');");
        options.derived_db_path = db("derived.db", kDerived);
        options.sources = {"arabize", "rule-draft"};
        auto engine = load_dictionary_engine(std::move(options));
        EXPECT_TRUE(engine) << (engine ? "" : engine.error().message());
        return engine ? std::move(*engine) : nullptr;
    }
};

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

}

namespace {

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

TEST_F(DictionaryEngineFixture, RowsDifferingOnlyInIdShareTheirContextsButTheMarkedOne)
{
    auto engine = load({"arabize"}, "INSERT INTO templates VALUES (30, 'arabize', '', 1, 1, 11, 1, '', '1Q2Q3Q', '123', 0);"
                                    "INSERT INTO templates VALUES (18219, 'arabize', '', 1, 1, 11, 1, '', '1Q2Q3Q', '123', 0);");
    ASSERT_TRUE(engine);
    std::vector<const CompiledTemplate*> same;
    for (const CompiledTemplate& t : engine->templates) {
        if (t.pattern == "1Q2Q3Q" && json_field_i64(t.attributes, "present_id") == 1)
            same.push_back(&t);
    }
    ASSERT_EQ(same.size(), 3u);  // rows 1, 30 and 18219
    EXPECT_EQ(same[0]->contexts, same[1]->contexts);
    EXPECT_NE(same[0]->contexts, same[2]->contexts);
    EXPECT_EQ(*same[0]->contexts->begin()->variants.begin(), *same[2]->contexts->begin()->variants.begin());
}

}
