#pragma once

// What the small option dialogs of the Layout tab (Hyphenation, Line Numbers) share: the closing
// row and the rule that turns its confirm into one command. Nothing is applied before OK; a
// command that refuses leaves the dialog open with the user's values and says why.

#include "json/value.h"
#include "ui/widgets/dialog_buttons.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// "Cancel" and "OK" (Enter and Escape as every dialog row takes them), recorded as the widgets
// "dialog:" prefix ".ok" and ".cancel".
[[nodiscard]] DialogButtons layout_form_buttons(AppState& state, std::string_view prefix);

// Runs `command` with `params` through the executor, as one undo step. True when it ran; a
// refusal becomes the notice and gives false, so the dialog stays open.
[[nodiscard]] bool layout_form_apply(AppState& state, std::string_view command, const json::Value& params);

// A number field's format that shows `text` (a unit's suffix) after the number: every "%" of it
// doubled, since the field's format may hold no conversion of its own.
[[nodiscard]] std::string literal_format(std::string_view text);

// The suffix of the interface's display unit ("in", "cm", ...).
[[nodiscard]] std::string display_unit_suffix(const AppState& state);

}
