/*
 * Creates a new untitled document in the session, either a blank one or one read from an installed
 * template. For a template, the bytes are loaded, recoloured as a package, opened, given the
 * chosen paper and filled with the branding. Both routes end in install_new_document, which sets
 * the author and swaps the document into the session. The steps that can refuse a request run
 * before that swap, so a refused request leaves the open document in place. Page measures are
 * points inside a document but twips in a template's page setup.
 */
#include "engine/cmd/file/template_documents.h"

#include "base/resource_dir.h"
#include "base/try.h"
#include "doc/block.h"
#include "doc/story.h"
#include "docx/package/package.h"
#include "docx/package/write_archive.h"
#include "engine/cmd/file/document_info.h"
#include "engine/cmd/file/file.h"
#include "engine/cmd/file/template_branding.h"
#include "engine/cmd/routines.h"
#include "engine/io/open_save.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "ocr/discovery.h"
#include "templates/branding.h"
#include "templates/palette.h"
#include "templates/storage.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace calvera::engine {

namespace {

using templates::Language;
using templates::Orientation;
using templates::PageSize;

// Divides the twips of a template's page setup into the points that SectionProps holds: 11906
// twips become 595.3 points.
constexpr float kTwipsPerPoint = 20.0f;
// The blank documents' papers in points, portrait (A4 rounded as the gallery shows it).
constexpr float kLetterW = 612.0f;
constexpr float kLetterH = 792.0f;
// 210 mm / 25.4 * 72 is 595.28 and 297 mm gives 841.89; one decimal keeps both equal to whole
// twips, 11906 and 16838.
constexpr float kA4W = 595.3f;
constexpr float kA4H = 841.9f;

// The position of the matching name is cast straight to the enum, so `names` must follow the order
// of the enumerators, starting at zero. The match is exact, including case. An absent parameter
// gives an empty optional, which lets the caller choose its own default; an unknown name is
// BadParams, with `list` as the hint.
template <typename E, std::size_t N>
[[nodiscard]] Result<std::optional<E>> enum_param(const json::Value& params, std::string_view key,
                                                  const std::array<std::string_view, N>& names, std::string_view list)
{
    const auto text = param_str(params, key);
    if (!text)
        return std::optional<E>{};
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == *text)
            return std::optional<E>{static_cast<E>(i)};
    return tl::make_unexpected(CommandError::bad_params("unknown `" + std::string(key) + "` " + std::string(*text) +
                                                        ": " + std::string(list)));
}


// The measures go out in points, just as the section holds them. Both kinds of new document report
// their page through here.
json::Value page_json(const doc::SectionProps& s)
{
    return json::Value::object({{"pageW", s.pageW},
                                {"pageH", s.pageH},
                                {"landscape", s.landscape},
                                {"marginTop", s.marginTop},
                                {"marginBottom", s.marginBottom},
                                {"marginLeft", s.marginLeft},
                                {"marginRight", s.marginRight}});
}

}

// An unknown resource directory counts as an empty base path, not as an error.
std::string template_packs_folder()
{
    return ocr::join_path(base::current_resource_dir().value_or(std::string()), "templates");
}

// Letter gets its own paper and every other size gets A4. The margins stay as new_blank_document
// left them.
doc::Document blank_gallery_document(const Session& session, BlankKind kind, PageSize size, Orientation orientation)
{
    doc::Document document = new_blank_document(session);
    const bool arabic = kind == BlankKind::Arabic;
    auto& sheet = document.styles.make_mut();
    // Language, paragraph direction and section direction are written for both kinds, so none of
    // them depends on what the blank document came with.
    sheet.defaultChr.lang = arabic ? "ar-SA" : "en-US";
    sheet.defaultPara.bidi = arabic;
    document.lastSection.rtl = arabic;
    const bool letter = size == PageSize::Letter;
    float w = letter ? kLetterW : kA4W;
    float h = letter ? kLetterH : kA4H;
    if (orientation == Orientation::Landscape) {
        // The constants are portrait, so landscape needs both the swap and the flag: A4 becomes
        // 841.9 wide and 595.3 high.
        std::swap(w, h);
        document.lastSection.landscape = true;
    }
    document.lastSection.pageW = w;
    document.lastSection.pageH = h;
    return document;
}

