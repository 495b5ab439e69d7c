// The templates installed with the program: each opens in LibreOffice, and a new document made from
// each gets the template's styles, page geometry and content; user templates and refusals go the
// same way through the catalogue.

#include "engine/cmd/file/template_documents.h"

#include "doc/construct.h"
#include "doc/control.h"
#include "doc/story.h"
#include "engine/cmd/file/template_branding.h"
#include "templates/branding.h"

#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "json/record_io.h"
#include "templates/storage.h"
#include "templates/user_templates.h"
#include "templates/validate.h"

#include "../support/temp_folder.h"
#include "soffice_peer.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace calvera::engine {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder the build writes the built-in templates to, beside the command-line program.
std::string builtin_folder() { return (fs::path(CALVERA_CLI_PATH).parent_path() / "templates").string(); }

struct Source {
    std::string id;
    std::vector<std::string> styles;
    std::map<std::string, std::vector<std::string>> texts;  // by language
};

std::vector<Source> sources()
{
    std::vector<Source> out;
    for (const auto& e : fs::directory_iterator(fs::path(CALVERA_SOURCE_DIR) / "data/templates")) {
        if (e.path().extension() != ".json")
            continue;
        const auto value = json::read_json<json::Value>(read(e.path()));
        EXPECT_TRUE(value) << e.path();
        if (!value)
            continue;
        Source s;
        s.id = std::string(value->get("template")->get("id")->str());
        for (const auto& st : *value->get("styles")->as_array())
            s.styles.emplace_back(st.get("name")->str());
        for (const char* language : {"ar", "en"})
            for (const auto& pair : *value->get(language)->as_array())
                s.texts[language].emplace_back((*pair.as_array())[1].str());
        out.push_back(std::move(s));
    }
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.id < b.id; });
    return out;
}

std::string body_text(Session& session)
{
    auto got = execute(session, "document.text", json::Value::object());
    EXPECT_TRUE(got);
    return got ? std::string(got->get("text")->str()) : std::string();
}

TEST(BuiltinTemplates, EveryCategoryOfTheCatalogueIsInstalled)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    ASSERT_TRUE(templates::validate_manifest(catalog.manifest));
    const auto all = sources();
    ASSERT_EQ(catalog.manifest.templates.size(), all.size());
    for (const auto& s : all) {
        SCOPED_TRACE(s.id);
        const auto* entry = templates::find_installed_template(catalog, s.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->root, builtin_folder());
    }
    EXPECT_EQ(catalog.status_message, "");
}

TEST(BuiltinTemplates, ANewDocumentTakesStylesPageAndContent)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    for (const auto& s : sources()) {
        for (const std::string language : {"ar", "en"}) {
            SCOPED_TRACE(s.id + " " + language);
            const auto* entry = templates::find_installed_template(catalog, s.id);
            ASSERT_NE(entry, nullptr);
            const auto& t = entry->record;
            Session session = session_new(doc::Document{});
            session.author = "Rana Haddad";
            auto got = new_document_from_catalogue(
                session, json::Value::object({{"id", s.id}, {"language", language}}), catalog);
            ASSERT_TRUE(got) << got.error().message();
            for (const auto& name : s.styles)
                EXPECT_NE(doc::style_by_id(*session.document.styles, name), nullptr) << name;
            std::string want;
            for (const auto& text : s.texts.at(language))
                want += (want.empty() ? "" : "\n") + text;
            const std::string got_text = body_text(session);
            const auto differs = std::mismatch(got_text.begin(), got_text.end(), want.begin(), want.end());
            EXPECT_TRUE(got_text == want) << "differs at byte " << (differs.first - got_text.begin()) << ": \""
                                          << std::string(differs.first, std::min(differs.first + 20, got_text.end()))
                                          << "\" where the source has \""
                                          << std::string(differs.second, std::min(differs.second + 20, want.end())) << "\"";
            const auto variant = std::find_if(t.variants.begin(), t.variants.end(), [&](const templates::Variant& v) {
                return templates::language_name(v.language) == language;
            });
            ASSERT_NE(variant, t.variants.end());
            const auto page = templates::apply_template_page_setup(t, *variant, t.page_defaults.size,
                                                                   t.page_defaults.orientation);
            ASSERT_TRUE(page);
            const auto& section = session.document.lastSection;
            EXPECT_FLOAT_EQ(section.pageW, page->width / 20.0f);
            EXPECT_FLOAT_EQ(section.pageH, page->height / 20.0f);
            EXPECT_FLOAT_EQ(section.marginLeft, page->left / 20.0f);
            EXPECT_FLOAT_EQ(section.marginRight, page->right / 20.0f);
            EXPECT_FLOAT_EQ(section.marginTop, page->top / 20.0f);
            // An untitled document of the user's, not a copy of the template file.
            EXPECT_FALSE(session.file_path);
            EXPECT_EQ(session.document.core->creator, "Rana Haddad");
            EXPECT_EQ(session.document.core->created, "");
        }
    }
}

