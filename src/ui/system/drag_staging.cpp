/*
 * Stages copies of documents in a private folder of the profile and hands them to the drag-out
 * service. For rows, `drag_rows_out` prepares a folder and sets up a batch; repeated calls of
 * `drag_out_frame` then copy one row at a time on a worker thread. A batch without errors becomes
 * a record, which `start_drag_out` checks against the sources before requesting the drag, and
 * which lets the same rows be dragged again without copying. `drag_document_out` stages a single
 * document directly. The flow object is shared by all these steps, and the worker reaches the
 * interface only through its locked job.
 */
#include "ui/system/drag_staging.h"

#include "base/files.h"
#include "base/thread.h"
#include "ui/dialogs/revision_names.h"
#include "ui/filetab/recent_previews.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvera::ui {

namespace fs = std::filesystem;

// The copy worker's one answer, taken by the interface thread when it is there.
struct DragCopyJob {
    // Guards both fields below; the worker sets them under one lock, so a result is not seen
    // before `ended` is true.
    std::mutex mutex;
    std::optional<tl::expected<std::string, std::string>> result;
    bool ended = false;  // the worker is done, with or without a result
};

namespace {

// Texts of the preparation that the interface shows as they are.
constexpr std::string_view kNoProfile = "Local profile unavailable";
constexpr std::string_view kUnsafe = "Unsafe staging directory";
constexpr std::string_view kUnavailable = "Private staging unavailable";
// The copy worker's answers.
constexpr std::string_view kChanged = "The file changed. Refresh Recent work.";
constexpr std::string_view kFileUnavailable = "File unavailable";
constexpr std::string_view kTooLarge = "The file exceeds the 64 MiB drag limit.";
constexpr std::string_view kCopyUnavailable = "Copy unavailable";

// From here on the texts are kept in English and translated when used, while those above go out
// untranslated through `refuse`.
constexpr std::string_view kFull = tr_noop("Temporary copy storage is full. Use Save As.");
constexpr std::string_view kUnexpected = tr_noop("Temporary copy storage contains an unexpected entry. Use Save As.");
constexpr std::string_view kBadName = tr_noop("Choose a valid document filename.");
constexpr std::string_view kCopyFailed = tr_noop("Saving the copy failed.");
constexpr std::string_view kWait = tr_noop("Wait for the current operation to finish.");
constexpr std::string_view kTooMany = tr_noop("At most 64 files can be dragged at once.");
constexpr std::string_view kSelectFirst = tr_noop("Select a document first.");
constexpr std::string_view kExhausted = tr_noop("Recent work operation exhausted");
constexpr std::string_view kWorking = tr_noop("Working\xE2\x80\xA6");
// The names in braces must match the argument names that `summary` passes.
constexpr std::string_view kSummary = tr_noop("Completed: {count}. Unavailable: {errors}.");
constexpr std::string_view kCopiesReady = tr_noop("Copies are ready. Drag the selection again, or use Save As.");
constexpr std::string_view kSelectionChanged = tr_noop("The selection changed. Refresh Recent work and drag again.");

tl::unexpected<std::string> refuse(std::string_view text) { return tl::make_unexpected(std::string(text)); }
tl::unexpected<std::string> refuse_translated(std::string_view english) { return refuse(tr(english)); }

std::optional<struct stat> own_status(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return st;
}

// Stops at the largest value instead of wrapping, so a huge total still compares as over a limit
// rather than coming out small.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t size_of(const struct stat& st) { return st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size); }

// Must accept what `folder_name` makes, such as "4321-1700000000000-0" for process, milliseconds
// and attempt. If that form changes without this test, the program's own folders count as
// unexpected entries and block staging.
bool staging_name(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

// The entries of a folder in the order the system lists them, without "." and ".."; none when the
// folder cannot be read through.
std::optional<std::vector<std::string>> list_folder(const fs::path& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    std::vector<std::string> names;
    // `readdir` returns null both at the end and on failure; only `errno` tells them apart, so it
    // has to be zero before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
        // Storing the name may have changed `errno`, so it is cleared again.
        errno = 0;
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

std::optional<fs::path> resolved_path(const fs::path& path)
{
    std::error_code error;
    fs::path out = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return out;
}

// A stale folder is emptied file by file, each file checked to lie in it right then; a file that
// cannot be resolved ends the emptying of this folder quietly, as a later drag will look again.
[[nodiscard]] tl::expected<void, std::string> empty_stale_folder(const fs::path& folder, const std::vector<std::string>& files,
                                                   std::uint64_t& total)
{
    // `files` is the list the caller has already checked. The folder itself goes after the loop,
    // and `rmdir` leaves it in place if something is still in it.
    for (const std::string& name : files) {
        const fs::path path = folder / name;
        const std::optional<struct stat> status = own_status(path);
        const std::optional<fs::path> resolved = resolved_path(path);
        if (!resolved || !resolved->has_parent_path())
            return {};
        // A link put in after the listing resolves to its target; a target outside the folder ends
        // the whole preparation.
        if (resolved->parent_path() != folder)
            return refuse(kUnsafe);
        // The size comes off the total only when the file is really gone. `min` keeps the
        // subtraction from wrapping below zero.
        if (::unlink(resolved->c_str()) == 0 && status)
            total -= std::min(total, size_of(*status));
    }
    (void)::rmdir(folder.c_str());
    return {};
}

std::string folder_name(std::uint64_t ms, std::size_t attempt)
{
    return std::to_string(::getpid()) + "-" + std::to_string(ms) + "-" + std::to_string(attempt);
}

std::string summary(const DragBatch& batch)
{
    const std::string count = std::to_string(batch.completed.size());
    const std::string errors = std::to_string(batch.errors);
    const std::array<FillArgument, 2> args{FillArgument{"count", count}, FillArgument{"errors", errors}};
    return tr_fill(tr(kSummary), args);
}

std::string progress(const DragBatch& batch)
{
    // Failed rows count as done: 3 copies and 1 error out of 10 rows show as 4/10, followed by the
    // summary.
    const std::size_t done = batch.completed.size() + batch.errors;
    return std::string(tr(kWorking)) + " " + std::to_string(done) + "/" + std::to_string(batch.total) + " \xC2\xB7 " +
           summary(batch);
}

// The file stem of a name ("report" of "report.odt"), or the name when it has no extension.
std::string stem_of(std::string_view name)
{
    const std::string_view extension = path_extension(name);
    // The extra one is the dot: "report.odt" has 10 characters, less 3 and 1 leaves the 6 of
    // "report".
    return std::string(extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1));
}

// The destination of a copy named `name` in `folder`: the name itself, or a numbered free one.
[[nodiscard]] tl::expected<std::string, std::string> staging_destination(const std::string& folder, const std::string& name,
                                                           const RevisionNames& names)
{
    // The name is checked before it is joined to the folder, so an invalid one never becomes part
    // of a path.
    if (!file_name_is_valid(name))
        return refuse_translated(kBadName);
    const std::string path = (fs::path(folder) / name).string();
    struct stat st {};
    // A name is taken when an earlier row of the batch had the same one; the later copy then gets
    // a number.
    if (::lstat(path.c_str(), &st) != 0)
        return path;
    const std::optional<std::string> free = free_file_path(path, names);
    if (!free)
        return refuse_translated(kCopyFailed);
    return *free;
}

// Removes the first row of the batch and notes what its copy gave.
void copy_done(DragBatch& batch, const tl::expected<std::string, std::string>& result)
{
    if (batch.queue.empty())
        return;
    // Copied, not referenced, because the row is erased on the next line and its key is needed
    // below.
    const DragRow row = batch.queue.front();
    batch.queue.erase(batch.queue.begin());
    if (!result) {
        ++batch.errors;
        return;
    }
    // The size is read from the finished copy, since a row may come without a known size or its
    // file may be written in another format.
    const std::optional<struct stat> status = own_status(*result);
    const std::uint64_t bytes = status ? size_of(*status) : 0;
    batch.staged_bytes = saturating_add(batch.staged_bytes, bytes);
    batch.completed.push_back(row.key);
    batch.staged.push_back(StagedFile{fs::path(*result).filename().string(), *result, bytes});
    // Going over the limit drops the remaining rows and counts one error for them together. That
    // error also keeps `finish_batch` from handing out the copies already made.
    if (batch.staged_bytes > kMaxStagedBytes) {
        batch.queue.clear();
        ++batch.errors;
    }
}

// The batch has no row left: the copies become the record and go out, or the summary shows.
void finish_batch(DragOutFlow& flow, bool pointer_dragging, const DragRowPresent& present, DragMessages& messages)
{
    DragBatch batch = std::move(*flow.batch);
    flow.batch.reset();
    // All or nothing: with 9 copies made and 1 row failed, no drag starts and only the summary
    // shows. The copies stay on disk until a later preparation finds their folder stale.
    if (batch.errors == 0 && !batch.staged.empty()) {
        DragOutRecord record;
        record.keys = batch.completed;
        record.folder = batch.folder;
        record.files = batch.staged;
        for (const std::string& key : batch.completed) {
            // A key without a stamp or path is left out here, and `record_still_valid` then treats
            // the record as outdated.
            if (const auto stamp = batch.stamps.find(key); stamp != batch.stamps.end())
                record.stamps[key] = stamp->second;
            if (const auto path = batch.paths.find(key); path != batch.paths.end())
                record.paths[key] = path->second;
            if (batch.recovery_keys.contains(key))
                record.recovery_keys.insert(key);
        }
        flow.record = std::move(record);
        start_drag_out(flow, pointer_dragging, present, messages);
        return;
    }
    // An older record goes too, so the next drag of those rows stages them afresh.
    flow.record.reset();
    messages.recent = summary(batch);
}

// Starts the copy worker on `work`; false when its thread cannot start.
bool start_copy_worker(DragOutFlow& flow, std::function<tl::expected<std::string, std::string>()> work)
{
    // Shared by the interface and the worker, so the job lives until both have let go of it.
    auto job = std::make_shared<DragCopyJob>();
    const bool started = base::spawn_thread("recent-work-drag-copy", [job, work = std::move(work)] {
        // The copying runs outside the lock; otherwise the interface would stand still in its next
        // frame until the file was written.
        tl::expected<std::string, std::string> copied = work();
        std::lock_guard lock(job->mutex);
        job->result = std::move(copied);
        job->ended = true;
    });
    if (!started)
        return false;
    // There is one place for a job. `drag_out_frame` starts a new one only when this is empty.
    flow.copy_job = std::move(job);
    return true;
}

void fail_front_row(DragBatch& batch)
{
    // Needs a row in the queue, as erasing from an empty one is undefined. The callers act on the
    // front row and have not removed it yet.
    batch.queue.erase(batch.queue.begin());
    ++batch.errors;
}

// Stages the first row of the batch: its copy is started on the worker, or the row fails. A
// recovery copy has no file of its own: its document is asked of the recovery store first.
void stage_row(DragOutFlow& flow, const RevisionNames& names)
{
    DragBatch& batch = *flow.batch;
    const DragRow& row = batch.queue.front();
    if (row.recovery_copy) {
        if (!flow.recovery.request || !flow.recovery.take)
            return fail_front_row(batch);
        const tl::expected<bool, std::string> asked = flow.recovery.request(row.path);
        if (!asked)
            return fail_front_row(batch);
        // True means the store is loading the document, and later frames fetch it. False leaves
        // the row at the front, so the next frame asks again.
        if (*asked)
            batch.loading = row.path;
        return;
    }
    const tl::expected<std::string, std::string> destination = staging_destination(batch.folder, row.name, names);
    if (!destination)
        return fail_front_row(batch);
    // The first test keeps the unsigned subtraction from wrapping when the limit is already
    // passed.
    const std::uint64_t left = batch.staged_bytes > kMaxStagedBytes ? 0 : kMaxStagedBytes - batch.staged_bytes;
    // Refuses before copying when the size is known. A row without a size is copied first and
    // measured in `copy_done`.
    if (row.bytes && *row.bytes > left) {
        batch.queue.clear();
        ++batch.errors;
        return;
    }
    // The worker gets its own copies of the strings, because the rows belong to the batch, which
    // the interface thread may change or drop meanwhile. The row stays in the queue until its
    // result is collected.
    if (!start_copy_worker(flow, [source = row.path, stamp = row.stamp, to = *destination] {
            return copy_for_drag(source, stamp, to);
        }))
        fail_front_row(batch);
}

// The recovery copy of the first row, once the store loaded it, is written on the copy worker as
// the row's name with ".docx".
void stage_loaded_recovery(DragOutFlow& flow, const RevisionNames& names)
{
    DragBatch& batch = *flow.batch;
    // There are three outcomes: an empty optional means not loaded yet, an error means the loading
    // failed, and a value is the function that writes the copy. A missing `take` is treated as a
    // failure so that the batch cannot wait forever.
    std::optional<tl::expected<DragCopyWriter, std::string>> loaded =
        flow.recovery.take ? flow.recovery.take(*batch.loading)
                           : std::optional(tl::expected<DragCopyWriter, std::string>(refuse_translated(kCopyFailed)));
    if (!loaded)
        return;
    // Cleared before the result is judged, so that whatever happens next, a later frame does not
    // try to take the same document again.
    batch.loading.reset();
    // An empty writer fails the row as an error does; calling it on the worker would throw.
    if (!*loaded || !**loaded)
        return fail_front_row(batch);
    const DragRow& row = batch.queue.front();
    const tl::expected<std::string, std::string> destination =
        staging_destination(batch.folder, stem_of(row.name) + ".docx", names);
    if (!destination)
        return fail_front_row(batch);
    if (!start_copy_worker(flow, [writer = std::move(**loaded), to = *destination] { return writer(to); }))
        fail_front_row(batch);
}

bool same_keys(const DragOutRecord& record, const std::vector<DragRow>& rows)
{
    if (record.keys.size() != rows.size())
        return false;
    // Order counts: a record of A, B does not match a drag of B, A, which is staged anew.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (record.keys[i] != rows[i].key)
            return false;
    }
    return true;
}

bool staged_files_there(const DragOutRecord& record)
{
    // A copy that was deleted or replaced by something other than a regular file makes
    // `drag_rows_out` stage again.
    return std::all_of(record.files.begin(), record.files.end(), [](const StagedFile& file) {
        struct stat st {};
        return ::stat(file.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    });
}

// Every key is still a row, and its source is as it was when staging finished: a saved file's
// stamp read now, a recovery copy's time of writing as the store lists it now.
bool record_still_valid(const DragOutFlow& flow, const DragOutRecord& record, const DragRowPresent& present)
{
    for (const std::string& key : record.keys) {
        if (!present(key))
            return false;
        const auto path = record.paths.find(key);
        const auto stamp = record.stamps.find(key);
        // Without both entries nothing can be compared, so the record counts as outdated.
        if (path == record.paths.end() || stamp == record.stamps.end())
            return false;
        if (record.recovery_keys.contains(key)) {
            if (!flow.recovery.stamp || flow.recovery.stamp(path->second) != stamp->second)
                return false;
            continue;
        }
        if (filetab::file_stamp(path->second) != stamp->second)
            return false;
    }
    return true;
}

}

std::uint64_t staging_clock_now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    // A system clock set before 1970 gives 0 instead of a huge unsigned number.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

tl::expected<std::string, std::string> prepare_staging_folder(const std::optional<std::string>& profile_folder,
                                                              const StagingClock& clock)
{
    // Works in a fixed order: create and resolve the root, check its entries and empty the stale
    // ones, test the space used, then make a new folder. Any doubt about an entry stops it before
    // the new folder exists.
    if (!profile_folder || profile_folder->empty())
        return refuse(kNoProfile);
    const fs::path root = fs::path(*profile_folder) / kStagingRootName;
    // Checked before the creation, because `create_directories` accepts a link to an existing
    // folder without complaint.
    if (const std::optional<struct stat> status = own_status(root); status && S_ISLNK(status->st_mode))
        return refuse(kUnsafe);
    std::error_code error;
    fs::create_directories(root, error);
    // The mode is set even on a root that already exists, since the folders below it rely on it to
    // keep other users out.
    if (error || ::chmod(root.c_str(), 0700) != 0)
        return refuse(kUnavailable);
    // The profile path may lead through links. The parent comparisons below need the resolved
    // form, or they would refuse the program's own folders.
    const std::optional<fs::path> real_root = resolved_path(root);
    if (!real_root)
        return refuse(kUnavailable);
    const std::optional<std::vector<std::string>> entries = list_folder(*real_root);
    if (!entries)
        return refuse(kUnavailable);

    // Brought to seconds to match the modification times.
    const std::uint64_t now_seconds = clock() / 1000;
    std::size_t folders = 0;
    std::uint64_t total = 0;
    for (const std::string& name : *entries) {
        // Tested before the entry is handled, so exactly `kMaxStagingFolders` entries pass and one
        // more is refused. Folders emptied during this pass still count.
        if (folders == kMaxStagingFolders)
            return refuse_translated(kFull);
        const fs::path entry = *real_root / name;
        const std::optional<struct stat> status = own_status(entry);
        if (!status)
            return refuse(kUnavailable);
        // One foreign entry stops the staging, and nothing unknown is deleted.
        if (!S_ISDIR(status->st_mode) || !staging_name(name))
            return refuse_translated(kUnexpected);
        const std::optional<fs::path> folder = resolved_path(entry);
        if (!folder)
            return refuse(kUnavailable);
        if (!folder->has_parent_path() || folder->parent_path() != *real_root)
            return refuse(kUnsafe);
        // A modification time in the future is no reason to think the folder old.
        const std::int64_t modified = status->st_mtim.tv_sec;
        // The first two tests keep the unsigned subtraction from wrapping. A folder aged exactly
        // `kStaleStagingSeconds` is kept; one second older is stale.
        const bool stale = modified >= 0 && static_cast<std::uint64_t>(modified) <= now_seconds &&
                           now_seconds - static_cast<std::uint64_t>(modified) >= kStaleStagingSeconds + 1;
        const std::optional<std::vector<std::string>> files = list_folder(*folder);
        if (!files)
            return refuse(kUnavailable);
        ++folders;
        // The whole folder is checked before any of it is deleted, so a subfolder or link inside
        // leaves its files untouched.
        for (const std::string& file : *files) {
            const std::optional<struct stat> file_status = own_status(*folder / file);
            if (!file_status)
                return refuse(kUnavailable);
            if (!S_ISREG(file_status->st_mode))
                return refuse(kUnsafe);
            total = saturating_add(total, size_of(*file_status));
        }
        if (stale) {
            if (auto emptied = empty_stale_folder(*folder, *files, total); !emptied)
                return tl::make_unexpected(emptied.error());
        }
    }
    // Comes after the emptying, so space freed in this call already counts. A total equal to the
    // limit still passes.
    if (total > kMaxStagingRootBytes)
        return refuse_translated(kFull);

    for (std::size_t attempt = 0; attempt < kMaxStagingAttempts; ++attempt) {
        const fs::path folder = *real_root / folder_name(clock(), attempt);
        // `mkdir` fails on an existing name, so a folder is never shared with another drag or
        // process. The process umask narrows the mode.
        if (::mkdir(folder.c_str(), 0777) == 0)
            return folder.string();
        // Only a taken name is worth another attempt, which gets a new number and a fresh time;
        // other errors would just repeat.
        if (errno != EEXIST)
            break;
    }
    return refuse(kUnavailable);
}

std::optional<std::string> free_file_path(std::string_view path, const RevisionNames& names)
{
    const fs::path given(path);
    const std::string name = given.filename().string();
    const std::string_view extension = path_extension(name);
    const std::string stem = stem_of(name);
    const std::string suffix = extension.empty() ? std::string() : "." + std::string(extension);
    constexpr int kLastNumber = 9999;
    // Counting starts at 2 because the given path is itself the first. With the prefix "v" and 3
    // digits, "report.odt" becomes "report v002.odt"; a number longer than the digits asked for is
    // not cut.
    for (int n = 2; n <= kLastNumber; ++n) {
        std::string number = std::to_string(n);
        if (number.size() < static_cast<std::size_t>(names.digits))
            number.insert(0, static_cast<std::size_t>(names.digits) - number.size(), '0');
        const fs::path candidate = given.parent_path() / (stem + " " + names.prefix + number + suffix);
        struct stat st {};
        // Only "does not exist" makes a name free. Any other error leaves it in doubt, and the
        // next number is tried.
        if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT)
            return candidate.string();
    }
    return std::nullopt;
}

