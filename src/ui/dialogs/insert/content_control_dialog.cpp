#include "ui/dialogs/insert/content_control_dialog.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/mailings/merge_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

namespace {

constexpr std::string_view kNoPlaceholder[] = {"picture", "checkBox", "repeatingSection", "repeatingSectionItem"};
constexpr std::string_view kDateFormats[] = {"M/d/yyyy", "d.M.yyyy", "yyyy-MM-dd", "dddd, MMMM d, yyyy"};

bool is_list(std::string_view kind) { return kind == "comboBox" || kind == "dropDown"; }

std::string text_member(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_string() ? std::string(v->str()) : std::string();
}

bool bool_member(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    return v && v->is_bool() && v->boolean();
}

// A text box of `width` px bound to a text member of the form.
void bound_field(AppState& state, std::string_view id, json::Value& form, std::string_view key, float width)
{
    std::string value = text_member(form, key);
    if (form_text_field(state, id, value, width))
        form.set(std::string(key), value);
}

void bound_box(AppState& state, std::string_view id, std::string_view english, json::Value& form, std::string_view key)
{
    bool value = bool_member(form, key);
    if (form_checkbox(state, id, english, value))
        form.set(std::string(key), value);
}

}

json::Value control_form(const json::Value& answer)
{
    json::Value items = json::Value::array();
    if (const json::Value* given = answer.get("items"); given && given->is_array())
        for (const json::Value& item : *given->as_array())
            items.push(json::Value::object({{"display", text_member(item, "display")}, {"value", text_member(item, "value")}}));
    const json::Value* start = answer.get("start");
    return json::Value::object({{"at", start ? *start : json::Value()},
                                {"kind", text_member(answer, "type")},
                                {"title", text_member(answer, "title")},
                                {"tag", text_member(answer, "tag")},
                                {"lockDelete", bool_member(answer, "lockDelete")},
                                {"lockEdit", bool_member(answer, "lockEdit")},
                                {"temporary", bool_member(answer, "temporary")},
                                {"multiLine", bool_member(answer, "multiLine")},
                                {"placeholder", text_member(answer, "placeholder")},
                                {"items", std::move(items)},
                                {"format", text_member(answer, "format")},
                                {"checkedSymbol", text_member(answer, "checkedSymbol")},
                                {"uncheckedSymbol", text_member(answer, "uncheckedSymbol")}});
}

std::optional<Dialog> control_properties_dialog_open(AppState& state)
{
    const auto answer = engine::execute(state.session, "developer.control", json::Value::object());
    if (!answer) {
        show_notice(state, std::string(tr("Put the caret in a content control first.")));
        return std::nullopt;
    }
    return Dialog{"control", control_form(*answer), json::Value::object()};
}

json::Value control_properties_params(const json::Value& form)
{
    const json::Value* at = form.get("at");
    json::Value params = json::Value::object({{"at", at ? *at : json::Value()},
                                              {"title", text_member(form, "title")},
                                              {"tag", text_member(form, "tag")},
                                              {"lockDelete", bool_member(form, "lockDelete")},
                                              {"lockEdit", bool_member(form, "lockEdit")},
                                              {"temporary", bool_member(form, "temporary")}});
    const std::string placeholder = text_member(form, "placeholder");
    if (!base::trim_whitespace(placeholder).empty())
        params.set("placeholder", placeholder);
    const std::string kind = text_member(form, "kind");
    if (is_list(kind)) {
        json::Value items = json::Value::array();
        if (const json::Value* given = form.get("items"); given && given->is_array())
            for (const json::Value& item : *given->as_array())
                items.push(json::Value::object({{"display", text_member(item, "display")}, {"value", text_member(item, "value")}}));
        params.set("items", std::move(items));
    } else if (kind == "checkBox") {
        params.set("checkedSymbol", text_member(form, "checkedSymbol"));
        params.set("uncheckedSymbol", text_member(form, "uncheckedSymbol"));
    } else if (kind == "plainText") {
        params.set("multiLine", bool_member(form, "multiLine"));
    } else if (kind == "date") {
        params.set("format", text_member(form, "format"));
    }
    return params;
}

