#include "ui/canvas/keyboard_map.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/cmd/routines.h"
#include "engine/command_spec.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/panes/diacritics_review.h"
#include "ui/panes/review_pane.h"
#include "ui/system/clipboard.h"
#include "ui/shell/control_dispatch.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/canvas/ink_tools.h"
#include "ui/canvas/keymap.h"

#include <utility>

namespace calvera::ui {

namespace {

using Side = KeyboardState::Side;

constexpr int kMaxBoundFunctionKey = 12;

bool no_modifier(const Modifiers& m) { return !m.alt && !m.ctrl && !m.shift && !m.command && !m.mac_command; }

bool is_key(const KeyEvent& key, std::string_view name) { return key.key.name == name; }

// The number of a function key F1 to F35, or 0.
int function_key(const Key& key)
{
    const std::string& name = key.name;
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F' || name[1] < '1' || name[1] > '9')
        return 0;
    if (name.size() == 2)
        return name[1] - '0';
    if (name[2] < '0' || name[2] > '9')
        return 0;
    return (name[1] - '0') * 10 + (name[2] - '0');
}

bool has_control_character(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = base::utf8::decode(text, i);
        const char32_t c = decoded.scalar;
        if (c < 32 || (c >= 127 && c <= 159))
            return true;
        i += decoded.length;
    }
    return false;
}

// Text that may be typed: not empty, no control character, and no Ctrl held (the window system
// sends the letter of some Ctrl chords as text as well).
bool typeable(const KeyboardState& keys, std::string_view text)
{
    return !keys.ctrl_held && !text.empty() && !has_control_character(text);
}

Side shift_side(const Key& key)
{
    if (key.name == "ShiftLeft")
        return Side::Left;
    if (key.name == "ShiftRight")
        return Side::Right;
    return Side::None;
}

void reset_switch(KeyboardState& keys)
{
    keys.ctrl_down = false;
    keys.cancelled = false;
    keys.shift_side = Side::None;
}

// Runs a command for a key; after a success the canvas shows its result with the caret in view.
TabResult run_command(AppState& state, std::string_view id, const json::Value& params)
{
    TabResult result = dispatch_command(state, id, params);
    if (result) {
        refresh_canvas_layout(state);
        state.canvas->reveal_caret = true;
    } else if (const auto& protection = state.session.document.settings->protection;
               protection && *protection != "trackedChanges") {
        // A key that protection refuses says why instead of doing nothing.
        show_notice(state, result.error());
    }
    return result;
}

// A failure is dropped, as a key with nothing to do is silent.
bool run(AppState& state, std::string_view id, const json::Value& params)
{
    return run_command(state, id, params).has_value();
}

bool run(AppState& state, std::string_view id) { return run(state, id, json::Value::object()); }

void record_typing_caret(AppState& state)
{
    state.canvas->typing_caret = TypingCaret{state.session.selection.focus, state.session.generation};
}

bool equation_editing(const AppState& state) { return state.session.equation_edit.has_value(); }

// Typed text goes in at the caret; true when it did.
bool type_text(AppState& state, std::string_view text)
{
    if (!run(state, "text.insert", json::Value::object({{"text", text}})))
        return false;
    record_typing_caret(state);
    return true;
}

// Ctrl held with one Shift key, let go without any other key, click, text or Alt in between: the
// paragraph takes the direction of that Shift key's side when it is released.
bool direction_switch(AppState& state, const KeyEvent& key)
{
    KeyboardState& keys = state.canvas->keyboard;
    const bool ctrl_key = is_key(key, "ControlLeft") || is_key(key, "ControlRight");
    const Side side = shift_side(key.key);
    if (ctrl_key) {
        if (key.pressed && !keys.ctrl_down && keys.shift_side == Side::None) {
            keys.ctrl_down = true;
            keys.cancelled = false;
        } else {
            keys.ctrl_down = keys.ctrl_down || key.pressed;
            keys.cancelled = keys.cancelled || !key.pressed;
            if (!key.pressed && keys.shift_side == Side::None)
                reset_switch(keys);
        }
        return false;
    }
    if (side != Side::None && key.pressed) {
        if (key.repeat)
            return false;
        keys.cancelled = keys.shift_side != Side::None || (keys.ctrl_down && keys.cancelled) || key.modifiers.alt ||
                         key.modifiers.mac_command;
        keys.shift_side = side;
        keys.ctrl_down = key.modifiers.ctrl;
        return false;
    }
    if (side != Side::None) {
        const bool fire = keys.shift_side == side && !keys.cancelled && key.modifiers.ctrl && !key.modifiers.alt;
        reset_switch(keys);
        if (fire && !key.modifiers.mac_command && !equation_editing(state))
            return run(state, side == Side::Left ? "para.ltr" : "para.rtl");
        return false;
    }
    keys.ctrl_down = keys.ctrl_down || key.modifiers.ctrl;
    keys.cancelled = true;
    return false;
}

// Digits typed with Alt held make a character code, typed when Alt is let go. True when the key
// belongs to the code.
bool alt_code(AppState& state, const KeyEvent& key, bool& ran)
{
    KeyboardState& keys = state.canvas->keyboard;
    const Modifiers& m = key.modifiers;
    if (key.pressed) {
        const bool digit = key.key.name.size() == 6 && key.key.name.starts_with("Digit");
        if (digit && m.alt && !m.ctrl && !m.shift && !m.command && !m.mac_command) {
            if (!key.repeat && keys.alt_code_digits.size() < kMaxAltCodeDigits)
                keys.alt_code_digits += key.key.name[5];
            keys.suppress_next_text = true;
            return true;
        }
        keys.alt_code_digits.clear();
        return false;
    }
    if (!is_key(key, "AltLeft") && !is_key(key, "AltRight"))
        return false;
    // The digits as typed, leading zeros kept: they choose the code page.
    const std::string digits = std::exchange(keys.alt_code_digits, {});
    if (digits.empty())
        return false;
    if (auto typed = run_command(state, "text.typeCode", json::Value::object({{"code", digits}}))) {
        ran = true;
        const json::Value* c = typed->get("char");
        if (c && c->is_string())
            keys.typed_code_text = std::string(c->str());
    }
    return false;
}

// The release of V or of the Paste key after a paste that brought no text (the clipboard holds
// only a picture, say): the paste commands read the clipboard themselves. True when consumed.
bool paste_fallback(AppState& state, const KeyEvent& key, bool& ran)
{
    const bool paste_key = is_key(key, "Paste");
    if (key.pressed || (!paste_key && !is_key(key, "KeyV")))
        return false;
    const bool seen = std::exchange(state.canvas->keyboard.paste_seen, false);
    const ClipboardHooks& clipboard = state.canvas->clipboard;
    if (seen || equation_editing(state) || !clipboard.available || !clipboard.available())
        return true;
    const Modifiers& m = key.modifiers;
    if (!m.alt && !m.shift && (paste_key || m.command))
        ran = run(state, "edit.paste") || ran;
    else if (!paste_key && m.command && m.alt && !m.shift)
        ran = run(state, "edit.pasteSpecial") || ran;
    return true;
}

struct EquationKey {
    std::string_view key;
    std::string_view dir;  // empty: the command takes no parameters
    std::string_view command;
};

constexpr EquationKey kEquationKeys[] = {
    {"ArrowDown", "down", "equation.move"}, {"ArrowLeft", "left", "equation.move"},
    {"ArrowRight", "right", "equation.move"}, {"ArrowUp", "up", "equation.move"},
    {"Home", "home", "equation.move"},      {"End", "end", "equation.move"},
    {"Escape", "", "equation.exit"},        {"Backspace", "", "equation.backspace"},
    {"Enter", "", "equation.enter"},        {"Delete", "", "equation.delete"},
};

// While an equation is being edited, text goes into it and the editing keys move in it. True when
// the event was the equation's.
bool equation_event(AppState& state, const InputEvent& event, bool& ran)
{
    KeyboardState& keys = state.canvas->keyboard;
    auto type = [&](std::string_view text) {
        ran = run(state, "equation.type", json::Value::object({{"text", text}})) || ran;
        return true;
    };
    if (const auto* paste = std::get_if<ClipboardEvent>(&event)) {
        if (paste->action == ClipboardAction::Paste && !paste->text.empty())
            return type(paste->text);
        return false;
    }
    if (const auto* text = std::get_if<TextEvent>(&event))
        return typeable(keys, text->text) && type(text->text);
    if (const auto* composition = std::get_if<CompositionEvent>(&event)) {
        if (composition->phase != CompositionPhase::Commit)
            return false;
        keys.composition_text.clear();
        return composition->text.empty() || type(composition->text);
    }
    const auto* key = std::get_if<KeyEvent>(&event);
    if (!key || !key->pressed || key->modifiers.alt || key->modifiers.ctrl || key->modifiers.command)
        return false;
    if (is_key(*key, "Tab")) {
        ran = run(state, "equation.move", json::Value::object({{"dir", key->modifiers.shift ? "prev" : "next"}})) || ran;
        return true;
    }
    for (const EquationKey& k : kEquationKeys) {
        if (key->key.name != k.key)
            continue;
        const json::Value params = k.dir.empty() ? json::Value::object() : json::Value::object({{"dir", k.dir}});
        ran = run(state, k.command, params) || ran;
        return true;
    }
    return false;
}

// Escape inside a text box selects the text box itself; in a header, footer or note with a
// collapsed selection it goes back to the body. True when it did either.
bool escape_from_story(AppState& state)
{
    const engine::Selection& selection = state.session.selection;
    const doc::StoryRef story = selection.focus.story;
    if (story.is_body())
        return false;
    const doc::Part* part = state.session.document.parts->get(story.id);
    if (part && part->kind == doc::PartKind::TextBox) {
        // Just after the anchor character, which is three bytes long.
        if (auto anchor = doc::text_box_anchor_pos(state.session.document, story.id); anchor && anchor->off > 2) {
            doc::Pos start = *anchor;
            start.off -= 3;
            (void)run(state, "select.range",
                      json::Value::object({{"anchor", engine::pos_value(start)}, {"focus", engine::pos_value(*anchor)}}));
            return true;
        }
    }
    if (!selection.collapsed())
        return false;
    (void)run(state, "insert.closeHeader");
    return true;
}

// Shift+Delete cuts the selection and puts it on the clipboard.
void cut_to_clipboard(AppState& state, bool& ran)
{
    if (state.session.selection.collapsed())
        return;
    // The command runner puts what the cut took on the clipboard.
    ran = run_command(state, "edit.cut", json::Value::object()).has_value();
}

// A key press of the focused canvas that no earlier step took.
bool key_press(AppState& state, const KeyEvent& key)
{
    CanvasState& canvas = *state.canvas;
    const Modifiers& m = key.modifiers;
    const bool escape = is_key(key, "Escape");
    if (escape && canvas.dragging) {
        canvas.dragging = false;
        return true;
    }
    // An open diacritics review takes its keys from the page before the keymap does.
    if (tashkeel_review_page_key(state, key))
        return true;
    // Escape on the page ends a spelling review before anything else of the page's.
    if (escape && no_modifier(m) && spell_review_pane_open(state)) {
        close_spell_review(state);
        return true;
    }
    if (is_key(key, "Insert") && no_modifier(m)) {
        // Insert switches overtype only when the options let it.
        return state.session.options.insertKeyOvertype && run(state, "text.overtype");
    }
    if (ink_key(state, key))
        return true;
    if (escape && state.session.view.draw.mode != "select")
        return run(state, "draw.select");
    if (is_key(key, "F10") && m.shift && !m.alt && !m.command && !m.ctrl) {
        canvas.context_menu_request = true;
        return true;
    }
    if (escape && escape_from_story(state))
        return true;
    if (is_key(key, "Delete") && m.shift && !m.alt && !m.ctrl && !m.command && !m.mac_command) {
        bool ran = false;
        cut_to_clipboard(state, ran);
        return ran;
    }
    if (escape_leaves_full_screen(state, key, true))
        return true;
    const bool dispatched = shortcut_dispatch(state, key);
    // An Alt chord must not also type its letter.
    canvas.keyboard.suppress_next_text = dispatched && m.alt;
    return dispatched;
}

// Read Mode takes only the copy request, Escape and the paging keys.
bool read_mode_event(AppState& state, const InputEvent& event)
{
    if (const auto* clip = std::get_if<ClipboardEvent>(&event)) {
        const ClipboardHooks& clipboard = state.canvas->clipboard;
        const std::string text = clip->action == ClipboardAction::Copy ? engine::selected_text(state.session) : "";
        if (!text.empty() && clipboard.put_text_html)
            (void)clipboard.put_text_html(text, {});
        return false;
    }
    const auto* key = std::get_if<KeyEvent>(&event);
    if (!key || !key->pressed)
        return false;
    if (is_key(*key, "Escape"))
        return run(state, "view.printLayout");
    if (!no_modifier(key->modifiers))
        return false;
    if (is_key(*key, "ArrowLeft") || is_key(*key, "PageUp"))
        return read_mode_step(state, -1);
    if (is_key(*key, "ArrowRight") || is_key(*key, "PageDown"))
        return read_mode_step(state, +1);
    return false;
}

bool workspace_is_active(const AppState& state)
{
    return !state.close.prompt && !state.pending_file_dialog && state.tab_menu == 0;
}

}

