/*
 * Shows and edits the properties of the table, row, column and cell at the caret. Opening reads
 * the document into a TablePropertiesForm, converts its lengths from points to the interface's
 * unit and stores it twice as JSON: as the editable form and as the opening state. Each frame
 * rebuilds both structs from JSON, draws the fields and writes the edited one back. OK compares
 * the two and sends only what differs, converted back to points, as one "table.properties"
 * command. The comparison keeps properties the user did not touch out of the command, even where
 * the form shows them in a simplified way.
 */
#include "ui/dialogs/table/table_properties_dialog.h"

#include "doc/section.h"
#include "doc/story.h"
#include "engine/cmd/page/page.h"
#include "engine/cmd/table/table_access.h"
#include "engine/options.h"
#include "engine/session.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/para/paragraph_dialog.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"
#include "ui/widgets/dialog_buttons.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace calvera::ui {

namespace {

// These lengths are in points, like those of the document; they are converted together with the
// others once the form is filled.
constexpr float kTextWidthFloor = 18;
constexpr float kDefaultRowHeight = 18;
constexpr float kDefaultColumnWidth = 72;
constexpr std::uint32_t kMaxSpan = 63;

// Turns infinity and NaN into 0, so that no field starts from a value that cannot be edited.
float finite_or_zero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

// The tolerance absorbs rounding from the trip through JSON: 1.00001 and 1.0 count as equal. The
// negated comparison makes NaN differ from everything, where a plain `>` would call it equal.
bool differs(float a, float b)
{
    return !(std::fabs(a - b) <= 0.0001f);
}

// The document keeps lengths as 32-bit floats: a product past their range has no length.
json::Value points(float value, float ppu)
{
    // With inches, 2 * 72 gives 144 points. A product that overflows to infinity becomes null
    // instead of a number.
    const float p = value * ppu;
    return std::isfinite(p) ? json::Value(static_cast<double>(p)) : json::Value();
}

// False for a missing member as well as for one that is no boolean.
bool flag(const json::Value& form, std::string_view key)
{
    const json::Value* v = form.get(key);
    return v && v->is_bool() && v->boolean();
}

// The result is joined to a printf format in length_field, so a suffix must not contain a bare
// percent sign.
std::string_view unit_suffix(engine::Units units)
{
    switch (units) {
    case engine::Units::Inches:
        return "\"";
    case engine::Units::Centimeters:
        return " cm";
    case engine::Units::Millimeters:
        return " mm";
    case engine::Units::Points:
        return " pt";
    case engine::Units::Picas:
        return " pi";
    }
    // Reached only for a value outside the cases above.
    return "";
}

// `value` is what the form and the command carry; `label` is the English text, translated when the
// choice is drawn.
struct Choice {
    std::string_view value;
    std::string_view label;
};
constexpr std::array<Choice, 3> kAlignChoices
    = { { { "left", tr_noop("Left") }, { "center", tr_noop("Center") }, { "right", tr_noop("Right") } } };
constexpr std::array<Choice, 3> kValignChoices
    = { { { "top", tr_noop("Top") }, { "center", tr_noop("Center") }, { "bottom", tr_noop("Bottom") } } };

// A row of radio choices writing their value into `value`; from the right in Arabic. A value that
// is none of them shows nothing chosen.
bool radio_row(AppState& state, std::string_view prefix, std::span<const Choice> choices, std::string& value)
{
    const bool rtl = dialog_rtl();
    bool changed = false;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        // SameLine places buttons from left to right, so a right-to-left interface takes the
        // choices from the end: for three of them, k = 0 draws index 2 and the first choice lands
        // rightmost.
        const Choice& c = choices[rtl ? choices.size() - 1 - k : k];
        if (k > 0)
            ImGui::SameLine();
        // The ID is built from the value, not from the translated label, so it is the same in each
        // language.
        const std::string id = std::string(prefix) + "." + std::string(c.value);
        if (ImGui::RadioButton((widget_label(tr(c.label), rtl) + "###" + id).c_str(), value == c.value)) {
            value = std::string(c.value);
            changed = true;
        }
        record_dialog_control(state, id);
    }
    return changed;
}

