/*
 * Checks how tables, rows and cells are written, and how deep tables may nest. Much of it turns on
 * whether a cell is simple, with a single plain paragraph: then the text stands directly in the
 * cell, and the paragraph's alignment and direction move to the cell's own tag. Other content is
 * written as blocks, with a line feed after the opening tag. The nesting test counts tags in place
 * of comparing the whole output.
 */
#include "formats/html/html_flow_writer.h"

#include "html_writer_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using namespace html_writer_fixtures;

TEST(html_writer, tables)
{
    const std::string open = "<table style=\"border-collapse:collapse\">\n";
    const std::string td(kTd);

    FlowTable borderless = one_row({cell({para("a")})});
    // Set on the table, but its effect shows in each cell's style, which loses the border and
    // keeps the padding.
    borderless.borderless = true;

    FlowCell header = cell({para("h")});
    header.header = true;
    header.col_span = 2;
    FlowCell wide = cell({para("w")});
    // Spans are written as given: 100 columns stay 100 even though the row holds just two cells.
    wide.col_span = 100;
    wide.row_span = 3;
    wide.shading = doc::Rgb{255, 204, 0};

    FlowPara right = para("r");
    right.align = doc::ParaAlign::Right;
    FlowPara right_break = right;
    // The break makes the cell not simple, so alignment and break both stay on a paragraph element
    // inside it.
    right_break.page_break_before = true;
    FlowPara rtl = para("\u0645");
    rtl.rtl = true;
    FlowTable rtl_table = one_row({cell({rtl})});
    // The table's flag and the paragraph's flag are separate. The first sets dir on the table, the
    // second on the cell.
    rtl_table.rtl = true;

    FlowTable spans;
    FlowCell top = cell({para("t")});
    top.row_span = 2;
    FlowCell covered = cell({para("hidden")});
    // The covered cell still has its place in the second row of the model, but neither its tag nor
    // its text is written. That row's HTML therefore has one cell, and the row span of the cell
    // above fills the gap.
    covered.merged = true;
    spans.rows.push_back(FlowRow{{top, cell({para("b")})}});
    spans.rows.push_back(FlowRow{{covered, cell({para("c")})}});

    struct Case {
        const char* name;
        std::vector<FlowBlock> blocks;
        std::string html;
    };
    // An empty paragraph and no blocks at all differ. The first is a simple cell and leaves
    // nothing between the tags; the second is written as an empty run of blocks and leaves a line
    // feed.
    const Case cases[] = {
        {"two cells", {one_row({cell({para("a")}), cell({para("b")})})},
         open + "<tr>" + td + "a</td>" + td + "b</td></tr>\n</table>\n"},
        {"borderless", {borderless},
         open + "<tr><td style=\"padding:4px 6px;vertical-align:top\">a</td></tr>\n</table>\n"},
        {"spans and shading", {one_row({header, wide})},
         open +
             "<tr><th colspan=\"2\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">h</th>"
             "<td colspan=\"100\" rowspan=\"3\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;"
             "background-color:#FFCC00\">w</td></tr>\n</table>\n"},
        {"merged cells write nothing", {spans},
         open +
             "<tr><td rowspan=\"2\" style=\"border:1px solid #999;padding:4px 6px;vertical-align:top\">t</td>" +
             td + "b</td></tr>\n<tr>" + td + "c</td></tr>\n</table>\n"},
        {"two paragraphs in a cell", {one_row({cell({para("x"), para("y")})})},
         open + "<tr>" + td + "\n<p>x</p>\n<p>y</p>\n</td></tr>\n</table>\n"},
        {"empty cell paragraph", {one_row({cell({para("")})})}, open + "<tr>" + td + "</td></tr>\n</table>\n"},
        {"cell without blocks", {one_row({cell({})})}, open + "<tr>" + td + "\n</td></tr>\n</table>\n"},
        {"aligned simple cell", {one_row({cell({right})})},
         open +
             "<tr><td style=\"border:1px solid #999;padding:4px 6px;vertical-align:top;text-align:right\">r</td>"
             "</tr>\n</table>\n"},
        {"page break makes a cell not simple", {one_row({cell({right_break})})},
         open + "<tr>" + td +
             "\n<p style=\"text-align:right;break-before:page;page-break-before:always\">r</p>\n</td></tr>\n"
             "</table>\n"},
        {"right to left table", {rtl_table},
         "<table dir=\"rtl\" style=\"border-collapse:collapse\">\n<tr><td dir=\"rtl\" style=\"border:1px solid "
         "#999;padding:4px 6px;vertical-align:top\">\u0645</td></tr>\n</table>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks_html(c.blocks), c.html);
    }
}

TEST(html_writer, tables_nest_eight_deep_and_no_deeper)
{
    // Nine tables, each in the only cell of the one around it.
    FlowBlock block = one_row({cell({para("deep")})});
    // Eight wraps around the first table make nine, one more than is written.
    for (int i = 0; i < 8; ++i)
        block = one_row({cell({block})});
    const std::string html = blocks_html({block});
    std::size_t tables = 0;
    // Closing tags start with a slash and do not match, so each hit is one table. Moving on by one
    // character is enough to avoid finding the same tag again.
    for (std::size_t at = html.find("<table"); at != std::string::npos; at = html.find("<table", at + 1))
        ++tables;
    EXPECT_EQ(tables, 8u);
    // The text sits in the ninth table, which is left out with all its content.
    EXPECT_EQ(html.find("deep"), std::string::npos);
    // The innermost written cell is still there, empty.
    EXPECT_NE(html.find(std::string(kTd) + "\n</td>"), std::string::npos);
}

}
}
