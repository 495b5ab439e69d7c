#pragma once

// The version history on the File tab's "History" page: the saved revisions of every document the
// revision stores know, documents whose file is gone first, each revision with its date, size and
// "Restore". The inventory is scanned when the page first draws and on "Refresh". Records
// "history.onlyOrphans", "history.refresh" and "history.restore:<n>" (n counts the rows drawn).

#include "json/value.h"
#include "ui/filetab/file_tab_widgets.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::ui {

// "12 KB" and the like: bytes below 1024 as they are, then KB and MB with one decimal below ten.
[[nodiscard]] std::string revision_size_text(std::uint64_t bytes);

// A revision's date as the row shows it: seconds since 1970 in local time to the minute, or a
// date text to the minute; empty for anything else.
[[nodiscard]] std::string revision_date_text(const json::Value* date);

// The command that restores one row's revision: "file.versions" with its store, document and
// revision number; none when the row lacks any of them.
[[nodiscard]] std::optional<json::Value> restore_params(const json::Value& document);

void version_history_pane(filetab::PageArea& area);

}
