#pragma once

// Key tips: after a clean tap of Alt (or F10) every tab of the strip shows its letters; typing them
// opens the tab, whose items then show letters of their own; typing those runs the item or opens its
// menu. Escape walks back one level. The letters are a pure function of the command table and the
// tab; the targets are the catalogue's items, so every item the ribbon shows is reachable.

#include "engine/command_table.h"
#include "json/value.h"
#include "ui/chrome/keytips_state.h"
#include "ui/shell/input.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

struct KeyTipTarget {
    std::string command;  // runs it, or for a menu decides the preferred letter
    std::string params = "{}";
    std::string label;    // English
    std::string widget;   // the id of the ribbon widget it stands for
    bool menu = false;    // opens the widget's menu instead of running
    // A switch's member and the state key it shows: the tip sends the member as the opposite of
    // the state, as a click does.
    std::string flips;
    std::string state_key;
};

// "H" for Home, "JT" for Table Design; empty for a tab without letters (a user's tab).
[[nodiscard]] std::string_view tab_keytip_letters(std::string_view tab);
// The single letter or digit of the command's first shortcut when that is a bare key or Alt+key.
[[nodiscard]] std::optional<char> command_keytip_letter(const engine::CommandTable& table, std::string_view id);
[[nodiscard]] std::vector<KeyTipTarget> keytip_targets(std::string_view tab);
// One text per target, in order: one or two letters, "?" and a number when all are taken, or empty.
[[nodiscard]] std::vector<std::string> keytips_letters(const engine::CommandTable& table,
                                                       std::span<const KeyTipTarget> targets);

// Follows Alt through one key event for a surface that a clean tap of Alt opens. True when the
// event is Alt's own; its release then sets `tapped` when no other key or click came while it was
// down (`down` and `spoiled` are the surface's memory of that, `spoiled` also set by clicks).
[[nodiscard]] bool follow_alt_tap(bool& down, bool& spoiled, const KeyEvent& key, bool& tapped);

// "ui.keytips.back" {}: one level back, from a tab's items to the tabs and from the tabs out of
// the mode; with the mode off nothing changes. Escape runs it while the mode is on, whichever widget
// holds the keyboard, and an automation client can run it too. Answers {"phase": "off" | "tabs" |
// "commands"}, the level it leaves.
[[nodiscard]] tl::expected<json::Value, std::string> keytips_back_command(AppState& state, const json::Value& params);

// The level as "ui.keytips.back" names it.
[[nodiscard]] std::string_view keytip_phase_name(KeyTipPhase phase);

// Takes the events the mode uses out of `events` (a tap of Alt, F10, letters and Escape while the
// mode is on) and acts on them. Called each frame before the ribbon is drawn.
void keytips_input(AppState& state, std::vector<InputEvent>& events);

// The badges of the current level over the widgets the ribbon recorded this frame.
void paint_keytip_badges(AppState& state);

}