ClipboardHooks system_clipboard_hooks()
{
    ClipboardHooks hooks;
    hooks.available = [] { return open_clipboard().has_value(); };
    hooks.put_text_html = [](std::string_view text, std::string_view html) { return set_clipboard_html(html, text); };
    hooks.put_content = set_clipboard_content;
    hooks.text = clipboard_text;
    hooks.html = clipboard_html;
    hooks.rtf = clipboard_rtf;
    hooks.model = clipboard_model;
    hooks.picture = clipboard_picture;
    hooks.formats = clipboard_types;
    return hooks;
}

std::optional<std::string> key_name(const Key& key)
{
    const std::string& name = key.name;
    if (name.size() == 4 && name.starts_with("Key") && name[3] >= 'A' && name[3] <= 'Z')
        return name.substr(3);
    if (name.size() == 6 && name.starts_with("Digit") && name[5] >= '0' && name[5] <= '9')
        return name.substr(5);
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"ArrowLeft", "Left"}, {"ArrowRight", "Right"}, {"ArrowUp", "Up"},   {"ArrowDown", "Down"},
        {"OpenBracket", "["},  {"CloseBracket", "]"},   {"Equals", "="},     {"Plus", "="},
        {"Minus", "-"},        {"Period", "."},         {"Comma", ","},      {"Escape", "Escape"},
        {"Tab", "Tab"},        {"Backspace", "Backspace"}, {"Enter", "Enter"}, {"Space", "Space"},
        {"Insert", "Insert"},  {"Delete", "Delete"},    {"Home", "Home"},    {"End", "End"},
        {"PageUp", "PageUp"},  {"PageDown", "PageDown"},
    };
    for (const auto& [from, to] : kNames) {
        if (name == from)
            return std::string(to);
    }
    const int f = function_key(key);
    if (f >= 1 && f <= kMaxBoundFunctionKey)
        return name;
    return std::nullopt;
}

