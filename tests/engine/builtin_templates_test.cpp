// The templates installed with the program: each opens in LibreOffice, and a new document made from
// each gets the template's styles, page geometry and content, with its palette and page choices.

#include "builtin_templates_fixtures.h"

#include "engine/cmd/file/template_documents.h"

#include "doc/construct.h"
#include "doc/story.h"

#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "templates/validate.h"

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
using namespace builtin_templates_fixtures;

// Equal counts together with a lookup of each source id show that the catalogue and the checkout
// hold the same templates, with neither a missing nor an extra one.
TEST(BuiltinTemplates, EveryCategoryOfTheCatalogueIsInstalled)
{
    // The preferences path is meant not to exist, so that no user template adds to the count
    // compared below.
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    ASSERT_TRUE(templates::validate_manifest(catalog.manifest));
    const auto all = sources();
    ASSERT_EQ(catalog.manifest.templates.size(), all.size());
    for (const auto& s : all) {
        SCOPED_TRACE(s.id);
        // The lookup gives a pointer into `catalog`, null when the id is absent, so the catalogue
        // has to outlive `entry`.
        const auto* entry = templates::find_installed_template(catalog, s.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->root, builtin_folder());
    }
    EXPECT_EQ(catalog.status_message, "");
}

// Runs each template in both languages through a fresh session, then compares the result with two
// independent references: the JSON source for styles and text, and the catalogue record for the
// page.
TEST(BuiltinTemplates, ANewDocumentTakesStylesPageAndContent)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    for (const auto& s : sources()) {
        // The loop variable is a `std::string`, not a `const char*`, so the `+` in the trace below
        // joins strings.
        for (const std::string language : {"ar", "en"}) {
            SCOPED_TRACE(s.id + " " + language);
            const auto* entry = templates::find_installed_template(catalog, s.id);
            ASSERT_NE(entry, nullptr);
            const auto& t = entry->record;
            Session session = session_new(doc::Document{});
            // Set before the document is made, because the creator checked at the end is taken
            // from the session's author.
            session.author = "Rana Haddad";
            auto got = new_document_from_catalogue(
                session, json::Value::object({{"id", s.id}, {"language", language}}), catalog);
            ASSERT_TRUE(got) << got.error().message();
            for (const auto& name : s.styles)
                EXPECT_NE(doc::style_by_id(*session.document.styles, name), nullptr) << name;
            // Builds the expected body by joining the source texts with a newline between them and
            // none at the end: "A" and "B" give "A\nB".
            std::string want;
            for (const auto& text : s.texts.at(language))
                want += (want.empty() ? "" : "\n") + text;
            const std::string got_text = body_text(session);
            // The four-iterator form stops at the end of the shorter text, so a body that is
            // merely cut short still yields a valid position. That position counts bytes, not
            // characters, so in Arabic text the excerpt can begin inside a letter's UTF-8
            // sequence.
            const auto differs = std::mismatch(got_text.begin(), got_text.end(), want.begin(), want.end());
            EXPECT_TRUE(got_text == want) << "differs at byte " << (differs.first - got_text.begin()) << ": \""
                                          << std::string(differs.first, std::min(differs.first + 20, got_text.end()))
                                          << "\" where the source has \""
                                          << std::string(differs.second, std::min(differs.second + 20, want.end())) << "\"";
            // The record keeps the language as an enum value, so it is turned into its name to
            // match the "ar" or "en" of the loop.
            const auto variant = std::find_if(t.variants.begin(), t.variants.end(), [&](const templates::Variant& v) {
                return templates::language_name(v.language) == language;
            });
            ASSERT_NE(variant, t.variants.end());
            // The request named neither size nor orientation, so the expected page is worked out
            // from the record's own defaults for this variant.
            const auto page = templates::apply_template_page_setup(t, *variant, t.page_defaults.size,
                                                                   t.page_defaults.orientation);
            ASSERT_TRUE(page);
            const auto& section = session.document.lastSection;
            // The template's page is in twips and the document's in points, 20 twips to a point: a
            // width of 12240 becomes 612.
            EXPECT_FLOAT_EQ(section.pageW, page->width / 20.0f);
            EXPECT_FLOAT_EQ(section.pageH, page->height / 20.0f);
            EXPECT_FLOAT_EQ(section.marginLeft, page->left / 20.0f);
            EXPECT_FLOAT_EQ(section.marginRight, page->right / 20.0f);
            EXPECT_FLOAT_EQ(section.marginTop, page->top / 20.0f);
            // An untitled document of the user's, not a copy of the template file.
            EXPECT_FALSE(session.file_path);
            EXPECT_EQ(session.document.core->creator, "Rana Haddad");
            // The new document carries no creation time at this stage; the field is expected to be
            // empty.
            EXPECT_EQ(session.document.core->created, "");
        }
    }
}

