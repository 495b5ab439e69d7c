#pragma once

// The New Table Style and Modify Table Style dialog: a name, the style it is based on and, region
// by region (whole table, header row, bands, corners, ...), the text look, the cell borders set
// with a pen and ten presets, the fill and the cell alignment, with a sample table painted from
// what OK would make. OK sends only what changed against the formatting the form was loaded with.

#include "doc/props/prop_types.h"
#include "doc/props/table_props.h"
#include "doc/styles/table_style.h"
#include "ui/dialogs/dialog.h"
#include "json/value.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

struct TableStyleRegionRow {
    std::string_view label;
    std::size_t region; // index of doc::TableRegion
    std::string_view key;
};
// Thirteen rows in the dialog's order.
[[nodiscard]] const std::array<TableStyleRegionRow, doc::kTableRegionCount>& table_style_regions();
// The row that shows a region index: 0 for the whole table and for anything out of range.
[[nodiscard]] std::size_t table_style_row_for_part(std::size_t region);

struct TableStyleRegionForm {
    std::string font;
    std::string size; // as typed
    std::string color;
    std::string fill;
    std::string align; // "topLeft" ... "bottomRight", or empty
    doc::Borders borders;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const TableStyleRegionForm&, const TableStyleRegionForm&) = default;
};

struct BorderPen {
    std::string color;
    float width = 0.5f;
    doc::BorderStyle style = doc::BorderStyle::Single;
    friend bool operator==(const BorderPen&, const BorderPen&) = default;
};

struct TableStyleForm {
    std::optional<std::string> id;
    std::string name;
    std::string based_on;
    std::size_t region = 0;
    std::array<TableStyleRegionForm, doc::kTableRegionCount> regions;
    std::array<TableStyleRegionForm, doc::kTableRegionCount> baseline;
    BorderPen pen;
    friend bool operator==(const TableStyleForm&, const TableStyleForm&) = default;
};

[[nodiscard]] TableStyleRegionForm region_form_from_style(const doc::ResolvedTableStyle& style, std::size_t region);
[[nodiscard]] std::array<TableStyleRegionForm, doc::kTableRegionCount> load_table_style_region_forms(
    const AppState& state, std::string_view id);
// "newTableStyle" opens a new style; any other name the modify form, none without a current table style.
[[nodiscard]] std::optional<TableStyleForm> open_table_style_form(const AppState& state, std::string_view name);

[[nodiscard]] json::Value region_form_params(const TableStyleRegionForm& form, const TableStyleRegionForm& baseline);
[[nodiscard]] json::Value table_style_params(const TableStyleForm& form);
// The problem with a typed value, translated; none when the form can be sent.
[[nodiscard]] std::optional<std::string> table_style_problem(const TableStyleForm& form);

// The border presets ("all", "none", "outside", "inside", "top", ..., "insideV").
void apply_border_preset(doc::Borders& borders, std::string_view key, const BorderPen& pen);
[[nodiscard]] bool border_preset_active(const doc::Borders& borders, std::string_view key);

// The look flags the sample is drawn with: the caret table's, else the defaults, with the flag
// that shows the chosen region switched on.
[[nodiscard]] doc::TableLook table_style_look(const AppState& state, std::size_t row);

// The JSON form ("dialog": "tableStyle", ...); the baseline stays in memory.
[[nodiscard]] Dialog table_style_dialog_from_form(const TableStyleForm& form);
[[nodiscard]] TableStyleForm table_style_form_of(const Dialog& dialog);
[[nodiscard]] std::optional<Dialog> table_style_dialog_open(AppState& state, std::string_view name);
bool table_style_dialog_body(AppState& state, Dialog& dialog);

}