std::string chord_text(const Modifiers& modifiers, std::string_view name, bool write_shift)
{
    std::string chord;
    if (modifiers.command)
        chord += "Mod+";
    // Ctrl is written on its own only where it is not the command key.
    if (modifiers.ctrl && (!modifiers.command || modifiers.mac_command))
        chord += "Ctrl+";
    if (modifiers.alt)
        chord += "Alt+";
    if (modifiers.shift && write_shift)
        chord += "Shift+";
    chord += name;
    return chord;
}

std::optional<KeyCommand> key_command(const Keymap& keymap, const engine::Session& session, const KeyEvent& key)
{
    const auto name = key_name(key.key);
    if (!name || !session.commands)
        return std::nullopt;
    if (const auto* spec = lookup_command_shortcut(keymap, *session.commands, chord_text(key.modifiers, *name, true)))
        return KeyCommand{std::string(spec->id), false, spec->traits};
    if (!key.modifiers.shift)
        return std::nullopt;
    const auto* spec = lookup_command_shortcut(keymap, *session.commands, chord_text(key.modifiers, *name, false));
    if (!spec)
        return std::nullopt;
    switch (spec->traits.shifted_chord) {
    case engine::ShiftedChord::Nothing:
        return std::nullopt;
    case engine::ShiftedChord::Extends:
        return KeyCommand{std::string(spec->id), true, spec->traits};
    case engine::ShiftedChord::Same:
        return KeyCommand{std::string(spec->id), false, spec->traits};
    }
    return std::nullopt;
}

