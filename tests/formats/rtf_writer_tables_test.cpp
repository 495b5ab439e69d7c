/*
 * Checks how flow tables turn into RTF rows: cell edges, borders, column spans, header rows and
 * tables inside cells. The first test searches the written text, and the second looks at
 * rtf_cell_blocks, which prepares a cell's blocks before they are written.
 */
#include "formats/rtf/rtf_writer.h"

#include "rtf_writer_fixtures.h"

#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using namespace rtf_writer_fixtures;

TEST(rtf_writer, tables)
{
    FlowTable table;
    FlowRow header;
    for (const char* text : {"a", "b", "c"}) {
        FlowCell cell;
        cell.blocks.emplace_back(para_of(text));
        cell.header = true;
        header.cells.push_back(std::move(cell));
    }
    FlowRow spanning;
    FlowCell wide;
    // Covers the first two of three columns. Its row therefore has two cells, and the second has
    // no blocks at all.
    wide.col_span = 2;
    wide.blocks.emplace_back(para_of("wide"));
    FlowCell last;
    spanning.cells = {wide, last};
    table.rows = {header, spanning};
    const std::string body = body_of({FlowBlock(table)});
    EXPECT_TRUE(contains(body, "\\trowd\\trgaph108\\trleft0\\trhdr"));
    // No widths are given, so the three columns share 9360 twips evenly: edges at 3120, 6240 and
    // 9360.
    EXPECT_TRUE(contains(body, "\\cellx3120"));
    EXPECT_TRUE(contains(body, "\\cellx6240"));
    EXPECT_TRUE(contains(body, "\\cellx9360\n\\pard\\plain\\intbl\\ql {\\b a}\\cell\n")) << body;
    EXPECT_TRUE(contains(body, "\\clbrdrr\\brdrs\\brdrw10\\cellx6240\\clbrdrt"));
    // A cell without blocks still needs a paragraph and its \cell, or the row would have fewer
    // cells than edges.
    EXPECT_TRUE(contains(body, "\\pard\\plain\\intbl \\cell\n\\row\n"));

    // A table in a cell is flattened into the cell's paragraphs.
    FlowTable outer;
    FlowRow row;
    FlowCell cell;
    cell.blocks.emplace_back(para_of("before"));
    cell.blocks.emplace_back(table);
    row.cells.push_back(cell);
    outer.rows.push_back(row);
    const std::string nested = body_of({FlowBlock(outer)});
    // One newline each for the row definition, "before", a, b, c, wide and \row. The empty inner
    // cell adds none.
    EXPECT_EQ(std::count(nested.begin(), nested.end(), '\n'), 7);
    // Inside the outer cell, paragraphs end with \par and only the last one with \cell. The inner
    // header cells are not bold here, as their header flag isn't used when the table is flattened.
    EXPECT_TRUE(contains(nested, "\\intbl\\ql c\\par\n\\pard\\plain\\intbl\\ql wide\\cell\n\\row\n"));
}

// Header cells are bold in what is written, as nothing else marks them in RTF; only the cell's own
// paragraphs, and the cell itself is left as it was.
TEST(rtf_writer, header_cells_are_written_bold)
{
    SpanStyle italic;
    italic.italic = true;
    FlowTable inner;
    inner.rows.emplace_back();
    inner.rows[0].cells.emplace_back();
    inner.rows[0].cells[0].blocks.emplace_back(para_of("inner"));
    FlowCell cell;
    cell.header = true;
    // Two runs, one of them italic, to show that bold is added to each run's style and doesn't
    // replace it.
    FlowPara mixed = para_of("plain");
    flow::push_text_run(mixed.inlines, " slanted", italic);
    cell.blocks.emplace_back(mixed);
    cell.blocks.emplace_back(inner);

    const auto copy = rtf_cell_blocks(cell);
    ASSERT_EQ(copy.size(), 2u);
    const auto& inlines = copy[0].para()->inlines;
    ASSERT_EQ(inlines.size(), 2u);
    EXPECT_TRUE(std::get<FlowSpan>(inlines[0].value).style.bold);
    EXPECT_TRUE(std::get<FlowSpan>(inlines[1].value).style.bold);
    EXPECT_TRUE(std::get<FlowSpan>(inlines[1].value).style.italic);
    EXPECT_EQ(copy[1], cell.blocks[1]) << "a nested table keeps its own runs";
    EXPECT_FALSE(std::get<FlowSpan>(cell.blocks[0].para()->inlines[0].value).style.bold) << "the cell is not changed";

    cell.header = false;
    // Without the header flag the blocks come back equal to the cell's own.
    EXPECT_EQ(rtf_cell_blocks(cell), cell.blocks);
}

}
}
