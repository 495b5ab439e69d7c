/*
 * Keeps the AI settings in a private folder as one JSON file with a backup beside it. Each edit
 * takes a lock file, reads the current settings, lets the caller change a copy, and writes the
 * backup before the main file. Reading takes no lock and relies on files being replaced whole.
 * Before files are touched, the folder and its parents are checked to be real directories, so a
 * symbolic link on the way is refused. Missing files are a normal result, distinct from damaged or
 * unreadable ones.
 */
#include "ai-config/storage.h"

#include "base/env.h"
#include "base/files.h"
#include "json/value.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <vector>

namespace calvera::ai {

namespace {

// Settings files are the user's private data: owner-only, and the rename itself made durable.
constexpr base::AtomicWriteOptions kAiSettingsWrite = {base::AtomicFinish::Replace, false, true, true, true};

// Adds a slash only where one is lacking: "/a" and "/a/" joined with "b" both give "/a/b".
std::string join(std::string_view folder, std::string_view name)
{
    std::string out(folder);
    if (out.empty() || out.back() != '/')
        out += '/';
    out += name;
    return out;
}

// Works on the text alone: "/a/b" gives "/a", and both "/a" and "/" give "/". The upward loops
// below rely on this to reach "/" and stop there.
std::string parent_of(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The path without repeated or trailing slashes and without "." components.
std::string tidy(std::string_view path)
{
    std::string out;
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/')
            ++i;
        const std::size_t end = std::min(path.find('/', i), path.size());
        const std::string_view part = path.substr(i, end - i);
        // For "/home//u/./x/" the parts kept are "home", "u" and "x", giving "/home/u/x". A ".."
        // part is kept as it is; check_config_root is where it gets refused.
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = end;
    }
    return out.empty() ? "/" : out;
}

// Owns one descriptor, so the early returns below need no close of their own.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Leaves -1 behind, so the destructor does not close a descriptor that now belongs to someone
    // else.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

}

// Closing the descriptor gives up the flock taken in lock_ai_config. The lock file itself stays in
// the folder.
ConfigLock::~ConfigLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Walks from the path up to "/" and looks at each level with lstat, which reports a symbolic link
// as a link and so fails the directory test. Levels that do not exist are accepted, because
// lock_ai_config creates them later.
ConfigResult<void> check_real_directories(std::string_view path)
{
    std::string current = tidy(path);
    while (true) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            // ENOTDIR means that a level higher up is not a directory. The walk goes on and
            // reports that entry as UnexpectedEntry when it gets there.
            if (errno != ENOENT && errno != ENOTDIR)
                return tl::unexpected(AiConfigError::ReadFailed);
        } else if (!S_ISDIR(st.st_mode)) {
            return tl::unexpected(AiConfigError::UnexpectedEntry);
        }
        if (current == "/")
            return {};
        current = parent_of(current);
    }
}

ConfigResult<void> check_config_root(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return tl::unexpected(AiConfigError::RootUnavailable);
    std::size_t i = 0;
    // Looks at whole components, so "/a/../b" is refused while "/a..b" is allowed. The step to end
    // + 1 after the last component takes i past the size and ends the loop.
    while (i <= path.size()) {
        const std::size_t end = std::min(path.find('/', i), path.size());
        if (path.substr(i, end - i) == "..")
            return tl::unexpected(AiConfigError::RootUnavailable);
        i = end + 1;
    }
    return check_real_directories(path);
}

ConfigResult<std::string> ai_config_root()
{
    std::string folder;
    // An empty XDG_CONFIG_HOME counts as unset, and the folder under HOME is used instead.
    if (auto xdg = base::env::get("XDG_CONFIG_HOME"); xdg && !xdg->empty()) {
        folder = join(join(*xdg, "Norvel"), "AI");
    } else {
        auto home = base::env::get("HOME");
        if (!home)
            return tl::unexpected(AiConfigError::RootUnavailable);
        // An empty HOME gives a relative path, which check_config_root then refuses as
        // RootUnavailable.
        folder = home->empty() ? std::string(".config/Norvel/AI") : join(join(join(*home, ".config"), "Norvel"), "AI");
    }
    if (auto checked = check_config_root(folder); !checked)
        return tl::unexpected(checked.error());
    return folder;
}

