#pragma once

// The text of a text field that does not have the keyboard, drawn shaped inside the field's frame,
// each line from the edge its script reads from and cut at the frame: the toolkit's own field can
// neither shape Arabic nor set it right to left, so it is shown only while the keyboard is in it.

#include "ui/shell/window_fit.h"

#include <string_view>

namespace calvera::ui {

struct ThemePalette;

// `frame` in screen coordinates; lines are `line_height` apart in text of `font_size` points. A
// field that is not enabled is filled as raised and its text drawn muted.
void draw_shaped_field(const ThemePalette& palette, Rect frame, std::string_view text, float font_size, float line_height,
                       bool enabled);

}
