#include "ui/dialogs/text/line_numbers_dialog.h"

#include "doc/props/bounds.h"
#include "engine/cmd/page/page.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/dialogs/text/layout_form_frame.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace calvera::ui {

namespace {

constexpr std::string_view kRestartKinds[] = {"restartPage", "restartSection", "continuous"};

bool flag_of(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

// A whole number of the form within [low, high]; a missing or non-finite member counts as `low`.
std::uint32_t whole_of(const json::Value& form, std::string_view key, std::uint32_t low, std::uint32_t high)
{
    const json::Value* v = form.get(key);
    const std::optional<double> d = v ? v->as_f64() : std::nullopt;
    if (!d || !std::isfinite(*d))
        return low;
    return static_cast<std::uint32_t>(std::clamp(std::round(*d), static_cast<double>(low), static_cast<double>(high)));
}

std::string_view restart_name(doc::LineNumberRestart restart)
{
    switch (restart) {
    case doc::LineNumberRestart::Section:
        return "restartSection";
    case doc::LineNumberRestart::Continuous:
        return "continuous";
    case doc::LineNumberRestart::Page:
        break;
    }
    return "restartPage";
}

// A number field `width` px wide that, in Arabic, stands against its label at the right.
void field_width(float width)
{
    start_mirrored_row(width);
    ImGui::SetNextItemWidth(width);
}

// Records the last control and whether it takes input now, so that a greyed control reads as one.
void record_control(AppState& state, std::string_view id, bool enabled, WidgetRole role, std::optional<bool> checked = {})
{
    record_dialog_control(state, id, {}, role, checked);
    state.widgets.back().enabled = enabled;
    state.widgets.back().checked = checked.value_or(false);
}

bool whole_field(AppState& state, std::string_view id, json::Value& form, std::string_view key, std::uint32_t high,
                 bool enabled)
{
    int value = static_cast<int>(whole_of(form, key, 1, high));
    field_width(110);
    const bool changed = ImGui::DragInt(("##" + std::string(id)).c_str(), &value, 0.25f, 1, static_cast<int>(high), "%d",
                                        ImGuiSliderFlags_AlwaysClamp);
    record_control(state, id, enabled, WidgetRole::TextInput);
    if (changed)
        form.set(std::string(key), static_cast<std::uint64_t>(std::clamp(value, 1, static_cast<int>(high))));
    return changed;
}

}

json::Value line_numbers_form_new(const doc::SectionProps& section, float points_per_unit)
{
    const float ppu = std::isfinite(points_per_unit) && points_per_unit > 0 ? points_per_unit : 1.0f;
    const double automatic = static_cast<double>(kDefaultLineNumberDistance / ppu);
    if (!section.lineNumbers)
        return json::Value::object({{"on", false},
                                    {"start", std::uint64_t{1}},
                                    {"autoDistance", true},
                                    {"distance", automatic},
                                    {"countBy", std::uint64_t{1}},
                                    {"restart", "restartPage"}});
    const doc::LineNumbers& numbers = *section.lineNumbers;
    // A stored 0 (a file may hold one) is no first number or step; the commands count from 1.
    const auto at_least_one = [](std::uint32_t n, std::uint32_t high) {
        return static_cast<std::uint64_t>(std::clamp<std::uint32_t>(n, 1, high));
    };
    const bool own_distance = std::isfinite(numbers.distance) && numbers.distance > 0;
    return json::Value::object({{"on", true},
                                {"start", at_least_one(numbers.start, kMaxLineNumberStart)},
                                {"autoDistance", !own_distance},
                                {"distance", own_distance ? static_cast<double>(numbers.distance / ppu) : automatic},
                                {"countBy", at_least_one(numbers.countBy, kMaxLineNumberStep)},
                                {"restart", std::string(restart_name(numbers.restart))}});
}

Dialog line_numbers_dialog_open(AppState& state)
{
    return Dialog{"lineNumbers", line_numbers_form_new(engine::section_at_caret(state.session), points_per_unit(state)),
                  json::Value::object()};
}

json::Value line_numbers_params(const json::Value& form, float points_per_unit)
{
    if (!flag_of(form, "on"))
        return json::Value::object({{"value", "none"}});
    json::Value distance = 0.0;
    if (!flag_of(form, "autoDistance")) {
        const float points = json_number_as_f32(form, "distance") * points_per_unit;
        distance = std::isfinite(points) ? json::Value(static_cast<double>(std::max(points, 0.0f))) : json::Value();
    }
    const json::Value* restart = form.get("restart");
    return json::Value::object(
        {{"value", restart && restart->is_string() ? std::string(restart->str()) : std::string(kRestartKinds[0])},
         {"start", static_cast<std::uint64_t>(whole_of(form, "start", 1, kMaxLineNumberStart))},
         {"countBy", static_cast<std::uint64_t>(whole_of(form, "countBy", 1, kMaxLineNumberStep))},
         {"distance", std::move(distance)}});
}

bool line_numbers_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const float ppu = points_per_unit(state);
    const bool rtl = dialog_rtl();
    bool on = flag_of(form, "on");
    if (form_checkbox(state, "lnum.on", tr_noop("Add line numbering"), on))
        form.set("on", on);