tl::expected<std::string, std::string> copy_for_drag(const std::string& source, const std::string& expected_stamp,
                                                     const std::string& destination)
{
    // The stamp is compared here and again after reading, so a copy is not made from a file that
    // changed since it was listed or while it was being read.
    if (filetab::file_stamp(source) != expected_stamp)
        return refuse(kChanged);
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return refuse(kFileUnavailable);
    struct stat st {};
    // Asks the open file, not the path, so the size belongs to the file being read even if the
    // path is replaced meanwhile.
    if (::fstat(in, &st) != 0) {
        ::close(in);
        return refuse(kFileUnavailable);
    }
    if (size_of(st) > kMaxDragFileBytes) {
        ::close(in);
        return refuse(kTooLarge);
    }
    // One byte past the limit is read, so a file that grew since its size was read is caught.
    std::vector<std::uint8_t> bytes;
    // The size test above bounds this reservation.
    bytes.reserve(size_of(st));
    std::array<std::uint8_t, 65536> buffer{};
    // Reading goes by whole buffers, so the data can pass the limit by at most 65536 bytes before
    // the loop ends.
    while (bytes.size() <= kMaxDragFileBytes) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        // A signal interrupted the read before any data came; this is no failure, so it is tried
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(in);
            return refuse(kFileUnavailable);
        }
        if (got == 0)
            break;
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    ::close(in);
    // Too many bytes at this point mean the file grew after passing the size test, hence the
    // answer that it changed rather than that it is too large.
    if (bytes.size() > kMaxDragFileBytes || filetab::file_stamp(source) != expected_stamp)
        return refuse(kChanged);
    return write_staged_copy(destination, bytes);
}

