/*
 * Turns the JSON model catalogue linked into the program into checked ModelPack values and answers
 * lookups over them. The field tables drive json::read_json into a CatalogDocument;
 * read_translation_catalog then passes the packs one by one through valid_pack and moves the good
 * ones into its result. translation_catalog does this once for the built-in bytes and keeps the
 * outcome for the life of the process. The role table serves validation here as well as the code
 * that names files on disk, so both agree on which roles exist.
 */
#include "translate/catalog.h"

#include "json/field_table.h"
#include "json/record_io.h"

#include <algorithm>
#include <array>
#include <mutex>

extern "C" {
// Each pair marks the first byte and the one past the last, so a length is end minus start and
// nothing here relies on a terminating zero.
extern const char calvera_translation_catalog_start[];
extern const char calvera_translation_catalog_end[];
extern const char calvera_model_license_start[];
extern const char calvera_model_license_end[];
}

namespace calvera::translate {
namespace {

// Declared ahead of the rest because its Record specialisation below has to name it; it lives only
// while a document is being read.
struct CatalogDocument {
    std::vector<ModelPack> models;
};

}
}

namespace calvera::json {

using translate::ModelFile;
using translate::ModelPack;

template <>
struct Record<ModelFile> {
    static constexpr std::string_view name = "ModelFile";
    static constexpr auto fields = make_fields(
        field("role", &ModelFile::role, Presence::Required, Omit::Never),
        field("name", &ModelFile::name, Presence::Required, Omit::Never),
        field("url", &ModelFile::url, Presence::Required, Omit::Never),
        field("bytes", &ModelFile::bytes, Presence::Required, Omit::Never),
        field("sha256", &ModelFile::sha256, Presence::Required, Omit::Never),
        field("decompressed_bytes", &ModelFile::decompressed_bytes, Presence::Required, Omit::Never),
        field("decompressed_sha256", &ModelFile::decompressed_sha256, Presence::Required, Omit::Never));
};

template <>
struct Record<ModelPack> {
    static constexpr std::string_view name = "ModelPack";
    static constexpr auto fields = make_fields(
        field("id", &ModelPack::id, Presence::Required, Omit::Never),
        field("source", &ModelPack::source, Presence::Required, Omit::Never),
        field("target", &ModelPack::target, Presence::Required, Omit::Never),
        field("enabled", &ModelPack::enabled, Presence::Required, Omit::Never),
        field("architecture", &ModelPack::architecture, Presence::Required, Omit::Never),
        field("license", &ModelPack::license, Presence::Required, Omit::Never),
        field("license_url", &ModelPack::license_url, Presence::Required, Omit::Never),
        field("download_bytes", &ModelPack::download_bytes, Presence::Required, Omit::Never),
        field("files", &ModelPack::files, Presence::Required, Omit::Never));
};

template <>
struct Record<translate::CatalogDocument> {
    static constexpr std::string_view name = "Catalog";
    static constexpr auto fields =
        make_fields(field("models", &translate::CatalogDocument::models, Presence::Required, Omit::Never));
};

}

namespace calvera::translate {

namespace {

using Invalid = tl::unexpected<CatalogInvalid>;

// Left is the role in the catalogue, right the name on disk. Download and installed check both
// take disk names from here and not from ModelFile::name, so changing a right-hand entry makes
// packs already installed with that role count as incomplete.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRoles = {{
    {"model", "model.bin"},
    {"lex", "lex.bin"},
    {"vocab", "vocab.spm"},
    {"srcvocab", "source.spm"},
    {"trgvocab", "target.spm"},
}};

// SHA-256 gives 32 bytes, hence 64 digits.
bool is_hex_digest(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// `earlier` holds the packs already accepted, so of two packs with one id the second is refused,
// and the catalogue with it.
bool valid_pack(const ModelPack& pack, const Catalog& earlier)
{
    if (pack.id.empty() || pack.id.size() > kMaxPackIdBytes)
        return false;
    // The id becomes a folder name in the store, so '/' and '.' must stay out: "../x" fails here.
    for (char c : pack.id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok)
            return false;
    }
    if (find_pack(earlier, pack.id) != nullptr || pack.license != kModelLicense || pack.files.empty())
        return false;
    std::vector<std::string_view> roles;
    // A role counts once and must be in the table, so at most five files get through and the sum
    // stays within 5 * 83,886,080 = 419,430,400.
    std::uint64_t total = 0;
    for (const ModelFile& f : pack.files) {
        if (std::find(roles.begin(), roles.end(), f.role) != roles.end() || !installed_file_name(f.role))
            return false;
        roles.push_back(f.role);
        if (!f.url.starts_with(kModelDownloadBase) || f.bytes < 1 || f.bytes > kMaxModelFileBytes
            || f.decompressed_bytes < 1 || f.decompressed_bytes > kMaxModelFileBytes || !is_hex_digest(f.sha256)
            || !is_hex_digest(f.decompressed_sha256))
            return false;
        // Each is at most 80 MiB, so the sum of a pack's few files cannot wrap.
        total += f.bytes;
    }
    const auto has = [&](std::string_view role) { return std::find(roles.begin(), roles.end(), role) != roles.end(); };
    // {model, vocab} and {model, srcvocab, trgvocab} pass; {model, srcvocab} fails, having half a
    // pair. "lex" may be absent.
    if (!has("model") || !(has("vocab") || (has("srcvocab") && has("trgvocab"))))
        return false;
    // The download reports progress against this declared figure, so it has to match the sum of
    // the compressed sizes.
    return total == pack.download_bytes;
}

}

// The view points into the static table and stays valid for good.
std::optional<std::string_view> installed_file_name(std::string_view role)
{
    for (const auto& [name, file] : kRoles)
        if (name == role)
            return file;
    return std::nullopt;
}

tl::expected<Catalog, CatalogInvalid> read_translation_catalog(std::string_view document)
{
    // The field tables make every listed key required and of its type, refuse a repeated key and
    // skip the others ("schema", "decoder"); only white space may follow the document.
    auto read = json::read_json<CatalogDocument>(document);
    if (!read)
        return Invalid(CatalogInvalid{});
    // Doubles as the list searched for repeated ids, so a pack is moved in only after it has
    // passed.
    Catalog checked;
    for (ModelPack& pack : read->models) {
        if (!valid_pack(pack, checked))
            return Invalid(CatalogInvalid{});
        checked.push_back(std::move(pack));
    }
    return checked;
}

// Concurrent first callers wait for the one initialisation. A failure is kept too, and later calls
// return it without reading again.
const tl::expected<Catalog, CatalogInvalid>& translation_catalog()
{
    static const tl::expected<Catalog, CatalogInvalid> catalog = read_translation_catalog(
        std::string_view(calvera_translation_catalog_start,
                         static_cast<std::size_t>(calvera_translation_catalog_end - calvera_translation_catalog_start)));
    return catalog;
}

// The pointer leads into `catalog` itself and is good only while that vector lives unchanged; null
// means no such id.
const ModelPack* find_pack(const Catalog& catalog, std::string_view id)
{
    for (const ModelPack& pack : catalog)
        if (pack.id == id)
            return &pack;
    return nullptr;
}

std::string digest_hex(std::span<const std::uint8_t> digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (std::uint8_t b : digest) {
        // High half first: 0xa7 gives 0xa7 >> 4 = 10, 'a', then 0xa7 & 15 = 7, '7'.
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::string_view model_license_text()
{
    return std::string_view(calvera_model_license_start,
                            static_cast<std::size_t>(calvera_model_license_end - calvera_model_license_start));
}

}
