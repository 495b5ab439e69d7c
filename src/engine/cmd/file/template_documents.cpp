#include "engine/cmd/file/template_documents.h"

#include "base/resource_dir.h"
#include "base/try.h"
#include "engine/cmd/file/document_info.h"
#include "engine/cmd/file/file.h"
#include "engine/cmd/file/template_branding.h"
#include "engine/cmd/routines.h"
#include "engine/io/open_save.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "ocr/discovery.h"
#include "templates/branding.h"
#include "templates/storage.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace calvera::engine {

namespace {

using templates::Language;
using templates::Orientation;
using templates::PageSize;

constexpr float kTwipsPerPoint = 20.0f;
// The blank documents' papers in points, portrait (A4 rounded as the gallery shows it).
constexpr float kLetterW = 612.0f;
constexpr float kLetterH = 792.0f;
constexpr float kA4W = 595.3f;
constexpr float kA4H = 841.9f;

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

constexpr std::array<std::string_view, 5> kSizeNames = {"A4", "Letter", "DL", "C5", "Custom"};
constexpr std::array<std::string_view, 2> kOrientationNames = {"portrait", "landscape"};
constexpr std::array<std::string_view, 3> kLanguageNames = {"ar", "en", "bi"};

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

std::string template_packs_folder()
{
    return ocr::join_path(base::current_resource_dir().value_or(std::string()), "templates");
}

doc::Document blank_gallery_document(const Session& session, BlankKind kind, PageSize size, Orientation orientation)
{
    doc::Document document = new_blank_document(session);
    const bool arabic = kind == BlankKind::Arabic;
    auto& sheet = document.styles.make_mut();
    sheet.defaultChr.lang = arabic ? "ar-SA" : "en-US";
    sheet.defaultPara.bidi = arabic;
    document.lastSection.rtl = arabic;
    const bool letter = size == PageSize::Letter;
    float w = letter ? kLetterW : kA4W;
    float h = letter ? kLetterH : kA4H;
    if (orientation == Orientation::Landscape) {
        std::swap(w, h);
        document.lastSection.landscape = true;
    }
    document.lastSection.pageW = w;
    document.lastSection.pageH = h;
    return document;
}

void apply_page_setup(doc::Document& document, const templates::TemplatePageSetup& page)
{
    auto& s = document.lastSection;
    s.pageW = static_cast<float>(page.width) / kTwipsPerPoint;
    s.pageH = static_cast<float>(page.height) / kTwipsPerPoint;
    s.landscape = page.width > page.height;
    s.marginTop = static_cast<float>(page.top) / kTwipsPerPoint;
    s.marginBottom = static_cast<float>(page.bottom) / kTwipsPerPoint;
    s.marginLeft = static_cast<float>(page.left) / kTwipsPerPoint;
    s.marginRight = static_cast<float>(page.right) / kTwipsPerPoint;
}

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
    if (session.password) {
        session.password->wipe();
        session.password.reset();
    }
}

Result<json::Value> new_document_from_catalogue(Session& session, const json::Value& params,
                                                const templates::TemplateCatalog& catalog)
{
    const auto size = TRY((enum_param<PageSize>(params, "pageSize", kSizeNames, "A4, Letter, DL, C5 or Custom")));
    const auto orientation =
        TRY((enum_param<Orientation>(params, "orientation", kOrientationNames, "portrait or landscape")));
    if (const auto blank = param_str(params, "blank")) {
        if (*blank != "ar" && *blank != "en")
            return tl::make_unexpected(CommandError::bad_params("unknown `blank` " + std::string(*blank) + ": ar or en"));
        install_new_document(session, blank_gallery_document(session, *blank == "ar" ? BlankKind::Arabic : BlankKind::English,
                                                             size.value_or(PageSize::A4),
                                                             orientation.value_or(Orientation::Portrait)));
        json::Value out = selection_to_json(session);
        out.set("page", page_json(session.document.lastSection));
        return out;
    }
    const std::string_view id = TRY(param_str_required(params, "id"));
    const auto language = TRY((enum_param<Language>(params, "language", kLanguageNames, "ar, en or bi")));
    const templates::TemplateEntry* entry = templates::find_installed_template(catalog, id);
    if (!entry)
        return tl::make_unexpected(CommandError::failed("template `" + std::string(id) + "` is not installed"));
    const auto& t = entry->record;
    if (t.variants.empty())
        return tl::make_unexpected(CommandError::failed("template `" + std::string(id) + "` has no document"));
    const auto variant = language ? std::find_if(t.variants.begin(), t.variants.end(),
                                                 [&](const templates::Variant& v) { return v.language == *language; })
                                  : t.variants.begin();
    if (variant == t.variants.end())
        return tl::make_unexpected(CommandError::bad_params("template `" + std::string(id) + "` has no variant in " +
                                                            std::string(kLanguageNames[std::to_underlying(*language)])));
    const bool example = param_bool(params, "example").value_or(false) && variant->example_file.has_value();
    const auto setup = templates::apply_template_page_setup(t, *variant, size.value_or(t.page_defaults.size),
                                                            orientation.value_or(t.page_defaults.orientation));
    if (!setup)
        return tl::make_unexpected(CommandError::failed(setup.error().message()));
    const auto bytes = templates::load_template_file(entry->root, *variant,
                                                     example ? templates::Which::Example : templates::Which::Document);
    if (!bytes)
        return tl::make_unexpected(CommandError::failed(bytes.error().message()));
    const std::string& name = example ? *variant->example_file : variant->file;
    auto opened = open_bytes_with_locale(name, *bytes, std::nullopt, session_locale(session));
    if (!opened)
        return tl::make_unexpected(CommandError::failed(opened.error().message()));
    doc::Document document = std::move(opened->document);
    apply_page_setup(document, *setup);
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
    templates::push_recent_template(prefs, id);
    (void)templates::save_gallery_prefs(prefs, catalog.prefs_folder);

    json::Value out = selection_to_json(session);
    out.set("template", json::Value::object({{"id", std::string(id)},
                                             {"language", std::string(kLanguageNames[std::to_underlying(variant->language)])},
                                             {"example", example},
                                             {"branded", static_cast<std::uint64_t>(plan->replacements.size())}}));
    out.set("page", page_json(session.document.lastSection));
    return out;
}

}