std::optional<ClipboardAction> clipboard_action(const KeyEvent& press)
{
    if (!press.pressed)
        return std::nullopt;
    const Modifiers& m = press.modifiers;
    const bool command = m.command && !m.alt && !m.shift;
    const std::string& name = press.key.name;
    if (name == "Copy" || (command && (name == "KeyC" || name == "Insert")))
        return ClipboardAction::Copy;
    if (name == "Cut" || (command && name == "KeyX"))
        return ClipboardAction::Cut;
    if (name == "Paste" || (command && name == "KeyV") ||
        (name == "Insert" && m.shift && !m.alt && !m.ctrl && !m.command))
        return ClipboardAction::Paste;
    return std::nullopt;
}

void reset_pending_keys(KeyboardState& keys)
{
    reset_switch(keys);
    keys.alt_code_digits.clear();
}

bool escape_leaves_full_screen(AppState& state, const KeyEvent& key, bool require_collapsed)
{
    if (!key.pressed || !is_key(key, "Escape") || !no_modifier(key.modifiers))
        return false;
    if (!state.session.view.fullScreen || !workspace_is_active(state))
        return false;
    if (require_collapsed && !state.session.selection.collapsed())
        return false;
    (void)run(state, "view.fullScreen", json::Value::object({{"value", false}}));
    return true;
}

