#pragma once

// Two small dialogs that end in one command each: Zoom (a percentage, or one of the fit modes at
// once) and Custom Watermark (a text laid diagonally or horizontally). Neither shows the command's
// answer; both close after it.

#include "ui/dialogs/dialog.h"

namespace calvera::ui {

struct AppState;

// The zoom now, in percent.
[[nodiscard]] Dialog zoom_dialog_open(AppState& state);
bool zoom_dialog_body(AppState& state, Dialog& dialog);

[[nodiscard]] Dialog watermark_dialog_open(AppState& state);
bool watermark_dialog_body(AppState& state, Dialog& dialog);

}
