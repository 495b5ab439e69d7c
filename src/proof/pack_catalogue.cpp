/*
 * Reads catalogue JSON into pack records, writes the record kept for one pack, and checks a folder
 * on disk against pinned sizes and digests. Parsing stops at the first problem and hands its text
 * up through the expected values, so a caller gets either a complete catalogue or a single error.
 * The functions share no state; the pack entries carry the data from parsing to the record text
 * and the folder check.
 */
#include "proof/pack_catalogue.h"

#include "proof/dictionary_catalogue.h"

#include "json/value.h"

#include <sys/stat.h>

#include <algorithm>

extern "C" {
// Only the addresses of these two symbols matter: the first byte of the embedded text and one past
// its last. C linkage keeps the names unmangled, so they can match the definitions at link time.
extern const char calvera_proofing_pack_catalog_start[];
extern const char calvera_proofing_pack_catalog_end[];
}

namespace calvera::proof {

namespace {

using Fail = tl::unexpected<std::string>;

Fail missing(std::string_view key) { return Fail("missing " + std::string(key)); }

// An absent key and a value of another type both give nullopt, so callers report them alike.
std::optional<std::string> string_at(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    if (v == nullptr || !v->is_string())
        return std::nullopt;
    return std::string(v->str());
}

// A plain non-negative integer: 1.5, -1 and 2.0 are refused alike.
std::optional<std::uint64_t> size_at(const json::Value& object, std::string_view key)
{
    const json::Value* v = object.get(key);
    if (v == nullptr || !v->is_u64())
        return std::nullopt;
    return v->u64();
}

// The order of the checks decides which error is reported when several keys are bad: files come
// first, the pack's own size last.
[[nodiscard]] tl::expected<PackEntry, std::string> read_pack(const json::Value& item)
{
    const json::Object* object = item.as_object();
    if (object == nullptr || object->empty())
        return Fail("pack is not an object with members");
    const json::Value* files = item.get("files");
    if (files == nullptr || !files->is_array())
        return Fail("no files");
    PackEntry pack;
    for (const json::Value& file : *files->as_array()) {
        PackFile pinned;
        // The object test comes before the lookup, so an entry that is a bare string is reported
        // as "missing name".
        auto name = file.is_object() ? string_at(file, "name") : std::nullopt;
        if (!name)
            return missing("name");
        auto size = size_at(file, "size");
        if (!size)
            return Fail("size");
        auto sha256 = string_at(file, "sha256");
        if (!sha256)
            return missing("sha256");
        pack.files.push_back({std::move(*name), *size, std::move(*sha256)});
    }
    const json::Value* names = item.get("name");
    if (names == nullptr)
        return Fail("name");
    // Each pair ties a key to the field it fills, and the pointers stay good because pack outlives
    // the loop.
    for (auto [key, out] : {std::pair{"locale", &pack.locale}, std::pair{"route", &pack.route}}) {
        auto value = string_at(item, key);
        if (!value)
            return missing(key);
        *out = std::move(*value);
    }
    // A "name" that is present but not an object fails here as "missing en"; only an absent one
    // gives the plain "name" error above.
    for (auto [key, out] : {std::pair{"en", &pack.name_en}, std::pair{"ar", &pack.name_ar}}) {
        auto value = names->is_object() ? string_at(*names, key) : std::nullopt;
        if (!value)
            return missing(key);
        *out = std::move(*value);
    }
    auto spdx = string_at(item, "spdx");
    if (!spdx)
        return missing("spdx");
    pack.spdx = std::move(*spdx);
    const json::Value* offered = item.get("offered");
    if (offered == nullptr || !offered->is_bool())
        return Fail("offered");
    pack.offered = offered->boolean();
    // Unlike the other keys, this one may be absent, so the nullopt is stored rather than turned
    // into an error.
    pack.hold = string_at(item, "hold");
    auto attribution = string_at(item, "attribution");
    if (!attribution)
        return missing("attribution");
    pack.attribution = std::move(*attribution);
    auto size = size_at(item, "size");
    if (!size)
        return Fail("size");
    pack.size = *size;
    return pack;
}

}

tl::expected<PackCatalog, std::string> parse_pack_catalog(std::string_view text)
{
    auto parsed = json::parse(text);
    if (!parsed)
        return Fail(parsed.error().message());
    const json::Value* packs = parsed->get("packs");
    if (packs == nullptr || !packs->is_array())
        return Fail("no packs");
    PackCatalog catalog;
    for (const json::Value& item : *packs->as_array()) {
        auto pack = read_pack(item);
        if (!pack)
            return Fail(std::move(pack.error()));
        catalog.packs.push_back(std::move(*pack));
    }
    // Counted after the loop, so a malformed pack is reported before an excess of them; 255 packs
    // pass and 256 fail.
    if (catalog.packs.size() > kMaxCatalogPacks)
        return Fail("too many packs");
    auto root = string_at(*parsed, "root");
    if (!root)
        return missing("root");
    catalog.root = std::move(*root);
    return catalog;
}

std::string_view builtin_pack_catalog_text()
{
    // The length is the distance between the two symbols, so the text needs no terminating zero.
    // The view owns nothing and points at data that lasts as long as the program.
    return {calvera_proofing_pack_catalog_start,
            static_cast<std::size_t>(calvera_proofing_pack_catalog_end - calvera_proofing_pack_catalog_start)};
}

std::string pack_json_text(const PackEntry& pack)
{
    json::Value files = json::Value::array();
    for (const PackFile& file : pack.files)
        files.push(json::Value::object({{"name", file.name}, {"sha256", file.sha256}, {"size", file.size}}));
    // Keys are listed in ascending order here and in the file objects above; keep that order when
    // adding one.
    const json::Value record = json::Value::object(
        {{"files", std::move(files)}, {"locale", pack.locale}, {"schema", 1}, {"spdx", pack.spdx}});
    return record.to_pretty();
}

bool verify_pack_files(std::span<const PackFile> files, const std::string& folder)
{
    if (!is_not_symlink(folder))
        return false;
    struct stat info {};
    if (::stat((folder + "/pack.json").c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Stops at the first file that fails; with an empty list the result rests on the checks above
    // alone.
    return std::all_of(files.begin(), files.end(), [&](const PackFile& file) {
        return file_matches_pin(folder + "/" + file.name, file.size, file.sha256);
    });
}

}