TEST(BuiltinTemplates, PageChoicesAndRefusals)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    Session session = session_new(doc::Document{});
    // The report offers landscape: its pages turn, with the margins taken from the turned page.
    auto got = new_document_from_catalogue(
        session, json::Value::object({{"id", "C03-01"}, {"language", "en"}, {"pageSize", "Letter"}, {"orientation", "landscape"}}),
        catalog);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_FLOAT_EQ(session.document.lastSection.pageW, 792.0f);
    EXPECT_FLOAT_EQ(session.document.lastSection.pageH, 612.0f);
    EXPECT_TRUE(session.document.lastSection.landscape);

    struct Case {
        json::Value params;
        std::string text;
    };
    const Case cases[] = {
        {json::Value::object({{"id", "C03-01"}, {"pageSize", "DL"}}), "Unsupported page setup"},
        {json::Value::object({{"id", "C01-01"}, {"orientation", "landscape"}}), "Unsupported page setup"},
        {json::Value::object({{"id", "C24-01"}}), "template `C24-01` is not installed"},
        {json::Value::object({{"id", "C01-01"}, {"pageSize", "a4"}}), "unknown `pageSize` a4: A4, Letter, DL, C5 or Custom"},
        {json::Value::object({{"id", "C01-01"}, {"language", "bi"}}), "template `C01-01` has no variant in bi"},
        {json::Value::object({{"blank", "fr"}}), "unknown `blank` fr: ar or en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto before = session.document;
        auto refused = new_document_from_catalogue(session, c.params, catalog);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find(c.text), std::string::npos) << refused.error().message();
        EXPECT_EQ(session.document.body, before.body);
    }
}

TEST(BuiltinTemplates, APaletteRecoloursTheTemplatesAccents)
{
    // The report's headings are in one of the templates' accents; a palette puts its own in their
    // place, and the template's colours (or a name no palette has) keep it.
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    struct Case {
        std::string_view palette;
        doc::Rgb heading;
    };
    const Case cases[] = {
        {"", {0x40, 0x54, 0x97}},
        {"template", {0x40, 0x54, 0x97}},
        {"no-such-palette", {0x40, 0x54, 0x97}},
        {"green", {0x1E, 0x6B, 0x3A}},
        {"burgundy", {0x7A, 0x1F, 0x3D}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette);
        Session session = session_new(doc::Document{});
        json::Value params = json::Value::object({{"id", "C03-01"}, {"language", "en"}});
        if (!c.palette.empty())
            params.set("palette", json::Value(std::string(c.palette)));
        auto got = new_document_from_catalogue(session, params, catalog);
        ASSERT_TRUE(got) << got.error().message();
        for (const std::string_view name : {"Report Heading", "Report Title"}) {
            const doc::Style* style = doc::style_by_id(*session.document.styles, name);
            ASSERT_NE(style, nullptr) << name;
            ASSERT_TRUE(style->chr.color) << name;
            EXPECT_EQ(style->chr.color->explicit_rgb(), std::optional<doc::Rgb>(c.heading)) << name;
        }
    }
}

TEST(BuiltinTemplates, APaletteLeavesWhatIsNotAPackageAlone)
{
    const std::vector<std::uint8_t> flat = {'<', '?', 'x', 'm', 'l'};
    const auto same = apply_palette_to_package(flat, templates::palette_by_name("teal"));
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, flat);
    const std::vector<std::uint8_t> broken = {'P', 'K', 3, 4, 0, 0};
    EXPECT_FALSE(apply_palette_to_package(broken, templates::palette_by_name("teal")));
    // The template's own colours never open the package at all.
    const auto kept = apply_palette_to_package(broken, templates::palette_by_name("template"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, broken);
}

