// The fit planner and the catalogue's group forms, without a window: text is measured by a fixed
// rule so that the widths, and so the plans, are the same on every machine.

#include "engine/command_table.h"
#include "json/value.h"
#include "ui/ribbon/fit_planner.h"
#include "ui/ribbon/ribbon_catalogue.h"
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace calvera;
using namespace calvera::ui;

namespace {

// About what the interface face gives: half the size per byte, so "Paste" at 11.5 is 29 px.
float fixed_measure(float size, std::string_view text, bool one_line)
{
    std::size_t widest = text.size();
    if (!one_line) {
        widest = 0;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t cut = std::min(text.find('\n', start), text.size());
            widest = std::max(widest, cut - start);
            start = cut + 1;
        }
    }
    return std::round(0.5f * size * static_cast<float>(widest));
}

GroupWidths widths(std::string key, std::optional<float> w0, std::optional<float> w1 = {}, std::optional<float> w2 = {},
                   std::optional<float> w3 = {})
{
    return GroupWidths{std::move(key), {w0, w1, w2, w3}};
}

constexpr auto L0 = RibbonGroupLevel::Full;
constexpr auto L1 = RibbonGroupLevel::CompactLabels;
constexpr auto L2 = RibbonGroupLevel::IconsOnly;
constexpr auto L3 = RibbonGroupLevel::Collapsed;
constexpr auto L4 = RibbonGroupLevel::Overflow;

std::string level_text(const std::vector<RibbonGroupLevel>& levels)
{
    std::string out;
    for (RibbonGroupLevel level : levels)
        out += static_cast<char>('0' + static_cast<int>(level));
    return out;
}

std::vector<GroupWidths> tab_widths(std::string_view tab)
{
    std::vector<GroupWidths> out;
    for (const CatalogueGroup& group : catalogue_groups(tab))
        out.push_back(catalogue_group_widths(group, fixed_measure));
    return out;
}

RibbonFitPlan plan_tab(std::string_view tab, float window_width)
{
    const std::vector<GroupWidths> groups = tab_widths(tab);
    std::vector<std::string> keys;
    for (const GroupWidths& g : groups)
        keys.push_back(g.key);
    const std::vector<std::size_t> order = collapse_order(tab, keys);
    return plan_ribbon_fit(groups, order, std::nullopt, window_width - 2 * kRibbonMarginX, kRibbonHysteresis);
}

}

TEST(RibbonFitPlanner, EstimatesWidthsItHasNotMeasured)
{
    struct Case {
        GroupWidths group;
        float w0, w1, w2, w3;
        RibbonGroupLevel at3;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {widths("a", {}), 120, 96, 72, 72, L2},           // never measured; level 3 saves nothing over 2
        {widths("b", 200), 200, 160, 120, 72, L3},
        {widths("c", {}, {}, 60), 90, 72, 60, 72, L2},    // the base is 1.5 times the one known width
        {widths("d", nan, {}, {}, 40), 60, 48, 36, 40, L2},  // a width that is not a number is unknown
        {widths("e", -5, 10), 0, 10, 0, 0, L0},           // negative counts as 0; narrower never wins on equal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group.key);
        EXPECT_FLOAT_EQ(group_width_at_level(c.group, L0), c.w0);
        EXPECT_FLOAT_EQ(group_width_at_level(c.group, L1), c.w1);
        EXPECT_FLOAT_EQ(group_width_at_level(c.group, L2), c.w2);
        EXPECT_FLOAT_EQ(group_width_at_level(c.group, L3), c.w3);
        EXPECT_EQ(group_width_at_level(c.group, L4), 0);
        EXPECT_EQ(effective_group_level(c.group, L3), c.at3);
        EXPECT_EQ(effective_group_level(c.group, L4), L4);
    }
}

