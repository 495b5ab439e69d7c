/*
 * Feeds small pieces of section markup through the complete reader and checks the section
 * properties that come out: fallbacks, limits, unit conversion and links to header and footer
 * parts. The property tests place elements in a body with last_section and compare fields, often
 * against rows of a case table. Lengths are twentieths of a point in the markup and points in the
 * model, so 360 becomes 18. The header and footer tests build whole packages, because their
 * results depend on relationships.
 */
#include "read_fixture.h"

#include "doc/paragraph.h"
#include "docx/read/read_docx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

// A failed read is recorded with the reader's message and an empty document is returned, so the
// caller carries on with defaults. An ASSERT macro would not compile here, since it returns
// without a value.
doc::Document read_ok(std::string_view body, const std::vector<test::Related>& related = {})
{
    auto doc = read_docx(test::make_word_package(body, related));
    EXPECT_TRUE(doc) << (doc ? "" : doc.error().message());
    return doc ? std::move(*doc) : doc::Document{};
}

// The section element closes the body after an empty paragraph, which makes it the document's last
// section and not one held by a paragraph.
doc::SectionProps last_section(std::string_view sect_children)
{
    return read_ok("<w:p/><w:sectPr>" + std::string(sect_children) + "</w:sectPr>").lastSection;
}

