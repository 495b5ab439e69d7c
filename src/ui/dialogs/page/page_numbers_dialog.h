#pragma once

// Format Page Numbers: the number format of the caret's section and whether its numbering restarts
// at a given number. A small form whose result is one command ("layout.pageNumberFormat"); its
// record is the form record the state report shows.

#include "ui/dialogs/dialog.h"
#include "ui/state/form_record.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kPageNumbersDialog = "pageNumberFormat";

// The formats the command takes, each shown by its first numbers, which read the same in every
// language; none for a shown text that is not one of them.
[[nodiscard]] std::optional<std::string_view> page_number_format_of_sample(std::string_view sample);

// The form for the caret's section: its format, and its start number when it restarts.
[[nodiscard]] Form page_numbers_form(const AppState& state);
[[nodiscard]] Dialog page_numbers_dialog_open(AppState& state);
bool page_numbers_dialog_body(AppState& state, Dialog& dialog);

}
