#pragma once

// Content Control Properties: the title, tag and placeholder of the content control at the
// selection, its locks, and the settings of its kind (list entries, check box symbols, line
// breaks, a date format). OK applies the whole form with one "developer.properties".

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>

namespace calvera::ui {

struct AppState;

inline constexpr std::size_t kMaxControlItems = 1000;

// The form of "developer.control"'s answer (members of other types read as empty or false).
[[nodiscard]] json::Value control_form(const json::Value& answer);
// The dialog for the control at the selection, or none (with the notice "Put the caret in a
// content control first.") outside one.
[[nodiscard]] std::optional<Dialog> control_properties_dialog_open(AppState& state);
[[nodiscard]] json::Value control_properties_params(const json::Value& form);

bool control_properties_dialog_body(AppState& state, Dialog& dialog);

}
