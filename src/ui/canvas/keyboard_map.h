#pragma once

// The keyboard of the document canvas: key chords run the commands the keymap gives them, and the
// keys that are wired in rather than looked up (typing, character codes typed with Alt, the Ctrl
// and Shift direction switch, Escape, Shift+F10, Shift+Delete, the paste fallbacks, the input
// method's composition, the keys of Read Mode and of equation editing) do what they do here.

#include "doc/document.h"
#include "engine/command_spec.h"
#include "ui/shell/input.h"
#include "ui/system/clipboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {
struct Session;
struct KeyboardCustomization;
}

namespace calvera::ui {

struct AppState;
using Keymap = engine::KeyboardCustomization;

// Digits typed with Alt held make a character code of at most this many digits.
inline constexpr std::size_t kMaxAltCodeDigits = 8;

// What the keyboard carries from one event and one frame to the next.
struct KeyboardState {
    // Ctrl with one Shift key, let go without anything in between, switches the paragraph's
    // direction by the side of that Shift key.
    enum class Side : std::uint8_t { None, Left, Right };
    bool ctrl_down = false;
    bool cancelled = false;
    Side shift_side = Side::None;
    std::string alt_code_digits;  // at most kMaxAltCodeDigits
    bool suppress_next_text = false;
    std::optional<std::string> typed_code_text;  // what the last character code typed
    // A paste with text came since the last release of V or of the Paste key.
    bool paste_seen = false;
    // The input method's text being composed, shown at the caret.
    std::string composition_text;
    // Ctrl (or the command key) as the last key event left it: text that comes while it is held
    // is not typed.
    bool ctrl_held = false;
};

// Where typing last left the caret, in the document of that generation: deleting backwards or
// forwards from there goes on with the same run of typing.
struct TypingCaret {
    doc::Pos pos;
    std::uint64_t generation = 0;
    friend bool operator==(const TypingCaret&, const TypingCaret&) = default;
};

// The clipboard as the keyboard reaches it; the tests stand in for the window system's.
struct ClipboardHooks {
    bool (*available)() = nullptr;
    bool (*put_text_html)(std::string_view text, std::string_view html) = nullptr;
    // A copy with all its formats; without it a copy goes through put_text_html.
    bool (*put_content)(const ClipboardContent& content) = nullptr;
    // The readers a paste adds its parameters from; an absent one adds nothing.
    std::optional<std::string> (*text)() = nullptr;
    std::optional<std::string> (*html)() = nullptr;
    std::optional<std::string> (*rtf)() = nullptr;
    std::optional<std::string> (*model)() = nullptr;
    ClipboardPicture (*picture)() = nullptr;
    std::vector<std::string> (*formats)() = nullptr;
};
[[nodiscard]] ClipboardHooks system_clipboard_hooks();

// The key's name as chords write it; keys without one are never bound. The plus and equals keys
// are one name, so Ctrl with either is "Mod+=".
[[nodiscard]] std::optional<std::string> key_name(const Key& key);

// "Mod+" for the command modifier, "Ctrl+" only for a Ctrl that is not it, then "Alt+", "Shift+"
// when asked for, and the key's name.
[[nodiscard]] std::string chord_text(const Modifiers& modifiers, std::string_view name, bool write_shift);

// The command a key chord runs: the chord exactly, or for a caret move with Shift the same chord
// without it, extending the selection.
struct KeyCommand {
    std::string id;
    bool extend = false;
    engine::CommandTraits traits = {};  // the command's, for what the key does around it
};
[[nodiscard]] std::optional<KeyCommand> key_command(const Keymap& keymap, const engine::Session& session,
                                                    const KeyEvent& key);

// The copy, cut or paste a key press stands for, as the window system's chords give them.
[[nodiscard]] std::optional<ClipboardAction> clipboard_action(const KeyEvent& press);

// One event of the frame while the canvas has the keyboard; true when it changed something.
bool keyboard_map(AppState& state, const InputEvent& event);

// One event while the canvas does not have the keyboard: chords with Ctrl or Alt and the function
// keys still run, unless a widget of the interface holds the keyboard.
bool global_shortcuts(AppState& state, const InputEvent& event);

// The pending state of keys that span events, dropped whenever the key map does not run.
void reset_pending_keys(KeyboardState& keys);

// Escape with no modifier leaves full screen when nothing else is open on the workspace (and the
// selection is collapsed, when asked). True when it did.
bool escape_leaves_full_screen(AppState& state, const KeyEvent& key, bool require_collapsed);

// Runs the command a key press is bound to; true when the press was one (whether or not the
// command succeeded).
bool shortcut_dispatch(AppState& state, const KeyEvent& key);

}
