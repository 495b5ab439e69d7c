/*
 * Plans how far the groups of a ribbon row must shrink for the row to fit. collapse_order turns a
 * tab's priority list into group indices, which plan_ribbon_fit takes as its `order`. The planner
 * asks effective_group_level which form is worth using and adds up group_width_at_level, measured
 * or estimated. No state is kept between calls: the caller passes in the step chosen last time.
 */
#include "ui/ribbon/fit_planner.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

struct PriorityList {
    std::string_view tab;
    std::span<const std::string_view> keys;
};

constexpr std::string_view kViewOrder[] = {"Templates", "Macros", "Window", "Reading", "Zoom",
                                           "I'rab", "Show", "Page Movement", "Immersive", "Views"};
constexpr std::string_view kHomeOrder[] = {"Editor", "Voice", "Editing", "Styles",
                                           "Clipboard", "Paragraph", "Tashkeel", "Font"};
constexpr std::string_view kReviewOrder[] = {"Ink", "Protect", "Compare", "Accessibility", "Speech",
                                             "Language", "Changes", "Tracking", "Comments", "Proofing"};
constexpr std::string_view kInsertOrder[] = {"Symbols", "Text", "Comments", "Links",
                                             "Header & Footer", "Pages", "Illustrations", "Tables"};
constexpr std::string_view kLayoutOrder[] = {"Arrange", "Paragraph", "Page Setup"};

constexpr PriorityList kPriorityLists[] = {
    {"View", kViewOrder}, {"Home", kHomeOrder}, {"Review", kReviewOrder},
    {"Insert", kInsertOrder}, {"Layout", kLayoutOrder},
};

std::span<const std::string_view> priority_list(std::string_view tab)
{
    for (const PriorityList& list : kPriorityLists) {
        if (list.tab == tab)
            return list.keys;
    }
    // A tab without a list gets an empty one, so collapse_order then demotes purely by position,
    // last group first.
    return {};
}

std::optional<float> known(const GroupWidths& group, std::size_t level)
{
    // There are four widths, so `level` must be below 4; Overflow has no entry. A non-finite
    // measurement counts as unknown.
    const std::optional<float>& w = group.widths[level];
    if (w && std::isfinite(*w))
        return *w;
    return std::nullopt;
}

}

std::vector<std::size_t> collapse_order(std::string_view tab, std::span<const std::string> keys)
{
    const std::span<const std::string_view> list = priority_list(tab);
    std::vector<std::size_t> order;
    for (std::size_t i = keys.size(); i-- > 0;) {
        if (std::ranges::find(list, std::string_view(keys[i])) == list.end())
            order.push_back(i);
    }
    for (std::string_view name : list) {
        // Keys may repeat, so each index that bears the name is taken, in row order. The search in
        // `order` stops a name listed twice from adding its group twice.
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == name && std::ranges::find(order, i) == order.end())
                order.push_back(i);
        }
    }
    return order;
}

float group_width_at_level(const GroupWidths& group, RibbonGroupLevel level)
{
    const auto h = static_cast<std::size_t>(level);
    // This return has to come before known(), which would index past the array for Overflow.
    if (level == RibbonGroupLevel::Overflow)
        return 0;
    if (auto w = known(group, h))
        return std::max(*w, 0.0f);
    // With nothing measured the base is 120, giving 96 for compact labels, 72 for icons and 72 for
    // the capped collapsed form. With only compact labels known, at 100, the base is 150.
    float base = kUnmeasuredGroupWidth;
    if (auto full = known(group, 0)) {
        base = *full;
    } else {
        std::optional<float> largest;
        for (std::size_t k = 1; k < 4; ++k) {
            if (auto w = known(group, k))
                largest = std::max(largest.value_or(*w), *w);
        }
        if (largest)
            base = 1.5f * *largest;
    }
    base = std::max(base, 0.0f);
    switch (level) {
    case RibbonGroupLevel::Full:
        return base;
    case RibbonGroupLevel::CompactLabels:
        return 0.8f * base;
    case RibbonGroupLevel::IconsOnly:
        return 0.6f * base;
    case RibbonGroupLevel::Collapsed:
    case RibbonGroupLevel::Overflow:
        break;
    }
    return std::min(base, kCollapsedEstimateCap);
}

RibbonGroupLevel effective_group_level(const GroupWidths& group, RibbonGroupLevel requested)
{
    if (requested == RibbonGroupLevel::Overflow)
        return requested;
    auto best = RibbonGroupLevel::Full;
    float best_width = group_width_at_level(group, best);
    // Measured widths of 100, 80, 80.2 and 79.8 give CompactLabels even when Collapsed is
    // requested, since neither later form beats 80 by more than 0.5.
    for (auto level = std::uint8_t{1}; level <= static_cast<std::uint8_t>(requested); ++level) {
        const auto candidate = static_cast<RibbonGroupLevel>(level);
        const float width = group_width_at_level(group, candidate);
        if (width < best_width - kLevelTolerance) {
            best = candidate;
            best_width = width;
        }
    }
    return best;
}

RibbonFitPlan plan_ribbon_fit(std::span<const GroupWidths> groups, std::span<const std::size_t> order,
                              std::optional<std::size_t> previous_step, float available, float hysteresis)
{
    struct Step {
        std::size_t group;
        RibbonGroupLevel level;
    };
    std::vector<Step> steps;
    for (auto level : {RibbonGroupLevel::CompactLabels, RibbonGroupLevel::IconsOnly, RibbonGroupLevel::Collapsed}) {
        for (std::size_t i : order)
            steps.push_back({i, level});
    }
    // Here `m` is itself a group index, not a position looked up in `order`, so groups leave from
    // the row's end. That relies on `order` naming each group once.
    for (std::size_t m = order.size(); m-- > 0;)
        steps.push_back({m, RibbonGroupLevel::Overflow});

    std::vector<RibbonGroupLevel> requested(groups.size(), RibbonGroupLevel::Full);
    RibbonFitPlan plan;
    // Step 0 tries every group at Full; each later step adds one demotion to those already made.
    for (std::size_t k = 0; k <= steps.size(); ++k) {
        if (k > 0 && steps[k - 1].group < requested.size())
            requested[steps[k - 1].group] = steps[k - 1].level;
        plan.levels.clear();
        plan.width = 0;
        bool any_overflow = false;
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const RibbonGroupLevel level = effective_group_level(groups[i], requested[i]);
            any_overflow = any_overflow || level == RibbonGroupLevel::Overflow;
            plan.levels.push_back(level);
            plan.width += group_width_at_level(groups[i], level);
        }
        if (any_overflow)
            plan.width += kMoreButtonAllowance;
        plan.step = k;
        // Returning to an earlier step needs spare room: with a hysteresis of 12, a 790 px plan is
        // taken again only from 802 px. Otherwise a width near the limit would flip between two
        // plans.
        const float needed = previous_step && k < *previous_step ? plan.width + hysteresis : plan.width;
        if (needed <= available)
            return plan;
    }
    plan.step = steps.size();
    plan.overflowed = true;
    return plan;
}

}
