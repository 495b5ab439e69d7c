#pragma once

// Read Mode's toolbar, which stands in the ribbon's place while the document is read: the reading
// layout's three settings, the navigation pane and the ways back to editing.

#include "engine/view_state.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The column width's English name: "Auto" unless a width is set, then by the width in points
// ("Narrow" to 180, "Medium" to 240, "Wide" to 350, "Page" above).
[[nodiscard]] std::string_view read_column_label(const engine::ReadingSettings& reading);
// The text size as a whole percentage, halves away from zero, never below 0.
[[nodiscard]] long read_text_percent(float text_size);
// The line spacing multiplier in its shortest form with "×" ("2×", "1.25×"); empty while the
// document's own spacing applies.
[[nodiscard]] std::string read_spacing_text(const engine::ReadingSettings& reading);

// Draws the row at `top` across the window; its height, which the canvas gives up. Starts the
// frame's widget records, as the ribbon it replaces does.
float draw_read_mode_toolbar(AppState& state, float window_width, float top);

}
