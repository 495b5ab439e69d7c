#pragma once

// The workspace layout's division of the window: title strip, status strip, options band, the rail
// of navigation buttons (a column, or a bar along the bottom of a narrow window), the document area
// and the properties panel when it fits. Pure geometry, so every frame lays the workspace out the
// same way and the layout changes at fixed widths.

#include "ui/shell/window_fit.h"

#include <optional>

namespace calvera::ui {

inline constexpr float kWorkspaceTitleHeight = 38, kWorkspaceStatusHeight = 30, kWorkspaceOptionsHeight = 46;
inline constexpr float kWorkspaceRailWidth = 52, kWorkspaceRailExpandedWidth = 200, kWorkspaceRailBarHeight = 52;
inline constexpr float kWorkspacePropertiesWidth = 230, kWorkspaceLeastDocumentWidth = 240;
// Below this width the rail becomes a bar along the bottom.
inline constexpr float kWorkspaceNarrowWidth = 720;

struct WorkspaceSwitches {
    bool rail_expanded = false;
    bool options_at_bottom = false;
    bool properties_open = false;
    bool right_to_left = false;
};

struct WorkspaceRegions {
    std::optional<Rect> properties;  // absent when not wanted or when it does not fit
    Rect whole;
    Rect title;
    Rect status;
    Rect options;
    Rect rail;
    Rect document;
    bool narrow = false;
    friend bool operator==(const WorkspaceRegions&, const WorkspaceRegions&) = default;
};

// The regions of a `width` by `height` area at the origin; negative sizes count as 0.
[[nodiscard]] WorkspaceRegions workspace_regions(float width, float height, const WorkspaceSwitches& switches);

// The same regions moved by `offset`, the properties panel included.
[[nodiscard]] WorkspaceRegions workspace_regions_translate(WorkspaceRegions regions, Point2 offset);

}
