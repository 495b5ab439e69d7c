/*
 * Downloads a category pack into a staging folder and swaps it in under the pack's name.
 * spawn_template_worker takes the pack's lock file and starts a thread; install_template_pack
 * makes the staging folder, runs install in it, cleans up and reports the end. install fetches the
 * assets one after another, adds the manifest, verifies the whole folder and only then renames.
 * The PackJob is shared with the caller: progress and the final code go out through it, a cancel
 * request comes in.
 */
#include "templates/pack_worker.h"

#include "base/files.h"
#include "base/thread.h"
#include "templates/storage.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace calvera::templates {

namespace fs = std::filesystem;
using namespace pack_result;

namespace {

// Numbers the installations of this process; together with the process id it keeps the names of
// staging folders apart.
std::atomic<std::uint64_t> g_install_counter{0};

// Owns one descriptor, so the early returns in fetch_asset and write_manifest close the file. A
// negative descriptor means the open failed, and callers test fd() before writing.
class FileOut {
public:
    explicit FileOut(int fd) : m_fd(fd) {}
    ~FileOut()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor number twice.
    FileOut(const FileOut&) = delete;
    FileOut& operator=(const FileOut&) = delete;
    int fd() const { return m_fd; }
    bool write_all(std::span<const std::uint8_t> bytes) { return base::write_all(m_fd, bytes); }
    // Reports success only once the data has been synced and the close has succeeded. If fsync
    // fails for anything but an interruption, the descriptor stays owned and the destructor closes
    // it.
    bool flush_and_close()
    {
        while (::fsync(m_fd) != 0)
            if (errno != EINTR)
                return false;
        const int fd = m_fd;
        // Given up before close, so the destructor cannot close a number that another thread may
        // have been handed meanwhile.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Fails if the name already exists, even as a symbolic link. Staged files therefore never
// overwrite one another, and the lock file can be taken by one caller only.
int create_exclusive(const fs::path& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
}

// Streams one asset to disk, counting and hashing it on the way. `done` runs on across all assets
// of the pack, so progress is reported for the pack and not for the file. A failure may leave a
// partial file, which goes when install_template_pack removes the staging folder.
PackResultCode fetch_asset(const fs::path& staging, const CategoryPack& pack, const PackAsset& asset,
                           PackFetcher& fetcher, PackJob& job, std::uint64_t& done)
{
    if (job.cancel_requested())
        return kCancelled;
    const fs::path target = staging / asset.path;
    if (!target.has_parent_path())
        return kNoParent;
    const fs::path parent = target.parent_path();
    if (!check_pack_path(parent.string()))
        return kStorage;
    std::error_code ec;
    fs::create_directories(parent, ec);
    // Checked again because the folders may not have existed at the first check.
    if (ec || !check_pack_path(parent.string()))
        return kStorage;
    FileOut out(create_exclusive(target));
    if (out.fd() < 0)
        return kStorage;
    base::Sha256 digest;
    std::uint64_t count = 0;
    // The reason the callback itself stopped the transfer; kSuccess while it has not.
    PackResultCode own = kSuccess;
    // The transfer hands over what the network gave; the worker keeps to pieces of its own size
    // so that cancel and progress come at the same grain whatever the server sends.
    const auto piece = [&](std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            // A delivery of 70000 bytes is handled as 32768, 32768 and 4464, with a cancel check
            // after each.
            const auto part = bytes.first(std::min(bytes.size(), kPackPieceBytes));
            bytes = bytes.subspan(part.size());
            count += part.size();
            // Tested before the write, so a body longer than announced ends here instead of
            // filling the disk.
            if (count > kTemplateFileCapBytes || count > asset.size) {
                own = kIntegrity;  // the piece past the pin is not written
                return false;
            }
            digest.update(part);
            if (!out.write_all(part)) {
                own = kStorage;
                return false;
            }
            done += part.size();
            job.progress(done);
            if (job.cancel_requested()) {
                own = kCancelled;
                return false;
            }
        }
        return true;
    };
    if (job.cancel_requested())
        return kCancelled;
    const PackResultCode fetched = fetcher.fetch(pack.code + "/" + asset.path, piece);
    // Looked at before the fetcher's code, which cannot tell whether a stop came from a cancel, a
    // full disk or too many bytes.
    if (own != kSuccess)
        return own;
    if (fetched != kSuccess)
        return fetched;
    // The callback catches only a body that is too long; a short one shows up here, and altered
    // content in the digest.
    if (count != asset.size || digest.finish_hex() != asset.sha256)
        return kIntegrity;
    if (!out.flush_and_close())
        return kStorage;
    return kSuccess;
}

// Runs after the assets, so a staging folder with a manifest has had all its assets fetched. An
// asset already stored under the manifest's name makes the exclusive create fail with kStorage.
PackResultCode write_manifest(const fs::path& staging, const CategoryPack& pack)
{
    FileOut out(create_exclusive(staging / std::string(kManifestFileName)));
    if (out.fd() < 0)
        return kStorage;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(pack.manifest.data()), pack.manifest.size());
    if (!out.write_all(bytes) || !out.flush_and_close())
        return kStorage;
    return kSuccess;
}

// Leaves the staging folder to its caller on failure; `n` is the number already used in the
// staging name, reused for the name of the former pack.
PackResultCode install(const fs::path& packs, const CategoryPack& pack, PackFetcher& fetcher, PackJob& job,
                       const fs::path& staging, std::uint64_t n)
{
    std::uint64_t done = 0;
    for (const auto& asset : pack.assets)
        if (const auto code = fetch_asset(staging, pack, asset, fetcher, job, done); code != kSuccess)
            return code;
    if (const auto code = write_manifest(staging, pack); code != kSuccess)
        return code;
    if (!verify_category_pack(pack, staging.string()))
        return kIntegrity;
    // The last point where a cancel counts; once the swap begins it runs to its end.
    if (job.cancel_requested())
        return kCancelled;

    const fs::path destination = category_pack_dir(packs.string(), pack.code);
    const fs::path previous = packs / ("." + pack.code + "-" + std::to_string(::getpid()) + "-" + std::to_string(n) +
                                       ".previous");
    struct stat st {};
    bool moved_aside = false;
    // lstat looks at the entry itself and does not follow a link. ENOENT is the first
    // installation, which needs just the plain rename below.
    if (::lstat(destination.c_str(), &st) == 0) {
        if (!check_pack_path(destination.string()))
            return kStorage;
        // One exchange of the two names: a crash at any moment leaves the old pack or the new one
        // under the pack's name, never neither. Where the file system cannot exchange, the former
        // pack is moved aside first and put back if the second rename fails.
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
            std::error_code ignored;
            // After the exchange the staging name holds the former pack. Failing to delete it does
            // not undo the installation, so the error is dropped.
            fs::remove_all(staging, ignored);
            return kSuccess;
        }
        // These errors mean that exchanging is not supported here; any other is a real failure,
        // and nothing has moved yet.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return kStorage;
        if (::rename(destination.c_str(), previous.c_str()) != 0)
            return kStorage;
        moved_aside = true;
    } else if (errno != ENOENT) {
        return kStorage;
    }
    if (::rename(staging.c_str(), destination.c_str()) != 0) {
        if (moved_aside)
            (void)::rename(previous.c_str(), destination.c_str());
        return kStorage;
    }
    if (moved_aside) {
        std::error_code ignored;
        fs::remove_all(previous, ignored);
    }
    return kSuccess;
}

}

