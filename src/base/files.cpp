/*
 * Saves files in one step and reads them back with bounds, turning system failures into FileError
 * values. A save writes a uniquely named temporary in the destination's own folder, flushes and
 * closes it, and only then renames or hard-links it to the final name; both public save routes, by
 * plain path and below an opened root folder, end in the same internal routine and differ in the
 * folder descriptor they pass it. Readers share one bounded loop. Document renames use links so
 * that an occupied name is noticed by the file system itself. The state shared between calls is
 * one atomic counter that numbers the temporaries.
 */
#include "base/files.h"

#include "base/try.h"
#include "base/utf8.h"

#include <unicode/unistr.h>
#include <unicode/locid.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace calvera::base {

namespace {

// Bounds the search for a free temporary name, so a folder full of leftovers ends in an error and
// not in an endless loop.
constexpr int kSaveTempAttempts = 128;

// Shared by the threads of the process: fetch_add gives two simultaneous saves different numbers,
// and the process id in the name keeps other processes apart. Relaxed order is enough because only
// the uniqueness of the number matters.
std::atomic<std::uint64_t> g_save_temp_counter{0};

// Errno values without a case here, such as EXDEV, ELOOP and ENOTDIR from the folder walk, come
// out as Other; os_error() still tells them apart.
FileErrorKind kind_for_errno(int error)
{
    switch (error) {
    case ENOENT:
        return FileErrorKind::NotFound;
    case EEXIST:
        return FileErrorKind::AlreadyExists;
    case EACCES:
    case EPERM:
        return FileErrorKind::PermissionDenied;
    case EINVAL:
        return FileErrorKind::InvalidInput;
    default:
        return FileErrorKind::Other;
    }
}

// A path with a NUL byte cannot reach the system at all: refuse it instead of cutting it short.
[[nodiscard]] FileResult<std::string> c_path(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return tl::make_unexpected(FileError(FileErrorKind::InvalidInput, "path contains a NUL byte"));
    return std::string(path);
}

// The readers use this variant because their messages start with the path; the save functions use
// c_path, whose message leaves the path out.
[[nodiscard]] FileResult<std::string> c_path_for(std::string_view path)
{
    auto result = c_path(path);
    if (!result)
        return tl::make_unexpected(FileError(FileErrorKind::InvalidInput, std::string(path) + ": " + result.error().message()));
    return result;
}

// Both views point into the path given to split_path and must not outlive its characters.
struct SplitPath {
    std::string_view folder;  // empty when the path has no "/"; "/" for the root
    std::string_view name;
};

// Splits at the last slash: "docs/a.txt" gives "docs" and "a.txt", "/a" gives "/" and "a", and
// "docs/" gives "docs" and an empty name, which is_plain_file_name then refuses.
SplitPath split_path(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {{}, path};
    return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1)};
}

// Expects the name part of split_path, so it does not look for slashes. "." and ".." name folders
// and cannot be the target of a save.
bool is_plain_file_name(std::string_view name)
{
    return !name.empty() && name != "." && name != "..";
}

// Sole owner of a descriptor, with -1 for none. Moving empties the source, so a descriptor is
// closed once however often it changes hands.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        // Without the self-check, the descriptor would be closed first and then taken back as if
        // still open.
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.release();
        }
        return *this;
    }
    ~UniqueFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Gives up ownership without closing; the caller must close the descriptor from here on.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// The temporary file while it is written. Until persist(), the destructor closes and deletes it,
