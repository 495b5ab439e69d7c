/*
 * Runs the recipient list editor and the sheet chooser that can follow it. Between frames the list
 * lives as JSON in the dialog's form: recipient_list_form unpacks it into a RecipientListForm, the
 * controls and small helpers edit that struct, and store_recipient_list_form packs it again. On OK
 * the typed table is checked and sent with mailings.recipients, and after that a filter, if one is
 * set, with mailings.filterRecipients. When the answer asks for a sheet, apply_recipients puts
 * Select Table into state.dialog along with the request, which is sent again once a sheet is
 * chosen.
 */
#include "ui/dialogs/mailings/recipient_list_dialog.h"

#include "base/utf8.h"
#include "engine/cmd/mailings/mailings.h"
#include "engine/executor.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/mailings/merge_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <utility>

namespace calvera::ui {

namespace {

// The table's cells, in points: the record number, a field (its name or value) and a "×" button.
constexpr float kNumberWidth = 34;
// The cell and button widths are used both by recipient_table_width and by the body's column
// offsets, so the dialog's size follows a change here.
constexpr float kCellWidth = 120;
constexpr float kButtonWidth = 18;
// Limits the dialog's own width as well as the visible table area; a wider table scrolls sideways.
constexpr float kMaxTableWidth = 720;
constexpr float kMaxRecordsHeight = 260;

// The starter table of a new list; the names are data once typed, so they are given in the
// interface's language.
constexpr std::string_view kStarterFields[] = {tr_noop("First Name"), tr_noop("Last Name"), tr_noop("Address"),
                                               tr_noop("City")};

// Returns a pointer into the static table, or null for an unknown op. Callers use the null to fall
// back to "equal".
const RecipientComparison* comparison(std::string_view op)
{
    for (const RecipientComparison& c : kRecipientComparisons)
        if (c.op == op)
            return &c;
    return nullptr;
}

// The position in kRecipientComparisons is cast straight to FilterOp, so the table has to list its
// entries in the order of the enum. The third entry, for example, becomes the enumerator with
// value 2. An op that isn't found gives Equal, the same fallback as on loading.
engine::FilterOp filter_op(std::string_view op)
{
    std::size_t i = 0;
    for (const RecipientComparison& c : kRecipientComparisons) {
        if (c.op == op)
            return static_cast<engine::FilterOp>(i);
        ++i;
    }
    return engine::FilterOp::Equal;
}

// Blank means unused. The same test skips rules and sort levels without a field and drops
// recipients whose cells are all blank.
bool named(std::string_view field) { return !base::trim_whitespace(field).empty(); }

}

// At a spacing of 8, four fields take 24 + 34 + 18 + 4 × (16 + 120 + 18) = 692.
float recipient_table_width(std::size_t fields, float spacing)
{
    return 3 * spacing + kNumberWidth + kButtonWidth + static_cast<float>(fields) * (2 * spacing + kCellWidth + kButtonWidth);
}

// At a spacing of 8, one field needs 230 and gets the minimum of 340, four get their 692, and five
// need 846 and are held to 720.
float recipient_list_width(std::size_t fields, float spacing)
{
    return std::clamp(recipient_table_width(fields, spacing), 340.0f, kMaxTableWidth);
}

// The reverse of store_recipient_list_form: a key added to one has to be added to the other. Parts
// missing from the JSON leave the struct's defaults in place.
RecipientListForm recipient_list_form(const Dialog& dialog)
{
    const json::Value& f = dialog.form;
    RecipientListForm form;
    form.fields = json_texts(f.get("fields"));
    if (const json::Value* rows = f.get("rows"); rows && rows->is_array())
        for (const json::Value& row : *rows->as_array())
            form.rows.push_back(json_texts(&row));
    form.message = json_string_or_empty(f, "message");
    const json::Value* filter = f.get("filter");
    if (!filter || !filter->is_object())
        return form;
    form.filter_open = form_flag(*filter, "open", false);
    if (const json::Value* rules = filter->get("rules"); rules && rules->is_array()) {
        for (const json::Value& r : *rules->as_array()) {
            RecipientRule rule;
            rule.field = json_string_or_empty(r, "field");
            // An unknown op becomes "equal", so the comparison combo has an entry to show for it.
            rule.op = comparison(json_string_or_empty(r, "op")) ? json_string_or_empty(r, "op") : "equal";
            rule.value = json_string_or_empty(r, "value");
            rule.or_join = form_flag(r, "or", false);
            form.rules.push_back(std::move(rule));
        }
    }
    if (const json::Value* sort = filter->get("sort"); sort && sort->is_array()) {
        const json::Array& levels = *sort->as_array();
        // Both limits matter: stored levels beyond the form's own number are ignored, and missing
        // ones stay at their defaults.
        for (std::size_t k = 0; k < form.sort.size() && k < levels.size(); ++k) {
            form.sort[k].field = json_string_or_empty(levels[k], "field");
            form.sort[k].descending = form_flag(levels[k], "descending", false);
        }
    }
    return form;
}

// Rewrites these four keys from the struct. The join is kept as a boolean "or", unlike the "join"
// text that recipient_filter_params sends, so the two shapes are not interchangeable.
void store_recipient_list_form(Dialog& dialog, const RecipientListForm& form)
{
    json::Value rows = json::Value::array();
    for (const auto& row : form.rows)
        rows.push(texts_json(row));
    json::Value rules = json::Value::array();
    for (const RecipientRule& r : form.rules)
        rules.push(json::Value::object({{"field", r.field}, {"op", r.op}, {"value", r.value}, {"or", r.or_join}}));
    json::Value sort = json::Value::array();
    for (const RecipientSortLevel& level : form.sort)
        sort.push(json::Value::object({{"field", level.field}, {"descending", level.descending}}));
    dialog.form.set("fields", texts_json(form.fields));
    dialog.form.set("rows", std::move(rows));
    dialog.form.set("message", form.message);
    dialog.form.set("filter", json::Value::object({{"open", form.filter_open}, {"rules", std::move(rules)}, {"sort", std::move(sort)}}));
}

// The checks run in order and the first failure is returned as untranslated English, which the
// body translates for display. On success the error is empty and the parameters hold the trimmed
// names and the rows that contain some text.
TypedRecipients typed_recipients_params(const std::vector<std::string>& fields,
                                        const std::vector<std::vector<std::string>>& rows)
{
    if (fields.empty())
        return {std::nullopt, std::string(tr_noop("Add at least one field."))};
    std::vector<std::string> names;
    for (const std::string& f : fields) {
        names.emplace_back(base::trim_whitespace(f));
        if (names.back().empty())
            return {std::nullopt, std::string(tr_noop("Every field needs a name."))};
    }
    // Compares each pair once. The names are already trimmed and ASCII case is ignored, so "City"
    // and " city" count as the same.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (base::equals_ignore_ascii_case(names[i], names[j]))
                return {std::nullopt, std::string(tr_noop("Field names must be different."))};
    json::Value kept = json::Value::array();
    // Rows with nothing but blank cells are dropped without an error, so an unused starter row
    // does no harm beside filled ones. Kept rows go out as typed, untrimmed.
    for (const auto& row : rows)
        if (std::any_of(row.begin(), row.end(), [](const std::string& cell) { return named(cell); }))
            kept.push(texts_json(row));
    if (kept.as_array()->empty())
        return {std::nullopt, std::string(tr_noop("Type at least one recipient."))};
    return {json::Value::object({{"fields", texts_json(names)}, {"rows", std::move(kept)}}), {}};
}

// One named rule or sort level is enough. The body uses this to decide whether to number the rows
// by merge order, show the count and send the filter on OK.
bool recipient_filter_set(const RecipientListForm& form)
{
    return std::any_of(form.rules.begin(), form.rules.end(), [](const RecipientRule& r) { return named(r.field); }) ||
           std::any_of(form.sort.begin(), form.sort.end(), [](const RecipientSortLevel& l) { return named(l.field); });
}

// Builds the parameters of mailings.filterRecipients. Entries without a field are left out, so a
// half-filled row in the panel has no effect.
json::Value recipient_filter_params(const RecipientListForm& form)
{
    json::Value rules = json::Value::array();
    for (const RecipientRule& r : form.rules)
        if (named(r.field))
            rules.push(json::Value::object(
                {{"field", r.field}, {"op", r.op}, {"value", r.value}, {"join", r.or_join ? "or" : "and"}}));
    json::Value sort = json::Value::array();
    for (const RecipientSortLevel& level : form.sort)
        if (named(level.field))
            sort.push(json::Value::object({{"field", level.field}, {"descending", level.descending}}));
    return json::Value::object({{"rules", std::move(rules)}, {"sort", std::move(sort)}});
}

// Gives the indexes of the rows that merge, in merge order, by running the engine's recipient_view
// on the table as it stands in the dialog, before anything is sent. It skips entries without a
// field just as recipient_filter_params does; keep the two in step, or the preview will differ
// from what is sent.
std::vector<std::size_t> recipient_filter_order(const RecipientListForm& form)
{
    std::vector<engine::FilterRule> rules;
    for (const RecipientRule& r : form.rules)
        if (named(r.field))
            rules.push_back({r.field, r.value, r.or_join ? engine::RuleJoin::Or : engine::RuleJoin::And, filter_op(r.op)});
    std::vector<engine::MergeSortKey> sort;
    for (const RecipientSortLevel& level : form.sort)
        if (named(level.field))
            sort.push_back({level.field, level.descending});
    // Trimmed in the same way as typed_recipients_params trims the names it sends.
    std::vector<std::string> fields;
    for (const std::string& f : form.fields)
        fields.emplace_back(base::trim_whitespace(f));
    return engine::recipient_view(fields, form.rows, rules, sort);
}

// The count goes to the new vector's constructor, so the row holds one empty cell for each field.
void recipient_new_entry(RecipientListForm& form) { form.rows.emplace_back(form.fields.size()); }

// Fields and rows grow together, since cell c of a row belongs to field c. The new name is empty
// and has to be filled in before OK accepts the table.
void recipient_add_field(RecipientListForm& form)
{
    form.fields.emplace_back();
    for (auto& row : form.rows)
        row.emplace_back();
}

// The last remaining field can't be removed, and an index out of range is ignored. Each row loses
// the cell at the same index so that the others stay under their fields: when index 1 goes, cell 2
// moves to 1 along with its field.
void recipient_remove_field(RecipientListForm& form, std::size_t index)
{
    if (form.fields.size() < 2 || index >= form.fields.size())
        return;
    form.fields.erase(form.fields.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& row : form.rows)
        if (index < row.size())
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(index));
}