TEST(BuiltinTemplates, ThePageSetupReachesEverySectionWithItsOwnStartSide)
{
    // A cover in a left-to-right section, then a right-to-left body: both take the chosen paper,
    // and each puts the start margin on the side its lines begin.
    doc::Document document = doc::document_from_plain_text("Cover\nBody");
    ASSERT_EQ(document.body.size(), 2u);
    doc::SectionProps cover;
    cover.rtl = false;
    doc::make_block_mut(document.body[0]).paragraph()->edit().section() = cover;
    document.lastSection.rtl = true;

    templates::TemplatePageSetup page;
    page.width = 15840, page.height = 12240;  // Letter turned sideways, in twips
    page.top = 1000, page.bottom = 800;
    page.start = 1440, page.end = 720;
    apply_page_setup(document, page, templates::Orientation::Landscape);

    const auto sections = doc::section_list(document);
    ASSERT_EQ(sections.size(), 2u);
    for (const auto& entry : sections) {
        const doc::SectionProps& s = entry.props;
        SCOPED_TRACE(s.rtl ? "right-to-left" : "left-to-right");
        EXPECT_FLOAT_EQ(s.pageW, 792.0f);
        EXPECT_FLOAT_EQ(s.pageH, 612.0f);
        EXPECT_TRUE(s.landscape);
        EXPECT_FLOAT_EQ(s.marginTop, 50.0f);
        EXPECT_FLOAT_EQ(s.marginBottom, 40.0f);
        EXPECT_FLOAT_EQ(s.rtl ? s.marginRight : s.marginLeft, 72.0f);
        EXPECT_FLOAT_EQ(s.rtl ? s.marginLeft : s.marginRight, 36.0f);
    }
    EXPECT_FALSE(sections[0].props.rtl);
    EXPECT_TRUE(sections[1].props.rtl);
}

TEST(BuiltinTemplates, ATemplateFileOffItsRecordIsRefused)
{
    // A copy of the installed templates in which one file lost a byte after it was recorded.
    testing_support::TempFolder copy;
    fs::copy(builtin_folder(), copy.path(), fs::copy_options::recursive);
    const auto catalog = templates::template_catalog_load(copy.path(), "/nonexistent-prefs");
    const auto* entry = templates::find_installed_template(catalog, "C01-01");
    ASSERT_NE(entry, nullptr);
    const auto variant = std::find_if(entry->record.variants.begin(), entry->record.variants.end(),
                                      [](const templates::Variant& v) { return v.language == templates::Language::Ar; });
    ASSERT_NE(variant, entry->record.variants.end());
    const fs::path file = fs::path(entry->root) / variant->file;
    fs::resize_file(file, fs::file_size(file) - 1);

    Session session = session_new(doc::Document{});
    const auto before = session.document;
    auto refused = new_document_from_catalogue(session, json::Value::object({{"id", "C01-01"}, {"language", "ar"}}), catalog);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("Template integrity mismatch"), std::string::npos) << refused.error().message();
    EXPECT_EQ(session.document.body, before.body);
    EXPECT_FALSE(session.file_path);
}

TEST(BuiltinTemplates, BlankDocumentsOfTheGallery)
{
    Session session = session_new(doc::Document{});
    auto got = new_document_from_catalogue(
        session, json::Value::object({{"blank", "ar"}, {"pageSize", "DL"}, {"orientation", "landscape"}}),
        templates::TemplateCatalog{});
    ASSERT_TRUE(got) << got.error().message();
    const auto& s = session.document.lastSection;
    EXPECT_FLOAT_EQ(s.pageW, 841.9f);
    EXPECT_FLOAT_EQ(s.pageH, 595.3f);
    EXPECT_TRUE(s.landscape);
    EXPECT_TRUE(s.rtl);
    EXPECT_EQ(session.document.styles->defaultChr.lang.view(), "ar-SA");
    EXPECT_EQ(session.document.styles->defaultPara.bidi, true);
    ASSERT_TRUE(new_document_from_catalogue(session, json::Value::object({{"blank", "en"}, {"pageSize", "Letter"}}),
                                            templates::TemplateCatalog{}));
    EXPECT_FLOAT_EQ(session.document.lastSection.pageW, 612.0f);
    EXPECT_FALSE(session.document.lastSection.rtl);
    EXPECT_EQ(session.document.styles->defaultChr.lang.view(), "en-US");
}

