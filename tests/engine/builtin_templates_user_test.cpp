// The templates of the catalogue beyond the built-in ones: refusals of a file off its record, the
// gallery's blank documents, and user templates saved and read again.

#include "builtin_templates_fixtures.h"

#include "engine/cmd/file/template_documents.h"

#include "doc/construct.h"
#include "doc/story.h"

#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "engine/io/open_save.h"
#include "templates/storage.h"
#include "templates/user_templates.h"

#include "../support/temp_folder.h"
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

// The catalogue is loaded while the file is still whole and the file is shortened afterwards. The
// mismatch therefore has to be found when a document is made, not when the catalogue is read.
TEST(BuiltinTemplates, ATemplateFileOffItsRecordIsRefused)
{
    // A copy of the installed templates in which one file lost a byte after it was recorded.
    testing_support::TempFolder copy;
    // The damage is done in a temporary copy, since the other tests read the installed folder.
    fs::copy(builtin_folder(), copy.path(), fs::copy_options::recursive);
    const auto catalog = templates::template_catalog_load(copy.path(), "/nonexistent-prefs");
    const auto* entry = templates::find_installed_template(catalog, "C01-01");
    ASSERT_NE(entry, nullptr);
    const auto variant = std::find_if(entry->record.variants.begin(), entry->record.variants.end(),
                                      [](const templates::Variant& v) { return v.language == templates::Language::Ar; });
    ASSERT_NE(variant, entry->record.variants.end());
    // The variant's file name is relative to the entry's root, which here is the temporary copy
    // the catalogue was loaded from.
    const fs::path file = fs::path(entry->root) / variant->file;
    fs::resize_file(file, fs::file_size(file) - 1);

    Session session = session_new(doc::Document{});
    const auto before = session.document;
    auto refused = new_document_from_catalogue(session, json::Value::object({{"id", "C01-01"}, {"language", "ar"}}), catalog);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("Template integrity mismatch"), std::string::npos) << refused.error().message();
    // The refusal must leave the session with its earlier body and without a file path.
    EXPECT_EQ(session.document.body, before.body);
    EXPECT_FALSE(session.file_path);
}

TEST(BuiltinTemplates, BlankDocumentsOfTheGallery)
{
    Session session = session_new(doc::Document{});
    // The catalogue passed in is empty, which shows that a blank document needs no installed
    // template.
    auto got = new_document_from_catalogue(
        session, json::Value::object({{"blank", "ar"}, {"pageSize", "DL"}, {"orientation", "landscape"}}),
        templates::TemplateCatalog{});
    ASSERT_TRUE(got) << got.error().message();
    const auto& s = session.document.lastSection;
    // DL does not decide the paper here: 841.9 by 595.3 points is A4 turned sideways. The same
    // size on the report template is refused instead.
    EXPECT_FLOAT_EQ(s.pageW, 841.9f);
    EXPECT_FLOAT_EQ(s.pageH, 595.3f);
    EXPECT_TRUE(s.landscape);
    EXPECT_TRUE(s.rtl);
    EXPECT_EQ(session.document.styles->defaultChr.lang.view(), "ar-SA");
    EXPECT_EQ(session.document.styles->defaultPara.bidi, true);
    // The same session is used again, so this also checks that the Arabic direction and language
    // do not carry over into the English document.
    ASSERT_TRUE(new_document_from_catalogue(session, json::Value::object({{"blank", "en"}, {"pageSize", "Letter"}}),
                                            templates::TemplateCatalog{}));
    EXPECT_FLOAT_EQ(session.document.lastSection.pageW, 612.0f);
    EXPECT_FALSE(session.document.lastSection.rtl);
    EXPECT_EQ(session.document.styles->defaultChr.lang.view(), "en-US");
}

TEST(BuiltinTemplates, AUserTemplateSavedAndReloadedIsEqual)
{
    testing_support::TempFolder prefs;
    // A real preferences folder is used, because making a document from the catalogue records the
    // template there, and the last check reads that list.
    const auto builtin = templates::template_catalog_load(builtin_folder(), prefs.path());
    Session session = session_new(doc::Document{});
    ASSERT_TRUE(new_document_from_catalogue(session, json::Value::object({{"id", "C07-01"}, {"language", "ar"}}), builtin));
    // Encodes the document just made from `C07-01`, so the comparison at the end covers the whole
    // way through saving, cataloguing and opening.
    const auto bytes = encode_document("Mine.docx", session.document, ExportOptions{});
    ASSERT_TRUE(bytes);
    templates::UserSidecar sidecar;
    sidecar.name = "سيرتي";
    sidecar.keywords = {"سيرة"};
    sidecar.language = templates::Language::Ar;
    ASSERT_TRUE(templates::save_user_template(prefs / "user", "Mine.docx", *bytes, sidecar));

    // The first catalogue was loaded before the user template existed, so a second load is needed
    // to find it.
    const auto catalog = templates::template_catalog_load(builtin_folder(), prefs.path());
    // A user template's id is its file name after the prefix `user:`.
    const auto* entry = templates::find_installed_template(catalog, "user:Mine.docx");
    ASSERT_NE(entry, nullptr);
    // The sidecar has a single name; with Arabic as its language it ends up as the record's Arabic
    // name.
    EXPECT_EQ(entry->record.name_ar, "سيرتي");
    Session reloaded = session_new(doc::Document{});
    // No language is given, so the request relies on what the user template itself offers.
    ASSERT_TRUE(new_document_from_catalogue(reloaded, json::Value::object({{"id", "user:Mine.docx"}}), catalog));
    EXPECT_EQ(reloaded.document.body, session.document.body);
    EXPECT_EQ(*reloaded.document.styles, *session.document.styles);
    // Both were recorded among the recent templates, newest first.
    const auto prefs_state = templates::load_gallery_prefs(prefs.path());
    ASSERT_TRUE(prefs_state);
    EXPECT_EQ(prefs_state->recents, (std::vector<std::string>{"user:Mine.docx", "C07-01"}));
}

}
}
