// The ODT reader on packages zipped in the test: the body.

#include "odt_reader_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using namespace odt_reader_fixtures;

using flow::FlowBlock;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ListKind;
using flow::ParaKind;
using testing::content_xml;
using testing::styles_xml;
using testing::text_package;
using testing::zip_entries;

// Builds a picture that ends after its header: the PNG signature, one IHDR chunk with the given
// size and a zero checksum field, with no image data after it.
std::string png_header(std::uint32_t width, std::uint32_t height)
{
    std::string out = "\x89PNG\r\n\x1A\n";
    // Writes the most significant byte first, as PNG stores numbers: 96 becomes 00 00 00 60 in
    // hex.
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    // The chunk length counts the data alone: 4 bytes of width, 4 of height and the 5 below make
    // 13.
    be32(13);
    out += "IHDR";
    be32(width);
    be32(height);
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after two.
    out += std::string("\x08\x02\x00\x00\x00", 5);
    be32(0);
    return out;
}

// ---- body ----

TEST(odt_body, white_space_and_explicit_spaces)
{
    // Pairs a body with the text of the one paragraph it must produce.
    struct Case {
        const char* body;
        const char* text;
    };
    // White space collapses to one space and is trimmed at the ends of a paragraph, even where it
    // crosses an element border, as in the span case. Explicit spaces are exempt: a count of 3
    // gives three, while 0 and x both fall back to one.
    for (const Case& c : {
             Case{"<text:p>  a   \n b  </text:p>", "a b"},
             Case{"<text:p>a<text:s text:c=\"3\"/>b</text:p>", "a   b"},
             Case{"<text:p>a<text:s text:c=\"0\"/>b<text:s text:c=\"x\"/>c</text:p>", "a b c"},
             Case{"<text:p>a<text:tab/>b<text:line-break/>c</text:p>", "a\tb\nc"},
             Case{"<text:p>a <text:span> b</text:span></text:p>", "a b"},
         }) {
        // Names the failing body, since the cases share one expectation.
        SCOPED_TRACE(c.body);
        EXPECT_EQ(texts(read_body(c.body).blocks), std::vector<std::string>{c.text});
    }
    // The count is capped at 1000, so with a and b the text has 1002 characters instead of 5002.
    const auto many = read_body("<text:p>a<text:s text:c=\"5000\"/>b</text:p>");
    EXPECT_EQ(texts(many.blocks)[0].size(), 1002u);
    // Outside paragraphs, text and space elements are dropped.
    EXPECT_EQ(texts(read_body("<text:list><text:list-item>loose<text:s/><text:tab/></text:list-item></text:list>"
                              "<table:table><table:table-row><table:table-cell>cell<text:tab/></table:table-cell>"
                              "</table:table-row></table:table>")
                        .blocks),
              (std::vector<std::string>{"<table>"}));
}

// Shows how a paragraph gets its kind and level from its element or its style chain, and which
// formatting of that chain reaches the spans.
TEST(odt_body, headings_kinds_and_inherited_formatting)
{
    // A and B name each other as parent, which gives a loop that the style lookup has to leave.
    const std::string styles = styles_xml(
        "<style:style style:name=\"Heading_20_2\" style:display-name=\"Heading 2\"><style:text-properties "
        "fo:font-weight=\"bold\" fo:font-size=\"16pt\"/></style:style>"
        "<style:style style:name=\"Preformatted_20_Text\"><style:text-properties fo:font-size=\"9pt\" "
        "style:font-name=\"Liberation Mono\"/></style:style>"
        "<style:style style:name=\"A\" style:parent-style-name=\"B\"/><style:style style:name=\"B\" "
        "style:parent-style-name=\"A\"><style:text-properties fo:font-style=\"italic\"/></style:style>");
    // An automatic style on top of a named heading, so that its own italic can be told apart from
    // the inherited bold.
    const std::string automatic =
        "<style:style style:name=\"P1\" style:parent-style-name=\"Heading_20_2\"><style:text-properties "
        "fo:font-style=\"italic\"/></style:style>";
    const auto result = read_body("<text:h text:outline-level=\"9\">a</text:h><text:h>b</text:h>"
                                  "<text:h text:outline-level=\"0\">c</text:h>"
                                  "<text:p text:style-name=\"Heading_20_2\">d</text:p>"
                                  "<text:p text:style-name=\"P1\">e</text:p>"
                                  "<text:p text:style-name=\"Preformatted_20_Text\"><text:s text:c=\"2\"/>f </text:p>"
                                  "<text:p text:style-name=\"A\">g</text:p>",
                                  automatic, styles);
    ASSERT_EQ(result.blocks.size(), 7u);
    const auto para = [&](std::size_t i) { return *result.blocks[i].para(); };
    // Outline levels are held within 1 to 6: 9 becomes 6, and both a missing level and 0 become 1.
    EXPECT_EQ(para(0).heading_level, 6);
    EXPECT_EQ(para(1).heading_level, 1);
    EXPECT_EQ(para(2).heading_level, 1);
    // This is a text:p, so its kind and level come from the style Heading 2 and not from the
    // element.
    EXPECT_EQ(para(3).kind, ParaKind::Heading);
    EXPECT_EQ(para(3).heading_level, 2);
    // Bold set by the named heading style is not copied to the span; below, italic from the
    // automatic style P1 is, though P1 inherits from that same heading.
    EXPECT_FALSE(span_at(para(3), 0).style.bold);
    EXPECT_EQ(para(4).heading_level, 2);
    EXPECT_TRUE(span_at(para(4), 0).style.italic);
    EXPECT_FALSE(span_at(para(4), 0).style.bold);
    EXPECT_EQ(para(5).kind, ParaKind::Code);
    // In a code paragraph the trailing space survives, where an ordinary paragraph would lose it.
    EXPECT_EQ(flow::para_text(para(5)), "  f ");
    // The paragraph kind alone records the preformatted style; its 9pt size and fixed font do not
    // show up on the span.
    EXPECT_FALSE(span_at(para(5), 0).style.size);
    EXPECT_FALSE(span_at(para(5), 0).style.code);
    EXPECT_TRUE(span_at(para(6), 0).style.italic);  // the loop ends after two styles
}

