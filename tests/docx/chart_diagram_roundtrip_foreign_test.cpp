// Charts and SmartArt graphics made in the model: saved as DOCX they read back equal, field by
// field, and LibreOffice finds every one of them in what it converts.

#include "chart_diagram_roundtrip_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

using namespace chart_diagram_roundtrip_fixtures;

// A diagram another program made, of a layout the model does not edit, shown twice: its parts
// travel with its kept markup. The data part names its drawing part by a relationship of the
// story that shows the diagram ("rId7" here, beside "rId2" to "rId5" of the graphic itself).
std::vector<std::uint8_t> foreign_diagram_package()
{
    // The same markup goes into both paragraphs, so both diagrams name one data part through
    // "rId2". Only the dgm prefix is declared here; the others have to come from the root element
    // of the story.
    const std::string drawing =
        "<w:drawing><wp:inline><wp:extent cx=\"2540000\" cy=\"1270000\"/><wp:docPr id=\"1\" name=\"Diagram 1\"/>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId2\" r:lo=\"rId3\" "
        "r:qs=\"rId4\" r:cs=\"rId5\"/></a:graphicData></a:graphic></wp:inline></w:drawing>";
    const std::string para = "<w:p><w:r>" + drawing + "</w:r></w:p>";
    // The arguments go in unescaped, so they must not hold quotes, ampersands or angle brackets.
    const auto rel = [](std::string_view id, std::string_view type, std::string_view target) {
        return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\" Target=\"" +
               std::string(target) + "\"/>";
    };
    // Targets are relative to the folder of word/document.xml: "diagrams/data1.xml" is the part
    // word/diagrams/data1.xml.
    const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                             rel("rId2", kRelDiagramData, "diagrams/data1.xml") +
                             rel("rId3", kRelDiagramLayout, "diagrams/layout1.xml") +
                             rel("rId4", kRelDiagramQuickStyle, "diagrams/quickStyle1.xml") +
                             rel("rId5", kRelDiagramColors, "diagrams/colors1.xml") +
                             rel("rId7", kRelDiagramDrawing, "diagrams/drawing1.xml") + "</Relationships>";
    // The loTypeId names a layout the model does not know, which is why the diagram is kept
    // instead of becoming an editable one. The relId in the extension list is the link under test:
    // it sits in the data part but is looked up among the relationships of the story.
    const std::string data =
        "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>"
        "<dgm:pt modelId=\"{0}\" type=\"doc\"><dgm:prSet loTypeId=\"urn:example/layout/unknown\"/></dgm:pt>"
        "<dgm:pt modelId=\"{1}\"><dgm:t><a:p><a:r><a:t>Kept words</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>"
        "<dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
        "<dsp:dataModelExt xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"rId7\" "
        "minVer=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:ext></dgm:extLst></dgm:dataModel>";
    // One rectangle of 1270000 by 635000 EMU, which is 100 by 50 points. Its words are what the
    // test searches for to tell that a link ended at the shapes.
    const std::string shapes =
        "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr/><dsp:grpSpPr/>"
        "<dsp:sp modelId=\"{2}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"/>"
        "<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></dsp:spPr><dsp:txBody><a:bodyPr/><a:p><a:r>"
        "<a:t>Kept words</a:t></a:r></a:p></dsp:txBody></dsp:sp></dsp:spTree></dsp:drawing>";
    // Only the main document has a content type of its own. The diagram parts fall under the
    // default for "xml", so their kind shows in the relationship types and not in the content
    // types.
    return test::make_zip({
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {"_rels/.rels", test::relationships_xml({{"officeDocument", "word/document.xml"}})},
        {"word/document.xml", "<w:document" + test::story_namespaces() + "><w:body>" + para + para + "</w:body></w:document>"},
        {"word/_rels/document.xml.rels", rels},
        {"word/diagrams/data1.xml", data},
        {"word/diagrams/layout1.xml", "<dgm:layoutDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"},
        {"word/diagrams/quickStyle1.xml", "<dgm:styleDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"},
        {"word/diagrams/colors1.xml", "<dgm:colorsDef xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/>"},
        {"word/diagrams/drawing1.xml", shapes},
    });
}