// so every way out of a save, errors included, leaves no temporary behind.
class SaveTemp {
public:
    // `path` is taken relative to `folder` (AT_FDCWD: as a path of its own).
    SaveTemp(int folder, std::string path, int fd) : m_folder(folder), m_path(std::move(path)), m_fd(fd) {}
    SaveTemp(const SaveTemp&) = delete;
    SaveTemp& operator=(const SaveTemp&) = delete;
    SaveTemp(SaveTemp&& other) noexcept
        : m_folder(other.m_folder), m_path(std::move(other.m_path)), m_fd(other.m_fd), m_persisted(other.m_persisted)
    {
        // The source must lose both duties: a descriptor left in it would be closed twice, and an
        // unset m_persisted would delete the file that the new owner is still writing.
        other.m_fd = -1;
        other.m_persisted = true;
    }
    ~SaveTemp()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_persisted)
            ::unlinkat(m_folder, m_path.c_str(), 0);  // a failure to delete changes nothing for the caller
    }

    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; }
    // To be called once the temporary name has been renamed away, since the destructor would
    // otherwise try to delete a name that no longer belongs to this save.
    void mark_persisted() { m_persisted = true; }

    // Closes early so that an error reported only at close can still stop the save. The member is
    // cleared first, which keeps the destructor from closing the same number again after another
    // thread may have been given it.
    [[nodiscard]] FileResult<void> close()
    {
        const int fd = m_fd;
        m_fd = -1;
        // close() is not retried after EINTR on Linux: the descriptor is gone either way.
        if (::close(fd) != 0 && errno != EINTR)
            return tl::make_unexpected(FileError::from_errno(errno));
        return {};
    }

private:
    // Borrowed, not owned: the folder descriptor must stay open until this object is destroyed,
    // because the destructor deletes relative to it.
    int m_folder = AT_FDCWD;
    std::string m_path;
    int m_fd = -1;
    bool m_persisted = false;
};

