#pragma once

// Alt Text: the description assistive technologies read for the selected picture or object, or
// for the table at the caret. One form serves the three commands that set it; it runs the one
// that asked for it, with "text" as typed. Its record is the form record the state report shows.

#include "ui/dialogs/dialog.h"
#include "ui/state/form_record.h"

#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kAltTextDialog = "altText";

// The form for `command` ("picture.altText", "object.altText" or "table.altText"), opened on the
// description the command's target holds now. Without a command, the one the selection calls for.
[[nodiscard]] Form alt_text_form(const AppState& state, std::string_view command);
[[nodiscard]] Dialog alt_text_dialog_open(AppState& state, std::string_view command);
bool alt_text_dialog_body(AppState& state, Dialog& dialog);

}
