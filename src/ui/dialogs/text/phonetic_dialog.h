#pragma once

// The Phonetic Guide dialog: the guide text (ruby) set over the selected text, its alignment, its
// offset above the base and its size. It opens on the guide at the selection, or on an empty guide
// for the selected text; OK sets the guide with one "format.phonetic", Remove takes it away.

#include "ui/dialogs/dialog.h"
#include "ui/dialogs/review/choice_combo.h"

#include <array>

namespace calvera::ui {

struct AppState;

[[nodiscard]] const std::array<FormChoice, 6>& ruby_alignments();
// The offset and size as the fields hold them: the offset within -100..100 pt, the size 1..200 pt.
[[nodiscard]] float ruby_offset_clamped(float offset);
[[nodiscard]] float ruby_size_clamped(float size);
// The parameters of "format.phonetic" for OK.
[[nodiscard]] json::Value phonetic_params(const json::Value& form);

[[nodiscard]] Dialog phonetic_dialog_open(AppState& state);
bool phonetic_dialog_body(AppState& state, Dialog& dialog);

}
