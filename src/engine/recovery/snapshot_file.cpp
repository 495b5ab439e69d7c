/*
 * Writes a document copy to disk so that it takes its final name after it was flushed, parsed
 * again and found equal to the document in memory. The bytes pass through a buffering sink into an
 * exclusively created temporary file; then come fsync, the re-read, the comparison, the rename and
 * a sync of the parent folder, in that order. The re-read uses the same reader that is offered to
 * callers, so both apply the same checks. Beside these stand the rules for ids and file names and
 * the lock on a record's folder.
 */
#include "engine/recovery/snapshot_file.h"

#include "base/number_text.h"
#include "base/try.h"
#include "base/unique_fd.h"
#include "json/stream.h"
#include "json/writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <climits>
#include <thread>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace calvera::engine {

namespace {

constexpr std::string_view kTooLarge = "not a regular recovery file, or it exceeds 256 MiB";
constexpr std::string_view kNotRegular = "not a regular recovery file";
constexpr std::string_view kUnsupported = "unsupported recovery file";
constexpr std::string_view kBudgetSpent = "recovery snapshot or folder size limit exceeded";
constexpr std::string_view kNotPreserved = "recovery format did not preserve the full document";
constexpr std::string_view kInvalidId = "invalid recovery id";
constexpr std::string_view kInUse = "recovery copy is in use or cannot be locked: ";
constexpr std::size_t kBufferSize = 8192;

std::string system_text(int error) { return std::strerror(error); }

// The snapshot's writer: bytes gathered in a buffer of 8 KiB, a budget on the whole file, and a
// write that is repeated until the system took every byte.
class BudgetedSink final : public json::Sink {
public:
    // The descriptor is borrowed: the sink neither closes it nor flushes on destruction, so
    // whoever writes must call flush() at the end or the buffered tail is lost.
    BudgetedSink(int fd, std::uint64_t budget) : m_fd(fd), m_remaining(budget) { m_buffer.reserve(kBufferSize); }

    json::Result<void> write(std::string_view bytes) override
    {
        // The budget is charged when bytes are accepted, not when they reach the file. A piece
        // larger than the remainder is refused whole, so the subtraction cannot wrap; one exactly
        // as large still passes.
        if (bytes.size() > m_remaining)
            return tl::make_unexpected(json::Error(std::string(kBudgetSpent)));
        m_remaining -= bytes.size();
        if (bytes.size() <= kBufferSize - m_buffer.size()) {
            m_buffer.append(bytes);
            return {};
        }
        // What is buffered goes out first to keep the byte order. With 8000 bytes held, a piece of
        // 300 exceeds the 192 left, so the 8000 are written and the 300 start a new buffer; a
        // piece of 8192 or more skips the buffer.
        TRY(flush());
        if (bytes.size() >= kBufferSize)
            return write_out(bytes);
        m_buffer.append(bytes);
        return {};
    }

