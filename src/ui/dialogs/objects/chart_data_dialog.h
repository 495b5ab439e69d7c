#pragma once

// The chart's Edit Data dialog: a table of the selected chart's data, one row per category and one
// column per series, each cell a field. Rows and series can be added and removed; OK stores the
// table with one "chart.editData". Its JSON form:
//   categories  the category names, in order
//   series      [{"name", "values": [text]}]: each value as typed, empty for a missing point

#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

// None unless a chart this program made is selected.
[[nodiscard]] std::optional<Dialog> chart_data_dialog_open(AppState& state);
// The parameters of "chart.editData", or the message that refuses a value that is no number.
struct ChartDataParams {
    std::optional<json::Value> params;
    std::string message;  // English, filled in
};
[[nodiscard]] ChartDataParams chart_data_params(const json::Value& form);
// The table grows and shrinks by whole rows and series; the last row or series is never removed.
void chart_data_add_category(json::Value& form);
void chart_data_add_series(json::Value& form);
void chart_data_remove_category(json::Value& form, std::size_t row);
void chart_data_remove_series(json::Value& form, std::size_t series);

bool chart_data_dialog_body(AppState& state, Dialog& dialog);

}
