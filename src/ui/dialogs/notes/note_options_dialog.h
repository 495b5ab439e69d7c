#pragma once

// The Footnote and Endnote dialog: where each kind of note sits, how it is numbered and for which
// part of the document, converting notes between the kinds, and inserting a new note. Its form is
// flat JSON, one member per value; pairs are kept as "foot." and "end." members so that switching
// the kind keeps what was chosen for the other one.

#include "ui/dialogs/dialog.h"

#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// The form from the document's current note settings (the answer of "references.noteOptions"
// without option keys); an answer that is not an object, or members missing, give the defaults.
[[nodiscard]] json::Value note_options_form(const json::Value& answer);
[[nodiscard]] Dialog note_options_dialog_open(AppState& state);

// The parameters of "references.noteOptions" for the kind being edited.
[[nodiscard]] json::Value note_options_params(const json::Value& form);

// "Start at:" as typed: a whole number from 1 to 32767, or an error text.
struct NoteStart {
    std::uint32_t value = 0;
    std::string error;
};
[[nodiscard]] NoteStart parse_note_start(std::string_view typed);

// Apply (and, when `insert`, a new note of the edited kind) as one undo step; an empty text when it
// ran, else the command's error with the document as it was.
[[nodiscard]] std::string apply_note_options(AppState& state, const json::Value& form, bool insert);

bool note_options_dialog_body(AppState& state, Dialog& dialog);

}