// A length in the interface's unit, held to its bounds (given in points); a typed text that is no
// number leaves the value as it was.
void length_field(AppState& state, std::string_view id, float& value, float low_points, float high_points, float ppu,
    std::string_view suffix, bool enabled)
{
    // The bounds arrive in points and are divided into the field's unit: 72 points become 1 when
    // the unit is the inch.
    const float low = low_points / ppu;
    const float high = high_points / ppu;
    const std::string format = "%.2f" + std::string(suffix);
    ImGui::BeginDisabled(!enabled);
    ImGui::SetNextItemWidth(110);
    // The widget edits a copy, so a result that is not finite never reaches `value`. As `value` is
    // written only when the field reports a change, a length from the document that lies outside
    // the bounds stands until the user edits it.
    float edited = value;
    if (ImGui::DragFloat(
            ("##" + std::string(id)).c_str(), &edited, 0.01f, low, high, format.c_str(), ImGuiSliderFlags_AlwaysClamp))
        value = std::isfinite(edited) ? std::clamp(edited, low, high) : value;
    ImGui::EndDisabled();
    record_dialog_control(state, id);
    // Corrects the entry that record_dialog_control has just added, so nothing else may be
    // recorded between the two lines.
    state.widgets.back().enabled = enabled;
}

// A check box standing in the label column of a form grid.
bool grid_checkbox(AppState& state, std::string_view id, std::string_view english, bool& value)
{
    // Starts a new row, puts the box in the label column and leaves the other column current, so
    // the length_field that the callers draw next lands beside it. The two columns change places
    // in a right-to-left interface.
    ImGui::TableNextRow();
    const bool rtl = dialog_rtl();
    ImGui::TableSetColumnIndex(rtl ? 1 : 0);
    if (rtl) {
        // A mirrored box lays itself out from the column's trailing edge, so the column would not
        // grow to hold it: an empty item of its width makes the room first.
        const std::string label = widget_label(tr(english), true);
        // Cuts off the ID part, which is not drawn and would make the measured width too large.
        const std::string shown = label.substr(0, label.find("###"));
        const float width
            = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + ImGui::CalcTextSize(shown.c_str()).x;
        // Going back to the saved position lets the box occupy the room that the empty item has
        // claimed.
        const ImVec2 start = ImGui::GetCursorPos();
        ImGui::Dummy(ImVec2(width, 0));
        ImGui::SetCursorPos(start);
    }
    const bool clicked = form_checkbox(state, id, english, value);
    ImGui::TableSetColumnIndex(rtl ? 0 : 1);
    return clicked;
}

}

