#pragma once

// Which command a key runs: the user's own bindings first, then the built-in keys the user
// switched off, then the built-in shortcuts of the command table. Keys are compared in one
// canonical text form ("Mod+Alt+Shift+S"), which is also the form the settings store, so the
// interface's key dispatch and the Customize Keyboard command always agree.

#include "engine/command_error.h"
#include "json/value.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct CommandSpec;
struct CommandTable;

// A key text has at most this many bytes once trimmed.
inline constexpr std::size_t kMaxShortcutBytes = 48;
// Reading a stored customisation looks at this many entries of each collection, and takes command
// ids of at most kMaxKeyboardCommandBytes.
inline constexpr std::size_t kMaxKeyboardEntries = 2000;
inline constexpr std::size_t kMaxKeyboardCommandBytes = 128;

struct KeyboardCustomization {
    std::map<std::string, std::string> assigned;  // canonical key to command id
    std::set<std::string> removed;                // canonical keys whose built-in binding is off
    friend bool operator==(const KeyboardCustomization&, const KeyboardCustomization&) = default;
};

// The key in canonical form: modifiers "Mod+", "Ctrl+", "Alt+", "Shift+" in that order, then the
// key (a named key, F1 to F24, or one visible character in upper case). None when the text is no key.
[[nodiscard]] std::optional<std::string> canonical_shortcut(std::string_view text);

// The first command of the table whose built-in shortcut has the key among its alternatives.
[[nodiscard]] const CommandSpec* default_shortcut_owner(const CommandTable& table, std::string_view key);

// The command the key runs now; none for a text that is no key.
[[nodiscard]] const CommandSpec* lookup_command_shortcut(const KeyboardCustomization& custom, const CommandTable& table,
                                                         std::string_view key);

// The keys that run the command now, built-in ones first in their order, then the user's.
[[nodiscard]] std::vector<std::string> shortcut_display(const KeyboardCustomization& custom, const CommandTable& table,
                                                        std::string_view command);

// Binds the key to the command; answers the command the key ran before when that was another one.
[[nodiscard]] Result<std::optional<std::string>> assign_shortcut(KeyboardCustomization& custom,
                                                                 const CommandTable& table, std::string_view command,
                                                                 std::string_view text);
// Unbinds the key from the command; false, with nothing changed, when the key did not run it.
[[nodiscard]] Result<bool> remove_shortcut(KeyboardCustomization& custom, const CommandTable& table,
                                           std::string_view command, std::string_view text);

// Drops bindings to commands the table lacks and switched-off keys that are nobody's built-in key.
void prune_keyboard_customization(KeyboardCustomization& custom, const CommandTable& table);

// The settings form ({"assigned": {key: id}, "removed": [key]}). Reading never fails: entries that
// are not keys or ids are skipped.
[[nodiscard]] KeyboardCustomization read_keyboard_customization(const json::Value& stored);
[[nodiscard]] json::Value keyboard_customization_to_json(const KeyboardCustomization& custom);

}
