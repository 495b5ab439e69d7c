/*
 * Lets the user choose a command, press a key combination, and assign, remove or reset shortcuts.
 * The form carries the choices from frame to frame: category, command, selected key, pressed
 * chord, and whether the reset question is showing. Each frame first reads the key events into the
 * form, then draws from it and writes clicks back. The buttons change nothing themselves but send
 * the customising command through dispatch_command, and the lists pick up the result when a later
 * frame reads the key map again. Chords are rewritten by shown_chord only for display, never in
 * the form.
 */
#include "ui/dialogs/customize/customize_keyboard_dialog.h"

#include "engine/keyboard_customization.h"
#include "ui/canvas/keyboard_map.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>

namespace calvera::ui {

namespace {

constexpr std::string_view kCustomizeKeyboard = "tools.customizeKeyboard";
// Sizes in pixels. The first column of both rows uses the category width, and the capture field is
// as wide as the command list, so the two rows line up.
constexpr float kCategoryWidth = 170, kCommandWidth = 300, kListHeight = 170, kKeysHeight = 70;
constexpr float kCaptureWidth = 300, kCaptureHeight = 26;

// A missing member and one of another type both read as empty, so callers need a single test.
std::string text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

bool flag(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_bool() && v->boolean();
}

// Takes the rectangle of the last ImGui item, so it must come directly after the item it records.
void record(AppState& state, std::string_view id, bool enabled = true, bool checked = false)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"dialog:" + std::string(id), Rect{{min.x, min.y}, {max.x, max.y}}, enabled, checked});
}

bool action_button(AppState& state, std::string_view english, std::string_view id, bool enabled)
{
    if (!enabled)
        ImGui::BeginDisabled();
    // The part after "###" fixes the button's identity, whatever the translated text before it.
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(0, 28));
    if (!enabled)
        ImGui::EndDisabled();
    record(state, id, enabled);
    return clicked && enabled;
}


// The frame's presses as the capture field reads them; true when Escape without modifiers came.
bool capture_keys(const AppState& state, json::Value& form)
{
    bool escape = false;
    for (const InputEvent& event : state.dialog_input) {
        const KeyEvent* key = std::get_if<KeyEvent>(&event);
        // A clipboard event carries the key press that caused it; without unwrapping it here, such
        // a combination could not be captured.
        if (const auto* clip = std::get_if<ClipboardEvent>(&event))
            key = &clip->key;
        if (!key || !key->pressed)
            continue;
        const Modifiers& m = key->modifiers;
        // Only a bare Escape closes the dialog; with a modifier it goes on to captured_chord like
        // any other key.
        if (key->key.name == "Escape" && !m.alt && !m.ctrl && !m.shift && !m.command) {
            escape = true;
            continue;
        }
        // The last usable press of the frame wins, and a press that gives no chord leaves the
        // earlier one standing.
        if (auto chord = captured_chord(*key))
            form.set("pressed", *chord);
    }
    return escape;
}

void capture_field(AppState& state, const json::Value& form)
{
    const bool rtl = dialog_rtl();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // The invisible button reserves the space and gives the rectangle to record; everything seen
    // is painted over it through the draw list.
    ImGui::InvisibleButton("###kb.capture", ImVec2(kCaptureWidth, kCaptureHeight));
    record(state, "kb.capture");
    const ImVec2 max(min.x + kCaptureWidth, min.y + kCaptureHeight);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_FrameBg), 3);
    // The field always holds the keyboard while the dialog shows: the stronger outline says so.
    dl->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_CheckMark), 3, 0, 1.5f);
    const std::string pressed = text(form, "pressed");
    const bool empty = pressed.empty();
    const std::string label = widget_label(empty ? std::string(tr("Press a key combination")) : shown_chord(pressed), rtl);
    const std::string shown = label.substr(0, label.find("###"));
    const float size = 13;
    const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, 1e9f, 0, shown.c_str());
    // The text starts 6 px in from the leading edge: an 80 px text begins at max.x - 86 from right
    // to left. One line of size 13 in the 26 px field sits 6.5 px below its top.
    const float x = rtl ? max.x - 6 - extent.x : min.x + 6;
    const ImU32 colour = ImGui::GetColorU32(empty ? ImGuiCol_TextDisabled : ImGuiCol_Text);
    dl->AddText(ImGui::GetFont(), size, ImVec2(x, min.y + (kCaptureHeight - extent.y) / 2), colour, shown.c_str());
}