TEST(RibbonFitPlanner, DemotionOrder)
{
    const std::vector<std::string> home = {"Clipboard", "Font", "Paragraph", "Tashkeel", "Styles", "Editing", "Editor"};
    EXPECT_EQ(collapse_order("Home", home), (std::vector<std::size_t>{6, 5, 4, 0, 2, 3, 1}));
    // The user's groups, which the list does not name, go first, the last of them first.
    const std::vector<std::string> mine = {"Clipboard", "Mine", "Font", "Also mine"};
    EXPECT_EQ(collapse_order("Home", mine), (std::vector<std::size_t>{3, 1, 0, 2}));
    // A tab without a list demotes from the end; names compare exactly.
    EXPECT_EQ(collapse_order("Draw", home), (std::vector<std::size_t>{6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(collapse_order("home", mine), (std::vector<std::size_t>{3, 2, 1, 0}));
}

TEST(RibbonFitPlanner, StepsAndHysteresis)
{
    EXPECT_EQ(plan_ribbon_fit({}, {}, std::nullopt, 0, 12), (RibbonFitPlan{{}, 0, 0, false}));

    const std::vector<GroupWidths> groups = {widths("A", 100, 80, 60, 50), widths("B", 100, 80, 60, 50),
                                             widths("C", 100, 80, 60, 50)};
    const std::vector<std::size_t> order = {0, 1, 2};
    EXPECT_EQ(plan_ribbon_fit(groups, order, std::nullopt, 300, 12), (RibbonFitPlan{{L0, L0, L0}, 0, 300, false}));
    EXPECT_EQ(plan_ribbon_fit(groups, order, std::nullopt, 299, 12), (RibbonFitPlan{{L1, L0, L0}, 1, 280, false}));
    // The first group into "More" is the last group of the row, whatever the order says.
    const RibbonFitPlan tight = plan_ribbon_fit(groups, order, std::nullopt, 149, 12);
    EXPECT_EQ(tight.levels, (std::vector<RibbonGroupLevel>{L3, L3, L4}));
    EXPECT_FLOAT_EQ(tight.width, 144);
    const RibbonFitPlan none = plan_ribbon_fit(groups, order, std::nullopt, 43, 12);
    EXPECT_EQ(none.levels, (std::vector<RibbonGroupLevel>{L4, L4, L4}));
    EXPECT_EQ(none.step, 12u);
    EXPECT_FLOAT_EQ(none.width, 44);
    EXPECT_TRUE(none.overflowed);

    // With a previous step of 5, the states before it need 12 px more than their width.
    EXPECT_EQ(plan_ribbon_fit(groups, order, 5, 292, 12).step, 1u);
    EXPECT_EQ(plan_ribbon_fit(groups, order, 5, 250, 12).step, 4u);   // step 3 is 240 wide but needs 252
    EXPECT_EQ(plan_ribbon_fit(groups, order, 5, 220, 12).step, 5u);   // step 4 is 220 + 12; step 5 needs 200
}

// The plan of each main tab at the common window widths, one digit per group (0 full, 1 compact
// labels, 2 icons only, 3 collapsed, 4 in "More"), from the catalogue's forms measured by the fixed
// rule above.
TEST(RibbonFitPlanner, MainTabsAtCommonWidths)
{
    struct Case {
        std::string_view tab;
        std::array<std::string_view, 5> plans;  // at 760, 1000, 1280, 1440 and 1920 px
    };
    const Case cases[] = {
        {"Home", {"2332322", "2032322", "0000222", "0000000", "0000000"}},
        {"Insert", {"20222222", "00022122", "00000101", "00000000", "00000000"}},
        {"Draw", {"0000", "0000", "0000", "0000", "0000"}},
        {"Design", {"022", "000", "000", "000", "000"}},
    };
    const float window_widths[] = {760, 1000, 1280, 1440, 1920};
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(c.tab) + " at " + std::to_string(static_cast<int>(window_widths[i])));
            const RibbonFitPlan plan = plan_tab(c.tab, window_widths[i]);
            EXPECT_EQ(level_text(plan.levels), c.plans[i]);
            EXPECT_FALSE(plan.overflowed);
            EXPECT_LE(plan.width, window_widths[i] - 2 * kRibbonMarginX);
        }
    }
}

TEST(RibbonFitPlanner, NarrowingNeverWidensAGroup)
{
    for (std::string_view tab : catalogue_tabs()) {
        SCOPED_TRACE(tab);
        const std::vector<GroupWidths> groups = tab_widths(tab);
        std::vector<float> previous(groups.size(), std::numeric_limits<float>::infinity());
        std::size_t previous_overflow = 0;
        for (float w = 2000; w >= 0; w -= 5) {
            const RibbonFitPlan plan = plan_tab(tab, w);
            ASSERT_EQ(plan.levels.size(), groups.size());
            std::size_t overflow = 0;
            for (std::size_t g = 0; g < groups.size(); ++g) {
                const float width = group_width_at_level(groups[g], plan.levels[g]);
                EXPECT_LE(width, previous[g] + 0.01f) << groups[g].key << " at " << w;
                previous[g] = width;
                if (plan.levels[g] == L4) {
                    ++overflow;
                    // "More" fills from the end of the row.
                    for (std::size_t later = g; later < groups.size(); ++later)
                        EXPECT_EQ(plan.levels[later], L4) << groups[later].key << " at " << w;
                }
            }
            EXPECT_GE(overflow, previous_overflow);
            previous_overflow = overflow;
        }
        EXPECT_EQ(previous_overflow, groups.size());
    }
}

