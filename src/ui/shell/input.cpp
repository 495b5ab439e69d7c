/*
 * Checks a key name against the interface's key vocabulary and returns it unchanged in a Key, or
 * nothing when no rule accepts it. Two tables list the named keys and the modifiers; letters,
 * digits and function keys are matched by pattern instead. Every comparison is exact, so "enter"
 * fails where "Enter" passes.
 */
#include "ui/shell/input.h"

#include <array>

namespace calvera::ui {

namespace {

constexpr std::array<std::string_view, 32> kNamedKeys = {
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "Escape", "Tab", "Backspace", "Enter",
    "Space", "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "Copy",
    "Cut", "Paste", "Colon", "Comma", "Backslash", "Slash", "Pipe", "Questionmark",
    "OpenBracket", "CloseBracket", "Backtick", "Minus", "Period", "Plus", "Equals", "Semicolon",
};

constexpr std::array<std::string_view, 6> kModifierKeys = {
    "AltLeft", "AltRight", "ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight",
};

}

std::optional<Key> key_from_name(std::string_view name)
{
    for (std::string_view known : kNamedKeys) {
        if (name == known)
            return Key{std::string(name)};
    }
    for (std::string_view known : kModifierKeys) {
        if (name == known)
            return Key{std::string(name)};
    }
    if (name.size() == 4 && name.starts_with("Key") && name[3] >= 'A' && name[3] <= 'Z')
        return Key{std::string(name)};
    if (name.size() == 6 && name.starts_with("Digit") && name[5] >= '0' && name[5] <= '9')
        return Key{std::string(name)};
    // At most two characters follow the F, so n stays below 100 and cannot overflow.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            n = n * 10 + (c - '0');
        }
        // A leading zero is refused: "F5" passes, "F05" and "F21" do not.
        if (name[1] != '0' && n >= 1 && n <= 20)
            return Key{std::string(name)};
    }
    return std::nullopt;
}

}
