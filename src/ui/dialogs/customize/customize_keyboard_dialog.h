#pragma once

// The Customize Keyboard dialog: pick a command, see the chords that run it now, record a new one
// in the capture field and assign it, remove one, or put every built-in key back. Every change is
// one "tools.customizeKeyboard" request; the form holds only what is chosen and typed.

#include "ui/dialogs/dialog.h"
#include "ui/shell/input.h"

#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

[[nodiscard]] Dialog customize_keyboard_dialog_open(AppState& state);

// The chord a key press records, normalised ("Mod+Shift+K", "F5"); none for a press that is no
// shortcut (a plain letter, Shift and a letter, Tab, Escape, an arrow).
[[nodiscard]] std::optional<std::string> captured_chord(const KeyEvent& key);

// The chord as the dialog shows it: "Mod+" written as "Ctrl+".
[[nodiscard]] std::string shown_chord(std::string_view chord);

bool customize_keyboard_dialog_body(AppState& state, Dialog& dialog);

}
