#pragma once

// The proofing section at the top of the canvas's context menu: on a flagged word its message, its
// suggestions and what the writer can tell the checker about the word. The finding is looked up
// once, when the menu opens, because the suggestions come from the spelling engine.

#include "json/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

// One entry of the section; the chosen one runs `command` with `params`.
struct ProofingMenuEntry {
    enum class Kind : std::uint8_t { Label, Suggestion, Command, Submenu, Separator };
    Kind kind = Kind::Label;
    std::string text;     // a suggestion as it is, or the English label of the others
    std::string command;  // empty for a label or a separator
    json::Value params = json::Value::object();
    bool right_to_left = false;  // a suggestion in Arabic script
    std::vector<ProofingMenuEntry> submenu;
};

// The entries for a finding as "review.suggestions" answers it, in the order shown; none for
// anything but a finding. An ambiguous word's readings, once each, go in a "Tashkeel" submenu
// after the word itself.
[[nodiscard]] std::vector<ProofingMenuEntry> proofing_menu_entries(const json::Value& issue);

// When the menu opens: the finding at the caret, kept for the menu's frames.
void note_menu_proofing_issue(AppState& state);
void forget_menu_proofing_issue(AppState& state);

// Draws the section inside the open menu; the chosen entry, if any, this frame (the caller closes
// the menu and runs it). Records "menu:<command>:<text>" for each entry.
[[nodiscard]] std::optional<ProofingMenuEntry> draw_proofing_section(AppState& state, bool rtl);

// Runs a chosen entry: a failure becomes the status line's notice.
void run_proofing_entry(AppState& state, const ProofingMenuEntry& entry);

}
