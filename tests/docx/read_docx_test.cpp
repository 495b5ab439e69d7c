/*
 * Checks reading from both ends: which error comes back when the bytes cannot be opened as a Word
 * document, and what text, runs, links, inline objects and page size the body yields when they
 * can. The failure cases call read_docx directly because they need its error, while the others go
 * through test::read_package_ok and use the document it returns. Body fragments are mostly wrapped
 * by make_docx; where the package layout itself matters, the archive is built entry by entry.
 */
#include "read_docx_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "docx/package/encryption.h"
#include "docx/read/read_docx.h"
#include "read_fixture.h"
#include "test_package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace read_docx_fixtures;

TEST(ReadDocx, OpeningErrors)
{
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string message;
    };
    auto glossary = test::make_zip({{"word/document.xml", part_xml("w:glossaryDocument", "")}});
    auto no_main = test::make_zip({{"[Content_Types].xml", "<Types/>"}});
    auto broken = test::make_zip({{"word/document.xml", "<w:document"}});
    std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    // The encrypted package wraps no_main, which by itself fails with a missing part. Getting the
    // password message instead shows that protection is reported without looking for the main part
    // inside.
    const Case cases[] = {
        {"glossary root", glossary, "not a Word document: root element is w:glossaryDocument"},
        {"no main part", no_main, "missing part: word/document.xml"},
        {"encrypted", encrypt_package(no_main, "pw", 1000).value(), "this document is protected with a password"},
        // Without the password the descriptor is still read, so a damaged one says so.
        {"encrypted, damaged descriptor", test::make_compound_file({"EncryptionInfo", "EncryptedPackage"}),
         "malformed XML: no root element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_docx(c.bytes);
        ASSERT_FALSE(doc);
        EXPECT_EQ(doc.error().message(), c.message);
    }
    // For these two just the kind of error is pinned, which separates a good archive with broken
    // XML from bytes that are no archive at all.
    auto bad_xml = read_docx(broken);
    ASSERT_FALSE(bad_xml);
    EXPECT_EQ(bad_xml.error().kind(), DocxErrorKind::Xml);
    auto not_zip = read_docx(text);
    ASSERT_FALSE(not_zip);
    EXPECT_EQ(not_zip.error().kind(), DocxErrorKind::Zip);
}

