#pragma once

// Input events in the interface's own form: what the window system delivers and what the control
// channel queues are the same events, so the interface cannot tell them apart.

#include "ui/shell/shell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace calvera::ui {

struct Modifiers {
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool command = false;      // ctrl on this platform
    bool mac_command = false;  // always off here
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class PointerButton : std::uint8_t { Primary, Secondary, Middle };
enum class WheelUnit : std::uint8_t { Point, Line, Page };
enum class WheelPhase : std::uint8_t { Start, Move, End };

// A key by its name in the interface's key vocabulary ("Enter", "ArrowLeft", "KeyA", "F5", …).
struct Key {
    std::string name;
    friend bool operator==(const Key&, const Key&) = default;
};

struct PointerMoved {
    Point2 pos;
    friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
};
struct PointerButtonEvent {
    Point2 pos;
    PointerButton button = PointerButton::Primary;
    bool pressed = false;
    Modifiers modifiers;
    friend bool operator==(const PointerButtonEvent&, const PointerButtonEvent&) = default;
};
struct KeyEvent {
    Key key;
    bool pressed = false;
    bool repeat = false;
    Modifiers modifiers;
    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};
struct TextEvent {
    std::string text;
    friend bool operator==(const TextEvent&, const TextEvent&) = default;
};
struct WheelEvent {
    WheelUnit unit = WheelUnit::Point;
    Point2 delta;
    WheelPhase phase = WheelPhase::Move;
    Modifiers modifiers;
    friend bool operator==(const WheelEvent&, const WheelEvent&) = default;
};

// A copy, cut or paste that a key chord of the window system asks for (Ctrl+C, Shift+Insert, the
// Paste key …). It stands in for the key press it came from, which it keeps for the toolkit's own
// text fields. A paste carries the clipboard's text, empty when the clipboard holds none (only a
// picture, say).
enum class ClipboardAction : std::uint8_t { Copy, Cut, Paste };
struct ClipboardEvent {
    ClipboardAction action = ClipboardAction::Paste;
    std::string text;
    KeyEvent key;
    friend bool operator==(const ClipboardEvent&, const ClipboardEvent&) = default;
};

// The input method's composition: the text being composed (empty when the composition ended
// without a result), or the text it commits.
enum class CompositionPhase : std::uint8_t { Update, Commit };
struct CompositionEvent {
    CompositionPhase phase = CompositionPhase::Update;
    std::string text;
    friend bool operator==(const CompositionEvent&, const CompositionEvent&) = default;
};

// The window gained or lost the keyboard focus of the desktop.
struct WindowFocusEvent {
    bool focused = false;
    friend bool operator==(const WindowFocusEvent&, const WindowFocusEvent&) = default;
};

using InputEvent = std::variant<PointerMoved, PointerButtonEvent, KeyEvent, TextEvent, WheelEvent, ClipboardEvent,
                                CompositionEvent, WindowFocusEvent>;

// The key vocabulary's own names, exactly as written (case matters).
[[nodiscard]] std::optional<Key> key_from_name(std::string_view name);

}
