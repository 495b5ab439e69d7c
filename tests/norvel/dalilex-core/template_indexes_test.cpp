#include "engines/dalilex-core/nouns/template_indexes.h"

#include <gtest/gtest.h>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

Row pattern(std::string_view id, std::string_view source, std::string_view templ)
{
    Row r;
    r.set("pattern_id", json::Value(id));
    r.set("source", json::Value(source));
    r.set("template", json::Value(templ));
    return r;
}

TEST(RuleDraftIndex, FormsByLengthWithTheirRoots)
{
    NounDataSet data;
    data.root_set = {"كتب", "سأل", "سءل", "قول", "لم"};
    data.patterns = {
        pattern("TAS_DOUBLE", "core", "1Q2Q1Q"),         // other source: skipped, still counted
        pattern("TAS_DOUBLE", "rule-draft", "1Q2Q1Q"),   // the reduplicated فَعْفَعَ shape
        pattern("NIS", "rule-draft", "1Q2A3"),           // too short an id to qualify
        pattern("FAALA", "rule-draft", "1Q2Q3Q\u0629"),  // فَعَلَة, and فَالَة of hollow roots
        pattern("DER_AP8", "rule-draft", "\u0645E1X\u062AQ2A3"),  // مُفْتَعِل
        Row{},
    };
    build_rule_draft_index(data);
    EXPECT_EQ(data.root_list, (std::vector<std::string>{"سءل", "سأل", "قول", "كتب", "لم"}));

    ASSERT_EQ(data.rule_draft_forms[3].size(), 1u);
    const auto& doubled = data.rule_draft_forms[3][0];
    EXPECT_EQ(doubled.bare, "121");
    EXPECT_EQ(doubled.radicals, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(doubled.pattern, 1u);
    EXPECT_EQ(doubled.roots_by_letters, (std::map<std::u32string, std::vector<std::size_t>>{{U"لم", {4}}}));

    // 123ة and 1ا3ة, both four characters, in byte order of the form texts.
    ASSERT_EQ(data.rule_draft_forms[4].size(), 2u);
    const auto& faala = data.rule_draft_forms[4][0];
    EXPECT_EQ(faala.bare, "123\u0629");
    // A root written with أ and one with ء share a key.
    EXPECT_EQ(faala.roots_by_letters,
              (std::map<std::u32string, std::vector<std::size_t>>{{U"سءل", {0, 1}}, {U"قول", {2}}, {U"كتب", {3}}}));
    const auto& hollow = data.rule_draft_forms[4][1];
    EXPECT_EQ(hollow.bare, "1\u06273\u0629");
    EXPECT_EQ(hollow.radicals, (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(hollow.roots_by_letters, (std::map<std::u32string, std::vector<std::size_t>>{{U"قل", {2}}}));

    // Form VIII: the infixed teh, and its assimilated dal and tah.
    ASSERT_EQ(data.rule_draft_forms[5].size(), 3u);
    EXPECT_EQ(data.rule_draft_forms[5][0].bare, "\u06451\u062A23");
    EXPECT_EQ(data.rule_draft_forms[5][1].bare, "\u06451\u062F23");
    EXPECT_EQ(data.rule_draft_forms[5][2].bare, "\u06451\u063723");
    EXPECT_EQ(data.rule_draft_forms[5][2].pattern, 4u);
    EXPECT_EQ(data.rule_draft_forms.size(), 3u);
}

TEST(RuleDraftIndex, NoRootsStillGivesTheForms)
{
    NounDataSet data;
    data.patterns = {pattern("TAS_X", "rule-draft", "1Q2Q1Q")};
    build_rule_draft_index(data);
    ASSERT_EQ(data.rule_draft_forms[3].size(), 1u);
    EXPECT_TRUE(data.rule_draft_forms[3][0].roots_by_letters.empty());
}

Row arabize_row(std::string_view prefix, std::string_view templ, json::Value type_id)
{
    Row r;
    r.set("prefix", json::Value(prefix));
    r.set("original_template", json::Value(templ));
    r.set("type_id", std::move(type_id));
    return r;
}

TEST(ArabizeIndex, TrieGroupsAndBounds)
{
    NounDataSet data;
    data.root_types = {{"كتب", {1}}, {"سأل", {1, 2}}, {"قل", {1}}};
    data.arabize_rows = {
        arabize_row("", "1\u064E2\u064E3", json::Value(1)),
        arabize_row("", "3\u064E2\u064E1", json::Value(1)),     // digits share the radical edge
        arabize_row("", "1\u064E\u06273", json::Value(1)),  // same type, other radicals: a group of its own
        arabize_row("\u0623\u064E", "1\u06222", json::Value("2")),
    };
    build_arabize_template_index(data);
    ASSERT_EQ(data.arabize_templates.size(), 4u);
    EXPECT_EQ(data.arabize_templates[0].letters, U"123");
    EXPECT_EQ(data.arabize_templates[3].letters, U"ء1آ2");  // marks gone, hamza seat folded
    EXPECT_EQ(data.arabize_templates[0].group, 0u);
    EXPECT_EQ(data.arabize_templates[1].group, 0u);
    EXPECT_EQ(data.arabize_templates[2].group, 1u);
    EXPECT_EQ(data.arabize_templates[3].group, 2u);
    ASSERT_EQ(data.arabize_root_groups.size(), 3u);
    // A root too short for the template's radicals is left out.
    EXPECT_EQ(data.arabize_root_groups[0], (RootLetterSet{U"سءل", U"كتب"}));
    EXPECT_EQ(data.arabize_root_groups[1], (RootLetterSet{U"سل", U"كب"}));
    EXPECT_EQ(data.arabize_root_groups[2], (RootLetterSet{U"سء"}));
    EXPECT_EQ(data.arabize_max_letters, 4u);
    EXPECT_EQ(data.arabize_max_variable, 4u);

    std::size_t node = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(data.arabize_trie[node].radical_child);
        node = *data.arabize_trie[node].radical_child;
    }
    EXPECT_EQ(data.arabize_trie[node].accepts, (std::vector<std::size_t>{0, 1}));
}

}
