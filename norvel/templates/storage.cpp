/*
 * Reads and writes files through raw POSIX calls and returns each failure as a TemplateError.
 * Loading a template file runs in a fixed order: the recorded digest and size are checked for
 * form, resolve_asset turns the relative name into a canonical path under the root, read_capped
 * reads it, and the bytes are compared with the record. Writing goes the other way: check the
 * folders, create them, check again, fill a temporary file, then give it the final name. The one
 * piece of shared state is the atomic counter that keeps temporary names apart.
 */
#include "templates/storage.h"

#include "templates/validate.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace calvera::templates {

namespace fs = std::filesystem;

namespace {

// Combined with the process id in write_file_atomic, so two threads writing into one folder get
// different temporary names. Only distinct values matter, not ordering against other memory, hence
// the relaxed increment.
std::atomic<std::uint64_t> g_temp_counter{0};

// Sole owner of a descriptor: copying is deleted because two owners would close the same number
// twice. A negative value, as a failed open returns, is held without being closed.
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
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

tl::unexpected<TemplateError> os_error(int error) { return tl::make_unexpected(TemplateError::from_errno(error)); }
tl::unexpected<TemplateError> os_error(std::error_code code) { return tl::make_unexpected(TemplateError::io(code)); }

// A single write may take fewer bytes than asked, so the loop resumes at the offset reached. An
// empty span succeeds without a call to write.
Result<void> write_all(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return os_error(errno);
        // Zero bytes written sets no errno, and retrying could loop forever, so it becomes an I/O
        // error.
        if (n == 0)
            return tl::make_unexpected(TemplateError::io(std::make_error_code(std::errc::io_error)));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Flushes before closing so that the contents reach storage before the caller gives the file its
// final name. Close errors are reported too, which the destructor of Fd cannot do.
Result<void> sync_and_close(Fd& fd)
{
    while (::fsync(fd.get()) != 0) {
        if (errno != EINTR)
            return os_error(errno);
    }
    // Ownership is given up before the result of close is known. Otherwise the destructor would
    // close the same number again, by then possibly reused by another thread.
    if (::close(fd.release()) != 0)
        return os_error(errno);
    return {};
}

// Component by component: "/a/bc" is not inside "/a/b".
bool is_inside(const fs::path& root, const fs::path& path)
{
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        // Running out of path components first means the path is shorter than the root, hence
        // outside it. A path equal to the root counts as inside.
        if (p == path.end() || *r != *p)
            return false;
    }
    return true;
}

}

Result<std::vector<std::uint8_t>> read_capped(const std::string& path, std::uint64_t cap)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return os_error(errno);
    // lstat describes a link itself, so a link fails the regular-file test. Checking the size here
    // also bounds the reserve below.
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > cap)
        return invalid("Input is linked, non-file or oversized");
    // O_NOFOLLOW closes the gap between the status query and the open.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            return invalid("Input is linked, non-file or oversized");
        return os_error(errno);
    }
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buffer[65536];
    // Reading may go one byte past the cap, so a file that grew after the status query is detected
    // instead of silently cut. With a cap of 10 the loop stops at 11 bytes, and the check after it
    // refuses them.
    const std::uint64_t limit = cap + 1;
    while (out.size() < limit) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - out.size()));
        const ssize_t n = ::read(fd.get(), buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return os_error(errno);
        if (n == 0)
            break;
        out.insert(out.end(), buffer, buffer + n);
    }
    if (out.size() > cap)
        return invalid("Input exceeded size cap while reading");
    return out;
}

// Walks from the path itself upwards and stops at the first fault. Elements that do not exist yet
// pass, so it can run before the folders are created.
Result<void> check_path_ancestors(const std::string& path)
{
    // Lexical parents: a link on the way is exactly what must be seen, not resolved.
    fs::path p(path);
    while (true) {
        if (!p.empty()) {
            struct stat st {};
            if (::lstat(p.c_str(), &st) != 0) {
                if (errno != ENOENT)
                    return os_error(errno);
            } else if (!S_ISDIR(st.st_mode)) {
                return invalid("Linked or non-directory path ancestor");
            }
        }
        const fs::path parent = p.parent_path();
        // A relative path ends with an empty parent, an absolute one at the root, which is its own
        // parent. Without both tests the loop would not end.
        if (parent.empty() || parent == p)
            break;
        p = parent;
    }
    return {};
}

