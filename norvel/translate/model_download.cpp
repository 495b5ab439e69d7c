/*
 * Installs one model pack into the store. download_translation_model looks the pack up, takes the
 * store lock, builds everything in a hidden staging folder and renames that folder to its final
 * name as the last step. For each file fetch_compressed streams the download to disk against the
 * first size and digest, then decompress expands it against the second pair. One Job runs through
 * both, so a single time budget and a single progress count span the whole pack. On a failure
 * after staging is made, destructors remove the staging folder first and release the lock after
 * it.
 */
#include "translate/model_download.h"

#include "base/sha256.h"

#include <zstd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace calvera::translate {

namespace {

using Fail = tl::unexpected<ModelPackError>;

// The most data handled between two looks at the budget, so a cancel is noticed within one block
// once data is flowing.
constexpr std::size_t kBlockBytes = 65'536;

// Owns one descriptor. close() may come early; it leaves -1 behind so that the destructor does not
// close a number the system may have handed out again.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool ok() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// A write may take only part of the data: 40,000 of 65,536 bytes leaves 25,536 for the next turn.
// A result of zero counts as failure, which keeps the loop from spinning, and an empty buffer
// succeeds at once.
bool write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The same rule as for catalogue ids, applied again because the catalogue is a parameter and need
// not have come through read_translation_catalog.
bool valid_pack_id(std::string_view id)
{
    if (id.empty() || id.size() > kMaxPackIdBytes)
        return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// O_EXCL fails on a name that already exists, a link included, so a file is never opened over
// older content.
int create_new(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666); }

// Holds references to the arguments of download_translation_model and must not outlive that call.
// `received` is not reset between files.
struct Job {
    const std::atomic<bool>& cancel;
    Clock::time_point start;
    const std::function<void(float)>& progress;
    const ModelPack& pack;
    std::uint64_t received = 0;  // of the whole pack