TEST(RibbonCatalogue, FormsNarrowLevelByLevel)
{
    for (std::string_view tab : catalogue_tabs()) {
        for (const CatalogueGroup& group : catalogue_groups(tab)) {
            SCOPED_TRACE(std::string(tab) + " / " + std::string(group.key));
            // A lone large item can be narrower than its compact cell; the planner then keeps the
            // wider form, but icons alone are never wider than the full group.
            const GroupWidths w = catalogue_group_widths(group, fixed_measure);
            EXPECT_LE(*w.widths[2], *w.widths[0]);
            // Items stay inside the row's height at every level and never overlap.
            for (auto level : {L0, L1, L2}) {
                const GroupContent content = lay_out_group(group, level, fixed_measure, 0, 0, false);
                for (std::size_t a = 0; a < content.items.size(); ++a) {
                    EXPECT_LE(content.items[a].rect.max.y, kLargeItemHeight);
                    for (std::size_t b = a + 1; b < content.items.size(); ++b) {
                        const Rect& p = content.items[a].rect;
                        const Rect& q = content.items[b].rect;
                        const bool apart = p.max.x <= q.min.x || q.max.x <= p.min.x || p.max.y <= q.min.y ||
                                           q.max.y <= p.min.y;
                        EXPECT_TRUE(apart) << a << " and " << b;
                    }
                }
            }
        }
    }
}

// The tab bodies' group lists and the catalogue name the same groups in the same order.
TEST(RibbonCatalogue, GroupsMatchTheTabsGroupLists)
{
    for (std::string_view tab : catalogue_tabs()) {
        SCOPED_TRACE(tab);
        std::vector<std::string_view> keys;
        for (const CatalogueGroup& group : catalogue_groups(tab))
            keys.push_back(group.key);
        const auto listed = tab_group_keys(tab);
        EXPECT_EQ(keys, std::vector<std::string_view>(listed.begin(), listed.end()));
    }
}

TEST(RibbonCatalogue, ClipboardFormsAndMirroring)
{
    const CatalogueGroup& clipboard = catalogue_groups("Home")[0];
    ASSERT_EQ(clipboard.key, "Clipboard");
    const GroupContent full = lay_out_group(clipboard, L0, fixed_measure, 100, 10, false);
    ASSERT_EQ(full.items.size(), 4u);
    EXPECT_EQ(full.items[0].form, ItemForm::Large);
    // Paste: the widest line (29 px) and its arrow (13) with the padding, above the 44 px floor.
    EXPECT_EQ(full.items[0].rect, (Rect{{100, 10}, {154, 76}}));
    EXPECT_EQ(full.items[1].form, ItemForm::LabelledCell);
    EXPECT_EQ(full.items[3].rect.min.y, 10 + 2 * kCellHeight);
    const GroupContent icons = lay_out_group(clipboard, L2, fixed_measure, 100, 10, false);
    EXPECT_EQ(icons.items[1].form, ItemForm::IconCell);
    EXPECT_LT(icons.width, full.width);

    // Mirrored: the same boxes reflected about the leading edge.
    const GroupContent rtl = lay_out_group(clipboard, L0, fixed_measure, 100, 10, true);
    ASSERT_EQ(rtl.items.size(), full.items.size());
    for (std::size_t i = 0; i < rtl.items.size(); ++i) {
        EXPECT_FLOAT_EQ(rtl.items[i].rect.max.x, 200 - full.items[i].rect.min.x);
        EXPECT_FLOAT_EQ(rtl.items[i].rect.min.x, 200 - full.items[i].rect.max.x);
    }
}

// Every item runs a command of the one table, or an interface command, or none at all; and every
// parameter text is a JSON object.
TEST(RibbonCatalogue, CommandsComeFromTheTable)
{
    const engine::CommandTable table = engine::command_table_new();
    auto check = [&](std::string_view command, std::string_view params) {
        SCOPED_TRACE(command);
        if (!command.empty() && !command.starts_with("ui.")) {
            EXPECT_TRUE(engine::command_spec_by_id(table, command) != nullptr);
        }
        auto parsed = json::parse(params);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_TRUE(parsed->is_object());
    };
    for (std::string_view tab : catalogue_tabs()) {
        for (const CatalogueGroup& group : catalogue_groups(tab)) {
            if (!group.launcher.empty())
                check(group.launcher, group.launcher_params);
            for (const CatalogueItem& item : group.items) {
                check(item.command, item.params);
                for (const MenuEntry& entry : item.menu)
                    check(entry.command, entry.params);
            }
        }
    }
}