// Width and height are taken as they come and `orientation` sets only the flag. The page must
// therefore have been computed for that same orientation.
void apply_page_setup(doc::Document& document, const templates::TemplatePageSetup& page, Orientation orientation)
{
    // A template may hold several sections (a cover, an annex turned sideways): the chosen paper
    // goes to all of them, or the pages after the first break would keep the template's own.
    const auto apply = [&](doc::SectionProps& s) {
        s.pageW = static_cast<float>(page.width) / kTwipsPerPoint;
        s.pageH = static_cast<float>(page.height) / kTwipsPerPoint;
        s.landscape = orientation == Orientation::Landscape;
        s.marginTop = static_cast<float>(page.top) / kTwipsPerPoint;
        s.marginBottom = static_cast<float>(page.bottom) / kTwipsPerPoint;
        // The start margin is where lines begin, so it is the right one in a right-to-left section.
        const float start = static_cast<float>(page.start) / kTwipsPerPoint;
        const float end = static_cast<float>(page.end) / kTwipsPerPoint;
        // With start 1440 and end 720 twips, a left-to-right section gets 72 points on the left
        // and 36 on the right; a right-to-left one gets 36 and 72. The test is made per section,
        // as one document may mix directions.
        s.marginLeft = s.rtl ? end : start;
        s.marginRight = s.rtl ? start : end;
    };
    // The list ends with the document's own last section; the entries before it are the
    // paragraphs that close a section.
    const std::vector<doc::SectionEntry> sections = doc::section_list(document);
    // Written as `i + 1 < size` because `size() - 1` would wrap around on an empty list.
    for (std::size_t i = 0; i + 1 < sections.size(); ++i) {
        // Relies on section_list: each entry before the last must name a body block that is a
        // paragraph carrying section properties.
        doc::Paragraph* paragraph = doc::make_block_mut(document.body[sections[i].block]).paragraph();
        auto edit = paragraph->edit();
        apply(*edit.section());
    }
    apply(document.lastSection);
}

// Unpacks the package, rewrites the parts that carry colours and packs everything again in the
// table's order. The input comes back unchanged when the palette does not recolour or the bytes do
// not start with "PK".
tl::expected<std::vector<std::uint8_t>, std::string> apply_palette_to_package(const std::vector<std::uint8_t>& bytes,
                                                                          const templates::PalettePreset& palette)
{
    // Only a ZIP package has parts to recolour; a flat file stays in the template's colours.
    if (!palette.recolours() || bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != 'K')
        return bytes;
    auto table = docx::open_package(bytes);
    if (!table)
        return tl::make_unexpected(table.error().message());
    docx::DocxParts parts;
    parts.reserve(table->size());
    for (const auto& [name, content] : *table) {
        // A part without content is kept as an empty one, so its name still reaches the new
        // archive.
        docx::PackagePart part{name, content ? *content : std::vector<std::uint8_t>()};
        if (templates::is_recoloured_part(name)) {
            // The result is a string of its own, so assigning it to `part.bytes` does not
            // overwrite the text being read.
            const std::string xml = templates::recolour_part_xml(
                std::string_view(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size()), palette);
            part.bytes.assign(xml.begin(), xml.end());
        }
        parts.push_back(std::move(part));
    }
    auto packed = docx::pack_parts(parts);
    if (!packed)
        return tl::make_unexpected(packed.error().message());
    return std::move(*packed);
}

// The properties are set first, because `document` is moved from once replace_document has taken
// it. The template's own author and dates are replaced or cleared so that they do not show up in
// the user's document.
void install_new_document(Session& session, doc::Document document)
{
    const std::string author = clean_user_name(session.author).value_or(std::string(kFallbackAuthor));
    auto& core = document.core.make_mut();
    core.creator = author;
    core.lastModifiedBy = author;
    core.created.clear();
    core.modified.clear();
    replace_document(session, std::move(document));
    // Untitled: a later save asks for a name and never overwrites the template.
    session.file_path.reset();
    session.unsaved_name.reset();
    session.source_warnings.clear();
    // Wiped before the reset, since the value can no longer be reached once the optional is empty.
    if (session.password) {
        session.password->wipe();
        session.password.reset();
    }
}

