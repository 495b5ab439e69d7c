/*
 * Checks the test a root must pass before a derived form applies, the two JSON forms of a
 * WordAnalysis, and the filter that keeps nouns lacking a pattern id. The root check is a table of
 * calls with their expected answers. The JSON tests pin member order, null handling and the place
 * of extra entries, where the text and value forms differ on a repeated name.
 */
#include "engines/dalilex-core/api/word_analysis.h"
#include "engines/dalilex-core/derived/root_constraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

namespace {

using namespace calvera;
using namespace calvera::dalilex;

TEST(RootConstraints, FirstRadicalsAndLetterConditions)
{
    // Columns are root, permitted first letters, constraint and result; both conditions must hold,
    // and an empty one holds for any root here. Positions count from 1 and are read as integers,
    // so "+2" and "01" work, while "0", "-2" and a position past the last letter fail. A hamza
    // matches whatever its seat: أخذ passes "ءو". The named constraint accepts روي, with و and ي
    // second and third, but not وفي or the four-letter قووي.
    const std::tuple<std::string_view, std::string_view, std::string_view, bool> cases[] = {
        {"روي", "", "lafif-maqrun-wy", true},  {"طوي", "", "lafif-maqrun-wy", true},
        {"وفي", "", "lafif-maqrun-wy", false}, {"قووي", "", "lafif-maqrun-wy", false},
        {"رمي", "", "3:ya", true},             {"رمي", "", "3:not-ya", false},
        {"رمي", "", "4:ya", false},            {"رمي", "", "0:ya", false},
        {"درس", "", "1:joining", false},       {"درس", "", "1:nonjoining", true},
        {"درس", "", "2:nonjoining", true},     {"كتب", "", "2:joining", true},
        {"كتب", "", "+2:joining", true},       {"كتب", "", "-2:joining", false},
        {"كتب", "", "x:joining", false},       {"كتب", "", "01:joining", true},
        {"أخذ", "ءو", "", true},               {"كتب", "ب", "", false},
        {"كتب", "ب", "1:joining", false},      {"", "", "", true},
        {"", "ك", "", false},                  {"كتب", "", "2:", false},
        {"كتب", "", "joining", false},         {"كتب", "", "+:ya", false},
        {"كتب", "", "2:joining:x", false},     {"آمن", "ء", "1:nonjoining", true},
    };
    for (const auto& [root, first, constraint, holds] : cases) {
        SCOPED_TRACE(std::string(root) + " " + std::string(first) + " " + std::string(constraint));
        EXPECT_EQ(derived::root_meets_constraint(root, first, constraint), holds);
    }
}

TEST(WordAnalysis, BothJsonForms)
{
    WordAnalysis empty;
    // Unset optional members are written as null and empty lists as [], so the full set of names
    // appears even for an empty analysis.
    EXPECT_EQ(word_analysis_to_json_text(empty),
              "{\"pos\":\"\",\"root\":\"\",\"root_norm\":\"\",\"lemma\":\"\",\"vocalized\":\"\",\"type_id\":null,"
              "\"present_id\":null,\"tense_id\":null,\"person_id\":null,\"prefix\":\"\",\"suffix\":\"\",\"source\":\"\","
              "\"mood\":null,\"pattern\":null,\"gender\":null,\"number\":null,\"case\":null,\"cases\":[],\"state\":null,"
              "\"plural\":null,\"noun_types\":[],\"evidence_tier\":null}");

    WordAnalysis a;
    a.pos = "noun";
    a.lemma = "كِتَاب";
    a.type_id = -3;
    a.evidence_tier = 2.0;
    a.cases = {"nom", "gen"};
    // Inserted out of order on purpose: the text lists extra entries by key after the named
    // members, giving alpha, pos, zeta.
    a.extra["zeta"] = json::Value(1);
    a.extra["alpha"] = json::Value("\"q\"");
    a.extra["pos"] = json::Value("verb");
    a.engine_key = "not written";
    const std::string text = word_analysis_to_json_text(a);
    EXPECT_NE(text.find("\"type_id\":-3"), std::string::npos);
    // The closing brace in the expected piece proves that nothing follows the extra entries. The
    // text therefore holds "pos" twice, first as "noun" and later as "verb".
    EXPECT_NE(text.find("\"evidence_tier\":2.0,\"alpha\":\"\\\"q\\\"\",\"pos\":\"verb\",\"zeta\":1}"), std::string::npos);
    EXPECT_EQ(text.find("not written"), std::string::npos);
    EXPECT_EQ(text.rfind("{\"pos\":\"noun\"", 0), 0u);
    const json::Value value = word_analysis_to_json_value(a);
    EXPECT_EQ(value.get("pos")->str(), "verb");  // the extra entry replaces the named member
    EXPECT_EQ(value.get("lemma")->str(), "كِتَاب");

    // JSON has no number for infinity, so the tier falls back to null.
    a.evidence_tier = std::numeric_limits<double>::infinity();
    EXPECT_NE(word_analysis_to_json_text(a).find("\"evidence_tier\":null"), std::string::npos);
}

TEST(WordAnalysis, KeepsNounsWithoutPatternId)
{
    WordAnalysis noun;
    noun.pos = "noun";
    noun.lemma = "a";
    WordAnalysis with_pattern = noun;
    with_pattern.extra["pattern_id"] = json::Value("FAL");
    WordAnalysis verb;
    verb.pos = "verb";
    WordAnalysis other = noun;
    other.lemma = "b";
    // Two conditions apply: the verb is dropped although it has no pattern id, and the noun with
    // "FAL" is dropped because it has one. The survivors keep their input order.
    const auto kept = keep_nouns_without_pattern_id({noun, with_pattern, verb, other});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].lemma, "a");
    EXPECT_EQ(kept[1].lemma, "b");
}

}
