/*
 * Keeps each document's revisions as compressed objects named by their digest and listed in
 * numbered manifest generations. A save writes the object, reads it back, then writes a manifest
 * and prunes; in this order a manifest lands only after the object it adds has been checked.
 * Loading goes through the generations from the newest and takes the first whose objects all
 * verify. Functions that take a StoreLock rely on it to keep other holders out, while store_usage
 * and prune_document_folder take plain paths and do no locking themselves.
 */
#include "docstore/revision_store.h"

#include "base/try.h"
#include "base/utf8.h"
#include "docstore/safe_files.h"

#include <zlib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <set>

namespace calvera::docstore {

namespace {

constexpr std::uint64_t kQuotaHeadroom = 65'536;
constexpr std::uint64_t kMaxRetainCount = 1'000;
// This cap and the next keep the arithmetic in save_revision inside 64 bits: 36,500 days are
// 3,153,600,000 seconds, and 1,048,576 MiB are 2^40 bytes.
constexpr std::uint64_t kMaxRetainDays = 36'500;
constexpr std::uint64_t kMaxQuotaMb = 1'048'576;
constexpr std::size_t kInflateBuffer = 32'768;
constexpr std::string_view kNoValidManifest = "no valid revision manifest; existing generations have been preserved";
constexpr std::string_view kPendingPrefix = ".pending-";
// The shared atomic write's temporary files, which a killed save may leave beside its target.
constexpr std::string_view kSaveTempPrefix = ".scribova-save-";

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

std::uint64_t now_seconds()
{
    const std::time_t now = std::time(nullptr);
    return now < 0 ? 0 : static_cast<std::uint64_t>(now);
}

std::span<const std::uint8_t> as_bytes(std::string_view text)
{
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

Result<void> remove_entry(const std::string& path)
{
    TRY(check_store_path(path));
    if (::unlink(path.c_str()) != 0)
        return tl::make_unexpected(StoreError::from_errno(errno));
    return {};
}

bool is_object_name(std::string_view name) { return name.size() == 66 && name.ends_with(".z") && is_file_id(name.substr(0, 64)); }

// Returns up to limit + 1 bytes, and the extra byte is how an oversized object shows. With limit
// 10, an object that inflates to 32,768 bytes comes back as 11 without an error, and
// read_revision_object refuses it because 11 is not the recorded size.
Result<std::vector<std::uint8_t>> inflate_bounded(std::span<const std::uint8_t> input, std::uint64_t limit)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return store_fail(StoreErrorKind::InvalidInput, "corrupt deflate stream");
    // inflateEnd must run on each return below, or zlib's internal state leaks.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[kInflateBuffer];
    for (;;) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR || status == Z_MEM_ERROR)
            return store_fail(StoreErrorKind::InvalidInput, "corrupt deflate stream");
        const std::size_t produced = sizeof buffer - stream.avail_out;
        // Never more than one byte past the declared size: a lying object cannot make us allocate.
        const std::size_t room = static_cast<std::size_t>(limit + 1 - std::min<std::uint64_t>(out.size(), limit + 1));
        out.insert(out.end(), buffer, buffer + std::min(produced, room));
        if (out.size() > limit || status == Z_STREAM_END)
            return out;
        // No output with the input used up means the end of the stream never came. While output
        // still appears the loop goes on, since zlib may hold more than one buffer's worth after
        // taking the last input.
        if (status == Z_BUF_ERROR || (stream.avail_in == 0 && produced == 0))
            return store_fail(StoreErrorKind::UnexpectedEnd, "incomplete deflate stream");
    }
}

std::uint64_t clamp_setting(std::uint64_t value, std::uint64_t largest) { return std::clamp<std::uint64_t>(value, 1, largest); }

// A manifest that reads, has the one schema and the bounds; its objects are checked apart.
Result<StoreManifest> read_manifest_file(const std::string& path)
{
    const auto bytes = TRY(read_bounded(path, kManifestLimit));
    StoreManifest manifest = TRY(manifest_from_json(bytes));
    return manifest;
}

