#pragma once

// The AutoCorrect dialog: which corrections run as you type, the replacement list, the
// abbreviations after which no capital is forced, and the names equations replace after a
// backslash. List edits reach the session at once through "tools.autocorrect"; the switches are
// sent together by OK, so Cancel drops them and keeps the list edits.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct AppState;

// The fourteen switches OK sends, in the order the command lists them.
inline constexpr std::array<std::string_view, 14> kAutoCorrectSwitches = {
    "replaceText", "twoInitialCaps", "capSentences", "capCells", "capDays", "capsLock", "smartQuotes",
    "fractions",   "ordinals",       "dashes",       "links",    "bullets", "numbering", "borderLines"};
// At most this many rows of the replacement list are shown.
inline constexpr std::size_t kMaxAutoCorrectRows = 500;

[[nodiscard]] Dialog autocorrect_dialog_open(AppState& state);

// The replacement rows whose lower-cased "from" starts with the filter (trimmed, lower-cased), at
// most kMaxAutoCorrectRows of them.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> autocorrect_rows(const AppState& state,
                                                                                std::string_view filter);
// The math names starting with the filter, once surrounding white space and leading backslashes
// are gone; letter case counts.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> math_name_rows(std::string_view filter);

bool autocorrect_dialog_body(AppState& state, Dialog& dialog);

}