// A missing file gives an empty optional, while an existing file of zero length gives an empty
// string.
ConfigResult<std::optional<std::string>> read_ai_config_file(std::string_view folder, std::string_view name)
{
    if (auto checked = check_real_directories(folder); !checked)
        return tl::unexpected(checked.error());
    const std::string path = join(folder, name);
    struct stat st {};
    // The type is checked before opening because opening a named pipe for reading could block
    // until a writer appears.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return std::optional<std::string>();
        return tl::unexpected(AiConfigError::ReadFailed);
    }
    if (!S_ISREG(st.st_mode))
        return tl::unexpected(AiConfigError::UnexpectedEntry);
    if (static_cast<std::uint64_t>(st.st_size) > kAiConfigFileLimit)
        return tl::unexpected(AiConfigError::LimitReached);
    // The entry may be replaced between the lstat and this call. O_NOFOLLOW makes the open fail if
    // it has become a link, and the fstat below checks the type of what was really opened.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return tl::unexpected(AiConfigError::ReadFailed);
    if (::fstat(fd.get(), &st) != 0)
        return tl::unexpected(AiConfigError::ReadFailed);
    if (!S_ISREG(st.st_mode))
        return tl::unexpected(AiConfigError::UnexpectedEntry);
    // One byte past the limit tells a file that grew after the size check from one that fits.
    std::string bytes(kAiConfigFileLimit + 1, '\0');
    std::size_t got = 0;
    // A single read may return fewer bytes than asked for, so it repeats until the end of the file
    // or a full buffer.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return tl::unexpected(AiConfigError::ReadFailed);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > kAiConfigFileLimit)
        return tl::unexpected(AiConfigError::LimitReached);
    bytes.resize(got);
    return std::optional<std::string>(std::move(bytes));
}

// The raw bytes are returned with the parsed settings so that edit_ai_config can save exactly what
// was on disk as the backup, rather than a rewritten form.
ConfigResult<std::optional<PrimaryConfig>> read_primary_ai_config(std::string_view folder)
{
    auto bytes = read_ai_config_file(folder, kConfigFile);
    if (!bytes)
        return tl::unexpected(bytes.error());
    if (!*bytes)
        return std::optional<PrimaryConfig>();
    auto value = json::parse(**bytes);
    if (!value)
        return tl::unexpected(AiConfigError::Damaged);
    auto config = ai_config_from_json(*value);
    if (!config)
        return tl::unexpected(config.error());
    return std::optional<PrimaryConfig>(PrimaryConfig{std::move(**bytes), std::move(*config)});
}

namespace {

// The settings an edit starts from: the primary file's, or the defaults when there is neither it
// nor a backup.
ConfigResult<std::optional<PrimaryConfig>> read_for_edit(std::string_view folder)
{
    auto primary = read_primary_ai_config(folder);
    // Returns early on an error as well as on success, so a damaged main file is reported and not
    // hidden by the backup check.
    if (!primary || *primary)
        return primary;
    auto backup = read_ai_config_file(folder, kBackupFile);
    if (!backup)
        return tl::unexpected(backup.error());
    // A backup without its main file is an error. Treating it as a first start would hand out
    // defaults while earlier settings still exist.
    if (*backup)
        return tl::unexpected(AiConfigError::BackupOnly);
    return std::optional<PrimaryConfig>();
}

}

ConfigResult<AiConfig> load_ai_config(std::string_view folder)
{
    auto read = read_for_edit(folder);
    if (!read)
        return tl::unexpected(read.error());
    if (*read)
        return std::move((*read)->config);
    return AiConfig{};
}