    [[nodiscard]] std::optional<ModelPackError> budget() const { return check_download_budget(cancel, start); }
};

// The compressed file, held to its pin while it streams in, then flushed.
std::optional<ModelPackError> fetch_compressed(Job& job, const ModelDownloadSource& source, const ModelFile& file,
                                               const std::string& path)
{
    // Created before the request, so a storage fault shows up without any network use.
    Fd out(create_new(path));
    if (!out.ok())
        return ModelPackError::Storage;
    const std::string_view base = kModelDownloadBase;
    // Only the fixed front part is exchanged: base + "a.bin" becomes source.base + "a.bin". With
    // the default source the address comes out unchanged.
    const std::string address = file.url.starts_with(base) ? source.base + file.url.substr(base.size()) : file.url;
    packs::HttpClient client = source.client;
    client.total_timeout_ms = kModelRequestMs;

    base::Sha256 digest;
    std::uint64_t bytes = 0;
    // The callback can only answer true or false, so it leaves its reason for stopping here.
    std::optional<ModelPackError> stopped;
    const auto failure = packs::stream_url(client, address, [&](std::span<const std::uint8_t> piece) {
        // A piece may be larger than a block: 150,000 bytes are taken as 65,536, 65,536 and
        // 18,928, with the budget checked before each.
        while (!piece.empty()) {
            if ((stopped = job.budget()))
                return false;
            const auto block = piece.first(std::min(piece.size(), kBlockBytes));
            piece = piece.subspan(block.size());
            // `bytes` never passes file.bytes, so the subtraction cannot wrap. Testing before the
            // write keeps surplus data off the disk: with 100,000 pinned and 65,536 received, a
            // block over 34,464 is refused.
            if (block.size() > file.bytes - bytes) {
                stopped = ModelPackError::Verification;
                return false;
            }
            digest.update(block);
            if (!write_all(out.get(), block.data(), block.size())) {
                stopped = ModelPackError::Storage;
                return false;
            }
            bytes += block.size();
            job.received += block.size();
            // The caller may pass an empty function, and calling one would throw.
            if (job.progress)
                job.progress(packs::download_fraction(job.received, job.pack.download_bytes));
        }
        return true;
    });
    // The callback's own reason comes first, so a cancel or a full disk is not reported as a
    // network failure.
    if (stopped)
        return stopped;
    if (failure)
        return *failure == packs::RequestFailure::TimedOut ? ModelPackError::TimedOut : ModelPackError::Network;
    // Too much data was stopped in the callback; this catches a body that ended too short, and
    // wrong content of the right length.
    if (bytes != file.bytes || digest.finish_hex() != file.sha256)
        return ModelPackError::Verification;
    if (::fsync(out.get()) != 0)
        return ModelPackError::Storage;
    out.close();
    return std::nullopt;
}

// One zstd stream into the role's file, held to the second pin; the compressed file then goes.
std::optional<ModelPackError> decompress(const Job& job, const ModelFile& file, const std::string& compressed,
                                         const std::string& path)
{
    Fd in(::open(compressed.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.ok())
        return ModelPackError::Storage;
    // The window limit set below is an exponent: 27 allows 2^27 = 134,217,728 bytes, which bounds
    // the decoder's memory whatever a frame header asks for.
    const std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), &ZSTD_freeDStream);
    if (!stream || ZSTD_isError(ZSTD_initDStream(stream.get())))
        return ModelPackError::Verification;
    // A frame may not ask for a larger window than the biggest model file needs.
    if (ZSTD_isError(ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, 27)))
        return ModelPackError::Verification;
    Fd out(create_new(path));
    if (!out.ok())
        return ModelPackError::Storage;

    std::vector<std::uint8_t> input(ZSTD_DStreamInSize());
    std::vector<std::uint8_t> output(kBlockBytes);
    base::Sha256 digest;
    std::uint64_t bytes = 0;
    // The decoder returns 0 once a frame is complete, so any other last value marks an unfinished
    // one.
    std::size_t last_hint = 1;
    bool input_ended = false;
    ZSTD_inBuffer in_buffer{input.data(), 0, 0};
    while (true) {
        // Reads only when the last input is used up, since a full output block can leave some
        // unread. After the end of the file the loop goes on with empty input to drain what the
        // decoder still holds.
        if (in_buffer.pos == in_buffer.size && !input_ended) {
            const ssize_t n = ::read(in.get(), input.data(), input.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ModelPackError::Storage;
            in_buffer = {input.data(), static_cast<std::size_t>(n), 0};
            input_ended = n == 0;
        }
        if (const auto stop = job.budget())
            return stop;
        ZSTD_outBuffer out_buffer{output.data(), output.size(), 0};
        const std::size_t hint = ZSTD_decompressStream(stream.get(), &out_buffer, &in_buffer);
        if (ZSTD_isError(hint))
            return ModelPackError::Verification;
        // Compared before writing, so a small download that expands without end stops at the first
        // block past the pinned size.
        if (out_buffer.pos > file.decompressed_bytes - bytes)
            return ModelPackError::Verification;
        digest.update(output.data(), out_buffer.pos);
        if (!write_all(out.get(), output.data(), out_buffer.pos))
            return ModelPackError::Storage;
        bytes += out_buffer.pos;
        last_hint = hint;
        if (hint == 0) {
            // The frame is complete; anything after it would be a second stream.
            if (in_buffer.pos != in_buffer.size)
                return ModelPackError::Verification;
            // Leftovers in the buffer were ruled out above; this one-byte read looks for data
            // still in the file. 0 is the expected end, 1 means extra data, and below 0 a read
            // error.
            std::uint8_t more = 0;
            ssize_t n = 0;
            do
                n = ::read(in.get(), &more, 1);
            while (n < 0 && errno == EINTR);
            if (n != 0)
                return n < 0 ? ModelPackError::Storage : ModelPackError::Verification;
            break;
        }
        // A block that is not full shows the decoder has nothing more to give. Without this exit a
        // truncated frame would loop until the budget ran out.
        if (input_ended && in_buffer.pos == in_buffer.size && out_buffer.pos < out_buffer.size)
            break;  // cut short: the decoder wants input there is none of
    }
    if (last_hint != 0 || bytes != file.decompressed_bytes || digest.finish_hex() != file.decompressed_sha256)
        return ModelPackError::Verification;
    if (::fsync(out.get()) != 0)
        return ModelPackError::Storage;
    out.close();
    in.close();
    // The staging folder is renamed as a whole, so a compressed file left here would end up in the
    // installed pack.
    if (::unlink(compressed.c_str()) != 0)
        return ModelPackError::Storage;
    return std::nullopt;
}

