/*
 * Checks what the package reader settles between the parts of a document: the font table and the
 * fonts it embeds, the marks that put styles in the gallery, and the choice among several
 * relationships of one type. Each test writes its parts as strings, zips them into a small Word
 * package, reads that with `read_package_ok` and inspects the resulting settings, style sheet and
 * passthrough. The tests share no state, so they can run in any order.
 */
#include "docx/read/read_fixups.h"

#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "docx/collect.h"
#include "docx/read/read_media.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;
using test::paragraph_at;
using test::read_body;

// --- Font table and quick styles ------------------------------------------------------------------

TEST(ReadDriver, KeepsTheFontTableWithTheFontsItEmbeds)
{
    // `rId1` is resolved through the font table's own relationships part, not the main document's,
    // which is why the package below carries `fontTable.xml.rels` as well as the font bytes.
    const std::string fonts = test::word_part("w:fonts",
        "<w:font w:name=\"Amiri\"><w:family w:val=\"roman\"/><w:embedRegular r:id=\"rId1\"/></w:font>");
    auto doc = test::read_package_ok(test::make_word_package(
        "<w:p/>", {{"fontTable", "fontTable.xml", fonts}}, {},
        {{"word/_rels/fontTable.xml.rels", test::relationships_xml({{"font", "fonts/font1.odttf"}})},
         {"word/fonts/font1.odttf", "font bytes"}}));
    EXPECT_TRUE(doc.passthrough->contains("word/fontTable.xml"));
    EXPECT_TRUE(doc.passthrough->contains("word/fonts/font1.odttf"));
    EXPECT_EQ(doc.settings->romanFonts, std::vector<std::string>{"Amiri"});
}

TEST(ReadDriver, StylesWithoutGalleryMarksTakeTheBuiltInOnes)
{
    struct Case {
        std::string name;
        std::string normal_extra;
        bool normal_quick;
        bool heading_added;
    };
    // Built-in marks are filled in only when no style in the part has its mark switched on. With
    // `w:val="0"` on Normal no mark is on, so Normal still ends up quick and Heading1 is added; a
    // single live mark leaves the sheet without Heading1.
    const Case cases[] = {
        {"no style marked", "", true, true},
        {"one style marked", "<w:qFormat/>", true, false},
        {"marked off counts as unmarked", "<w:qFormat w:val=\"0\"/>", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string styles = test::word_part("w:styles",
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>" +
            c.normal_extra + "</w:style>"
            "<w:style w:type=\"paragraph\" w:customStyle=\"1\" w:styleId=\"Title\"><w:name w:val=\"Title\"/></w:style>");
        auto doc = test::read_package_ok(test::make_word_package("<w:p/>", {{"styles", "styles.xml", styles}}));
        const doc::Style* normal = doc::style_by_exact_id(*doc.styles, "Normal");
        ASSERT_TRUE(normal);
        EXPECT_EQ(normal->quick, c.normal_quick);
        EXPECT_EQ(doc::style_by_exact_id(*doc.styles, "Heading1") != nullptr, c.heading_added);
        // A user style that only shares a built-in name stays out of the gallery.
        const doc::Style* title = doc::style_by_exact_id(*doc.styles, "Title");
        ASSERT_TRUE(title);
        EXPECT_FALSE(title->quick);
    }
}

TEST(ReadDriver, TheFirstInternalRelationshipOfATypeCounts)
{
    // Both styles are marked, so no built-in gallery styles join the sheet and the order of the
    // relationships alone decides which part is seen.
    const std::string first = test::word_part("w:styles",
        "<w:style w:type=\"paragraph\" w:styleId=\"First\"><w:qFormat/></w:style>");
    const std::string second = test::word_part("w:styles",
        "<w:style w:type=\"paragraph\" w:styleId=\"Second\"><w:qFormat/></w:style>");
    const std::string settings = test::word_part("w:settings", "<w:defaultTabStop w:val=\"1440\"/>");
    {
        SCOPED_TRACE("two styles parts");
        auto doc = test::read_package_ok(test::make_word_package(
            "<w:p/>", {{"styles", "styles.xml", first}, {"styles", "styles2.xml", second}}));
        EXPECT_TRUE(doc::style_by_exact_id(*doc.styles, "First"));
        EXPECT_FALSE(doc::style_by_exact_id(*doc.styles, "Second"));
    }
    {
        SCOPED_TRACE("external settings");
        auto doc = test::read_package_ok(test::make_word_package(
            "<w:p/>", {{"settings", "http://example.com/settings.xml", "", true}, {"settings", "settings.xml", settings}}));
        // The settings are compared as one object with those of a new document, changed in nothing
        // but `compatMode`.
        doc::Settings expected = *doc::new_document().settings;
        expected.compatMode = 12;
        EXPECT_EQ(*doc.settings, expected);
    }
}

}  // namespace
}
