#pragma once

// Encrypt with Password, which sets or removes the password the open document is saved with, and
// the question before a recovery copy is thrown away. A typed password lives only in the dialog's
// memory, which no report and no settings file carries, and is wiped when the dialog closes.

#include "ui/dialogs/dialog.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

[[nodiscard]] Dialog encrypt_password_dialog_open(AppState& state);
bool encrypt_password_dialog_body(AppState& state, Dialog& dialog);

// The question for the recovery copy `id` of the document shown as `name`.
[[nodiscard]] Dialog discard_recovery_dialog_open(std::string_view id, std::string_view name);
bool discard_recovery_dialog_body(AppState& state, Dialog& dialog);

}