TEST(BuiltinTemplates, AUserTemplateSavedAndReloadedIsEqual)
{
    testing_support::TempFolder prefs;
    const auto builtin = templates::template_catalog_load(builtin_folder(), prefs.path());
    Session session = session_new(doc::Document{});
    ASSERT_TRUE(new_document_from_catalogue(session, json::Value::object({{"id", "C07-01"}, {"language", "ar"}}), builtin));
    const auto bytes = encode_document("Mine.docx", session.document, ExportOptions{});
    ASSERT_TRUE(bytes);
    templates::UserSidecar sidecar;
    sidecar.name = "سيرتي";
    sidecar.keywords = {"سيرة"};
    sidecar.language = templates::Language::Ar;
    ASSERT_TRUE(templates::save_user_template(prefs / "user", "Mine.docx", *bytes, sidecar));

    const auto catalog = templates::template_catalog_load(builtin_folder(), prefs.path());
    const auto* entry = templates::find_installed_template(catalog, "user:Mine.docx");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->record.name_ar, "سيرتي");
    Session reloaded = session_new(doc::Document{});
    ASSERT_TRUE(new_document_from_catalogue(reloaded, json::Value::object({{"id", "user:Mine.docx"}}), catalog));
    EXPECT_EQ(reloaded.document.body, session.document.body);
    EXPECT_EQ(*reloaded.document.styles, *session.document.styles);
    // Both were recorded among the recent templates, newest first.
    const auto prefs_state = templates::load_gallery_prefs(prefs.path());
    ASSERT_TRUE(prefs_state);
    EXPECT_EQ(prefs_state->recents, (std::vector<std::string>{"user:Mine.docx", "C07-01"}));
}

std::string visible_text(const doc::Document& document)
{
    return doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

TEST(BuiltinTemplates, BrandingValuesReplaceTheTemplatesControls)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    struct Case {
        std::string id, language;
        json::Value branding;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"C01-01", "en", json::Value::object({{"companyName", "Qamar Press"}, {"contactDetails", "+966 11 000 0000"}}),
         {"Qamar Press", "+966 11 000 0000", "Street, city, postal code"}, {"Sender organisation", "Telephone, e-mail"}},
        {"C01-01", "ar", json::Value::object({{"companyName", "دار قمر"}}),
         {"دار قمر", "الهاتف، البريد الإلكتروني"}, {"اسم الجهة المرسلة"}},
        {"C08-01", "en", json::Value::object({{"companyName", "Qamar Press"}}),
         {"Qamar Press", "Supplier address, tax number"}, {"Supplier name\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " " + c.language);
        json::Value params = c.branding;
        params.set("id", c.id);
        params.set("language", c.language);
        Session session = session_new(doc::Document{});
        auto got = new_document_from_catalogue(session, params, catalog);
        ASSERT_TRUE(got) << got.error().message();
        const std::string text = visible_text(session.document);
        for (const auto& want : c.present)
            EXPECT_NE(text.find(want), std::string::npos) << want << " in " << text;
        for (const auto& gone : c.absent)
            EXPECT_EQ((text + "\n").find(gone), std::string::npos) << gone << " in " << text;
        // The controls stay, holding the values as their own content, and survive a save.
        const auto controls = doc::content_controls_in_story(session.document, doc::StoryRef::body());
        ASSERT_FALSE(controls.empty());
        for (const auto& entry : controls)
            EXPECT_FALSE(entry.control.showingPlaceholder) << entry.control.tag;
        const auto bytes = encode_document("branded.docx", session.document, ExportOptions{});
        ASSERT_TRUE(bytes);
        auto reopened = open_bytes_with_locale("branded.docx", *bytes, std::nullopt, {});
        ASSERT_TRUE(reopened);
        EXPECT_EQ(visible_text(reopened->document), text);
    }

    // The letter's sender line keeps the run formatting it had in the template.
    Session plain = session_new(doc::Document{});
    Session branded = session_new(doc::Document{});
    ASSERT_TRUE(new_document_from_catalogue(plain, json::Value::object({{"id", "C01-01"}, {"language", "en"}}), catalog));
    ASSERT_TRUE(new_document_from_catalogue(
        branded, json::Value::object({{"id", "C01-01"}, {"language", "en"}, {"companyName", "Qamar Press"}}), catalog));
    const auto* before = doc::paragraph_at(plain.document, doc::StoryRef::body(), {0});
    const auto* after = doc::paragraph_at(branded.document, doc::StoryRef::body(), {0});
    ASSERT_TRUE(before && after);
    EXPECT_EQ(*before->runs().back().props, *after->runs().back().props);
    EXPECT_EQ(before->props(), after->props());
}

TEST(BuiltinTemplates, BrandingWithoutAControlToTakeItRefuses)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    Session session = session_new(doc::Document{});
    const auto untouched = session.document;
    // No built-in template carries a wordmark, and the report carries no branding at all.
    for (const auto& params : {json::Value::object({{"id", "C01-01"}, {"logoWordmark", "QAMAR"}}),
                               json::Value::object({{"id", "C03-01"}, {"companyName", "Qamar Press"}}),
                               json::Value::object({{"id", "C08-01"}, {"contactDetails", "+966 11 000 0000"}})}) {
        SCOPED_TRACE(params.to_compact());
        auto refused = new_document_from_catalogue(session, params, catalog);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "Branding fields require matching template controls.");
        EXPECT_EQ(session.document.body, untouched.body);
    }
    // Empty values ask for nothing.
    ASSERT_TRUE(new_document_from_catalogue(
        session, json::Value::object({{"id", "C03-01"}, {"companyName", ""}, {"logoWordmark", ""}}), catalog));
}

