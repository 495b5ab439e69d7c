#pragma once

// The dialog host and the one registry of dialogs. Each frame the host takes the open dialog out
// of the application state's slot, shows it in a floating window titled by the registry, lets the
// registered body draw into it and puts it back unless it closed. A new dialog is one more entry
// of the registry: its kind, its English title and its body.

#include "json/value.h"
#include "ui/dialogs/dialog.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <span>
#include <string_view>

namespace calvera::ui {

struct AppState;

// Draws the dialog's body into the window (its form may change freely; it may run commands and
// store another dialog in the slot) and returns true when the dialog is to close.
using DialogBody = bool (*)(AppState& state, Dialog& dialog);

struct DialogSpec {
    std::string_view kind;
    std::string_view title;  // English; the window shows its translation
    DialogBody body = nullptr;
    // The content width of a form dialog, held from frame to frame so that rows aligned to the
    // trailing edge do not widen the window they measure; 0 lets the window fit its content.
    float width = 0;
    // A window whose title follows its form (Compare or Combine, the references states); the English
    // title above serves when absent.
    std::string_view (*title_for)(const Dialog&) = nullptr;
    // A window without a close box, for a question that only its own buttons answer.
    bool closable = true;
};

// Every dialog the host can show, sorted by kind.
[[nodiscard]] std::span<const DialogSpec> dialog_registry();
[[nodiscard]] const DialogSpec* find_dialog(std::string_view kind);

// The floating window's least content width.
inline constexpr float kDialogMinWidth = 340;

// "ui.dialog" with {"name": kind} of a registered dialog: opens it (an empty form) and answers
// {"dialog": kind}; none for any other id or name, which the command table then answers.
[[nodiscard]] std::optional<TabResult> dialog_command(AppState& state, std::string_view id, const json::Value& params);

// Once a frame, after the panes and popups.
void dialog_host_show(AppState& state);

// How the host places a dialog: centred (and held) in the first two frames a window shows, free
// afterwards. `shown` counts those frames for the window last shown; a frame without a dialog
// forgets it, so each opening starts centred.
struct DialogPlacement {
    std::string window;
    int shown = 0;
};
// Whether this frame anchors the window; advances the record for a window that showed.
[[nodiscard]] bool dialog_anchored(std::optional<DialogPlacement>& record, std::string_view window);
void dialog_shown(std::optional<DialogPlacement>& record, std::string_view window);

}
