#pragma once

// The workspace layout's tool rail: a toggle that widens or narrows it, the search button, and the
// six tool categories that stand for the ribbon tabs Home, Insert, Layout, Review, Language and
// View, the widened rail listing three frequent tools of the current one. A window narrower than
// 720 points shows the same as a bar of eight equal buttons along its bottom. Pure geometry and
// tables here; the frame draws what these place.

#include "json/value.h"
#include "ui/shell/window_fit.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct RailTool {
    std::string_view label;  // interface text
    std::string_view command;
};

struct WorkspaceCategory {
    std::string_view key;    // lower case: "home", "insert", …
    std::string_view label;  // interface text, and the English name of the ribbon tab it selects
    std::string_view icon;
    std::uint32_t colour = 0;  // 0xRRGGBB, opaque
    std::array<RailTool, 3> tools;
};

// The six categories in the rail's order.
[[nodiscard]] std::span<const WorkspaceCategory> workspace_categories();

// The category of a ribbon tab name: trimmed and compared without ASCII case with the keys; any
// other name, the empty one included, gives Home.
[[nodiscard]] const WorkspaceCategory& workspace_category(std::string_view ribbon_tab);

// What a tool run from the rail receives: a table 3 × 3, a rectangle, an empty comment; {} else.
[[nodiscard]] json::Value rail_tool_params(std::string_view command);

enum class RailItemKind : std::uint8_t { Toggle, Search, Divider, Category, Tool };

struct RailItem {
    RailItemKind kind = RailItemKind::Toggle;
    Rect rect;                    // screen coordinates
    std::size_t category = 0;     // index into the categories, for Category and Tool
    std::size_t tool = 0;         // index into the category's tools, for Tool
    bool selected = false;        // the current category
    friend bool operator==(const RailItem&, const RailItem&) = default;
};

// The rail's rows inside `rail` (a column 52 or 200 points wide), measured from its start edge:
// the left one, the right one when `mirrored`. Rows that would pass the rail's bottom are left out.
[[nodiscard]] std::vector<RailItem> rail_items(const Rect& rail, bool expanded, bool mirrored, std::size_t current);

// The bottom bar's eight buttons inside `bar`: the toggle, the search button and the six categories.
[[nodiscard]] std::vector<RailItem> bottom_bar_items(const Rect& bar, bool mirrored, std::size_t current);

}
