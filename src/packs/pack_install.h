#pragma once

// Installing a pack that ships as one pinned archive (OCR data, translation and diacritization
// models, proofing dictionaries, template categories): the archive downloaded through the guarded
// path of pack_download.h, unpacked into a staging folder with the bounds of pack_archive.h, and
// exchanged with the installed folder in one step, under a lock file that admits one operation per
// pack across processes. A consumer that looks the folder up again finds the new pack at once.

#include "packs/pack_archive.h"
#include "packs/pack_download.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace calvera::packs {

struct ArchivePack {
    std::string name;  // the installed folder's name in the packs folder
    PinnedFile archive;
    ArchiveLimits limits = kPackArchiveLimits;
};

// 1 to 64 bytes of ASCII letters, digits, '-', '_' and '.', not beginning with '.': a name that is
// one folder, never hidden, and the same on every file system.
[[nodiscard]] bool is_valid_pack_name(std::string_view name);

// The largest archive a pack may be: what the biggest model pack needs, with room.
inline constexpr std::uint64_t kMaxPackArchiveBytes = 512u << 20;

// A lock file older than this was left by a process that died holding it.
inline constexpr std::int64_t kStalePackLockSeconds = 3600;

// The lock is the file's existence: made by an exclusive create, deleted on release.
class PackLock {
public:
    PackLock() = default;
    explicit PackLock(std::string path) : m_path(std::move(path)) {}
    ~PackLock() { release(); }
    PackLock(PackLock&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    PackLock& operator=(PackLock&& other) noexcept
    {
        release();
        m_path = std::exchange(other.m_path, {});
        return *this;
    }
    PackLock(const PackLock&) = delete;
    PackLock& operator=(const PackLock&) = delete;
    void release();

private:
    std::string m_path;
};

// The lock, or Storage (the file cannot be made) or Busy (held, and not yet stale).
[[nodiscard]] std::variant<PackLock, PackOutcome> acquire_pack_lock(const std::string& path);

// NotAvailable for an invalid name or pin, AddressNotAllowed, Network, Storage, Integrity (the
// pin, or an archive refused by its bounds), Cancelled, Busy; Done once the new folder stands.
// Whatever the answer, no staging or download file is left, and the installed folder is the old
// one or the new one, whole.
[[nodiscard]] PackOutcome install_archive_pack(const HttpClient& client, const ArchivePack& pack,
                                               const std::string& packs_folder, DownloadControl& control);
// A pack of separately pinned files under one address ("root/name/file"), as proofing packs are
// served.
struct PinnedPackFile {
    std::string name;    // 1 to 64 bytes of ASCII letters, digits, '-', '.' and '_', not beginning with '.'
    std::string sha256;  // 64 hexadecimal digits; the download must give exactly this text in lower case
    std::uint64_t size = 0;
};
struct PinnedPack {
    std::string name;  // 1 to 16 bytes of ASCII letters, digits and '-' (a locale)
    std::string root;  // the service's address, without a trailing '/'
    std::vector<PinnedPackFile> files;
};
inline constexpr std::size_t kMaxPinnedPackNameBytes = 16;
inline constexpr std::size_t kMaxPinnedFileNameBytes = 64;
inline constexpr std::uint64_t kMaxPinnedFileBytes = 64u << 20;
inline constexpr std::uint64_t kMaxPinnedPackBytes = 128u << 20;

// Every file downloaded into the staging folder in catalogue order, checked against its pin as it
// arrives; then `complete` writes what the pack kind adds (its description) and verifies the
// staged folder, answering Done or its own outcome; then the folder takes the pack's name. Answers
// as install_archive_pack; `control.done` counts the bytes of all files.
[[nodiscard]] PackOutcome install_pinned_pack(const HttpClient& client, const PinnedPack& pack,
                                              const std::string& packs_folder, DownloadControl& control,
                                              const std::function<PackOutcome(const std::string& staging)>& complete);

// Done also when nothing is installed under the name. The folder is renamed aside before it is
// deleted, so that a consumer never sees part of it; `before_move` runs once the lock is held (a
// consumer letting go of the pack's files).
[[nodiscard]] PackOutcome remove_installed_pack(const std::string& packs_folder, std::string_view name,
                                                const std::function<void()>& before_move = {});

// The installed folder of a pack, when one is there: what consumers call each time they need the
// pack, so that an installation or removal takes effect without a restart.
[[nodiscard]] std::optional<std::string> installed_pack_folder(const std::string& packs_folder,
                                                               std::string_view name);

// The background jobs of pack installations, one per pack name: the interface starts, polls,
// cancels and clears them; each runs on its own thread "calvera-pack-" + name.
enum class PackJobState : std::uint8_t { Running = 1, Succeeded = 2, Failed = 3 };
struct PackJobStatus {
    PackJobState state = PackJobState::Running;
    PackOutcome outcome = PackOutcome::Done;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};

class PackJobs {
public:
    // Busy while a job of the name runs; Storage when no thread could start; Done once started.
    // `install` runs on the job's thread with the job's progress and cancel flag; `after` runs
    // there too once it ended (a consumer's cache reset). `total` is the bytes expected.
    [[nodiscard]] PackOutcome start(std::string name, std::uint64_t total,
                                    std::function<PackOutcome(DownloadControl&)> install,
                                    std::function<void(PackOutcome)> after = {});
    // The installation of an archive pack as a job.
    [[nodiscard]] PackOutcome start(const HttpClient& client, ArchivePack pack, std::string packs_folder,
                                    std::function<void(PackOutcome)> after = {});
    void cancel(std::string_view name);
    [[nodiscard]] std::optional<PackJobStatus> status(std::string_view name) const;
    void clear(std::string_view name);

private:
    struct Job;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, std::shared_ptr<Job>> m_jobs;
};

}
