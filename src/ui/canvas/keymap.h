#pragma once

// Which command a key chord runs: the user's own bindings first, then the built-in chords the user
// switched off, then the default shortcuts of the command table. Chords are compared in one
// normalised text form ("Mod+Alt+Shift+S"), which is also the form the settings store.

#include "json/value.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace calvera::engine {
struct CommandSpec;
struct CommandTable;
}

namespace calvera::ui {

// A chord text has at most this many bytes once trimmed.
inline constexpr std::size_t kMaxChordBytes = 48;
// Reading the stored keymap looks at this many entries of each collection, and takes command ids
// of at most kMaxKeymapCommandBytes.
inline constexpr std::size_t kMaxKeymapEntries = 2000;
inline constexpr std::size_t kMaxKeymapCommandBytes = 128;

struct Keymap {
    std::map<std::string, std::string> assigned;  // normalised chord to command id
    std::set<std::string> removed;                // normalised chords whose default binding is off
    friend bool operator==(const Keymap&, const Keymap&) = default;
};

// The chord in its normalised form: modifiers "Mod+", "Ctrl+", "Alt+", "Shift+" in that order, then
// the key (a named key, F1 to F24, or one visible character in upper case). None when the text is
// no chord.
[[nodiscard]] std::optional<std::string> normalize_chord(std::string_view text);

// The first command of the table whose default shortcut has the chord among its alternatives.
[[nodiscard]] const engine::CommandSpec* default_command_for_chord(const engine::CommandTable& table,
                                                                   std::string_view chord);

// The command the chord runs now; none for a text that is no chord.
[[nodiscard]] const engine::CommandSpec* lookup_command_shortcut(const Keymap& keymap, const engine::CommandTable& table,
                                                                 std::string_view chord);

// The keymap as the settings keep it ({"assigned": {chord: id}, "removed": [chord]}). Never fails:
// entries that are not chords or ids are skipped.
[[nodiscard]] Keymap read_keymap(const json::Value& stored);

}
