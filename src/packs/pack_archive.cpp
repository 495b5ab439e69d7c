#include "packs/pack_archive.h"

#include "base/files.h"
#include "packs/portable_path.h"
#include "zip/zip_reader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace calvera::packs {

namespace {

UnpackError refuse(ArchiveRefusal refusal, std::string entry = {})
{
    return UnpackError{refusal, std::move(entry)};
}

// An entry names a folder by its trailing slash (APPNOTE 4.3.8).
bool is_folder_entry(std::string_view name) { return !name.empty() && name.back() == '/'; }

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
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool flush_and_close()
    {
        while (::fsync(m_fd) != 0)
            if (errno != EINTR)
                return false;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Folders are made one level at a time below the staging folder, each refusing to be a link, so
// that no name can reach outside through a link an earlier entry left (no entry makes links, but
// the check costs nothing).
bool make_parents(int root, std::string_view relative)
{
    std::size_t slash = relative.find('/');
    std::string prefix;
    while (slash != std::string_view::npos) {
        prefix = std::string(relative.substr(0, slash));
        if (::mkdirat(root, prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        struct stat st {};
        if (::fstatat(root, prefix.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
            return false;
        slash = relative.find('/', slash + 1);
    }
    return true;
}

}

std::string_view archive_refusal_text(ArchiveRefusal refusal)
{
    switch (refusal) {
    case ArchiveRefusal::NotAnArchive: return "The pack is not a readable archive";
    case ArchiveRefusal::UnsafeName: return "The pack holds a file name outside its folder";
    case ArchiveRefusal::Duplicate: return "The pack holds one name twice";
    case ArchiveRefusal::TooMany: return "The pack holds too many files";
    case ArchiveRefusal::TooLarge: return "The pack exceeds its size limits";
    case ArchiveRefusal::Bomb: return "The pack expands beyond what it declares";
    case ArchiveRefusal::Storage: return "The pack could not be written";
    }
    return "The pack is not a readable archive";
}

UnpackResult<UnpackSummary> unpack_archive(std::span<const std::uint8_t> archive, const std::string& folder,
                                           const ArchiveLimits& limits)
{
    auto directory = zip::read_directory(archive);
    if (!directory)
        return tl::make_unexpected(refuse(ArchiveRefusal::NotAnArchive));
    const std::vector<zip::ZipEntry>& entries = *directory;
    if (entries.size() > limits.entries)
        return tl::make_unexpected(refuse(ArchiveRefusal::TooMany));

    // The whole archive is judged before anything is written.
    std::set<std::string> files;
    std::set<std::string> folders;
    std::uint64_t total = 0;
    struct Span {
        std::uint64_t begin;
        std::uint64_t end;
        const zip::ZipEntry* entry;
    };
    std::vector<Span> spans;
    for (const auto& e : entries) {
        std::string_view name = e.name;
        const bool is_folder = is_folder_entry(name);
        if (is_folder)
            name.remove_suffix(1);
        if (portable_path_fault(name))
            return tl::make_unexpected(refuse(ArchiveRefusal::UnsafeName, e.name));
        if (is_folder) {
            folders.emplace(name);
            continue;
        }
        if (!files.emplace(name).second)
            return tl::make_unexpected(refuse(ArchiveRefusal::Duplicate, e.name));
        if (e.size > limits.entry_bytes || e.size > limits.total_bytes - total)
            return tl::make_unexpected(refuse(ArchiveRefusal::TooLarge, e.name));
        total += e.size;
        if (e.size > limits.ratio_floor_bytes &&
            (e.compressed_size == 0 || e.size / e.compressed_size >= limits.ratio))
            return tl::make_unexpected(refuse(ArchiveRefusal::Bomb, e.name));
        if (const auto fault = zip::check_entry(archive, e))
            return tl::make_unexpected(refuse(ArchiveRefusal::NotAnArchive, e.name));
        spans.push_back({e.local_header, e.local_header + 30 + e.compressed_size, &e});
    }
    // A file whose parent is another entry's file cannot be made, and must not replace it.
    for (const auto& f : files) {
        for (std::size_t slash = f.find('/'); slash != std::string::npos; slash = f.find('/', slash + 1))
            if (files.contains(f.substr(0, slash)))
                return tl::make_unexpected(refuse(ArchiveRefusal::Duplicate, f));
        if (folders.contains(f))
            return tl::make_unexpected(refuse(ArchiveRefusal::Duplicate, f));
    }
    // Entries sharing compressed data are how a small archive claims terabytes without any one
    // entry looking odd; an honest archive stores each entry's data once.
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].begin < spans[i - 1].end)
            return tl::make_unexpected(refuse(ArchiveRefusal::Bomb, spans[i].entry->name));

    const int root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0)
        return tl::make_unexpected(refuse(ArchiveRefusal::Storage));
    const Fd root_fd(root);
    for (const auto& name : folders) {
        if (!make_parents(root, name + "/"))
            return tl::make_unexpected(refuse(ArchiveRefusal::Storage, name));
    }
    UnpackSummary summary;
    for (const auto& e : entries) {
        if (is_folder_entry(e.name))
            continue;
        // One byte past the declared size shows an entry that lies about it.
        auto data = zip::read_entry(archive, e, e.size + 1, static_cast<std::size_t>(e.size));
        if (!data)
            return tl::make_unexpected(refuse(ArchiveRefusal::NotAnArchive, e.name));
        if (!data->complete || data->data.size() != e.size)
            return tl::make_unexpected(refuse(ArchiveRefusal::Bomb, e.name));
        if (!make_parents(root, e.name))
            return tl::make_unexpected(refuse(ArchiveRefusal::Storage, e.name));
        Fd out(::openat(root, e.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (out.get() < 0 || !base::write_all(out.get(), data->data) || !out.flush_and_close())
            return tl::make_unexpected(refuse(ArchiveRefusal::Storage, e.name));
        ++summary.files;
        summary.bytes += e.size;
    }
    return summary;
}

}