    ImGui::BeginDisabled(!on);
    if (begin_form_grid("lnum")) {
        form_row(tr_noop("Start at:"));
        (void)whole_field(state, "lnum.start", form, "start", kMaxLineNumberStart, on);

        form_row(tr_noop("From text:"));
        bool automatic = flag_of(form, "autoDistance");
        const float field = 110;
        const std::string_view auto_text = tr(tr_noop("Auto"));
        const float box = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x +
                          ImGui::CalcTextSize(auto_text.data(), auto_text.data() + auto_text.size()).x;
        const auto auto_box = [&] {
            if (form_checkbox(state, "lnum.auto", tr_noop("Auto"), automatic))
                form.set("autoDistance", automatic);
            state.widgets.back().enabled = on;
        };
        const auto distance_field = [&] {
            // Ticking "Auto" greys the distance but keeps it, for unticking again.
            ImGui::BeginDisabled(automatic);
            float distance = json_number_as_f32(form, "distance");
            const float high = doc::kMaxLength / ppu;
            ImGui::SetNextItemWidth(field);
            const std::string format = "%.2f" + literal_format(display_unit_suffix(state));
            if (ImGui::DragFloat("##lnum.distance", &distance, 0.01f, 0, high, format.c_str(), ImGuiSliderFlags_AlwaysClamp) &&
                std::isfinite(distance))
                form.set("distance", static_cast<double>(std::clamp(distance, 0.0f, high)));
            record_control(state, "lnum.distance", on && !automatic, WidgetRole::TextInput);
            ImGui::EndDisabled();
        };
        // The box reads first: at the left, or against the label at the right in Arabic.
        if (rtl) {
            start_mirrored_row(field + ImGui::GetStyle().ItemSpacing.x + box);
            distance_field();
            ImGui::SameLine();
            auto_box();
        } else {
            auto_box();
            ImGui::SameLine();
            distance_field();
        }

        form_row(tr_noop("Count by:"));
        (void)whole_field(state, "lnum.countBy", form, "countBy", kMaxLineNumberStep, on);
        end_form_grid();
    }

    section_heading(tr_noop("Numbering:"));
    const json::Value* restart = form.get("restart");
    const std::string current = restart && restart->is_string() ? std::string(restart->str()) : std::string();
    constexpr std::string_view kLabels[] = {tr_noop("Restart Each Page"), tr_noop("Restart Each Section"),
                                            tr_noop("Continuous")};
    for (std::size_t i = 0; i < std::size(kRestartKinds); ++i) {
        const std::string id = "lnum." + std::string(kRestartKinds[i]);
        if (mirrored_radio(state, id, kLabels[i], current == kRestartKinds[i], true, on))
            form.set("restart", std::string(kRestartKinds[i]));
    }
    ImGui::EndDisabled();

    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = layout_form_buttons(state, "lnum");
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    return layout_form_apply(state, "layout.lineNumbers", line_numbers_params(form, ppu));
}

}
