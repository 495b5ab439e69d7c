/*
 * Copies one stored revision out to a plain file: the digest is looked up in the document's
 * manifests, the object of that name is read, and its bytes are written out still compressed. The
 * target path follows from root, file id and sequence alone, so an existing copy is recognised
 * before a manifest is opened. A digest taken from a manifest is tested for its form before it
 * becomes part of a path.
 */
#include "docstore/revision_files.h"

#include "base/utf8.h"
#include "docstore/layout.h"
#include "docstore/safe_files.h"
#include "json/value.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace calvera::docstore {

namespace {

constexpr std::string_view kManifestPrefix = "manifest-";
constexpr std::string_view kManifestSuffix = ".json";
constexpr std::size_t kSequenceDigits = 6;

bool is_manifest_name(std::string_view name)
{
    return name.size() > 8 && name.starts_with(kManifestPrefix) && name.ends_with(kManifestSuffix);
}

// A missing list, an absent number and a matching entry without a string digest all give none;
// find_revision_digest then goes on to the next manifest.
std::optional<std::string> digest_in(const json::Value& manifest, std::uint64_t sequence)
{
    const json::Value* revisions = manifest.get("revisions");
    if (!revisions || !revisions->is_array())
        return std::nullopt;
    for (const json::Value& revision : *revisions->as_array()) {
        const json::Value* number = revision.get("sequence");
        if (!number || !number->is_u64() || number->u64() != sequence)
            continue;
        // The first entry with the number decides for this manifest.
        const json::Value* digest = revision.get("digest");
        if (digest && digest->is_string())
            return std::string(digest->str());
        return std::nullopt;
    }
    return std::nullopt;
}

bool write_plain(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the next round starts at done: of 10 bytes
        // with 6 taken, the last 4 follow.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return ::close(fd) == 0;
}

}

std::string revision_file_path(std::string_view root, std::string_view file_id, std::uint64_t sequence)
{
    std::string number = std::to_string(sequence);
    // 7 becomes 000007 and 1234567 stays as it is: padding never cuts a longer number.
    if (number.size() < kSequenceDigits)
        number.insert(0, kSequenceDigits - number.size(), '0');
    return join(join(join(root, kRevisionFilesFolder), file_id), number + ".rev");
}

std::optional<std::string> find_revision_digest(std::string_view root, std::string_view file_id, std::uint64_t sequence)
{
    const auto entries = list_folder(join(root, file_id));
    if (!entries)
        return std::nullopt;
    for (const FolderEntry& entry : *entries) {
        if (!is_manifest_name(entry.shown))
            continue;
        // A manifest that cannot be read or parsed is skipped, so it does not hide a revision that
        // another one lists.
        const auto bytes = read_bounded(join(join(root, file_id), entry.name), kManifestLimit);
        if (!bytes)
            continue;
        const auto value =
            json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!value)
            continue;
        if (auto digest = digest_in(*value, sequence))
            return digest;
    }
    return std::nullopt;
}

void ensure_revision_file(std::string_view root, std::string_view file_id, std::uint64_t sequence)
{
    // The identifier and the digest come from files anyone could have edited: only names of the
    // store's own form are joined to paths.
    if (!is_file_id(file_id))
        return;
    const std::string target = revision_file_path(root, file_id, sequence);
    struct stat info {};
    // lstat does not follow a link at the path itself, so even one that leads nowhere counts as
    // something standing here.
    if (::lstat(target.c_str(), &info) == 0)
        return;
    const auto digest = find_revision_digest(root, file_id, sequence);
    if (!digest || !is_file_id(*digest))
        return;
    const auto stored = read_bounded(join(join(root, file_id), *digest + ".z"), kObjectFileLimit);
    if (!stored)
        return;
    std::error_code error;
    std::filesystem::create_directories(parent_of(target), error);
    if (error)
        return;
    (void)write_plain(target, *stored);
}

}
