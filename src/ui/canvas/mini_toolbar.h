#pragma once

// The small floating toolbar beside selected text: the font and size, bold, italic, underline,
// strikethrough, highlight, font colour, alignment and read aloud. Where and whether it shows is
// worked out apart from the toolkit; the toolbar itself is drawn anew each frame and keeps no state
// beyond the selection for which the user dismissed it.

#include "engine/selection.h"
#include "ui/shell/input.h"
#include "ui/shell/shell.h"
#include "ui/shell/window_fit.h"

#include <optional>
#include <span>

namespace calvera::ui {

struct AppState;

inline constexpr float kMiniToolbarWidth = 326;
inline constexpr float kMiniToolbarHeight = 56;
// The gap between the toolbar and the selection's first line.
inline constexpr float kMiniToolbarGap = 8;

struct MiniToolbarState {
    // The selection for which a press outside the canvas dismissed the toolbar.
    std::optional<engine::Selection> dismissed;
    // The toolbar's rectangle as last shown.
    std::optional<Rect> shown;
};

// Both ends equal in story, path and offset.
[[nodiscard]] bool selection_equals(const engine::Selection& a, const engine::Selection& b);

// The toolbar's rectangle for a selection whose first visible line starts at (ax, ay), within the
// canvas rectangle: above the line when it fits, else below, else clamped into the canvas; none
// for coordinates that are not finite or an empty canvas.
[[nodiscard]] std::optional<Rect> mini_toolbar_rect(const Rect& canvas, float ax, float ay);

// Nothing else holds the interface's attention (read mode, a dialog, the File tab, the context
// menu, a drag, key tips, a cell selection, a dismissal) and text is selected.
[[nodiscard]] bool mini_toolbar_allowed(const AppState& state);

// A press outside the canvas (on the ribbon, a pane) dismisses the toolbar for the selection; one
// inside brings it back, and so does another selection.
void mini_toolbar_dismissal(AppState& state, std::span<const InputEvent> events, const Rect& canvas);

// Once a frame after the pages were painted: the dismissal, then the toolbar when the selection's
// first visible line is known, the setting is on and nothing forbids it.
void draw_mini_toolbar(AppState& state, std::span<const InputEvent> events);

}
