/*
 * Checks how fields, bookmarks and text boxes are read into the inline objects of a paragraph. In
 * these tests an object stands in the text as one U+FFFC, so text() and objects() are compared
 * together: the first shows where an object landed, the second what it holds. Field markup is
 * spread over runs and sometimes over paragraphs, and the cases pin down which paragraph receives
 * the object and which text stays visible. The text of a box is kept apart, as a part in doc.parts
 * that the shape refers to by id.
 */
#include "read_docx_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "docx/read/read_docx.h"
#include "read_fixture.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace read_docx_fixtures;

TEST(ReadDocx, ComplexFields)
{
    struct Case {
        std::string name;
        std::string body;
        std::string text;  // with U+FFFC for objects
        std::vector<IO> objects;
    };
    // The expected form of a field folded into one object; only the instruction and the result
    // differ between the cases.
    auto field = [](std::string instr, std::string result) {
        return IO{IO::Field{std::move(instr), std::move(result), false, false, false, {}}};
    };
    // A folded field has its instruction trimmed and its result moved into the object. A field
    // nested in an instruction adds its result, not its own instruction: "IF ", "Smith" and " = x"
    // give "IF Smith = x". TOC and BIBLIOGRAPHY get a FieldStart instead, and their entries stay
    // as ordinary text. An end without a begin is ignored, and a break or tab inside an
    // instruction leaves no trace. Some literals are split after \xBC because a following e or D
    // would count as a hex digit.
    const Case cases[] = {
        {"page field with result",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC", {field("PAGE", "3")}},
        {"nested field in instruction",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>IF </w:instrText><w:fldChar w:fldCharType=\"begin\"/>"
         "<w:instrText>MERGEFIELD name</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:t>Smith</w:t>"
         "<w:fldChar w:fldCharType=\"end\"/><w:instrText> = x</w:instrText><w:fldChar w:fldCharType=\"separate\"/>"
         "<w:t>r</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC", {field("IF Smith = x", "r")}},
        {"table of contents stays live",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>TOC \\o</w:instrText><w:fldChar w:fldCharType=\"separate\"/>"
         "<w:t>entry</w:t></w:r></w:p><w:p><w:r><w:t>more</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC" "entry", {IO{IO::FieldStart{"TOC \\o", false, false}}}},
        {"bibliography stays live",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText> BIBLIOGRAPHY </w:instrText>"
         "<w:fldChar w:fldCharType=\"separate\"/><w:t>Doe, J.</w:t></w:r></w:p>"
         "<w:p><w:r><w:t>Roe, R.</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         "\xEF\xBF\xBC" "Doe, J.", {IO{IO::FieldStart{"BIBLIOGRAPHY", false, false}}}},
        {"simple field", "<w:p><w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>9</w:t></w:r></w:fldSimple></w:p>",
         "\xEF\xBF\xBC", {field("NUMPAGES", "9")}},
        {"end without begin", "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/><w:t>a</w:t></w:r></w:p>", "a", {}},
        {"break inside instruction", "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText><w:br/><w:tab/>"
         "<w:fldChar w:fldCharType=\"end\"/></w:r></w:p>", "\xEF\xBF\xBC", {field("PAGE", "")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(make_docx(c.body));
        // Only the first paragraph is compared, so the two live fields, which end in the second,
        // are checked here for their start alone.
        const auto& p = para(doc.body, 0);
        EXPECT_EQ(p.text(), c.text);
        EXPECT_EQ(p.objects(), c.objects);
    }
}

TEST(ReadDocx, FieldInstructionAcrossParagraphsHidesTheirMarks)
{
    // The field begins in the first paragraph, carries its instruction on in the second and shows
    // its result in the third. The object lands where the field begins and holds that paragraph's
    // part of the instruction, while the result stays as plain text in the paragraph it was found
    // in.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText>QUOTE one</w:instrText></w:r></w:p>"
        "<w:p><w:r><w:instrText>two</w:instrText></w:r></w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"separate\"/><w:t>res</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
    const auto& first = para(doc.body, 0);
    ASSERT_EQ(first.objects().size(), 1u);
    EXPECT_EQ(std::get<IO::Field>(first.objects()[0].value).instr, "QUOTE one");
    // Paragraphs holding only instruction text have nothing visible: their marks are hidden.
    EXPECT_EQ(first.mark().hidden, true);
    EXPECT_EQ(para(doc.body, 1).mark().hidden, true);
    EXPECT_FALSE(para(doc.body, 2).mark().hidden);
    EXPECT_EQ(para(doc.body, 2).text(), "res");
}

TEST(ReadDocx, Bookmarks)
{
    // The first start stands before any paragraph and has to move into the one that follows. The
    // end with id 42 matches no start, and the last start has an empty name; neither leaves an
    // object, so the paragraph text has just two placeholders around "abc".
    auto doc = test::read_package_ok(make_docx(
        "<w:bookmarkStart w:id=\"0\" w:name=\"top\"/><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>abc</w:t></w:r>"
        "<w:bookmarkEnd w:id=\"0\"/><w:bookmarkEnd w:id=\"42\"/><w:bookmarkStart w:id=\"1\" w:name=\"\"/></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "<w:bookmarkStart w:id=\"2\" w:name=\"tail\"/><w:bookmarkEnd w:id=\"2\"/>"));
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "\xEF\xBF\xBC" "abc" "\xEF\xBF\xBC");
    // Each marker gets a run of its own, and the one in front does not take on the bold of the
    // text beside it.
    ASSERT_EQ(p.runs().size(), 3u);
    EXPECT_FALSE(p.runs()[0].props->bold);
    EXPECT_EQ(p.runs()[1].props->bold, true);
    EXPECT_EQ(p.objects()[0], (IO{IO::BookmarkStart{"top"}}));
    // In the XML an end carries just the id of its start; the object holds the name, found through
    // that id.
    EXPECT_EQ(p.objects()[1], (IO{IO::BookmarkEnd{"top"}}));
    // Markers after the last block, a table, land at the end of its last cell.
    const doc::Table* t = doc.body[1]->table();
    ASSERT_NE(t, nullptr);
    const auto& cell = para(t->rows[0].cells[0].blocks, 0);
    EXPECT_EQ(cell.text(), "cell\xEF\xBF\xBC\xEF\xBF\xBC");
    auto marks = doc::bookmark_list(doc);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[1].name, "tail");
}

// A long body is read in slices that are let go of as they are read: a marker that ends one slice
// still lands in the paragraph that begins the next, every paragraph comes in order, and the final
// section, read after the blocks, is still there.

// The text of a box is a story of its own; the paragraph holding the box shows none of it.
std::string text_box_story_text(const doc::Document& doc, const IO& object)
{
    // Gives the text of the first paragraph in the box's story. An object that is no shape, a
    // shape without a story and an id absent from doc.parts all give "<no story>", so a broken
    // link reads differently from an empty box.
    const auto* shape = std::get_if<IO::Shape>(&object.value);
    if (!shape || !shape->story || !doc.parts->contains(*shape->story))
        return "<no story>";
    const doc::Part& part = doc.parts->find(*shape->story)->second;
    // The first block is taken to be a paragraph, which holds for the boxes built here; a table in
    // first place would give a null pointer.
    return part.blocks.empty() ? std::string() : doc::visible_text(*part.blocks.front()->paragraph());
}

TEST(ReadDocx, TextBoxesReadTheirTextAsAStory)
{
    // This is the older VML form of a text box; the next test covers the DrawingML form. Both must
    // end up as a shape whose story holds the text.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:t>before</w:t><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent>"
        "<w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>"));
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.objects().size(), 1u);
    const auto* shape = std::get_if<IO::Shape>(&p.objects()[0].value);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kind, doc::ShapeKind::TextBox);
    EXPECT_EQ(text_box_story_text(doc, p.objects()[0]), "boxed");
}