bool control_properties_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const std::string kind = text_member(form, "kind");
    if (begin_form_grid("cc_props")) {
        form_row(tr_noop("Title"));
        bound_field(state, "cc.title", form, "title", 280);
        form_row(tr_noop("Tag"));
        bound_field(state, "cc.tag", form, "tag", 280);
        if (std::find(std::begin(kNoPlaceholder), std::end(kNoPlaceholder), kind) == std::end(kNoPlaceholder)) {
            form_row(tr_noop("Placeholder text"));
            bound_field(state, "cc.placeholder", form, "placeholder", 280);
        }
        end_form_grid();
    }
    ImGui::Dummy(ImVec2(0, 6));
    bound_box(state, "cc.lockDelete", tr_noop("Can't be deleted"), form, "lockDelete");
    bound_box(state, "cc.lockEdit", tr_noop("Contents can't be edited"), form, "lockEdit");
    bound_box(state, "cc.temporary", tr_noop("Remove the control once edited"), form, "temporary");
    if (is_list(kind)) {
        section_heading(tr_noop("List entries"));
        json::Value items = form.get("items") && form.get("items")->is_array() ? *form.get("items") : json::Value::array();
        json::Array& list = *items.as_array();
        std::optional<std::size_t> remove;
        const bool rtl = dialog_rtl();
        if (ImGui::BeginTable("cc_entries", 3, ImGuiTableFlags_SizingFixedFit)) {
            const auto cell = [&](int c) { ImGui::TableSetColumnIndex(rtl ? 2 - c : c); };
            ImGui::TableNextRow();
            cell(0);
            form_label(tr_noop("Display text"));
            cell(1);
            form_label(tr_noop("Value"));
            for (std::size_t i = 0; i < list.size(); ++i) {
                json::Value& item = list[i];
                const std::string n = std::to_string(i);
                ImGui::TableNextRow();
                cell(0);
                bound_field(state, "cc.display." + n, item, "display", 170);
                cell(1);
                bound_field(state, "cc.value." + n, item, "value", 140);
                cell(2);
                if (merge_button(state, "cc.remove." + n, tr_noop("Remove")))
                    remove = i;
            }
            ImGui::EndTable();
        }
        if (remove && *remove < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*remove));
        if (list.size() < kMaxControlItems) {
            mirrored_row("cc_add", {[&] {
                             if (merge_button(state, "cc.add", tr_noop("Add")))
                                 list.push_back(json::Value::object({{"display", ""}, {"value", ""}}));
                         }});
        }
        form.set("items", std::move(items));
    } else if (kind == "checkBox") {
        ImGui::Dummy(ImVec2(0, 6));
        mirrored_row("cc_symbols", {[&] {
                                        ImGui::AlignTextToFramePadding();
                                        column_label(tr_noop("Checked symbol"));
                                    },
                                    [&] { bound_field(state, "cc.checkedSymbol", form, "checkedSymbol", 40); },
                                    [&] {
                                        ImGui::AlignTextToFramePadding();
                                        column_label(tr_noop("Unchecked symbol"));
                                    },
                                    [&] { bound_field(state, "cc.uncheckedSymbol", form, "uncheckedSymbol", 40); }});
    } else if (kind == "plainText") {
        bound_box(state, "cc.multiLine", tr_noop("Allow line breaks"), form, "multiLine");
    } else if (kind == "date") {
        ImGui::Dummy(ImVec2(0, 6));
        mirrored_row("cc_format", {[&] {
                                       ImGui::AlignTextToFramePadding();
                                       column_label(tr_noop("Date format"));
                                   },
                                   [&] { bound_field(state, "cc.format", form, "format", 160); }});
        std::vector<std::function<void()>> pieces;
        for (std::size_t i = 0; i < std::size(kDateFormats); ++i)
            pieces.push_back([&, i] {
                if (ImGui::SmallButton((std::string(kDateFormats[i]) + "###cc.format." + std::to_string(i)).c_str()))
                    form.set("format", kDateFormats[i]);
                record_form_control(state, "cc.format." + std::to_string(i), true);
            });
        mirrored_row("cc_formats", pieces);
    }
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "cc", true);
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    if (TabResult ran = dispatch_command(state, "developer.properties", control_properties_params(form)); !ran) {
        show_notice(state, ran.error());
        return false;
    }
    return true;
}

}
