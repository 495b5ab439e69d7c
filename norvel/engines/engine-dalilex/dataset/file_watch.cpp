#include "engines/engine-dalilex/dataset/file_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace calvera::dalilex::dataset {

namespace {

// Entries made, removed, renamed, written or given new time stamps or permissions; and the watched
// object itself removed or moved.
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY
                                        | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// A file watched by itself also sees writes made through another hard link, in a folder not watched.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
// Anything that means the watch itself is gone or incomplete.
constexpr std::uint32_t kLostEvents = IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF;

}

FileWatch::FileWatch(FileWatch&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_changed(other.m_changed), m_folders(std::move(other.m_folders)),
      m_files(std::move(other.m_files))
{
}

FileWatch& FileWatch::operator=(FileWatch&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_changed = other.m_changed;
        m_folders = std::move(other.m_folders);
        m_files = std::move(other.m_files);
    }
    return *this;
}

FileWatch::~FileWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<FileWatch> FileWatch::create(const std::vector<Target>& targets)
{
    FileWatch watch;
    watch.m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.m_fd < 0)
        return std::nullopt;
    const auto watch_folder = [&](const std::string& folder) -> Folder* {
        const int wd = ::inotify_add_watch(watch.m_fd, folder.c_str(), kFolderEvents);
        return wd < 0 ? nullptr : &watch.m_folders[wd];
    };
    for (const Target& target : targets) {
        if (!target.path.starts_with('/'))
            return std::nullopt;
        // Walk the path from the root, one entry at a time, watching each folder for the entry the
        // path goes on through. ".." may be taken literally because no entry passed was a link.
        std::vector<std::string> kept;
        std::string rest = target.path;
        bool reached = true;
        struct stat status {};
        std::size_t at = 0;
        while (at <= rest.size()) {
            std::size_t slash = rest.find('/', at);
            if (slash == std::string::npos)
                slash = rest.size();
            const std::string name = rest.substr(at, slash - at);
            at = slash + 1;
            if (name.empty() || name == ".")
                continue;
            if (name == "..") {
                if (!kept.empty())
                    kept.pop_back();
                continue;
            }
            std::string folder = "/";
            for (const auto& k : kept)
                folder += k + "/";
            Folder* watched = watch_folder(folder);
            if (!watched)
                return std::nullopt;
            watched->entries.insert(name);
            const std::string next = folder + name;
            if (::lstat(next.c_str(), &status) != 0) {
                // What is not there (or cannot be looked at) yet is seen when it comes.
                reached = false;
                break;
            }
            if (S_ISLNK(status.st_mode))
                return std::nullopt;
            kept.push_back(name);
        }
        if (!reached)
            continue;
        std::string full;
        for (const auto& k : kept)
            full += "/" + k;
        if (full.empty())
            full = "/";
        if (S_ISDIR(status.st_mode)) {
            Folder* watched = watch_folder(full);
            if (!watched)
                return std::nullopt;
            watched->every_entry = watched->every_entry || target.every_entry;
        } else {
            const int wd = ::inotify_add_watch(watch.m_fd, full.c_str(), kFileEvents);
            if (wd < 0)
                return std::nullopt;
            watch.m_files.insert(wd);
        }
    }
    return watch;
}

bool FileWatch::changed()
{
    if (!m_changed)
        drain();
    return m_changed;
}

void FileWatch::drain()
{
    alignas(struct inotify_event) char buffer[4096];
    while (!m_changed) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // EAGAIN: nothing new. Any other failure leaves the watch blind, so it counts as a change.
            if (errno != EAGAIN)
                m_changed = true;
            return;
        }
        if (got == 0) {
            m_changed = true;
            return;
        }
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & kLostEvents) {
                m_changed = true;
                break;
            }
            if (m_files.contains(event.wd)) {
                m_changed = true;
                break;
            }
            const auto folder = m_folders.find(event.wd);
            if (folder == m_folders.end())
                continue;
            // A folder's own permissions or time stamps, or an entry that matters to some path.
            if (event.len == 0 || folder->second.every_entry || folder->second.entries.contains(std::string(name))) {
                m_changed = true;
                break;
            }
        }
    }
}

}