// Reads, inflates and hashes each listed object and drops the bytes again, so the cost grows with
// the total size of the revisions while only one is held at a time.
Result<void> verify_objects(std::string_view folder, const StoreManifest& manifest)
{
    for (const StoreRevision& revision : manifest.revisions)
        TRY(read_revision_object(folder, revision));
    return {};
}

// The cheap tests come first: schema and count, then the document, then each digest's form and
// size, and only then the objects, which have to be read in full.
Result<StoreManifest> valid_generation(std::string_view folder, std::string_view file_id, const Generation& generation)
{
    StoreManifest manifest = TRY(read_manifest_file(generation.path));
    if (manifest.schema != 1 || manifest.revisions.size() > kMaxManifestRevisions)
        return invalid_data("unsupported revision manifest");
    // A manifest copied into another document's folder does not describe this document.
    if (TRY(revision_file_id(manifest.source)) != file_id)
        return invalid_data("revision manifest belongs to another document");
    for (const StoreRevision& revision : manifest.revisions) {
        if (!is_file_id(revision.digest) || revision.bytes > kRevisionLimit)
            return invalid_data("invalid object");
    }
    TRY(verify_objects(folder, manifest));
    return manifest;
}

}

// The moved-from lock gets -1, so its destructor does not close the descriptor the new one now
// holds; closing it would release the lock.
StoreLock::StoreLock(StoreLock&& other) noexcept : m_root(std::move(other.m_root)), m_fd(std::exchange(other.m_fd, -1)) {}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::vector<std::uint8_t> compress_revision(std::span<const std::uint8_t> bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(length);
    // Level 6 with zlib's default 32 KiB window, as the store's object form says.
    if (compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 6) != Z_OK)
        std::abort();
    out.resize(length);
    return out;
}

Result<StoreLock> lock_revision_store(std::string_view root)
{
    std::string absolute = TRY(absolute_store_path(root));
    TRY(ensure_store_folder(absolute));
    const std::string lock_path = join(absolute, kStoreLockName);
    TRY(check_store_path(lock_path));
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return tl::make_unexpected(StoreError::from_errno(errno));
    // The lock object owns the descriptor from here on, so each early return below closes it.
    StoreLock lock(absolute, fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return store_fail(StoreErrorKind::WouldBlock, "lock acquisition failed because the operation would block");
        return store_fail(StoreErrorKind::WouldBlock, "lock acquisition failed due to I/O error");
    }
    // A save killed in the middle left its temporary beside the file it was writing.
    const auto entries = TRY(list_folder(absolute));
    // This runs under the lock, so a temporary found here is not one that another holder is still
    // writing.
    for (const FolderEntry& entry : entries) {
        if (!is_file_id(entry.shown))
            continue;
        const std::string folder = join(absolute, entry.name);
        TRY(check_store_path(folder));
        const auto inside = TRY(list_folder(folder));
        for (const FolderEntry& file : inside) {
            if (file.shown.starts_with(kPendingPrefix) || file.shown.starts_with(kSaveTempPrefix))
                TRY(remove_entry(join(folder, file.name)));
        }
    }
    return lock;
}

Result<std::vector<std::uint8_t>> read_revision_object(std::string_view folder, const StoreRevision& revision)
{
    // The digest becomes part of a path and the size bounds the inflating, so both are tested
    // before use.
    if (!is_file_id(revision.digest) || revision.bytes > kRevisionLimit)
        return invalid_data("invalid object");
    const auto stored = TRY(read_bounded(join(folder, revision.digest + ".z"), kObjectFileLimit));
    auto bytes = TRY(inflate_bounded(stored, revision.bytes));
    // The digest is taken over the uncompressed bytes, so one test covers both the stored file and
    // the inflating.
    if (bytes.size() != revision.bytes || sha256_hex(bytes) != revision.digest)
        return invalid_data("revision object failed integrity check");
    return bytes;
}

Result<StoreManifest> load_revision_manifest(const StoreLock& lock, std::string_view file_id)
{
    const std::string folder = TRY(document_folder(lock.root(), file_id));
    const auto generations = TRY(list_generations(folder));
    for (const Generation& generation : generations) {
        // A damaged generation is passed over, never repaired: the older one stands in.
        if (auto manifest = valid_generation(folder, file_id, generation))
            return std::move(*manifest);
    }
    return invalid_data(std::string(kNoValidManifest));
}