TEST(ReadSection, DocumentGrid)
{
    struct Case {
        std::string element;
        doc::DocGrid expected;
    };
    // A pitch of 312 gives 15.6 points. A missing, zero or negative pitch falls back to 18, and
    // 99999 is capped at 1584. Character space is not converted: it is capped at 6488064, and
    // unreadable text counts as 0. Type words are case-sensitive, so "Lines" gives Default.
    const Case cases[] = {
        {"<w:docGrid/>", {doc::DocGridType::Default, 18, 0}},
        {"<w:docGrid w:type=\"lines\" w:linePitch=\"360\"/>", {doc::DocGridType::Lines, 18, 0}},
        {"<w:docGrid w:type=\"linesAndChars\" w:linePitch=\"312\" w:charSpace=\"-2048\"/>",
         {doc::DocGridType::LinesAndChars, 15.6f, -2048}},
        {"<w:docGrid w:type=\"snapToChars\" w:linePitch=\"0\" w:charSpace=\"99999999\"/>",
         {doc::DocGridType::SnapToChars, 18, 6488064}},
        {"<w:docGrid w:type=\"Lines\" w:linePitch=\"99999\"/>", {doc::DocGridType::Default, 1584, 0}},
        {"<w:docGrid w:linePitch=\"-20\" w:charSpace=\"x\"/>", {doc::DocGridType::Default, 18, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto s = last_section(c.element);
        ASSERT_TRUE(s.docGrid);
        EXPECT_EQ(s.docGrid->type, c.expected.type);
        EXPECT_FLOAT_EQ(s.docGrid->linePitch, c.expected.linePitch);
        EXPECT_EQ(s.docGrid->charSpace, c.expected.charSpace);
    }
    // No element leaves the optional empty, unlike a bare element, which yields a grid of
    // defaults.
    EXPECT_FALSE(last_section("").docGrid);
}

TEST(ReadSection, LineNumbering)
{
    struct Case {
        std::string element;
        doc::LineNumbers expected;
    };
    // The model's start is one above the number in the file: 0 gives 1, 9 gives 10, and 99999 is
    // cut to 32767 and so gives 32768. A negative or missing start counts as 0. The counting step
    // is held between 1 and 100, and a negative distance becomes 0.
    const Case cases[] = {
        {"<w:lnNumType/>", {1, 1, 0, doc::LineNumberRestart::Page}},
        {"<w:lnNumType w:countBy=\"5\" w:start=\"0\" w:distance=\"360\" w:restart=\"newSection\"/>",
         {5, 1, 18, doc::LineNumberRestart::Section}},
        {"<w:lnNumType w:countBy=\"0\" w:start=\"9\" w:restart=\"continuous\"/>", {1, 10, 0, doc::LineNumberRestart::Continuous}},
        {"<w:lnNumType w:countBy=\"500\" w:start=\"99999\" w:distance=\"-100\" w:restart=\"newPage\"/>",
         {100, 32768, 0, doc::LineNumberRestart::Page}},
        {"<w:lnNumType w:countBy=\"two\" w:start=\"-3\"/>", {1, 1, 0, doc::LineNumberRestart::Page}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto s = last_section(c.element);
        ASSERT_TRUE(s.lineNumbers);
        EXPECT_EQ(*s.lineNumbers, c.expected);
    }
    EXPECT_FALSE(last_section("").lineNumbers);
}

TEST(ReadSection, PageSizeAndMargins)
{
    struct Case {
        std::string element;
        float pageW, pageH;
        bool landscape;
        float top, left;
    };
    // A width of 100 is only 5 points and gives way to the default 612, while 2000 by 1000 is kept
    // as 100 by 50. Without orient, a page wider than it is high is landscape; a given orient wins
    // over the shape and does not swap the sides. A margin is capped at the longer side: a top of
    // 5000 is 250 points and becomes 100 on the last page.
    const Case cases[] = {
        {"<w:pgSz w:w=\"100\" w:h=\"15840\"/>", 612, 792, false, 72, 72},
        {"<w:pgSz w:w=\"15840\" w:h=\"12240\"/>", 792, 612, true, 72, 72},
        {"<w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"portrait\"/>", 792, 612, false, 72, 72},
        {"<w:pgSz w:w=\"12240\" w:h=\"15840\" w:orient=\"landscape\"/>", 612, 792, true, 72, 72},
        {"<w:pgMar w:top=\"-1440\" w:left=\"400000\"/>", 612, 792, false, 72, 792},
        {"<w:pgSz w:w=\"2000\" w:h=\"1000\"/><w:pgMar w:top=\"5000\"/>", 100, 50, true, 100, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto s = last_section(c.element);
        EXPECT_FLOAT_EQ(s.pageW, c.pageW);
        EXPECT_FLOAT_EQ(s.pageH, c.pageH);
        EXPECT_EQ(s.landscape, c.landscape);
        EXPECT_FLOAT_EQ(s.marginTop, c.top);
        EXPECT_FLOAT_EQ(s.marginLeft, c.left);
    }
}

TEST(ReadSection, Columns)
{
    struct Case {
        std::string element;
        std::uint32_t count;
        float space;
        bool separator;
        std::size_t widths;
    };
    // The count is held between 1 and 45, and the gap defaults to 36 points. With equalWidth off
    // the col children decide, so three of them give 3 although num says 7. With it on they are
    // ignored and no widths are stored.
    const Case cases[] = {
        {"<w:cols w:num=\"0\"/>", 1, 36, false, 0},
        {"<w:cols w:num=\"99\" w:space=\"-10\"/>", 45, 0, false, 0},
        {"<w:cols w:num=\"2\" w:sep=\"on\" w:space=\"720\"/>", 2, 36, true, 0},
        {"<w:cols w:num=\"2\" w:sep=\"off\"/>", 2, 36, false, 0},
        {"<w:cols w:num=\"7\" w:equalWidth=\"0\"><w:col w:w=\"2000\" w:space=\"100\"/><w:col w:w=\"-5\"/><w:col/></w:cols>", 3, 36,
         false, 3},
        {"<w:cols w:num=\"2\" w:equalWidth=\"1\"><w:col w:w=\"2000\"/><w:col w:w=\"3000\"/><w:col/></w:cols>", 2, 36, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        auto s = last_section(c.element);
        EXPECT_EQ(s.columns.count, c.count);
        EXPECT_FLOAT_EQ(s.columns.space, c.space);
        EXPECT_EQ(s.columns.separator, c.separator);
        EXPECT_EQ(s.columns.widths.size(), c.widths);
    }
    // Each pair is a column's width and space in points. A negative width becomes 0 and does not
    // drop the column, and a missing space is 0.
    auto widths = last_section("<w:cols w:equalWidth=\"false\"><w:col w:w=\"2000\" w:space=\"100\"/><w:col w:w=\"-5\"/></w:cols>")
                      .columns.widths;
    EXPECT_EQ(widths, (std::vector<std::pair<float, float>>{{100, 5}, {0, 0}}));
}

TEST(ReadSection, PageNumbersBordersAndDirection)
{
    // pageNumSet is true only for the element without attributes; a format or a start turns it
    // off. A start of 0 is a real value and must not be taken for an absent one.
    auto empty = last_section("<w:pgNumType/>");
    EXPECT_TRUE(empty.pageNumSet);
    EXPECT_FALSE(empty.pageNumStart);
    auto roman = last_section("<w:pgNumType w:fmt=\"upperRoman\"/>");
    EXPECT_FALSE(roman.pageNumSet);
    EXPECT_EQ(roman.pageNumFormat, doc::NumFormat::UpperRoman);
    auto start = last_section("<w:pgNumType w:start=\"0\"/>");
    EXPECT_EQ(start.pageNumStart, 0u);
    EXPECT_FALSE(start.pageNumSet);

    auto borders = last_section("<w:pgBorders w:offsetFrom=\"page\" w:display=\"notFirstPage\" w:zOrder=\"back\">"
                                "<w:top w:val=\"single\" w:sz=\"4\"/></w:pgBorders>");
    EXPECT_EQ(borders.pgOffsetFrom, doc::PageBorderOffset::Page);
    EXPECT_EQ(borders.pgDisplay, doc::PageBorderDisplay::NotFirstPage);
    EXPECT_EQ(borders.pgZOrder, doc::PageBorderZOrder::Back);
    EXPECT_TRUE(borders.pageBorders);
    auto first = last_section("<w:pgBorders w:display=\"firstPage\"/>");
    EXPECT_EQ(first.pgDisplay, doc::PageBorderDisplay::FirstPage);
    EXPECT_EQ(first.pgZOrder, doc::PageBorderZOrder::Front);

    // The flag follows the same pattern: it is raised for lrTb, but not for a vertical word, where
    // the direction itself already differs from Horizontal.
    EXPECT_TRUE(last_section("<w:textDirection w:val=\"lrTb\"/>").textDirectionSet);
    auto vertical = last_section("<w:textDirection w:val=\"tbRl\"/>");
    EXPECT_FALSE(vertical.textDirectionSet);
    EXPECT_NE(vertical.textDirection, doc::TextDirection::Horizontal);
}

TEST(ReadSection, NoteProperties)
{
    // An unknown position leaves pos empty, whereas an unknown number format becomes Decimal and a
    // start of 0 is raised to 1. The valid endnote values come through unchanged.
    auto s = last_section("<w:footnotePr><w:pos w:val=\"somewhere\"/><w:numFmt w:val=\"noSuchFormat\"/>"
                          "<w:numStart w:val=\"0\"/></w:footnotePr>"
                          "<w:endnotePr><w:numFmt w:val=\"upperLetter\"/><w:numStart w:val=\"5\"/>"
                          "<w:numRestart w:val=\"eachSect\"/></w:endnotePr>");
    EXPECT_FALSE(s.footnotePr.pos);
    EXPECT_EQ(s.footnotePr.numFmt, doc::NumFormat::Decimal);
    EXPECT_EQ(s.footnotePr.numStart, 1u);
    EXPECT_EQ(s.endnotePr.numFmt, doc::NumFormat::UpperLetter);
    EXPECT_EQ(s.endnotePr.numStart, 5u);
    EXPECT_EQ(s.endnotePr.numRestart, doc::NoteRestart::EachSect);
}

TEST(ReadSection, HeaderPartsAreReadOnce)
{
    // The header's own relationships map rId1 back to header1.xml, so its inner section refers to
    // the header being read. Unless the reader recognises a part it has already begun, this would
    // recurse without end.
    const std::string self_referencing = test::word_part(
        "w:hdr", "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr></w:pPr>"
                 "<w:r><w:t>head</w:t></w:r></w:p>");
    const std::string header_rels = test::relationships_xml({{"header", "header1.xml"}});
    std::vector<test::ZipEntry> extra = {{"word/_rels/header1.xml.rels", header_rels}};
    // Ids follow the order of the list: rId1 and rId2 both name header1.xml, rId3 names a footer
    // without content, and rId4 an external target. The second header entry needs no content
    // because the first supplies it.
    auto bytes = test::make_word_package(
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"even\" r:id=\"rId1\"/></w:sectPr></w:pPr></w:p>"
        "<w:sectPr><w:headerReference r:id=\"rId2\"/><w:footerReference w:type=\"first\" r:id=\"rId3\"/>"
        "<w:footerReference r:id=\"rId4\"/></w:sectPr>",
        {{"header", "header1.xml", self_referencing},
         {"header", "header1.xml"},
         {"footer", "missing.xml"},
         {"footer", "http://example.com/f.xml", "", true}},
        {}, extra);
    auto doc = read_docx(bytes);
    ASSERT_TRUE(doc) << doc.error().message();
    const auto* first = doc->body[0]->paragraph();
    ASSERT_TRUE(first && first->section());
    const auto even = first->section()->headers.even;
    ASSERT_TRUE(even);
    // Two relationships to one part must give one part id. The two parts are the header and the
    // missing footer; the external target adds none.
    EXPECT_EQ(doc->lastSection.headers.primary, even);
    EXPECT_EQ(doc->parts->size(), 2u);
    EXPECT_FALSE(doc->lastSection.titlePage);
    ASSERT_TRUE(doc->lastSection.footers.first);
    EXPECT_FALSE(doc->lastSection.footers.primary);
    // A footer whose content is missing still gets a part of the right kind, so the reference to
    // it survives.
    const doc::Part* missing = doc->parts->get(*doc->lastSection.footers.first);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->kind, doc::PartKind::Footer);
    const doc::Part* header = doc->parts->get(*even);
    ASSERT_NE(header, nullptr);
    const auto* inner = header->blocks[0]->paragraph();
    ASSERT_TRUE(inner && inner->section());
    EXPECT_EQ(inner->section()->headers.primary, even);
}

}
}

namespace calvera::docx {

// A header or footer part is let go of once parsed only when nothing else names it: one that a
// relationship of a kind the model does not hold also names is still kept for saving.
TEST(ReadSection, StoryPartNamedTwiceStaysInThePackage)
{
    struct Case {
        std::string_view kind;
        std::string_view root;
        bool alsoNamed;
    };
    const Case cases[] = {
        {"header", "w:hdr", false},
        {"header", "w:hdr", true},
        {"footer", "w:ftr", false},
        {"footer", "w:ftr", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.alsoNamed ? " named twice" : " named once"));
        const std::string part = std::string(c.kind) + "1.xml";
        std::vector<test::Related> related = {
            {std::string(c.kind), part, test::word_part(c.root, "<w:p><w:r><w:t>story</w:t></w:r></w:p>")}};
        // This relationship is added after the story's own, so that the story keeps rId1, the id
        // the section refers to.
        if (c.alsoNamed)
            related.push_back({"", part, "", false, "http://example.com/relationships/extra"});
        const std::string reference = c.kind == "header" ? "headerReference" : "footerReference";
        auto doc = read_docx(test::make_word_package("<w:sectPr><w:" + reference + " r:id=\"rId1\"/></w:sectPr>",
                                                     related));
        ASSERT_TRUE(doc) << doc.error().message();
        const auto story = c.kind == "header" ? doc->lastSection.headers.primary : doc->lastSection.footers.primary;
        ASSERT_TRUE(story);
        const doc::Part* read = doc->parts->get(*story);
        ASSERT_TRUE(read && !read->blocks.empty() && read->blocks[0]->paragraph());
        EXPECT_EQ(read->blocks[0]->paragraph()->text(), "story");
        EXPECT_EQ(doc->passthrough->contains("word/" + part), c.alsoNamed);
    }
}

}
