#pragma once

// How narrow each group of a ribbon row must be for the row to fit its width. A pure function of the
// groups' remembered widths, the tab's demotion order, the width and the step the previous frame
// chose: groups become compact, then icon-only, then collapsed, in priority order, and only then
// move behind "More", from the last group of the row to the first.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class RibbonGroupLevel : std::uint8_t { Full = 0, CompactLabels = 1, IconsOnly = 2, Collapsed = 3, Overflow = 4 };

struct GroupWidths {
    std::string key;
    std::array<std::optional<float>, 4> widths;  // px at Full, CompactLabels, IconsOnly, Collapsed

    friend bool operator==(const GroupWidths&, const GroupWidths&) = default;
};

struct RibbonFitPlan {
    std::vector<RibbonGroupLevel> levels;  // per group, in group order
    std::size_t step = 0;                  // steps applied
    float width = 0;                       // planned row width, px
    bool overflowed = false;               // even the last step does not fit

    friend bool operator==(const RibbonFitPlan&, const RibbonFitPlan&) = default;
};

inline constexpr float kMoreButtonAllowance = 44;
inline constexpr float kUnmeasuredGroupWidth = 120;
inline constexpr float kCollapsedEstimateCap = 72;
inline constexpr float kLevelTolerance = 0.5f;
inline constexpr float kRibbonHysteresis = 12;

// The group indices in demotion order: groups the tab's list does not name first (last to first),
// then the named ones in list order.
[[nodiscard]] std::vector<std::size_t> collapse_order(std::string_view tab, std::span<const std::string> keys);

// The width planned for the group at the level: the measured one when known, else an estimate
// from what is known.
[[nodiscard]] float group_width_at_level(const GroupWidths& group, RibbonGroupLevel level);

// The level the group is drawn at: a narrower form only when it saves more than half a pixel.
[[nodiscard]] RibbonGroupLevel effective_group_level(const GroupWidths& group, RibbonGroupLevel requested);

[[nodiscard]] RibbonFitPlan plan_ribbon_fit(std::span<const GroupWidths> groups, std::span<const std::size_t> order,
                                            std::optional<std::size_t> previous_step, float available,
                                            float hysteresis);

}
