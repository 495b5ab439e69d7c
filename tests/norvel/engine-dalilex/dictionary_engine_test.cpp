/*
 * Checks what a finished load leaves in the engine: the verbs with their normalised roots, the
 * indexes into them, the row counts and the profile. Further tests load databases with few columns
 * or missing tables, paths that do not exist and a damaged file, and expect either a usable engine
 * or a database error. The indexes hold positions in the verbs list, so the expected numbers
 * follow the order of the inserted rows.
 */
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
    // The key is type and present. فتح (1, 2) and رمى (1, 3) share the type but not the pair,
    // which leaves only كتب at position 0.
    EXPECT_EQ(engine->verbs_by_type.at({1, 1}), std::vector<std::size_t>{0});
    EXPECT_FALSE(engine->has_correction_groups);
    EXPECT_EQ(engine->load_counts.rows.at("verbs"), 5);
    // Counts under plain names describe what the engine kept; those with a database prefix, as
    // below, describe what the tables hold.
    EXPECT_EQ(engine->load_counts.rows.at("compiled_templates"), static_cast<std::int64_t>(engine->templates.size()));
    EXPECT_EQ(engine->load_counts.rows.at("verbs.verbs"), 6);  // the presence count sees every row
    // Eleven includes the row of tense 13, which template loading drops later, as the count is
    // taken by source alone.
    EXPECT_EQ(engine->load_counts.by_source.at("verbs.templates.arabize"), 11);
    EXPECT_GT(engine->load_seconds, 0.0);
    // Neither a derived nor a user database was given, so there is no noun data.
    EXPECT_FALSE(engine->noun_data);

    auto draft = load({"arabize", "rule-draft"});
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->verbs.size(), 6u);
}

TEST_F(DictionaryEngineFixture, RootNormOfAFinalAlefFollowsTypeAndPresent)
{
    // The verbs table has no class_source column, so no row can be matched against the source
    // list, and all four load.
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
    // The verb without a root is still indexed, under the empty string.
    EXPECT_EQ((*engine)->verbs_by_root.at(""), std::vector<std::size_t>{3});
    // No meta, prefixes, suffixes or correction groups: still an engine.
    EXPECT_EQ((*engine)->profile, "current");
    EXPECT_TRUE((*engine)->templates.empty());
    // With no templates to add paths, the trie has just its starting node.
    EXPECT_EQ((*engine)->stem_trie.size(), 1u);
}

TEST_F(DictionaryEngineFixture, MissingRequiredTablesAndDatabasesFail)
{
    struct Case {
        const char* name;
        std::string sql;
    };
    // Each case creates one of the two required tables and leaves out the one it is named after.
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

    // The main database is good here, so the failure comes from the derived one: that database is
    // optional, but a path that is given must open.
    EngineOptions bad_derived;
    bad_derived.main_db_path = db("main.db", std::string(kVerbs) + kTemplates);
    bad_derived.derived_db_path = (m_dir / "absent-derived.db").string();
    bad_derived.sources = {"arabize"};
    EXPECT_FALSE(load_dictionary_engine(bad_derived));

    // A damaged file is a database error, never a crash.
    {
        // The fifteen characters match the start of a real SQLite header, but 0x7f follows where
        // the format has a zero byte. The temporary stream closes at the end of the statement, so
        // the bytes are written before the load opens the file.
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
    // Neither "user" nor "mine" is in this list, yet both tables are counted: the counts do not
    // depend on the chosen sources.
    options.sources = {"arabize"};
    auto engine = load_dictionary_engine(options);
    ASSERT_TRUE(engine) << engine.error().message();
    // SQL doubles a quote inside a quoted name, so the table is really called odd"name, and the
    // count's key carries that plain name.
    EXPECT_EQ((*engine)->load_counts.rows.at("user.odd\"name"), 1);
    EXPECT_EQ((*engine)->load_counts.rows.at("user.lexicon"), 1);
    EXPECT_EQ((*engine)->load_counts.by_source.at("user.odd\"name.mine"), 1);
    // The noun loader runs without a noun database.
    EXPECT_TRUE((*engine)->noun_data);
}

}
}