// `blank` is looked at before `id` and wins when both are given. The reply holds the selection and
// the page, plus a "template" object when a template was used.
Result<json::Value> new_document_from_catalogue(Session& session, const json::Value& params,
                                                const templates::TemplateCatalog& catalog)
{
    const auto size = TRY((enum_param<PageSize>(params, "pageSize", kTemplateSizeNames, "A4, Letter, DL, C5 or Custom")));
    const auto orientation =
        TRY((enum_param<Orientation>(params, "orientation", kTemplateOrientationNames, "portrait or landscape")));
    if (const auto blank = param_str(params, "blank")) {
        if (*blank != "ar" && *blank != "en")
            return tl::make_unexpected(CommandError::bad_params("unknown `blank` " + std::string(*blank) + ": ar or en"));
        // Without parameters a blank document is A4 portrait, whereas a template falls back to its
        // own page defaults.
        install_new_document(session, blank_gallery_document(session, *blank == "ar" ? BlankKind::Arabic : BlankKind::English,
                                                             size.value_or(PageSize::A4),
                                                             orientation.value_or(Orientation::Portrait)));
        json::Value out = selection_to_json(session);
        out.set("page", page_json(session.document.lastSection));
        return out;
    }
    const std::string_view id = TRY(param_str_required(params, "id"));
    const auto language = TRY((enum_param<Language>(params, "language", kTemplateLanguageNames, "ar, en or bi")));
    const templates::TemplateEntry* entry = templates::find_installed_template(catalog, id);
    if (!entry)
        return tl::make_unexpected(CommandError::failed("template `" + std::string(id) + "` is not installed"));
    const auto& t = entry->record;
    if (t.variants.empty())
        return tl::make_unexpected(CommandError::failed("template `" + std::string(id) + "` has no document"));
    // Without a language the first variant is taken, which is why an empty list has to be refused
    // above.
    const auto variant = language ? std::find_if(t.variants.begin(), t.variants.end(),
                                                 [&](const templates::Variant& v) { return v.language == *language; })
                                  : t.variants.begin();
    // Only a failed search gets here, as the list is not empty, so `language` is known to hold a
    // value for the message.
    if (variant == t.variants.end())
        return tl::make_unexpected(CommandError::bad_params("template `" + std::string(id) + "` has no variant in " +
                                                            std::string(kTemplateLanguageNames[std::to_underlying(*language)])));
    // Asking for an example that the variant lacks is no error: the plain document is used, and
    // "example" in the reply says false.
    const bool example = param_bool(params, "example").value_or(false) && variant->example_file.has_value();
    const auto setup = templates::apply_template_page_setup(t, *variant, size.value_or(t.page_defaults.size),
                                                            orientation.value_or(t.page_defaults.orientation));
    if (!setup)
        return tl::make_unexpected(CommandError::failed(setup.error().message()));
    const auto bytes = templates::load_template_file(entry->root, *variant,
                                                     example ? templates::Which::Example : templates::Which::Document);
    if (!bytes)
        return tl::make_unexpected(CommandError::failed(bytes.error().message()));
    const std::string_view palette_id = param_str(params, "palette").value_or(templates::kTemplatePaletteId);
    // Recolouring works on the package's bytes, so it has to come before the document is opened.
    const auto recoloured = apply_palette_to_package(*bytes, templates::palette_by_name(palette_id));
    if (!recoloured)
        return tl::make_unexpected(CommandError::failed(recoloured.error()));
    // Must follow the same choice as the load above, so that the name belongs to the bytes being
    // opened.
    const std::string& name = example ? *variant->example_file : variant->file;
    auto opened = open_bytes_with_locale(name, *recoloured, std::nullopt, session_locale(session));
    if (!opened)
        return tl::make_unexpected(CommandError::failed(opened.error().message()));
    doc::Document document = std::move(opened->document);
    // The same fallback orientation as in the page setup above, or the landscape flag could
    // contradict the width and height.
    apply_page_setup(document, *setup, orientation.value_or(t.page_defaults.orientation));
    // The branding goes into the document before it is handed over, so a refusal leaves nothing made.
    templates::GalleryBranding branding;
    branding.company_name = std::string(param_str(params, "companyName").value_or(""));
    branding.logo_wordmark = std::string(param_str(params, "logoWordmark").value_or(""));
    branding.contact_details = std::string(param_str(params, "contactDetails").value_or(""));
    const auto plan = templates::map_branding(t, branding);
    if (!plan)
        return tl::make_unexpected(CommandError::failed(plan.error().message()));
    TRY(fill_branding_controls(document, *plan));
    install_new_document(session, std::move(document));

    // The gallery lists the template among the recent ones; a preferences file that cannot be
    // written costs only that.
    templates::UserState prefs = catalog.prefs;
    // The catalogue is const, so the change is made on a copy and saved; `catalog.prefs` itself
    // keeps its earlier list.
    templates::push_recent_template(prefs, id);
    (void)templates::save_gallery_prefs(prefs, catalog.prefs_folder);

    json::Value out = selection_to_json(session);
    // "language" is that of the variant really used, which tells the caller what was picked when
    // none was asked for. "branded" counts the replacements in the plan.
    out.set("template", json::Value::object({{"id", std::string(id)},
                                             {"language", std::string(kTemplateLanguageNames[std::to_underlying(variant->language)])},
                                             {"example", example},
                                             {"branded", static_cast<std::uint64_t>(plan->replacements.size())}}));
    out.set("page", page_json(session.document.lastSection));
    return out;
}

}