tl::expected<std::string, std::string> write_staged_copy(const std::string& destination,
                                                         std::span<const std::uint8_t> bytes)
{
    // `copy_for_drag` has checked this already; the test holds the limit for callers that bring
    // their own bytes.
    if (bytes.size() > kMaxDragFileBytes)
        return refuse(kTooLarge);
    // The file must be new: if the name was taken after `staging_destination` chose it, the open
    // fails and nothing is overwritten.
    const int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0)
        return refuse(kCopyUnavailable);
    // `fsync` brings late write errors to light before the copy is reported as good.
    const bool written = base::write_all(out, bytes) && ::fsync(out) == 0;
    ::close(out);
    if (!written) {
        // A half-written copy must not be handed out by a later drag.
        (void)::unlink(destination.c_str());
        return refuse(kCopyUnavailable);
    }
    return destination;
}

// A drag passes through these in turn: a batch, a worker for each copy, then the wait for the
// service's answer. One of them is enough to refuse a new drag.
bool drag_out_busy(const DragOutFlow& flow) { return flow.batch || flow.copy_job || flow.drag_out_job; }

void drag_rows_out(DragOutFlow& flow, const std::vector<DragRow>& rows, bool blocked, bool pointer_dragging,
                   const DragRowPresent& present, DragMessages& messages)
{
    // The same rows again use the copies at hand. The look at the disk comes last, so it is made
    // only when all else allows the reuse.
    if (flow.record && same_keys(*flow.record, rows) && !drag_out_busy(flow) && !blocked &&
        (flow.record->files.empty() || staged_files_there(*flow.record))) {
        start_drag_out(flow, pointer_dragging, present, messages);
        return;
    }
    const auto say = [&](std::string_view english) { messages.recent = std::string(tr(english)); };
    if (drag_out_busy(flow) || blocked)
        return say(kWait);
    if (rows.size() > kMaxDragOutFiles)
        return say(kTooMany);
    if (rows.empty())
        return say(kSelectFirst);
    // Refuses rather than letting the number wrap to 0 and repeat.
    if (flow.batch_sequence == std::numeric_limits<std::uint64_t>::max())
        return say(kExhausted);
    ++flow.batch_sequence;
    tl::expected<std::string, std::string> folder = prepare_staging_folder(flow.profile_folder, flow.clock);
    if (!folder) {
        // The text is already in its final form, so it is not translated a second time.
        messages.recent = folder.error();
        return;
    }
    DragBatch batch;
    batch.queue = rows;
    batch.total = rows.size();
    batch.folder = std::move(*folder);
    batch.sequence = flow.batch_sequence;
    // The stamps are those the rows had when the drag began. `copy_for_drag` compares each saved
    // file with its stamp, and `record_still_valid` does so again before the hand-over.
    for (const DragRow& row : rows) {
        batch.stamps[row.key] = row.stamp;
        batch.paths[row.key] = row.path;
        if (row.recovery_copy)
            batch.recovery_keys.insert(row.key);
    }
    // No copying happens here; the next `drag_out_frame` stages the first row. An older record
    // stays until `finish_batch` replaces or clears it.
    flow.batch = std::move(batch);
    say(kWorking);
}

