/*
 * Draws the zoom and watermark dialogs and sends each choice on as a command. The opening
 * functions put the starting values into the dialog's form; the bodies run once per frame, copy
 * the form into locals, let the widgets change those and write them back, so the form is what
 * carries a choice from frame to frame. Both bodies return true when the dialog should close, and
 * share one helper for the confirming and cancelling buttons and their keys.
 */
#include "ui/dialogs/view/zoom_watermark_dialogs.h"

#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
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
#include <functional>
#include <cmath>
#include <string>

namespace calvera::ui {

namespace {

// Reads the rectangle of the item drawn last, so it has to be called straight after that item;
// with another item in between, the wrong rectangle would be recorded under this id.
void record(AppState& state, std::string_view id, bool checked = false)
{
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    state.widgets.push_back({"dialog:" + std::string(id), Rect{{min.x, min.y}, {max.x, max.y}}, true, checked});
}

bool button(AppState& state, std::string_view english, std::string_view id)
{
    // ImGui takes the identity from the part after ###, so the button stays the same one when its
    // translated caption changes.
    const std::string label = widget_label(tr(english), dialog_rtl()) + "###" + std::string(id);
    const bool clicked = ImGui::Button(label.c_str(), ImVec2(0, 28));
    record(state, id);
    return clicked;
}

// OK and Cancel, recorded for the window tests; Enter and Escape count as they do in every form.
DialogButtons ok_cancel(AppState& state, std::string_view prefix)
{
    DialogButtons out;
    mirrored_row(std::string(prefix) + ".buttons",
                 {[&] { out.confirm = button(state, tr_noop("OK"), std::string(prefix) + ".ok"); },
                  [&] { out.cancel = button(state, tr_noop("Cancel"), std::string(prefix) + ".cancel"); }});
    // Keys are heeded only while no item is active; clicks already stored above are kept in either
    // case.
    if (!ImGui::IsAnyItemActive()) {
        out.confirm = out.confirm || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false);
        out.cancel = out.cancel || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    }
    return out;
}

}

Dialog zoom_dialog_open(AppState& state)
{
    // The session holds a factor and the form a percentage with one decimal: 1.256 becomes 1256,
    // then 125.6.
    return Dialog{"zoom", json::Value::object({{"percent", static_cast<double>(std::round(state.session.view.zoom * 1000)) / 10}}),
                  json::Value::object()};
}

bool zoom_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    float percent = json_number_as_f32(form, "percent");
    // A value set from outside the slider's reach is held to its range; one that is no number at
    // all is the plain 100 %.
    percent = std::isfinite(percent) ? std::clamp(percent, 10.0f, 500.0f) : 100.0f;
    // The three presets: their labels are numbers, shown as they are in every language.
    constexpr std::array<int, 3> kPresets = {200, 100, 75};
    std::vector<std::function<void()>> presets;
    for (int preset : kPresets) {
        // The preset is captured by value because the callbacks run after this loop, when its
        // variable is gone; percent is captured by reference so that a click changes it.
        presets.push_back([&, preset] {
            const std::string label = std::to_string(preset) + "%###zoom.preset" + std::to_string(preset);
            // The comparison is exact: at 99.6 no preset is marked, though the slider's rounded
            // text reads 100%.
            if (ImGui::RadioButton(label.c_str(), percent == static_cast<float>(preset)))
                percent = static_cast<float>(preset);
            record(state, "zoom.preset" + std::to_string(preset), percent == static_cast<float>(preset));
        });
    }
    mirrored_row("zoom.presets", presets);
    ImGui::SetNextItemWidth(220);
    (void)ImGui::SliderFloat("###zoom.slider", &percent, 10, 500, "%.0f%%", ImGuiSliderFlags_AlwaysClamp);
    record(state, "zoom.slider");
    // Written back on every frame, also when a value was only brought into range above.
    form.set("percent", static_cast<double>(percent));
    std::optional<std::string_view> fit;
    // Each callback keeps the earlier value when its own button is not clicked, so a later button
    // cannot wipe out a click on one before it.
    mirrored_row("zoom.fits", {[&] { fit = button(state, tr_noop("Page width"), "zoom.pageWidth") ? std::optional<std::string_view>("pageWidth") : fit; },
                               [&] { fit = button(state, tr_noop("Whole page"), "zoom.onePage") ? std::optional<std::string_view>("onePage") : fit; },
                               [&] { fit = button(state, tr_noop("Many pages"), "zoom.multiplePages") ? std::optional<std::string_view>("multiplePages") : fit; }});
    // A fit mode is sent at once by name and closes the dialog without OK; the percentage in the
    // form is then not sent.
    if (fit) {
        (void)dispatch_command(state, "view.zoom", json::Value::object({{"value", *fit}}));
        return true;
    }
    ImGui::Dummy(ImVec2(0, 6));
    const DialogButtons buttons = ok_cancel(state, "zoom");
    if (buttons.confirm) {
        // The command gets the percentage itself, such as 125, not the factor 1.25 that the
        // session holds.
        const json::Value value = std::isfinite(percent) ? json::Value(static_cast<double>(percent)) : json::Value();
        (void)dispatch_command(state, "view.zoom", json::Value::object({{"value", value}}));
    }
    return buttons.confirm || buttons.cancel;
}

Dialog watermark_dialog_open(AppState&)
{
    return Dialog{"watermark", json::Value::object({{"text", ""}, {"diagonal", true}}), json::Value::object()};
}

bool watermark_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    std::string text = json_string_or_empty(form, "text");
    const json::Value* d = form.get("diagonal");
    // Only an explicit false gives the horizontal layout; a missing value or one that is no
    // boolean counts as diagonal.
    bool diagonal = !d || !d->is_bool() || d->boolean();
    mirrored_row("watermark.textRow", {[&] {
                     ImGui::AlignTextToFramePadding();
                     column_label(tr_noop("Text:"));
                 },
                 [&] { (void)form_text_field(state, "watermark.text", text, 260); }});
    // Both radio buttons show one boolean, the second its opposite, so exactly one layout is
    // chosen.
    mirrored_row("watermark.layout", {[&] {
                     if (ImGui::RadioButton((widget_label(tr("Diagonal"), dialog_rtl()) + "###watermark.diagonal").c_str(), diagonal))
                         diagonal = true;
                     record(state, "watermark.diagonal", diagonal);
                 },
                 [&] {
                     if (ImGui::RadioButton((widget_label(tr("Horizontal"), dialog_rtl()) + "###watermark.horizontal").c_str(), !diagonal))
                         diagonal = false;
                     record(state, "watermark.horizontal", !diagonal);
                 }});
    form.set("text", text);
    form.set("diagonal", diagonal);
    ImGui::Dummy(ImVec2(0, 6));
    const DialogButtons buttons = ok_cancel(state, "watermark");
    if (buttons.confirm)
        (void)dispatch_command(state, "design.watermark", json::Value::object({{"text", text}, {"diagonal", diagonal}}));
    return buttons.confirm || buttons.cancel;
}

}
