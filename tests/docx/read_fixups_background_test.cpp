/*
 * Checks what a read makes of the page background, of a main part without a body, and of pictures
 * whose names must be made fit for the media store. The first tests build a package with
 * docx_with_root, read it whole and look at the document's settings, media and body. The naming
 * test skips the package and calls media_name_for_relationship on a hand-made ReaderContext, whose
 * document collects the media from call to call.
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
using test::Related;

// The v:fill cases use o:title and o:relid, and kReadNs declares no o prefix, so the root has to
// declare it here.
constexpr std::string_view kOfficeNs = "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// A package whose main part's root holds `inner` as it stands (a background, a body, or neither).
std::vector<std::uint8_t> docx_with_root(std::string_view inner, const std::vector<Related>& related = {},
                                         std::vector<test::ZipEntry> extra = {})
{
    std::vector<test::ZipEntry> entries = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml", "<w:document " + std::string(test::kReadNs) + " " + std::string(kOfficeNs) + ">" +
                                  std::string(inner) + "</w:document>"},
    };
    if (!related.empty())
        entries.push_back({"word/_rels/document.xml.rels", test::relationships_xml(related)});
    // As in make_word_package, an entry without content or marked external gets a relationship but
    // no part.
    for (const Related& r : related)
        if (!r.xml.empty() && !r.external)
            entries.push_back({"word/" + r.target, r.xml});
    for (auto& e : extra)
        entries.push_back(std::move(e));
    return test::make_zip(entries);
}

// --- Page background ------------------------------------------------------------------------------

TEST(ReadPageBackground, ColourNeedsSixHexDigits)
{
    struct Case {
        std::string color;
        std::optional<doc::Rgb> expected;
    };
    // A leading hash and lower-case digits are accepted. Anything else that is not six hex digits,
    // "auto" included, leaves the page colour unset instead of giving a default.
    const Case cases[] = {
        {"FF0000", doc::Rgb{0xFF, 0, 0}},
        {"#00ff80", doc::Rgb{0, 0xFF, 0x80}},
        {"auto", std::nullopt},
        {"red", std::nullopt},
        {"FF00", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        auto doc = test::read_package_ok(docx_with_root("<w:background w:color=\"" + c.color + "\"/><w:body><w:p/></w:body>"));
        EXPECT_EQ(doc.settings->pageColor, c.expected);
    }
}

TEST(ReadPageBackground, PictureFromTheVmlFill)
{
    // Becomes rId1 and the part word/media/paper.png; the document then knows the picture by the
    // last piece of that path, paper.png.
    const std::vector<Related> related = {{"image", "media/paper.png", "png bytes"}};
    struct Case {
        std::string name;
        std::string fill_attrs;
        std::optional<doc::PagePicture> expected;
    };
    const std::string long_title(300, 't');
    // The picture may be named by r:id, o:relid or r:embed. The type is cut to 32 characters (from
    // 40 here) and the title to 255 (from 300). A fill whose reference is missing or unknown gives
    // no picture, even if it has a type.
    const Case cases[] = {
        {"by r:id", "r:id=\"rId1\" type=\"tile\" o:title=\"Paper\"", doc::PagePicture{"paper.png", "tile", "Paper"}},
        {"by o:relid, no type or title", "o:relid=\"rId1\"", doc::PagePicture{"paper.png", "", ""}},
        {"texts are cut", "r:embed=\"rId1\" type=\"" + std::string(40, 'f') + "\" o:title=\"" + long_title + "\"",
         doc::PagePicture{"paper.png", std::string(32, 'f'), std::string(255, 't')}},
        {"unknown relationship", "r:id=\"rId9\"", std::nullopt},
        {"no reference", "type=\"tile\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(docx_with_root("<w:background w:color=\"FFFFFF\"><v:background><v:fill " + c.fill_attrs +
                                              "/></v:background></w:background><w:body><w:p/></w:body>",
                                          related));
        EXPECT_EQ(doc.settings->pagePicture, c.expected);
        // The bytes are in the media store exactly when the picture was resolved, so a failed
        // reference leaves nothing behind.
        EXPECT_EQ(doc.media->contains("paper.png"), c.expected.has_value());
        if (c.expected) {
            const base::Bytes* bytes = doc.media->get("paper.png");
            // Both the entry and the shared data it holds are checked, as the next line goes
            // through the two of them.
            ASSERT_TRUE(bytes && *bytes);
            EXPECT_EQ(std::string((*bytes)->begin(), (*bytes)->end()), "png bytes");
        }
    }
}

TEST(ReadMainStory, WithoutABodyKeepsTheNewDocumentsSection)
{
    const doc::Document fresh = doc::new_document();
    // One root is empty and the other has just a background. Both must still end as one empty
    // paragraph with the section settings of a new document, since a document needs a block and a
    // last section even when the file supplies neither.
    for (std::string inner : {"", "<w:background w:color=\"FF0000\"/>"}) {
        SCOPED_TRACE(inner);
        auto doc = test::read_package_ok(docx_with_root(inner));
        ASSERT_EQ(doc.body.size(), 1u);
        EXPECT_EQ(paragraph_at(doc.body, 0).text(), "");
        EXPECT_EQ(doc.lastSection, fresh.lastSection);
    }
}

// --- Media names ----------------------------------------------------------------------------------

TEST(MediaNameForRelationship, NamesEachPartOnceAndUniquely)
{
    // Spaces and brackets are dropped from names, so the first part becomes mypicture1.png. A name
    // that is nothing but an extension gets the stem "image". The pairs that share a last name in
    // different folders force a clash.
    auto package = test::part_table({{"word/media/my picture (1).png", "a"},
                                     {"word/media/.png", "b"},
                                     {"word/other/.png", "c"},
                                     {"word/charts/chart", "d"},
                                     {"word/more/chart", "e"}});
    // r6 leads to the same part as r2 and must get the same name back, not a third one. r7 is
    // external, r8 leads to a part that the package lacks, and r9, asked for below, is not listed;
    // none of these has a name.
    const std::vector<Relationship> rels = {
        {"r1", "image", "word/media/my picture (1).png", false},
        {"r2", "image", "word/media/.png", false},
        {"r3", "image", "word/other/.png", false},
        {"r4", "image", "word/charts/chart", false},
        {"r5", "image", "word/more/chart", false},
        {"r6", "image", "word/media/.png", false},
        {"r7", "image", "http://example.com/a.png", true},
        {"r8", "image", "word/media/missing.png", false},
    };
    // One context serves all the cases, so their order matters: r2 takes image.png first, and r3
    // then gets image_2.png, with the number placed before the extension. Where there is no
    // extension it goes at the end, as in chart_2.
    ReaderContext ctx(package, doc::new_document());
    struct Case {
        std::string id;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"r1", "mypicture1.png"}, {"r2", "image.png"}, {"r3", "image_2.png"}, {"r4", "chart"},
        {"r5", "chart_2"},        {"r6", "image.png"}, {"r7", std::nullopt},   {"r8", std::nullopt},
        {"r9", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(media_name_for_relationship(ctx, rels, c.id), c.name);
    }
    // Nine ids are asked for: three fail and r6 repeats r2, which leaves five stored entries.
    EXPECT_EQ(ctx.doc.media->size(), 5u);
    // Makes sure that the numbered name leads to the bytes of the second part and not to those of
    // the one it clashed with.
    const base::Bytes* second = ctx.doc.media->get("image_2.png");
    ASSERT_TRUE(second && *second);
    EXPECT_EQ(std::string((*second)->begin(), (*second)->end()), "c");
}

}  // namespace
}