// Two controls of one tag in one paragraph, the second bold, and a third just inserted, showing its
// placeholder: each takes the value in the formatting its own content began with.
TEST(TemplateBranding, EveryControlOfTheTagTakesTheValueInItsOwnFormatting)
{
    Session session = session_new(doc::new_document());
    auto run_ok = [&](std::string_view id, json::Value params) {
        auto done = execute(session, id, std::move(params));
        ASSERT_TRUE(done) << id << ": " << done.error().message();
    };
    auto pos = [](std::uint64_t off) {
        return json::Value::object({{"story", "body"}, {"path", json::Value::array({0})}, {"off", off}});
    };
    run_ok("text.insert", json::Value::object({{"text", "first second"}}));
    run_ok("select.range", json::Value::object({{"anchor", pos(6)}, {"focus", pos(12)}}));
    run_ok("format.bold", json::Value::object());
    run_ok("developer.plainText", json::Value::object({{"tag", "en:supplier_name"}}));
    run_ok("select.range", json::Value::object({{"anchor", pos(0)}, {"focus", pos(5)}}));
    run_ok("developer.plainText", json::Value::object({{"tag", "en:supplier_name"}}));
    // "first second" and two pairs of markers.
    run_ok("select.range", json::Value::object({{"anchor", pos(24)}, {"focus", pos(24)}}));
    run_ok("developer.plainText", json::Value::object({{"tag", "en:supplier_name"}}));
    const auto controls = doc::content_controls_in_story(session.document, doc::StoryRef::body());
    ASSERT_EQ(controls.size(), 3u);
    ASSERT_TRUE(std::any_of(controls.begin(), controls.end(), [](const auto& e) { return e.control.showingPlaceholder; }));

    templates::BrandingPlan plan;
    plan.replacements = {{"en:supplier_name", "Qamar"}};
    ASSERT_TRUE(fill_branding_controls(session.document, plan));
    EXPECT_EQ(visible_text(session.document), "Qamar QamarQamar");
    for (const auto& entry : doc::content_controls_in_story(session.document, doc::StoryRef::body()))
        EXPECT_FALSE(entry.control.showingPlaceholder);
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {0});
    ASSERT_TRUE(paragraph);
    std::uint64_t at = 0;
    // Each value by its runs' boldness and style, in paragraph order.
    std::vector<std::pair<bool, bool>> values;
    for (const auto& run : paragraph->runs()) {
        if (paragraph->text().substr(at, run.len).find("Qamar") != std::string::npos)
            values.emplace_back(run.props->bold.value_or(false), run.props->style.has_value());
        at += run.len;
    }
    EXPECT_EQ(values, (std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, false}}));

    // A tag no control carries leaves the document as it was and says so.
    const auto before = session.document.body;
    plan.replacements = {{"en:sender_contact", "+966"}};
    auto refused = fill_branding_controls(session.document, plan);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Branding fields require matching template controls.");
    EXPECT_EQ(session.document.body, before);
}

TEST(BuiltinTemplates, EachOpensInLibreOffice)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "soffice is not installed";
    testing::PeerFolder peer("builtin_templates");
    for (const auto& s : sources()) {
        for (const std::string language : {"ar", "en"}) {
            SCOPED_TRACE(s.id + " " + language);
            const std::string file = (fs::path(builtin_folder()) / s.id / (language + ".docx")).string();
            const std::string copy = (fs::path(CALVERA_BINARY_DIR) / ("peer-" + s.id + "-" + language + ".docx")).string();
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            const auto text = peer.convert(copy, "txt:Text (encoded):UTF8", "txt");
            fs::remove(copy);
            ASSERT_TRUE(text) << "LibreOffice could not open " << file;
            for (const auto& paragraph : s.texts.at(language))
                EXPECT_NE(text->find(paragraph), std::string::npos) << paragraph;
        }
    }
}

}
}
