#pragma once

// What the insert dialogs share: the window title and content width each nested form gives the
// one "insert" dialog kind, and the confirm and cancel row whose confirm button can be greyed out.

#include "json/value.h"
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

// What a dialog was opened for: the document's generation and revision and the selection. A dialog
// applies only while they still hold, since a form filled for one document or selection would
// otherwise land on another (automation can change both behind an open dialog).
[[nodiscard]] json::Value form_guard(AppState& state);
[[nodiscard]] bool form_guard_holds(AppState& state, const json::Value& guard);
// "The document or selection changed. Reopen this form."
[[nodiscard]] std::string_view form_guard_message();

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