std::vector<std::string> current_keys(const AppState& state, std::string_view command)
{
    if (!state.session.commands || command.empty())
        return {};
    return engine::shortcut_display(state.keymap, *state.session.commands, command);
}

}

// Accepts a chord with Mod, Ctrl or Alt, or a function key with or without Shift. "Shift+F5"
// passes, while a lone letter or Shift with a letter is refused, since those type text. A key
// without a name, or a chord that canonical_shortcut does not take, gives none.
std::optional<std::string> captured_chord(const KeyEvent& key)
{
    const std::optional<std::string> name = key_name(key.key);
    if (!name)
        return std::nullopt;
    const std::optional<std::string> chord = engine::canonical_shortcut(chord_text(key.modifiers, *name, true));
    if (!chord)
        return std::nullopt;
    if (chord->find("Mod+") != std::string::npos || chord->find("Ctrl+") != std::string::npos ||
        chord->find("Alt+") != std::string::npos)
        return chord;
    // In "Shift+F5" the last plus is at 5, so the rest from 6 is "F5"; without a plus the whole
    // chord is taken. Should a chord end in a plus, the rest is empty, and the size test below
    // stops before last[0] is read.
    const std::string_view last = std::string_view(*chord).substr(chord->rfind('+') == std::string::npos ? 0 : chord->rfind('+') + 1);
    const bool function_key = last.size() >= 2 && last[0] == 'F' &&
                              std::all_of(last.begin() + 1, last.end(), [](char c) { return c >= '0' && c <= '9'; });
    return function_key ? chord : std::nullopt;
}

std::string shown_chord(std::string_view chord)
{
    std::string out(chord);
    constexpr std::string_view kMod = "Mod+";
    // "Mod+Shift+K" becomes "Ctrl+Shift+K". The search may resume at the same place, because the
    // replacement does not contain "Mod+" and so cannot be found again.
    for (std::size_t at = out.find(kMod); at != std::string::npos; at = out.find(kMod, at))
        out.replace(at, kMod.size(), "Ctrl+");
    return out;
}

Dialog customize_keyboard_dialog_open(AppState& state)
{
    // Starts on the first category and its first command. With no categories the empty name stands
    // for all commands, and with no commands the command is empty too. "current" can stay empty,
    // as the body picks a key when it first runs.
    const std::vector<std::string> categories = command_categories(state);
    const std::string category = categories.empty() ? std::string() : categories.front();
    const std::vector<KeyedRow> commands = commands_of_category(state, category);
    return Dialog{"customizeKeyboard",
                  json::Value::object({{"category", category},
                                       {"command", commands.empty() ? std::string() : commands.front().key},
                                       {"current", ""},
                                       {"pressed", ""},
                                       {"confirmReset", false}}),
                  json::Value::object()};
}