PackResultCode HttpPackFetcher::fetch(std::string_view download_path,
                                      const std::function<bool(std::span<const std::uint8_t>)>& piece)
{
    if (m_base.empty() || !is_allowed_download_address(m_client, m_base))
        return kNoLocation;
    // Trailing slashes go so that the join has exactly one: "templates//" and "cv/a.docx" give
    // "templates/cv/a.docx".
    std::string base = m_base;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return stream_url(m_client, base + "/" + std::string(download_path), piece) ? kFetchFailed : kSuccess;
}

void install_template_pack(const std::string& packs, const CategoryPack& pack, const std::string& lock,
                           PackFetcher& fetcher, PackJob& job)
{
    const std::uint64_t n = g_install_counter.fetch_add(1);
    const fs::path staging =
        fs::path(packs) / ("." + pack.code + "-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".partial");
    PackResultCode code = kStorage;
    // mkdir fails on an existing name, so the folder filled and later removed is one this call
    // made itself.
    if (::mkdir(staging.c_str(), 0777) == 0) {
        code = install(packs, pack, fetcher, job, staging, n);
        if (code != kSuccess) {
            std::error_code ignored;
            fs::remove_all(staging, ignored);
        }
    }
    ::unlink(lock.c_str());
    // Comes after the lock file is gone, so a caller that sees the job ended can start the same
    // pack again without getting kBusy from this run.
    job.finish(code);
}

// Returns once the thread is started; later failures are reported through the job alone.
PackStart spawn_template_worker(const std::string& packs, CategoryPack pack, std::shared_ptr<PackFetcher> fetcher)
{
    if (!check_pack_path(packs))
        return {nullptr, kStorage};
    std::error_code ec;
    fs::create_directories(packs, ec);
    if (ec || !check_pack_path(packs))
        return {nullptr, kStorage};
    const std::string lock = (fs::path(packs) / ("." + pack.code + ".lock")).string();
    // The file's existence is the lock, so the descriptor can be closed at once. From here every
    // path must remove the file: the worker does, or the failed start below.
    const int fd = create_exclusive(lock);
    if (fd < 0)
        return {nullptr, errno == EEXIST ? kBusy : kStorage};
    ::close(fd);
    // Reads total_bytes before the pack is moved into the thread's closure. The closure shares
    // ownership of the job, so it outlives a caller that drops its own pointer.
    auto job = std::make_shared<PackJob>(pack.total_bytes);
    const bool started = base::spawn_thread(
        "template-pack", [packs, pack = std::move(pack), lock, fetcher = std::move(fetcher), job]() mutable {
            install_template_pack(packs, pack, lock, *fetcher, *job);
        });
    if (!started) {
        ::unlink(lock.c_str());
        return {nullptr, kStorage};
    }
    return {job, kSuccess};
}

}
