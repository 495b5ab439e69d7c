/*
 * Checks store paths component by component and does the reading, folder making and replacing that
 * depend on those checks. check_store_path is the common gate: the functions here that open,
 * create or replace something call it first on the path they were given. The helpers that split
 * and join paths work on text alone and do not look at the disk.
 */
#include "docstore/safe_files.h"
#include "base/try.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace calvera::docstore {

namespace {

// Empty pieces are dropped, so a//b/ gives a and b. The views point into path and are valid only
// as long as its characters.
std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

}

std::string join(std::string_view folder, std::string_view name)
{
    // An empty folder adds no slash, so a relative name does not turn into one under the root
    // directory.
    if (folder.empty())
        return std::string(name);
    std::string out(folder);
    if (out.back() != '/')
        out.push_back('/');
    out.append(name);
    return out;
}

std::string parent_of(std::string_view path)
{
    // Trailing slashes go first, so a/b/ gives a and not a/b. A lone / stays and is its own
    // parent, which ensure_store_folder tests for.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

std::string file_name_of(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

Result<void> check_store_path(std::string_view path)
{
    const std::vector<std::string_view> parts = components(path);
    // All components are tested for .. before the first lstat, so such a path is refused even
    // where nothing exists yet.
    for (std::string_view part : parts) {
        if (part == "..")
            return invalid_data("parent traversal is forbidden");
    }
    std::string prefix = path.starts_with('/') ? "/" : "";
    for (std::string_view part : parts) {
        // /a/b is looked at as /a and then as /a/b, because lstat on the whole path would follow a
        // link in the middle.
        prefix = prefix.empty() ? std::string(part) : join(prefix, part);
        struct stat info {};
        if (::lstat(prefix.c_str(), &info) != 0) {
            // What does not exist yet is still to be created below an accepted prefix (below a
            // file nothing exists either; creating it then says what is in the way).
            if (errno == ENOENT || errno == ENOTDIR)
                continue;
            return tl::make_unexpected(StoreError::from_errno(errno));
        }
        if (S_ISLNK(info.st_mode))
            return invalid_data("symbolic links are forbidden");
    }
    return {};
}

Result<std::string> absolute_store_path(std::string_view path)
{
    TRY(check_store_path(path));
    if (path.empty())
        return store_fail(StoreErrorKind::InvalidInput, "cannot make an empty path absolute");
    std::string base;
    if (!path.starts_with('/')) {
        char here[PATH_MAX];
        if (!::getcwd(here, sizeof here))
            return tl::make_unexpected(StoreError::from_errno(errno));
        base = here;
    }
    std::string out = base.empty() ? "" : base;
    // With /srv as the working directory, ./x//y/ becomes /srv/x/y/: the dot and the double slash
    // go, and the trailing slash is put back below.
    for (std::string_view part : components(path)) {
        if (part == ".")
            continue;
        out = join(out.empty() ? "/" : out, part);
    }
    if (out.empty())
        out = "/";
    if (path.ends_with('/') && out.back() != '/')
        out.push_back('/');
    // For a relative path the first check did not see the working directory's own components.
    TRY(check_store_path(out));
    return out;
}

Result<void> ensure_store_folder(std::string_view path)
{
    TRY(check_store_path(path));
    const std::string text(path);
    struct stat info {};
    if (::stat(text.c_str(), &info) != 0) {
        // The recursion climbs to the nearest folder that exists; the missing ones are then made
        // from there downwards.
        const std::string parent = parent_of(text);
        if (!parent.empty() && parent != text)
            TRY(ensure_store_folder(parent));
        if (::mkdir(text.c_str(), 0700) != 0 && errno != EEXIST)
            return tl::make_unexpected(StoreError::from_errno(errno));
    }
    // EEXIST is accepted above, so what stands here may have been made by someone else; it is
    // tested again for links and for being a folder.
    TRY(check_store_path(path));
    if (::stat(text.c_str(), &info) != 0)
        return tl::make_unexpected(StoreError::from_errno(errno));
    if (!S_ISDIR(info.st_mode))
        return invalid_data("store component is not a directory");
    return {};
}

Result<std::vector<std::uint8_t>> read_bounded(std::string_view path, std::uint64_t limit)
{
    TRY(check_store_path(path));
    const std::string text(path);
    const int fd = ::open(text.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return tl::make_unexpected(StoreError::from_errno(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // fstat asks the open descriptor, so type and size belong to the file being read even if the
    // path was replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        return tl::make_unexpected(StoreError::from_errno(errno));
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > limit)
        return invalid_data("file exceeds its bound");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return tl::make_unexpected(StoreError::from_errno(errno));
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A file that grew while it was read is refused as one that was too large to begin with.
        if (bytes.size() > limit)
            return invalid_data("file exceeds its bound");
    }
    return bytes;
}

Result<void> write_atomically(std::string_view target, std::span<const std::uint8_t> bytes)
{
    TRY(check_store_path(target));
    // A trailing slash leaves an empty file name, so folder/ is refused as a target.
    if (target.empty() || target == "/" || file_name_of(target).empty())
        return invalid_data("missing parent");
    auto written = base::atomic_write(target, bytes, base::kStoreFileWrite);
    if (!written)
        return tl::make_unexpected(StoreError(written.error()));
    return {};
}

}