// content.xml's automatic styles are read in the body's parse; wherever they stand, the body sees
// all of them, and a body read a second time still has its pictures.
TEST(odt_body, automatic_styles_apply_wherever_content_xml_places_them)
{
    // P1 names its parent H before H is defined, and the heading level 3 comes from H, so parents
    // must be resolved after the styles have been collected.
    const std::string style = "<style:style style:name=\"P1\" style:parent-style-name=\"H\">"
                              "<style:text-properties fo:font-style=\"italic\"/></style:style>"
                              "<style:style style:name=\"H\" style:default-outline-level=\"3\"/>";
    const std::string body = "<text:p text:style-name=\"P1\">a<draw:frame><draw:image "
                             "xlink:href=\"Pictures/a.png\"/></draw:frame></text:p>";
    const std::string open = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content ") +
                             testing::kNs + ">";
    const std::string close = "</office:document-content>";
    // The same style and body in three arrangements, with a label for the trace.
    const struct {
        const char* where;
        std::string content;
    } cases[] = {
        {"before the body", open + "<office:automatic-styles>" + style +
                                "</office:automatic-styles><office:body><office:text>" + body +
                                "</office:text></office:body>" + close},
        {"after the body", open + "<office:body><office:text>" + body +
                               "</office:text></office:body><office:automatic-styles>" + style +
                               "</office:automatic-styles>" + close},
        {"inside the body", open + "<office:body><office:text>" + body + "<office:automatic-styles>" + style +
                                "</office:automatic-styles></office:text></office:body>" + close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // The package is zipped here by hand because the picture entry has to be in it.
        const auto package = zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                          {"content.xml", c.content},
                                          {"Pictures/a.png", png_header(4, 4)}});
        const auto result = read_odt_package(package);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->blocks.size(), 1u);
        const FlowPara& para = *result->blocks[0].para();
        EXPECT_EQ(para.kind, ParaKind::Heading);
        EXPECT_EQ(para.heading_level, 3);
        // The text a and the picture; a lost picture would leave one.
        ASSERT_EQ(para.inlines.size(), 2u);
        EXPECT_TRUE(span_at(para, 0).style.italic);
        EXPECT_TRUE(std::holds_alternative<flow::FlowImage>(para.inlines[1].value));
    }
}