bool drag_out_frame(DragOutFlow& flow, const RevisionNames& names, bool pointer_dragging,
                    const DragRowPresent& present, DragMessages& messages)
{
    if (!pointer_dragging)
        flow.gesture_taken = false;
    // Finished work is collected before new work is started, so the next row can begin in the same
    // frame in which the last one ended.
    if (flow.copy_job) {
        std::optional<tl::expected<std::string, std::string>> result;
        bool ended = false;
        {
            // The lock ends with this block, before the job is released below: dropping the last
            // reference while holding its mutex would destroy a locked mutex.
            std::lock_guard lock(flow.copy_job->mutex);
            ended = flow.copy_job->ended;
            result = std::move(flow.copy_job->result);
        }
        if (ended) {
            flow.copy_job.reset();
            if (flow.batch) {
                // A worker that ended without a result counts as a failed copy, so its row still
                // leaves the queue.
                copy_done(*flow.batch, result.value_or(refuse_translated(kCopyFailed)));
                // After the last row the message is left to `finish_batch`, which runs further
                // down in this same frame.
                if (!flow.batch->queue.empty())
                    messages.recent = progress(*flow.batch);
            }
        }
    }
    if (flow.drag_out_job) {
        base::chan::Received<DragOutcome> got = flow.drag_out_job->try_recv();
        if (got.status == base::chan::RecvStatus::Ok) {
            // The answer appears where the drag began: as a notice for a document tab, otherwise
            // with the recent work.
            const std::string text(tr(drag_outcome_text(*got.value)));
            (flow.job_origin == DragOrigin::DocumentTab ? messages.notice : messages.recent) = text;
            flow.drag_out_job.reset();
        } else if (got.status == base::chan::RecvStatus::Disconnected) {
            // The answering side went away without a word. The job is dropped without a message,
            // or the flow would stay busy.
            flow.drag_out_job.reset();
        }
    }
    // At most one step a frame, and none while a copy runs. `loading` is tested first because its
    // row is still at the front of the queue and would otherwise be requested again.
    if (flow.batch && !flow.copy_job) {
        if (flow.batch->loading)
            stage_loaded_recovery(flow, names);
        else if (flow.batch->queue.empty())
            finish_batch(flow, pointer_dragging, present, messages);
        else
            stage_row(flow, names);
    }
    // Read last, since the step above may have ended the batch and begun waiting for the service.
    return drag_out_busy(flow);
}

