#pragma once

// The two services beside the revision store: the list of every root that has been used, so that
// revisions left under an earlier location stay reachable, and the one plain backup copy of a
// document's file that a save makes of what it is about to overwrite.

#include "docstore/store_error.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docstore {

struct BackupSettings {
    bool backupEnabled = false;
    std::string backupSuffix = ".bak";
    std::optional<std::string> backupFolder;  // none: beside the document
};

// Appends `root` unless a path with the same components is there ("/a//b/" equals "/a/b").
void remember_store_root(std::vector<std::string>& known_roots, std::string_view root);
// Copies the file at `document` (when it exists) to its backup path: "backup suffix must be a short
// file-name suffix", "missing backup folder", "missing file name", "backup cannot replace its source".
[[nodiscard]] Result<void> write_backup_copy(const BackupSettings& settings, std::string_view document);

}
