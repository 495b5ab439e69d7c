#pragma once

// Templates and Add-ins and the Organizer. The first shows and changes the document's attached
// template and whether its styles follow the template, and leads to the Organizer, which shows this
// document's styles beside another file's, copies styles from it, and renames or deletes this
// document's own styles.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

[[nodiscard]] Dialog templates_dialog_open(AppState& state);
// The command OK runs for a templates form ({"id", "params"}), or none when nothing changed.
[[nodiscard]] std::optional<json::Value> templates_confirm_command(const json::Value& form);
// The Organizer on the attached template, or, from Templates and Add-ins, on the path typed there
// (`back`, to return to on Close).
[[nodiscard]] Dialog organizer_dialog_open(AppState& state, std::optional<json::Value> back);
// Loads another file's styles into the form; an error goes to its message and keeps the old list.
void organizer_load_source(AppState& state, json::Value& form, const std::string& path);

bool templates_dialog_body(AppState& state, Dialog& dialog);
bool organizer_dialog_body(AppState& state, Dialog& dialog);

}
