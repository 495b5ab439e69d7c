#include "ui/dialogs/text/phonetic_dialog.h"

#include "engine/cmd/objects/phonetic_guide.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr std::array<FormChoice, 6> kAlignments = {{
    {"center", tr_noop("Center")},
    {"distributeLetter", tr_noop("Distribute letters")},
    {"distributeSpace", tr_noop("Distribute spacing")},
    {"left", tr_noop("Left")},
    {"right", tr_noop("Right")},
    {"rightVertical", tr_noop("Right (vertical)")},
}};

// A number field of the form: dragging moves by 0.5 pt, and a typed value outside the range is
// held to it; a text that is no number leaves the value as it was.
void point_field(AppState& state, std::string_view id, json::Value& form, std::string_view key, float lo, float hi,
                 float fallback)
{
    float value = json_number_as_f32(form, key);
    if (!std::isfinite(value) || !form.get(key))
        value = fallback;
    value = std::clamp(value, lo, hi);
    ImGui::SetNextItemWidth(120);
    (void)ImGui::DragFloat(("###" + std::string(id)).c_str(), &value, 0.5f, lo, hi, "%.1f", ImGuiSliderFlags_AlwaysClamp);
    record_dialog_control(state, id);
    form.set(std::string(key), static_cast<double>(std::clamp(value, lo, hi)));
}

}

const std::array<FormChoice, 6>& ruby_alignments() { return kAlignments; }

float ruby_offset_clamped(float offset) { return std::isfinite(offset) ? std::clamp(offset, -100.0f, 100.0f) : 0.0f; }
float ruby_size_clamped(float size) { return std::isfinite(size) ? std::clamp(size, 1.0f, 200.0f) : 1.0f; }

json::Value phonetic_params(const json::Value& form)
{
    std::string align = json_string_or_empty(form, "align");
    if (choice_label(kAlignments, align).empty())
        align = "center";
    return json::Value::object({{"ruby", json_string_or_empty(form, "ruby")},
                                {"align", align},
                                {"size", static_cast<double>(ruby_size_clamped(json_number_as_f32(form, "size")))},
                                {"offset", static_cast<double>(ruby_offset_clamped(json_number_as_f32(form, "offset")))}});
}

Dialog phonetic_dialog_open(AppState& state)
{
    return Dialog{"phonetic", engine::phonetic_guide_state(state.session), json::Value::object()};
}

bool phonetic_dialog_body(AppState& state, Dialog& dialog)
{
    // Guide texts are mostly kana, bopomofo or hangul, which the Latin and Arabic faces lack.
    state.east_asian_fonts = true;
    json::Value& form = dialog.form;
    bool remove = false;
    if (begin_form_grid("ph.grid")) {
        form_row(tr_noop("Base text:"));
        form_text(json_string_or_empty(form, "base"));
        record_dialog_control(state, "ph.base");
        form_row(tr_noop("Ruby text:"));
        std::string ruby = json_string_or_empty(form, "ruby");
        if (form_text_field(state, "ph.ruby", ruby, 220))
            form.set("ruby", ruby);
        form_row(tr_noop("Alignment:"));
        // A key outside the table shows "Center" and stays as it is until an item is picked.
        const std::string align = json_string_or_empty(form, "align");
        if (choice_label(kAlignments, align).empty()) {
            json::Value shown = json::Value::object({{"align", "center"}});
            if (choice_combo(state, "ph.align", kAlignments, shown, "align", 180))
                form.set("align", *shown.get("align"));
        } else {
            (void)choice_combo(state, "ph.align", kAlignments, form, "align", 180);
        }
        form_row(tr_noop("Offset (pt):"));
        point_field(state, "ph.offset", form, "offset", -100, 100, 0);
        form_row(tr_noop("Size (pt):"));
        point_field(state, "ph.size", form, "size", 1, 200, 10);
        end_form_grid();
    }
    ImGui::Dummy(ImVec2(0, 6));
    const bool existing = form_flag(form, "existing", false);
    if (existing) {
        const std::string label = widget_label(tr("Remove"), dialog_rtl()) + "###ph.remove";
        start_mirrored_row(ImGui::CalcTextSize(label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2);
        remove = ImGui::Button(label.c_str(), ImVec2(0, 28));
        record_dialog_control(state, "ph.remove");
    }
    const DialogButtons buttons = form_ok_cancel(state, "ph", !json_string_or_empty(form, "ruby").empty());
    if (remove || buttons.confirm) {
        const json::Value params = remove ? json::Value::object({{"ruby", nullptr}}) : phonetic_params(form);
        if (TabResult done = dispatch_command(state, "format.phonetic", params); !done) {
            dialog.memory.set("message", done.error());
            return false;
        }
        return true;
    }
    form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    return buttons.cancel;
}

}
