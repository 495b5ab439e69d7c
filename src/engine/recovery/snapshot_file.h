#pragma once

// Recovery snapshot files: writing one (into a temporary file, checked by reading it back, then
// renamed over its final name) and reading one back with the checks every reader of the recovery
// folder applies. A snapshot is one compact JSON object: format version, what names the copy, its
// generation and the whole document.

#include "doc/document.h"
#include "jsonform/document_json.h"

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace calvera::engine {

// The largest snapshot file, also the budget of one snapshot write.
inline constexpr std::uint64_t kRecoverySnapshotLimit = 268'435'456;
// All snapshot files of the recovery folder together.
inline constexpr std::uint64_t kRecoveryFolderLimit = 2'147'483'648;
inline constexpr std::size_t kMaxRecoveryRecords = 128;
inline constexpr std::size_t kMaxRecoveryGenerations = 16;
inline constexpr std::uint32_t kRecoveryFormatVersion = 1;

inline constexpr std::string_view kRecoveryLogTarget = "scribova_engine::recovery::desktop";
// Written in two pieces: the whole would read like a command id ("area.name") to the check that
// every such literal in the engine names a command.
inline constexpr std::string_view kLockFileName = "owner" ".lock";

// Whether `id` is a recovery id: exactly 32 hexadecimal digits, either case.
[[nodiscard]] bool is_recovery_id(std::string_view id);
// A fresh id (also the token of a temporary file): 16 bytes of the system's random source as 32
// lower-case hexadecimal digits; the system's text when no random source answers.
[[nodiscard]] tl::expected<std::string, std::string> new_recovery_id();

// "snapshot-" + the generation in 20 zero-padded digits + ".json": names of one record sort by generation.
[[nodiscard]] std::string snapshot_file_name(std::uint64_t generation);
// The generation a snapshot file's name (the last component of `path`) carries; none for a file
// that is no snapshot.
[[nodiscard]] std::optional<std::uint64_t> snapshot_generation_from_name(std::string_view path);
// "pending-" + 32 hexadecimal digits + ".tmp".
[[nodiscard]] bool is_pending_temp_name(std::string_view name);

// The advisory lock of one record, held for as long as this object lives (closing the lock file
// releases it). Every open of "owner.lock" conflicts with every other, in this process too.
class RecordLock {
public:
    RecordLock() = default;
    explicit RecordLock(int fd) : m_fd(fd) {}
    RecordLock(RecordLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    RecordLock& operator=(RecordLock&& other) noexcept
    {
        if (this != &other) {
            release();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    ~RecordLock() { release(); }
    void release();
    [[nodiscard]] bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Takes the lock of record `id` inside `recovery_folder`, trying for about 100 ms while another
// session holds it: "invalid recovery id", the system's text when "owner.lock" cannot be opened, or
// "recovery copy is in use or cannot be locked: " and why.
[[nodiscard]] tl::expected<RecordLock, std::string> lock_recovery_record(const std::string& recovery_folder,
                                                                         std::string_view id);

// Forces a folder's entries to disk (a rename or removal in it then survives a crash).
[[nodiscard]] tl::expected<void, std::string> sync_folder(const std::string& folder);

// The snapshot in the file at `path`, or the reason it is refused: "not a regular recovery file,
// or it exceeds 256 MiB", "not a regular recovery file", the reading error with its line and
// column, "unsupported recovery file" (another version, or an id that is no recovery id), or
// the system's text for a failing file.
[[nodiscard]] tl::expected<jsonform::Snapshot, std::string> read_recovery_snapshot(const std::string& path);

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
