/*
 * Checks how template and affix rows are read, completed by the rule-draft source and matched to
 * verbs. Most tests load a whole engine first. Two of them then run load_template_tables again on
 * a fresh TemplateTables, because its rows and affix lists can be inspected there step by step.
 * The last tests call template_applies_to_verb directly with verb and template rows, where the
 * group of each side decides the match.
 */
#include "dictionary_engine_fixtures.h"

#include "../../support/sqlite_file.h"

#include <gtest/gtest.h>

namespace calvera::dalilex::engine::dictionary_engine_test {
namespace {

TEST_F(DictionaryEngineFixture, CorrectionGroupsOnlyWithTheRuleDraftSwitch)
{
    const std::string groups = "CREATE TABLE correction_groups (root TEXT, type_id INTEGER, present_id INTEGER, group_id INTEGER);"
                               "INSERT INTO correction_groups VALUES ('كتب', 1, 1, 3);"
                               "INSERT INTO correction_groups VALUES ('كتب', 1, 1, 5);";
    // Both loads run the same SQL, so the source list is the only thing that can make the groups
    // differ.
    auto plain = load({"arabize"}, groups);
    ASSERT_TRUE(plain);
    // verbs[0] is كتب, the verb both correction rows name; without rule-draft it stays in group 0
    // although the table is there.
    EXPECT_EQ(json_field_i64(plain->verbs[0], "_group"), 0);
    EXPECT_FALSE(plain->has_correction_groups);

    auto draft = load({"arabize", "rule-draft"}, groups);
    ASSERT_TRUE(draft);
    EXPECT_EQ(json_field_i64(draft->verbs[0], "_group"), 5);  // the later row replaces the earlier
    // فتح has no correction row, so it keeps group 0 even with the switch on.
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
    // The fixture's rows leave pos empty, so "verb" here is filled in by the main pass.
    for (const Row& row : tables.rows) {
        EXPECT_NE(json_field_i64(row, "tense_id"), 13);
        EXPECT_EQ(json_field_str(row, "pos"), "verb");
    }
    EXPECT_EQ(tables.prefixes.at(11), (std::vector<std::string>{"", "و"}));  // the repeated row gives one entry
    EXPECT_EQ(tables.suffixes.at(21), (std::vector<std::string>{"", "ه"}));

    // A derived database cut down to three template columns and no affix tables. Of its two rows
    // the one of tense 101 is kept and the one of tense 100 is dropped.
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
    // The extra ك joins the past's suffixes. The extra كم belongs to the subjunctive (23) alone,
    // so its absence below shows that the list was replaced and not merged.
    auto engine = load({"arabize", "rule-draft"}, "INSERT INTO suffixes VALUES ('ك', 11, 'arabize');"
                                                  "INSERT INTO suffixes VALUES ('كم', 23, 'arabize');");
    ASSERT_TRUE(engine);
    auto main_db = Database::open_read_only(engine->options.main_db_path);
    TemplateTables tables;
    ASSERT_TRUE(load_template_tables(*engine, *main_db, TemplatePass::Main, tables));
    // The subjunctive's own row is replaced by the indicative's list.
    EXPECT_EQ(tables.suffixes.at(23), (std::vector<std::string>{"", "ه"}));
    // No suffix row has tense 26, yet the key must exist with an empty list, since at() throws on
    // a missing key.
    EXPECT_EQ(tables.suffixes.at(26), std::vector<std::string>{});

    // Needs the tables filled by the pass above: it works on them in place, and the checks below
    // read both its new rows and the changed suffix lists.
    complete_draft_rules(*engine, tables);
    // The sixth verb is present only because rule-draft is among the sources; its type is 32 and
    // its group -32, a number that no correction row gave it.
    const Row& quad = engine->verbs[5];
    EXPECT_EQ(json_field_str(quad, "root"), "سلقى");
    EXPECT_EQ(json_field_i64(quad, "_group"), -32);
    EXPECT_TRUE(quad.get("_weak_quad")->as_bool().value_or(false));
    // The inserted rows account for "", ه and ك; the fourth entry, ك with a kasra, stands in no
    // row and is generated.
    EXPECT_EQ(tables.suffixes.at(11), (std::vector<std::string>{"", "ه", "ك", "كِ"}));

    // Gives the pattern of the first row of the weak group with this tense and person. A missing
    // row yields "(none)", which fails as a readable string mismatch.
    auto pattern_of = [&](std::int64_t tense, std::int64_t person) -> std::string {
        for (const Row& row : tables.rows) {
            if (json_field_i64(row, "_group") == -32 && json_field_i64(row, "tense_id") == tense
                && json_field_i64(row, "person_id") == person)
                return std::string(json_field_str(row, "template"));
        }
        return "(none)";
    };
    EXPECT_EQ(pattern_of(11, 1), "1Q2X3Qى");
    // The three moods of "he" share everything up to 3A and differ in the ending: the indicative
    // keeps a bare ي, the subjunctive puts Q after it, and the jussive drops the ي.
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
    // The group has to agree on both sides: the weak verb takes the weak row, refuses the first
    // ordinary row, and كتب refuses the weak row.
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
    // The key is type, present, tense and person, the same four values as in the template row
    // below. Its value lists the groups that have a template of their own for that cell, here
    // group 5.
    engine->template_group_keys[{1, 1, 11, 1}] = {5};
    Row templ{{"pos", "verb"}, {"type_id", std::int64_t{1}}, {"present_id", std::int64_t{1}},
              {"tense_id", std::int64_t{11}}, {"person_id", std::int64_t{1}}};
    Row group5{{"_group", std::int64_t{5}}};
    Row group0{{"_group", std::int64_t{0}}};
    // The row has no group yet, so it is the general template. Group 5 is listed for this cell and
    // is kept from it; group 0 is not listed and takes it.
    EXPECT_FALSE(template_applies_to_verb(*engine, group5, templ));
    EXPECT_TRUE(template_applies_to_verb(*engine, group0, templ));
    // Once the row itself belongs to group 5 the two answers swap.
    templ.set("_group", std::int64_t{5});
    EXPECT_TRUE(template_applies_to_verb(*engine, group5, templ));
    EXPECT_FALSE(template_applies_to_verb(*engine, group0, templ));
    // A template row without any fields sets no condition, so the verb passes.
    EXPECT_TRUE(template_applies_to_verb(*engine, group0, Row{}));
}

}
}