// A part that is absent, has no bytes loaded or is empty gives an empty string, so a search in the
// result finds nothing and the check after it fails with a message.
std::string part_text(const PartTable& table, std::string_view name)
{
    const base::Bytes* bytes = find_part(table, name);
    return bytes && *bytes ? std::string((*bytes)->begin(), (*bytes)->end()) : std::string();
}

// Reads the package, then saves and reads it back twice. In each saved package it walks from the
// graphic in the story to the data part, and from there to the drawing part, and then compares the
// shapes read back with those of the first reading.
TEST(ChartDiagramRoundTrip, AForeignDiagramsDataPartNamesItsCopiedDrawingPart)
{
    const doc::Document read = read_docx(foreign_diagram_package()).value();
    const auto first = graphics_of(read);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_TRUE(first[0]->graphic->source) << "a layout the model does not edit is kept";
    // Without this, two empty lists would compare equal below and prove nothing.
    ASSERT_FALSE(first[0]->graphic->items.empty());
    // A copy, because first points into read, which has to stay unchanged while current is
    // replaced after each round.
    doc::Document current = read;
    // The second round saves what was read from the first save, so links that hold only for the
    // ids and part names of the foreign package would break here.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("save " + std::to_string(round));
        const auto saved = write_docx(current).value();
        const PartTable table = open_package(saved).value();
        const std::vector<Relationship> rels = read_relationships(table, "word/document.xml");
        // Id and type must both match. An id that exists but leads to another kind of part counts
        // as not found and gives an empty string.
        const auto target_of = [&](const std::string& id, std::string_view type) -> std::string {
            for (const Relationship& rel : rels)
                if (rel.id == id && rel.rel_type == type)
                    return rel.target;
            return {};
        };
        const std::string main = part_text(table, "word/document.xml");
        std::vector<std::string> data_parts;
        // Each hit is one diagram in the story, and its position is handed on so that the
        // attribute search begins at that element and not at the first one.
        for (std::size_t at = main.find("<dgm:relIds "); at != std::string::npos; at = main.find("<dgm:relIds ", at + 1)) {
            const std::string data_part = target_of(attribute_value(main, "r:dm", at), kRelDiagramData);
            ASSERT_FALSE(data_part.empty()) << main;
            data_parts.push_back(data_part);
            // The data part's relId is a relationship of the story, and it leads to the shapes.
            const std::string data = part_text(table, data_part);
            // If a save gave the drawing part a new id, say "rId9", but left "rId7" in the copied
            // data part, this lookup would come back empty.
            const std::string drawing_part = target_of(attribute_value(data, "relId"), kRelDiagramDrawing);
            ASSERT_FALSE(drawing_part.empty()) << data;
            EXPECT_NE(part_text(table, drawing_part).find("<a:t>Kept words</a:t>"), std::string::npos);
        }
        // Stops the test before the two entries are indexed, and also shows that the loop above
        // did find both diagrams.
        ASSERT_EQ(data_parts.size(), 2u);
        // Both started from the same data1.xml. A data part holds a single relId, so diagrams
        // sharing one could not each name a drawing part of their own.
        EXPECT_NE(data_parts[0], data_parts[1]) << "each diagram has parts of its own";

        doc::Document back = read_docx(saved).value();
        const auto graphics = graphics_of(back);
        ASSERT_EQ(graphics.size(), 2u);
        // Both graphics are held against the first one read, not against the round before, so
        // small changes cannot add up unseen. One reference will do, as the two paragraphs show
        // the same diagram.
        for (const IO::Graphic* g : graphics)
            EXPECT_EQ(g->graphic->items, first[0]->graphic->items);
        // Moved last, since graphics points into back.
        current = std::move(back);
    }
}

}
}