Result<std::vector<std::uint8_t>> read_revision(const StoreLock& lock, std::string_view file_id, std::uint64_t sequence)
{
    const StoreManifest manifest = TRY(load_revision_manifest(lock, file_id));
    const auto found = std::find_if(manifest.revisions.begin(), manifest.revisions.end(),
                                    [&](const StoreRevision& r) { return r.sequence == sequence; });
    if (found == manifest.revisions.end())
        return invalid_data("no such revision");
    const std::string folder = TRY(document_folder(lock.root(), file_id));
    return read_revision_object(folder, *found);
}

Result<std::vector<InventoryEntry>> list_revision_inventory(const StoreLock& lock)
{
    const auto entries = TRY(list_folder(lock.root()));
    std::vector<InventoryEntry> out;
    for (const FolderEntry& entry : entries) {
        if (!is_file_id(entry.shown))
            continue;
        auto manifest = load_revision_manifest(lock, entry.shown);
        // A folder without a valid manifest is left out of the list and does not fail it.
        if (!manifest)
            continue;
        struct stat info {};
        bool orphan = false;
        if (::stat(manifest->source.c_str(), &info) != 0) {
            // Only ENOENT marks an orphan. Another error, such as a missing permission, leaves the
            // question open and ends the listing.
            if (errno != ENOENT)
                return tl::make_unexpected(StoreError::from_errno(errno));
            orphan = true;
        }
        out.push_back({entry.shown, std::move(*manifest), orphan});
        if (out.size() > kMaxInventory)
            return invalid_data("inventory bound exceeded");
    }
    return out;
}

// The total spans the folders of all documents in the root, since they share the quota. It adds
// file lengths, not disk blocks, and passes over entries whose names are not file ids.
Result<std::uint64_t> store_usage(std::string_view root)
{
    const auto entries = TRY(list_folder(root));
    std::uint64_t total = 0;
    for (const FolderEntry& entry : entries) {
        if (!is_file_id(entry.shown))
            continue;
        const std::string folder = join(root, entry.name);
        TRY(check_store_path(folder));
        const auto inside = TRY(list_folder(folder));
        for (const FolderEntry& file : inside) {
            const std::string path = join(folder, file.name);
            TRY(check_store_path(path));
            struct stat info {};
            if (::stat(path.c_str(), &info) != 0)
                return tl::make_unexpected(StoreError::from_errno(errno));
            total = saturating_add(total, static_cast<std::uint64_t>(info.st_size));
        }
    }
    return total;
}

// Keeps the two newest generations that verify, with the objects they list, so that
// load_revision_manifest has an older one to fall back on. With generations 8, 7, 6 and 5 where 7
// is damaged, 8 and 6 stay, 7 goes, and 5 is removed unread because two are already kept.
Result<void> prune_document_folder(std::string_view folder)
{
    const auto generations = TRY(list_generations(folder));
    std::size_t kept = 0;
    std::set<std::string> referenced;
    for (const Generation& generation : generations) {
        bool good = false;
        StoreManifest manifest;
        if (kept < 2) {
            if (auto read = read_manifest_file(generation.path); read && read->schema == 1) {
                manifest = std::move(*read);
                good = verify_objects(folder, manifest).has_value();
            }
        }
        if (good) {
            ++kept;
            for (const StoreRevision& revision : manifest.revisions)
                referenced.insert(revision.digest + ".z");
            continue;
        }
        TRY(remove_entry(generation.path));
    }
    // Manifests go before objects: a stop in between leaves surplus objects for the next pruning,
    // not a manifest whose objects are gone.
    const auto entries = TRY(list_folder(folder));
    for (const FolderEntry& entry : entries) {
        if (is_object_name(entry.shown) && !referenced.contains(entry.shown))
            TRY(remove_entry(join(folder, entry.name)));
    }
    return {};
}

