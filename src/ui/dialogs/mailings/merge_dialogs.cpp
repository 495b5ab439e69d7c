/*
 * Opens and draws the small mail merge dialogs, with an open function and a body function for
 * each. Where a dialog needs the recipient list, its open function asks the engine and puts the
 * answer into the dialog's JSON form. The body runs once a frame: it reads the form, draws the
 * controls, writes edits back and returns true when the dialog is to close. Whatever must last
 * until the next frame therefore lives in the form. Commands go out through dispatch_command only
 * after a confirm, while Match Fields and Check for Errors just display what their form holds.
 */
#include "ui/dialogs/mailings/merge_dialogs.h"

#include "base/utf8.h"
#include "engine/executor.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/mailings/merge_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

namespace calvera::ui {

namespace {

// The parts of an address the engine matches to recipient fields, by its keys.
struct AddressPart {
    std::string_view key;
    std::string_view label;  // English
};
// The dialog lists the parts in this order. The keys are looked up in the "address" object that
// mailings.matchFields answers with, and a key that is absent there shows as not matched.
constexpr AddressPart kAddressParts[] = {
    {"title", tr_noop("Courtesy Title")}, {"firstName", tr_noop("First Name")}, {"lastName", tr_noop("Last Name")},
    {"company", tr_noop("Company")},      {"address", tr_noop("Address")},      {"city", tr_noop("City")},
    {"state", tr_noop("State")},          {"postal", tr_noop("Postal Code")},   {"country", tr_noop("Country")},
};

// The recipient list's field names, as the engine holds them.
std::vector<std::string> recipient_fields(AppState& state)
{
    // A failed command and a list without fields both come back as an empty vector, so callers
    // test for empty instead of handling an error.
    const auto answer = engine::execute(state.session, "mailings.matchFields", json::Value::object());
    return answer ? json_texts(answer->get("fields")) : std::vector<std::string>();
}

// The text is copied into a string of its own, so it stays valid after the form is edited. A box
// holding only spaces comes out empty, which is how the bodies decide that no name or search text
// was given.
std::string trimmed(const json::Value& form, std::string_view key)
{
    return std::string(base::trim_whitespace(json_string_or_empty(form, key)));
}

// A labelled text row ("Field:", "Find:"): the label, then the box filling the rest of the row.
void labelled_field(AppState& state, std::string_view id, std::string_view english, json::Value& form,
                    std::string_view key)
{
    if (begin_form_grid(id)) {
        form_row(english);
        // The box edits a local copy, and the form is written only when form_text_field reports a
        // change.
        std::string value = json_string_or_empty(form, key);
        if (form_text_field(state, id, value))
            form.set(std::string(key), value);
        end_form_grid();
    }
}

// A scrolling list of texts at most `height` px tall; the one clicked, or none.
std::optional<std::string> text_list(AppState& state, std::string_view id, const std::vector<std::string>& texts,
                                     std::string_view selected, float height)
{
    std::optional<std::string> clicked;
    // One line per text plus 12, cut to `height` in the BeginChild call: at a line height of 17
    // and a limit of 220, 5 texts want 97 px and show whole, while 20 want 352 and scroll.
    const float wanted = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(texts.size()) + 12;
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(dialog_rtl() ? 1.0f : 0.0f, 0.0f));
    if (ImGui::BeginChild(std::string(id).c_str(), ImVec2(0, std::min(wanted, height)), true)) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // ImGui takes the ID from the part after ###, here the index, so two equal texts
            // remain separate items.
            const std::string label = widget_label(texts[i], dialog_rtl()) + "###" + std::to_string(i);
            if (ImGui::Selectable(label.c_str(), texts[i] == selected))
                clicked = texts[i];
            record_form_control(state, std::string(id) + "." + texts[i], true, texts[i] == selected);
        }
    }
    // ImGui wants EndChild even when BeginChild returned false, so it stands outside the if.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    return clicked;
}

}

// The first field is preselected so that Insert can be used at once; with no fields the name
// starts empty and has to be typed.
Dialog insert_merge_field_dialog_open(AppState& state)
{
    const std::vector<std::string> fields = recipient_fields(state);
    return Dialog{"insertMergeField",
                  json::Value::object({{"fields", texts_json(fields)}, {"field", fields.empty() ? "" : fields.front()}}),
                  json::Value::object()};
}

// Needs nothing from the engine. The message starts empty and is filled by the body when a search
// is refused.
Dialog find_recipient_dialog_open()
{
    return Dialog{"findRecipient", json::Value::object({{"text", ""}, {"message", ""}}), json::Value::object()};
}

// Both rules share one form, told apart by "rule". "then" and "els" are present for SKIPIF too,
// although neither the body nor merge_rule_params reads them in that case.
Dialog merge_rule_dialog_open(AppState& state, std::string_view rule)
{
    const std::vector<std::string> fields = recipient_fields(state);
    return Dialog{"mergeRule",
                  json::Value::object({{"rule", rule == "SKIPIF" ? "SKIPIF" : "IF"},
                                       {"fields", texts_json(fields)},
                                       {"field", fields.empty() ? "" : fields.front()},
                                       {"value", ""},
                                       {"then", ""},
                                       {"els", ""}}),
                  json::Value::object()};
}

