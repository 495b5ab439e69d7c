#pragma once

// What the insert dialogs share: the window title and content width each nested form gives the
// one "insert" dialog kind, and the confirm and cancel row whose confirm button can be greyed out.

#include "ui/dialogs/dialog.h"
#include "ui/theme/theme_palette.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// English; "Columns", "Symbol" (on both of its pages) or "Field".
[[nodiscard]] std::string_view insert_dialog_title(const Dialog& dialog);
// 420 px for Columns, 504 for Symbol, 620 for Field.
[[nodiscard]] float insert_dialog_width(const Dialog& dialog);

// A label made by `widget_label` drawn as text: its shown part, before any "###"; and that part's width.
void shown_label(const std::string& label);
[[nodiscard]] float shown_label_width(const std::string& label);

struct InsertDialogButtons {
    bool confirm = false;
    bool cancel = false;
};

// 8 px of space, then from the trailing edge the cancel button and the accent confirm button;
// both captions are English and shown translated. A disabled confirm is greyed and inert, Enter
// included. Escape cancels.
[[nodiscard]] InsertDialogButtons insert_dialog_buttons(AppState& state, const ThemePalette& palette,
                                                        std::string_view confirm, std::string_view cancel,
                                                        bool enabled);

}
