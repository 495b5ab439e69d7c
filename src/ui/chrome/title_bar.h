#pragma once

// The document's name and its save state in the free part of the window's top row (beside the
// ribbon's tabs), so that the window always says which document it shows and whether its changes
// are kept.

#include "ui/frame/app_state.h"

#include <string>

namespace calvera::ui {

// "Name — Edited" while there are unsaved changes, "Name — Not saved" for a document never saved
// or opened from a file, "Name — Saved" otherwise; the states through the catalogue.
[[nodiscard]] std::string title_text(const AppState& state);

// `text` cut at its end, a whole character at a time, with "…" after it, until `fits` accepts it;
// "…" alone when nothing of it fits. A text that fits is returned as it is.
[[nodiscard]] std::string shortened_title(const std::string& text, float available,
                                          float (*measure)(const std::string&));

// Draws the title in the top row of height `row_height` within the room the ribbon's tabs leave
// (read from this frame's widget records): centred on the window when it fits there, else centred
// in that room. Records "title".
void draw_title(AppState& state, float width, float row_height);

}
