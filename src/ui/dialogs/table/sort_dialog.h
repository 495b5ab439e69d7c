#pragma once

// The Sort dialog of the table at the caret: the column to sort by (named by the texts of the
// table's first row), ascending or descending, and whether the first row is a header row that
// stays in place. OK runs one "table.sort". Its JSON form:
//   column_names  the texts of the first row's cells, in order
//   column        the index of the sort column
//   descending    the direction
//   header        the first row is a header row

#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

// None outside a table or in a table without rows.
[[nodiscard]] std::optional<Dialog> sort_dialog_open(AppState& state);
// The name shown for a column: its first-row text, or "Column n" (translated) when that is empty
// or the column has no name at all.
[[nodiscard]] std::string sort_column_name(const json::Value& form, std::uint64_t column);
[[nodiscard]] json::Value sort_params(const json::Value& form);
bool sort_dialog_body(AppState& state, Dialog& dialog);

}
