#pragma once

// The Font dialog: the character formatting of the selection, read when it opens, with a live
// preview, applied on OK as one "format.set" that carries only what the user changed.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

// The form filled from the formatting at the selection; an effect on which the selected text
// disagrees is listed in "mixed" and shows undetermined.
[[nodiscard]] Dialog font_dialog_for_selection(AppState& state);

// The character properties the form stands for, every effect and the spacing always present; the
// font, East Asian font, size and colour only when their texts read as such.
[[nodiscard]] json::Value font_form_props(const Dialog& dialog);

// The part of `font_form_props` that differs from what the dialog opened with (the fonts mapped to
// their stored family names), less what is still mixed; an empty object when nothing changed.
[[nodiscard]] json::Value font_changed_props(AppState& state, const Dialog& dialog);

// What OK refuses to send, as the message line shows it; none when the form can be applied.
[[nodiscard]] std::optional<std::string> font_form_problem(const Dialog& dialog);

// The preview's size: the size text read as a number (12 when it does not read), within 6 to 72.
[[nodiscard]] float font_preview_size(std::string_view size_text);

bool font_dialog_body(AppState& state, Dialog& dialog);

}
