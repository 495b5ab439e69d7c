/*
 * Checks how list_label counts across a pass of paragraphs: restarts, overrides, shared
 * definitions, limits and the cases that give no label. Most tests change a definition from
 * one_list and compare the labels of a whole pass. The others keep a ListCounters themselves and
 * call list_label step by step, because they need the counters or the returned level between
 * paragraphs. Counters belong to the definition, not to the list, so the order of the calls
 * decides each result.
 */
#include "lists_label_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace calvera::doc {
namespace {

using namespace lists_label_fixtures;

TEST(ListLabel, CountsRestartsAndRestartAfter)
{
    auto restart_on = one_list(outline_levels(2));
    // A copy to be changed on its own, so only the restart flag of level 1 differs between the two
    // definitions.
    auto restart_off = restart_on;
    restart_off.abstracts[0].levels[1].restart = false;
    auto after_level_one = one_list(outline_levels(3));
    after_level_one.abstracts[0].levels[2].restartAfter = 1;
    auto never = one_list(outline_levels(3));
    never.abstracts[0].levels[2].restartAfter = 0;
    auto late_start = one_list(outline_levels(2));
    late_start.abstracts[0].levels[0].start = 3;

    struct Case {
        const char* name;
        // Held by reference, so the definitions must be named locals that outlive the case table.
        const Numbering& numbering;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> paras;
        Labels expected;
    };
    // In "no restart" level 1 has reached 2 when the second level-0 paragraph comes, so the next
    // one shows 2.3 instead of 2.1. With restartAfter 0 level 1 still restarts, while level 2 goes
    // on from 1 to 2, which gives "2.1.2.". In the last case the first level-0 paragraph shows 3,
    // not 4: showing the start value in a child's label does not count it.
    const Case cases[] = {
        {"restart", restart_on, at_levels({0, 1, 1, 0, 1}), {"1.", "1.1.", "1.2.", "2.", "2.1."}},
        {"no restart", restart_off, at_levels({0, 1, 1, 0, 1}), {"1.", "1.1.", "1.2.", "2.", "2.3."}},
        // A level-1 paragraph does not restart level 2 (1 is not below restartAfter 1); level 0 does.
        {"restartAfter",
         after_level_one,
         at_levels({0, 1, 2, 1, 2, 0, 1, 2}),
         {"1.", "1.1.", "1.1.1.", "1.2.", "1.2.2.", "2.", "2.1.", "2.1.1."}},
        {"restartAfter 0 never restarts", never, at_levels({0, 1, 2, 0, 1, 2}),
         {"1.", "1.1.", "1.1.1.", "2.", "2.1.", "2.1.2."}},
        // Level 0 not counted yet shows its start value.
        {"uncounted parent", late_start, at_levels({1, 1, 0, 1}), {"3.1.", "3.2.", "3.", "3.1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(c.numbering, c.paras), c.expected);
    }
}

TEST(ListLabel, LevelsAboveEightCountAsEight)
{
    auto numbering = one_list(outline_levels(9));
    numbering.abstracts[0].levels[8] = level_of("(%9)", NumFormat::LowerRoman);
    // Levels 12, 8 and 255 all use the ninth level, index 8, and its one counter, so the three
    // paragraphs read i, ii, iii.
    EXPECT_EQ(labels(numbering, at_levels({12, 8, 255})), (Labels{"(i)", "(ii)", "(iii)"}));
}

TEST(ListLabel, MissingPiecesGiveNoLabelAndCountNothing)
{
    auto numbering = one_list(outline_levels(3));
    numbering.nums.push_back(Num{.id = 2, .abstractId = 99});  // definition missing
    numbering.abstracts[0].levels[1].format = NumFormat::None;

    struct Case {
        const char* name;
        std::uint32_t num;
        std::uint8_t level;
    };
    // The definition has three levels, so level 5 is missing but too low to be treated as level 8.
    // List 7 has no entry at all, while list 2 has one that points to an absent definition.
    const Case cases[] = {
        {"level past the definition's levels", 1, 5},
        {"none format", 1, 1},
        {"unknown list", 7, 0},
        {"unknown definition", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListCounters counters;
        // Counts one paragraph first, so the comparison below runs against counters already in use
        // and the later "2." proves that nothing was added or reset.
        ASSERT_TRUE(list_label(counters, numbering, 1, 0));
        const ListCounters before = counters;
        EXPECT_FALSE(list_label(counters, numbering, c.num, c.level));
        EXPECT_EQ(counters.by_abstract, before.by_abstract);
        // The next paragraph continues as if the skipped one were not there.
        EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "2.");
    }
}

TEST(ListLabel, BulletShowsItsTextAndStillCounts)
{
    auto numbering = one_list(outline_levels(2));
    numbering.abstracts[0].levels[0] = bullet_level(0, U'\u2022');
    // Level 1 refers to its bullet parent through "%1", which shows what a bullet contributes to
    // the label of another level.
    numbering.abstracts[0].levels[1].text = "%1/%2";
    ListCounters counters;
    EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "\u2022");
    EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "\u2022");
    // A bullet level shows its number as the number format gives it: nothing.
    EXPECT_EQ(list_label(counters, numbering, 1, 1)->text, "/1");
    // Both bullet paragraphs were counted although their labels show no number, so level 0 stands
    // at 2 and level 1 at 1.
    EXPECT_EQ(list_counters_of(counters, numbering, 1), (ListCounterValues{2, 1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ListLabel, ListsOverOneDefinitionShareCounters)
{
    Numbering numbering = one_list(outline_levels(2));
    numbering.nums.push_back(Num{.id = 2, .abstractId = 10});
    numbering.nums.push_back(Num{.id = 3, .abstractId = 10, .startOverrides = {{0, 5}}});
    // Each override pairs a level with a start value: level 9 does not exist, and level 1 gets a
    // start of 0.
    numbering.nums.push_back(Num{.id = 4, .abstractId = 10, .startOverrides = {{9, 7}, {1, 0}}});

    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint8_t>> paras;
        Labels expected;
    };
    // In "start override" list 3 moves the shared counter from 1 to 5, then 6. List 1 goes on with
    // 7, and list 3 then shows 8 rather than 5 again. In "odd overrides" level 1 already stands at
    // 1, and the start of 0 takes it back to not started, so it shows 1.1 again instead of 1.2.
    const Case cases[] = {
        {"continue", {{1, 0}, {1, 0}, {2, 0}, {1, 0}}, {"1.", "2.", "3.", "4."}},
        // Applied once, at the list's first paragraph.
        {"start override", {{1, 0}, {3, 0}, {3, 0}, {1, 0}, {3, 0}}, {"1.", "5.", "6.", "7.", "8."}},
        // A level above 8 is skipped; a start of 0 leaves the level not started.
        {"odd overrides", {{1, 0}, {1, 1}, {4, 1}}, {"1.", "1.1.", "1.1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(labels(numbering, c.paras), c.expected);
    }
}

TEST(ListLabel, LevelOverridesApplyToTheirListOnly)
{
    Numbering numbering = one_list(outline_levels(2));
    Level roman = level_of("(%1)", NumFormat::UpperRoman, 4);
    numbering.nums.push_back(Num{.id = 2, .abstractId = 10, .levelOverrides = {{0, roman}}});
    ListCounters counters;
    // List 2 comes first, so the counter begins at the overriding level's start of 4. List 1 then
    // continues the same counter with 5, but in its own format and template.
    auto overridden = list_label(counters, numbering, 2, 0);
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->text, "(IV)");
    EXPECT_EQ(overridden->level, roman);
    EXPECT_EQ(list_label(counters, numbering, 1, 0)->text, "5.");
    EXPECT_EQ(list_label(counters, numbering, 1, 1)->level, numbering.abstracts[0].levels[1]);
}

TEST(ListLabel, LegalNumberingShowsDecimalsExceptDecimalZero)
{
    struct Case {
        const char* name;
        NumFormat top;
        bool legal;
        std::string expected;
    };
    const Case cases[] = {
        {"legal", NumFormat::UpperRoman, true, "2.1"},
        {"not legal", NumFormat::UpperRoman, false, "II.a"},
        {"decimalZero stays", NumFormat::DecimalZero, true, "02.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is set on level 1, the level whose label is checked, yet it also changes how
        // the number of level 0 is written within that label.
        Numbering numbering = one_list({level_of("%1.", c.top), level_of("%1.%2", NumFormat::LowerLetter)});
        numbering.abstracts[0].levels[1].legal = c.legal;
        // Two level-0 paragraphs bring the parent to 2 and the last one sets level 1 to 1. That
        // reads II.a by the formats and 2.1 with the flag, while a DecimalZero parent keeps its
        // 02.
        EXPECT_EQ(labels(numbering, at_levels({0, 0, 1})).back(), c.expected);
    }
}

TEST(ListLabel, CounterStopsAtTheLargestNumber)
{
    constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
    Numbering numbering = one_list({level_of("%1")});
    // The override puts the counter at the largest 32-bit value with the first paragraph. Adding 1
    // would wrap to 0, so the later paragraphs must repeat the value.
    numbering.nums[0].startOverrides = {{0, kMax}};
    EXPECT_EQ(labels(numbering, at_levels({0, 0, 0})), (Labels{"4294967295", "4294967295", "4294967295"}));
}

TEST(ListCountersOf, ReportsTheDefinitionsCounters)
{
    Numbering numbering = one_list(outline_levels(3));
    numbering.nums.push_back(Num{.id = 2, .abstractId = 10});
    numbering.nums.push_back(Num{.id = 3, .abstractId = 99});
    ListCounters counters;
    // A known list with nothing counted yet reports nine zeros, which differs from the empty
    // result for an unknown list or definition.
    EXPECT_EQ(list_counters_of(counters, numbering, 1), ListCounterValues{});
    ASSERT_TRUE(list_label(counters, numbering, 1, 0));
    ASSERT_TRUE(list_label(counters, numbering, 1, 2));
    // Asked through list 2, which has had no paragraph, and still gets the counts made by list 1.
    // Level 1 was skipped and stays 0, even though labels show its start value.
    EXPECT_EQ(list_counters_of(counters, numbering, 2), (ListCounterValues{1, 0, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(list_counters_of(counters, numbering, 3));
    EXPECT_FALSE(list_counters_of(counters, numbering, 8));
}

}
}
