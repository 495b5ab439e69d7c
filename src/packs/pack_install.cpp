/*
 * Installs, finds and removes packs, each a folder under its own name in one packs folder. Both
 * installers check the request, take the pack's lock file, build the new content in a hidden
 * staging folder beside the target and swap it in as the last step, so a failure before the swap
 * leaves the installed pack untouched. Removal takes the same lock, so it cannot overlap an
 * installation of that pack. The job registry runs installations on their own threads and shares
 * progress, cancellation and result with the interface through atomics.
 */
#include "packs/pack_install.h"

#include "base/files.h"
#include "base/sha256.h"
#include "base/thread.h"
#include "packs/portable_path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace calvera::packs {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPackNameBytes = 64;

// The pin is later compared with the computed digest as text, so upper-case digits are refused
// here, before a lock or a download is spent on them.
bool is_hex_digest(std::string_view digest)
{
    return digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// False for a symbolic link even when it leads to a folder, since lstat looks at the link itself;
// false also when nothing is there.
bool is_real_folder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A dangling link counts as existing, so the swap will not mistake its name for a free one.
bool exists_no_follow(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A missing path is no error, and a link is removed without touching what it leads to. Callers
// that need the name free find out from the mkdir that follows.
void remove_quietly(const std::string& path)
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Pack "ocr-de" with ".partial" gives ".ocr-de.partial". A valid pack name cannot begin with a
// dot, so these working names never clash with an installed pack, and lying in the same folder
// they can be renamed onto the target.
std::string hidden(const std::string& packs, std::string_view name, std::string_view suffix)
{
    return packs + "/." + std::string(name) + std::string(suffix);
}

// Puts `staging` under `target`'s name. One exchange of the two names where a pack stands already,
// so that a crash leaves the old pack or the new one under the name and never neither; where the
// file system cannot exchange, the old pack moves aside first and comes back if the second
// rename fails.
PackOutcome swap_into_place(const std::string& staging, const std::string& target, const std::string& aside)
{
    if (!exists_no_follow(target))
        return ::rename(staging.c_str(), target.c_str()) == 0 ? PackOutcome::Done : PackOutcome::Storage;
    // A plain file or a link under the pack's name is not ours to replace.
    if (!is_real_folder(target))
        return PackOutcome::Storage;
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return PackOutcome::Done;  // the old pack now stands under the staging name
    // Only the errors that mean "exchange not supported here" lead on to the two renames; any
    // other, such as a refused permission, ends the attempt with both folders where they were.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return PackOutcome::Storage;
    // From here until the next rename nothing stands under the target name, which is why the
    // exchange is tried first.
    if (::rename(target.c_str(), aside.c_str()) != 0)
        return PackOutcome::Storage;
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        (void)::rename(aside.c_str(), target.c_str());
        return PackOutcome::Storage;
    }
    return PackOutcome::Done;
}

}

// Also guards the file names of pinned packs. Without '/' and without a leading dot, a name can
// neither descend into another folder nor be "..", so callers may append it to a path directly.
bool is_valid_pack_name(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxPackNameBytes && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.';
           });
}

// An empty path means nothing is held. Clearing it makes a second release harmless; otherwise that
// could delete a lock another process has since made.
void PackLock::release()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
}

