// The ink of the drawings document: read from a small package, as only files carry ink.

#include "drawing_roundtrip_fixtures.h"

namespace calvera::docx {
namespace drawing_roundtrip_fixtures {

// Builds the package in memory, puts it through a read, a save and a second read, then moves the
// result into `d` in two halves: the kept parts as a whole store, and the shown picture as new
// media of `d`. `d` must not hold kept parts yet, because its store is replaced rather than
// merged.
IO read_ink(doc::Document& d)
{
    // The extent is in EMU, 12700 to a point, so 1016000 by 508000 is 80 by 40 points. That is the
    // size the fallback shape gives in its style, and the size the LibreOffice test looks for.
    constexpr std::string_view kDrawing =
        "<w:drawing><wp:inline><wp:extent cx=\"1016000\" cy=\"508000\"/><wp:docPr id=\"1\" name=\"Ink 1\" descr=\"A signature\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingInk\">"
        "<w14:contentPart r:id=\"rId1\"><w14:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1016000\" cy=\"508000\"/></w14:xfrm>"
        "</w14:contentPart></a:graphicData></a:graphic></wp:inline></w:drawing>";
    constexpr std::string_view kFallback =
        "<w:pict><v:shape style=\"width:80pt;height:40pt\"><v:imagedata r:id=\"rId2\"/></v:shape></w:pict>";
    // Both branches sit in one run: a reader that knows "wpi" takes the ink, another takes the
    // picture. Their ids, rId1 and rId2, resolve through the same relationships part.
    const std::string body = "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wpi\">" + std::string(kDrawing) +
                             "</mc:Choice><mc:Fallback>" + std::string(kFallback) +
                             "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
    // Targets are relative to the folder of word/document.xml, so "ink/ink1.xml" is the entry
    // "word/ink/ink1.xml" of the package below.
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml\" "
        "Target=\"ink/ink1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/ink_picture.png\"/></Relationships>";
    const auto package = test::make_zip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Default Extension=\"png\" ContentType=\"image/png\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "<Override PartName=\"/word/ink/ink1.xml\" ContentType=\"application/inkml+xml\"/></Types>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml", "<w:document" + test::story_namespaces() + "><w:body>" + body + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", rels},
        {"word/ink/ink1.xml", "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:trace>0 0, 40 20, 80 0"
                              "</inkml:trace></inkml:ink>"},
        {"word/media/ink_picture.png", std::string(kPng.begin(), kPng.end())},
    });
    // Taken as this program saves it: a save writes the markup it keeps in a form of its own, which
    // every later save writes again.
    const doc::Document from = read_docx(write_docx(read_docx(package).value()).value()).value();
    EXPECT_TRUE(d.passthrough->empty()) << "the document keeps no parts of its own to merge with";
    // The ink's markup refers to its parts by their names in this store, so the store has to come
    // along with the object.
    d.passthrough = from.passthrough;
    IO object;
    for (const auto& block : from.body)
        if (const doc::Paragraph* p = block->paragraph())
            for (const IO& o : p->objects())
                object = o;
    // std::get throws if the object was read as anything but a graphic, so a lost ink stops the
    // test here.
    auto& frame = std::get<IO::Graphic>(object.value);
    EXPECT_EQ(frame.graphic->kind, doc::GraphicKind::Ink);
    // The picture shown in its place moves into the document's media under a name of its own.
    doc::Graphic ink = *frame.graphic;
    // A media name means something only within its own document. The bytes are therefore looked up
    // in `from`, added to `d`, and the item is given the name `d` returns; this works on a copy of
    // the graphic, which then replaces the shared one.
    for (doc::GraphicItem& item : ink.items)
        if (auto* image = std::get_if<doc::GraphicItem::Image>(&item.value))
            image->media = doc::add_media(d, *from.media->get(image->media), "png");
    frame.graphic = doc::Shared<doc::Graphic>(std::move(ink));
    return object;
}

}
}