ConfigResult<ConfigLock> lock_ai_config(std::string_view folder)
{
    if (auto checked = check_real_directories(folder); !checked)
        return tl::unexpected(checked.error());
    // Filled from the deepest folder upwards and created in reverse. If only "/h/.config" exists,
    // the list is "/h/.config/Norvel/AI" then "/h/.config/Norvel", and Norvel is made first.
    std::vector<std::string> missing;
    std::string current = tidy(folder);
    while (true) {
        struct stat st {};
        if (::stat(current.c_str(), &st) == 0)
            break;
        missing.push_back(current);
        if (current == "/")
            return tl::unexpected(AiConfigError::RootUnavailable);
        current = parent_of(current);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted because another process may have created the folder in the meantime.
        // The check that follows confirms that a real directory is there.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return tl::unexpected(AiConfigError::SaveFailed);
        if (auto checked = check_real_directories(*it); !checked)
            return tl::unexpected(checked.error());
    }
    const std::string path = join(folder, kLockFile);
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return tl::unexpected(AiConfigError::UnexpectedEntry);
    Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return tl::unexpected(AiConfigError::SaveFailed);
    if (::fstat(fd.get(), &st) != 0)
        return tl::unexpected(AiConfigError::SaveFailed);
    if (!S_ISREG(st.st_mode))
        return tl::unexpected(AiConfigError::UnexpectedEntry);
    // Does not wait: a lock held elsewhere gives Busy at once. The flock belongs to this
    // particular open of the file, so a second call in the same process is refused too while the
    // first lock lives.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return tl::unexpected(errno == EWOULDBLOCK ? AiConfigError::Busy : AiConfigError::SaveFailed);
    }
    return ConfigLock(fd.release());
}

ConfigResult<void> write_file_atomically(std::string_view folder, std::string_view name, std::string_view bytes)
{
    if (auto checked = check_real_directories(folder); !checked)
        return tl::unexpected(checked.error());
    const std::string path = join(folder, name);
    struct stat st {};
    // A failed lstat is let through, since the file need not exist before its first write.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return tl::unexpected(AiConfigError::UnexpectedEntry);
    if (!base::atomic_write(path, bytes, kAiSettingsWrite))
        return tl::unexpected(AiConfigError::SaveFailed);
    return {};
}

ConfigResult<void> write_ai_config(std::string_view folder, const AiConfig& config,
                                   const std::optional<std::string>& previous)
{
    const std::string bytes = ai_config_to_json(config);
    // Measured before either file is touched, with the same limit the reader applies, so an
    // oversized result leaves both as they were.
    if (bytes.size() > kAiConfigFileLimit)
        return tl::unexpected(AiConfigError::LimitReached);
    // The backup goes first: if it cannot be written, the main file is left alone. Without
    // previous bytes an existing backup is not changed.
    if (previous)
        if (auto written = write_file_atomically(folder, kBackupFile, *previous); !written)
            return written;
    return write_file_atomically(folder, kConfigFile, bytes);
}

ConfigResult<AiConfig> edit_ai_config(std::string_view folder,
                                      const std::function<ConfigResult<void>(AiConfig&)>& change)
{
    // Held until this function returns, so no other edit can come between the read and the write
    // and be lost. For the same reason, calling edit_ai_config on this folder from inside change
    // gives Busy.
    auto lock = lock_ai_config(folder);
    if (!lock)
        return tl::unexpected(lock.error());
    auto read = read_for_edit(folder);
    if (!read)
        return tl::unexpected(read.error());
    std::optional<std::string> previous;
    AiConfig config;
    if (*read) {
        previous = std::move((*read)->bytes);
        config = std::move((*read)->config);
    }
    // Tested before change runs, so such settings are never written back by an edit.
    if (config.invalid_rows != 0)
        return tl::unexpected(AiConfigError::InvalidRows);
    const AiConfig before = config;
    if (auto changed = change(config); !changed)
        return tl::unexpected(changed.error());
    // Compared before the revision is raised, since afterwards the two would always differ. An
    // edit that changes nothing writes neither file and keeps its revision.
    if (config == before)
        return config;
    // The counter is unsigned, so raising it at its maximum would wrap to 0 and make the newest
    // settings look oldest.
    if (config.revision == std::numeric_limits<std::uint64_t>::max())
        return tl::unexpected(AiConfigError::LimitReached);
    ++config.revision;
    if (auto written = write_ai_config(folder, config, previous); !written)
        return tl::unexpected(written.error());
    return config;
}

}