std::variant<PackLock, PackOutcome> acquire_pack_lock(const std::string& path)
{
    // Three answers: 0 when the file was made, an errno when it could not be, and empty when it
    // already exists, which is the only case that goes on to the staleness check.
    const auto create = [&]() -> std::optional<int> {
        // O_EXCL lets just one of several competing processes create the file. The descriptor is
        // closed at once because the lock is the file's existence, not an open handle.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return 0;
        }
        return errno == EEXIST ? std::optional<int>{} : std::optional<int>{errno};
    };
    if (const auto made = create()) {
        if (*made == 0)
            return PackLock(path);
        return PackOutcome::Storage;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return PackOutcome::Busy;
    // With the limit at 3600 seconds, a lock exactly 3600 seconds old is still Busy and one of
    // 3601 is taken over.
    const std::time_t now = std::time(nullptr);
    // A time in the future may be another machine's clock on a shared folder: not proof of death.
    if (st.st_mtime > now || now - st.st_mtime <= kStalePackLockSeconds)
        return PackOutcome::Busy;
    if (::unlink(path.c_str()) != 0)
        return PackOutcome::Busy;
    // Another process may have made the file since the unlink; the exclusive create then fails and
    // the answer is Busy.
    if (const auto made = create()) {
        if (*made == 0)
            return PackLock(path);
        return PackOutcome::Storage;
    }
    return PackOutcome::Busy;
}

PackOutcome install_archive_pack(const HttpClient& client, const ArchivePack& pack, const std::string& packs,
                                 DownloadControl& control)
{
    if (!is_valid_pack_name(pack.name) || !is_hex_digest(pack.archive.sha256) || pack.archive.size == 0 ||
        pack.archive.size > kMaxPackArchiveBytes)
        return PackOutcome::NotAvailable;
    if (!is_allowed_download_address(client, pack.archive.url))
        return PackOutcome::AddressNotAllowed;
    // Checked before create_directories, which would follow a link on the way. Parts that do not
    // exist yet pass and are created next.
    if (!is_real_folder_chain(packs))
        return PackOutcome::Storage;
    std::error_code ec;
    fs::create_directories(packs, ec);
    if (ec || !is_real_folder(packs))
        return PackOutcome::Storage;

    // Must stay declared before `cleanup`: destructors run in reverse order, so the working files
    // are deleted while the lock is still held.
    auto locked = acquire_pack_lock(hidden(packs, pack.name, ".lock"));
    if (auto* refused = std::get_if<PackOutcome>(&locked))
        return *refused;
    const std::string pid = std::to_string(::getpid());
    const std::string staging = hidden(packs, pack.name, ".partial");
    const std::string archive = hidden(packs, pack.name, ".archive");
    const std::string aside = hidden(packs, pack.name, ".old-" + pid);
    // Leftovers of a run that died holding this lock go first; the lock makes them ours.
    remove_quietly(staging);
    remove_quietly(archive);
    remove_quietly(aside);
    // Runs on every return below. After a successful exchange the staging name holds the old pack,
    // so this is also what deletes the replaced version.
    struct Cleanup {
        std::string a, b, c;
        ~Cleanup()
        {
            remove_quietly(a);
            remove_quietly(b);
            remove_quietly(c);
        }
    } cleanup{staging, archive, aside};

    // Fails if a leftover could not be removed, so unpacking always starts in an empty folder.
    if (::mkdir(staging.c_str(), 0777) != 0)
        return PackOutcome::Storage;
    // The archive lies beside the staging folder, not in it, so it never becomes part of the
    // installed pack.
    if (const auto got = download_pinned(client, pack.archive, archive, control); got != PackOutcome::Done)
        return got;
    if (control.cancel.load())
        return PackOutcome::Cancelled;
    const auto bytes = base::read_file_limited(archive, pack.archive.size, "pack archive");
    if (!bytes)
        return PackOutcome::Storage;
    // The digest was checked as the bytes arrived; the file read back must still be them.
    if (bytes->size() != pack.archive.size || base::sha256_hex(*bytes) != pack.archive.sha256)
        return PackOutcome::Integrity;
    if (const auto unpacked = unpack_archive(*bytes, staging, pack.limits); !unpacked)
        return unpacked.error().refusal == ArchiveRefusal::Storage ? PackOutcome::Storage : PackOutcome::Integrity;
    // The last point at which a cancel counts; once the swap begins, the installation goes through
    // or fails by itself.
    if (control.cancel.load())
        return PackOutcome::Cancelled;
    return swap_into_place(staging, packs + "/" + pack.name, aside);
}

