#pragma once

// The quick access buttons at the far end of the window's top row: Save, Undo with the list of
// the steps it can undo, and Redo. Choosing a step in the list undoes it and every newer step at
// once, through the commands, never by editing the document here.

#include "ui/frame/app_state.h"

#include <string>
#include <vector>

namespace calvera::ui {

// The undo steps' labels, newest first, at most 100.
[[nodiscard]] std::vector<std::string> undo_history_labels(const engine::Session& session);

// The list's footer for `hovered` rows taken: "Cancel" for none, "Undo 1 Action", "Undo {n} Actions".
[[nodiscard]] std::string undo_history_footer(std::size_t hovered);

// How far the buttons reach in from the window's far edge (the left one in the Arabic interface);
// the tab strip ends before them.
[[nodiscard]] float quick_access_extent();

// Draws the buttons at the end of the top row of height `row_height` in a window `width` wide.
// Records
// "qat:file.save", "qat:edit.undo", "qat_undo_list", "qat:edit.redo" and, while the list is open,
// "qat_undo_row:" and the row's index (0 the newest).
void draw_quick_access(AppState& state, float width, float row_height);

}