// Gathers lengths in points throughout and converts them all in the loop at the end. No form
// results without a table at the caret. A caret row or cell outside the table leaves the default
// lengths in place.
std::optional<TablePropertiesForm> table_properties_form_from_document(const AppState& state)
{
    const engine::Session& session = state.session;
    const std::optional<engine::TableCaret> caret = engine::table_caret(session);
    if (!caret)
        return std::nullopt;
    const doc::Table* table = doc::table_at(session.document, caret->story, caret->table);
    if (!table)
        return std::nullopt;
    const doc::SectionProps section = engine::section_at_caret(session);
    // A page 612 wide with margins of 72 and no gutter leaves 468. Margins wider than the page
    // would give a negative width, which the floor prevents.
    const float text_width
        = std::max(section.pageW - section.marginLeft - section.marginRight - section.gutter, kTextWidthFloor);
    const float ppu = points_per_unit(state);
    const doc::TableProps& props = table->props;

    TablePropertiesForm form;
    // A percentage takes precedence over an absolute width, and zero or less counts as not set in
    // both.
    const bool pct = props.widthPct && *props.widthPct > 0;
    const bool abs = props.width && *props.width > 0;
    // Without a preferred width the field shows the full text width with its box unticked. A
    // percentage is shown as a length: 50 of 468 points gives 234, and more than 100 is treated as
    // 100. It is sent as an absolute width only if the user changes it.
    float width = text_width;
    if (pct)
        width = text_width * std::min(*props.widthPct, 100.0f) / 100;
    else if (abs)
        width = *props.width;
    form.widthOn = pct || abs;
    form.width = finite_or_zero(width);
    // Alignments other than right and center show as left.
    form.align = props.align == doc::ParaAlign::Right ? "right"
        : props.align == doc::ParaAlign::Center       ? "center"
                                                      : "left";
    form.indent = props.indent.value_or(0);
    form.rtl = props.bidiVisual;

    const doc::Row* row = caret->row < table->rows.size() ? &table->rows[caret->row] : nullptr;
    form.rowHeight = kDefaultRowHeight;
    if (row) {
        // A height under the Auto rule still fills the field, but its box starts unticked.
        form.rowHeightOn = row->props.height && row->props.heightRule != doc::HeightRule::Auto;
        form.rowHeight = row->props.height.value_or(kDefaultRowHeight);
        form.rowExact = row->props.heightRule == doc::HeightRule::Exact;
        form.allowBreak = !row->props.cantSplit;
        form.headerRow = row->props.header;
    }
    form.columnWidth = kDefaultColumnWidth;
    form.cellWidth = kDefaultColumnWidth;
    if (row) {
        // Finds the grid column where the caret's cell starts by adding the skipped columns and
        // the spans of the cells before it: gridBefore 1 and spans 2 and 1 give column 4. The
        // clamp counts a span of 0 as 1 and limits very large ones.
        std::size_t column = row->props.gridBefore;
        for (std::size_t i = 0; i < caret->cell && i < row->cells.size(); ++i)
            column += std::clamp<std::uint32_t>(row->cells[i].props.span, 1, kMaxSpan);
        // A row that reaches past the grid keeps the default column width.
        if (column < table->grid.size())
            form.columnWidth = table->grid[column];
        if (caret->cell < row->cells.size()) {
            const doc::CellProps& cell = row->cells[caret->cell].props;
            form.cellWidthOn = cell.width.has_value();
            form.cellWidth = cell.width.value_or(kDefaultColumnWidth);
            form.valign = cell.valign == doc::ContentVAlign::Center ? "center"
                : cell.valign == doc::ContentVAlign::Bottom         ? "bottom"
                                                                    : "top";
        }
    }
    // The inner call cleans the value from the document, the outer one the result of the division.
    for (float* length : { &form.width, &form.indent, &form.rowHeight, &form.columnWidth, &form.cellWidth })
        *length = finite_or_zero(finite_or_zero(*length) / ppu);
    return form;
}

// `f` is the edited form and `o` the opening one, both in the unit that `ppu` converts to points.
// A member that is absent from the result was not changed; null stands for a preferred width or
// height whose box was unticked.
json::Value table_properties_changes(const TablePropertiesForm& f, const TablePropertiesForm& o, float ppu)
{
    json::Value out = json::Value::object();
    // The length counts only while the box is ticked, so a difference in a field that is switched
    // off sends nothing.
    if (f.widthOn != o.widthOn || (f.widthOn && differs(f.width, o.width)))
        out.set("width", f.widthOn ? points(f.width, ppu) : json::Value());
    if (f.align != o.align)
        out.set("align", f.align);
    if (differs(f.indent, o.indent))
        out.set("indent", points(f.indent, ppu));
    if (f.rtl != o.rtl)
        out.set("rtl", f.rtl);
    // Height and rule travel together: changing only "At least" to "Exactly" on a 20-point row
    // sends rowHeight 20 with "exact".
    if (f.rowHeightOn != o.rowHeightOn
        || (f.rowHeightOn && (differs(f.rowHeight, o.rowHeight) || f.rowExact != o.rowExact))) {
        out.set("rowHeight", f.rowHeightOn ? points(f.rowHeight, ppu) : json::Value());
        out.set("rowHeightRule", f.rowExact ? "exact" : "atLeast");
    }
    if (f.allowBreak != o.allowBreak)
        out.set("allowBreak", f.allowBreak);
    if (f.headerRow != o.headerRow)
        out.set("headerRow", f.headerRow);
    // A column's width has no box to switch it off, so the lengths alone decide.
    if (differs(f.columnWidth, o.columnWidth))
        out.set("columnWidth", points(f.columnWidth, ppu));
    if (f.cellWidthOn != o.cellWidthOn || (f.cellWidthOn && differs(f.cellWidth, o.cellWidth)))
        out.set("cellWidth", f.cellWidthOn ? points(f.cellWidth, ppu) : json::Value());
    if (f.valign != o.valign)
        out.set("valign", f.valign);
    return out;
}