// Answers true in the frame in which Close is clicked or a bare Escape arrives. Escape does not
// cut the frame short, and it closes the dialog even while the reset question is showing.
bool customize_keyboard_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    // Comes before the drawing, so the capture field and the status line show a press in the frame
    // it arrives.
    const bool escape = capture_keys(state, form);

    section_caption(tr_noop("Choose a command"), kCategoryWidth + kCommandWidth + ImGui::GetStyle().ItemSpacing.x);
    const std::string category = text(form, "category");
    const std::vector<KeyedRow> categories = category_rows(state);
    // Listed before the click is known: after a new category is picked, this frame still draws the
    // old category's commands and the next one draws the new list.
    const std::vector<KeyedRow> commands = commands_of_category(state, category);
    mirrored_row("kb.chooserRow", {[&] {
                  column_label(tr_noop("Categories:"), kCategoryWidth);
                  if (auto picked = list_box(state, "kb_categories", categories, kCategoryWidth, kListHeight, category)) {
                      form.set("category", *picked);
                      // Moves on to the new category's first command, so that the form does not
                      // keep a command the list no longer shows.
                      const std::vector<KeyedRow> now = commands_of_category(state, *picked);
                      form.set("command", now.empty() ? std::string() : now.front().key);
                      form.set("current", "");
                  }
              },
              [&] {
                  column_label(tr_noop("Commands:"), kCommandWidth);
                  if (auto picked = list_box(state, "kb_commands", commands, kCommandWidth, kListHeight,
                                             text(form, "command"))) {
                      form.set("command", *picked);
                      form.set("current", "");
                  }
              }});

    section_caption(tr_noop("Choose a shortcut"), kCategoryWidth + kCommandWidth + ImGui::GetStyle().ItemSpacing.x);
    // Read after the chooser row, so a command picked in this frame already decides the keys and
    // buttons below.
    const std::string command = text(form, "command");
    const std::vector<std::string> keys = current_keys(state, command);
    // Keeps "current" among the command's keys. After a removal or a change of command it falls
    // back to the first key, and to empty when there are none, which disables Remove.
    if (std::find(keys.begin(), keys.end(), text(form, "current")) == keys.end())
        form.set("current", keys.empty() ? std::string() : keys.front());
    std::vector<KeyedRow> key_rows;
    for (const std::string& k : keys)
        key_rows.push_back({k, shown_chord(k)});
    mirrored_row("kb.keysRow", {[&] {
                  column_label(tr_noop("Keys for this command:"), kCategoryWidth);
                  if (auto picked = list_box(state, "kb_current", key_rows, kCategoryWidth, kKeysHeight,
                                             text(form, "current")))
                      form.set("current", *picked);
              },
              [&] {
                  column_label(tr_noop("New shortcut:"), kCaptureWidth);
                  capture_field(state, form);
                  ImGui::Dummy(ImVec2(0, 4));
                  const std::string pressed = text(form, "pressed");
                  if (!pressed.empty() && state.session.commands) {
                      // The owner is only shown, not enforced: Assign stays enabled when another
                      // command has the chord.
                      const engine::CommandSpec* owner =
                          engine::lookup_command_shortcut(state.keymap, *state.session.commands, pressed);
                      if (owner) {
                          const std::string label(tr(owner->label));
                          const std::array<FillArgument, 1> args = {FillArgument{"command", label}};
                          const std::string line = widget_label(tr_fill(tr("Now used by {command}"), args), dialog_rtl());
                          const std::string_view shown = std::string_view(line).substr(0, line.find("###"));
                          // Aligned here and not by column_label, which would translate the
                          // finished sentence once more. A 180 px text in the 300 px column moves
                          // by 120.
                          if (dialog_rtl())
                              ImGui::SetCursorPosX(ImGui::GetCursorPosX() +
                                                   std::max(0.0f, kCaptureWidth - ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x));
                          ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
                      } else {
                          column_label(tr_noop("Not used by any command"), kCaptureWidth);
                      }
                      // Both branches end with a line of text as the last item, so the record
                      // covers whichever status was drawn.
                      record(state, "kb.status");
                  }
              }});
    if (const std::string location = command_location_line(state, command); !location.empty()) {
        ImGui::Dummy(ImVec2(0, 4));
        form_text(location);
    }
    ImGui::Dummy(ImVec2(0, 8));

    bool close = false;
    // The question takes the place of the button row, so Assign, Remove and Close are not drawn
    // until it is answered.
    if (flag(form, "confirmReset")) {
        form_label(tr_noop("Remove every custom shortcut and restore the built-in keys?"));
        bool yes = false, no = false;
        mirrored_row("kb.resetRow", {[&] { yes = action_button(state, tr_noop("Yes"), "kb.resetYes", true); },
                  [&] { no = action_button(state, tr_noop("No"), "kb.resetNo", true); }});
        if (yes) {
            if (TabResult ran = dispatch_command(state, kCustomizeKeyboard, json::Value::object({{"reset", true}})); !ran)
                show_notice(state, ran.error());
        }
        // Either answer ends the question, even when the reset failed and a notice was shown.
        if (yes || no)
            form.set("confirmReset", false);
    } else {
        const std::string pressed = text(form, "pressed");
        const std::string current = text(form, "current");
        // Pressing a key the command already has leaves Assign disabled.
        const bool can_assign =
            !command.empty() && !pressed.empty() && std::find(keys.begin(), keys.end(), pressed) == keys.end();
        // Clicks are only noted while the row is drawn and acted on afterwards, so all the buttons
        // of a frame are drawn from the same key map.
        bool assign = false, remove = false, reset = false;
        // The changing buttons from the leading edge, "Close" at the trailing one.
        const float start = ImGui::GetCursorPosX();
        // Close is 84 px wide: with the cursor at 8 and 486 px available, it starts at 8 + 402 =
        // 410 and ends at the right edge, 494.
        const float far = start + std::max(0.0f, ImGui::GetContentRegionAvail().x - 84);
        const auto buttons = [&] {
            // The closing 0 turns off the row's own alignment, because the right-to-left branch
            // below places it.
            mirrored_row("kb.buttonRow", {[&] { assign = action_button(state, tr_noop("Assign"), "kb.assign", can_assign); },
                                          [&] { remove = action_button(state, tr_noop("Remove"), "kb.remove", !current.empty()); },
                                          [&] {
                                              // Reset is offered only when the user's key map adds
                                              // or removes something.
                                              const bool custom = !state.keymap.assigned.empty() || !state.keymap.removed.empty();
                                              reset = action_button(state, tr_noop("Reset All…"), "kb.reset", custom);
                                          }},
                         0);
        };
        const auto close_button = [&] {
            const std::string label = widget_label(tr("Close"), dialog_rtl()) + "###kb.close";
            close = ImGui::Button(label.c_str(), ImVec2(84, 28));
            record(state, "kb.close");
        };
        if (!dialog_rtl()) {
            buttons();
            ImGui::SameLine(far);
            close_button();
        } else {
            close_button();
            ImGui::SameLine();
            // Reads the width that mirrored_row stored in the frame before. The id text and the
            // ImGui id scope must match those of the row, or the lookup gives 0 and the row is
            // misplaced.
            const float width = ImGui::GetStateStorage()->GetFloat(ImGui::GetID("kb.buttonRow"), 0);
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
            buttons();
        }
        if (assign) {
            TabResult ran = dispatch_command(
                state, kCustomizeKeyboard,
                json::Value::object({{"assign", json::Value::object({{"command", command}, {"key", pressed}})}}));
            if (ran) {
                // Selects the new key in the form it is stored in, then clears the pressed chord,
                // which hides the status line and disables Assign. After a failure the chord
                // stays, so the user can try again.
                form.set("current", engine::canonical_shortcut(pressed).value_or(pressed));
                form.set("pressed", "");
            } else {
                show_notice(state, ran.error());
            }
        }
        if (remove) {
            TabResult ran = dispatch_command(
                state, kCustomizeKeyboard,
                json::Value::object({{"remove", json::Value::object({{"command", command}, {"key", current}})}}));
            // An empty "current" makes the next frame select the first key that is left.
            if (ran)
                form.set("current", "");
            else
                show_notice(state, ran.error());
        }
        // Only raises the question; no shortcut is removed until Yes is clicked in a later frame.
        if (reset)
            form.set("confirmReset", true);
    }
    return close || escape;
}

}
