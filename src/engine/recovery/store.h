#pragma once

// The recovery worker's view of the recovery folder: which records exist, which of them this session
// holds, and the operations the worker runs one at a time (scan, save a new generation, read a copy,
// discard a record). The folder stays bounded: 128 records, 16 snapshot files per record, 2 GiB of
// snapshot files in all and 256 MiB per file.

#include "engine/recovery/snapshot_file.h"
#include "jsonform/document_json.h"

#include <tl/expected.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct RecoveryEntry {
    jsonform::RecoveryInfo info;
    std::string path;  // the snapshot file that stands for the record
};

// One per worker thread; it never leaves that thread.
struct RecoveryStore {
    std::string folder;
    // An empty record this old is left over from a save that never finished, and is removed.
    std::chrono::seconds empty_grace{120};
    std::map<std::string, RecoveryEntry> records;
    std::map<std::string, RecordLock> held;
};

template <typename T>
using RecoveryResult = tl::expected<T, std::string>;

// Creates the folder with its parents (owner-only); the system's text when it cannot.
[[nodiscard]] RecoveryResult<RecoveryStore> open_recovery_store(const std::string& folder);
// Rebuilds the records map from the folder; the old map stays when the scan fails. Answers the
// warning "Some recovery files could not be read. Earlier valid copies are listed when available."
// when the newest snapshot of some record was unreadable or mismatched.
[[nodiscard]] RecoveryResult<std::optional<std::string>> scan_recovery_records(RecoveryStore& store);
// Writes the snapshot as the next generation of the record its info names (creating the record),
// and prunes the record's older files. The snapshot's own generation is ignored.
[[nodiscard]] RecoveryResult<void> save_recovery_snapshot(RecoveryStore& store, const jsonform::Snapshot& snapshot);
// The listed copy of `id`; the record stays held by this session afterwards.
[[nodiscard]] RecoveryResult<jsonform::Snapshot> read_recovery_copy(RecoveryStore& store, std::string_view id);
[[nodiscard]] RecoveryResult<void> discard_recovery_record(RecoveryStore& store, std::string_view id);
[[nodiscard]] RecoveryResult<void> hold_recovery_record(RecoveryStore& store, std::string_view id);
// Lets a held record go again, for a copy that was only looked at.
void release_recovery_record(RecoveryStore& store, std::string_view id);
[[nodiscard]] bool holds_recovery_record(const RecoveryStore& store, std::string_view id);
// Newest first (by `savedAt`), ties by id.
[[nodiscard]] std::vector<jsonform::RecoveryInfo> recovery_document_list(const RecoveryStore& store);

// The record folders of the recovery folder, in directory order ("recovery folder has too many records").
[[nodiscard]] RecoveryResult<std::vector<std::string>> list_record_folders(const std::string& folder);
// The snapshot files of one record, highest generation first ("recovery record has too many generations").
[[nodiscard]] RecoveryResult<std::vector<std::string>> list_record_generations(const std::string& record_folder);

}
