#include "dictionary_engine_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace calvera::dalilex::engine::dictionary_engine_test {
namespace {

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
}
