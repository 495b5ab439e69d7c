/*
 * Pins down the rules for ranking word readings: tier names become numeric ranks, a part of speech
 * plus its JSON cells becomes a finer label, and a list of readings condenses into one summary.
 * The summary tests build their readings by hand and pass names in as the JSON that
 * name_reading_to_json produces, so they need no database. The last test checks that same
 * conversion in both directions. Truth values of JSON are covered on their own.
 */
#include "engines/dalilex/ranking/tiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::dalilex::ranking {
namespace {

TEST(Tiers, RanksAndUnknownTierIsCandidate)
{
    // Smaller ranks win, so held_lexical at 2 beats name_tier at 3 in the summary test below.
    EXPECT_EQ(tier_rank("held_closed"), 1u);
    EXPECT_EQ(tier_rank("held_lexical"), 2u);
    EXPECT_EQ(tier_rank("name_tier"), 3u);
    EXPECT_EQ(tier_rank("generated"), 4u);
    EXPECT_EQ(tier_rank("candidate"), 5u);
    // Matching is case-sensitive, and an unrecognised or empty name takes the last rank instead of
    // failing, so it ties with candidate.
    EXPECT_EQ(tier_rank("Held_closed"), 5u);
    EXPECT_EQ(tier_rank(""), 5u);
}

TEST(Tiers, FinePartOfSpeech)
{
    struct Case {
        const char* pos;
        json::Value cells;
        std::optional<std::string> expected;
    };
    // For nouns the label can come from noun_types (a list or a bare string), tense_id or
    // pattern_id. Tense 101 gives participle_active while 112 falls through to unknown_noun, and
    // an empty pattern_id counts as no pattern. A closed word gets a label from the zarf table but
    // none from particles, and a verb ignores noun_types.
    const Case cases[] = {
        {"noun", json::Value::object({{"noun_types", json::Value::array({"PRP.ALAM.M"})}}), "proper_name"},
        {"noun", json::Value::object({{"noun_types", "ORG.MUSHTAQ.FAIL"}}), "participle_active"},
        {"noun", json::Value::object({{"noun_types", json::Value::array({"MSD.MIMI"})}}), "masdar"},
        {"noun", json::Value::object({{"tense_id", 101}}), "participle_active"},
        {"noun", json::Value::object({{"tense_id", 112}}), "unknown_noun"},
        {"noun", json::Value::object({{"pattern_id", "NIS_YA"}}), "nisba_adjective"},
        {"noun", json::Value::object({{"pattern_id", "BARE3"}}), "noun"},
        {"noun", json::Value::object({{"pattern_id", ""}}), "unknown_noun"},
        {"proper_name", json::Value::object(), "proper_name"},
        {"closed_class", json::Value::object({{"table", "zarf"}}), "zarf"},
        {"closed_class", json::Value::object({{"table", "particles"}}), std::nullopt},
        {"verb", json::Value::object({{"noun_types", "PRP.ALAM"}}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pos_fine_for_reading(c.pos, c.cells), c.expected) << c.pos << " " << c.cells.to_compact();
}

TEST(Tiers, Truthiness)
{
    EXPECT_FALSE(json_truthy(json::Value()));
    EXPECT_FALSE(json_truthy(json::Value(false)));
    EXPECT_TRUE(json_truthy(json::Value(true)));
    EXPECT_FALSE(json_truthy(json::Value(0)));
    // Negative zero compares equal to zero, so its sign must not make it true.
    EXPECT_FALSE(json_truthy(json::Value(-0.0)));
    EXPECT_TRUE(json_truthy(json::Value(-3)));
    // NaN compares unequal to zero, which puts it on the true side.
    EXPECT_TRUE(json_truthy(json::Value(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(json_truthy(json::Value("")));
    // The text is not read as a number, so "0" is true; only the empty string above is false.
    EXPECT_TRUE(json_truthy(json::Value("0")));
    EXPECT_FALSE(json_truthy(json::Value::array()));
    EXPECT_TRUE(json_truthy(json::Value::array({1})));
    EXPECT_FALSE(json_truthy(json::Value::object()));
}

// Fills the fields the tests share and leaves prefix and diptote at their defaults for the round
// trip to set. Keep sex filled in: a record without that key does not decode.
NameReading name(const char* id)
{
    NameReading n;
    n.pos = "proper_name";
    n.source = "names-draft";
    n.id = id;
    n.name = "مُحَمَّد";
    n.sex = "m";
    n.votes = "3";
    n.basis = "list";
    return n;
}

TEST(Tiers, SummaryOfRankedLists)
{
    // An empty list has no first reading to take a tier from, and must still give an empty
    // summary.
    EXPECT_TRUE(rank_summary(std::vector<RankedReading>{}).top_pos.empty());
    // Candidates alone never form a top tier, so this list sums up like an empty one.
    const std::vector<RankedReading> only_candidates{new_ranked_reading("verb", "candidate", 0, json::Value::object())};
    const auto empty = rank_summary(only_candidates);
    EXPECT_TRUE(empty.top_pos.empty());
    EXPECT_FALSE(empty.tier);
    EXPECT_FALSE(empty.unique || empty.ambiguous);

    // The noun is alone at rank 2, so the top is unique. The two names at rank 3 lose, yet they
    // still raise the contest, and name_id comes from the first of them.
    std::vector<RankedReading> list{new_ranked_reading("noun", "held_lexical", 0, json::Value::object()),
                                    new_ranked_reading("verb", "generated", 0, json::Value::object()),
                                    new_ranked_reading("proper_name", "name_tier", 0, name_reading_to_json(name("n1"))),
                                    new_ranked_reading("proper_name", "name_tier", 0, name_reading_to_json(name("n2")))};
    // The variant is set on a losing reading, so the summary has to look past the top tier to
    // report it.
    list[1].via_variant = "hamza";
    auto summary = rank_summary(list);
    EXPECT_EQ(summary.top_pos, std::vector<std::string>{"noun"});
    EXPECT_EQ(summary.tier, "held_lexical");
    EXPECT_TRUE(summary.unique);
    EXPECT_EQ(summary.contest, "noun_vs_name");
    EXPECT_EQ(summary.name_id, "n1");
    EXPECT_EQ(summary.via_variant, "hamza");

    // The verb is appended after readings of ranks 4 and 3, so the summary must go by rank and not
    // by position. It ties with the noun at rank 2, which turns unique into ambiguous and joins
    // both names with a plus in the contest.
    list.push_back(new_ranked_reading("verb", "held_lexical", 0, json::Value::object()));
    summary = rank_summary(list);
    EXPECT_EQ(summary.top_pos, (std::vector<std::string>{"noun", "verb"}));
    EXPECT_TRUE(summary.ambiguous);
    EXPECT_EQ(summary.contest, "noun+verb_vs_name");

    // A names record that does not decode is no name in the contest.
    std::vector<RankedReading> broken{new_ranked_reading("noun", "held_lexical", 0, json::Value::object()),
                                      new_ranked_reading("proper_name", "name_tier", 0,
                                                         json::Value::object({{"id", "x"}}))};
    EXPECT_FALSE(rank_summary(broken).contest);
}

TEST(Tiers, NameReadingRoundTrip)
{
    auto n = name("n7");
    n.prefix = {"cl_wa"};
    n.diptote = true;
    const auto back = name_reading_from_json(name_reading_to_json(n));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "n7");
    EXPECT_EQ(back->prefix, std::vector<std::string>{"cl_wa"});
    EXPECT_EQ(back->diptote, true);
    // The diptote key may be absent from a record, whereas sex below is required.
    auto without_diptote = name_reading_to_json(name("n8"));
    without_diptote.as_object()->erase("diptote");
    EXPECT_TRUE(name_reading_from_json(without_diptote));
    auto without_sex = name_reading_to_json(name("n9"));
    without_sex.as_object()->erase("sex");
    EXPECT_FALSE(name_reading_from_json(without_sex));
}

}
}
