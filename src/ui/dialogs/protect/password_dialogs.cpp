/*
 * Draws two dialogs, one that sets or removes a document's password and one that asks whether to
 * discard a recovery copy. Each body runs once a frame, draws its rows, gathers the clicks and
 * keys, and returns true when the dialog should close. The answer goes out through
 * dispatch_command, and a failed command keeps the dialog open with its error shown. Typed
 * passwords live in the dialog's memory between frames, while the form holds only the message or
 * the name and id of the copy.
 */
#include "ui/dialogs/protect/password_dialogs.h"

#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <array>

namespace calvera::ui {

namespace {

constexpr float kPasswordWidth = 220;

// A missing member and one that is not a string both read as empty, so callers need only test for
// an empty text.
std::string text(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// The `false` turns off key repeat: holding Enter after a mismatch does not submit again on every
// repeat.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

// Reads the rectangle of the last ImGui item, so it has to be called straight after the widget it
// describes, before anything else is drawn.
void record(AppState& state, std::string_view id)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"dialog:" + std::string(id), Rect{{min.x, min.y}, {max.x, max.y}}, true, false});
}

bool button(AppState& state, std::string_view english, std::string_view id)
{
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(88, 28));
    record(state, id);
    return clicked;
}

// A masked field bound to a member of the dialog's memory; the text never reaches the form.
void password_field(AppState& state, Dialog& dialog, std::string_view key, std::string_view id, bool focus)
{
    // ImGui edits this local copy, which is written back below on every frame whether or not it
    // has changed.
    std::string value = text(dialog.memory, key);
    if (focus)
        ImGui::SetKeyboardFocusHere();
    ImGui::SetNextItemWidth(kPasswordWidth);
    (void)ImGui::InputText(("##" + std::string(id)).c_str(), &value, ImGuiInputTextFlags_Password);
    record(state, id);
    dialog.memory.set(std::string(key), value);
}

// Called when the dialog closes, by Cancel or by success. The failure paths do not use it, so that
// the user can correct the entry and try again.
void forget_passwords(Dialog& dialog)
{
    dialog.memory.set("password", "");
    dialog.memory.set("confirmation", "");
}

}

Dialog encrypt_password_dialog_open(AppState&)
{
    return Dialog{"encryptPassword", json::Value::object({{"message", ""}}),
                  json::Value::object({{"password", ""}, {"confirmation", ""}})};
}

bool encrypt_password_dialog_body(AppState& state, Dialog& dialog)
{
    form_label(tr_noop("Anyone who opens the document will need this password."));
    ImGui::Dummy(ImVec2(0, 4));
    // Worked out before the fields are drawn, from what the last frame stored. Once something is
    // typed the first box no longer asks for focus, so the user can move on to the second.
    const bool both_empty = text(dialog.memory, "password").empty() && text(dialog.memory, "confirmation").empty();
    // Focus is asked for once a frame only while the field lets it go, or the box could not be left.
    const bool focus_first = both_empty && !ImGui::IsAnyItemActive();
    mirrored_row("encrypt.passwordRow", {[&] {
                     ImGui::AlignTextToFramePadding();
                     column_label(tr_noop("Password:"), 140);
                 },
                 [&] { password_field(state, dialog, "password", "encrypt.password", focus_first); }});
    mirrored_row("encrypt.confirmRow", {[&] {
                     ImGui::AlignTextToFramePadding();
                     column_label(tr_noop("Confirm password:"), 140);
                 },
                 [&] { password_field(state, dialog, "confirmation", "encrypt.confirmation", false); }});
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 400);
    // clang-format off
    form_label(tr_noop("Keep the password somewhere safe: without it nobody, Norvel Calvera included, can open the document. Leave both boxes empty to remove the password."));
    // clang-format on
    ImGui::PopTextWrapPos();
    form_message_label(state, text(dialog.form, "message"));
    ImGui::Dummy(ImVec2(0, 6));
    bool ok = false, cancel = false;
    mirrored_row("encrypt.buttons", {[&] { ok = button(state, tr_noop("OK"), "encrypt.ok"); },
                                     [&] { cancel = button(state, tr_noop("Cancel"), "encrypt.cancel"); }});
    // The keys are added after the buttons are drawn, so that Enter and Escape take the same path
    // as a click.
    ok = ok || key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
    cancel = cancel || key_pressed(ImGuiKey_Escape);
    // Tested before OK, so if both arrive in one frame nothing is sent.
    if (cancel) {
        forget_passwords(dialog);
        return true;
    }
    if (!ok)
        return false;
    const std::string password = text(dialog.memory, "password");
    // Two empty boxes count as a match and go on to remove the password, while an empty first box
    // with text in the second is a mismatch. Only the confirmation is cleared then, so the first
    // entry need not be typed again.
    if (password != text(dialog.memory, "confirmation")) {
        dialog.form.set("message", std::string(tr("The passwords don't match.")));
        dialog.memory.set("confirmation", "");
        return false;
    }
    // An empty password is sent as a default json::Value and not as an empty string, which sets
    // removal apart from a password in the request.
    const TabResult ran = dispatch_command(
        state, "file.encrypt",
        json::Value::object({{"password", password.empty() ? json::Value() : json::Value(password)}}));
    if (!ran) {
        // The message label has already been drawn in this frame, so the error appears in the next
        // one. Both entries stay in place for another try.
        dialog.form.set("message", ran.error());
        return false;
    }
    show_notice(state, std::string(tr(password.empty() ? "The password is removed. Save the document to keep the change."
                                                       : "The document will be saved with a password. Save it to protect it.")));
    forget_passwords(dialog);
    return true;
}

// The id and the name are stored in the form, where the body reads them back on each frame.
Dialog discard_recovery_dialog_open(std::string_view id, std::string_view name)
{
    return Dialog{"discardRecovery", json::Value::object({{"id", id}, {"name", name}}), json::Value::object()};
}

bool discard_recovery_dialog_body(AppState& state, Dialog& dialog)
{
    const std::string name = text(dialog.form, "name");
    // The argument only refers to its text, so `name` is a local that lives until the sentence has
    // been filled.
    const std::array<FillArgument, 1> args = {FillArgument{"name", name}};
    form_text(tr_fill(tr("Discard the recovery copy of {name}?"), args));
    form_label(tr_noop("This cannot be undone. Your original file stays unchanged."));
    ImGui::Dummy(ImVec2(0, 6));
    bool cancel = false, discard = false;
    mirrored_row("recovery.buttons", {[&] { cancel = button(state, tr_noop("Cancel"), "recovery.cancel"); },
                                      [&] { discard = button(state, tr_noop("Discard"), "recovery.discard"); }});
    // Escape is the one key read here: unlike in the password dialog, Enter is not taken as a yes,
    // since discarding cannot be undone.
    cancel = cancel || key_pressed(ImGuiKey_Escape);
    if (!cancel && !discard)
        return false;
    // Cancel is sent to the command as well, as an answer of its own, so closing the dialog
    // depends on the command succeeding in both cases.
    json::Value params = json::Value::object({{"answer", discard ? "discard" : "cancel"}});
    // A question opened without a copy names none, and the command says so.
    if (const std::string id = text(dialog.form, "id"); !id.empty())
        params.set("id", id);
    const TabResult ran = dispatch_command(state, "ui.recoveryDiscard", params);
    if (!ran) {
        // This dialog has no message line, so the error is shown as a notice and the question
        // stays open.
        show_notice(state, ran.error());
        return false;
    }
    return true;
}

}
