/*
 * Looks after the model packs on disk: builds their paths, guards changes with a lock file, checks
 * what is installed and removes packs. lock_translation_models creates the folders and returns a
 * ModelsLock that must stay alive while the store is changed, as removal and download both do.
 * Whether a pack is installed is not recorded but worked out afresh, by hashing its files and
 * comparing the licence text; that check takes no lock itself. The download polls
 * check_download_budget between blocks.
 */
#include "translate/model_store.h"

#include "base/sha256.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <vector>

namespace calvera::translate {

namespace {

using Fail = tl::unexpected<ModelPackError>;

// Adds a slash only where one is needed: "/d" and "/d/" with "x" both give "/d/x". An empty first
// part gives "x", so the path stays relative.
std::string join(std::string_view a, std::string_view b)
{
    std::string out(a);
    if (!out.empty() && !out.ends_with('/'))
        out += '/';
    out += b;
    return out;
}

std::string models_dir_of(const std::string& data_root)
{
    return join(join(data_root, "translate"), "models");
}

}

std::string_view model_pack_message(ModelPackError error)
{
    // Without a default case, compilers can point out an enumerator that has no text; the return
    // at the end serves values outside the enumeration.
    switch (error) {
    case ModelPackError::Cancelled:
        return "Translation model download cancelled.";
    case ModelPackError::Network:
        return "The translation model could not be downloaded. Check your connection and try again.";
    case ModelPackError::TimedOut:
        return "The translation model download timed out. Try again.";
    case ModelPackError::Storage:
        return "The translation model could not be saved. Check storage and folder permissions.";
    case ModelPackError::Verification:
        return "Translation model verification failed. No unverified model was installed.";
    case ModelPackError::Busy:
        return "Another translation model operation is in progress.";
    case ModelPackError::Unavailable:
        return "This translation model is not available yet.";
    }
    return "This translation model is not available yet.";
}

ModelsLock& ModelsLock::operator=(ModelsLock&& other) noexcept
{
    if (this != &other) {
        // `old` takes the current lock and releases it at the end of this block, after the new one
        // is in place. Plain assignment would lose the old descriptor and leave its lock held.
        ModelsLock old(std::move(*this));
        m_models_dir = std::move(other.m_models_dir);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

ModelsLock::~ModelsLock()
{
    // A default or moved-from value holds -1 and closes nothing, so a lock that was passed on is
    // not released here.
    if (m_fd >= 0)
        ::close(m_fd);
}

// True for a missing path as well, so it can be asked before something is created. Only the last
// component is examined; links higher up are followed.
bool not_a_symlink(const std::string& path)
{
    struct stat info {};
    return !(::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode));
}

tl::expected<ModelsLock, ModelPackError> lock_translation_models(const std::string& data_root)
{
    const std::string translate = join(data_root, "translate");
    const std::string models = models_dir_of(data_root);
    // Each level is tested by itself for that reason: testing `models` alone would miss a link at
    // "translate".
    for (const std::string* path : {&data_root, &translate, &models}) {
        if (!not_a_symlink(*path))
            return Fail(ModelPackError::Storage);
    }
    std::error_code error;
    std::filesystem::create_directories(models, error);
    if (error || !std::filesystem::is_directory(models, error))
        return Fail(ModelPackError::Storage);
    const std::string lock_path = join(models, ".download.lock");
    if (!not_a_symlink(lock_path))
        return Fail(ModelPackError::Storage);
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return Fail(ModelPackError::Storage);
    // LOCK_NB gives Busy at once and does not wait. The lock belongs to this opening of the file,
    // so a second call in the same process is turned away too. The lock file stays on disk after
    // release; deleting it could let two callers lock different files under one name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Fail(ModelPackError::Busy);
    }
    return ModelsLock(models, fd);
}

std::string translation_pack_dir(const std::string& data_root, std::string_view pack_id)
{
    return join(models_dir_of(data_root), pack_id);
}

// Fails on the cheap tests first, so a file of the wrong size is not hashed. The digest comparison
// is exact, letter case included.
bool verify_model_file(const std::string& path, std::uint64_t expected_size, std::string_view expected_sha256)
{
    if (!not_a_symlink(path) || expected_size > kMaxModelFileBytes)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Asks the open descriptor and not the path, so type and size belong to the very file that is
    // read below.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) != expected_size)
        return false;
    base::Sha256 digest;
    std::vector<std::uint8_t> block(kDigestBlockBytes);
    while (true) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        digest.update(block.data(), static_cast<std::size_t>(n));
    }
    return digest.finish_hex() == expected_sha256;
}

// Stops at the first file that is missing or differs. Files the catalogue does not list are not
// looked at.
bool translation_pack_complete(const std::string& pack_dir, const ModelPack& pack)
{
    if (!not_a_symlink(pack_dir))
        return false;
    for (const ModelFile& file : pack.files) {
        const auto name = installed_file_name(file.role);
        if (!name || !verify_model_file(join(pack_dir, *name), file.decompressed_bytes, file.decompressed_sha256))
            return false;
    }
    const std::string_view license = model_license_text();
    const int fd = ::open(join(pack_dir, "LICENSE.txt").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // One byte more than the text, so a longer file shows as different.
    std::string bytes(license.size() + 1, '\0');
    std::size_t got = 0;
    bool failed = false;
    // One read may return less than asked, so it repeats until the buffer is full or the file
    // ends.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the unread tail: for a right file of n bytes the buffer has n + 1, and the spare zero
    // would make the comparison fail.
    bytes.resize(got);
    return !failed && bytes == license;
}

// Reads and hashes a complete pack in full on each call, so the answer is current but costs file
// access.
bool translation_pack_installed(const std::string& data_root, std::string_view pack_id,
                                const tl::expected<Catalog, CatalogInvalid>& catalog)
{
    if (!catalog)
        return false;
    const ModelPack* pack = find_pack(*catalog, pack_id);
    return pack != nullptr && translation_pack_complete(translation_pack_dir(data_root, pack_id), *pack);
}

tl::expected<void, ModelPackError> remove_translation_model(const std::string& data_root, std::string_view pack_id,
                                                            const tl::expected<Catalog, CatalogInvalid>& catalog)
{
    if (!catalog)
        return Fail(ModelPackError::Verification);
    // `enabled` is not consulted, so a pack that has been switched off can still be removed.
    if (find_pack(*catalog, pack_id) == nullptr)
        return Fail(ModelPackError::Unavailable);
    auto lock = lock_translation_models(data_root);
    if (!lock)
        return Fail(lock.error());
    const std::string folder = join(lock->models_dir(), pack_id);
    if (!not_a_symlink(folder))
        return Fail(ModelPackError::Storage);
    // A pack that is not there counts as removed, so repeating a removal succeeds.
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return {};
    std::error_code error;
    // An error can leave part of the folder behind; with a listed file missing it no longer counts
    // as installed, and another removal can finish the work.
    std::filesystem::remove_all(folder, error);
    if (error)
        return Fail(ModelPackError::Storage);
    return {};
}

// Cancel is tested first and wins when the time is up as well. Relaxed order is enough because the
// flag is read for its own value alone.
std::optional<ModelPackError> check_download_budget(const std::atomic<bool>& cancel, Clock::time_point start)
{
    if (cancel.load(std::memory_order_relaxed))
        return ModelPackError::Cancelled;
    const auto now = Clock::now();
    // Exactly 300 seconds still passes. A start later than now counts as no time spent.
    if (now > start && now - start > kDownloadBudget)
        return ModelPackError::TimedOut;
    return std::nullopt;
}

}