bool shortcut_dispatch(AppState& state, const KeyEvent& key)
{
    const Modifiers& m = key.modifiers;
    // Alt+Q opens the command search whatever the keymap says.
    if (is_key(key, "KeyQ") && m.alt && !m.ctrl && !m.mac_command && !m.command && !m.shift) {
        (void)run(state, "ui.dialog", json::Value::object({{"name", "commands"}}));
        return true;
    }
    const auto command = key_command(state.keymap, state.session, key);
    if (!command)
        return false;
    const std::optional<TypingCaret> before = state.canvas->typing_caret;
    const bool continues_typing =
        before && before->generation == state.session.generation && before->pos == state.session.selection.focus;
    json::Value params = json::Value::object();
    if (command->extend)
        params.set("extend", true);
    const TabResult result = run_command(state, command->id, params);
    if (result) {
        // Deleting from where typing stopped goes on with the same run of typing.
        if (continues_typing && command->traits.continues_typing_run)
            record_typing_caret(state);
    } else if (command->traits.reports_refusal) {
        show_notice(state, result.error());
    }
    return true;
}

bool keyboard_map(AppState& state, const InputEvent& event)
{
    CanvasState& canvas = *state.canvas;
    KeyboardState& keys = canvas.keyboard;
    if (const auto* key = std::get_if<KeyEvent>(&event))
        keys.ctrl_held = key->modifiers.ctrl || key->modifiers.command;
    if (state.session.view.readMode)
        return read_mode_event(state, event);

    bool ran = false;
    const auto* key = std::get_if<KeyEvent>(&event);
    if (key) {
        ran = direction_switch(state, *key);
    } else if (const auto* focus = std::get_if<WindowFocusEvent>(&event)) {
        reset_switch(keys);
        if (!focus->focused)
            keys.alt_code_digits.clear();
        return false;
    } else if (!std::holds_alternative<PointerMoved>(event) && !std::holds_alternative<WheelEvent>(event)) {
        // Copying, pasting, typing, composing or a click between Ctrl and the Shift key's release.
        keys.cancelled = true;
    }

    if (const auto* text = std::get_if<TextEvent>(&event)) {
        // The character an Alt chord or a character code already gave comes once more as text.
        if (std::exchange(keys.suppress_next_text, false))
            return false;
        if (auto typed = std::exchange(keys.typed_code_text, std::nullopt); typed && *typed == text->text)
            return false;
    }
    if (key && key->pressed) {
        keys.suppress_next_text = false;
        keys.typed_code_text.reset();
    }
    if (key && !equation_editing(state) && alt_code(state, *key, ran))
        return ran;
    const auto* clip = std::get_if<ClipboardEvent>(&event);
    if (clip && clip->action == ClipboardAction::Paste && !clip->text.empty())
        keys.paste_seen = true;
    if (key && paste_fallback(state, *key, ran))
        return ran;
    if (equation_editing(state) && equation_event(state, event, ran))
        return ran;

    if (clip) {
        switch (clip->action) {
        case ClipboardAction::Copy:
            return run(state, "edit.copy");
        case ClipboardAction::Cut:
            return run(state, "edit.cut");
        case ClipboardAction::Paste:
            if (clip->text.empty())
                return false;
            const Modifiers& m = clip->key.modifiers;
            const std::string_view id = m.alt ? (m.shift ? "edit.pasteText" : "edit.pasteSpecial") : "edit.paste";
            return run(state, id, json::Value::object({{"text", clip->text}}));
        }
        return false;
    }
    if (const auto* text = std::get_if<TextEvent>(&event))
        return typeable(keys, text->text) && type_text(state, text->text);
    if (const auto* composition = std::get_if<CompositionEvent>(&event)) {
        if (composition->phase == CompositionPhase::Update) {
            keys.composition_text = composition->text;
            return true;
        }
        keys.composition_text.clear();
        return composition->text.empty() || type_text(state, composition->text);
    }
    if (key && key->pressed)
        ran = key_press(state, *key) || ran;
    return ran;
}

bool global_shortcuts(AppState& state, const InputEvent& event)
{
    reset_switch(state.canvas->keyboard);
    const auto* key = std::get_if<KeyEvent>(&event);
    if (!key || !key->pressed || state.canvas->widget_has_keyboard)
        return false;
    // The Customize Keyboard dialog records every chord itself.
    if (state.dialog && state.dialog->kind == "customizeKeyboard")
        return false;
    if (escape_leaves_full_screen(state, *key, false))
        return true;
    const Modifiers& m = key->modifiers;
    const int f = function_key(key->key);
    if (m.alt || m.command || (f >= 1 && f <= kMaxBoundFunctionKey))
        return shortcut_dispatch(state, *key);
    return false;
}

}
