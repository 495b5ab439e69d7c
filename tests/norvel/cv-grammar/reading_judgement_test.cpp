/*
 * Checks how a word's dictionary readings are weighed and turned into a verdict: clear, ambiguous
 * or unsure. Readings that differ only in their final marks are merged, priors are divided by
 * their total, shares under a floor are dropped, and the verdict rules then look at what is left.
 * The context carries facts about the word and the pack, such as prefix letters and closed
 * classes, while the policy switches single rules off. The tests change one of these at a time and
 * compare verdicts, shares and drop counts.
 */
#include "engines/cv-grammar/lexicon/ambiguity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <limits>
#include <string>
#include <vector>

namespace calvera::cvgrammar {
namespace {

// The default scope equals the default lookup of judge() below, so the priors count as belonging
// to the word. A test with another lookup has to pass its own scope, and a null scope leaves the
// field unset, as in a row without one.
PackReading reading(std::string vocalized, std::string pos, double prior, const char* scope = "علم")
{
    PackReading r;
    r.vocalized = std::move(vocalized);
    r.pos = std::move(pos);
    r.prior = prior;
    if (scope)
        r.prior_scope = scope;
    return r;
}

// Fixes the surface to one three-letter word, so a test names only what it varies. Tests of
// another word call judge_readings directly.
std::optional<WordReadings> judge(const std::vector<PackReading>& readings, const JudgeContext& context = {},
                                  const AmbiguityPolicy& policy = {}, const char* lookup = "علم")
{
    return judge_readings("علم", "علم", lookup, context, policy, readings);
}

TEST(JudgeReadings, TheFirstVerdictRuleThatAppliesDecides)
{
    // The last flag marks a pack without priors, so the weights 5, 3 and 2 in the case that uses
    // it carry no meaning.
    const JudgeContext no_priors{0, nullptr, false, true};
    struct Case {
        const char* name;
        std::vector<PackReading> readings;
        JudgeContext context;
        ReadingVerdict expected;
    };
    // Shares are each prior over the sum. Priors 9 and 1 give 0.9 and 0.1, and 0.1 is under the
    // floor of 0.2, so one reading remains. 0.7 against 0.3 leaves a margin of 0.4, which settles
    // it; 0.55 against 0.45 leaves only 0.1, and then differing parts of speech make it ambiguous.
    const Case cases[] = {
        {"three forms without priors", {reading("عِلْم", "noun", 1), reading("عَلَم", "noun", 1), reading("عَلِمَ", "verb", 1)}, {}, ReadingVerdict::Unsure},
        {"three forms in a pack without priors", {reading("عِلْم", "noun", 5), reading("عَلَم", "noun", 3), reading("عَلِمَ", "verb", 2)}, no_priors,
         ReadingVerdict::Unsure},
        {"one group", {reading("عِلْمٌ", "noun", 1), reading("عِلْمِ", "noun", 3)}, {}, ReadingVerdict::Clear},
        {"a settled reading", {reading("عِلْم", "noun", 9), reading("عَلَم", "verb", 1)}, {}, ReadingVerdict::Clear},
        {"a clear margin", {reading("عِلْم", "noun", 0.7), reading("عَلَم", "verb", 0.3)}, {}, ReadingVerdict::Clear},
        {"close priors, parts of speech differ", {reading("عِلْم", "noun", 0.55), reading("عَلِمَ", "verb", 0.45)}, {}, ReadingVerdict::Ambiguous},
        {"close priors, one part of speech", {reading("عِلْم", "noun", 0.55), reading("عَلَم", "noun", 0.45)}, {}, ReadingVerdict::Clear},
        {"equal priors of two forms", {reading("عِلْم", "noun", 1), reading("عَلِمَ", "verb", 1)}, {}, ReadingVerdict::Ambiguous},
        {"a closed class", {reading("عَلَى", "preposition", 0.5), reading("عَلِيّ", "noun", 0.5)}, {}, ReadingVerdict::Clear},
        {"one reading with another letter count", {reading("عِلْم", "noun", 0.5), reading("عِلْمًا", "verb", 0.5)}, {}, ReadingVerdict::Unsure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = judge(c.readings, c.context);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->verdict, c.expected);
    }
    // Unmarked readings: the marks cannot tell them apart, so there is nothing to ask.
    {
        const auto got = judge({reading("علم", "noun", 0.5), reading("عِلْم", "verb", 0.5)});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->verdict, ReadingVerdict::Unsure);
    }
    // A two-letter lookup skeleton with otherwise ambiguous readings.
    {
        // The scope follows the lookup here, and the shares are equal with different parts of
        // speech, so only the short skeleton can turn the verdict to unsure.
        const auto got = judge_readings("حب", "حب", "حب", {}, {}, {reading("حُبّ", "noun", 0.5, "حب"), reading("حَبَّ", "verb", 0.5, "حب")});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->verdict, ReadingVerdict::Unsure);
    }
}

