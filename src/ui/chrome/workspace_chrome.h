#pragma once

// The workspace layout's own chrome in place of the ribbon: the options bar (what the selection is,
// the typography controls for text, the chips of the commands chosen for it, "More tools" and the
// two buttons that dock the bar and show the properties pane) and the tool rail along the leading
// side, which a narrow window shows as a bar of eight buttons above the status bar. Both are drawn
// every frame from the application state and the regions; they keep nothing between frames.
// Widgets are recorded as "nv_ws_rail_toggle", "nv_ws_rail_search", "nv_ws_rail_cat:<key>",
// "nv_ws_rail_sub:<key>:<command>", "nv_ws_bottom_toggle", "nv_ws_bottom_search",
// "nv_ws_bottom_cat:<key>", "nv_ws_opt_classic_chip", "nv_ws_opt_cmd:<command>", "nv_ws_opt_more",
// "nv_ws_opt_more_item:<command>", "nv_ws_opt_dock_toggle" and "nv_ws_opt_props_toggle"; the
// typography group's "nv_typo_font", "nv_typo_size", "nv_typo_bold", "nv_typo_italic",
// "nv_typo_underline" and "nv_typo_colour"; and the properties pane's "pane:properties_pane".

#include "ui/chrome/options_bar_model.h"
#include "ui/chrome/workspace_regions.h"
#include "ui/frame/app_state.h"

namespace calvera::ui {

// The regions of the workspace for `area` (the window between the title strip, with the document
// tabs under it, and the status bar) from the stored workspace preferences, whether the properties
// pane is open, and the interface language. The pane gets a region of its own, opposite the rail,
// when 240 points of document remain beside it; otherwise it stands among the side panes.
[[nodiscard]] WorkspaceRegions workspace_frame_regions(const AppState& state, const Rect& area);

// Whether the bar and the rail run from the right: a rail against the right edge of the
// workspace, else a properties panel against its left edge, else (the narrow layout) the Arabic
// interface.
[[nodiscard]] bool workspace_mirrored(const WorkspaceRegions& regions, bool arabic);

// What the selection is, as the options bar names it.
[[nodiscard]] OptionsBarContext options_bar_context(const AppState& state);

// Whether the bar offers to go back to the classic ribbon: for objects the workspace has no tools
// of its own for, and in headers and footers.
[[nodiscard]] bool options_bar_needs_classic_chip(const AppState& state, OptionsBarContext context);

// After a command ran: the font it applied ("format.font", or "format.set" with a font) goes to the
// front of the recent fonts the font box offers first, which "ui.json" keeps between runs.
void remember_workspace_font(AppState& state, std::string_view id, const json::Value& params);

void draw_workspace_options_bar(AppState& state, const WorkspaceRegions& regions);
// The properties pane in its own region ("nv_ws_props") when the regions hold one; notes the
// region in the chrome's state for this frame either way.
void draw_workspace_properties(AppState& state, const WorkspaceRegions& regions);
// Whether the properties pane stands among the side panes beside the page: open, and not in a
// region of its own this frame.
[[nodiscard]] bool properties_pane_beside_page(const AppState& state);
void draw_workspace_rail(AppState& state, const WorkspaceRegions& regions);

}
