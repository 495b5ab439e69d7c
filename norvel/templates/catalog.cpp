/*
 * Builds the catalogue in one pass over the disk, each stage adding to the same TemplateCatalog.
 * The main manifest fills the list first, with the packs folder as root. Each category is then
 * planned with build_category_pack and either accepted where the program installed it or looked
 * for as a separate pack, whose entries replace those with the same id. User templates and
 * preferences come last and are read only when there is a preferences folder.
 * find_installed_template works on the finished result, because entries of categories that are not
 * installed stay in the list.
 */
#include "templates/catalog.h"

#include "base/user_data_folder.h"
#include "templates/categories.h"
#include "templates/category_pack.h"
#include "templates/storage.h"
#include "templates/user_templates.h"

#include <algorithm>
#include <filesystem>

namespace calvera::templates {

namespace fs = std::filesystem;

namespace {

// An absolute b would replace a, and an empty a would give b alone as a relative path. The callers
// here pass fixed relative names as b.
std::string join(const std::string& a, std::string_view b) { return (fs::path(a) / std::string(b)).string(); }

// The caller must have checked that at + 3 is inside b. The most significant byte comes first: 00
// 00 10 00 gives 4096.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at)
{
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}

// Every variant of every template of the pack has its file, its example when it names one, and a
// preview the gallery can show, all inside the packs folder.
bool installed_with_program(const CategoryPack& pack, const std::string& packs)
{
    const auto manifest = parse_manifest(pack.manifest);
    if (!manifest)
        return false;
    for (const auto& t : manifest->templates) {
        for (const auto& v : t.variants) {
            if (!load_template_file(packs, v, Which::Document))
                return false;
            if (v.example_file && !load_template_file(packs, v, Which::Example))
                return false;
        }
    }
    return true;
}

// Looks at the main manifest because build_category_pack clears the previews in the plan, so the
// manifest of the pack cannot answer this.
bool previews_present(const Manifest& main, std::string_view code, const std::string& packs)
{
    for (const auto& t : main.templates) {
        if (t.category != code)
            continue;
        for (const auto& v : t.variants) {
            if (!v.preview)
                return false;
            const auto path = resolve_asset(packs, *v.preview);
            if (!path)
                return false;
            const auto bytes = read_capped(*path, kMaxPreviewBytes);
            if (!bytes || !is_usable_preview(*bytes))
                return false;
        }
    }
    return true;
}

}

bool is_usable_preview(std::span<const std::uint8_t> bytes)
{
    // PNG: the signature, then IHDR with its width and height (ISO/IEC 15948 5.2, 11.2.2).
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes are the signature (8), the chunk length and type (4 + 4), and the width and height
    // (4 + 4). The size test must come first: the comparison and the reads below index without
    // checks.
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        return false;
    if (be32(bytes, 8) != 13 || bytes[12] != 'I' || bytes[13] != 'H' || bytes[14] != 'D' || bytes[15] != 'R')
        return false;
    const std::uint32_t width = be32(bytes, 16);
    const std::uint32_t height = be32(bytes, 20);
    return width >= 1 && height >= 1 && width <= kMaxPreviewPixels && height <= kMaxPreviewPixels;
}

// Joined onto a missing folder, the name would become the relative path "templates" and resolve
// against the working directory, so the result stays empty instead.
std::string template_prefs_folder()
{
    const std::optional<std::string> folder = base::user_data_folder();
    return folder ? join(*folder, "templates") : std::string();
}

TemplateCatalog template_catalog_load(const std::string& packs, const std::string& prefs_folder)
{
    TemplateCatalog c;
    c.prefs_folder = prefs_folder;
    // Starts pessimistic: the message is cleared further down once at least one category proves to
    // be installed.
    c.status_message = std::string(kNoPacksMessage);
    if (auto manifest = load_template_manifest(join(packs, kManifestFileName)))
        c.manifest = std::move(*manifest);
    for (const auto& t : c.manifest.templates)
        c.templates.push_back({t, packs});

    // Without a folder of the user's there are no downloads, user templates or preferences to read:
    // an empty folder would read them from wherever the program was started.
    const bool have_prefs = !prefs_folder.empty();
    const std::string downloaded = have_prefs ? join(prefs_folder, "packs") : std::string();
    for (const auto& category : template_categories()) {
        auto planned = build_category_pack(c.manifest, category.code);
        // A plan that fails and a category without variants are both passed over. Its entries from
        // the main manifest stay listed, but find_installed_template does not return them.
        if (!planned || !*planned)
            continue;
        const CategoryPack& pack = **planned;
        if (installed_with_program(pack, packs) && previews_present(c.manifest, category.code, packs)) {
            c.installed_categories.emplace_back(category.code);
            continue;
        }
        // The packs folder is tried before the downloads and the first root that holds a verified
        // pack wins. A category is therefore listed once even when both have it.
        for (const std::string& root : {packs, downloaded}) {
            if (root.empty())
                continue;
            if (category_pack_state(root, pack) != PackInstallState::Installed)
                continue;
            auto manifest = parse_manifest(pack.manifest);
            if (!manifest)
                continue;
            const std::string folder = category_pack_dir(root, category.code);
            for (auto& t : manifest->templates) {
                // The old entry goes before the new one is added, so an id is not listed twice.
                // The order matters: the comparison needs t.id, which the move on the next line
                // takes away.
                std::erase_if(c.templates, [&](const TemplateEntry& e) { return e.record.id == t.id; });
                c.templates.push_back({std::move(t), folder});
            }
            c.installed_categories.emplace_back(category.code);
            break;
        }
    }
    // Must come before the user templates and preferences are read, or it would wipe out the
    // messages they leave.
    if (!c.installed_categories.empty())
        c.status_message.clear();

    if (!have_prefs)
        return c;
    if (auto users = scan_user_templates(join(prefs_folder, "user")); !users) {
        c.status_message = std::string(kUserTemplatesMessage) + " " + users.error().message();
    } else {
        for (const auto& user : *users) {
            auto record = user_template_entry(user);
            if (!record) {
                c.status_message = std::string(kUserTemplatesMessage) + " " + record.error().message();
                // One unreadable user template does not stop the others. The message is
                // overwritten each time, so the last failure is the one reported.
                continue;
            }
            const fs::path parent = fs::path(user.path).parent_path();
            if (parent.empty())
                continue;
            c.templates.push_back({std::move(*record), parent.string()});
        }
    }
    if (auto prefs = load_gallery_prefs(prefs_folder))
        c.prefs = std::move(*prefs);
    else
        c.status_message = std::string(kPreferencesMessage) + " " + prefs.error().message();
    return c;
}

const TemplateEntry* find_installed_template(const TemplateCatalog& catalog, std::string_view id)
{
    for (const auto& e : catalog.templates) {
        if (e.record.id != id)
            continue;
        // User templates belong to no pack and so count as installed without being in the list.
        const bool installed = e.record.category == kUserCategory ||
                               std::find(catalog.installed_categories.begin(), catalog.installed_categories.end(),
                                         e.record.category) != catalog.installed_categories.end();
        // The pointer leads into catalog.templates and is good only while that vector is alive and
        // unchanged.
        if (installed)
            return &e;
    }
    return nullptr;
}

}
