/*
 * Reads the first row of the table at the caret into a JSON form, lets the user pick a column, a
 * direction and a header choice, and sends them as one "table.sort" command. The document is read
 * only on opening; afterwards the body works from the names stored in the form. Each frame copies
 * the form's members into locals, lets the widgets change them and writes them back before the
 * buttons are handled, so the command gets the choices of the same frame. A refused command leaves
 * its text in `dialog.memory` and the dialog open.
 */
#include "ui/dialogs/table/sort_dialog.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "engine/cmd/table/table_access.h"
#include "engine/session.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <array>

namespace calvera::ui {

namespace {

// A missing or non-integer member selects the first column.
std::uint64_t column_of(const json::Value& form)
{
    const json::Value* v = form.get("column");
    return v && v->is_u64() ? v->u64() : 0;
}

std::size_t column_count(const json::Value& form)
{
    const json::Value* names = form.get("column_names");
    return names && names->is_array() ? names->as_array()->size() : 0;
}

}

std::optional<Dialog> sort_dialog_open(AppState& state)
{
    const std::optional<engine::TableCaret> caret = engine::table_caret(state.session);
    const doc::Table* table = caret ? doc::table_at(state.session.document, caret->story, caret->table) : nullptr;
    // The first row supplies both the names and the header flag below, so a table without rows
    // must stop here.
    if (!table || table->rows.empty())
        return std::nullopt;
    json::Value names = json::Value::array();
    // One name for each cell, not for each grid column: a cell that spans two columns gives one
    // entry.
    for (const doc::Cell& cell : table->rows.front().cells)
        names.push(std::string(base::trim_whitespace(engine::cell_text(cell))));
    // The header choice starts from whether the first row is already marked as a header row.
    return Dialog{"tableSort",
                  json::Value::object({{"column_names", std::move(names)},
                                       {"column", std::uint64_t{0}},
                                       {"descending", false},
                                       {"header", table->rows.front().props.header}}),
                  json::Value::object()};
}

std::string sort_column_name(const json::Value& form, std::uint64_t column)
{
    const json::Value* names = form.get("column_names");
    const json::Value* name = names ? names->at(static_cast<std::size_t>(column)) : nullptr;
    if (name && name->is_string() && !name->str().empty()) {
        // A cell of several paragraphs is named by its first line.
        const std::string_view text = name->str();
        // Without a line break find() gives npos and substr() returns the whole text.
        return std::string(text.substr(0, text.find('\n')));
    }
    // Indexes start at 0 and shown numbers at 1, so index 2 reads "Column 3".
    const std::string number = std::to_string(column + 1);
    const std::array<FillArgument, 1> args{FillArgument{"n", number}};
    return tr_fill(tr("Column {n}"), args);
}

// Passes on the three choices only; the column names serve the display and stay in the form.
json::Value sort_params(const json::Value& form)
{
    return json::Value::object({{"column", column_of(form)},
                                {"descending", form_flag(form, "descending", false)},
                                {"header", form_flag(form, "header", false)}});
}

bool sort_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    section_heading(tr_noop("Sort by"));
    std::uint64_t column = column_of(form);
    // An index past the names falls back to the first column, so the combo box shows an entry its
    // list contains. With no names at all the index is left alone.
    if (column >= column_count(form) && column_count(form) > 0)
        column = 0;
    bool descending = form_flag(form, "descending", false);
    // The parts of the row change the locals by reference; the form receives the results after the
    // row.
    mirrored_row("sort.byRow", {[&] {
                     ImGui::SetNextItemWidth(180);
                     const std::string shown = widget_label(sort_column_name(form, column), rtl);
                     if (ImGui::BeginCombo("###sort.column", shown.c_str())) {
                         for (std::size_t c = 0; c < column_count(form); ++c) {
                             // ImGui takes the identity from the text after "###", so two columns
                             // both called "Total" remain separate entries.
                             const std::string item = widget_label(sort_column_name(form, c), rtl) + "###sort.column." + std::to_string(c);
                             if (ImGui::Selectable(item.c_str(), c == column))
                                 column = c;
                             // The entries are recorded only while the list is open, the combo box
                             // itself in each frame.
                             record_form_control(state, "sort.column." + std::to_string(c), true, c == column);
                         }
                         ImGui::EndCombo();
                     }
                     record_form_control(state, "sort.column", true);
                 },
                 [&] {
                     // Both radio buttons show one flag, so choosing one clears the other.
                     if (mirrored_radio(state, "sort.ascending", tr_noop("Ascending"), !descending, false))
                         descending = false;
                 },
                 [&] {
                     if (mirrored_radio(state, "sort.descending", tr_noop("Descending"), descending, false))
                         descending = true;
                 }});
    form.set("column", column);
    form.set("descending", descending);
    section_heading(tr_noop("My list has"));
    bool header = form_flag(form, "header", false);
    mirrored_row("sort.headerRow", {[&] {
                     if (mirrored_radio(state, "sort.header", tr_noop("Header row"), header, false))
                         header = true;
                 },
                 [&] {
                     if (mirrored_radio(state, "sort.noHeader", tr_noop("No header row"), !header, false))
                         header = false;
                 }});
    form.set("header", header);
    ImGui::Dummy(ImVec2(0, 8));
    form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    const DialogButtons buttons = form_ok_cancel(state, "sort", true);
    if (buttons.confirm) {
        // The form already holds this frame's choices, so a change made just before OK is
        // included.
        if (TabResult sorted = dispatch_command(state, "table.sort", sort_params(form)); !sorted) {
            dialog.memory.set("message", sorted.error());
            return false;
        }
        return true;
    }
    // Reached only without OK: Cancel closes the dialog, anything else keeps it open.
    return buttons.cancel;
}

}