// Checks that list depth and numbering are looked up per level and that an item with several
// paragraphs stays one block.
TEST(odt_body, lists_join_paragraphs_of_one_item_and_take_their_kind_from_the_style)
{
    // Only level 1 is defined, so the nested list below finds no numbering under the same style
    // name.
    const std::string automatic =
        "<text:list-style style:name=\"N\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/>"
        "</text:list-style>";
    const auto result = read_body("<text:list text:style-name=\"N\"><text:list-item><text:p>a</text:p><text:p>b</text:p>"
                                  "<text:list><text:list-item><text:p>c</text:p></text:list-item></text:list>"
                                  "</text:list-item></text:list><text:list><text:list-item><text:p>d</text:p>"
                                  "</text:list-item></text:list>",
                                  automatic);
    // The second paragraph of an item is joined with a line break, while the nested item starts a
    // block of its own.
    ASSERT_EQ(texts(result.blocks), (std::vector<std::string>{"a\nb", "c", "d"}));
    EXPECT_EQ(result.blocks[0].para()->list, ListKind::Ordered);
    EXPECT_EQ(result.blocks[1].para()->list, ListKind::Bullet);  // level 2 of the style is unnumbered
    // Levels count from zero here, so one step of nesting gives 1 where the style markup says 2.
    EXPECT_EQ(result.blocks[1].para()->list_level, 1);
    // A list without a style name falls back to bullets.
    EXPECT_EQ(result.blocks[2].para()->list, ListKind::Bullet);
}

