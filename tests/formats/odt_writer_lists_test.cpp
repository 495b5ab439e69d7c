// The ODT writer's exact XML: lists, tables and tracked changes.

#include "odt_test_package.h"

#include "odt_writer_fixtures.h"

#include "formats/flow/builder.h"
#include "formats/flow/pictures.h"
#include "formats/odt/odt_reader.h"
#include "formats/odt/odt_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::formats::odt {
namespace {

using namespace odt_writer_fixtures;

// Level 2 straight after level 0 opens two lists inside the item of b, which is still open; the
// item between them holds no paragraph of its own. Going from Bullet to Ordered at level 0 closes
// the whole list and starts another with its own style, L2.
TEST(odt_writer_lists, nesting_and_groups)
{
    OdtWriter writer;
    const std::string xml =
        body_of({item("a", ListKind::Bullet, 0), item("b", ListKind::Bullet, 0), item("c", ListKind::Bullet, 2),
                 item("d", ListKind::Ordered, 0)},
                &writer);
    EXPECT_EQ(xml,
              "<text:list text:style-name=\"L1\"><text:list-item><text:p text:style-name=\"Standard\">a</text:p>"
              "</text:list-item><text:list-item><text:p text:style-name=\"Standard\">b</text:p><text:list>"
              "<text:list-item><text:list><text:list-item><text:p text:style-name=\"Standard\">c</text:p>"
              "</text:list-item></text:list></text:list-item></text:list></text:list-item></text:list>\n"
              "<text:list text:style-name=\"L2\"><text:list-item><text:p text:style-name=\"Standard\">d</text:p>"
              "</text:list-item></text:list>\n");
    ASSERT_EQ(writer.list_styles.size(), 2u);
    EXPECT_EQ(writer.list_styles[1][0], ListKind::Ordered);
}

TEST(odt_writer_tables, columns_filler_cells_and_widths)
{
    // The spanning cell makes the table three columns wide. The first row has only two cells, so
    // it gets an unstyled filler cell, and the span of 3 is followed by two covered cells.
    FlowTable table;
    table.rows = {FlowRow{{cell("a"), cell("b")}}, FlowRow{{cell("c", 3)}}};
    table.widths = {100, 0, 50};
    OdtWriter writer;
    const std::string xml = body_of({table}, &writer);
    EXPECT_EQ(xml,
              "<table:table table:name=\"Table1\" table:style-name=\"Table1\">"
              "<table:table-column table:style-name=\"Table1.C1\"/><table:table-column table:style-name=\"Table1.C2\"/>"
              "<table:table-column table:style-name=\"Table1.C3\"/><table:table-row>"
              "<table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\"><text:p text:style-name=\"Standard\">a</text:p>\n</table:table-cell>"
              "<table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\"><text:p text:style-name=\"Standard\">b</text:p>\n</table:table-cell>"
              "<table:table-cell office:value-type=\"string\"><text:p/></table:table-cell></table:table-row>"
              "<table:table-row><table:table-cell table:style-name=\"Cell1\" office:value-type=\"string\" "
              "table:number-columns-spanned=\"3\"><text:p text:style-name=\"Standard\">c</text:p>\n</table:table-cell>"
              "<table:covered-table-cell/><table:covered-table-cell/></table:table-row></table:table>\n");
    ASSERT_EQ(writer.tables.size(), 1u);
    // The one width of 0 discards the whole set, the good 100 and 50 included: the columns share
    // 468 points evenly, 468 / 3 = 156.
    EXPECT_EQ(writer.tables[0].widths, (std::vector<float>{156, 156, 156}));

    // An infinite width has the same effect as 0. The writer is replaced by each body_of call, so
    // tables[0] is the table just written.
    table.widths = {100, std::numeric_limits<float>::infinity(), 50};
    body_of({table}, &writer);
    EXPECT_EQ(writer.tables[0].widths, (std::vector<float>{156, 156, 156}));
    table.widths = {100, 200, 50};
    body_of({table}, &writer);
    // Usable widths are kept as given: their sum of 350 is not stretched to 468.
    EXPECT_EQ(writer.tables[0].widths, (std::vector<float>{100, 200, 50}));
}

TEST(odt_writer_changes, insertions_share_ranges_across_paragraph_marks)
{
    // The three inserted spans and the first paragraph's mark carry the same revision, so a single
    // region covers them. It starts before a, runs on over the end of the paragraph and closes
    // before d, the first text that was not inserted.
    const FlowRevision ann{"Ann", "2024-01-02T03:04:05", 0u};
    SpanStyle inserted;
    inserted.ins = ann;
    FlowPara first = para({text("a", inserted), text("b", inserted)});
    first.mark_ins = ann;
    FlowPara second = para({text("c", inserted), text("d")});
    OdtWriter writer;
    const std::string xml = body_of({first, second}, &writer);
    EXPECT_EQ(xml,
              "<text:p text:style-name=\"Standard\"><text:change-start text:change-id=\"ct1\"/>ab</text:p>\n"
              "<text:p text:style-name=\"Standard\">c<text:change-end text:change-id=\"ct1\"/>d</text:p>\n");
    ASSERT_EQ(writer.changes.size(), 1u);
    EXPECT_EQ(writer.changes[0],
              "<text:changed-region text:id=\"ct1\"><text:insertion><office:change-info><dc:creator>Ann</dc:creator>"
              "<dc:date>2024-01-02T03:04:05</dc:date></office:change-info></text:insertion></text:changed-region>");
}

// A deleted mark joins two paragraphs: B is written inside the text:p of A, which keeps the style
// of A. The right alignment of B is kept in the deletion instead, whose two empty paragraphs stand
// for the split, the second with style P1.
TEST(odt_writer_changes, deleted_marks_join_paragraphs_and_undated_revisions_take_the_clock)
{
    // With no date of its own, the revision takes now_unix_seconds, and 1700000000 is
    // 2023-11-14T22:13:20Z. A date that is given, as in the test above, is written unchanged.
    const FlowRevision bob{"Bob", "", 1u};
    FlowPara a = para({text("A")});
    a.mark_del = bob;
    FlowPara b = para({text("B")});
    b.align = doc::ParaAlign::Right;
    OdtWriter writer;
    const std::string xml = body_of({a, b}, &writer);
    EXPECT_EQ(xml, "<text:p text:style-name=\"Standard\">A<text:change text:change-id=\"ct1\"/>B</text:p>\n");
    ASSERT_EQ(writer.changes.size(), 1u);
    EXPECT_EQ(writer.changes[0],
              "<text:changed-region text:id=\"ct1\"><text:deletion><office:change-info><dc:creator>Bob</dc:creator>"
              "<dc:date>2023-11-14T22:13:20Z</dc:date></office:change-info><text:p text:style-name=\"Standard\">"
              "</text:p><text:p text:style-name=\"P1\"></text:p></text:deletion></text:changed-region>");
}

}
}