TEST(JudgeReadings, GroupsFormsThatDifferOnlyInTheirEnding)
{
    PackReading heavy = reading("عِلْمٍ", "noun", 0.3);
    heavy.id = 2;
    heavy.gloss_en = "science";
    PackReading light = reading("عِلْمٌ", "noun", 0.1);
    light.id = 1;
    // The lighter form comes first in the list, so the test shows that weight and not position
    // picks the representative.
    const auto merged = judge({light, heavy, reading("عَلَمٌ", "noun", 0.1)});
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->readings.size(), 2u);
    EXPECT_EQ(merged->readings[0].vocalized, "عِلْمٍ");  // the heavier member represents the group
    EXPECT_EQ(merged->readings[0].id, std::optional<std::int64_t>(2));
    EXPECT_EQ(merged->readings[0].gloss_en, "science");
    // The priors add up to 0.5. The merged group holds 0.1 + 0.3 = 0.4, which is 0.8 of it, and
    // the other form holds 0.1, which is 0.2. That share sits on the floor and is kept.
    EXPECT_FLOAT_EQ(merged->readings[0].probability, 0.8F);
    EXPECT_FLOAT_EQ(merged->readings[1].probability, 0.2F);
    EXPECT_TRUE(merged->priors_complete);
    EXPECT_FALSE(merged->uniform_priors);

    AmbiguityPolicy keep_endings;
    // With endings kept apart the two forms have shares of 0.25 and 0.75, both above the floor, so
    // both stay.
    keep_endings.strip_final_marks = false;
    const auto apart = judge({light, heavy}, {}, keep_endings);
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->readings.size(), 2u);
}

TEST(JudgeReadings, PriorsBecomeProbabilities)
{
    // Equal priors are uniform: each of two forms gets half.
    const auto even = judge({reading("عِلْم", "noun", 2), reading("عَلَم", "verb", 2)});
    ASSERT_TRUE(even);
    EXPECT_TRUE(even->uniform_priors);
    EXPECT_FLOAT_EQ(even->top_probability, 0.5F);
    // Ties are ordered by their text, whatever the order of the rows.
    EXPECT_EQ(even->readings[0].vocalized, "عَلَم");

    // A negative or NaN prior counts as nothing.
    const auto odd = judge({reading("عِلْم", "noun", -4), reading("عَلَم", "verb", std::nan("")), reading("عُلِمَ", "verb", 2)});
    ASSERT_TRUE(odd);
    // With -4 and NaN taken as zero the total is 2, so the third form gets 2 / 2 = 1. The other
    // two have a share of zero, fall below the floor and are counted as dropped.
    ASSERT_EQ(odd->readings.size(), 1u);
    EXPECT_EQ(odd->readings[0].vocalized, "عُلِمَ");
    EXPECT_FLOAT_EQ(odd->readings[0].probability, 1.0F);
    EXPECT_EQ(odd->dropped_count, 2u);

    // Priors of another lookup, or a row without one, leave the priors incomplete.
    const auto mixed = judge({reading("عِلْم", "noun", 1), reading("عَلَم", "verb", 2, nullptr)});
    ASSERT_TRUE(mixed);
    EXPECT_FALSE(mixed->priors_complete);
}