// `dest` must already have passed is_plain_file_name, as save_temp_path gives an empty path
// otherwise. The umask still applies to `mode`.
[[nodiscard]] FileResult<SaveTemp> create_save_temp(int folder, std::string_view dest, mode_t mode)
{
    for (int attempt = 0; attempt < kSaveTempAttempts; ++attempt) {
        // Each attempt takes a fresh number, so a name that is already taken is skipped and not
        // tried again. Failures other than EEXIST end the loop at once, since another name would
        // not help.
        const std::uint64_t counter = g_save_temp_counter.fetch_add(1, std::memory_order_relaxed);
        std::string path = save_temp_path(dest, static_cast<int>(::getpid()), counter);
        // O_EXCL never follows a link at the name, and O_NOFOLLOW says so twice.
        const int fd = ::openat(folder, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return SaveTemp(folder, std::move(path), fd);
        if (errno != EEXIST)
            return tl::make_unexpected(FileError::from_errno(errno));
    }
    return tl::make_unexpected(FileError(FileErrorKind::AlreadyExists, "could not create a save temporary file"));
}

// Has the same parameters as the public write_all but reports a FileError. Calls from inside the
// unnamed namespace find this one first, because the inner scope is searched before the enclosing
// one.
[[nodiscard]] FileResult<void> write_all(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return tl::make_unexpected(FileError::from_errno(errno));
        }
        if (n == 0)
            return tl::make_unexpected(FileError(FileErrorKind::WriteZero, "failed to write whole buffer"));
        // A write may take fewer bytes than offered, for example 4096 of 10000; the next round
        // continues at offset 4096.
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// For calls that return 0 on success and may simply be repeated, such as fsync and fchmod. It does
// not suit close, where a second try could hit a reused descriptor number.
template <typename Call>
int retry_eintr(Call&& call)
{
    int rc;
    do {
        rc = call();
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Makes the new directory entry durable; fsync on the file covers its contents, not its name.
[[nodiscard]] FileResult<void> sync_folder_of(int at, std::string_view dest)
{
    const auto folder = split_path(dest).folder;
    const std::string path = folder.empty() ? std::string(".") : std::string(folder);
    // Opens the folder anew for reading even when `at` is that same folder: a descriptor opened
    // with O_PATH, as atomic_write_beneath passes, cannot be given to fsync.
    UniqueFd fd(::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return tl::make_unexpected(FileError::from_errno(errno));
    if (retry_eintr([&] { return ::fsync(fd.get()); }) != 0)
        return tl::make_unexpected(FileError::from_errno(errno));
    return {};
}

// Reads until the end of the file or `limit` bytes, whichever comes first.
[[nodiscard]] FileResult<std::vector<std::uint8_t>> read_up_to(int fd, std::uint64_t limit, std::size_t size_hint)
{
    std::vector<std::uint8_t> out;
    // The hint only sizes the first allocation. The loop relies on the end of the file and the
    // limit, so a wrong or zero hint costs reallocations but does not change the result.
    out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_hint, limit)));
    std::uint8_t buffer[65536];
    while (out.size() < limit) {
        // Never asks for more than is left: with a limit of 65537, the first full read takes 65536
        // bytes and the second asks for 1.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - out.size()));
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return tl::make_unexpected(FileError::from_errno(errno));
        }
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// A name that create_save_temp makes, and the process id inside it.
std::optional<long> save_temp_pid(std::string_view name)
{
    // Prefix and suffix must match what save_temp_path builds, or the sweep stops recognising
    // leftovers.
    constexpr std::string_view prefix = ".scribova-save-";
    constexpr std::string_view suffix = ".tmp";
    if (!name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const auto middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const auto dash = middle.find('-');
    // Both numbers must be present, and the process id may have at most 9 digits, so it stays at
    // or below 999999999 and fits a 32-bit pid_t. For ".scribova-save-4321-7.tmp" the middle is
    // "4321-7", the dash is at 4 and the result is 4321.
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size() || dash > 9)
        return std::nullopt;
    auto all_digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!all_digits(middle.substr(0, dash)) || !all_digits(middle.substr(dash + 1)))
        return std::nullopt;
    long pid = 0;
    for (char c : middle.substr(0, dash))
        pid = pid * 10 + (c - '0');
    return pid;
}

// A save killed between creating its temporary file and moving it into place leaves the file
// behind, and nothing else ever removes it. Only files of processes that no longer exist are
// taken: a live process (or one we may not signal) may still be writing its file.
void sweep_stale_temps(int at, std::string_view dest)
{
    const auto folder = split_path(dest).folder;
    const std::string path = folder.empty() ? std::string(".") : std::string(folder);
    const int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From a successful fdopendir on, the descriptor belongs to the directory stream and closedir
    // closes it; only when fdopendir fails must it be closed by hand.
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (dir == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    const long own_pid = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        const auto pid = save_temp_pid(entry->d_name);
        // Files with this process's own id are skipped because another thread may be saving right
        // now. Zero must not reach kill, where it means the whole process group.
        if (!pid || *pid == own_pid || *pid <= 0)
            continue;
        // Signal 0 delivers nothing and only tests for existence. ESRCH alone proves that the
        // process is gone; EPERM means that it exists under another user.
        if (::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Lets two spellings of a folder be compared by text: "a//b/./c" and "a/b/c" both give a, b, c,
// while a leading "/" part keeps "/a" apart from "a". ".." stays as it is and links are not
// resolved. The views point into `folder`.
std::vector<std::string_view> folder_components(std::string_view folder)
{
    std::vector<std::string_view> parts;
    if (folder.starts_with('/'))
        parts.push_back("/");
    std::size_t start = 0;
    while (start <= folder.size()) {
        const auto end = std::min(folder.find('/', start), folder.size());
        const auto part = folder.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string unicode_lower(std::string_view text)
{
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The root locale keeps the result independent of the user's language; Turkish rules, for
    // instance, would lower "I" to a dotless i.
    unicode.toLower(icu::Locale::getRoot());
    return utf8::from_utf16(std::u16string_view(unicode.getBuffer(), static_cast<std::size_t>(unicode.length())));
}

}

FileError FileError::from_errno(int os_error)
{
    return FileError(kind_for_errno(os_error), std::strerror(os_error), os_error);
}

FileError FileError::from_errno(int os_error, std::string_view path)
{
    return FileError(kind_for_errno(os_error), std::string(path) + ": " + std::strerror(os_error), os_error);
}

// Stays in the folder of `dest` because neither rename nor a hard link can cross file systems.
// With "docs/a.txt", pid 42 and counter 7 the result is "docs/.scribova-save-42-7.tmp".
std::string save_temp_path(std::string_view dest, int pid, std::uint64_t counter)
{
    const auto split = split_path(dest);
    if (!is_plain_file_name(split.name))
        return {};
    std::string name = ".scribova-save-" + std::to_string(pid) + "-" + std::to_string(counter) + ".tmp";
    if (dest.find('/') == std::string_view::npos)
        return name;
    std::string path(dest.substr(0, dest.size() - split.name.size()));
    return path + name;
}

std::uint64_t peek_save_temp_counter()
{
    return g_save_temp_counter.load(std::memory_order_relaxed);
}

namespace {

// The save itself, with `dest` taken relative to the folder `at` (AT_FDCWD: a path of its own).
// `follow` tells whether the mode of an existing destination is read through a link at its name.
[[nodiscard]] FileResult<void> atomic_write_at(int at, std::string_view dest, std::span<const std::uint8_t> bytes,
                                               const AtomicWriteOptions& options, bool follow)
{
    const std::string dest_path = TRY(c_path(dest));
    if (!is_plain_file_name(split_path(dest).name))
        return tl::make_unexpected(FileError(FileErrorKind::InvalidInput, "save destination needs a file name"));

    // Stays empty when there is no destination yet or when it is not a regular file; the new file
    // then gets the default mode.
    std::optional<mode_t> kept_mode;
    if (options.finish == AtomicFinish::Replace && options.keep_existing_mode) {
        struct stat st {};
        if (::fstatat(at, dest_path.c_str(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISREG(st.st_mode))
                kept_mode = st.st_mode & 07777;
        } else if (errno != ENOENT) {
            return tl::make_unexpected(FileError::from_errno(errno));
        }
    }

    // Starts at 0600 when an old mode will be applied later or the file is to stay private;
    // otherwise at 0666, which the umask narrows as for an ordinary new file.
    SaveTemp temp = TRY(create_save_temp(at, dest, kept_mode || options.owner_only ? 0600 : 0666));
    TRY(write_all(temp.fd(), bytes));
    // fchmod is not subject to the umask, so the old bits come back exactly. It runs before fsync,
    // which then covers the mode as well.
    if (kept_mode && !options.owner_only && retry_eintr([&] { return ::fchmod(temp.fd(), *kept_mode); }) != 0)
        return tl::make_unexpected(FileError::from_errno(errno));
    // Must precede the move: otherwise a power cut could leave the final name pointing at a file
    // whose contents never reached the disk.
    if (retry_eintr([&] { return ::fsync(temp.fd()); }) != 0)
        return tl::make_unexpected(FileError::from_errno(errno));
    TRY(temp.close());

    if (options.finish == AtomicFinish::Replace) {
        if (::renameat(at, temp.path().c_str(), at, dest_path.c_str()) != 0)
            return tl::make_unexpected(FileError::from_errno(errno));
        temp.mark_persisted();
    } else {
        // link() never replaces an existing name; the temporary name goes when `temp` does.
        if (::linkat(at, temp.path().c_str(), at, dest_path.c_str(), 0) != 0)
            return tl::make_unexpected(FileError::from_errno(errno));
    }
    if (options.sync_folder)
        TRY(sync_folder_of(at, dest));
    // Runs only after a successful save and reports nothing, so a leftover that cannot be deleted
    // does not turn the save into a failure.
    if (options.sweep_stale_temps)
        sweep_stale_temps(at, dest);
    return {};
}

// The folder `relative` names below `root`, opened without crossing a link or leaving `root`, by
// the kernel's resolution when it has one, else one component at a time.
[[nodiscard]] FileResult<UniqueFd> open_folder_beneath(int root, std::string_view relative)
{
    const std::string path = relative.empty() ? std::string(".") : std::string(relative);
#if defined(SYS_openat2)
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    // The kernel refuses links and escapes during the lookup itself, so there is no gap between
    // checking a component and using it.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    if (fd >= 0)
        return UniqueFd(static_cast<int>(fd));
    // Only a kernel without this call leads on to the manual walk; other errors are real answers
    // about the path and are returned.
    if (errno != ENOSYS)
        return tl::make_unexpected(FileError::from_errno(errno));
#endif
    // Works on a duplicate because each step closes the folder before it; the caller's root
    // descriptor must stay open.
    UniqueFd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (current.get() < 0)
        return tl::make_unexpected(FileError::from_errno(errno));
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string part(relative.substr(start, end - start));
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Going up could leave the root; the kernel's resolution refuses the same way.
        if (part == "..")
            return tl::make_unexpected(FileError::from_errno(EXDEV));
        // Each component is opened from the descriptor of its parent, so renaming a folder already
        // passed cannot redirect the rest of the walk.
        UniqueFd next(::openat(current.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0)
            return tl::make_unexpected(FileError::from_errno(errno));
        // O_PATH with O_NOFOLLOW opens a link itself instead of failing: look at what was opened.
        struct stat st {};
        if (::fstat(next.get(), &st) != 0)
            return tl::make_unexpected(FileError::from_errno(errno));
        if (!S_ISDIR(st.st_mode))
            return tl::make_unexpected(FileError::from_errno(S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR));
        current = std::move(next);
    }
    return current;
}

}

// Reads the old mode through a link at `dest`, but the rename in Replace mode still replaces the
// link itself and not the file it points to.
FileResult<void> atomic_write(std::string_view dest, std::span<const std::uint8_t> bytes,
                              const AtomicWriteOptions& options)
{
    return atomic_write_at(AT_FDCWD, dest, bytes, options, true);
}

FileResult<RootFolder> RootFolder::open(std::string_view path)
{
    const std::string c = TRY(c_path(path));
    // O_PATH gives a handle that serves only as a starting point for other lookups. Links within
    // `path` itself are followed here; the ban on links starts below the opened folder.
    const int fd = ::open(c.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return tl::make_unexpected(FileError::from_errno(errno));
    return RootFolder(fd);
}

RootFolder::~RootFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileResult<void> atomic_write_beneath(const RootFolder& root, std::string_view relative,
                                      std::span<const std::uint8_t> bytes, const AtomicWriteOptions& options)
{
    // Checked before the path is split, since a NUL byte would cut the folder string short at the
    // system call and open a different folder.
    TRY(c_path(relative));
    if (relative.starts_with('/'))
        return tl::make_unexpected(FileError::from_errno(EXDEV));
    const SplitPath split = split_path(relative);
    if (!is_plain_file_name(split.name))
        return tl::make_unexpected(FileError(FileErrorKind::InvalidInput, "save destination needs a file name"));
    // Must live until the save returns: the temporary file, the move, the flush and the sweep all
    // work relative to this descriptor.
    const UniqueFd folder = TRY(open_folder_beneath(root.fd(), split.folder));
    // The temporary file and the move both stay in the folder just opened, whatever the names on
    // the way to it turn into meanwhile; a link at the name itself is replaced, never followed.
    return atomic_write_at(folder.get(), split.name, bytes, options, false);
}

FileResult<void> atomic_write(std::string_view dest, std::string_view bytes, const AtomicWriteOptions& options)
{
    return atomic_write(dest, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), options);
}

FileResult<std::vector<std::uint8_t>> read_file(std::string_view path)
{
    const std::string c = TRY(c_path_for(path));
    UniqueFd fd(::open(c.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return tl::make_unexpected(FileError::from_errno(errno, path));
    struct stat st {};
    // The size is only a hint, and 0 for things that are not regular files; read_up_to goes on to
    // the real end.
    const std::size_t hint = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    auto bytes = read_up_to(fd.get(), UINT64_MAX, hint);
    if (!bytes)
        return tl::make_unexpected(FileError::from_errno(bytes.error().os_error(), path));
    // Failures of read_up_to come from errno, which is why the code above can rebuild them from
    // os_error() with the path in front.
    return bytes;
}

FileResult<std::vector<std::uint8_t>> read_file_limited(std::string_view path, std::uint64_t max_bytes,
                                                        std::string_view what)
{
    const std::string c = TRY(c_path_for(path));
    auto not_a_file = [&] { return FileError(FileErrorKind::NotAFile, std::string(path) + ": not a file"); };
    auto too_large = [&] {
        return FileError(FileErrorKind::TooLarge, std::string(path) + ": the " + std::string(what) + " is larger than " +
                                                      std::to_string(max_bytes / 1'048'576) + " MB");
    };
    // The metadata first: opening a FIFO or a device to look at it could block or have effects.
    struct stat st {};
    if (::stat(c.c_str(), &st) != 0)
        return tl::make_unexpected(FileError::from_errno(errno, path));
    if (!S_ISREG(st.st_mode))
        return tl::make_unexpected(not_a_file());
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes)
        return tl::make_unexpected(too_large());

    // O_NONBLOCK keeps the open from hanging if a FIFO has taken the name since the stat; it does
    // not alter reads of a regular file.
    UniqueFd fd(::open(c.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return tl::make_unexpected(FileError::from_errno(errno, path));
    // The name may have been replaced between the two looks: judge what was actually opened.
    if (::fstat(fd.get(), &st) != 0)
        return tl::make_unexpected(FileError::from_errno(errno, path));
    if (!S_ISREG(st.st_mode))
        return tl::make_unexpected(not_a_file());
    if (static_cast<std::uint64_t>(st.st_size) > max_bytes)
        return tl::make_unexpected(too_large());
    // The one extra byte reveals growth: with a limit of 52428800, receiving 52428801 bytes means
    // that the file is too large, while exactly 52428800 is still accepted.
    auto bytes = read_up_to(fd.get(), max_bytes + 1, static_cast<std::size_t>(st.st_size));
    if (!bytes)
        return tl::make_unexpected(FileError::from_errno(bytes.error().os_error(), path));
    if (bytes->size() > max_bytes)
        return tl::make_unexpected(too_large());
    return bytes;
}

FileResult<std::vector<std::uint8_t>> read_file_prefix(std::string_view path, std::size_t max_bytes)
{
    const std::string c = TRY(c_path_for(path));
    UniqueFd fd(::open(c.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return tl::make_unexpected(FileError::from_errno(errno, path));
    // A file shorter than `max_bytes` is no error; the result is then just shorter.
    auto bytes = read_up_to(fd.get(), max_bytes, max_bytes);
    if (!bytes)
        return tl::make_unexpected(FileError::from_errno(bytes.error().os_error(), path));
    return bytes;
}

bool is_empty_regular_file(std::string_view path)
{
    auto c = c_path(path);
    if (!c)
        return false;
    struct stat st {};
    return ::stat(c->c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

FileResult<void> rename_document(std::string_view from, std::string_view to)
{
    auto fail = [](int error) {
        return tl::make_unexpected(
            FileError(kind_for_errno(error), std::string("Could not rename document: ") + std::strerror(error), error));
    };
    const auto from_c = c_path(from);
    const auto to_c = c_path(to);
    if (!from_c || !to_c)
        return fail(EINVAL);
    // link fails with EEXIST when the new name is taken, so the check and the claim are one step
    // and no other program can slip a file in between.
    if (::link(from_c->c_str(), to_c->c_str()) == 0) {
        if (::unlink(from_c->c_str()) != 0) {
            // Saved before the new name is taken back, because that unlink may overwrite errno.
            // Undoing the link leaves the document under its old name only.
            const int error = errno;
            ::unlink(to_c->c_str());
            return fail(error);
        }
        return {};
    }
    // Kept aside because is_case_only_rename makes system calls of its own, and the original
    // reason is still needed for the message.
    const int link_error = errno;
    // Where letter case is ignored, linking "Report.txt" to "report.txt" fails because the new
    // name already finds the old file; a plain rename is then right, as there is no second file to
    // lose.
    if (link_error == EEXIST && is_case_only_rename(from, to)) {
        if (::rename(from_c->c_str(), to_c->c_str()) != 0)
            return fail(errno);
        return {};
    }
    return fail(link_error);
}

bool is_case_only_rename(std::string_view from, std::string_view to)
{
    const auto a = split_path(from);
    const auto b = split_path(to);
    if (!is_plain_file_name(a.name) || !is_plain_file_name(b.name))
        return false;
    // Comparing the raw text first spares the splitting in the usual case; the components then
    // make "./docs" and "docs" equal.
    if (a.folder != b.folder && folder_components(a.folder) != folder_components(b.folder))
        return false;
    if (a.name == b.name || unicode_lower(a.name) != unicode_lower(b.name))
        return false;
    auto folder = c_path(a.folder.empty() ? std::string_view(".") : a.folder);
    if (!folder)
        return false;
    DIR* dir = ::opendir(folder->c_str());
    if (dir == nullptr)
        return false;
    // A listing shows names as they are stored. If "report.txt" is listed exactly, it is a file of
    // its own and a rename would overwrite it; if not, only the old spelling can have matched it.
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::string_view(entry->d_name) == b.name) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return !found;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 does not set errno, so EIO is put there to keep callers from
            // reading a stale value.
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

}
