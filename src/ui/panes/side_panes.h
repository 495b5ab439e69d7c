#pragma once

// The side panes docked beside the canvas: each open pane takes a strip of the canvas area at the
// right edge (the left one in the Arabic interface, where the window mirrors), later panes further
// in. A pane's inner edge drags to resize it; the width, and whether the pane is open, are kept in
// the interface settings under "panes", so they come back after a restart.

#include "ui/frame/app_state.h"
#include "ui/state/ui_state.h"

#include <optional>
#include <cstdint>
#include <string_view>

namespace calvera::ui {

inline constexpr float kPaneMinWidth = 96;
// The canvas keeps at least this much of the area whatever the panes' widths, so a wide pane in a
// narrow window never leaves the document without a view.
inline constexpr float kCanvasMinWidth = 160;
inline constexpr float kPanePadding = 10;

// The pane's width as the settings keep it ("panes" → id → "width"), at least kPaneMinWidth;
// `fallback` when nothing usable is stored.
[[nodiscard]] float stored_pane_width(const UiState& ui, std::string_view id, float fallback);
void store_pane_width(UiState& ui, std::string_view id, float width);
// Whether the pane was open when the settings were last written ("panes" → id → "open").
[[nodiscard]] bool stored_pane_open(const UiState& ui, std::string_view id);
void store_pane_open(UiState& ui, std::string_view id, bool open);
// Once per frame, before the panes draw: a document shown for the first time opens the panes the
// settings keep open; then the settings follow the open panes.
void follow_kept_open_panes(AppState& state);

// The interface's own handling of the commands that open a pane as they run: "arrange.selectionPane"
// and "file.accessibility" without parameters. None for any other command.
[[nodiscard]] std::optional<TabResult> side_pane_command(AppState& state, std::string_view id, const json::Value& params);

// Draws the open panes into `area` and returns what is left of it for the canvas. Records the
// widgets "pane:<id>" (the whole pane), "pane:<id>.close" and "pane:<id>.resize".
[[nodiscard]] Rect draw_side_panes(AppState& state, Rect area);

// How the header's close button looks: a cross that says "Close", or a chevron pointing to the
// edge the pane is docked at, for a pane that is put away rather than closed.
enum class PaneCloseLook : std::uint8_t { Cross, Chevron };
struct PaneClose {
    PaneCloseLook look = PaneCloseLook::Cross;
    std::string_view hover = "Close";  // English; translated when shown
};

// The header every pane opens with: the title and, at the far edge, the close button. True when
// the close button was clicked this frame. Records "pane:<id>.close".
bool side_pane_header(AppState& state, std::string_view id, std::string_view title, const PaneClose& close = {});

}