void recipient_remove_row(RecipientListForm& form, std::size_t index)
{
    if (index < form.rows.size())
        form.rows.erase(form.rows.begin() + static_cast<std::ptrdiff_t>(index));
}

// Does nothing at the limit that also disables Add Condition. The new rule takes the first field,
// "equal", an empty value and an "and" join; if that field has a name, the rule counts as set at
// once, before a value is typed.
void recipient_add_rule(RecipientListForm& form)
{
    if (form.rules.size() >= kMaxRecipientRules)
        return;
    form.rules.push_back({form.fields.empty() ? std::string() : form.fields.front(), "equal", {}, false});
}

// Leaves filter_open alone, so the panel stays open and shows the cleared rows.
void recipient_clear_filter(RecipientListForm& form)
{
    form.rules.clear();
    form.sort = {};
}

// With `fresh` the engine isn't asked and an empty object stands in for its answer, so both ways
// run through the same code. An answer without headers, a failed command and a new list all lead
// to the starter table.
Dialog recipient_list_dialog_open(AppState& state, bool fresh)
{
    Dialog dialog{"recipientList", json::Value::object(), json::Value::object()};
    RecipientListForm form;
    const auto loaded = fresh ? engine::Result<json::Value>(json::Value::object())
                              : engine::execute(state.session, "mailings.editRecipients", json::Value::object());
    if (loaded && loaded->is_object())
        form.fields = json_texts(loaded->get("headers"));
    // Fields can only have come from a successful answer, so `loaded` may be dereferenced
    // throughout this branch.
    if (!form.fields.empty()) {
        if (const json::Value* rows = loaded->get("rows"); rows && rows->is_array())
            for (const json::Value& row : *rows->as_array())
                form.rows.push_back(json_texts(&row));
        // Short rows are padded and long ones cut, so that each row has exactly one cell per
        // field.
        for (auto& row : form.rows)
            row.resize(form.fields.size());
        if (const json::Value* rules = loaded->get("rules"); rules && rules->is_array()) {
            for (const json::Value& r : *rules->as_array()) {
                const std::string op = json_string_or_empty(r, "op");
                form.rules.push_back({json_string_or_empty(r, "field"), comparison(op) ? op : "equal",
                                      json_string_or_empty(r, "value"), json_string_or_empty(r, "join") == "or"});
            }
        }
        if (const json::Value* sort = loaded->get("sort"); sort && sort->is_array()) {
            const json::Array& keys = *sort->as_array();
            for (std::size_t k = 0; k < form.sort.size() && k < keys.size(); ++k)
                form.sort[k] = {json_string_or_empty(keys[k], "field"), form_flag(keys[k], "descending", false)};
        }
        // A list that comes with a filter opens with the panel showing, so the user sees why rows
        // are left out or reordered.
        form.filter_open = recipient_filter_set(form);
    } else {
        for (std::string_view name : kStarterFields)
            form.fields.emplace_back(tr(name));
        // Called after the names are in place, because the row takes its length from form.fields.
        recipient_new_entry(form);
    }
    store_recipient_list_form(dialog, form);
    return dialog;
}

