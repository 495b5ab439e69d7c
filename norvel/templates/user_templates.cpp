/*
 * Turns a folder of document files, each with an optional JSON sidecar, into catalogue entries,
 * and adds new pairs to that folder. A scan lists the folder, keeps names with a known extension,
 * sorts them, and resolves, sizes and describes each one; an entry is later built from a scan
 * result by reading the file again for its digest. Saving validates everything first, then writes
 * the template and after it the sidecar. Both directions apply the same metadata checks, and no
 * state is kept between calls.
 */
#include "templates/user_templates.h"

#include "base/utf8.h"
#include "templates/manifest_json.h"
#include "templates/storage.h"
#include "templates/validate.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace calvera::json {

// Pairs each JSON key with a member of UserSidecar for reading and writing. A new member needs a
// row here, and a check in validate_user_metadata if it has limits.
template <>
struct Record<templates::UserSidecar> {
    using S = templates::UserSidecar;
    static constexpr std::string_view name = "UserSidecar";
    static constexpr auto fields =
        make_fields(field("name", &S::name, Presence::Defaulted, Omit::Never),
                    field("subject", &S::subject, Presence::Defaulted, Omit::Never),
                    field("details", &S::details, Presence::Defaulted, Omit::Never),
                    field("keywords", &S::keywords, Presence::Defaulted, Omit::Never),
                    field("tags", &S::tags, Presence::Defaulted, Omit::Never),
                    field("language", &S::language, Presence::Optional, Omit::NullWhenUnset),
                    field("page_defaults", &S::page_defaults, Presence::Defaulted, Omit::Never));
};

}

namespace calvera::templates {

namespace fs = std::filesystem;

namespace {


// A query that fails for any reason but absence is the caller's to see.
Result<bool> exists_following_links(const std::string& path)
{
    // stat follows links, so a link counts as existing when its target does, and a dangling one
    // reads as absent.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    return tl::make_unexpected(TemplateError::from_errno(errno));
}

}

// The text is read twice: once into the typed sidecar that is returned, once into a plain tree
// that serves only the shape checks. Limits on the values are not tested here; callers run
// validate_user_metadata for that.
Result<UserSidecar> parse_user_sidecar(std::string_view text)
{
    auto sidecar = TRY(json::read_json<UserSidecar>(text));
    const auto tree = TRY(json::read_json<json::Value>(text));
    detail::StrictShape shape;
    TRY(shape.object_of<UserSidecar>(tree));
    // page_defaults may be left out, so its nested shape is checked only when the key is present.
    if (const auto* p = tree.get("page_defaults"))
        TRY(shape.page_defaults(*p));
    return sidecar;
}

std::string user_sidecar_to_pretty_json(const UserSidecar& sidecar) { return json::to_pretty(sidecar); }

// "Budget.docx" gives "Budget.nvtpl.json". Only the last extension is replaced, so "Budget.docx"
// and "Budget.odt" share one sidecar, and save_user_template refuses the second of them.
std::string sidecar_path_for(const std::string& template_path)
{
    return fs::path(template_path).replace_extension("nvtpl.json").string();
}

Result<void> validate_user_metadata(const UserSidecar& s)
{
    TRY(validate_metadata_text(s.name));
    TRY(validate_metadata_text(s.subject));
    TRY(validate_metadata_text(s.details));
    TRY(validate_metadata_list(s.keywords));
    TRY(validate_metadata_list(s.tags));
    TRY(validate_page_defaults(s.page_defaults));
    return {};
}

Result<std::vector<UserTemplate>> scan_user_templates(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        // No folder simply means that nothing has been saved yet. Other failures, such as a denied
        // permission, are reported.
        if (errno == ENOENT)
            return std::vector<UserTemplate>{};
        return tl::make_unexpected(TemplateError::from_errno(errno));
    }
    TRY(check_path_ancestors(folder));

    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    std::size_t seen = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Counts every entry, whatever its extension, so a huge folder stops the scan early. The
        // separate limit on templates applies to the filtered names.
        if (++seen > kMaxUserFolderEntries)
            return invalid("User template directory exceeds scan cap");
        const std::string name = it->path().filename().string();
        if (is_template_file_name((fs::path(folder) / name).string()))
            names.push_back(name);
    }
    // A failed increment also ends the loop, so the error code must be looked at here; otherwise a
    // partial listing would pass for a full one.
    if (ec)
        return tl::make_unexpected(TemplateError::io(ec));
    if (names.size() > kMaxUserTemplates)
        return invalid("Too many user templates");
    // Directory iteration has no defined order; sorting makes the result repeatable and also fixes
    // which fault is reported first.
    std::sort(names.begin(), names.end());

    std::vector<UserTemplate> out;
    for (const auto& name : names) {
        if (!base::utf8::is_valid(name))
            return invalid("Non-Unicode template filename");
        // Refuses links and anything but a regular file, so a folder called "x.docx" fails the
        // scan rather than being skipped.
        const std::string path = TRY(resolve_asset(folder, name));
        struct stat file {};
        if (::stat(path.c_str(), &file) != 0)
            return tl::make_unexpected(TemplateError::from_errno(errno));
        const auto size = static_cast<std::uint64_t>(file.st_size);
        if (size < 1 || size > kTemplateFileCapBytes)
            return invalid("User template exceeds file size limits");
        const std::string sidecar_path = sidecar_path_for(path);
        // Without a sidecar file these defaults stand, and they go through the same validation as
        // a parsed one.
        UserSidecar sidecar;
        // A sidecar that is a link to an existing file is found here and then refused by
        // read_capped.
        if (TRY(exists_following_links(sidecar_path))) {
            const auto bytes = TRY(read_capped(sidecar_path, kSidecarCapBytes));
            sidecar = TRY(parse_user_sidecar(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        }
        TRY(validate_user_metadata(sidecar));
        if (sidecar.name.empty()) {
            // The stem drops only the last extension: "Budget.2024.docx" is shown as
            // "Budget.2024".
            sidecar.name = fs::path(name).stem().string();
            if (sidecar.name.empty())
                sidecar.name = "Template";
        }
        out.push_back({std::move(sidecar), "user:" + name, path, size});
    }
    return out;
}

// Names, sizes and metadata are settled before the folder is created, so refused input leaves
// nothing on disk. The return value is the folder joined with the file name, not a canonical path.
Result<std::string> save_user_template(const std::string& folder, std::string_view file_name,
                                       std::span<const std::uint8_t> bytes, const UserSidecar& sidecar)
{
    TRY(validate_asset_path(file_name));
    // The asset path check allows subfolders, but a user template must lie directly in the folder,
    // because the scan does not descend.
    if (file_name.find('/') != std::string_view::npos || !is_template_file_name(file_name) || bytes.empty() ||
        bytes.size() > kTemplateFileCapBytes)
        return invalid("Invalid user template filename or size");
    TRY(validate_user_metadata(sidecar));
    const std::string text = user_sidecar_to_pretty_json(sidecar);
    if (text.size() > kSidecarCapBytes)
        return invalid("Sidecar exceeds size cap");

    TRY(check_path_ancestors(folder));
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return tl::make_unexpected(TemplateError::io(ec));
    TRY(check_path_ancestors(folder));

    const std::string template_path = (fs::path(folder) / std::string(file_name)).string();
    const std::string sidecar_path = sidecar_path_for(template_path);
    // Looking at both names first avoids writing a template whose sidecar name is taken. A file
    // that appears after this test, or a dangling link that it reads as absent, is still refused
    // by Replace::No.
    if (TRY(exists_following_links(template_path)) || TRY(exists_following_links(sidecar_path)))
        return invalid("User template or sidecar already exists");
    TRY(write_file_atomic(template_path, bytes, Replace::No));
    const auto sidecar_bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto written = write_file_atomic(sidecar_path, sidecar_bytes, Replace::No); !written) {
        // A template without its sidecar would show under the wrong name: take it back.
        std::error_code ignored;
        fs::remove(template_path, ignored);
        return tl::make_unexpected(written.error());
    }
    return template_path;
}

