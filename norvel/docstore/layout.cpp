/*
 * Works out where a document's revisions lie and reads what is there, without creating or writing
 * anything. revision_store_dir picks the root, revision_file_id hashes the document's absolute
 * path, and document_folder joins the two. Within that folder list_generations finds the numbered
 * manifests, and the two JSON functions convert a manifest's content.
 */
#include "docstore/layout.h"

#include "base/number_text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "docstore/safe_files.h"
#include "json/record_io.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace calvera::docstore {

namespace {

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}

bool is_file_id(std::string_view text) { return text.size() == 64 && std::all_of(text.begin(), text.end(), is_lower_hex); }

Result<std::string> revision_store_dir(const StoreLocation& settings, std::string_view profile_folder,
                                       const std::optional<std::string>& document)
{
    // The order decides: besideFile wins even when a location is set, and the profile folder
    // serves only when neither is given.
    if (settings.besideFile) {
        constexpr std::string_view kNeedsFile = "save the document before choosing an adjacent history folder";
        if (!document || document->empty() || *document == "/" || file_name_of(*document).empty())
            return invalid_data(std::string(kNeedsFile));
        return join(parent_of(*document), kBesideFileFolder);
    }
    if (settings.location)
        return *settings.location;
    return join(profile_folder, kProfileStoreFolder);
}

// The id depends on the path alone, not on the content, so a document that is moved gets a
// different folder.
Result<std::string> revision_file_id(std::string_view path)
{
    const std::string absolute = TRY(absolute_store_path(path));
    if (!base::utf8::is_valid(absolute))
        return invalid_data("revision source path must be Unicode");
    return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(absolute.data()), absolute.size()));
}

Result<std::string> document_folder(std::string_view root, std::string_view file_id)
{
    // Requiring 64 hex digits also keeps slashes and ".." out of the joined path.
    if (!is_file_id(file_id))
        return invalid_data("invalid file id");
    std::string folder = join(root, file_id);
    TRY(check_store_path(folder));
    return folder;
}

std::optional<std::uint64_t> generation_from_name(std::string_view name)
{
    constexpr std::string_view kPrefix = "manifest-";
    constexpr std::string_view kSuffix = ".json";
    // At least one character must stand between prefix and suffix: "manifest-.json" is refused.
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix) || name.size() <= kPrefix.size() + kSuffix.size())
        return std::nullopt;
    const std::string_view number = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    return base::parse_unsigned_number(number, UINT64_MAX, base::PlusSign::Allowed);
}

std::string manifest_file_name(std::uint64_t generation)
{
    const std::string digits = std::to_string(generation);
    // Padded to 20 digits, the length of the largest 64-bit value, so the subtraction cannot wrap
    // and names sort like their numbers. Generation 7 becomes 19 zeros and a 7.
    return "manifest-" + std::string(20 - digits.size(), '0') + digits + ".json";
}

Result<std::vector<FolderEntry>> list_folder(std::string_view folder)
{
    const std::string text(folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(text.c_str()), ::closedir);
    if (!dir)
        return tl::make_unexpected(StoreError::from_errno(errno));
    std::vector<FolderEntry> out;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                return tl::make_unexpected(StoreError::from_errno(errno));
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        out.push_back({std::string(name), base::utf8::decode_lossy(name)});
    }
    return out;
}

Result<std::vector<Generation>> list_generations(std::string_view folder)
{
    std::vector<Generation> out;
    for (const FolderEntry& entry : TRY(list_folder(folder))) {
        // The shown name is parsed, but the path below uses the raw one, which is what the file
        // system knows.
        const auto number = generation_from_name(entry.shown);
        if (!number)
            continue;
        // Only manifests count towards the limit: 4096 are accepted, and one more fails the whole
        // listing.
        if (out.size() == kMaxGenerations)
            return invalid_data("too many manifest generations");
        out.push_back({*number, join(folder, entry.name)});
    }
    // Numbers 3, 10, 7 come out as 10, 7, 3; equal numbers keep the folder's order.
    std::stable_sort(out.begin(), out.end(), [](const Generation& a, const Generation& b) { return a.number > b.number; });
    return out;
}

std::string manifest_to_json(const StoreManifest& manifest) { return json::to_compact_string(manifest); }

Result<StoreManifest> manifest_from_json(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto read = json::read_json<StoreManifest>(text);
    if (!read)
        return store_fail(StoreErrorKind::Json, read.error().message());
    return std::move(*read);
}

}