Result<StoreRevision> save_revision(const StoreLock& lock, std::string_view source, std::span<const std::uint8_t> bytes,
                                   std::string_view label, const RetentionSettings& settings)
{
    if (bytes.size() > kRevisionLimit)
        return invalid_data("snapshot exceeds 256 MiB");
    const std::string file_id = TRY(revision_file_id(source));
    const std::string folder = TRY(document_folder(lock.root(), file_id));
    TRY(ensure_store_folder(folder));
    const auto generations = TRY(list_generations(folder));
    StoreManifest manifest;
    std::uint64_t number = 1;
    if (!generations.empty()) {
        // With generations present but none valid, the save stops here rather than start an empty
        // history beside them.
        manifest = TRY(load_revision_manifest(lock, file_id));
        // The number follows the newest file even if that one is damaged: with 7 damaged and 6
        // loaded, the new generation is 8, ahead of both when they are next listed.
        number = generations.front().number == UINT64_MAX ? UINT64_MAX : generations.front().number + 1;
    } else {
        manifest.schema = 1;
        manifest.source = TRY(absolute_store_path(source));
    }

    StoreRevision revision;
    revision.sequence = number;
    revision.digest = sha256_hex(bytes);
    revision.saved_at = now_seconds();
    revision.bytes = bytes.size();
    revision.label = std::string(base::utf8::take_chars(label, kMaxLabelChars));

    const std::uint64_t quota = clamp_setting(settings.quotaMb, kMaxQuotaMb) * 1'048'576;
    const std::string object = join(folder, revision.digest + ".z");
    struct stat info {};
    // Equal content has an equal digest, so an object already on disk is shared by the revisions
    // that list it and needs no new space.
    if (::stat(object.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return tl::make_unexpected(StoreError::from_errno(errno));
        const std::vector<std::uint8_t> compressed = compress_revision(bytes);
        const std::uint64_t usage = TRY(store_usage(lock.root()));
        // With a 1 MiB quota, 900,000 bytes in use and a 100,000-byte object, the sum with the
        // headroom is 1,065,536, above 1,048,576, so the object is not written.
        if (saturating_add(saturating_add(usage, compressed.size()), kQuotaHeadroom) > quota)
            return store_fail(StoreErrorKind::StorageFull, "revision quota exceeded; earlier revisions retained");
        TRY(write_atomically(object, compressed));
    }
    // This also covers an object that was already on disk: a damaged one ends the save before a
    // new manifest lists it.
    TRY(read_revision_object(folder, revision));
    manifest.revisions.push_back(revision);

    const std::uint64_t days = clamp_setting(settings.retainDays, kMaxRetainDays);
    const std::uint64_t now = now_seconds();
    // The comparison prevents a wrap below zero when the clock stands near the epoch; a cutoff of
    // 0 drops nothing.
    const std::uint64_t cutoff = now > days * 86'400 ? now - days * 86'400 : 0;
    // The new revision stays even if the clock jumped between its timestamp and now.
    std::erase_if(manifest.revisions, [&](const StoreRevision& r) {
        return r.saved_at < cutoff && r.sequence != revision.sequence;
    });
    // The extra one is the revision just appended: a retainCount of 50 leaves up to 51 entries,
    // and 0, clamped to 1, leaves up to 2. New entries go to the back, so the cut is made at the
    // front.
    const std::size_t keep = static_cast<std::size_t>(clamp_setting(settings.retainCount, kMaxRetainCount)) + 1;
    if (manifest.revisions.size() > keep)
        manifest.revisions.erase(manifest.revisions.begin(),
                                 manifest.revisions.begin() + static_cast<std::ptrdiff_t>(manifest.revisions.size() - keep));

    const std::string text = manifest_to_json(manifest);
    if (text.size() > kManifestLimit)
        return invalid_data("manifest exceeds bound");
    // Measured again because the object may have been added since; generations that pruning is
    // about to remove still count.
    const std::uint64_t usage = TRY(store_usage(lock.root()));
    if (saturating_add(usage, text.size()) > quota)
        return store_fail(StoreErrorKind::StorageFull, "revision manifest exceeds remaining quota");
    // Until this write succeeds the older generations stay as they are. Pruning follows it, so the
    // new manifest is one of the two kept.
    TRY(write_atomically(join(folder, manifest_file_name(number)), as_bytes(text)));
    TRY(prune_document_folder(folder));
    return revision;
}

}
