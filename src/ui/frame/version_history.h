#pragma once

// The version history's logic: the inventory of saved revisions the session scans for, the
// revision files made for each listed document, the rows the pane draws in their order, and the
// bookkeeping when the revision folder changes. The pane's drawing reads only what these give.

#include "base/chan.h"
#include "json/value.h"

#include <optional>

#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

// Runs "file.versions" with {"scan": true}: on success the revision files are made and the result
// becomes the held inventory; on failure the error goes to the status line and the inventory held
// before stays. True on success.
bool scan_version_history(AppState& state);
// For each listed document whose "root" and "fileId" are texts and "sequence" a whole number: the
// revision file of that revision, unless something is already at its path.
void ensure_revision_files(const json::Value& inventory);

struct HistoryRow {
    bool first_with_path = false;  // the first row drawn with this path
    std::string path;              // "" when the inventory gives none
    const json::Value* document = nullptr;  // into the inventory
};
// The rows in drawing order: documents whose file is gone first, each group in scan order; with
// `only_orphans`, only those.
[[nodiscard]] std::vector<HistoryRow> version_history_rows(const json::Value& inventory, bool only_orphans);
// The inventory's error lines, each a text, untranslated.
[[nodiscard]] std::vector<std::string> version_history_errors(const json::Value& inventory);

// Before the revision folder changes: the folder in effect now joins the known store folders (when
// something is there), and the inventory is dropped so that the next drawing scans again.
void remember_history_folder(AppState& state);
// The folder picker the revision and backup folder rows start: one message, a folder or none when
// the picker was cancelled; `backup` says which folder it is for.
struct HistoryFolderPicker {
    base::chan::Receiver<std::optional<std::string>> receiver;
    bool backup = false;
};
// Once per frame: takes over the folder the picker chose (the revision folder in effect before is
// remembered first, and "Store revisions beside each file" goes off), and shows once, in the
// status line, a failure to record a saved revision.
void pump_history_messages(AppState& state);

}