// Each pair of priors adds up to 1, so dividing by the total leaves the values next to the floor
// practically as written.
TEST(JudgeReadings, TheProbabilityFloorIsComparedInSinglePrecision)
{
    // 0.199999999 rounds to the same float as 0.2; 0.19999999 to a smaller one.
    const auto kept = judge({reading("عِلْم", "noun", 0.199999999), reading("عَلَم", "noun", 0.800000001)});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->readings.size(), 2u);
    const auto dropped = judge({reading("عِلْم", "noun", 0.19999999), reading("عَلَم", "noun", 0.80000001)});
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->readings.size(), 1u);
    EXPECT_EQ(dropped->dropped_count, 1u);

    // Seven equal forms are each below the floor: nothing kept, and too many forms to judge.
    std::vector<PackReading> seven;
    for (const char* form : {"عَلَم", "عِلْم", "عُلْم", "عَلِمَ", "عُلِمَ", "عَلَّمَ", "عُلِّمَ"})
        seven.push_back(reading(form, "noun", 1));
    // Each form has 1 / 7, about 0.143, against a floor of 0.2.
    const auto none = judge(seven);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->readings.empty());
    EXPECT_EQ(none->dropped_count, 7u);
    EXPECT_EQ(none->verdict, ReadingVerdict::Unsure);
    // Without the floor at most six are kept.
    AmbiguityPolicy no_floor;
    // A floor of zero lets all seven through, so the six that remain show a separate cap on the
    // list.
    no_floor.min_probability = 0;
    EXPECT_EQ(judge(seven, {}, no_floor)->readings.size(), 6u);
}

TEST(JudgeReadings, FilteredReadingsAndEmptyLists)
{
    // No rows give no result at all, unlike rows that are all filtered out, which still give a
    // result with an empty list.
    EXPECT_EQ(judge({}), std::nullopt);
    PackReading case_only = reading("عِلْمٌ", "noun", 1);
    case_only.ambiguity_class = "case-only";
    const auto all_dropped = judge({case_only, case_only});
    ASSERT_TRUE(all_dropped);
    EXPECT_TRUE(all_dropped->readings.empty());
    EXPECT_EQ(all_dropped->dropped_count, 2u);
    // Clear, while the seven forms lost to the floor above are unsure: an empty list of readings
    // does not by itself tell the verdict.
    EXPECT_EQ(all_dropped->verdict, ReadingVerdict::Clear);

    // After the article a verb reading is no reading, unless the policy keeps verbs.
    const JudgeContext article{3, nullptr, true, false};
    const std::vector<PackReading> books = {reading("كُتُب", "noun", 1, "كتب"), reading("كَتَبَ", "verb", 1, "كتب")};
    const auto after_article = judge_readings("والكتب", "والكتب", "كتب", article, {}, books);
    ASSERT_TRUE(after_article);
    ASSERT_EQ(after_article->readings.size(), 1u);
    EXPECT_EQ(after_article->prefix_letters, 3u);
    AmbiguityPolicy keep_verbs;
    keep_verbs.drop_verbs_after_article = false;
    const auto both = judge_readings("والكتب", "والكتب", "كتب", article, keep_verbs, books);
    ASSERT_TRUE(both);
    ASSERT_EQ(both->readings.size(), 2u);
    // Distinguishing marks are counted in the surface: past the three letters of "وال".
    for (const WordReading& r : both->readings) {
        // Checked first because front() on an empty list is undefined.
        ASSERT_FALSE(r.marks.empty());
        // Letters count from zero, so in "والكتب" the kaf is letter 3. A position counted in the
        // bare lookup would start at 0 and fail here.
        EXPECT_GE(r.marks.front().letter, 3u);
    }
}

TEST(JudgeReadings, ThePacksClosedClassesReplaceTheBuiltInOnes)
{
    const std::set<std::string> closed = {"particle"};
    // The context holds only a pointer, so the set has to outlive the calls that use it.
    const JudgeContext with_table{0, &closed, false, false};
    const std::vector<PackReading> readings = {reading("عَلَى", "preposition", 0.5), reading("عَلِيّ", "noun", 0.5)};
    // The table lists only particles, so a preposition is no longer closed. The same pair is clear
    // under the built-in classes; here equal shares and different parts of speech make it
    // ambiguous.
    EXPECT_EQ(judge(readings, with_table)->verdict, ReadingVerdict::Ambiguous);
    AmbiguityPolicy no_rule;
    // The built-in classes are in force again, but with the rule off they no longer settle the
    // pair.
    no_rule.closed_class_rule = false;
    EXPECT_EQ(judge(readings, {}, no_rule)->verdict, ReadingVerdict::Ambiguous);
}

}
}
