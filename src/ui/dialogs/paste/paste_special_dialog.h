#pragma once

// The Paste Special dialog: the clipboard's formats as choices, a description of the chosen one,
// and the paste run again in that format. The form carries "formats" and "choice"; the error and
// the request to repeat stay in the dialog's memory.

#include "ui/dialogs/dialog.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// From the paste command's request to open the dialog: its formats, and its clipboard texts kept
// to send again.
[[nodiscard]] Dialog paste_special_dialog_for_request(const json::Value& request);
// Opened by name: asks the paste command what the clipboard offers.
[[nodiscard]] Dialog paste_special_dialog_open(AppState& state);

// The label and the description of a format key; a key not known shows as it is, with the plain
// text description.
[[nodiscard]] std::string_view paste_format_label(std::string_view key);
[[nodiscard]] std::string_view paste_format_description(std::string_view key);

// A stored error as the dialog shows it: its first letter in upper case and a full stop added.
[[nodiscard]] std::string paste_error_text(std::string_view error);

// The parameters OK sends: the stored request with "as" set to the chosen key; null when the
// choice is no format on offer.
[[nodiscard]] json::Value paste_special_params(const Dialog& dialog);

bool paste_special_dialog_body(AppState& state, Dialog& dialog);

}
