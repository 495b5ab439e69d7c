#pragma once

// The table commands: structure edits, formatting, sizes and properties, sort, quick tables,
// conversion between tables and text, the formula command, table insertion and cell margins.

#include "doc/document.h"
#include "doc/table.h"
#include "engine/command_error.h"
#include "engine/command_spec.h"
#include "json/value.h"

#include <span>
#include <vector>

namespace calvera::engine {

struct Session;

// Used by the table edge buttons too: rows like the caret's (as many as the selection covers) above
// or below it; one grid column left or right of the caret cell.
[[nodiscard]] Result<json::Value> insert_table_rows(Session& session, bool below);
[[nodiscard]] Result<json::Value> insert_table_column(Session& session, bool right);

// The page text width of the caret's section, at least 18 pt.
[[nodiscard]] float available_width_at_caret(const Session& session);

// The content widths fitting to contents needs: a minimum and a maximum per grid column.
struct ColumnMeasure {
    float min = 0;
    float max = 0;
};
// Measures a table on its own; the page layout installs one. Until then fitting to contents is not
// available.
using TableMeasureFn = std::vector<ColumnMeasure> (*)(const doc::Document&, const doc::Table&);
void set_table_measure(TableMeasureFn measure);
// All maxima when they fit, all minima when the minima fill the target, else each minimum plus a
// share of the room left in proportion to (maximum - minimum).
[[nodiscard]] std::vector<float> fit_column_widths(const std::vector<ColumnMeasure>& columns, float target);

// "table.insertRowAbove" … "table.quick", in the command table's order.
[[nodiscard]] std::span<const CommandSpec> table_commands();
// "insert.table".
[[nodiscard]] std::span<const CommandSpec> insert_table_commands();
// "table.cellMargins" and "table.borderPainter".
[[nodiscard]] std::span<const CommandSpec> table_tools_commands();

}