// The keys must match those in table_properties_form_from_json. The form passes through both
// functions in each frame, so a field missing from either would lose its edits at once.
json::Value table_properties_form_to_json(const TablePropertiesForm& f)
{
    return json::Value::object({ { "widthOn", f.widthOn }, { "width", f.width }, { "align", f.align },
        { "indent", f.indent }, { "rtl", f.rtl }, { "rowHeightOn", f.rowHeightOn }, { "rowHeight", f.rowHeight },
        { "rowExact", f.rowExact }, { "allowBreak", f.allowBreak }, { "headerRow", f.headerRow },
        { "columnWidth", f.columnWidth }, { "cellWidthOn", f.cellWidthOn }, { "cellWidth", f.cellWidth },
        { "valign", f.valign } });
}

// Missing flags read as false. Missing texts read as empty, which leaves the radio rows with
// nothing chosen.
TablePropertiesForm table_properties_form_from_json(const json::Value& v)
{
    TablePropertiesForm f;
    f.widthOn = flag(v, "widthOn");
    f.width = json_number_as_f32(v, "width");
    f.align = json_string_or_empty(v, "align");
    f.indent = json_number_as_f32(v, "indent");
    f.rtl = flag(v, "rtl");
    f.rowHeightOn = flag(v, "rowHeightOn");
    f.rowHeight = json_number_as_f32(v, "rowHeight");
    f.rowExact = flag(v, "rowExact");
    f.allowBreak = flag(v, "allowBreak");
    f.headerRow = flag(v, "headerRow");
    f.columnWidth = json_number_as_f32(v, "columnWidth");
    f.cellWidthOn = flag(v, "cellWidthOn");
    f.cellWidth = json_number_as_f32(v, "cellWidth");
    f.valign = json_string_or_empty(v, "valign");
    return f;
}

std::optional<Dialog> table_properties_dialog_open(AppState& state)
{
    const std::optional<TablePropertiesForm> form = table_properties_form_from_document(state);
    if (!form)
        return std::nullopt;
    // The same JSON goes into both places: the body rewrites "form" in each frame and leaves
    // "opening" as it is for the comparison on OK.
    const json::Value written = table_properties_form_to_json(*form);
    return Dialog { "tableProperties", json::Value::object({ { "form", written } }),
        json::Value::object({ { "opening", written } }) };
}

