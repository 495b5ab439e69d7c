#pragma once

// Track Changes Options: what of the tracked changes and comments shows (the four show flags),
// balloons and comments, the marks and colours of insertions, deletions and changed lines, and
// whether formatting is tracked. The form is the options record under "form", in its thirteen
// members; OK sends them all with "review.trackingOptions".

#include "ui/dialogs/dialog.h"

namespace calvera::ui {

struct AppState;

// The record from the engine's answer: the bools default to true and the texts to empty; a colour
// is held as six upper-case hexadecimal digits, and anything that is no colour ("auto",
// "byAuthor") as empty text.
[[nodiscard]] json::Value track_options_form(const json::Value& answer);
// The command's parameters: the record as it is, but an empty insertion or deletion colour sent as
// "byAuthor" and an empty changed-lines colour as "auto".
[[nodiscard]] json::Value track_options_params(const json::Value& form);

[[nodiscard]] Dialog track_options_dialog_open(AppState& state);
bool track_options_dialog_body(AppState& state, Dialog& dialog);

}
