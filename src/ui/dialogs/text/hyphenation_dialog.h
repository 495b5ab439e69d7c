#pragma once

// The Manual Hyphenation dialog walks the document word by word: each word the layout could break
// at a line end is selected in the document and offered with its hyphenation points; "Yes" puts an
// optional hyphen at the chosen point, "No" goes on to the next word. The walk is a stepper over
// "layout.manualHyphenation"; its form is the dialog's JSON form:
//   word        the word now offered
//   candidates  its hyphenation points, in characters from its start, ascending
//   word_pos    the word's start position (an object with an "off" byte offset) or null
//   selected    the point the user chose, in characters
//   done        the walk has reached the end of the document

#include "ui/dialogs/dialog.h"

namespace calvera::ui {

struct AppState;

// A copy of `position` (an empty object when it is none) with its "off" set to `off`.
[[nodiscard]] json::Value position_with_offset(const json::Value& position, std::uint64_t off);

// One search from `from`, selecting the word found.
[[nodiscard]] Dialog manual_hyphenation_step(AppState& state, const json::Value& from);
// The first step: from the selection's start, or from the document's start with a bare caret.
[[nodiscard]] Dialog manual_hyphenation_start(AppState& state);
// "No": the next step after the offered word.
void manual_hyphenation_skip(Dialog& dialog, AppState& state);
// "Yes": inserts the optional hyphen at the chosen point, then steps on. A refused command shows
// its error as a notice and leaves the form as it was.
void manual_hyphenation_accept(Dialog& dialog, AppState& state);

bool manual_hyphenation_dialog_body(AppState& state, Dialog& dialog);

}
