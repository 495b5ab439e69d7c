#pragma once

// Every path the revision store and the backup copies touch goes through these: no parent
// references and no symbolic links at any level (so nothing planted in or above a root leads out
// of it), reads bounded to regular files, and writes that replace a file in one step.

#include "docstore/store_error.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docstore {

// Bounds of what the store reads.
inline constexpr std::uint64_t kManifestLimit = 4'194'304;
inline constexpr std::uint64_t kObjectFileLimit = 269'484'032;  // a revision's bound and 1 MiB of slack
inline constexpr std::uint64_t kRevisionLimit = 268'435'456;
inline constexpr std::uint64_t kBackupSourceLimit = 268'435'456;

// "parent traversal is forbidden", "symbolic links are forbidden", or the system's error.
[[nodiscard]] Result<void> check_store_path(std::string_view path);
// The rule, the absolute form ("." and repeated separators dropped, links not resolved), the rule again.
[[nodiscard]] Result<std::string> absolute_store_path(std::string_view path);
// The folder and its missing parents, owner-only; "store component is not a directory".
[[nodiscard]] Result<void> ensure_store_folder(std::string_view path);
// The whole regular file of at most `limit` bytes; "file exceeds its bound" otherwise.
[[nodiscard]] Result<std::vector<std::uint8_t>> read_bounded(std::string_view path, std::uint64_t limit);
// The target holds exactly the bytes (owner-only), or is untouched; "missing parent" for a target
// without a folder.
[[nodiscard]] Result<void> write_atomically(std::string_view target, std::span<const std::uint8_t> bytes);

// The folder part and the last component of a path ("" and the path itself for a bare name).
[[nodiscard]] std::string parent_of(std::string_view path);
[[nodiscard]] std::string file_name_of(std::string_view path);
[[nodiscard]] std::string join(std::string_view folder, std::string_view name);

}
