/*
 * Copies the selected chart's data into a JSON form of plain texts, draws that form as an editable
 * grid, and turns it back into numbers for "chart.editData" when OK is pressed. Between frames the
 * form is the only copy of the table: the body reads cells from it, writes edits back to it, and
 * leaves the chart alone until the command is dispatched. Values stay text while they are edited,
 * so a half-typed number is kept as it is and parsing waits for OK. The functions that add and
 * remove rows keep the category list and each series' values in step, because the two are matched
 * by index alone. A refused value or a failed command leaves its text in the dialog's memory, and
 * the dialog stays open.
 */
#include "ui/dialogs/objects/chart_data_dialog.h"

#include "base/utf8.h"
#include "doc/inline_object.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/forms/form_widgets.h"
#include "ui/dialogs/review/choice_combo.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <variant>

namespace calvera::ui {

namespace {

// Width of each name and value field. The dialog body also counts it once per logical column, with
// 30 more for the remove button, to size the grid.
constexpr float kCellWidth = 96;
// Longer names would not fit any chart's legend or axis; they are refused rather than cut.
constexpr std::size_t kMaxName = 255;

// A value as the field shows it: the shortest text that reads back as the same number.
std::string value_text(double v)
{
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so 32 are enough.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Accepts the text only if the whole of it is one finite number. from_chars ignores the locale and
// skips no leading blanks, so the caller trims first. "1.5" and "2e3" pass; "1,5" stops at the
// comma and "12a" at the letter, "1e999" is out of range, and "inf" and "nan" parse but fail the
// finite test.
std::optional<double> parse_value(std::string_view text)
{
    const std::string_view t = text;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Strips spaces and tabs only. The second loop stops at a, so a text of nothing but blanks comes
// out empty, which chart_data_params takes as a missing point.
std::string trimmed(std::string_view text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t'))
        --b;
    return std::string(text.substr(a, b - a));
}

// Null when the member is missing or is no array, so callers can skip the series or create the
// list first. The pointer leads into the form itself: changes through it change the form.
json::Value* series_list(json::Value& form)
{
    json::Value* s = form.get("series");
    return s && s->is_array() ? s : nullptr;
}

// The number of rows. A missing or malformed list counts as zero, and this count, not the length
// of a series' values, decides how many cells each series has.
std::size_t category_count(const json::Value& form)
{
    const json::Value* c = form.get("categories");
    return c && c->is_array() ? c->as_array()->size() : 0;
}

std::size_t series_count(const json::Value& form)
{
    const json::Value* s = form.get("series");
    return s && s->is_array() ? s->as_array()->size() : 0;
}

// Gives the list inside the series for changing in place; a missing member or one of another type
// is first replaced by an empty array, so callers may push and index without a check of their own.
json::Value& values_of(json::Value& series)
{
    json::Value* v = series.get("values");
    if (!v || !v->is_array())
        return series.set("values", json::Value::array());
    return *v;
}

}

std::optional<Dialog> chart_data_dialog_open(AppState& state)
{
    const doc::ChartSpec* spec = selected_chart_spec(state.session);
    if (!spec)
        return std::nullopt;
    const doc::ChartSpec& chart = *spec;
    json::Value categories = json::Value::array();
    for (const std::string& c : chart.categories)
        categories.push(c);
    json::Value series = json::Value::array();
    for (const doc::ChartSeries& s : chart.series) {
        json::Value values = json::Value::array();
        // Runs over the categories rather than the values, so each series starts with one cell per
        // row. With four categories, a series of two values gets two numbers and two empty cells;
        // values beyond the last category are not taken over.
        for (std::size_t i = 0; i < chart.categories.size(); ++i)
            values.push(i < s.values.size() && s.values[i] ? value_text(*s.values[i]) : std::string());
        series.push(json::Value::object({{"name", s.name}, {"values", std::move(values)}}));
    }
    return Dialog{"chartData", json::Value::object({{"categories", std::move(categories)}, {"series", std::move(series)}}),
                  json::Value::object()};
}

// Checks category names first, then series by series the name and the values, and returns at the
// first refusal with a message and no parameters. Names are stored as typed, while values are
// trimmed before they are read. Nothing in the form is changed, so the user can correct the cell
// and press OK again.
ChartDataParams chart_data_params(const json::Value& form)
{
    json::Value categories = json::Value::array();
    const std::size_t rows = category_count(form);
    const auto too_long = [] {
        const std::string limit = std::to_string(kMaxName);
        const std::array<FillArgument, 1> args{FillArgument{"n", limit}};
        return ChartDataParams{std::nullopt, tr_fill(tr("A name may have at most {n} characters."), args)};
    };
    for (std::size_t r = 0; r < rows; ++r) {
        const json::Value* c = form.get("categories")->at(r);
        const std::string name = c && c->is_string() ? std::string(c->str()) : std::string();
        // Counts characters, not bytes: 255 Arabic letters pass although they take 510 bytes in
        // UTF-8.
        if (base::utf8::scalar_count(name) > kMaxName)
            return too_long();
        categories.push(name);
    }
    json::Value series = json::Value::array();
    for (std::size_t s = 0; s < series_count(form); ++s) {
        const json::Value* one = form.get("series")->at(s);
        if (base::utf8::scalar_count(json_string_or_empty(*one, "name")) > kMaxName)
            return too_long();
        const json::Value* values = one ? one->get("values") : nullptr;
        json::Value out = json::Value::array();
        // Each series gets exactly one entry per category. A cell that is absent or is not a
        // string reads as empty and so becomes a missing point, which keeps later values under
        // their own category.
        for (std::size_t r = 0; r < rows; ++r) {
            const json::Value* cell = values ? values->at(r) : nullptr;
            const std::string text = trimmed(cell && cell->is_string() ? cell->str() : std::string_view());
            if (text.empty()) {
                out.push(json::Value());  // a missing point, not zero
                continue;
            }
            const std::optional<double> v = parse_value(text);
            if (!v) {
                const std::string shown = text.size() > 40 ? text.substr(0, 40) + "…" : text;
                const std::array<FillArgument, 1> args{FillArgument{"value", shown}};
                return ChartDataParams{std::nullopt, tr_fill(tr("“{value}” is not a number."), args)};
            }
            out.push(*v);
        }
        series.push(json::Value::object({{"name", json_string_or_empty(*one, "name")}, {"values", std::move(out)}}));
    }
    return ChartDataParams{json::Value::object({{"data", json::Value::object({{"categories", std::move(categories)},
                                                                              {"series", std::move(series)}})}}),
                           {}};
}

// Appends a numbered name and an empty cell to each series, so names and values grow together. The
// number is the count before the addition plus one: after three categories comes "Category 4".
void chart_data_add_category(json::Value& form)
{
    const std::size_t n = category_count(form);
    if (!form.get("categories") || !form.get("categories")->is_array())
        form.set("categories", json::Value::array());
    const std::string number = std::to_string(n + 1);
    const std::array<FillArgument, 1> args{FillArgument{"n", number}};
    form.get("categories")->push(tr_fill(tr("Category {n}"), args));
    if (json::Value* list = series_list(form))
        for (json::Value& s : *list->as_array())
            values_of(s).push(std::string());
}

// The new series gets one empty text per category, so its cells match the rows from the start and
// read as missing points until something is typed.
void chart_data_add_series(json::Value& form)
{
    const std::size_t rows = category_count(form);
    if (!series_list(form))
        form.set("series", json::Value::array());
    json::Value values = json::Value::array();
    for (std::size_t r = 0; r < rows; ++r)
        values.push(std::string());
    const std::string number = std::to_string(series_count(form) + 1);
    const std::array<FillArgument, 1> args{FillArgument{"n", number}};
    form.get("series")->push(json::Value::object({{"name", tr_fill(tr("Series {n}"), args)}, {"values", std::move(values)}}));
}

// Does nothing for a row out of range or when one row is left. Otherwise the same index is erased
// from the names and from each series, so the values below move up together with their names.
void chart_data_remove_category(json::Value& form, std::size_t row)
{
    if (category_count(form) <= 1 || row >= category_count(form))
        return;
    json::Array& categories = *form.get("categories")->as_array();
    categories.erase(categories.begin() + static_cast<std::ptrdiff_t>(row));
    if (json::Value* list = series_list(form))
        for (json::Value& s : *list->as_array()) {
            json::Array& values = *values_of(s).as_array();
            // A series may hold fewer values than there are rows; one that does not reach this row
            // has nothing to erase.
            if (row < values.size())
                values.erase(values.begin() + static_cast<std::ptrdiff_t>(row));
        }
}

// Keeps at least one series and ignores an index out of range. Values live inside their series, so
// erasing the entry takes its whole column along and the categories stay as they are.
void chart_data_remove_series(json::Value& form, std::size_t series)
{
    if (series_count(form) <= 1 || series >= series_count(form))
        return;
    json::Array& list = *series_list(form)->as_array();
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(series));
}

// Draws one frame and returns true when the dialog should close: after Cancel, or after the
// command has stored the table.
bool chart_data_dialog_body(AppState& state, Dialog& dialog)
{
    json::Value& form = dialog.form;
    const bool rtl = dialog_rtl();
    const std::size_t rows = category_count(form);
    const std::size_t columns = series_count(form);
    // Removals are only noted while the grid is drawn and carried out after it. The loops index
    // with the counts taken above, so erasing at once would let them run past the end of the
    // shortened lists.
    std::optional<std::size_t> drop_row, drop_series;
    bool edited = false;
    const auto small_button = [&](std::string_view id, bool enabled) {
        ImGui::BeginDisabled(!enabled);
        // ImGui takes the identity from the part after "###", so many buttons can show the same
        // sign and still be told apart.
        const bool clicked = ImGui::Button(("×###" + std::string(id)).c_str(), ImVec2(22, 0));
        record_form_control(state, id, enabled);
        ImGui::EndDisabled();
        return clicked && enabled;
    };
    // The header row: "Categories" above the names, then one field per series name.
    const float table_width = kCellWidth * static_cast<float>(columns + 1) + 30.0f * static_cast<float>(columns + 1);
    // Height is 34 per row, the heading included, plus 16, and stops at 280: three categories give
    // 152, while seven would need 288 and scroll instead. Width is at least 420, which two series
    // (378) do not reach and three (504) do.
    if (ImGui::BeginChild("chart_data_v", ImVec2(std::max(table_width, 420.0f), std::min(280.0f, 34.0f * static_cast<float>(rows + 1) + 16)),
                          false, ImGuiWindowFlags_HorizontalScrollbar)) {
        const ImGuiTableFlags flags = ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_BordersInnerH;
        // One table column per series and one for the names, each with its remove button; in Arabic
        // the names stand in the right-most column and the series run leftwards.
        const int count = static_cast<int>(columns + 1) * 2;
        if (ImGui::BeginTable("chart_data_grid", count, flags)) {
            // Maps a logical column to a table column: the field at twice its number, the button
            // right after it. With two series there are six table columns, so the first series has
            // its field in 2 and its button in 3; right to left these become 3 and 2, which puts
            // the button on the field's left.
            const auto at = [&](std::size_t logical_column, bool button) {
                const int c = static_cast<int>(logical_column) * 2 + (button ? 1 : 0);
                ImGui::TableSetColumnIndex(rtl ? count - 1 - c : c);
            };
            ImGui::TableNextRow();
            at(0, false);
            ImGui::AlignTextToFramePadding();
            form_label(tr_noop("Categories"));
            record_form_control(state, "cd.categoriesHeading", true);
            for (std::size_t s = 0; s < columns; ++s) {
                json::Value& series = (*form.get("series")->as_array())[s];
                std::string name = json_string_or_empty(series, "name");
                at(s + 1, false);
                if (form_text_field(state, "cd.series." + std::to_string(s), name, kCellWidth)) {
                    series.set("name", name);
                    edited = true;
                }
                at(s + 1, true);
                if (small_button("cd.removeSeries." + std::to_string(s), columns > 1))
                    drop_series = s;
            }
            for (std::size_t r = 0; r < rows; ++r) {
                ImGui::TableNextRow();
                json::Value& category = (*form.get("categories")->as_array())[r];
                std::string name = category.is_string() ? std::string(category.str()) : std::string();
                at(0, false);
                if (form_text_field(state, "cd.category." + std::to_string(r), name, kCellWidth)) {
                    category = json::Value(name);
                    edited = true;
                }
                at(0, true);
                if (small_button("cd.removeCategory." + std::to_string(r), rows > 1))
                    drop_row = r;
                for (std::size_t s = 0; s < columns; ++s) {
                    json::Value& series = (*form.get("series")->as_array())[s];
                    json::Array& values = *values_of(series).as_array();
                    // Fills a short series up to the row count in the form itself, so that the
                    // index r below is valid.
                    while (values.size() < rows)
                        values.emplace_back(std::string());
                    std::string text = values[r].is_string() ? std::string(values[r].str()) : std::string();
                    at(s + 1, false);
                    if (form_text_field(state, "cd.value." + std::to_string(r) + "." + std::to_string(s), text, kCellWidth)) {
                        values[r] = json::Value(text);
                        edited = true;
                    }
                }
            }
            ImGui::EndTable();
        }
    }
    // ImGui wants EndChild whatever BeginChild returned, whereas EndTable belongs only to a
    // BeginTable that returned true.
    ImGui::EndChild();
    // An edit may have cured what the message complained about, so the old text goes; the next OK
    // checks everything again.
    if (edited)
        dialog.memory.set("message", "");
    if (drop_row)
        chart_data_remove_category(form, *drop_row);
    if (drop_series)
        chart_data_remove_series(form, *drop_series);
    ImGui::Dummy(ImVec2(0, 4));
    // The buttons come after the grid, so a new row or series is first drawn in the next frame.
    mirrored_row("cd.growRow", {[&] {
                     if (ImGui::Button((widget_label(tr("Add Category"), rtl) + "###cd.addCategory").c_str(), ImVec2(0, 28)))
                         chart_data_add_category(form);
                     record_form_control(state, "cd.addCategory", true);
                 },
                 [&] {
                     if (ImGui::Button((widget_label(tr("Add Series"), rtl) + "###cd.addSeries").c_str(), ImVec2(0, 28)))
                         chart_data_add_series(form);
                     record_form_control(state, "cd.addSeries", true);
                 }});
    ImGui::Dummy(ImVec2(0, 6));
    form_message_label(state, json_string_or_empty(dialog.memory, "message"));
    const DialogButtons buttons = form_ok_cancel(state, "cd", rows > 0 && columns > 0);
    // The message label is already drawn at this point, so a refusal set here shows from the next
    // frame on. The form is left as typed in both failure cases.
    if (buttons.confirm) {
        const ChartDataParams params = chart_data_params(form);
        if (!params.params) {
            dialog.memory.set("message", params.message);
            return false;
        }
        if (TabResult stored = dispatch_command(state, "chart.editData", *params.params); !stored) {
            dialog.memory.set("message", stored.error());
            return false;
        }
        return true;
    }
    return buttons.cancel;
}

}
