#include "dictionary_engine_fixtures.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>

#include <fstream>

namespace calvera::dalilex::engine::dictionary_engine_test {
namespace {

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

}
}
