// Ink and the newer charts: a content part that holds InkML, an ink drawing, ink or a chart offered
// as a choice of alternate content read as graphics that keep their markup, and a save writes that
// markup back with the parts it names.

#include "drawing_fixture.h"
#include "read_fixture.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"
#include "docx/drawing/write_embedded.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;

// These relationship types serve twice: ink_package writes them into the input, and related_part
// finds the saved parts by exact comparison with them.
constexpr std::string_view kCustomXml = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";
constexpr std::string_view kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr std::string_view kChartEx = "http://schemas.microsoft.com/office/2014/relationships/chartEx";
constexpr std::string_view kInkMl = "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:trace>0 0, 10 10</inkml:trace></inkml:ink>";

// rId1: the ink part, rId2: a picture, rId3: a chart part of the newer kinds. The ink part's content
// type is `ink_type`.
std::vector<std::uint8_t> ink_package(std::string_view body, std::string_view ink_type = "application/inkml+xml")
{
    // The ids are fixed because the body fragments below name them by hand. No rId9 is declared,
    // and one test uses that id for a reference that leads nowhere.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + std::string(kCustomXml) + "\" Target=\"ink/ink1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + std::string(kImage) + "\" Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rId3\" Type=\"" + std::string(kChartEx) + "\" Target=\"charts/chartEx1.xml\"/>"
        "</Relationships>";
    // The override for ink1.xml is the only place ink_type goes. In the package format an override
    // wins over the default for the xml extension, so a test can change what the part claims to be
    // while its bytes, name and relationship stay the same.
    return test::make_zip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/ink/ink1.xml\" ContentType=\"" + std::string(ink_type) + "\"/>"
         "<Override PartName=\"/word/charts/chartEx1.xml\" ContentType=\"application/vnd.ms-office.chartex+xml\"/>"
         "</Types>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml",
         "<w:document" + test::story_namespaces() + "><w:body>" + std::string(body) + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", rels},
        {"word/ink/ink1.xml", std::string(kInkMl)},
        {"word/media/image1.png", "picture bytes"},
        {"word/charts/chartEx1.xml", "<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"/>"},
    });
}

// Sizes are in EMU at 12700 to a point, so 1270000 by 635000 is 100 by 50 points; the rotation is
// in 60000ths of a degree, so 5400000 is 90 degrees. The strokes are not here: the content part
// only points to rId1.
std::string ink_drawing(std::string_view xfrm = "<w14:xfrm rot=\"5400000\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></w14:xfrm>")
{
    return "<w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"3\" name=\"Ink 3\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\">"
           "<w14:contentPart r:id=\"rId1\">" + std::string(xfrm) + "</w14:contentPart>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing>";
}

std::string picture_drawing()
{
    return "<w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"4\" name=\"Picture 4\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:blipFill><a:blip r:embed=\"rId2\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>"
           "</wp:inline></w:drawing>";
}