    [[nodiscard]] json::Result<void> flush()
    {
        TRY(write_out(m_buffer));
        m_buffer.clear();
        return {};
    }

private:
    [[nodiscard]] json::Result<void> write_out(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return tl::make_unexpected(json::Error(system_text(errno)));
            }
            // Nothing taken while bytes are still waiting counts as a failure, since repeating the
            // call could go on forever.
            if (n == 0)
                return tl::make_unexpected(json::Error("failed to write whole buffer"));
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    int m_fd;
    std::uint64_t m_remaining;
    std::string m_buffer;
};

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

[[nodiscard]] tl::expected<void, std::string> sync_parent_folder(const std::string& path)
{
    // A bare file name has an empty parent path, which open() would reject, so the current folder
    // stands in for it.
    std::string folder = std::filesystem::path(path).parent_path().string();
    return sync_folder(folder.empty() ? std::string(".") : folder);
}

[[nodiscard]] tl::expected<void, std::string> write_and_check(const jsonform::RecoveryInfo& info, std::uint64_t generation,
                                                const doc::Document& document, const std::string& temp_path,
                                                const std::string& final_path, std::uint64_t budget, bool& created)
{
    // The system calls stop at the first NUL, so such a string would name a different file.
    if (temp_path.find('\0') != std::string::npos || final_path.find('\0') != std::string::npos)
        return tl::make_unexpected(std::string("file name contained an unexpected NUL byte"));
    base::UniqueFd fd(::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return tl::make_unexpected(system_text(errno));
    // From here on the temporary file belongs to this call, which tells the caller that a failure
    // leaves something to remove.
    created = true;
    BudgetedSink sink(fd.get(), budget);
    auto written = jsonform::write_snapshot_compact(kRecoveryFormatVersion, info, generation, document, sink);
    if (written)
        written = sink.flush();
    if (!written)
        return tl::make_unexpected(written.error().message());
    // Must precede the rename: otherwise a crash could leave the final name on a file whose bytes
    // never reached the disk.
    if (::fsync(fd.get()) != 0)
        return tl::make_unexpected(system_text(errno));
    // Closing can itself report a failed write, so its result counts too.
    if (fd.reset() != 0)
        return tl::make_unexpected(system_text(errno));

    // Checked under the temporary name, so a copy that does not parse or differs from the document
    // leaves an older file at the final name as it was.
    auto reread = read_recovery_snapshot(temp_path);
    if (!reread)
        return tl::make_unexpected(std::move(reread).error());
    if (!jsonform::documents_equal(reread->document, document))
        return tl::make_unexpected(std::string(kNotPreserved));

    if (::rename(temp_path.c_str(), final_path.c_str()) != 0)
        return tl::make_unexpected(system_text(errno));
    return sync_parent_folder(final_path);
}

}

tl::expected<void, std::string> sync_folder(const std::string& folder)
{
    base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0)
        return tl::make_unexpected(system_text(errno));
    while (::fsync(fd.get()) != 0) {
        if (errno != EINTR)
            return tl::make_unexpected(system_text(errno));
    }
    return {};
}

tl::expected<std::string, std::string> new_recovery_id()
{
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    // The call may deliver fewer bytes than asked for; `filled` marks where the next one
    // continues.
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != ENOSYS)
                return tl::make_unexpected(system_text(errno));
            // A kernel without the call: its random device gives the same bytes.
            base::UniqueFd device(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
            if (device.get() < 0)
                return tl::make_unexpected(system_text(errno));
            while (filled < bytes.size()) {
                const ssize_t r = ::read(device.get(), bytes.data() + filled, bytes.size() - filled);
                if (r < 0 && errno == EINTR)
                    continue;
                // End of file sets no errno, so it is reported as EIO.
                if (r <= 0)
                    return tl::make_unexpected(system_text(r < 0 ? errno : EIO));
                filled += static_cast<std::size_t>(r);
            }
            break;
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    // High half first: the byte 0x3f becomes "3f".
    for (const unsigned char b : bytes) {
        id.push_back(kDigits[b >> 4]);
        id.push_back(kDigits[b & 0xf]);
    }
    return id;
}

std::string snapshot_file_name(std::uint64_t generation)
{
    // The largest 64-bit value has exactly 20 digits, so the padding count cannot go below zero.
    // Generation 7 gets 19 zeros in front; without them 10 would sort before 9.
    std::string digits = std::to_string(generation);
    return "snapshot-" + std::string(20 - digits.size(), '0') + digits + ".json";
}