// Covers spans, header rows and the limits on columns and nesting, which bound the size of what a
// table can produce.
TEST(odt_body, tables_spans_covered_cells_and_limits)
{
    const std::string automatic = "<style:style style:name=\"C\"><style:table-cell-properties fo:background-color=\"#ff0000\"/>"
                                  "</style:style>";
    const auto result = read_body(
        "<table:table><table:table-header-rows><table:table-row><table:table-cell table:number-columns-spanned=\"3\" "
        "table:style-name=\"C\"><text:p>a</text:p></table:table-cell><table:covered-table-cell/>"
        "<table:covered-table-cell/></table:table-row></table:table-header-rows><table:table-row>"
        "<table:table-cell table:number-rows-spanned=\"2\"><text:p>b</text:p></table:table-cell>"
        "<table:table-cell table:number-columns-spanned=\"99\"/></table:table-row><table:table-row>"
        "<table:covered-table-cell/></table:table-row></table:table>",
        automatic);
    ASSERT_EQ(result.blocks.size(), 1u);
    const auto& rows = result.blocks[0].table()->rows;
    ASSERT_EQ(rows.size(), 3u);
    // The two cells covered by the column span are dropped; the span of 3 already accounts for
    // them.
    ASSERT_EQ(rows[0].cells.size(), 1u);
    EXPECT_EQ(rows[0].cells[0].col_span, 3u);
    EXPECT_TRUE(rows[0].cells[0].header);
    EXPECT_EQ(rows[0].cells[0].shading, (doc::Rgb{255, 0, 0}));
    EXPECT_EQ(rows[1].cells[0].row_span, 2u);
    // A span of 99 is cut to 63, the same limit that applies to the number of cells in a row
    // further down.
    EXPECT_EQ(rows[1].cells[1].col_span, 63u);
    EXPECT_FALSE(rows[1].cells[0].header);
    // Unlike under a column span, a cell covered from the row above stays in the row as a merged
    // cell.
    ASSERT_EQ(rows[2].cells.size(), 1u);
    EXPECT_TRUE(rows[2].cells[0].merged);

    // One cell more than the limit: the row keeps 63 of its 64 cells.
    std::string wide = "<table:table><table:table-row>";
    for (int i = 0; i < 64; ++i)
        wide += "<table:table-cell><text:p>" + std::to_string(i) + "</text:p></table:table-cell>";
    wide += "</table:table-row></table:table>";
    EXPECT_EQ(read_body(wide).blocks[0].table()->rows[0].cells.size(), 63u);

    // Wraps from the inside out, so x ends up nine tables deep.
    std::string nested = "<text:p>x</text:p>";
    for (int i = 0; i < 9; ++i)
        nested = "<table:table><table:table-row><table:table-cell>" + nested +
                 "</table:table-cell></table:table-row></table:table>";
    const auto deep = read_body(nested);
    std::size_t depth = 0;
    // Points into deep and follows the first cell of each table, so deep has to stay alive while
    // the loop runs.
    const std::vector<FlowBlock>* blocks = &deep.blocks;
    while (!blocks->empty() && (*blocks)[0].table()) {
        ++depth;
        blocks = &(*blocks)[0].table()->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(depth, 8u);
    EXPECT_TRUE(blocks->empty());  // the ninth table is skipped with its content
}

// Covers how a picture is found in the package, sized and given its alternative text.
TEST(odt_body, pictures_alt_text_and_budget)
{
    // The leading ./ of the first link must be resolved, as the zip entry has no such prefix. The
    // second link has no entry.
    const std::string content = content_xml(
        "<text:p>a<draw:frame svg:width=\"2cm\"><draw:image xlink:href=\"./Pictures/a.png\"/>"
        "<svg:title> Title </svg:title></draw:frame>b<draw:frame><draw:image xlink:href=\"Pictures/none.png\"/>"
        "</draw:frame></text:p>");
    const auto package = zip_entries({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                      {"content.xml", content},
                                      {"Pictures/a.png", png_header(96, 48)}});
    const auto result = read_odt_package(package);
    ASSERT_TRUE(result.has_value());
    const FlowPara& para = *result->blocks.at(0).para();
    // The text a, the picture and the text b; the frame with the missing file leaves no inline
    // behind.
    ASSERT_EQ(para.inlines.size(), 3u);
    const auto& image = std::get<flow::FlowImage>(para.inlines[1].value);
    // A width of 2cm is 2 / 2.54 * 72 = 56.6929 points. The height is not given, so it follows the
    // 96 by 48 pixel ratio and is half of that.
    EXPECT_NEAR(image.width, 56.6929f, 1e-3);
    EXPECT_NEAR(image.height, 28.3465f, 1e-3);
    // The title is trimmed.
    EXPECT_EQ(image.alt, "Title");
}

// Checks that column sections and a change of master page turn into section breaks stored on
// paragraphs.
TEST(odt_body, sections_and_master_pages_make_section_breaks)
{
    const std::string styles = styles_xml(
        "", layout("pm1", "fo:page-width=\"8.5in\" fo:page-height=\"11in\"") +
                layout("pm2", "fo:page-width=\"11in\" fo:page-height=\"8.5in\""),
        master("Standard", "pm1") + master("Wide", "pm2"));
    // W carries both a master page and a page number; a paragraph using it starts a new page
    // layout and restarts the numbering at 3.
    const std::string automatic =
        "<style:style style:name=\"Sect\"><style:section-properties><style:columns fo:column-count=\"2\"/>"
        "</style:section-properties></style:style><style:style style:name=\"One\"><style:section-properties>"
        "<style:columns fo:column-count=\"1\"/></style:section-properties></style:style>"
        "<style:style style:name=\"W\" style:master-page-name=\"Wide\"><style:paragraph-properties style:page-number=\"3\"/></style:style>";
    const auto result = read_body("<text:p>a</text:p><text:section text:style-name=\"Sect\"><text:p>b</text:p>"
                                  "</text:section><text:section text:style-name=\"One\"><text:p>c</text:p></text:section>"
                                  "<text:p text:style-name=\"W\">d</text:p>",
                                  automatic, styles);
    ASSERT_EQ(texts(result.blocks), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A break sits on the last paragraph of the stretch it describes: a closes the one-column
    // start, b the two-column section and c the section after it.
    ASSERT_TRUE(result.blocks[0].para()->section);
    EXPECT_EQ(result.blocks[0].para()->section->columns.count, 1u);
    ASSERT_TRUE(result.blocks[1].para()->section);
    EXPECT_EQ(result.blocks[1].para()->section->columns.count, 2u);
    EXPECT_EQ(result.blocks[1].para()->section->start, doc::SectionStart::Continuous);
    ASSERT_TRUE(result.blocks[2].para()->section);
    EXPECT_EQ(result.blocks[2].para()->section->columns.count, 1u);
    // The paragraph d opens no later break, so its layout is the final section: Wide leads to pm2,
    // whose 11in are 11 * 72 = 792 points.
    EXPECT_EQ(result.final_section.pageW, 792);
    EXPECT_EQ(result.final_section.pageNumStart, 3u);

    // A body that ends in a section of columns hands that section on as the document's last.
    const auto ending = read_odt(text_package(
        content_xml("<text:p>a</text:p><text:section text:style-name=\"Sect\"><text:p>b</text:p></text:section>",
                    automatic)));
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->lastSection.columns.count, 2u);
}

TEST(odt_body, notes_stay_out_and_text_boxes_follow_their_paragraph)
{
    const auto result = read_body(
        "<text:p>a<text:note><text:note-body><text:p>note</text:p></text:note-body></text:note> b"
        "<draw:frame><draw:text-box><text:p>caption<draw:frame><draw:image xlink:href=\"none.png\"/></draw:frame>"
        "</text:p></draw:text-box></draw:frame> c</text:p><office:annotation><text:p>comment</text:p>"
        "</office:annotation>");
    // The note, the annotation and the missing picture leave nothing. The text box interrupts its
    // paragraph in the markup, yet the text around it joins up as a b c and the caption comes
    // after.
    EXPECT_EQ(texts(result.blocks), (std::vector<std::string>{"a b c", "caption"}));
}

}
}
