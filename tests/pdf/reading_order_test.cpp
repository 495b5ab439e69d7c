// A tagged file's structure tree follows the text rather than the drawing: a picture drawn behind
// the text is read after the paragraph it is anchored in, a footnote right after the paragraph
// that refers to it, and the runs of a right-to-left line in the order they are written, as
// `pdfinfo -struct-text` lists the tree and `qpdf --check` accepts the file.

#include "pdf/pdf_export.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"

#include "../render/picture_samples.h"
#include "pdf_export_fixtures.h"
#include "run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera {
namespace {

base::Bytes text_bytes(std::string_view text) { return base::make_bytes({text.begin(), text.end()}); }

const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                       "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                       "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

std::string run(std::string_view text, std::string_view props = {})
{
    return "<w:r><w:rPr>" + std::string(props) + "</w:rPr><w:t xml:space=\"preserve\">" + std::string(text) +
           "</w:t></w:r>";
}

// A square picture anchored at its paragraph, behind the text or in front of it.
std::string anchored_picture(bool behind)
{
    return std::string("<w:r><w:drawing><wp:anchor behindDoc=\"") + (behind ? "1" : "0") +
           "\" distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" locked=\"0\" "
           "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"457200\" cy=\"457200\"/><wp:wrapNone/>"
           "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"The square behind\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
           "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"square\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"rId2\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"457200\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
}

// An English document: a paragraph with a footnote reference, a paragraph with a picture behind
// its text, a right-to-left Arabic paragraph with a German and a French word in it, a paragraph,
// a right-to-left table (its first cell on the right), then a right-to-left section of two columns.
docx::PartTable package()
{
    docx::PartTable parts;
    parts["[Content_Types].xml"] = text_bytes(
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/footnotes.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
        "</Types>");
    parts["_rels/.rels"] = text_bytes(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + kRel + "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    const std::string arabic = "<w:rtl/><w:lang w:val=\"en-US\" w:bidi=\"ar-SA\"/>";
    parts["word/document.xml"] = text_bytes(
        "<w:document " + kW + "><w:body>"
        "<w:p>" + run("Opening words", "<w:lang w:val=\"en-US\"/>") +
        "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteReference w:id=\"1\"/></w:r>" +
        run(" and more.", "<w:lang w:val=\"en-US\"/>") + "</w:p>"
        "<w:p>" + anchored_picture(true) + run("Words over the square.", "<w:lang w:val=\"en-US\"/>") + "</w:p>"
        "<w:p><w:pPr><w:bidi/></w:pPr>" + run("الكلمة الأولى ", arabic) + run("alpha", "<w:lang w:val=\"de-DE\"/>") +
        run(" ثم ", arabic) + run("beta", "<w:lang w:val=\"fr-FR\"/>") + run(" انتهى", arabic) + "</w:p>"
        "<w:p>" + run("Closing words.", "<w:lang w:val=\"en-US\"/>") + "</w:p>"
        "<w:tbl><w:tblPr><w:bidiVisual/><w:tblW w:w=\"4000\" w:type=\"dxa\"/></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>"
        "<w:tc><w:p><w:pPr><w:bidi/></w:pPr>" + run("cell one") + "</w:p></w:tc>"
        "<w:tc><w:p><w:pPr><w:bidi/></w:pPr>" + run("cell two") + "</w:p></w:tc></w:tr></w:tbl>"
        "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:pPr></w:p>"
        "<w:p><w:pPr><w:bidi/></w:pPr>" + run("column one") + "</w:p>"
        "<w:p><w:r><w:br w:type=\"column\"/></w:r>" + run("second column", "<w:lang w:val=\"en-US\"/>") + "</w:p>"
        "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:cols w:num=\"2\" w:space=\"720\"/>"
        "<w:bidi/></w:sectPr></w:body></w:document>");
    parts["word/_rels/document.xml.rels"] = text_bytes(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" + kRel + "footnotes\" Target=\"footnotes.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + kRel + "image\" Target=\"media/image1.png\"/></Relationships>");
    parts["word/footnotes.xml"] = text_bytes(
        "<w:footnotes " + kW + ">"
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p>"
        "</w:footnote><w:footnote w:id=\"1\"><w:p>" + run("The note itself.", "<w:lang w:val=\"en-US\"/>") +
        "</w:p></w:footnote></w:footnotes>");
    parts["word/media/image1.png"] = base::make_bytes(render::samples::png_of(render::samples::halves(8, 8)));
    return parts;
}

// Where each text first shows in the tree; npos when it does not.
std::vector<std::size_t> places(const std::string& tree, const std::vector<std::string>& texts)
{
    std::vector<std::size_t> out;
    for (const auto& text : texts)
        out.push_back(tree.find(text));
    return out;
}

TEST(ReadingOrder, FiguresBehindTextNotesAndRightToLeftRunsFollowTheText)
{
    auto document = docx::read_document_parts(package());
    ASSERT_TRUE(document) << document.error().message();
    const std::string path = pdf_export_fixtures::tagged_pdf_file(*document, "reading_order.pdf");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(pdf::tools::run_tool({"qpdf", "--check", path}).status, 0);
    EXPECT_NE(pdf::tools::run_tool({"pdfinfo", path}).out.find("Tagged:          yes"), std::string::npos);

    const std::string tree = pdf::tools::run_tool({"pdfinfo", "-struct-text", path}).out;
    const auto at = places(tree, {"Opening words", "The note itself.", "Words over the square.", "Figure",
                                  "alpha", "beta", "Closing words.",
                                  "cell one", "cell two", "column one", "second column"});
    for (std::size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(at[i], std::string::npos) << tree;
        if (i > 0) {
            EXPECT_LT(at[i - 1], at[i]) << tree;
        }
    }
    // The figure keeps its alternative text after the tree is put in order.
    EXPECT_NE(pdf::tools::run_tool({"qpdf", "--json", "--json-key=qpdf", path}).out.find("The square behind"),
              std::string::npos);
    // The words in the Arabic line keep their own languages.
    const std::string json = pdf::tools::run_tool({"qpdf", "--json", "--json-key=qpdf", path}).out;
    const std::size_t de = json.find("\"u:de-DE\""), fr = json.find("\"u:fr-FR\"");
    EXPECT_NE(de, std::string::npos);
    EXPECT_NE(fr, std::string::npos);
    std::filesystem::remove(path);
}

}
}