TEST(ReadDocx, FindsTheMainPart)
{
    struct Case {
        std::string name;
        std::vector<test::ZipEntry> entries;
    };
    std::string doc_xml = document_xml("<w:p><w:r><w:t>found</w:t></w:r></w:p>");
    // A relationship decides the main part's name if it points inside the package. Without one, or
    // with an external one, the lookup falls back to word/document.xml, and the last entry shows
    // that case is ignored.
    const Case cases[] = {
        {"no package relationships", {{"word/document.xml", doc_xml}}},
        {"relationship to another name", {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                           "<Relationship Id=\"r\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"/main/doc.xml\"/></Relationships>"},
                                          {"main/doc.xml", doc_xml}}},
        {"external relationship falls back", {{"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                               "<Relationship Id=\"r\" Type=\"" + std::string(kRel) + "officeDocument\" Target=\"http://x/y.xml\" TargetMode=\"External\"/></Relationships>"},
                                              {"word/document.xml", doc_xml}}},
        {"capitalised name", {{"Word/Document.xml", doc_xml}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(test::make_zip(c.entries));
        EXPECT_EQ(para(doc.body, 0).text(), "found");
        // None of these packages has a settings part, so 12 is the compatibility mode assumed when
        // the file gives none.
        EXPECT_EQ(doc.settings->compatMode, 12u);
    }
}

TEST(ReadDocx, RunsAndSpecialCharacters)
{
    struct Case {
        std::string name;
        std::string runs;
        std::string text;
    };
    // Tabs and breaks become single control characters, a page break 0x0C and a column break 0x0E.
    // U+FFFC is removed from text because the model uses it to mark inline objects. Of the three
    // symbols U+F04A stays, while the control character 1F and the lone surrogate D800 are
    // dropped. The block-level deletion case closes the wrapper's paragraph and opens another, so
    // that w:del lies between two paragraphs.
    const Case cases[] = {
        {"tab and breaks", "<w:r><w:t>a</w:t><w:tab/><w:br/><w:br w:type=\"page\"/><w:br w:type=\"column\"/><w:cr/></w:r>",
         "a\t\n\x0C\x0E\n"},
        {"hyphens", "<w:r><w:softHyphen/><w:noBreakHyphen/></w:r>", "\xC2\xAD\xE2\x80\x91"},
        {"line feed and object char in text", "<w:r><w:t>a\nb\xEF\xBF\xBC</w:t></w:r>", "a b"},
        {"symbol", "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:sym w:char=\"1F\"/><w:sym w:char=\"D800\"/></w:r>",
         "\xEF\x81\x8A"},
        {"deleted text stays", "<w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>gone</w:delText></w:r></w:del>", "gone"},
        {"block-level deletion is absent", "</w:p><w:del><w:p><w:r><w:t>x</w:t></w:r></w:p></w:del><w:p>", ""},
        {"arabic", "<w:r><w:rPr><w:rtl/></w:rPr><w:t>مرحبا بالعالم</w:t></w:r>", "مرحبا بالعالم"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = test::read_package_ok(make_docx("<w:p>" + c.runs + "</w:p>"));
        EXPECT_EQ(para(doc.body, 0).text(), c.text);
    }
}

TEST(ReadDocx, RunPropertiesAndHyperlinks)
{
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r><w:r><w:t xml:space=\"preserve\"> plain</w:t></w:r>"
        "<w:hyperlink w:anchor=\"_Toc1\"><w:r><w:t>toc</w:t></w:r></w:hyperlink>"
        "<w:hyperlink r:id=\"rId1\" w:anchor=\"x\"><w:r><w:t>web</w:t></w:r><w:br/></w:hyperlink></w:p>",
        {{"hyperlink", " files/a.htm ", "", "", true}}));
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "bold plaintocweb\n");
    // Five pieces of text give four runs: the w:br stands directly in the hyperlink, outside a
    // run, and its newline joins the "web" run, making that 3 + 1 = 4 long.
    ASSERT_EQ(p.runs().size(), 4u);
    EXPECT_EQ(p.runs()[0].len, 4u);
    EXPECT_EQ(p.runs()[0].props->bold, true);
    EXPECT_FALSE(p.runs()[1].props->bold);
    EXPECT_EQ(p.runs()[2].props->link, "#_Toc1");
    // The relationship target is trimmed, then the anchor is appended after a #.
    EXPECT_EQ(p.runs()[3].props->link, "files/a.htm#x");
    EXPECT_EQ(p.runs()[3].len, 4u);
}

TEST(ReadDocx, LongBodyReadsAsOneAcrossItsSlices)
{
    constexpr std::size_t kParagraphs = 9000;
    constexpr std::size_t kMarkerAt = 4095;  // the last element of the first slice
    std::string body;
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        // The bookmark is a body element of its own. After paragraphs 0 to 4094 it has index 4095,
        // and the paragraph that follows opens the next slice, so the bookmark has to be carried
        // across the boundary.
        if (i == kMarkerAt)
            body += "<w:bookmarkStart w:id=\"0\" w:name=\"edge\"/>";
        body += "<w:p><w:r><w:t>" + std::to_string(i) + "</w:t></w:r></w:p>";
    }
    body += "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\"/></w:sectPr>";
    const auto doc = test::read_package_ok(make_docx(body));
    ASSERT_EQ(doc.body.size(), kParagraphs);
    for (std::size_t i = 0; i < kParagraphs; ++i) {
        // The carried bookmark shows up as U+FFFC at the start of the next paragraph's text.
        const std::string expected = (i == kMarkerAt ? "\xEF\xBF\xBC" : "") + std::to_string(i);
        ASSERT_EQ(para(doc.body, i).text(), expected) << "paragraph " << i;
    }
    EXPECT_EQ(para(doc.body, kMarkerAt).objects()[0], (IO{IO::BookmarkStart{"edge"}}));
    EXPECT_NEAR(doc.lastSection.pageW, 841.9f, 0.01);
}

TEST(ReadDocx, DropCapFoldsIntoItsParagraph)
{
    // A drop cap is stored as a framed paragraph of its own. The reader joins it to the next one:
    // the texts run together, the line count 2 becomes dropCap, and the alignment comes from the
    // second paragraph.
    auto doc = test::read_package_ok(make_docx(
        "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"2\"/></w:pPr><w:r><w:t>Dr</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>op cap</w:t></w:r></w:p>"));
    ASSERT_EQ(doc.body.size(), 1u);
    const auto& p = para(doc.body, 0);
    EXPECT_EQ(p.text(), "Drop cap");
    EXPECT_EQ(p.props().dropCap, 2);
    EXPECT_EQ(p.props().align, doc::ParaAlign::Center);
}

}  // namespace
}
