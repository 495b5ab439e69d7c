/*
 * Checks the XML that paragraphs turn into when written: text cut into pieces, links, tracked
 * changes and moves, and drop caps. Each test builds a small document in memory, writes it with
 * body_xml or write_story, and compares literal markup, so a change of attribute order or spacing
 * fails here too. Where a document has to be looked at as a package, as with links, the test takes
 * single parts out of the written list by name.
 */
#include "write_docx_fixtures.h"

#include "docx/write/write_docx.h"

#include "docx/package/package.h"
#include "docx/read/read_docx.h"
#include "docx/write/write_context.h"
#include "docx/write/write_rels.h"
#include "docx/xml.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace calvera::docx {
namespace {

using namespace write_docx_fixtures;

TEST(WriteParagraph, CutsRunsIntoPiecesAndJoinsEqualRuns)
{
    CharProps bold;
    bold.bold = true;
    struct Case {
        const char* name;
        doc::Paragraph paragraph;
        const char* expected;
    };
    // Tab, page break (0x0C), column break (0x0E) and newline each become an element inside the
    // same run, between the text pieces. Two equal bold runs share one w:r but keep a w:t each.
    // The object character U+FFFC with no object behind it writes nothing, yet still cuts "abcd"
    // into "ab" and "cd". Its literal is split before "cd" because the hex escape would otherwise
    // swallow those letters.
    const Case cases[] = {
        {"tab", para("a\tb"),
         "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t></w:r></w:p>"},
        {"equal runs", para_runs({{"a", bold}, {"b", bold}}),
         "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">a</w:t><w:t xml:space=\"preserve\">b</w:t>"
         "</w:r></w:p>"},
        {"breaks", para("a\x0C\x0E\n"),
         "<w:p><w:r><w:t xml:space=\"preserve\">a</w:t><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:br/>"
         "</w:r></w:p>"},
        {"object without object", para_runs({{"ab\xEF\xBF\xBC" "cd", {}}}),
         "<w:p><w:r><w:t xml:space=\"preserve\">ab</w:t><w:t xml:space=\"preserve\">cd</w:t></w:r></w:p>"},
        {"empty", para(""), "<w:p></w:p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body_xml(doc_with({c.paragraph})), c.expected);
    }
}

TEST(WriteParagraph, WrapsLinksAndSharesTheirRelationship)
{
    CharProps web;
    web.link = "https://example.org/";
    CharProps anchor;
    anchor.link = "#intro";
    // The plain run "b" parts the two web runs, so the address is needed by two separate links,
    // which is what puts the sharing to the test.
    const doc::Document d = doc_with({para_runs({{"a", web}, {"b", {}}, {"c", web}, {"d", anchor}})});
    const DocxParts parts = write_story(d).value();
    const std::string xml = part_text(parts, "word/document.xml");
    EXPECT_NE(xml.find("<w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:r><w:t"), std::string::npos)
        << "links open with their relationship";
    // A target starting with '#' becomes a w:anchor without the '#', and needs no relationship id.
    EXPECT_NE(xml.find("<w:hyperlink w:anchor=\"intro\" w:history=\"1\">"), std::string::npos);
    const std::string rels = part_text(parts, "word/_rels/document.xml.rels");
    // A second relationship for the same address would make the first and last positions differ.
    EXPECT_EQ(rels.find("https://example.org/"), rels.rfind("https://example.org/"));
    EXPECT_NE(rels.find("TargetMode=\"External\""), std::string::npos);
}

TEST(WriteParagraph, WritesRevisionsAndMoves)
{
    doc::Document d = doc_with({});
    // Runs name these entries by index: 0 is Ann's deletion, 1 an insertion with neither author
    // nor date, 2 Bo's deletion carrying the move name "m1".
    d.revisions.make_mut() = {{doc::RevisionKind::Delete, "Ann", "2024-01-01T00:00:00Z", {}},
                              {doc::RevisionKind::Insert, "", "", {}},
                              {doc::RevisionKind::Delete, "Bo", "", base::OptStr("m1")}};
    CharProps del;
    del.del = 0;
    // Text that one revision inserted and another deleted: the deletion is written nested inside
    // the insertion.
    CharProps both;
    both.ins = 1;
    both.del = 0;
    CharProps moved;
    moved.del = 2;
    d.body.push_back(doc::share_block(para_runs({{"x", del}, {"y", both}})));
    d.body.push_back(doc::share_block(para_runs({{"m", moved}, {"p", {}}})));
    // The w:id values count the elements written, not the revisions: Ann's entry 0 appears as 1
    // and again as 3. An empty author is written as "Unknown", and an empty date leaves the
    // attribute out. For the move, the start and end of the range share id 4 while the w:moveFrom
    // between them takes 5, and its text stays in w:t instead of w:delText.
    EXPECT_EQ(body_xml(d),
              "<w:p><w:del w:id=\"1\" w:author=\"Ann\" w:date=\"2024-01-01T00:00:00Z\"><w:r>"
              "<w:delText xml:space=\"preserve\">x</w:delText></w:r></w:del>"
              "<w:ins w:id=\"2\" w:author=\"Unknown\"><w:del w:id=\"3\" w:author=\"Ann\" "
              "w:date=\"2024-01-01T00:00:00Z\"><w:r><w:delText xml:space=\"preserve\">y</w:delText></w:r></w:del>"
              "</w:ins></w:p>"
              "<w:p><w:moveFromRangeStart w:id=\"4\" w:name=\"m1\" w:author=\"Bo\"/><w:moveFrom w:id=\"5\" "
              "w:author=\"Bo\"><w:r><w:t xml:space=\"preserve\">m</w:t></w:r></w:moveFrom>"
              "<w:moveFromRangeEnd w:id=\"4\"/><w:r><w:t xml:space=\"preserve\">p</w:t></w:r></w:p>");
    // The same document is written again, so any difference comes from these two settings: one
    // replaces the names with "Author", the other drops the dates.
    d.settings.make_mut().removePersonalInfo = true;
    d.settings.make_mut().removeDateTime = true;
    const std::string anonymous = body_xml(d);
    EXPECT_EQ(anonymous.find("Ann"), std::string::npos);
    EXPECT_EQ(anonymous.find("w:date"), std::string::npos);
    EXPECT_NE(anonymous.find("w:author=\"Author\""), std::string::npos);
}

TEST(WriteParagraph, SplitsADropCapAndKeepsTheSectionOnTheTail)
{
    doc::Paragraph p = para("Once");
    p.edit().props().dropCap = 3;
    p.edit().section() = doc::SectionProps{};
    const std::string xml = body_xml(doc_with({std::move(p), para("end")}));
    // "Once" is cut into a framed paragraph holding "O" and a second one holding "nce"; position 0
    // means the framed letter opens the body.
    EXPECT_EQ(xml.find("<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\""), 0u);
    const std::size_t tail = xml.find("</w:p><w:p>");
    ASSERT_NE(tail, std::string::npos);
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">O</w:t>"), std::string::npos);
    // Searching from the tail proves that the section mark comes after the letter's paragraph. On
    // the letter itself it would end the section between "O" and "nce".
    EXPECT_NE(xml.find("<w:pPr><w:sectPr>", tail), std::string::npos);
    EXPECT_NE(xml.find("nce"), std::string::npos);
}

}  // namespace
}