bool table_properties_dialog_body(AppState& state, Dialog& dialog)
{
    const json::Value* stored = dialog.form.get("form");
    const json::Value* opened = dialog.memory.get("opening");
    TablePropertiesForm form = table_properties_form_from_json(stored ? *stored : json::Value::object());
    const TablePropertiesForm opening = table_properties_form_from_json(opened ? *opened : json::Value::object());
    const float ppu = points_per_unit(state);
    const std::string suffix(unit_suffix(engine::effective_units(state.session.options, state.session.locale)));
    const bool rtl = dialog_rtl();
    const float spacing_y = 6;
    // Holds for all four grids below and is undone by the PopStyleVar after the last; a return
    // between the two would leave ImGui's style stack unbalanced.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5, spacing_y / 2));

    section_heading(tr_noop("Table"));
    record_dialog_control(state, "tp.section.table");
    if (begin_form_grid("tp_table")) {
        (void)grid_checkbox(state, "tp.widthOn", tr_noop("Preferred width:"), form.widthOn);
        length_field(
            state, "tp.width", form.width, kTableMinWidthPoints, kTableMaxLengthPoints, ppu, suffix, form.widthOn);
        form_row(tr_noop("Alignment:"));
        (void)radio_row(state, "tp.align", kAlignChoices, form.align);
        form_row(tr_noop("Indent from left:"));
        // The indent can be edited only while the table is aligned left. Choosing another
        // alignment disables the field but keeps its value.
        length_field(state, "tp.indent", form.indent, kTableMinIndentPoints, kTableMaxLengthPoints, ppu, suffix,
            form.align == "left");
        form_row(tr_noop("Table direction:"));
        // Draws one of the two direction buttons; `value` is what form.rtl becomes when it is
        // clicked.
        const auto direction = [&](std::string_view caption, std::string_view id, bool value) {
            if (ImGui::RadioButton(
                    (widget_label(tr(caption), rtl) + "###" + std::string(id)).c_str(), form.rtl == value))
                form.rtl = value;
            record_dialog_control(state, id);
        };
        // The first button drawn stands leftmost, so the pair is swapped in a right-to-left
        // interface and Left-to-right keeps the leading side. The first button stands for the
        // value of `rtl`, the second for its opposite.
        direction(rtl ? tr_noop("Right-to-left") : tr_noop("Left-to-right"), rtl ? "tp.rtl" : "tp.ltr", rtl);
        ImGui::SameLine();
        direction(rtl ? tr_noop("Left-to-right") : tr_noop("Right-to-left"), rtl ? "tp.ltr" : "tp.rtl", !rtl);
        end_form_grid();
    }

    section_heading(tr_noop("Row"));
    record_dialog_control(state, "tp.section.row");
    if (begin_form_grid("tp_row")) {
        (void)grid_checkbox(state, "tp.rowHeightOn", tr_noop("Specify height:"), form.rowHeightOn);
        // A lambda because its place depends on the direction: before the height field in a
        // right-to-left interface, after it otherwise.
        const auto rule_combo = [&] {
            ImGui::BeginDisabled(!form.rowHeightOn);
            ImGui::SetNextItemWidth(100);
            const std::string shown = widget_label(tr(form.rowExact ? "Exactly" : "At least"), rtl);
            if (ImGui::BeginCombo("##tp_rule", shown.c_str())) {
                for (const bool exact : { false, true }) {
                    const std::string id = exact ? "tp.rule.exact" : "tp.rule.atLeast";
                    // The part after "###" keeps the entry's identity apart from its translated
                    // label.
                    const std::string label = widget_label(tr(exact ? "Exactly" : "At least"), rtl) + "###" + id;
                    if (ImGui::Selectable(label.c_str(), form.rowExact == exact))
                        form.rowExact = exact;
                    record_dialog_control(state, id);
                }
                ImGui::EndCombo();
            }
            ImGui::EndDisabled();
            record_dialog_control(state, "tp.rule");
        };
        if (rtl) {
            rule_combo();
            ImGui::SameLine();
        }
        length_field(state, "tp.rowHeight", form.rowHeight, kTableMinRowHeightPoints, kTableMaxLengthPoints, ppu,
            suffix, form.rowHeightOn);
        if (!rtl) {
            ImGui::SameLine();
            rule_combo();
        }
        end_form_grid();
    }
    (void)form_checkbox(state, "tp.allowBreak", tr_noop("Allow row to break across pages"), form.allowBreak);
    (void)form_checkbox(state, "tp.headerRow", tr_noop("Repeat as header row on each page"), form.headerRow);

    section_heading(tr_noop("Column"));
    record_dialog_control(state, "tp.section.column");
    if (begin_form_grid("tp_col")) {
        form_row(tr_noop("Preferred width:"));
        length_field(
            state, "tp.columnWidth", form.columnWidth, kTableMinWidthPoints, kTableMaxLengthPoints, ppu, suffix, true);
        end_form_grid();
    }

    section_heading(tr_noop("Cell"));
    record_dialog_control(state, "tp.section.cell");
    if (begin_form_grid("tp_cell")) {
        (void)grid_checkbox(state, "tp.cellWidthOn", tr_noop("Preferred width:"), form.cellWidthOn);
        length_field(state, "tp.cellWidth", form.cellWidth, kTableMinWidthPoints, kTableMaxLengthPoints, ppu, suffix,
            form.cellWidthOn);
        form_row(tr_noop("Vertical alignment:"));
        (void)radio_row(state, "tp.valign", kValignChoices, form.valign);
        end_form_grid();
    }
    ImGui::PopStyleVar();

    // Stored before the buttons are handled, so a refused OK keeps the edits of this frame.
    dialog.form.set("form", table_properties_form_to_json(form));
    const json::Value* message = dialog.memory.get("message");
    form_message_label(state, message && message->is_string() ? message->str() : std::string_view());
    ImGui::Dummy(ImVec2(0, 6));
    const DialogButtons buttons = dialog_button_row(current_palette(state), tr("OK"));
    if (buttons.cancel)
        return true;
    if (!buttons.confirm)
        return false;
    json::Value changes = table_properties_changes(form, opening, ppu);
    // With nothing changed, OK closes the dialog without running a command.
    if (changes.as_object()->empty())
        return true;
    const TabResult ran = dispatch_command(state, "table.properties", changes);
    if (!ran) {
        // A refusal (a protected document) stays in view rather than closing as though applied.
        dialog.memory.set("message", ran.error());
        return false;
    }
    return true;
}

}