// The form starts with empty "fields" and "address", which are replaced only by an answer of the
// expected shape. After a failed command the dialog thus opens with its hint to select recipients.
Dialog match_fields_dialog_open(AppState& state)
{
    const auto answer = engine::execute(state.session, "mailings.matchFields", json::Value::object());
    json::Value form = json::Value::object({{"fields", json::Value::array()}, {"address", json::Value::object()}});
    if (answer && answer->is_object()) {
        form.set("fields", texts_json(json_texts(answer->get("fields"))));
        // Copied whole, since the body looks up each key of kAddressParts in it.
        if (const json::Value* address = answer->get("address"); address && address->is_object())
            form.set("address", *address);
    }
    return Dialog{"matchFields", std::move(form), json::Value::object()};
}

// The answer's "unknownFields" is stored as "unknown", the key the body reads. The record count is
// taken over only when it is an unsigned number and otherwise stays 0.
Dialog check_errors_dialog_open(AppState& state)
{
    const auto answer = engine::execute(state.session, "mailings.checkErrors", json::Value::object());
    json::Value form = json::Value::object({{"unknown", json::Value::array()}, {"records", std::uint64_t{0}}});
    if (answer && answer->is_object()) {
        form.set("unknown", texts_json(json_texts(answer->get("unknownFields"))));
        if (const json::Value* records = answer->get("records"); records && records->as_u64())
            form.set("records", *records->as_u64());
    }
    return Dialog{"checkErrors", std::move(form), json::Value::object()};
}

std::optional<json::Value> merge_rule_params(const json::Value& form)
{
    // Only the field name is trimmed. The compared value and the texts to insert go out as typed,
    // because spaces count in them: a "then" of "Dear " keeps its trailing space.
    const std::string field = trimmed(form, "field");
    if (field.empty())
        return std::nullopt;
    if (json_string_or_empty(form, "rule") == "SKIPIF")
        return json::Value::object({{"rule", "SKIPIF"}, {"field", field}, {"value", json_string_or_empty(form, "value")}});
    // The form key "els" turns into the parameter "else" here. Renaming the form key means
    // changing this function, merge_rule_dialog_open and the dialog body together.
    return json::Value::object({{"rule", "IF"},
                                {"field", field},
                                {"value", json_string_or_empty(form, "value")},
                                {"then", json_string_or_empty(form, "then")},
                                {"else", json_string_or_empty(form, "els")}});
}

// The list and the text box edit the same form entry, "field". Clicking a name fills the box below
// in the same frame; typing a listed name exactly selects it in the list from the next frame on,
// because the list is drawn first.
bool insert_merge_field_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const std::vector<std::string> fields = json_texts(form.get("fields"));
    if (!fields.empty()) {
        form_label(tr_noop("Fields:"));
        if (auto picked = text_list(state, "merge_fields", fields, json_string_or_empty(form, "field"), 220))
            form.set("field", *picked);
    } else {
        form_label(tr_noop("Select recipients first to choose from their fields."));
    }
    // Drawn with or without a recipient list, so a field name can be typed before recipients are
    // selected.
    labelled_field(state, "imf.field", tr_noop("Field:"), form, "field");
    ImGui::Dummy(ImVec2(0, 8));
    // Read after both controls, so that a click or keystroke of this frame already counts for the
    // Insert button.
    const std::string field = trimmed(form, "field");
    const DialogButtons buttons = form_ok_cancel(state, "imf", !field.empty(), tr_noop("Insert"));
    if (buttons.cancel)
        return true;
    // The blank test is repeated so that a confirm can't send an empty field name, whatever state
    // the button was in.
    if (!buttons.confirm || field.empty())
        return false;
    // The field goes in whatever the command answers: a refusal shows on the status line.
    if (TabResult ran = dispatch_command(state, "mailings.insertField", json::Value::object({{"field", field}})); !ran)
        show_notice(state, ran.error());
    return true;
}

