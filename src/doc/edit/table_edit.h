#pragma once

// Building tables and cells, and the grid edits the table commands are made of. A grid column is a
// position in the table's `grid`; a cell covers `span` consecutive grid columns, where a span of 0
// counts as 1 and one above 63 as 63 (the effective span). Every edit works on the table in place
// and reports nothing: a call whose indices do not fit the table changes nothing. Cells keep
// sharing their blocks with other copies of the document; an edit only moves the handles.

#include "doc/block.h"
#include "doc/content_control.h"
#include "doc/table.h"

#include <cstddef>
#include <cstdint>

namespace calvera::doc {

inline constexpr std::size_t kMaxGridColumns = 63;
inline constexpr std::size_t kMaxTableRows = 32767;
inline constexpr float kMinNewColumnWidth = 6;  // points
inline constexpr float kDefaultColumnWidth = 72;  // points

// 1 for 0, 63 above 63.
[[nodiscard]] std::uint32_t effective_span(const CellProps& props);

// `rows` and `columns` of 0 count as 1; at most 32767 rows and 63 columns. `width` (points) is
// shared out evenly, at least 6 pt a column.
[[nodiscard]] Table new_table(std::size_t rows, std::size_t columns, float width);
// One new empty paragraph, default properties, no controls.
[[nodiscard]] Cell new_cell();

// Whether the cells of the row reach past the grid column; false for a missing or empty row.
[[nodiscard]] bool row_covers_column(const Table& table, std::size_t row, std::size_t column);
// The grid column where cell `cell` of the row starts (the end of the row's cells when `cell` is
// past them); 0 for a missing row.
[[nodiscard]] std::size_t cell_grid_column(const Table& table, std::size_t row, std::size_t cell);

// A new column as wide as the one at `column` (72 pt in an empty grid), inserted at `column` (the end
// when past it); rows gain a cell at a cell boundary and widen the cell it falls into otherwise.
// Nothing happens to a grid of 63 columns.
void insert_grid_column(Table& table, std::size_t column);
// Each row narrows or loses the cell over the column; rows left without cells go. The last column
// of a table is never deleted.
void delete_grid_column(Table& table, std::size_t column);
// A row shaped like row `template_row` (the last one when past it) with new empty cells, inserted
// at `position` (the end when past it). It continues a vertical merge that passes through it but
// starts none.
void insert_row(Table& table, std::size_t position, std::size_t template_row);
// Removes the row (nothing happens past the rows) without leaving a vertical merge that starts in it
// headless: the cell below that continues it becomes the merge's start. The row's content goes with
// it, the merge's content too when the row held it, so that accepting a tracked row deletion gives
// what deleting the row untracked gives; the new start keeps its own blocks.
void remove_row(Table& table, std::size_t row);
// Settles the vertical merges across the edge above row `row` after the rows around it changed: a
// continuing cell with nothing above to continue starts the merge, or is a plain cell when nothing
// below continues it either; a starting cell just above that nothing continues is a plain cell.
void mend_vertical_merges_at(Table& table, std::size_t row);
// Every edge between rows mended as above, for an edit that moved cells or rows anywhere in the table.
void mend_all_vertical_merges(Table& table);
// Whether a cell of the row continues a vertical merge that a cell of the row above takes part in:
// the two rows then belong together, as moving one without the other would cut the merge.
[[nodiscard]] bool row_continues_merge(const Table& table, std::size_t row);
// Cells first+1 .. last join cell `first`: their spans and blocks go to it, their properties go.
void merge_cells_in_row(Table& table, std::size_t row, std::size_t first, std::size_t last);
// Merges the rectangle of rows first_row .. last_row and grid columns first_column .. last_column
// into its top-left cell: each row's cells over the columns become one, vertically merged over the
// rows, and the content of the rows below moves into the top cell.
void merge_cells(Table& table, std::size_t first_row, std::size_t last_row, std::size_t first_column,
                 std::size_t last_column);
// Splits the cell into `parts` cells of about equal width (0 counts as 1, above 63 as 63). A cell
// that covers fewer grid columns than parts has its grid columns split, and the cells of the other
// rows over a split column widen to keep their look.
void split_cell(Table& table, std::size_t row, std::size_t cell, std::size_t parts);

// A new control of the kind: every text, list and flag empty except the placeholder text the kind
// shows.
[[nodiscard]] ContentControl new_content_control(ControlKind kind);

}
