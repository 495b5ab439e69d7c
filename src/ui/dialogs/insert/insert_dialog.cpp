/*
 * Each nested form's title and width are looked up from the name in the dialog's own JSON, so they
 * follow that name at every call. The guard half captures the document state when a form is filled
 * and later compares a fresh capture with it as text. The button row is drawn once per frame and
 * returns that frame's answer, with clicks and keys merged, leaving the caller to act on it.
 */
#include "ui/dialogs/insert/insert_dialog.h"

#include "engine/executor.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

namespace {

constexpr float kButtonHeight = 28;
constexpr float kButtonMinWidth = 84;

// A missing or non-string "form" gives an empty string, which the title and width below treat as
// Columns.
std::string nested_form(const Dialog& dialog)
{
    const json::Value* form = dialog.form.get("form");
    return form && form->is_string() ? std::string(form->str()) : std::string();
}

// The `true` argument leaves out the text after "##", so the id suffix never widens the button.
// With 8 px of padding a side, a 40 px caption gives 56 and is raised to 84, while a 100 px one
// gives 116.
float button_width(const std::string& label)
{
    return std::max(kButtonMinWidth, ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
}

bool key_pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

}

void shown_label(const std::string& label)
{
    // Without "###", `find` returns the largest size value, and `min` then falls back to the whole
    // label.
    ImGui::TextUnformatted(label.c_str(), label.c_str() + std::min(label.size(), label.find("###")));
}

float shown_label_width(const std::string& label) { return ImGui::CalcTextSize(label.c_str(), nullptr, true).x; }

json::Value form_guard(AppState& state)
{
    // A failed selection query is stored as an empty string, so the guard can still be built and
    // compared.
    auto selection = engine::execute(state.session, "document.selection", json::Value::object());
    return json::Value::object({{"generation", state.session.generation},
                                {"revision", state.session.revision},
                                {"selection", selection ? selection->to_compact() : std::string()}});
}

bool form_guard_holds(AppState& state, const json::Value& guard)
{
    // The object test comes first, so a guard that was never filled fails without running the
    // selection command.
    return guard.is_object() && form_guard(state).to_compact() == guard.to_compact();
}

std::string_view form_guard_message() { return tr("The document or selection changed. Reopen this form."); }

std::string_view insert_dialog_title(const Dialog& dialog)
{
    const std::string form = nested_form(dialog);
    if (form == "symbol")
        return tr_noop("Symbol");
    if (form == "field")
        return tr_noop("Field");
    return tr_noop("Columns");
}

float insert_dialog_width(const Dialog& dialog)
{
    const std::string form = nested_form(dialog);
    return form == "symbol" ? 504.0f : form == "field" ? 620.0f : 420.0f;
}

InsertDialogButtons insert_dialog_buttons(AppState& state, const ThemePalette& palette, std::string_view confirm,
                                          std::string_view cancel, bool enabled)
{
    const bool rtl = dialog_rtl();
    const std::string cancel_label = widget_label(tr(cancel), rtl) + "###insert.cancel";
    const std::string confirm_label = widget_label(tr(confirm), rtl) + "###insert.confirm";
    const float width = button_width(cancel_label) + ImGui::GetStyle().ItemSpacing.x + button_width(confirm_label);
    ImGui::Dummy(ImVec2(0, 8));
    // Left to right, the row is pushed to the right edge: 400 px available and a 176 px row move
    // the cursor by 224. The clamp keeps a row wider than the space from starting left of the
    // content.
    if (!rtl)
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - width));
    InsertDialogButtons out;
    const auto confirm_button = [&] {
        const ImVec4 fill = ImGui::ColorConvertU32ToFloat4(palette.accent);
        ImGui::PushStyleColor(ImGuiCol_Button, fill);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::ColorConvertU32ToFloat4(palette.accent_shade));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::ColorConvertU32ToFloat4(palette.accent_strong));
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(palette.on_accent));
        if (!enabled)
            ImGui::BeginDisabled();
        out.confirm = ImGui::Button(confirm_label.c_str(), ImVec2(button_width(confirm_label), kButtonHeight));
        if (!enabled)
            ImGui::EndDisabled();
        ImGui::PopStyleColor(4);
        record_dialog_control(state, "insert.confirm");
    };
    const auto cancel_button = [&] {
        out.cancel = ImGui::Button(cancel_label.c_str(), ImVec2(button_width(cancel_label), kButtonHeight));
        record_dialog_control(state, "insert.cancel");
    };
    // Reading from the trailing edge: the cancel button, then the confirm button.
    if (rtl) {
        cancel_button();
        ImGui::SameLine();
        confirm_button();
    } else {
        confirm_button();
        ImGui::SameLine();
        cancel_button();
    }
    out.cancel = out.cancel || key_pressed(ImGuiKey_Escape);
    // Enter bypasses the button, so its greyed state alone would not stop the key; `enabled` has
    // to be tested here too.
    out.confirm = enabled && (out.confirm || key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter));
    return out;
}

}
