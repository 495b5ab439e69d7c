/*
 * Turns the templates of one category into a plan, and compares a folder on disk with that plan.
 * build_category_pack validates the catalogue, collects a pin per file, applies the caps and
 * writes the manifest text. category_pack_state finds the folder of the pack and has
 * verify_category_pack compare its manifest and files by digest. The plan is rebuilt from the
 * catalogue rather than stored, so the same catalogue must give the same bytes each time.
 */
#include "templates/category_pack.h"

#include "templates/storage.h"
#include "templates/validate.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace calvera::templates {

namespace {

struct Pin {
    std::string sha256;
    std::uint64_t size;
};

// The path becomes part of a download address: only characters no server or proxy rewrites.
bool is_url_safe(std::string_view path)
{
    // Fixed ASCII ranges do not depend on the locale. A space, a percent sign or an Arabic letter
    // fails the test.
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '/' || c == '_';
    });
}

// Several variants may share a file: the same path with the same pin is kept and counted once,
// while a different size or digest is an error. Digests are lowered first, so "AB" and "ab" do not
// conflict.
Result<void> add_pack_asset(std::map<std::string, Pin>& set, const std::string& path, std::uint64_t size,
                            std::string_view digest)
{
    TRY(validate_asset_path(path));
    if (!is_url_safe(path))
        return invalid("Unsafe pack URL path");
    std::string lower(digest);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    auto [it, inserted] = set.try_emplace(path, Pin{lower, size});
    if (!inserted && (it->second.size != size || it->second.sha256 != lower))
        return invalid("Conflicting pack integrity metadata");
    return {};
}

}

Result<std::optional<CategoryPack>> build_category_pack(const Manifest& catalogue, std::string_view code)
{
    TRY(validate_manifest(catalogue));
    if (!is_valid_category_code(code))
        return invalid("Invalid category pack");
    std::vector<Template> selected;
    for (const auto& t : catalogue.templates)
        if (t.category == code && !t.variants.empty())
            selected.push_back(t);
    // An empty category is not an error: the caller gets a result that holds no pack.
    if (selected.empty())
        return std::optional<CategoryPack>{};

    std::map<std::string, Pin> set;
    for (auto& t : selected) {
        const auto has = [&](Language l) {
            return std::any_of(t.variants.begin(), t.variants.end(), [&](const Variant& v) { return v.language == l; });
        };
        // A bilingual variant counts for neither side; each template needs one variant marked Ar
        // and one marked En.
        if (!has(Language::Ar) || !has(Language::En))
            return invalid("Category pack requires Arabic and English pairs");
        for (auto& v : t.variants) {
            // Previews are neither pinned nor named in the manifest of the pack.
            v.preview.reset();
            TRY(add_pack_asset(set, v.file, v.size, v.sha256));
            if (v.example_file && v.example_sha256 && v.example_size)
                TRY(add_pack_asset(set, *v.example_file, *v.example_size, *v.example_sha256));
        }
    }
    std::uint64_t total = 0;
    for (const auto& [path, pin] : set) {
        // Compares with the room left instead of adding first, since an unsigned sum would wrap
        // round and slip under the cap below.
        if (pin.size > UINT64_MAX - total)
            return invalid("Pack size overflow");
        total += pin.size;
    }
    if (total > kMaxPackBytes || set.size() > kMaxPackAssets)
        return invalid("Category pack exceeds cap");
    // Sorting by id makes the text independent of the order of the templates in the catalogue;
    // equal ids keep their order. A change to the order or to the JSON form turns packs already on
    // disk into mismatches.
    std::stable_sort(selected.begin(), selected.end(), [](const Template& a, const Template& b) { return a.id < b.id; });
    std::string text = manifest_to_pretty_json(Manifest{1, std::move(selected)});
    if (text.size() > kMaxPackManifestBytes)
        return invalid("Pack manifest exceeds cap");

    CategoryPack pack{std::string(code), std::move(text), {}, total};
    // The map iterates in byte order of the path, which gives assets the order its declaration
    // promises.
    for (auto& [path, pin] : set)
        pack.assets.push_back({path, std::move(pin.sha256), pin.size});
    return std::optional<CategoryPack>(std::move(pack));
}

std::string category_pack_dir(const std::string& packs, std::string_view code)
{
    return packs + "/templates-" + std::string(code);
}

bool check_pack_path(const std::string& path) { return check_path_ancestors(path).has_value(); }

bool verify_category_pack(const CategoryPack& pack, const std::string& folder)
{
    if (!check_pack_path(folder))
        return false;
    const auto manifest_path = resolve_asset(folder, kManifestFileName);
    if (!manifest_path)
        return false;
    const auto manifest = read_capped(*manifest_path, kMaxPackManifestBytes);
    const auto want = std::span(reinterpret_cast<const std::uint8_t*>(pack.manifest.data()), pack.manifest.size());
    // The bytes must agree, not just the JSON: a manifest that was only indented differently
    // fails.
    if (!manifest || sha256_hex(*manifest) != sha256_hex(want))
        return false;
    for (const auto& asset : pack.assets) {
        const auto path = resolve_asset(folder, asset.path);
        if (!path)
            return false;
        const auto bytes = read_capped(*path, asset.size);
        // The size is compared as well because the cap on the read does not catch a file that is
        // too short.
        if (!bytes || bytes->size() != asset.size || sha256_hex(*bytes) != asset.sha256)
            return false;
    }
    return true;
}

PackInstallState category_pack_state(const std::string& packs, const CategoryPack& pack)
{
    const std::string folder = category_pack_dir(packs, pack.code);
    struct stat st {};
    // lstat does not follow links, so a dangling link in place of the folder is not Missing but
    // goes on to verification. Errors other than ENOENT do the same.
    if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT)
        return PackInstallState::Missing;
    return verify_category_pack(pack, folder) ? PackInstallState::Installed : PackInstallState::Mismatch;
}

}