Result<Template> user_template_entry(const UserTemplate& user)
{
    // The scan fills in a missing name from the file name after its own validation, so the sidecar
    // is checked again with that name in place.
    TRY(validate_user_metadata(user.sidecar));
    const fs::path path(user.path);
    const fs::path parent = path.parent_path();
    if (parent.empty() || !path.has_filename())
        return invalid("Missing user template directory");
    TRY(check_path_ancestors(parent.string()));
    // Digest and size both come from these bytes, not from the size noted by the scan, so they
    // agree even if the file changed in between.
    const auto bytes = TRY(read_capped(user.path, kTemplateFileCapBytes));
    const std::string name = path.filename().string();
    if (name == "." || name == ".." || !base::utf8::is_valid(name))
        return invalid("Invalid user template filename");
    TRY(validate_asset_path(name));

    const auto& s = user.sidecar;
    Template t;
    t.id = user.id;
    t.category = std::string(kUserCategory);
    // A sidecar holds one text per field, so the same value fills the Arabic and English members
    // here and below.
    t.name_ar = t.name_en = s.name;
    t.subject_ar = t.subject_en = s.subject;
    t.details_ar = t.details_en = s.details;
    t.keywords_ar = t.keywords_en = s.keywords;
    t.tags_ar = t.tags_en = s.tags;
    t.family = std::string(kUserCategory);
    t.priority = "P1";
    t.page_sizes = {PageSize::A4, PageSize::Letter};
    // Keeps the default size among the offered ones without listing it twice: a default of DL
    // gives A4, Letter, DL, while Letter adds nothing.
    if (s.page_defaults.size != PageSize::A4 && s.page_defaults.size != PageSize::Letter)
        t.page_sizes.push_back(s.page_defaults.size);
    t.orientations = {Orientation::Portrait, Orientation::Landscape};
    t.page_defaults = s.page_defaults;
    // The single variant stores the bare file name, so loading it needs the template's own folder
    // as root. An unset language counts as English, and the last four members stay empty.
    t.variants = {Variant{s.language.value_or(Language::En), name, sha256_hex(bytes), bytes.size(), {}, {}, {}, {}}};
    return t;
}

}