bool write_license(const std::string& path)
{
    Fd out(create_new(path));
    if (!out.ok())
        return false;
    const std::string_view text = model_license_text();
    return write_all(out.get(), reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) &&
           ::fsync(out.get()) == 0;
}

// A link whose target is missing looks absent here, which is why the caller also tests for a link.
bool exists_following_links(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Counts a link itself as present, whatever it points to.
bool exists_not_following(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}

ModelDownloadSource builtin_model_source() { return {}; }

tl::expected<void, ModelPackError> download_translation_model(const std::string& data_root, std::string_view pack_id,
                                                               const std::atomic<bool>& cancel,
                                                               const std::function<void(float)>& progress,
                                                               const tl::expected<Catalog, CatalogInvalid>& catalog,
                                                               const ModelDownloadSource& source)
{
    if (!catalog)
        return Fail(ModelPackError::Verification);
    const ModelPack* pack = find_pack(*catalog, pack_id);
    if (pack == nullptr || !pack->enabled)
        return Fail(ModelPackError::Unavailable);
    // The clock starts here, so the 300 seconds cover all files together, with decompression.
    Job job{cancel, Clock::now(), progress, *pack};
    if (const auto stop = job.budget())
        return Fail(*stop);
    if (!valid_pack_id(pack_id))
        return Fail(ModelPackError::Verification);
    // Taken before the first look at the pack folder and held until return, so no other lock
    // holder can install or remove the pack in between.
    auto lock = lock_translation_models(data_root);
    if (!lock)
        return Fail(lock.error());

    const std::string folder = translation_pack_dir(data_root, pack_id);
    // A complete pack is a success without any request. An incomplete folder is not repaired: it
    // has to be removed before a new download can succeed.
    if (exists_following_links(folder)) {
        if (translation_pack_complete(folder, *pack))
            return {};
        return Fail(ModelPackError::Storage);
    }
    // A link with a live target ended in the branch above, so what this stops is a dangling one.
    if (!not_a_symlink(folder))
        return Fail(ModelPackError::Storage);

    // Lies beside the final folder to make the last step a plain rename. Ids contain no dot, so
    // ".ab.part" cannot be the folder of another pack.
    const std::string staging = lock->models_dir() + "/." + std::string(pack_id) + ".part";
    if (!not_a_symlink(staging))
        return Fail(ModelPackError::Storage);
    std::error_code ec;
    // Clears what an interrupted run left. Its error needs no look, because mkdir fails if
    // anything is still there.
    std::filesystem::remove_all(staging, ec);
    if (::mkdir(staging.c_str(), 0777) != 0)
        return Fail(ModelPackError::Storage);
    // Declared after the lock and so destroyed before it: staging is removed while the store is
    // still held. After a successful rename the path is gone and there is nothing to remove.
    struct Cleanup {
        const std::string& path;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } cleanup{staging};

    for (const ModelFile& file : pack->files) {
        if (const auto stop = job.budget())
            return Fail(*stop);
        const auto name = installed_file_name(file.role);
        if (!name || file.bytes > kMaxModelFileBytes || file.decompressed_bytes > kMaxModelFileBytes)
            return Fail(ModelPackError::Verification);
        // "model.bin.download" holds the compressed data and "model.bin" the result, so both exist
        // side by side while decompressing.
        const std::string target = staging + "/" + std::string(*name);
        const std::string compressed = target + ".download";
        if (const auto failed = fetch_compressed(job, source, file, compressed))
            return Fail(*failed);
        if (const auto failed = decompress(job, file, compressed, target))
            return Fail(*failed);
    }
    if (!write_license(staging + "/LICENSE.txt"))
        return Fail(ModelPackError::Storage);
    // The last point at which a cancel or the time limit counts.
    if (const auto stop = job.budget())
        return Fail(*stop);
    // rename would silently replace an empty folder of that name, so the name must be free.
    if (exists_not_following(folder))
        return Fail(ModelPackError::Storage);
    if (::rename(staging.c_str(), folder.c_str()) != 0)
        return Fail(ModelPackError::Storage);
    return {};
}

}
