/*
 * Draws the controls shared by the review forms with Dear ImGui and binds them to a JSON form the
 * caller holds. In each frame a bound control reads its member from the form, draws itself from
 * that reading and writes the new value back on a pick or click. Controls are also recorded in
 * state.widgets, with their rectangle taken from ImGui's last item, so recording has to come
 * straight after the widget it describes. For right-to-left text the radio and the two-column
 * table change the order of their parts themselves.
 */
#include "ui/dialogs/review/choice_combo.h"

#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/field_hint.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

namespace calvera::ui {

std::string_view choice_label(std::span<const FormChoice> choices, std::string_view value)
{
    for (const FormChoice& c : choices)
        if (c.value == value)
            return c.label;
    return {};
}

bool choice_combo(AppState& state, std::string_view id, std::span<const FormChoice> choices, json::Value& form,
                  std::string_view key, float width, bool enabled)
{
    const bool rtl = dialog_rtl();
    const std::string current = json_string_or_empty(form, key);
    const std::string_view english = choice_label(choices, current);
    // A stored value that matches no choice gives a blank box and stays in the form until
    // something is picked.
    const std::string shown = english.empty() ? std::string() : widget_label(tr(english), rtl);
    bool picked = false;
    ImGui::BeginDisabled(!enabled);
    ImGui::SetNextItemWidth(width);
    if (ImGui::BeginCombo(("##" + std::string(id)).c_str(), shown.c_str())) {
        for (const FormChoice& c : choices) {
            // ImGui takes the ID from the part starting at ###, so an entry keeps its identity
            // when its translated label changes.
            const std::string label = widget_label(tr(c.label), rtl) + "###" + std::string(c.value);
            if (ImGui::Selectable(label.c_str(), c.value == current)) {
                form.set(std::string(key), c.value);
                picked = true;
            }
            // The comparison uses the copy taken before the list was drawn, so in the frame of a
            // pick the old choice is still recorded as checked.
            record_form_control(state, std::string(id) + "." + std::string(c.value), true, c.value == current);
        }
        ImGui::EndCombo();
    }
    record_form_control(state, id, enabled);
    ImGui::EndDisabled();
    return picked;
}

bool form_flag(const json::Value& form, std::string_view key, bool fallback)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() ? v->boolean() : fallback;
}

bool form_radio(AppState& state, std::string_view id, std::string_view english, json::Value& form, std::string_view key,
                std::string_view value, bool align_end)
{
    const bool clicked = mirrored_radio(state, id, english, json_string_or_empty(form, key) == value, align_end);
    if (clicked)
        form.set(std::string(key), value);
    return clicked;
}

bool mirrored_radio(AppState& state, std::string_view id, std::string_view english, bool on, bool align_end, bool enabled)
{
    ImGui::BeginDisabled(!enabled);
    bool clicked = false;
    if (!dialog_rtl()) {
        const std::string label = english.empty() ? std::string() : widget_label(tr(english), false);
        clicked = ImGui::RadioButton((label + "###" + std::string(id)).c_str(), on);
    } else {
        const std::string label = english.empty() ? std::string() : form_hint(english);
        // Zero for a bare button, otherwise the text plus one gap; the frame height added below is
        // the width of the round button itself.
        const float text = label.empty() ? 0 : ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().ItemInnerSpacing.x;
        if (align_end)
            start_mirrored_row(text + ImGui::GetFrameHeight());
        if (!label.empty()) {
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(label.c_str());
            ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
        }
        clicked = ImGui::RadioButton(("###" + std::string(id)).c_str(), on);
    }
    // The caller worked out "on" before this click, so the click is added here to record the new
    // state in the same frame.
    record_form_control(state, id, enabled, on || (clicked && enabled));
    ImGui::EndDisabled();
    return clicked && enabled;
}

void record_form_control(AppState& state, std::string_view id, bool enabled, bool checked)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"dialog:" + std::string(id), Rect{{min.x, min.y}, {max.x, max.y}}, enabled, checked});
}

DialogButtons form_ok_cancel(AppState& state, std::string_view prefix, bool ok_enabled, std::string_view ok_caption)
{
    const bool rtl = dialog_rtl();
    DialogButtons out;
    const auto button = [&](std::string_view english, std::string_view suffix, bool enabled) {
        const std::string id = std::string(prefix) + "." + std::string(suffix);
        ImGui::BeginDisabled(!enabled);
        const bool clicked = ImGui::Button((widget_label(tr(english), rtl) + "###" + id).c_str(), ImVec2(96, 28));
        record_form_control(state, id, enabled);
        ImGui::EndDisabled();
        return clicked && enabled;
    };
    mirrored_row(std::string(prefix) + ".buttons",
                 {[&] { out.confirm = button(ok_caption, "ok", ok_enabled); },
                  [&] { out.cancel = button(tr_noop("Cancel"), "cancel", true); }});
    // Keys are skipped while an item is active, for example a text field being edited. Enter obeys
    // ok_enabled just as the button does, and the false argument turns key repeat off, so a key
    // held down counts once.
    if (!ImGui::IsAnyItemActive()) {
        out.confirm = out.confirm || (ok_enabled && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false));
        out.cancel = out.cancel || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    }
    return out;
}

std::string form_hint(std::string_view english)
{
    if (english.empty())
        return {};
    return hint_label(tr(english), dialog_rtl());
}

void two_column_cells(std::string_view id, const std::vector<std::function<void()>>& cells)
{
    // When the table is not begun no cell runs, and EndTable must not be called.
    if (!ImGui::BeginTable(std::string(id).c_str(), 2, ImGuiTableFlags_SizingStretchSame))
        return;
    const bool rtl = dialog_rtl();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i % 2 == 0)
            ImGui::TableNextRow();
        // Cells 0 and 1 share a row and cell 2 starts the next; right to left, cell 0 goes to
        // column 1 and cell 1 to column 0.
        ImGui::TableSetColumnIndex(rtl ? 1 - static_cast<int>(i % 2) : static_cast<int>(i % 2));
        cells[i]();
    }
    ImGui::EndTable();
}

}