TEST(ReadDocx, DrawingTextLeavesOutTheNumbersOfItsMarkup)
{
    // Position offsets, sizes and percentages are text nodes of drawing markup, not words on the page.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
        "<wp:positionH relativeFrom=\"column\"><wp:posOffset>914400</wp:posOffset></wp:positionH>"
        "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>-12700</wp:posOffset></wp:positionV>"
        "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData><wps:wsp "
        "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:txbx><w:txbxContent>"
        "<w:p><w:r><w:t>in the box</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
        "</wps:wsp></a:graphicData></a:graphic><wp14:pctWidth "
        "xmlns:wp14=\"http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing\">40000</wp14:pctWidth>"
        "</wp:anchor></w:drawing></w:r></w:p>"));
    const auto& p = para(doc.body, 0);
    ASSERT_EQ(p.objects().size(), 1u);
    EXPECT_EQ(text_box_story_text(doc, p.objects()[0]), "in the box");
    const auto* shape = std::get_if<IO::Shape>(&p.objects()[0].value);
    ASSERT_NE(shape, nullptr);
    // Offsets are in EMU, 12700 to the point: 914400 / 12700 = 72 and -12700 / 12700 = -1. The
    // negative value shows that the sign survives.
    EXPECT_EQ(shape->placement.x, 72.0f);
    EXPECT_EQ(shape->placement.y, -1.0f);
}

}  // namespace
}