// A refused search keeps the dialog open: the error goes into the form's "message" and shows above
// the buttons in the next frame. A search that succeeds closes it.
bool find_recipient_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    labelled_field(state, "fr.text", tr_noop("Find:"), form, "text");
    form_message_label(state, json_string_or_empty(form, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    const std::string text = trimmed(form, "text");
    const DialogButtons buttons = form_ok_cancel(state, "fr", !text.empty(), tr_noop("Find"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm || text.empty())
        return false;
    TabResult ran = dispatch_command(state, "mailings.findRecipient", json::Value::object({{"text", text}}));
    if (!ran) {
        form.set("message", ran.error());
        return false;
    }
    return true;
}

// The title is worked out from the form because both rules use the dialog name "mergeRule".
std::string_view merge_rule_dialog_title(const Dialog& dialog)
{
    return json_string_or_empty(dialog.form, "rule") == "SKIPIF" ? tr_noop("Skip Record If")
                                                                : tr_noop("If…Then…Else");
}

// Draws both rules; `skip` picks the explanation and decides whether the two insert rows appear.
// merge_rule_params turns the form into the command's parameters, and its empty result also
// disables OK, so the button and the command follow one test. A refused command is reported
// through show_notice and the dialog closes all the same.
bool merge_rule_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool skip = json_string_or_empty(form, "rule") == "SKIPIF";
    form_label(skip ? tr_noop("Leave a recipient out of the merge when a field has this value.")
                    : tr_noop("Insert one text or another, depending on a field's value."));
    ImGui::Dummy(ImVec2(0, 4));
    if (begin_form_grid("merge_rule")) {
        form_row(tr_noop("Field:"));
        const std::vector<std::string> columns = json_texts(form.get("fields"));
        if (columns.empty()) {
            // Without a recipient list there is nothing to choose from: the column is typed.
            std::string typed = json_string_or_empty(form, "field");
            if (form_text_field(state, "mr.field", typed, 200))
                form.set("field", typed);
        } else if (auto picked = text_combo(state, "mr.field", field_choices(columns, false),
                                            json_string_or_empty(form, "field"), json_string_or_empty(form, "field"),
                                            200)) {
            // The combo receives the form's field both as current value and as closed text, so a
            // name that isn't among the columns still shows.
            form.set("field", *picked);
        }
        // Control ids are "mr." plus the form key, such as "mr.then", so a further row needs only
        // a caption and a key.
        const auto text_row = [&](std::string_view english, std::string_view key) {
            form_row(english);
            std::string value = json_string_or_empty(form, key);
            if (form_text_field(state, "mr." + std::string(key), value))
                form.set(std::string(key), value);
        };
        text_row(tr_noop("Equals:"), "value");
        if (!skip) {
            text_row(tr_noop("Then insert:"), "then");
            text_row(tr_noop("Otherwise insert:"), "els");
        }
        end_form_grid();
    }
    ImGui::Dummy(ImVec2(0, 8));
    // Computed after the rows are drawn, so it includes this frame's edits.
    const std::optional<json::Value> params = merge_rule_params(form);
    const DialogButtons buttons = form_ok_cancel(state, "mr", params.has_value());
    if (buttons.cancel)
        return true;
    if (!buttons.confirm || !params)
        return false;
    if (TabResult ran = dispatch_command(state, "mailings.rules", *params); !ran)
        show_notice(state, ran.error());
    return true;
}

// Displays the matches as they were when the dialog opened. Nothing is edited or sent, so either
// button just closes.
bool match_fields_dialog_body(AppState& state, Dialog& dialog)
{
    const json::Value& form = dialog.form;
    if (json_texts(form.get("fields")).empty()) {
        form_label(tr_noop("Select recipients first to match their fields."));
    } else {
        form_label(tr_noop("The recipient-list field that fills each part of an address block and greeting line."));
        ImGui::Dummy(ImVec2(0, 4));
        const json::Value* address = form.get("address");
        if (begin_form_grid("match_fields")) {
            for (const AddressPart& part : kAddressParts) {
                form_row(part.label);
                // A part without an entry, or with one that isn't a string, counts as unmatched.
                const json::Value* matched = address ? address->get(part.key) : nullptr;
                if (matched && matched->is_string())
                    form_text(matched->str());
                else
                    form_label(tr_noop("(not matched)"));
                record_form_control(state, "mf." + std::string(part.key), true);
            }
            end_form_grid();
        }
    }
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "mf", true, tr_noop("Close"));
    return buttons.confirm || buttons.cancel;
}

bool check_errors_dialog_body(AppState& state, Dialog& dialog)
{
    const json::Value& form = dialog.form;
    const std::vector<std::string> unknown = json_texts(form.get("unknown"));
    if (!unknown.empty()) {
        form_label(tr_noop("These merge fields aren't in the recipient list:"));
        // At a line height of 17, 11 names want 199 px and show whole; 12 want 216 and scroll
        // within 200.
        const float wanted = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(unknown.size()) + 12;
        if (ImGui::BeginChild("unknown_fields", ImVec2(0, std::min(wanted, 200.0f)), false)) {
            // Pushed and popped inside the same branch, which keeps the colour stack balanced when
            // the child is clipped and this block is skipped.
            ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.77f, 0.0f, 0.0f, 1.0f));
            for (const std::string& name : unknown) {
                form_text("\xe2\x80\xa2 " + name);
                record_form_control(state, "ce.unknown." + name, true);
            }
            ImGui::PopStyleColor();
        }
        ImGui::EndChild();
    } else {
        form_label(tr_noop("No errors found: every merge field is in the recipient list."));
    }
    ImGui::Dummy(ImVec2(0, 4));
    const json::Value* records = form.get("records");
    // A missing or non-numeric count is shown as 0.
    const std::string count = std::to_string(records && records->as_u64() ? *records->as_u64() : 0);
    const FillArgument arguments[] = {{"count", count}};
    form_text(tr_fill(tr("Recipients: {count}"), arguments));
    record_form_control(state, "ce.records", true);
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "ce", true, tr_noop("Close"));
    return buttons.confirm || buttons.cancel;
}

}
