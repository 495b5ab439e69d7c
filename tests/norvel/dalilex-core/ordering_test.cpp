/*
 * Checks the comparison functions that rank nisba candidates, plural candidates and word analyses.
 * Pairs compared directly pin single tie-breaks, while the sorted lists pin the whole order;
 * stable_sort keeps equal items in input order, so the expected strings are deterministic.
 */
#include "engines/dalilex-core/noun_nisba/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace calvera;
using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

TEST(Ordering, NisbaCandidates)
{
    NounDataSet data;
    data.nisba_base_rules = {{"R0", "keep", "", "", "", 0}, {"R1", "drop", "ة", "", "", 0}};
    const Row a{{"_nisba_base", json::Value("مَدِينَة")}, {"_nisba_rule", json::Value("R1")}};
    const Row b{{"_nisba_base", json::Value("مدينة")}, {"_nisba_rule", json::Value("R0")}};
    const Row unknown{{"_nisba_base", json::Value("مدينة")}, {"_nisba_rule", json::Value("R9")}};
    const Row none{};
    // Letters are compared without marks, so مَدِينَة and مدينة tie and the rule's place in
    // nisba_base_rules decides: R0 at 0, R1 at 1.
    EXPECT_TRUE(nisba_candidate_less(data, b, a));  // same letters, earlier rule
    EXPECT_TRUE(nisba_candidate_less(data, a, unknown));
    EXPECT_TRUE(nisba_candidate_less(data, none, b));  // no base: no letters
    // A rule not in the list gets position 99, which puts R9 behind both listed rules.
    EXPECT_EQ(rule_position(data, "R9"), 99u);
}

TEST(Ordering, PluralCandidatesByProductivity)
{
    const auto row = [](std::string_view productivity, std::string_view id) {
        Row r{{"rule_id", json::Value(id)}};
        if (!productivity.empty())
            r.set("productivity", json::Value(productivity));
        return r;
    };
    std::vector<Row> rows = {row("Common", "B"), row("common", "C"), row("", "A"), row("regular", "D"), row("attested", "E")};
    std::stable_sort(rows.begin(), rows.end(), plural_candidate_less);
    std::string order;
    for (const auto& r : rows)
        order += json_field_str(r, "rule_id");
    // The match is case-sensitive: "Common" is not "common", so B falls from first to last, behind
    // even the row without productivity.
    EXPECT_EQ(order, "EDCAB");
}

TEST(Ordering, AnalysesByTierAttestationAndMarks)
{
    const auto analysis = [](std::optional<double> tier, std::string lemma, bool attested = false) {
        WordAnalysis a;
        a.evidence_tier = tier;
        a.lemma = std::move(lemma);
        if (attested)
            a.extra["lexicon_root_attested"] = json::Value(true);
        return a;
    };
    std::vector<WordAnalysis> list = {analysis(1.0, "a"), analysis(std::nullopt, "b"), analysis(0.5, "c"), analysis(3.0, "d")};
    std::stable_sort(list.begin(), list.end(), analysis_order_less);
    std::string order;
    for (const auto& a : list)
        order += a.lemma;
    // An analysis without a tier lands between 1.0 and 3.0, not at either end.
    EXPECT_EQ(order, "cabd");
    // Attestation gives no precedence at tier 1.0, but it does at tier 0.0 in the next check.
    EXPECT_FALSE(analysis_order_less(analysis(1.0, "x", true), analysis(1.0, "y")));
    EXPECT_TRUE(analysis_order_less(analysis(0.0, "x", true), analysis(0.0, "y")));
    // With tier and attestation equal, the lemma with more marks comes first.
    EXPECT_TRUE(analysis_order_less(analysis(0.0, "كَتَبَ"), analysis(0.0, "كتب")));
    // Equal items must compare false both ways, as the standard sorts require.
    EXPECT_FALSE(analysis_order_less(analysis(0.0, "كتب"), analysis(0.0, "كتب")));
    // Negative zero ranks before zero. A plain < would treat them as equal and let the attestation
    // of "b" win.
    EXPECT_TRUE(analysis_order_less(analysis(-0.0, "a"), analysis(0.0, "b", true)));
    EXPECT_FALSE(analysis_order_less(analysis(0.0, "b", true), analysis(-0.0, "a")));
    // The shadda counts as a mark: one on kaf, two on teh, one on beh.
    EXPECT_EQ(harakat_count("كَتَّبَ"), 4u);
}

}
