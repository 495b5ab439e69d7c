/*
 * Manages a folder of recovery copies, with one subfolder per id holding snapshot generations and
 * a lock file. The functions share a RecoveryStore: `held` has the locks this session owns,
 * `records` the copy listed for each id. A scan rebuilds `records`, a save updates it, and reading
 * a copy needs an id listed there. Saving, reading and discarding take the record's lock on the
 * way and keep it, while a scan borrows it. A save writes its new generation before it prunes old
 * ones, and a failed first save is undone through the ordinary discard.
 */
#include "engine/recovery/store.h"

#include "base/log.h"
#include "base/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

namespace calvera::engine {

namespace {

constexpr std::string_view kTooManyRecords = "recovery folder has too many records";
constexpr std::string_view kTooManyGenerations = "recovery record has too many generations";
constexpr std::string_view kFolderFull = "recovery folder is full; discard an older copy";
constexpr std::string_view kNotOwned = "recovery record is not owned by this session";
constexpr std::string_view kCannotPrune = "older recovery generations could not be pruned; keeping the last valid copy";
constexpr std::string_view kOverflow = "recovery generation overflow";
constexpr std::string_view kNoSuchCopy = "no such recovery copy";
constexpr std::string_view kInvalidId = "invalid recovery id";
constexpr std::string_view kUnexpectedEntry = "recovery folder contains an unexpected entry";
constexpr std::string_view kUnreadableWarning =
    "Some recovery files could not be read. Earlier valid copies are listed when available.";

tl::unexpected<std::string> fail(std::string_view text) { return tl::make_unexpected(std::string(text)); }
tl::unexpected<std::string> fail_errno(int error) { return tl::make_unexpected(std::string(std::strerror(error))); }

std::string join(const std::string& folder, std::string_view name) { return folder + "/" + std::string(name); }

std::string_view last_component(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Other also covers links and entries whose status cannot be read: the listings skip them, and a
// discard refuses a record that contains one.
enum class EntryType { Folder, File, Other };

// The entry's type from the directory, or from its own status (never through a link) when the file
// system does not say.
EntryType entry_type(const std::string& folder, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR:
        return EntryType::Folder;
    case DT_REG:
        return EntryType::File;
    case DT_UNKNOWN: {
        struct stat info {};
        if (::lstat(join(folder, entry.d_name).c_str(), &info) != 0)
            return EntryType::Other;
        if (S_ISDIR(info.st_mode))
            return EntryType::Folder;
        return S_ISREG(info.st_mode) ? EntryType::File : EntryType::Other;
    }
    default:
        return EntryType::Other;
    }
}

struct DirCloser {
    void operator()(DIR* dir) const noexcept { ::closedir(dir); }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

struct FolderEntry {
    std::string name;
    EntryType type;
};

RecoveryResult<std::vector<FolderEntry>> read_folder(const std::string& folder)
{
    Dir dir(::opendir(folder.c_str()));
    if (!dir)
        return fail_errno(errno);
    std::vector<FolderEntry> out;
    for (;;) {
        // A null from readdir means either the end or a failure, and only errno tells them apart.
        // It is cleared on each round because the status lookup for the previous entry may have
        // set it.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return fail_errno(errno);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The name is copied, since the next readdir may overwrite the entry.
        out.push_back({std::string(name), entry_type(folder, *entry)});
    }
    return out;
}

// Clears temporary files left by a write that was cut short. Both callers hold the record's lock,
// because a write in progress in another session uses the same kind of name.
RecoveryResult<void> remove_pending_files(const std::string& record)
{
    auto entries = read_folder(record);
    if (!entries)
        return tl::make_unexpected(std::move(entries).error());
    for (const FolderEntry& entry : *entries) {
        if (entry.type != EntryType::File || !is_pending_temp_name(entry.name))
            continue;
        if (::unlink(join(record, entry.name).c_str()) != 0 && errno != ENOENT)
            return fail_errno(errno);
    }
    return {};
}

// The sum of the sizes of every snapshot file of the folder, saturating rather than wrapping.
RecoveryResult<std::uint64_t> folder_total(const std::string& folder)
{
    // Counts the records of other sessions too, since the limit is for the folder as a whole.
    // Pending files are not generations and so are not counted.
    auto records = list_record_folders(folder);
    if (!records)
        return tl::make_unexpected(std::move(records).error());
    std::uint64_t total = 0;
    for (const std::string& record : *records) {
        auto files = list_record_generations(record);
        if (!files)
            return tl::make_unexpected(std::move(files).error());
        for (const std::string& file : *files) {
            struct stat info {};
            if (::lstat(file.c_str(), &info) != 0)
                return fail_errno(errno);
            const auto size = static_cast<std::uint64_t>(info.st_size);
            // Compared by subtraction, because total + size could already have wrapped.
            total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
        }
    }
    return total;
}

// With a grace of 60 seconds, a folder last changed at 1000 is old enough at 1060 but not at 1059.
bool older_than(const struct stat& info, std::chrono::seconds grace)
{
    const std::time_t now = std::time(nullptr);
    const std::time_t modified = info.st_mtim.tv_sec;
    // A time in the future is no age at all.
    return modified <= now && now - modified >= grace.count();
}

}

RecoveryResult<std::vector<std::string>> list_record_folders(const std::string& folder)
{
    auto entries = read_folder(folder);
    if (!entries)
        return tl::make_unexpected(std::move(entries).error());
    std::vector<std::string> out;
    for (const FolderEntry& entry : *entries) {
        // Entries that are no record are passed over without an error. Only a 129th record fails
        // the listing, and then no partial list is returned.
        if (entry.type != EntryType::Folder || !base::utf8::is_valid(entry.name) || !is_recovery_id(entry.name))
            continue;
        if (out.size() == kMaxRecoveryRecords)
            return fail(kTooManyRecords);
        out.push_back(join(folder, entry.name));
    }
    return out;
}

// Returns the paths highest generation first. Callers rely on that order: the scan stops at the
// first good file, and a save reads the highest number from the front.
RecoveryResult<std::vector<std::string>> list_record_generations(const std::string& record_folder)
{
    auto entries = read_folder(record_folder);
    if (!entries)
        return tl::make_unexpected(std::move(entries).error());
    std::vector<std::pair<std::uint64_t, std::string>> found;
    for (const FolderEntry& entry : *entries) {
        if (entry.type != EntryType::File || !base::utf8::is_valid(entry.name))
            continue;
        const auto generation = snapshot_generation_from_name(entry.name);
        if (!generation)
            continue;
        // Tested before adding, so 16 generations pass and the 17th fails the whole listing.
        if (found.size() == kMaxRecoveryGenerations)
            return fail(kTooManyGenerations);
        found.emplace_back(*generation, join(record_folder, entry.name));
    }
    // Two names can carry one number, such as "snapshot-5.json" and its zero-padded form; these
    // keep the order the directory gave.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    out.reserve(found.size());
    for (auto& [generation, path] : found)
        out.push_back(std::move(path));
    return out;
}

RecoveryResult<RecoveryStore> open_recovery_store(const std::string& folder)
{
    std::error_code error;
    // A folder that already exists is no error, so the permissions below are set on each opening
    // and not just on creation.
    std::filesystem::create_directories(folder, error);
    if (error)
        return tl::make_unexpected(error.message());
    // The copies are the user's unsaved text: nobody else may list or read them.
    if (::chmod(folder.c_str(), 0700) != 0)
        return fail_errno(errno);
    RecoveryStore store;
    store.folder = folder;
    return store;
}

bool holds_recovery_record(const RecoveryStore& store, std::string_view id)
{
    return store.held.find(std::string(id)) != store.held.end();
}

RecoveryResult<void> hold_recovery_record(RecoveryStore& store, std::string_view id)
{
    // Needed for more than speed: the lock conflicts with a second open in the same process, so
    // locking a held record again would use up the retries and fail.
    if (holds_recovery_record(store, id))
        return {};
    auto lock = lock_recovery_record(store.folder, id);
    if (!lock)
        return tl::make_unexpected(std::move(lock).error());
    store.held.emplace(std::string(id), std::move(*lock));
    return {};
}

// Erasing the entry destroys its lock, which closes the lock file. The copies stay on disk, where
// another session can then take the record.
void release_recovery_record(RecoveryStore& store, std::string_view id) { store.held.erase(std::string(id)); }

// Rebuilds the listing from disk. The optional text is a warning that accompanies a successful
// scan; a failure comes back as the error instead.
RecoveryResult<std::optional<std::string>> scan_recovery_records(RecoveryStore& store)
{
    auto folders = list_record_folders(store.folder);
    if (!folders)
        return tl::make_unexpected(std::move(folders).error());
    // Gathered aside and moved into the store at the end, so a scan that stops midway does not
    // leave a half-built listing there.
    std::map<std::string, RecoveryEntry> records;
    bool unreadable = false;
    for (const std::string& record : *folders) {
        const std::string id(last_component(record));
        // Locks a record this session does not hold just for its turn in the loop; the early
        // returns release it through the destructor.
        RecordLock borrowed;
        if (!holds_recovery_record(store, id)) {
            auto lock = lock_recovery_record(store.folder, id);
            if (!lock) {
                // Another session's live record is not ours to list.
                base::log::debug(kRecoveryLogTarget, "recovery: " + lock.error());
                continue;
            }
            borrowed = std::move(*lock);
        }
        if (auto removed = remove_pending_files(record); !removed)
            return tl::make_unexpected(std::move(removed).error());
        auto files = list_record_generations(record);
        if (!files)
            return tl::make_unexpected(std::move(files).error());
        // The first good file wins. With generation 5 damaged and 4 intact, 4 is listed and the
        // warning is raised; with 5 intact, 4 is not read at all.
        for (std::size_t i = 0; i < files->size(); ++i) {
            const std::string& path = (*files)[i];
            auto snapshot = read_recovery_snapshot(path);
            bool good = false;
            if (!snapshot) {
                base::log::warn(kRecoveryLogTarget, "recovery: unreadable " + path + ": " + snapshot.error());
            } else if (snapshot->info.id != id || snapshot_generation_from_name(path) != snapshot->generation) {
                base::log::warn(kRecoveryLogTarget, "recovery: mismatched record " + path);
            } else {
                good = true;
            }
            if (!good) {
                // Looking at the newest file is enough: an older one is tried only after the
                // newest failed and set the flag.
                if (i == 0)
                    unreadable = true;
                continue;
            }
            // Keeps what names the copy and its path, but not the document, which
            // read_recovery_copy loads again when it is wanted.
            records[id] = RecoveryEntry{std::move(snapshot->info), path};
            break;
        }
        // Has to come before the discard below, which opens the lock file anew and would be
        // refused by our own borrowed lock.
        borrowed.release();

        struct stat info {};
        // The grace period spares a folder that another session has just created and not yet
        // filled.
        if (::stat(record.c_str(), &info) == 0 && older_than(info, store.empty_grace)) {
            // Listed again because another session may have saved here once the borrowed lock was
            // gone.
            auto again = list_record_generations(record);
            if (!again)
                return tl::make_unexpected(std::move(again).error());
            if (again->empty()) {
                if (auto discarded = discard_recovery_record(store, id); !discarded)
                    base::log::warn(kRecoveryLogTarget, "recovery: cannot remove empty record: " + discarded.error());
                // Done even when the folder could not be removed: a record without files has
                // nothing to offer.
                records.erase(id);
            }
        }
    }
    store.records = std::move(records);
    if (unreadable)
        return std::optional<std::string>(std::string(kUnreadableWarning));
    return std::optional<std::string>();
}

namespace {

// Carries out a save and may stop at any step; save_recovery_snapshot clears up an empty record
// afterwards.
RecoveryResult<void> save_steps(RecoveryStore& store, const jsonform::Snapshot& snapshot)
{
    const std::string& id = snapshot.info.id;
    if (!is_recovery_id(id))
        return fail(kInvalidId);
    const std::string record = join(store.folder, id);
    struct stat info {};
    const bool exists = ::lstat(record.c_str(), &info) == 0;
    // An existing folder must already be held, through an earlier save or read, so a save does not
    // add to a record this session never took. A new folder is locked further down.
    if (exists && !holds_recovery_record(store, id))
        return fail(kNotOwned);
    if (!exists) {
        auto folders = list_record_folders(store.folder);
        if (!folders)
            return tl::make_unexpected(std::move(folders).error());
        // With 128 records present, one more would make later listings of the folder fail.
        if (folders->size() >= kMaxRecoveryRecords)
            return fail(kFolderFull);
        if (::mkdir(record.c_str(), 0700) != 0)
            return fail_errno(errno);
        if (auto synced = sync_folder(store.folder); !synced)
            return synced;
    }
    if (auto held = hold_recovery_record(store, id); !held)
        return held;
    auto files = list_record_generations(record);
    if (!files)
        return tl::make_unexpected(std::move(files).error());
    // At most 15 files may be present, so that the new one makes 16 and the listing after the
    // write stays within its limit.
    if (files->size() > kMaxRecoveryGenerations - 1)
        return fail(kCannotPrune);
    std::uint64_t generation = 1;
    // The number follows the highest name present, readable or not, so a damaged file's generation
    // is not used again.
    if (!files->empty()) {
        const std::uint64_t highest = snapshot_generation_from_name(files->front()).value_or(0);
        if (highest == UINT64_MAX)
            return fail(kOverflow);
        generation = highest + 1;
    }
    // Read before the entry is replaced below. It is the listed copy and not always the highest
    // file: with 3 listed and 4 damaged, the save writes 5, keeps 3 and prunes 4.
    std::optional<std::string> previous;
    if (auto found = store.records.find(id); found != store.records.end())
        previous = found->second.path;
    auto total = folder_total(store.folder);
    if (!total)
        return tl::make_unexpected(std::move(total).error());
    // Old generations still count here, as pruning comes later. With 2,000,000,000 bytes in the
    // folder, 147,483,648 remain, which is below the limit for one file and becomes the budget. A
    // folder at or over its limit gives 0 instead of wrapping.
    const std::uint64_t room = *total >= kRecoveryFolderLimit ? 0 : kRecoveryFolderLimit - *total;
    const std::uint64_t budget = std::min(kRecoverySnapshotLimit, room);
    auto token = new_recovery_id();
    if (!token)
        return tl::make_unexpected(std::move(token).error());
    // Placed beside the final file so the rename stays within one folder, and named so that
    // remove_pending_files recognises a leftover.
    const std::string temp_path = join(record, "pending-" + *token + ".tmp");
    const std::string final_path = join(record, snapshot_file_name(generation));
    if (auto written = write_recovery_snapshot(snapshot.info, generation, snapshot.document, temp_path, final_path,
                                               budget);
        !written) {
        ::unlink(temp_path.c_str());
        return written;
    }
    // Set only after the write succeeded, so a failed write leaves the entry pointing at the
    // previous copy.
    store.records[id] = RecoveryEntry{snapshot.info, final_path};
    // The previous file stays beside the new one: if the new file were lost, the copy the last
    // listing showed is still there.
    auto listed = list_record_generations(record);
    if (!listed)
        return tl::make_unexpected(std::move(listed).error());
    for (const std::string& path : *listed) {
        if (path == final_path || (previous && path == *previous))
            continue;
        // A failed removal is just logged, since the new copy is already in place; a later save
        // tries the file again.
        if (::unlink(path.c_str()) != 0)
            base::log::warn(kRecoveryLogTarget,
                            std::string("recovery: cannot prune old generation: ") + std::strerror(errno));
    }
    return {};
}

}

RecoveryResult<void> save_recovery_snapshot(RecoveryStore& store, const jsonform::Snapshot& snapshot)
{
    auto saved = save_steps(store, snapshot);
    if (saved)
        return saved;
    const std::string& id = snapshot.info.id;
    // A first save that failed must not leave an empty record behind.
    if (holds_recovery_record(store, id)) {
        // Only a held record without any generation is discarded, so earlier copies outlive a
        // failed save. When the listing itself fails, nothing is touched. The caller gets the
        // save's error in either case.
        auto files = list_record_generations(join(store.folder, id));
        if (files && files->empty()) {
            if (auto discarded = discard_recovery_record(store, id); !discarded)
                base::log::warn(kRecoveryLogTarget,
                                "recovery: cannot remove failed empty record: " + discarded.error());
        }
    }
    return saved;
}

RecoveryResult<jsonform::Snapshot> read_recovery_copy(RecoveryStore& store, std::string_view id)
{
    // Tested before locking, so that an unlisted id gets this message and not a locking error.
    if (store.records.find(std::string(id)) == store.records.end())
        return fail(kNoSuchCopy);
    // The lock is kept after the read, which lets this session go on saving under the same id.
    if (auto held = hold_recovery_record(store, id); !held)
        return tl::make_unexpected(std::move(held).error());
    const auto found = store.records.find(std::string(id));
    if (found == store.records.end())
        return fail(kNoSuchCopy);
    return read_recovery_snapshot(found->second.path);
}

RecoveryResult<void> discard_recovery_record(RecoveryStore& store, std::string_view id)
{
    if (!is_recovery_id(id))
        return fail(kInvalidId);
    const std::string key(id);
    const std::string record = join(store.folder, key);
    struct stat info {};
    // A folder that cannot be found counts as already discarded, so repeating a discard succeeds
    // and just drops the listing entry.
    if (::lstat(record.c_str(), &info) != 0) {
        store.records.erase(key);
        return {};
    }
    if (auto held = hold_recovery_record(store, id); !held)
        return held;
    auto entries = read_folder(record);
    if (!entries)
        return tl::make_unexpected(std::move(entries).error());
    // All entries are judged before the first deletion, so a refusal leaves the whole record as it
    // was.
    for (const FolderEntry& entry : *entries) {
        const bool known = entry.name == kLockFileName || snapshot_generation_from_name(entry.name) ||
                           is_pending_temp_name(entry.name);
        // Something we did not write is never deleted with the record.
        if (!known || entry.type != EntryType::File)
            return fail(kUnexpectedEntry);
    }
    auto files = list_record_generations(record);
    if (!files)
        return tl::make_unexpected(std::move(files).error());
    for (const std::string& path : *files) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return fail_errno(errno);
    }
    if (auto removed = remove_pending_files(record); !removed)
        return removed;
    if (auto synced = sync_folder(record); !synced)
        return synced;
    store.records.erase(key);
    store.held.erase(key);
    if (::unlink(join(record, kLockFileName).c_str()) != 0 && errno != ENOENT)
        return fail_errno(errno);
    // Removes only an empty folder, so a file added since the check makes this fail instead of
    // being lost.
    if (::rmdir(record.c_str()) != 0)
        return fail_errno(errno);
    return sync_folder(store.folder);
}

// Answers from the last listing in memory, newest copy first, without reading the disk.
std::vector<jsonform::RecoveryInfo> recovery_document_list(const RecoveryStore& store)
{
    std::vector<jsonform::RecoveryInfo> out;
    out.reserve(store.records.size());
    for (const auto& [id, entry] : store.records)
        out.push_back(entry.info);
    // The records map is ordered by id, so a stable sort on the time keeps ties in id order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.savedAt > b.savedAt; });
    return out;
}

}
