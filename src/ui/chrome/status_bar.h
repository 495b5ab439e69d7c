#pragma once

// The strip along the bottom of the window: where the caret is (its page of the pages the layout
// made), how many words the body holds, the language of the caret's text, whether spelling is
// checked, and at the far end the view buttons, the zoom slider and the zoom percentage. Every
// item that acts does so through a command, so the strip never edits the document itself.

#include "ui/frame/app_state.h"

#include <cstdint>
#include <string>

namespace calvera::ui {

inline constexpr float kStatusBarHeight = 26;

// The zoom the slider stands for at `fraction` (0 at its start, 1 at its end) of its track, in
// percent: 10 to 500, with 100 in the middle so that both halves are easy to hit.
[[nodiscard]] int status_zoom_percent(float fraction);
// Where on the track (0..1) a zoom in percent stands; the inverse of the above.
[[nodiscard]] float status_zoom_fraction(double percent);

// The display name of a language tag ("en-US" gives "English (United States)"), through the
// interface's catalogue; a tag not known here is shown as it is written.
[[nodiscard]] std::string language_display_name(std::string_view tag);

// Draws the bar across the bottom `kStatusBarHeight` points of a window `width` by `height`,
// records its widgets ("status.page", "status.words", "status.language", "status.proofing", the
// view commands, "status.zoomSlider", "status.zoom") and runs the command of what was clicked.
void draw_status_bar(AppState& state, float width, float height);

}