std::optional<std::uint64_t> snapshot_generation_from_name(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    constexpr std::string_view kPrefix = "snapshot-";
    constexpr std::string_view kSuffix = ".json";
    // Prefix and suffix take 9 + 5 = 14 characters; a shorter name would let them overlap and the
    // length below wrap.
    if (name.size() < 14 || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return std::nullopt;
    const std::string_view number = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    return base::parse_unsigned_number(number, UINT64_MAX, base::PlusSign::Allowed);
}

bool is_pending_temp_name(std::string_view name)
{
    // 8 + 32 + 4 characters, which puts the hexadecimal digits at offset 8.
    return name.size() == 44 && name.starts_with("pending-") && name.ends_with(".tmp") &&
           is_recovery_id(name.substr(8, 32));
}

void RecordLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second call, or the destructor after it, do nothing instead of closing a number the
    // process may have reused.
    m_fd = -1;
}

tl::expected<RecordLock, std::string> lock_recovery_record(const std::string& recovery_folder, std::string_view id)
{
    // Checked before the id enters a path: 32 hexadecimal digits hold no slash or dot, so the path
    // stays in a direct child of the recovery folder.
    if (!is_recovery_id(id))
        return tl::make_unexpected(std::string(kInvalidId));
    const std::string path = recovery_folder + "/" + std::string(id) + "/" + std::string(kLockFileName);
    // Creates a missing lock file but not the record's folder, which must already exist.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return tl::make_unexpected(system_text(errno));
    // Owns the descriptor from here on, so the failing returns below close it too.
    RecordLock lock(fd);
    constexpr int kRetries = 10;
    // Attempts 0 to 10 make eleven tries with ten pauses of 10 ms between them; an error other
    // than a held lock or a signal ends the loop at once.
    for (int attempt = 0;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return lock;
        const bool would_block = errno == EWOULDBLOCK || errno == EINTR;
        if (!would_block || attempt == kRetries)
            return tl::make_unexpected(std::string(kInUse) +
                                       (would_block ? "lock acquisition failed because the operation would block"
                                                    : "lock acquisition failed due to I/O error"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool is_recovery_id(std::string_view id)
{
    if (id.size() != 32)
        return false;
    for (const char c : id) {
        if (!is_hex_digit(c))
            return false;
    }
    return true;
}

tl::expected<jsonform::Snapshot, std::string> read_recovery_snapshot(const std::string& path)
{
    struct stat info {};
    // Looks at a link itself, which is then refused as not regular, and rules out an oversized
    // file before parsing starts.
    if (::lstat(path.c_str(), &info) != 0)
        return tl::make_unexpected(system_text(errno));
    if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kRecoverySnapshotLimit)
        return tl::make_unexpected(std::string(kTooLarge));
    const int raw = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (raw < 0)
        return tl::make_unexpected(system_text(errno));
    json::FdStream stream(raw);
    struct stat opened {};
    // The path may name something else since lstat, so the type is checked again on the descriptor
    // that is read.
    if (::fstat(raw, &opened) != 0 || !S_ISREG(opened.st_mode))
        return tl::make_unexpected(std::string(kNotRegular));
    // A file that grew since it was looked at is cut off one byte past the limit, which fails.
    std::vector<char> buffer(kBufferSize);
    auto snapshot = jsonform::read_snapshot_json(stream, buffer, kRecoverySnapshotLimit + 1);
    if (!snapshot)
        return tl::make_unexpected(snapshot.error().message());
    // Only the id's form is checked here; whether it belongs to the folder it was found in is for
    // the caller to compare, as the store's scan does.
    if (snapshot->version != kRecoveryFormatVersion || !is_recovery_id(snapshot->info.id))
        return tl::make_unexpected(std::string(kUnsupported));
    return std::move(*snapshot);
}

tl::expected<void, std::string> write_recovery_snapshot(const jsonform::RecoveryInfo& info, std::uint64_t generation,
                                                        const doc::Document& document, const std::string& temp_path,
                                                        const std::string& final_path, std::uint64_t budget)
{
    bool created = false;
    auto result = write_and_check(info, generation, document, temp_path, final_path, budget, created);
    // Only a file this write created is removed: a name already taken failed the exclusive
    // creation, and that file is someone else's.
    if (!result && created)
        ::unlink(temp_path.c_str());
    return result;
}

}
