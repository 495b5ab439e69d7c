#pragma once

// The widgets that give every dialog the same look and keys: the confirm-and-cancel row that ends
// most dialog bodies (Enter confirms, Escape cancels), the single "Close" row of information
// dialogs, a centred caption line and a translated button of a least size.

#include "ui/shell/window_fit.h"
#include "ui/theme/theme_palette.h"

#include <string_view>

namespace calvera::ui {

struct DialogButtons {
    bool confirm = false;
    bool cancel = false;
    // Where the two buttons were drawn, for the window's widget records.
    Rect confirm_rect;
    Rect cancel_rect;
};

// The caption is shown as given (callers translate it). From the row's trailing edge: "Cancel",
// then the confirm button in the accent colours.
[[nodiscard]] DialogButtons dialog_button_row(const ThemePalette& palette, std::string_view caption);
// True when the dialog is to close: its button, or Escape.
[[nodiscard]] bool dialog_close_row(const ThemePalette& palette);
// A line centred in the available width; `weak` draws it in the secondary text colour.
void centred_label(std::string_view text, bool weak, float size = 0);
// A button with the translated English caption, at least `min_width` by 28 px; true when clicked.
[[nodiscard]] bool dialog_button(std::string_view english, float min_width);

// The colour galleries set this while their colour picker is open over a dialog, so that Enter
// and Escape reach the picker instead of the button row.
void set_colour_picker_open(bool open);

}