PackOutcome remove_installed_pack(const std::string& packs, std::string_view name,
                                  const std::function<void()>& before_move)
{
    if (!is_valid_pack_name(name))
        return PackOutcome::NotAvailable;
    const std::string target = packs + "/" + std::string(name);
    // Answered before the lock is taken, so `before_move` does not run when there is nothing to
    // remove.
    if (!exists_no_follow(target))
        return PackOutcome::Done;
    if (!is_real_folder_chain(packs) || !is_real_folder(target))
        return PackOutcome::Storage;
    auto locked = acquire_pack_lock(hidden(packs, name, ".lock"));
    if (auto* refused = std::get_if<PackOutcome>(&locked))
        return *refused;
    if (before_move)
        before_move();
    const std::string removing = hidden(packs, name, ".removing-" + std::to_string(::getpid()));
    if (::rename(target.c_str(), removing.c_str()) != 0)
        return PackOutcome::Storage;
    // The pack's name is already free, so a failure to delete the renamed folder does not change
    // the answer.
    remove_quietly(removing);
    return PackOutcome::Done;
}

PackOutcome install_pinned_pack(const HttpClient& client, const PinnedPack& pack, const std::string& packs,
                                DownloadControl& control,
                                const std::function<PackOutcome(const std::string& staging)>& complete)
{
    // Narrower than is_valid_pack_name: no '_' and no '.'.
    const auto locale_ok = [](std::string_view n) {
        return !n.empty() && n.size() <= kMaxPinnedPackNameBytes && std::all_of(n.begin(), n.end(), [](char c) {
                   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
               });
    };
    const auto any_case_hex = [](std::string_view d) {
        return d.size() == 64 && std::all_of(d.begin(), d.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
               });
    };
    if (!locale_ok(pack.name) || pack.files.empty())
        return PackOutcome::NotAvailable;
    std::uint64_t total = 0;
    // `total` never exceeds the pack limit, so the subtraction cannot wrap, whereas a sum of
    // untested sizes could. Two files of 64 MiB use up the 128 MiB, and a third then passes only
    // with size 0.
    for (const auto& f : pack.files) {
        if (f.name.size() > kMaxPinnedFileNameBytes || !is_valid_pack_name(f.name) || f.size > kMaxPinnedFileBytes ||
            !any_case_hex(f.sha256) || f.size > kMaxPinnedPackBytes - total)
            return PackOutcome::NotAvailable;
        total += f.size;
    }
    std::error_code ec;
    fs::create_directories(packs, ec);
    if (ec || !is_real_folder_chain(packs) || !is_real_folder(packs))
        return PackOutcome::Storage;
    auto locked = acquire_pack_lock(hidden(packs, pack.name, ".lock"));
    if (auto* refused = std::get_if<PackOutcome>(&locked))
        return *refused;
    const std::string staging = hidden(packs, pack.name, ".partial");
    const std::string aside = hidden(packs, pack.name, ".old-" + std::to_string(::getpid()));
    remove_quietly(staging);
    remove_quietly(aside);
    struct Cleanup {
        std::string a, b;
        ~Cleanup()
        {
            remove_quietly(a);
            remove_quietly(b);
        }
    } cleanup{staging, aside};
    if (::mkdir(staging.c_str(), 0777) != 0)
        return PackOutcome::Storage;
    // Reset once for the whole pack, not per file, so that progress runs across all its files.
    control.done.store(0);
    for (const auto& f : pack.files) {
        const PinnedFile pin{pack.root + "/" + pack.name + "/" + f.name, f.sha256, f.size};
        if (!is_allowed_download_address(client, pin.url))
            return PackOutcome::AddressNotAllowed;
        if (const auto got = download_pinned(client, pin, staging + "/" + f.name, control); got != PackOutcome::Done)
            return got;
    }
    if (control.cancel.load())
        return PackOutcome::Cancelled;
    // Runs while the folder still has its staging name: if it answers anything but Done, the
    // staged files are dropped and the installed pack stays as it was.
    if (complete)
        if (const auto got = complete(staging); got != PackOutcome::Done)
            return got;
    return swap_into_place(staging, packs + "/" + pack.name, aside);
}