// What the user can change goes into the form, while the request waits untouched in the dialog's
// memory. "selected" counts from 0.
Dialog select_table_dialog_open(std::vector<std::string> sheets, json::Value request)
{
    return Dialog{"selectTable",
                  json::Value::object({{"sheets", texts_json(sheets)},
                                       {"selected", std::uint64_t{0}},
                                       {"headers", true},
                                       {"message", ""}}),
                  json::Value::object({{"request", std::move(request)}})};
}

// The command can succeed and still need an answer: "chooseSheet" puts Select Table into
// state.dialog, carrying `params` so that they can be sent again. The result is returned
// unchanged, so to the callers only a refusal is a failure.
TabResult apply_recipients(AppState& state, const json::Value& params)
{
    TabResult ran = dispatch_command(state, "mailings.recipients", params);
    if (ran && ran->is_object() && form_flag(*ran, "chooseSheet", false))
        state.dialog = select_table_dialog_open(json_texts(ran->get("sheets")), params);
    return ran;
}

// Draws one frame and returns true to close. Edits go to the local `form` and reach the dialog
// only in the store call at the end, so an early return would lose them.
bool recipient_list_dialog_body(AppState& state, Dialog& dialog)
{
    RecipientListForm form = recipient_list_form(dialog);
    const bool rtl = dialog_rtl();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float s = style.ItemSpacing.x;
    const std::size_t n = form.fields.size();
    const float table_width = recipient_table_width(n, s);
    // The filter's grid is wider than a table of few fields; the dialog widens to show it whole.
    ImGui::Dummy(ImVec2(std::max(recipient_list_width(n, s), form.filter_open ? recipient_filter_width() : 0.0f), 0));

    form_label(tr_noop("Type the recipients, or load them from a file."));
    // Set when the button is drawn but acted on at the end, together with OK and Cancel.
    bool load = false;
    mirrored_row("rl_load", {[&] { load = merge_button(state, "rl.useExisting", tr_noop("Use an Existing List…")); }});
    ImGui::Dummy(ImVec2(0, 6));

    // Which rows merge, and where, while a filter is set: the record numbers of the table.
    const bool filtered = recipient_filter_set(form);
    // position[r] is the merge number of row r, counted from 1, or empty when the row is left out.
    // With three rows and the order {2, 0}, row 2 shows 1, row 0 shows 2 and row 1 shows a dash.
    std::vector<std::optional<std::size_t>> position(form.rows.size());
    std::size_t kept = 0;
    if (filtered) {
        const std::vector<std::size_t> order = recipient_filter_order(form);
        kept = order.size();
        for (std::size_t k = 0; k < order.size(); ++k)
            position[order[k]] = k + 1;
    }

    // Removals are remembered and carried out after the table, because erasing while it is drawn
    // would shift the cells still to come and invalidate `row`.
    std::optional<std::size_t> remove_field;
    std::optional<std::size_t> remove_row;
    // From one field to the next: the cell, a gap, its × and another gap, which is 154 at a
    // spacing of 8.
    const float field_step = kCellWidth + kButtonWidth + 2 * s;
    const float first_field = kNumberWidth + s;
    const float row_height = 24 + style.ItemSpacing.y;
    // Grows with the rows between 64 and 260, so an empty list keeps some room and a long one
    // scrolls.
    const float records_height =
        std::clamp(row_height * static_cast<float>(form.rows.size()) + style.WindowPadding.y, 64.0f, kMaxRecordsHeight);
    // Room for the records' scroll bar beside the last "×".
    const float inner = table_width - 2 * style.WindowPadding.x + style.ScrollbarSize;
    const float area_width = std::min(inner + 2 * style.WindowPadding.x, kMaxTableWidth);
    // Each item stands at its offset from the table's reading edge: the left, or in Arabic the
    // right. The header row is drawn inside the area's padding, the records' area has none.
    float pad = style.WindowPadding.x;
    // Right-to-left measures from the far end: with an `inner` of 600, an item 34 wide at offset 0
    // starts 566 past the padding. SameLine has to come before SetCursorPosX because it moves the
    // cursor itself.
    const auto place = [&](float offset, float width, bool first) {
        if (!first)
            ImGui::SameLine();
        ImGui::SetCursorPosX(pad + (rtl ? inner - offset - width : offset));
    };
    start_mirrored_row(area_width);
    // Applies to the next window that is begun, so no other window may come between this and
    // BeginChild. It sets the width that can be scrolled over.
    ImGui::SetNextWindowContentSize(ImVec2(inner, 0));
    if (ImGui::BeginChild("recipients_h", ImVec2(area_width, records_height + 56), true,
                          ImGuiWindowFlags_HorizontalScrollbar)) {
        place(0, kNumberWidth, true);
        // An empty item above the record numbers, which gives the SameLine of the first field
        // something to follow.
        ImGui::Dummy(ImVec2(kNumberWidth, 20));
        const std::string hint = form_hint(tr_noop("Field name"));
        for (std::size_t i = 0; i < n; ++i) {
            const float x = first_field + static_cast<float>(i) * field_step;
            place(x, kCellWidth, false);
            ImGui::SetNextItemWidth(kCellWidth);
            const std::string id = "rl.field." + std::to_string(i);
            ImGui::InputTextWithHint(("##" + id).c_str(), hint.c_str(), &form.fields[i]);
            record_form_control(state, id, true);
            place(x + kCellWidth + s, kButtonWidth, false);
            if (merge_small_button(state, "rl.removeField." + std::to_string(i), n >= 2, tr_noop("Remove field")))
                remove_field = i;
        }
        ImGui::Separator();
        // The lambda holds `pad` by reference, so this assignment moves every later item.
        pad = 0;
        if (ImGui::BeginChild("recipients_v", ImVec2(inner, records_height), false)) {
            for (std::size_t r = 0; r < form.rows.size(); ++r) {
                auto& row = form.rows[r];
                // The loop below indexes cells up to n, so a row of another length is brought into
                // line first.
                row.resize(n);
                ImGui::PushID(static_cast<int>(r));
                place(0, kNumberWidth, true);
                const std::string number =
                    !filtered ? std::to_string(r + 1) : position[r] ? std::to_string(*position[r]) : "\xe2\x80\x93";
                ImGui::BeginDisabled(filtered && !position[r]);
                ImGui::AlignTextToFramePadding();
                ImGui::TextUnformatted(number.c_str());
                record_form_control(state, "rl.number." + std::to_string(r), !filtered || position[r].has_value());
                ImGui::EndDisabled();
                for (std::size_t c = 0; c < n; ++c) {
                    place(first_field + static_cast<float>(c) * field_step, kCellWidth, false);
                    ImGui::SetNextItemWidth(kCellWidth);
                    const std::string id = "rl.cell." + std::to_string(r) + "." + std::to_string(c);
                    ImGui::InputText(("##" + id).c_str(), &row[c]);
                    record_form_control(state, id, true);
                }
                // One full step past the last field, beyond that field's own × column.
                place(first_field + static_cast<float>(n) * field_step, kButtonWidth, false);
                if (merge_small_button(state, "rl.removeRow." + std::to_string(r), true, tr_noop("Remove recipient")))
                    remove_row = r;
                ImGui::PopID();
            }
        }
        ImGui::EndChild();
    }
    ImGui::EndChild();
    if (remove_field)
        recipient_remove_field(form, *remove_field);
    if (remove_row)
        recipient_remove_row(form, *remove_row);

    // These run after the table is drawn, so a new row or field first appears in the next frame.
    mirrored_row("rl_add", {[&] {
                                if (merge_button(state, "rl.newEntry", tr_noop("New Entry")))
                                    recipient_new_entry(form);
                            },
                            [&] {
                                if (merge_button(state, "rl.addField", tr_noop("Add Field")))
                                    recipient_add_field(form);
                            }});
    ImGui::Dummy(ImVec2(0, 4));
    mirrored_row("rl_filter_toggle", {[&] {
                     if (merge_toggle_button(state, "rl.filterSort", tr_noop("Filter and Sort"), form.filter_open))
                         form.filter_open = !form.filter_open;
                 }});
    if (form.filter_open) {
        recipient_filter_rows(state, form);
        mirrored_row("rl_filter_buttons", {[&] {
                                               if (merge_button(state, "rl.addCondition", tr_noop("Add Condition"),
                                                                form.rules.size() < kMaxRecipientRules))
                                                   recipient_add_rule(form);
                                           },
                                           [&] {
                                               if (merge_button(state, "rl.clearAll", tr_noop("Clear All")))
                                                   recipient_clear_filter(form);
                                           }});
        ImGui::Dummy(ImVec2(0, 4));
        recipient_sort_rows(state, form);
    }
    // Asked again because the controls above may have set or cleared the filter since `filtered`
    // was taken. If it was set in this frame, `kept` was never computed and the order is worked
    // out here.
    if (recipient_filter_set(form)) {
        const std::string count = std::to_string(filtered ? kept : recipient_filter_order(form).size());
        const std::string total = std::to_string(form.rows.size());
        const FillArgument arguments[] = {{"count", count}, {"total", total}};
        form_text(tr_fill(tr("{count} of {total} recipients will be merged."), arguments));
        record_form_control(state, "rl.count", true);
    }
    form_message_label(state, form.message);
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "rl", true);
    bool close = false;
    // Cancel goes before loading and loading before OK. Neither of the first two sends the typed
    // table.
    if (buttons.cancel) {
        close = true;
    } else if (load) {
        // The chooser takes over; a workbook of several sheets comes back as Select Table.
        (void)dispatch_command(state, "ui.openRecipientList", json::Value::object());
        close = true;
    } else if (buttons.confirm) {
        const TypedRecipients typed = typed_recipients_params(form.fields, form.rows);
        if (!typed.params) {
            // Messages from typed_recipients_params are translated here; the errors of commands
            // are shown as they come.
            form.message = std::string(tr(typed.error));
        } else if (TabResult ran = apply_recipients(state, *typed.params); !ran) {
            form.message = ran.error();
        } else if (recipient_filter_set(form)) {
            // Sent only after the recipients were accepted. If the filter is refused, the dialog
            // stays open although the list has already gone through, and the next OK sends both
            // again.
            TabResult filtered_run = dispatch_command(state, "mailings.filterRecipients", recipient_filter_params(form));
            if (filtered_run)
                close = true;
            else
                form.message = filtered_run.error();
        } else {
            close = true;
        }
    }
    store_recipient_list_form(dialog, form);
    return close;
}