// One accepted request comes first, then a series of refusals on the same session, each of which
// must leave the document as it was.
TEST(BuiltinTemplates, PageChoicesAndRefusals)
{
    const auto catalog = templates::template_catalog_load(builtin_folder(), "/nonexistent-prefs");
    Session session = session_new(doc::Document{});
    // The report offers landscape: its pages turn, with the margins taken from the turned page.
    auto got = new_document_from_catalogue(
        session, json::Value::object({{"id", "C03-01"}, {"language", "en"}, {"pageSize", "Letter"}, {"orientation", "landscape"}}),
        catalog);
    ASSERT_TRUE(got) << got.error().message();
    // Upright Letter is 612 by 792 points; landscape swaps the two and also sets the section's
    // flag.
    EXPECT_FLOAT_EQ(session.document.lastSection.pageW, 792.0f);
    EXPECT_FLOAT_EQ(session.document.lastSection.pageH, 612.0f);
    EXPECT_TRUE(session.document.lastSection.landscape);

    struct Case {
        json::Value params;
        std::string text;
    };
    // The first two cases show that page choices belong to the template: the report took landscape
    // above but refuses DL, and `C01-01` refuses landscape. Size names are matched by case, so
    // `a4` is refused although A4 is on the list.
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
        // The session still holds the report made above, so a refusal that had already replaced or
        // emptied the body would show up against this copy.
        const auto before = session.document;
        auto refused = new_document_from_catalogue(session, c.params, catalog);
        ASSERT_FALSE(refused);
        // A substring is enough, which lets the full message say more than the expected part.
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
    // The first three cases expect the same colour, 40 54 97 in hex, by different routes: no
    // palette given, the template's own palette, and an unknown name, which is accepted rather
    // than refused.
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
        // An empty name stands for leaving the parameter out altogether, not for passing an empty
        // string.
        if (!c.palette.empty())
            params.set("palette", json::Value(std::string(c.palette)));
        auto got = new_document_from_catalogue(session, params, catalog);
        ASSERT_TRUE(got) << got.error().message();
        // Two styles are checked so that a palette reaching just one use of the accent would fail.
        for (const std::string_view name : {"Report Heading", "Report Title"}) {
            const doc::Style* style = doc::style_by_id(*session.document.styles, name);
            ASSERT_NE(style, nullptr) << name;
            // The colour is optional and is dereferenced on the next line, so the test has to stop
            // here when it is unset.
            ASSERT_TRUE(style->chr.color) << name;
            EXPECT_EQ(style->chr.color->explicit_rgb(), std::optional<doc::Rgb>(c.heading)) << name;
        }
    }
}

// Covers the three outcomes by the first bytes and the palette: input without a ZIP signature
// comes back unchanged, a damaged ZIP is an error, and the template's own palette returns even the
// damaged bytes as they are.
TEST(BuiltinTemplates, APaletteLeavesWhatIsNotAPackageAlone)
{
    const std::vector<std::uint8_t> flat = {'<', '?', 'x', 'm', 'l'};
    const auto same = apply_palette_to_package(flat, templates::palette_by_name("teal"));
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, flat);
    // `PK` followed by 3 and 4 is the signature of a ZIP entry, so these bytes pass for a package,
    // but nothing readable follows and recolouring has to fail.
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
    // The cover's section goes on the first paragraph, so the text must have split into exactly
    // two blocks.
    ASSERT_EQ(document.body.size(), 2u);
    doc::SectionProps cover;
    cover.rtl = false;
    // Section properties on a paragraph close a section there. The first paragraph thus becomes a
    // section of its own, and `lastSection` describes the rest.
    doc::make_block_mut(document.body[0]).paragraph()->edit().section() = cover;
    document.lastSection.rtl = true;

    templates::TemplatePageSetup page;
    page.width = 15840, page.height = 12240;  // Letter turned sideways, in twips
    page.top = 1000, page.bottom = 800;
    // Start and end are relative to the reading direction. In points they are 72 and 36, different
    // on purpose, so that swapped sides cannot go unnoticed.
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
        // In the right-to-left section the start margin of 72 is expected on the right, in the
        // left-to-right one on the left.
        EXPECT_FLOAT_EQ(s.rtl ? s.marginRight : s.marginLeft, 72.0f);
        EXPECT_FLOAT_EQ(s.rtl ? s.marginLeft : s.marginRight, 36.0f);
    }
    // The setup must change paper and margins without touching direction; this also confirms that
    // the list runs in document order.
    EXPECT_FALSE(sections[0].props.rtl);
    EXPECT_TRUE(sections[1].props.rtl);
}

TEST(BuiltinTemplates, EachOpensInLibreOffice)
{
    // Without LibreOffice on the machine the test is skipped, not failed.
    if (!testing::have_soffice())
        GTEST_SKIP() << "soffice is not installed";
    testing::PeerFolder peer("builtin_templates");
    for (const auto& s : sources()) {
        for (const std::string language : {"ar", "en"}) {
            SCOPED_TRACE(s.id + " " + language);
            const std::string file = (fs::path(builtin_folder()) / s.id / (language + ".docx")).string();
            // Conversion works on a copy, so the installed file is left alone. Id and language in
            // the name keep the copies apart.
            const std::string copy = (fs::path(CALVERA_BINARY_DIR) / ("peer-" + s.id + "-" + language + ".docx")).string();
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            const auto text = peer.convert(copy, "txt:Text (encoded):UTF8", "txt");
            // Removed before the assertion, which returns from the test on failure and would
            // otherwise leave the copy behind.
            fs::remove(copy);
            ASSERT_TRUE(text) << "LibreOffice could not open " << file;
            // Each paragraph is looked for separately, so the check does not depend on how the
            // text export separates them.
            for (const auto& paragraph : s.texts.at(language))
                EXPECT_NE(text->find(paragraph), std::string::npos) << paragraph;
        }
    }
}

}
}