std::optional<std::string> installed_pack_folder(const std::string& packs, std::string_view name)
{
    if (!is_valid_pack_name(name))
        return std::nullopt;
    const std::string folder = packs + "/" + std::string(name);
    if (!is_real_folder_chain(packs) || !is_real_folder(folder))
        return std::nullopt;
    return folder;
}

// Held by both the map and the job's thread, so it outlives its removal from the map. The atomics
// let the thread report without taking m_mutex. `outcome` means something only once `state` has
// left Running.
struct PackJobs::Job {
    DownloadControl control;
    std::atomic<std::uint64_t> total{0};
    std::atomic<PackJobState> state{PackJobState::Running};
    std::atomic<PackOutcome> outcome{PackOutcome::Done};
};

PackOutcome PackJobs::start(std::string name, std::uint64_t total, std::function<PackOutcome(DownloadControl&)> install,
                            std::function<void(PackOutcome)> after)
{
    std::shared_ptr<Job> job;
    {
        std::lock_guard lock(m_mutex);
        // A new name gets an empty pointer here, filled before the mutex is released, so cancel
        // and status never meet a null job.
        auto& slot = m_jobs[name];
        if (slot && slot->state.load() == PackJobState::Running)
            return PackOutcome::Busy;
        // A fresh Job rather than a reused one, so an earlier cancel request or byte count does
        // not carry over.
        slot = std::make_shared<Job>();
        job = slot;
    }
    job->total.store(total);
    const bool started = base::spawn_thread(
        "calvera-pack-" + name, [install = std::move(install), after = std::move(after), job] {
            // `after` runs before the state changes, so whoever sees the job finished can rely on
            // its work being done.
            const PackOutcome got = install(job->control);
            if (after)
                after(got);
            // Stored before `state`: a reader that sees a finished state then also sees the final
            // outcome.
            job->outcome.store(got);
            job->state.store(got == PackOutcome::Done ? PackJobState::Succeeded : PackJobState::Failed);
        });
    if (!started) {
        // No outcome was recorded: the interface shows a failed download.
        job->outcome.store(PackOutcome::Network);
        job->state.store(PackJobState::Failed);
        return PackOutcome::Storage;
    }
    return PackOutcome::Done;
}

PackOutcome PackJobs::start(const HttpClient& client, ArchivePack pack, std::string packs,
                            std::function<void(PackOutcome)> after)
{
    // Name and size are taken out first, because `pack` is moved into the closure within the same
    // call.
    std::string name = pack.name;
    const std::uint64_t total = pack.archive.size;
    return start(
        std::move(name), total,
        [client, pack = std::move(pack), packs = std::move(packs)](DownloadControl& control) {
            return install_archive_pack(client, pack, packs, control);
        },
        std::move(after));
}

// Only raises the flag; the job ends when the installation next looks at it. An unknown name is
// ignored.
void PackJobs::cancel(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_jobs.find(std::string(name)); it != m_jobs.end())
        it->second->control.cancel.store(true);
}

std::optional<PackJobStatus> PackJobs::status(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_jobs.find(std::string(name));
    if (it == m_jobs.end())
        return std::nullopt;
    // Braced initialisers are evaluated left to right, so `state` is read before `outcome`, the
    // reverse of the order in which the job's thread writes them.
    const Job& job = *it->second;
    return PackJobStatus{job.state.load(), job.outcome.load(), job.control.done.load(), job.total.load()};
}

// A running job is kept: dropping its entry would let start admit a second job of the same name
// beside it.
void PackJobs::clear(std::string_view name)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_jobs.find(std::string(name));
    if (it != m_jobs.end() && it->second->state.load() != PackJobState::Running)
        m_jobs.erase(it);
}

}