Result<void> write_file_atomic(const std::string& destination, std::span<const std::uint8_t> bytes, Replace replace)
{
    const fs::path dest(destination);
    const fs::path parent = dest.parent_path();
    if (!dest.has_filename() || parent.empty())
        return invalid("Missing destination directory");
    TRY(check_path_ancestors(parent.string()));
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec)
        return os_error(ec);
    // Repeated because the first pass let missing folders through; now that they exist, each must
    // be a real directory.
    TRY(check_path_ancestors(parent.string()));
    struct stat st {};
    if (::lstat(dest.c_str(), &st) == 0 && (replace == Replace::No || !S_ISREG(st.st_mode)))
        return invalid("Destination exists or is linked");

    const std::uint64_t n = g_temp_counter.fetch_add(1, std::memory_order_relaxed);
    const fs::path temp = parent / (".nvtpl-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
    // The temporary file sits in the destination folder because rename and link do not work across
    // file systems. O_EXCL refuses a name already taken rather than reusing that file.
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0)
        return os_error(errno);
    auto result = [&]() -> Result<void> {
        TRY(write_all(fd.get(), bytes));
        TRY(sync_and_close(fd));
        // rename swaps the name in one step, so a reader opening the destination finds either the
        // old file or the complete new one.
        if (replace == Replace::Yes) {
            if (::rename(temp.c_str(), dest.c_str()) != 0)
                return os_error(errno);
            return {};
        }
        // A hard link fails when the name appeared meanwhile, so nothing is ever overwritten.
        if (::link(temp.c_str(), dest.c_str()) != 0) {
            if (errno == EEXIST)
                return invalid("Destination exists or is linked");
            return os_error(errno);
        }
        ::unlink(temp.c_str());
        return {};
    }();
    if (!result)
        ::unlink(temp.c_str());
    return result;
}

// Only the part below the root must be free of links after canonicalisation; the root itself is
// checked first by check_path_ancestors. The asset must already exist, since a failing lstat ends
// the walk.
Result<std::string> resolve_asset(const std::string& root, std::string_view relative)
{
    TRY(validate_asset_path(relative));
    TRY(check_path_ancestors(root));
    std::error_code ec;
    const fs::path canonical_root = fs::canonical(root, ec);
    if (ec)
        return os_error(ec);
    fs::path at = canonical_root;
    std::size_t start = 0;
    while (start < relative.size()) {
        // For "en/a.docx" the first pass takes "en" and moves start to 3. The second finds no
        // slash, takes "a.docx" up to the length 9, and sets start to 10, which ends the loop.
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        at /= std::string(relative.substr(start, slash - start));
        start = slash + 1;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0)
            return os_error(errno);
        if (S_ISLNK(st.st_mode))
            return invalid("Linked template assets are not allowed");
    }
    const fs::path full = fs::canonical(at, ec);
    if (ec)
        return os_error(ec);
    if (!is_inside(canonical_root, full) || !fs::is_regular_file(fs::symlink_status(full, ec)))
        return invalid("Asset escapes root or is not a file");
    return full.string();
}

bool is_template_file_name(std::string_view path)
{
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    // The dot must follow at least one character: "Report.DOCX" passes, while ".docx" and "Report"
    // are refused.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    std::string ext(name.substr(dot + 1));
    if (ext.empty())
        return false;
    for (auto& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view known : {"md", "odt", "rtf", "dotx", "dotm", "docx"})
        if (ext == known)
            return true;
    return false;
}

Result<Manifest> load_template_manifest(const std::string& path)
{
    const auto bytes = TRY(read_capped(path, kManifestCapBytes));
    auto manifest = TRY(parse_manifest(std::span<const std::uint8_t>(bytes)));
    TRY(validate_manifest(manifest));
    return manifest;
}

// The root must be the folder that the file names in the variant are relative to. An example needs
// its file, hash and size together; a missing one is refused before any file is touched.
Result<std::vector<std::uint8_t>> load_template_file(const std::string& root, const Variant& variant, Which which)
{
    std::string_view file = variant.file;
    std::string_view digest = variant.sha256;
    std::uint64_t size = variant.size;
    if (which == Which::Example) {
        if (!variant.example_file)
            return invalid("Example unavailable");
        if (!variant.example_sha256)
            return invalid("Example hash unavailable");
        if (!variant.example_size)
            return invalid("Example size unavailable");
        file = *variant.example_file;
        digest = *variant.example_sha256;
        size = *variant.example_size;
    }
    TRY(validate_file_digest(digest, size));
    const auto path = TRY(resolve_asset(root, file));
    auto bytes = TRY(read_capped(path, kTemplateFileCapBytes));
    // The form check accepts hex digits in either case, so the recorded digest is folded to
    // lowercase before the comparison.
    std::string want(digest);
    for (auto& c : want)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    if (bytes.size() != size || sha256_hex(bytes) != want)
        return invalid("Template integrity mismatch");
    return bytes;
}

}
