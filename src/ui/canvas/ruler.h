#pragma once

// The rulers of Print Layout: a band above the pages and one beside them, measuring the page that
// holds the caret from its text margin. They show the text area, the caret paragraph's indents and
// tab stops, and let the user drag the page margins ("layout.margins") and the indents
// ("para.indents"), add, move and remove tab stops ("para.tabs") and pick the kind of a new tab
// stop in their corner. Each change is a command of the interface, so it is undone like any edit;
// a whole drag is one undo step.

#include "ui/canvas/ruler_model.h"
#include "ui/shell/input.h"
#include "ui/shell/shell.h"
#include "ui/shell/window_fit.h"

#include <span>

namespace calvera::ui {

struct AppState;

// Where the rulers sit in the canvas area: the horizontal band along its top (the corner
// included), the vertical band down its left side (its right side in a right-to-left interface)
// under the corner, and the corner square.
struct RulerBands {
    Rect horizontal;
    Rect vertical;
    Rect corner;
};

// The rulers are shown: Print Layout outside Read Mode, with the view's ruler setting on.
[[nodiscard]] bool rulers_shown(const AppState& state);

// The bands for the canvas area, right to left or not.
[[nodiscard]] RulerBands ruler_bands(const Rect& area, bool rtl_interface);

// What is left of the canvas area for the pages: all of it when the rulers are hidden.
[[nodiscard]] Rect canvas_area_beside_rulers(const AppState& state, const Rect& area);

// Draws both rulers over the canvas area of this frame, after the pages were painted, and handles
// their drags; an Escape among the frame's `events` drops a tab stop drag. Does nothing while the
// rulers are hidden.
void draw_canvas_rulers(AppState& state, const Rect& area, std::span<const InputEvent> events);

}
