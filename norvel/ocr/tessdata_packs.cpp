/*
 * Downloads the language files of one pack into the user's data folder and checks them on the way.
 * install_tessdata_pack prepares the folder, takes its lock, clears leftovers and then walks the
 * source's table, skipping files that verify_tessdata_file already accepts. For the others,
 * download_into streams the body into a part file, which is renamed once it has passed. One start
 * instant serves the whole run, so all files share a single time budget.
 */
#include "ocr/tessdata_packs.h"

#include "base/files.h"
#include "ocr/discovery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

namespace calvera::ocr {

namespace {

using Fail = tl::unexpected<TessdataPackError>;

constexpr std::string_view kBestRepository = "tessdata_best";
constexpr std::string_view kBestRevision = "e12c65a915945e4c28e237a9b52bc4a8f39a0cec";
constexpr std::string_view kFastRepository = "tessdata_fast";
constexpr std::string_view kFastRevision = "87416418657359cb625c412a48b6e1d6d41c29bd";

// The fast files are those Debian's tesseract-ocr-ara and -eng ship (same sizes, same bytes); their
// digests were taken from those files.
// FIXME: the digests of the two best files are not known here; until they are filled in, an
// install of the best pack downloads and then refuses them with Verification.
constexpr std::array<TessdataFile, 4> kFiles = {{
    {TessdataPack::Best, "ara", 12'603'724, ""},
    {TessdataPack::Best, "eng", 15'400'601, ""},
    {TessdataPack::Fast, "ara", 1'432'056, "e3206d3dc87fd50c24a0fb9f01838615911d25168f4e64415244b67d2bb3e729"},
    {TessdataPack::Fast, "eng", 4'113'088, "7d4322bd2a7749724879683fc3912cb542f19906c83bcc1a52132556427170b2"},
}};

// Owns one descriptor and closes it on scope exit. reset leaves -1 behind, so the destructor does
// not close the same number twice.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};


// lstat looks at the link itself, so a dangling link is noticed too. A path that does not exist,
// or cannot be examined, counts as no link.
bool is_symlink(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists_followed(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool in_set(std::string_view code, OcrLanguages languages)
{
    for (std::string_view c : language_codes(languages))
        if (c == code)
            return true;
    return false;
}

// Streams one file into the temporary path and checks it; the caller removes the temporary file.
tl::expected<void, TessdataPackError> download_into(int fd, FetchBody& body, const TessdataFile& file,
                                                    const CancelFlag& cancel, Clock::time_point start)
{
    base::Sha256 digest;
    std::vector<std::uint8_t> block(kDownloadBlockBytes);
    std::uint64_t received = 0;
    while (true) {
        // Tested before each read, so cancelling or running out of time takes effect between
        // blocks.
        if (auto e = check_install_budget(cancel, start))
            return Fail(*e);
        const auto n = body.read(block);
        if (!n)
            return Fail(TessdataPackError::Network);
        if (*n == 0)
            break;
        // received never exceeds file.size, so the subtraction cannot wrap. With a size of 100 and
        // 90 received, a block of 20 is refused before it is hashed or written, which also bounds
        // the disk space used.
        if (*n > file.size - received)
            return Fail(TessdataPackError::Verification);
        digest.update(block.data(), *n);
        if (!base::write_all(fd, std::span<const std::uint8_t>(block.data(), *n)))
            return Fail(TessdataPackError::Storage);
        received += *n;
    }
    // A body that ends early passes the test in the loop, so the total is compared here along with
    // the digest.
    if (received != file.size || digest.finish_hex() != file.sha256)
        return Fail(TessdataPackError::Verification);
    if (auto e = check_install_budget(cancel, start))
        return Fail(*e);
    // The data must reach the disk before the caller renames the file; otherwise a crash could
    // leave the final name on incomplete contents.
    if (::fsync(fd) != 0)
        return Fail(TessdataPackError::Storage);
    return {};
}

}

std::span<const TessdataFile> tessdata_files()
{
    return kFiles;
}

std::string tessdata_file_url(std::string_view host, const TessdataFile& file)
{
    const bool best = file.pack == TessdataPack::Best;
    std::string url(host);
    url += "/tesseract-ocr/";
    url += best ? kBestRepository : kFastRepository;
    url += '/';
    url += best ? kBestRevision : kFastRevision;
    url += '/';
    url += file.code;
    url += ".traineddata";
    return url;
}

// Reads the file back in blocks and accepts it on size and digest together. A file that is
// missing, unreadable or not regular gives plain false, so callers cannot tell these cases from
// wrong contents.
bool verify_tessdata_file(const std::string& path, const TessdataFile& file)
{
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
        return false;
    struct stat info {};
    // The cheap size test spares hashing a file that cannot match. The bytes are counted again
    // below, since the file may change while it is read.
    if (::fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != file.size)
        return false;
    base::Sha256 digest;
    std::vector<std::uint8_t> block(kDownloadBlockBytes);
    std::uint64_t total = 0;
    while (true) {
        const ssize_t n = ::read(fd.fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        digest.update(block.data(), static_cast<std::size_t>(n));
    }
    return total == file.size && digest.finish_hex() == file.sha256;
}

// Running out of time is reported as Network, there being no separate timeout value. Exactly 60
// seconds still passes, and a start instant ahead of now counts as no time spent.
std::optional<TessdataPackError> check_install_budget(const CancelFlag& cancel, Clock::time_point start)
{
    if (cancel.load(std::memory_order_relaxed))
        return TessdataPackError::Cancelled;
    const auto now = Clock::now();
    if (now > start && now - start > kInstallBudget)
        return TessdataPackError::Network;
    return std::nullopt;
}

tl::expected<void, TessdataPackError> install_tessdata_pack(TessdataPack pack, OcrLanguages languages,
                                                            const CancelFlag& cancel, const TessdataSource& source)
{
    // System has no folder of its own to download into, so it is refused before anything on disk
    // is touched.
    if (pack == TessdataPack::System)
        return Fail(TessdataPackError::Verification);
    const std::string data = ocr_data_dir();
    const std::string tessdata = join_path(data, "tessdata");
    const std::string folder = join_path(tessdata, tessdata_folder_name(pack));
    // Tested before create_directories, which would follow a link and create folders or files at
    // its destination.
    for (const std::string* path : {&data, &tessdata, &folder}) {
        if (is_symlink(*path))
            return Fail(TessdataPackError::Storage);
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error))
        return Fail(TessdataPackError::Storage);
    const std::string lock_path = join_path(folder, ".photo-download.lock");
    if (is_symlink(lock_path))
        return Fail(TessdataPackError::Storage);
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (lock.fd < 0)
        return Fail(TessdataPackError::Storage);
    // The lock belongs to the open descriptor, so it is held until lock goes out of scope on
    // return. LOCK_NB makes a second install fail at once with Busy instead of waiting; the lock
    // file itself stays in the folder.
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0)
        return Fail(TessdataPackError::Busy);
    // Holding the lock means no other install is writing these part files, so any found here were
    // left by an interrupted run. They must go because the part file is opened with O_EXCL, which
    // fails on an existing name.
    for (std::string_view code : {"ara", "eng"}) {
        const std::string stale = join_path(folder, std::string(code) + ".photo-part");
        if (exists_followed(stale) && ::unlink(stale.c_str()) != 0)
            return Fail(TessdataPackError::Storage);
    }
    const Clock::time_point start = Clock::now();
    for (const TessdataFile& file : source.files) {
        if (file.pack != pack || !in_set(file.code, languages))
            continue;
        if (auto e = check_install_budget(cancel, start))
            return Fail(*e);
        const std::string target = join_path(folder, std::string(file.code) + ".traineddata");
        // A file already in place and correct is kept, so repeating an install fetches just what
        // is lacking and needs no fetcher if nothing is.
        if (verify_tessdata_file(target, file))
            continue;
        if (source.fetcher == nullptr)
            return Fail(TessdataPackError::Network);
        auto response = source.fetcher->get(tessdata_file_url(source.host, file));
        if (!response || response->status != 200 || !response->body)
            return Fail(TessdataPackError::Network);
        if (is_symlink(target))
            return Fail(TessdataPackError::Storage);
        const std::string part = join_path(folder, std::string(file.code) + ".photo-part");
        Fd out(::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (out.fd < 0)
            return Fail(TessdataPackError::Storage);
        // The temporary file goes on every way out, also after a rename took it away.
        struct RemovePart {
            const std::string& path;
            ~RemovePart() { ::unlink(path.c_str()); }
        } remove_part{part};
        if (auto got = download_into(out.fd, *response->body, file, cancel, start); !got)
            return got;
        // Closed before the rename; the destructor then finds -1 and does nothing.
        out.reset();
        struct stat info {};
        // The target is looked at again because the download took time. The rename happens only if
        // nothing is there; a file that has the name by now must pass the check itself, and the
        // part file is dropped.
        if (::stat(target.c_str(), &info) != 0) {
            if (::rename(part.c_str(), target.c_str()) != 0)
                return Fail(TessdataPackError::Storage);
        } else if (!verify_tessdata_file(target, file)) {
            return Fail(TessdataPackError::Storage);
        }
    }
    return {};
}

}
