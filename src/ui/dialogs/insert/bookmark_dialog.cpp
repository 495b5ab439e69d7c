/*
 * Runs the Bookmark dialog as a function called each frame, with its state held in JSON between
 * calls. The body reads the form, lists the document's bookmarks, draws the controls, writes the
 * edited name back and then turns clicks and keys into commands. The document is changed through
 * those commands alone, and a refusal comes back as a message kept in the dialog's memory and
 * drawn on the next frame. A true result ends the dialog: after a successful add, or on Escape or
 * the closing button.
 */
#include "ui/dialogs/insert/bookmark_dialog.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace calvera::ui {

namespace {

// Counted in bytes, so a name with letters outside ASCII reaches the limit with fewer than 40
// characters.
constexpr std::size_t kMaxBookmarkName = 40;

// A missing key or one of another type reads as false, so an incomplete form still draws.
bool flag(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

std::string text(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

// The false turns key repeat off, so holding Enter or Escape counts as one press.
bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}

bool bookmark_name_valid(std::string_view name)
{
    // The empty test comes first because the last test reads name[0]. "_intro" passes, while "my
    // mark" fails on its space and "2nd" on its leading digit.
    return !name.empty() && name.size() <= kMaxBookmarkName && name.find(' ') == std::string_view::npos &&
           !(name[0] >= '0' && name[0] <= '9');
}

std::vector<std::string> bookmark_names(const AppState& state, bool by_location, bool hidden)
{
    std::vector<std::string> names;
    // An unnamed entry counts as visible; testing for it first also keeps name[0] from being read
    // on an empty string.
    for (const doc::BookmarkEntry& entry : doc::bookmark_list(state.session.document))
        if (hidden || entry.name.empty() || entry.name[0] != '_')
            names.push_back(entry.name);
    // Byte order puts capitals before "_" and "_" before small letters: "Zed", "_x", "alpha".
    if (!by_location)
        std::stable_sort(names.begin(), names.end());
    return names;
}

Dialog bookmark_dialog_open(AppState&)
{
    // The closing button's caption depends on "deleted"; the message is kept apart, in the second
    // object, which starts empty.
    return Dialog{"bookmark",
                  json::Value::object({{"name", ""}, {"by_location", false}, {"hidden", false}, {"deleted", false}}),
                  json::Value::object()};
}

bool bookmark_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    // Built from the form as the last frame left it, so a change of order or of the hidden option
    // shows up one frame later.
    const std::vector<std::string> names = bookmark_names(state, flag(form, "by_location"), flag(form, "hidden"));
    // A working copy that both the field and the list may change; it is stored back before the
    // commands run.
    std::string name = text(form, "name");

    bidi_label(tr_for_direction("Bookmark name:"), rtl);
    (void)form_text_field(state, "bookmark.name", name);
    ImGui::BeginChild("bookmark_list", ImVec2(0, 140), true);
    for (const std::string& entry : names) {
        // Picking an entry only fills in the name. The text field was drawn earlier in this frame,
        // so it shows the pick on the next one.
        if (ImGui::Selectable((entry + "###bookmark." + entry).c_str(), entry == name))
            name = entry;
        record_dialog_control(state, "bookmark.list." + entry);
    }
    ImGui::EndChild();
    // Indexed by meaning, not by place: 0 adds, 1 deletes, 2 goes to, in whichever order the
    // buttons are drawn.
    std::array<bool, 3> clicked{};
    constexpr std::array<std::string_view, 3> kButtons = {tr_noop("Add"), tr_noop("Delete"), tr_noop("Go To")};
    // Three buttons of 84 px and the two gaps between them; 8 px spacing makes 268.
    start_mirrored_row(84 * 3 + ImGui::GetStyle().ItemSpacing.x * 2);
    for (std::size_t k = 0; k < kButtons.size(); ++k) {
        // Counts down in Arabic, so Add, index 0, is drawn last and stands at the right, where
        // reading starts.
        const std::size_t i = rtl ? kButtons.size() - 1 - k : k;
        if (k > 0)
            ImGui::SameLine();
        clicked[i] = dialog_button(kButtons[i], 84);
        record_dialog_control(state, "bookmark." + std::string(kButtons[i]));
    }
    ImGui::Dummy(ImVec2(0, 6));
    if (begin_form_grid("bookmark-sort")) {
        form_row(tr_noop("Sort by:"));
        const bool by_location = flag(form, "by_location");
        const auto radio = [&](std::string_view english, bool value, std::string_view id) {
            if (ImGui::RadioButton((widget_label(tr(english), rtl) + "###" + std::string(id)).c_str(), by_location == value))
                form.set("by_location", value);
            record_dialog_control(state, id);
        };
        if (rtl) {
            radio(tr_noop("Location"), true, "bookmark.byLocation");
            ImGui::SameLine();
            radio(tr_noop("Name"), false, "bookmark.byName");
        } else {
            radio(tr_noop("Name"), false, "bookmark.byName");
            ImGui::SameLine();
            radio(tr_noop("Location"), true, "bookmark.byLocation");
        }
        end_form_grid();
    }
    bool hidden = flag(form, "hidden");
    if (form_checkbox(state, "bookmark.hidden", tr_noop("Hidden bookmarks"), hidden))
        form.set("hidden", hidden);
    const bool enter = key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
    // Commands get the trimmed name, while the field keeps what was typed.
    const std::string trimmed(base::trim_whitespace(name));
    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());

    ImGui::Dummy(ImVec2(0, 8));
    const bool escape = key_pressed(ImGuiKey_Escape);
    // The caption switches once something has been deleted; the fixed id keeps it the same button
    // for ImGui.
    const std::string close = widget_label(tr(flag(form, "deleted") ? "Close" : "Cancel"), rtl) + "###bookmark.close";
    if (!rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - 84));
    const bool closing = ImGui::Button(close.c_str(), ImVec2(84, 28));
    record_dialog_control(state, "bookmark.close");
    // Must come before the commands: a successful delete empties the stored name, and storing it
    // later would bring the deleted name back.
    form.set("name", name);

    // Enter acts only on a valid name, so pressing it in an empty field does nothing. A click on
    // Add sends the name as it is and shows whatever error comes back.
    if (clicked[0] || (enter && bookmark_name_valid(trimmed))) {
        const TabResult ran = dispatch_command(state, "insert.bookmark", json::Value::object({{"name", trimmed}}));
        if (!ran) {
            // A name the document refuses keeps the dialog open with the reason, rather than
            // closing as though the bookmark had been added.
            dialog.memory.set("message", ran.error());
            return false;
        }
        return true;
    }
    // The dialog stays open after a delete, so several bookmarks can be removed in turn; success
    // also clears an earlier message.
    if (clicked[1]) {
        const TabResult ran = dispatch_command(state, "insert.deleteBookmark", json::Value::object({{"name", trimmed}}));
        if (ran) {
            form.set("name", "");
            form.set("deleted", true);
            dialog.memory.set("message", "");
        } else {
            dialog.memory.set("message", ran.error());
        }
    }
    if (clicked[2]) {
        const TabResult ran = dispatch_command(state, "edit.goto", json::Value::object({{"bookmark", trimmed}}));
        // Success stores an empty text, which removes an old error from view.
        dialog.memory.set("message", ran ? std::string() : ran.error());
    }
    return escape || closing;
}

}
