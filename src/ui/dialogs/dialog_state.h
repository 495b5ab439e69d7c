#pragma once

// The open dialog as automation sees it: one flat object holding "dialog" with the form's tag and
// the form's members, and the dialog's short name, which may depend on the page it shows.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <string>

namespace calvera::ui {

// {"dialog": tag, members...}; a number that is not finite is written as null.
[[nodiscard]] json::Value dialog_to_json(const Dialog& dialog);

// The short name "ui.dialog" answers with: the tag, except for the forms whose name follows a
// member (the find form's page, a table style with or without an id, an edited field code, a skip
// rule).
[[nodiscard]] std::string dialog_name(const Dialog& dialog);

}
