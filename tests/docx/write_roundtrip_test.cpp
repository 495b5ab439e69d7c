/*
 * Checks that documents come through write_docx and read_docx without loss, by comparing models
 * and not XML. One test builds its document in memory; the other parses it from a body fragment
 * first, so that it covers the reader's view of the source as well as the save. In both,
 * assertions on size and block kind come before the code that indexes or dereferences the result.
 */
#include "read_fixture.h"

#include "docx/read/read_docx.h"
#include "docx/write/write_docx.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

TEST(WriteRoundTrip, ParagraphsRunsAndTablesReadBackUnchanged)
{
    doc::Document d = doc::new_document();
    d.body.clear();
    doc::CharProps bold;
    bold.bold = true;
    bold.size = 14;
    doc::Paragraph heading = doc::paragraph_from_text("Title", bold);
    heading.edit().props().align = doc::ParaAlign::Center;
    heading.edit().props().spaceAfter = 12;
    d.body.push_back(doc::share_block(std::move(heading)));
    doc::Table table;
    table.grid = {100, 200};
    doc::Row row;
    for (const char* text : {"a", "b"}) {
        doc::Cell cell;
        cell.blocks.push_back(doc::share_block(doc::paragraph_from_text(text, {})));
        row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
    d.body.push_back(doc::share_block(std::move(table)));
    // Non-ASCII text, given as escaped UTF-8 bytes so that the encoding of this source file does
    // not matter.
    d.body.push_back(doc::share_block(doc::paragraph_from_text("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", {})));

    const auto bytes = write_docx(d).value();
    const doc::Document back = read_docx(bytes).value();
    // Must stop the test on a mismatch, because the loop indexes both bodies with the same i.
    ASSERT_EQ(back.body.size(), d.body.size());
    for (std::size_t i = 0; i < d.body.size(); ++i) {
        SCOPED_TRACE(i);
        const doc::Block& a = *d.body[i];
        const doc::Block& b = *back.body[i];
        // If the kinds differed, the accessors below would be used on the wrong kind of block.
        ASSERT_EQ(a.is_paragraph(), b.is_paragraph());
        if (a.is_paragraph()) {
            EXPECT_EQ(a.paragraph()->text(), b.paragraph()->text());
            EXPECT_EQ(a.paragraph()->runs(), b.paragraph()->runs());
            EXPECT_EQ(a.paragraph()->props(), b.paragraph()->props());
        } else {
            EXPECT_EQ(a.table()->grid, b.table()->grid);
            ASSERT_EQ(a.table()->rows.size(), b.table()->rows.size());
            EXPECT_EQ(b.table()->rows[0].cells.size(), 2u);
        }
    }
    // The section settings of the body are stored apart from its blocks and need their own
    // comparison.
    EXPECT_EQ(back.lastSection, d.lastSection);
}

TEST(WriteRoundTrip, FloatingTablesKeepTheirPlacement)
{
    struct Case {
        const char* what;
        std::string tbl_pr;
        base::Box<doc::TableFloat> placement;
    };
    // The values match the twips in the first case: 1124 / 20 = 56.2, 346 / 20 = 17.3 for left and
    // right, and 518 / 20 = 25.9 for top and bottom. Overlap keeps its default, which has to agree
    // with the never in that XML.
    doc::TableFloat centred;
    centred.hRel = doc::AnchorRel::Margin;
    centred.vRel = doc::AnchorRel::Paragraph;
    centred.hAlign = doc::AnchorAlign::Center;
    centred.y = 56.2f;
    centred.dist = {17.3f, 25.9f, 17.3f, 25.9f};
    // The XML for this one names just the vertical alignment. The paragraph anchor and the
    // permitted overlap are what the reader fills in when the attribute and the element are
    // missing.
    doc::TableFloat only_y_spec;
    only_y_spec.vRel = doc::AnchorRel::Paragraph;
    only_y_spec.vAlign = doc::AnchorAlign::Center;
    only_y_spec.overlap = true;
    // In the last case an overlap rule stands alone. It must not create a placement, as that would
    // turn an ordinary table into a floating one.
    const Case cases[] = {
        {"placed and not overlapping",
         "<w:tblpPr w:leftFromText=\"346\" w:rightFromText=\"346\" w:topFromText=\"518\" w:bottomFromText=\"518\" "
         "w:vertAnchor=\"text\" w:horzAnchor=\"margin\" w:tblpXSpec=\"center\" w:tblpY=\"1124\"/>"
         "<w:tblOverlap w:val=\"never\"/>",
         centred},
        {"only a vertical alignment", "<w:tblpPr w:tblpYSpec=\"center\"/>", only_y_spec},
        {"an overlap rule without a placement", "<w:tblOverlap w:val=\"never\"/>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const doc::Document d = test::read_body("<w:tbl><w:tblPr>" + c.tbl_pr +
                                                "</w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>"
                                                "<w:p><w:r><w:t>x</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
        ASSERT_FALSE(d.body.empty());
        ASSERT_TRUE(d.body[0]->is_table());
        // Checked before the save too, so that a mistake in reading the fragment is not taken for
        // a loss in writing.
        EXPECT_EQ(d.body[0]->table()->props.placement, c.placement);
        const doc::Document back = read_docx(write_docx(d).value()).value();
        ASSERT_TRUE(back.body[0]->is_table());
        EXPECT_EQ(back.body[0]->table()->props.placement, c.placement);
    }
}

}  // namespace
}