// Lets the user pick a sheet and sends the remembered request again with that choice. A refusal
// shows as a message and keeps the dialog open.
bool select_table_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const std::vector<std::string> sheets = json_texts(form.get("sheets"));
    const json::Value* chosen = form.get("selected");
    // Falls back to the first sheet when "selected" is missing or isn't an unsigned number.
    std::size_t selected = chosen && chosen->as_u64() ? static_cast<std::size_t>(*chosen->as_u64()) : 0;
    form_label(tr_noop("Choose the sheet that holds the recipients."));
    ImGui::Dummy(ImVec2(0, 4));
    bool confirm = false;
    const float line = ImGui::GetTextLineHeightWithSpacing();
    const float height = std::clamp(line * static_cast<float>(sheets.size()) + 12, 64.0f, 220.0f);
    const float width = std::max(300.0f, ImGui::GetContentRegionAvail().x);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(6, 6));
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(dialog_rtl() ? 1.0f : 0.0f, 0.0f));
    if (ImGui::BeginChild("select_table", ImVec2(width, height), true)) {
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const std::string id = "st.sheet." + std::to_string(i);
            const std::string label = sheets[i] + "###" + id;
            // With this flag the row also reports the second press of a double click, so a double
            // click both selects the sheet and confirms.
            if (ImGui::Selectable(label.c_str(), i == selected, ImGuiSelectableFlags_AllowDoubleClick)) {
                selected = i;
                form.set("selected", static_cast<std::uint64_t>(i));
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                    confirm = true;
            }
            record_form_control(state, id, true, i == selected);
        }
    }
    ImGui::EndChild();
    // Removes both style variables pushed before the child, whether or not its contents were
    // drawn.
    ImGui::PopStyleVar(2);
    bool headers = form_flag(form, "headers", true);
    if (form_checkbox(state, "st.headers", tr_noop("First row of data contains column headers"), headers))
        form.set("headers", headers);
    form_message_label(state, json_string_or_empty(form, "message"));
    ImGui::Dummy(ImVec2(0, 8));
    const DialogButtons buttons = form_ok_cancel(state, "st", !sheets.empty());
    if (buttons.cancel)
        return true;
    if (!(buttons.confirm || confirm) || sheets.empty())
        return false;
    // Works on a copy, so the remembered request is unchanged if this try is refused and another
    // follows.
    json::Value request = dialog.memory.get("request") ? *dialog.memory.get("request") : json::Value::object();
    if (request.is_object()) {
        // The list counts from 0 and the command from 1, so the first entry is sent as 1.
        request.set("sheet", static_cast<std::uint64_t>(selected + 1));
        request.set("headers", headers);
    }
    // A workbook that asks again (it changed meanwhile) stores a new Select Table, which shows next.
    if (TabResult ran = apply_recipients(state, request); !ran) {
        form.set("message", ran.error());
        return false;
    }
    return true;
}

}
