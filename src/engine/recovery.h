#pragma once

// Recovery snapshot files: writing one (into a temporary file, checked by reading it back, then
// renamed over its final name) and reading one back with the checks every reader of the recovery
// folder applies. A snapshot is one compact JSON object: format version, what names the copy, its
// generation and the whole document.

#include "doc/document.h"
#include "jsonform/document_json.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace calvera::engine {

// The largest snapshot file, also the budget of one snapshot write.
inline constexpr std::uint64_t kRecoverySnapshotLimit = 268'435'456;
inline constexpr std::uint32_t kRecoveryFormatVersion = 1;

// Whether `id` is a recovery id: exactly 32 hexadecimal digits, either case.
[[nodiscard]] bool is_recovery_id(std::string_view id);

// The snapshot in the file at `path`, or the reason it is refused: "not a regular recovery file,
// or it exceeds 256 MiB", "not a regular recovery file", the reading error with its line and
// column, "unsupported recovery file" (another version, or an id that is no recovery id), or
// the system's text for a failing file.
[[nodiscard]] tl::expected<jsonform::Snapshot, std::string> read_recovery_file(const std::string& path);

// Writes the snapshot to `temp_path` (created anew, readable by the owner only), at most `budget`
// bytes ("recovery snapshot or folder size limit exceeded" beyond), forces it to disk, reads it
// back and compares the document ("recovery format did not preserve the full document"), then
// renames it over `final_path` and forces the folder. On failure the temporary file is removed
// and nothing is renamed.
[[nodiscard]] tl::expected<void, std::string> write_recovery_snapshot(const jsonform::RecoveryInfo& info,
                                                                      std::uint64_t generation,
                                                                      const doc::Document& document,
                                                                      const std::string& temp_path,
                                                                      const std::string& final_path,
                                                                      std::uint64_t budget = kRecoverySnapshotLimit);

}
