#pragma once

// The interface's names for the keyboard customisation, which the engine keeps so that the
// Customize Keyboard command and the key dispatch share one set of rules.

#include "engine/keyboard_customization.h"

namespace calvera::ui {

using Keymap = engine::KeyboardCustomization;

inline constexpr std::size_t kMaxChordBytes = engine::kMaxShortcutBytes;
inline constexpr std::size_t kMaxKeymapEntries = engine::kMaxKeyboardEntries;
inline constexpr std::size_t kMaxKeymapCommandBytes = engine::kMaxKeyboardCommandBytes;

[[nodiscard]] inline std::optional<std::string> normalize_chord(std::string_view text)
{
    return engine::canonical_shortcut(text);
}

[[nodiscard]] inline const engine::CommandSpec* default_command_for_chord(const engine::CommandTable& table,
                                                                          std::string_view chord)
{
    return engine::default_shortcut_owner(table, chord);
}

using engine::lookup_command_shortcut;

[[nodiscard]] inline Keymap read_keymap(const json::Value& stored)
{
    return engine::read_keyboard_customization(stored);
}

}