std::string chart_ex_drawing()
{
    return "<w:drawing><wp:inline><wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"5\" name=\"Chart 5\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
           "<cx1:chart r:id=\"rId3\"/></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

std::string vml_picture()
{
    return "<w:pict><v:shape style=\"width:100pt;height:50pt\"><v:imagedata r:id=\"rId2\"/></v:shape></w:pict>";
}

std::string run(std::string_view content) { return "<w:p><w:r>" + std::string(content) + "</w:r></w:p>"; }

// Gathers the inline objects of paragraphs that stand directly in the body, in document order;
// other kinds of block are passed over without a look inside. The pointers lead into the document,
// so it has to outlive the result.
std::vector<const IO*> objects_of(const doc::Document& d)
{
    std::vector<const IO*> out;
    for (const auto& block : d.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& object : p->objects())
                out.push_back(&object);
    return out;
}

// Folds three cases into null: no object, an object of another kind, and a graphic holder with
// nothing in it. Callers then have one pointer to check before they read the graphic, which still
// belongs to the object.
const doc::Graphic* graphic_of(const IO* object)
{
    const auto* g = object ? std::get_if<IO::Graphic>(&object->value) : nullptr;
    return g && g->graphic ? g->graphic.get() : nullptr;
}

std::string main_part(const std::vector<std::uint8_t>& docx)
{
    const PartTable table = open_package(docx).value();
    const base::Bytes* bytes = find_part(table, "word/document.xml");
    return bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

// The text of the part the main document's relationship of that type leads to.
std::string related_part(const std::vector<std::uint8_t>& docx, std::string_view type)
{
    // Goes by relationship type and not by id or part name, so the tests hold whatever names the
    // writer picks. A matching relationship whose target has no part is passed over for the next
    // one; with none left the text is empty.
    const PartTable table = open_package(docx).value();
    for (const Relationship& rel : read_relationships(table, "word/document.xml"))
        if (rel.rel_type == type)
            if (const base::Bytes* bytes = find_part(table, rel.target))
                return std::string((*bytes)->begin(), (*bytes)->end());
    return {};
}

TEST(InkContent, ReadsAsGraphicsThatKeepTheirMarkup)
{
    struct Case {
        const char* name;
        std::string body;
        doc::GraphicKind kind;
        // An empty string is not the same as "-": it stands for a picture item that is there but
        // whose media name is empty.
        std::string shown;  // media of the graphic's picture item; "-" for no item
        const char* root;   // how the kept markup starts
    };
    const std::string alternate_ink = "<mc:AlternateContent><mc:Choice Requires=\"wpi\">" + ink_drawing() +
                                      "</mc:Choice><mc:Fallback>" + vml_picture() + "</mc:Fallback></mc:AlternateContent>";
    const std::string alternate_chart = "<mc:AlternateContent><mc:Choice Requires=\"cx1\">" + chart_ex_drawing() +
                                        "</mc:Choice><mc:Fallback>" + picture_drawing() + "</mc:Fallback></mc:AlternateContent>";
    // The root shows how much was kept. For a plain ink drawing it is a:graphic, which lies inside
    // w:drawing and wp:inline; with alternate content it is mc:AlternateContent itself, above both
    // the choice and the fallback.
    const Case cases[] = {
        {"a content part", run("<w:contentPart r:id=\"rId1\"/>"), doc::GraphicKind::Ink, "-", "<w:contentPart"},
        {"an ink drawing", run(ink_drawing()), doc::GraphicKind::Ink, "", "<a:graphic"},
        {"ink with a fallback picture", run(alternate_ink), doc::GraphicKind::Ink, "image1.png", "<mc:AlternateContent"},
        {"the same at paragraph level", "<w:p>" + alternate_ink + "</w:p>", doc::GraphicKind::Ink, "image1.png",
         "<mc:AlternateContent"},
        {"a newer chart with its picture", run(alternate_chart), doc::GraphicKind::Chart, "image1.png",
         "<mc:AlternateContent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document d = test::read_package_ok(ink_package(c.body));
        const auto objects = objects_of(d);
        ASSERT_EQ(objects.size(), 1u);
        const doc::Graphic* graphic = graphic_of(objects[0]);
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(graphic->kind, c.kind);
        ASSERT_TRUE(graphic->source);
        EXPECT_TRUE(graphic->source->xml.starts_with(c.root)) << graphic->source->xml;
        if (c.shown == "-") {
            EXPECT_TRUE(graphic->items.empty());
        } else {
            ASSERT_EQ(graphic->items.size(), 1u);
            const auto* item = std::get_if<doc::GraphicItem::Image>(&graphic->items[0].value);
            ASSERT_NE(item, nullptr);
            // A search for an empty string succeeds at position 0, so the next check alone would
            // accept any media name when none is expected; comparing emptiness settles that case.
            // For image1.png the search allows a folder before the name.
            EXPECT_EQ(item->media.empty(), c.shown.empty()) << item->media;
            EXPECT_NE(item->media.find(c.shown), std::string::npos) << item->media;
        }
    }
}

TEST(InkContent, WhatIsNoInkIsNotMadeIntoIt)
{
    // A content part whose target is no InkML is dropped; a newer chart that needs a namespace
    // nobody knows is read from the branch alternate content chooses, here its picture.
    std::vector<doc::Document> read;
    const auto objects_in = [&](const std::string& body, std::string_view type) {
        read.push_back(test::read_package_ok(ink_package(body, type)));
        return objects_of(read.back());
    };
    // The results of objects_in point into the documents stored in this vector. Room for 8, with
    // four reads below, keeps push_back from reallocating and moving documents that earlier
    // results still point into.
    read.reserve(8);
    EXPECT_TRUE(objects_in(run("<w:contentPart r:id=\"rId1\"/>"), "image/png").empty());
    EXPECT_TRUE(objects_in(run("<w:contentPart r:id=\"rId9\"/>"), "application/inkml+xml").empty());
    // A wrong content type has a different effect here: the bare content part above leaves no
    // object at all, while the drawing still leaves one.
    const auto drawn = objects_in(run(ink_drawing()), "application/xml");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->kind(), doc::InlineObjectKind::Opaque) << "an ink drawing without InkML stays as it was read";
    // The prefix zz is declared, so the markup is well formed, but the reader does not know its
    // namespace. The same two branches under cx1 give a chart graphic in the test above; here the
    // fallback gives a plain image.
    const auto unknown = objects_in(
        run("<mc:AlternateContent xmlns:zz=\"urn:nobody\"><mc:Choice Requires=\"zz\">" + chart_ex_drawing() +
            "</mc:Choice><mc:Fallback>" + picture_drawing() + "</mc:Fallback></mc:AlternateContent>"),
        "application/inkml+xml");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_NE(std::get_if<IO::Image>(&unknown[0]->value), nullptr);
}

TEST(InkContent, SavesBackWithTheInkPart)
{
    struct Case {
        const char* name;
        std::string body;
        const char* written;  // what the main part holds
    };
    // The first two fragments stop before a number, after rId and after the name Ink, so they hold
    // even if the writer numbers relationships and drawings anew. The third fixes that the choice
    // still wraps the drawing.
    const Case cases[] = {
        {"a content part", run("<w:contentPart r:id=\"rId1\"/>"), "<w:contentPart r:id=\"rId"},
        {"an ink drawing", run(ink_drawing()), "name=\"Ink "},
        {"ink with a fallback picture",
         run("<mc:AlternateContent><mc:Choice Requires=\"wpi\">" + ink_drawing() + "</mc:Choice><mc:Fallback>" +
             vml_picture() + "</mc:Fallback></mc:AlternateContent>"),
         "<mc:AlternateContent><mc:Choice Requires=\"wpi\"><w:drawing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document d = test::read_package_ok(ink_package(c.body));
        const auto written = write_docx(d);
        ASSERT_TRUE(written) << written.error().message();
        const std::string main = main_part(*written);
        EXPECT_NE(main.find(c.written), std::string::npos) << main;
        EXPECT_EQ(related_part(*written, kCustomXml), kInkMl);
        // Getting ink again also needs the InkML content type in the saved package, since the
        // reader does not take a content part for ink when its target has another type.
        const doc::Document again = test::read_package_ok(*written);
        const auto objects = objects_of(again);
        ASSERT_EQ(objects.size(), 1u);
        ASSERT_NE(graphic_of(objects[0]), nullptr);
        EXPECT_EQ(graphic_of(objects[0])->kind, doc::GraphicKind::Ink);
    }
}

TEST(InkContent, ANewerChartGoesBackWithItsPictureBesideIt)
{
    const std::string body = run("<mc:AlternateContent><mc:Choice Requires=\"cx1\">" + chart_ex_drawing() +
                                 "</mc:Choice><mc:Fallback>" + picture_drawing() + "</mc:Fallback></mc:AlternateContent>");
    const auto written = write_docx(test::read_package_ok(ink_package(body))).value();
    const std::string main = main_part(written);
    EXPECT_NE(main.find("<mc:Choice Requires=\"cx1\"><w:drawing>"), std::string::npos) << main;
    EXPECT_NE(main.find("<mc:Fallback><w:drawing>"), std::string::npos) << main;
    // Both drawings are one object: one id.
    const std::size_t first = main.find("<wp:docPr ");
    ASSERT_NE(first, std::string::npos) << main;
    // Takes the tag from its start up to the closing bracket, so the later search compares id and
    // name together. The input had id 5 with Chart 5 and id 4 with Picture 4; finding the chart's
    // text a second time shows that the fallback now carries the same two values.
    const std::string id = main.substr(first, main.find('>', first) - first);
    EXPECT_NE(id.find("name=\"Chart "), std::string::npos) << id;
    EXPECT_NE(main.find(id, first + 1), std::string::npos) << main;
    EXPECT_EQ(related_part(written, kChartEx), "<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"/>");
}

// Each axis is scaled on its own by the new size over the stored size, offset and extent alike.
// For twice as wide, 200 / 100 = 2 turns x from 10 into 20 and cx from 1270000 into 2540000, while
// 50 / 50 leaves y and cy alone.
TEST(InkContent, RescalingKeptInkTransforms)
{
    struct Case {
        const char* name;
        float stored_w, stored_h, w, h, rot;
        bool flip_h;
        const char* expected;
    };
    // A stored size of 0 gives no ratio, so offset and extent stay as they were even though the
    // new size is 300 by 300. A width of -5 counts as 0, which makes the factor 0 and with it both
    // x and cx. An angle of 90 degrees is written as 90 * 60000 = 5400000.
    const Case cases[] = {
        {"twice as wide", 100, 50, 200, 50, 0, false,
         "<w14:xfrm><a:off x=\"20\" y=\"5\"/><a:ext cx=\"2540000\" cy=\"635000\"/></w14:xfrm>"},
        {"turned and flipped at its size", 100, 50, 100, 50, 90, true,
         "<w14:xfrm rot=\"5400000\" flipH=\"1\"><a:off x=\"10\" y=\"5\"/><a:ext cx=\"1270000\" cy=\"635000\"/></w14:xfrm>"},
        {"no stored size", 0, 0, 300, 300, 0, false,
         "<w14:xfrm><a:off x=\"10\" y=\"5\"/><a:ext cx=\"1270000\" cy=\"635000\"/></w14:xfrm>"},
        {"a negative size counts as 0", 100, 50, -5, 50, 0, false,
         "<w14:xfrm><a:off x=\"0\" y=\"5\"/><a:ext cx=\"0\" cy=\"635000\"/></w14:xfrm>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node starts with a rotation of 60000 and a vertical flip, which no case asks for and
        // no expected string holds. The test so also shows that the placement replaces the old
        // attributes and is not added to them.
        XmlNode node = test::drawing_element(
            "<w14:contentPart><w14:xfrm rot=\"60000\" flipV=\"1\"><a:off x=\"10\" y=\"5\"/>"
            "<a:ext cx=\"1270000\" cy=\"635000\"/></w14:xfrm></w14:contentPart>");
        doc::Float placement;
        placement.rot = c.rot;
        placement.flipH = c.flip_h;
        rescale_ink_xfrm(node, placement, c.stored_w, c.stored_h, c.w, c.h);
        EXPECT_NE(node.to_xml().find(c.expected), std::string::npos) << node.to_xml();
    }
}

}  // namespace
}
