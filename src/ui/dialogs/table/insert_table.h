#pragma once

// Inserting a table: the grid of squares the ribbon's Table dropdown shows (sweep to a size, click
// to insert) and the Insert Table dialog with its two counts.

#include "ui/dialogs/dialog.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

inline constexpr std::uint32_t kTablePickerRows = 8;
inline constexpr std::uint32_t kTablePickerColumns = 10;

struct TablePickerSize {
    std::uint32_t rows = 0;
    std::uint32_t cols = 0;
    friend bool operator==(const TablePickerSize&, const TablePickerSize&) = default;
};

// "{cols}×{rows} Table" filled, or "Insert Table" without a size under the pointer; translated.
[[nodiscard]] std::string table_picker_caption(std::optional<TablePickerSize> hover);
// Whether the square (row, column), counted from 1, is drawn highlighted under the hovered size.
[[nodiscard]] bool table_picker_cell_highlighted(std::uint32_t row, std::uint32_t column, TablePickerSize hover);

// Draws the caption and the grid inside the open dropdown; a click inserts the table and closes
// the dropdown. The squares are recorded as "tablePicker:ROW,COL" and the caption as "tablePicker:caption".
void table_grid_picker(AppState& state);
// The caption the picker showed in its last frame.
[[nodiscard]] const std::string& table_picker_last_caption();

// The Insert Table dialog: 2 rows, 5 columns to begin with; OK sends "insert.table".
[[nodiscard]] Dialog insert_table_dialog_open();
bool insert_table_dialog_body(AppState& state, Dialog& dialog);

// The most the dialog's counts allow, as the table command does.
inline constexpr std::uint32_t kInsertTableMaxRows = 1000;
inline constexpr std::uint32_t kInsertTableMaxColumns = 63;

}