void start_drag_out(DragOutFlow& flow, bool pointer_dragging, const DragRowPresent& present, DragMessages& messages)
{
    if (!pointer_dragging) {
        // The copies stay staged: the next drag of the same rows hands them out at once.
        messages.recent = std::string(tr(kCopiesReady));
        return;
    }
    if (!flow.record)
        return;
    // Checked right before the hand-over, as the sources may have changed since staging, above all
    // when the record is reused by a later drag.
    if (!record_still_valid(flow, *flow.record, present)) {
        flow.record.reset();
        messages.recent = std::string(tr(kSelectionChanged));
        return;
    }
    if (!flow.service) {
        // The record is kept, so another drag of the same rows does not copy them again.
        messages.recent = std::string(tr(drag_outcome_text(DragOutcome::Unavailable)));
        return;
    }
    DragOutRequest request;
    request.folder = flow.record->folder;
    for (const StagedFile& file : flow.record->files)
        request.files.push_back(file.path);
    // Returns at once with a receiver, which `drag_out_frame` polls for the outcome.
    flow.drag_out_job = flow.service->request(std::move(request));
    flow.job_origin = DragOrigin::RecentWork;
}

std::optional<std::string> drag_document_out(
    DragOutFlow& flow, std::string_view stem, const RevisionNames& names,
    const std::function<tl::expected<void, std::string>(const std::string& path)>& write_copy)
{
    // Returns the text to show when nothing was requested, and none once the request is on its
    // way. The copy is written on the calling thread, without batch or record, so each call stages
    // anew.
    if (drag_out_busy(flow))
        return std::string(tr(kWait));
    tl::expected<std::string, std::string> folder = prepare_staging_folder(flow.profile_folder, flow.clock);
    if (!folder)
        return folder.error();
    const tl::expected<std::string, std::string> destination = staging_destination(*folder, std::string(stem) + ".docx", names);
    if (!destination)
        return destination.error();
    // The writer's own error text is replaced by the general one.
    if (!write_copy(*destination))
        return std::string(tr(kCopyFailed));
    if (!flow.service)
        return std::string(tr(drag_outcome_text(DragOutcome::Unavailable)));
    flow.drag_out_job = flow.service->request(DragOutRequest{*folder, {*destination}});
    // Set together with the job, so that the later answer goes to the notice.
    flow.job_origin = DragOrigin::DocumentTab;
    return std::nullopt;
}

}
