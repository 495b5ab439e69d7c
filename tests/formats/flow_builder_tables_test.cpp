/*
 * Checks how flow tables become document tables: the column grid, spans, header rows, widths, size
 * limits and nesting. Most of the work is done on a grid of empty cells in which a few are changed
 * before the conversion. Oversized input is expected to be cut down to the limits, not refused,
 * and tables nested too deep give way to the paragraphs inside them.
 */
#include "flow_builder_fixtures.h"

#include "formats/flow/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using namespace flow_builder_fixtures;

// The number of tables nested inside each other from the first block down.
std::size_t table_depth(const doc::BlockList& blocks)
{
    // Follows the first cell of the first row at every level, so it measures one path down and not
    // the deepest one in the whole tree.
    for (const auto& block : blocks) {
        if (const auto* table = block->table())
            return 1 + table_depth(table->rows.at(0).cells.at(0).blocks);
    }
    return 0;
}

FlowTable grid_table(std::size_t rows, std::size_t cells)
{
    FlowTable table;
    for (std::size_t r = 0; r < rows; ++r) {
        FlowRow row;
        row.cells.resize(cells);
        table.rows.push_back(std::move(row));
    }
    return table;
}

const doc::Table& table_at(const doc::Document& document) { return *document.body.at(0)->table(); }

TEST(BlocksToDocument, TableShapeAndWidths)
{
    FlowTable table = grid_table(2, 3);
    table.rows.insert(table.rows.begin() + 1, FlowRow{});  // rows without cells are dropped
    table.rows[0].cells[0].header = true;
    for (auto& cell : table.rows[2].cells)
        cell.header = true;
    table.rows[0].cells[1].col_span = 70;  // narrowed to the columns left
    table.rows[2].cells[0].merged = true;
    table.rows[2].cells[1].row_span = 2;
    table.rows[2].cells[2].shading = doc::Rgb{9, 9, 9};
    table.widths = {100, 200};  // the wrong count: equal widths
    table.rtl = true;
    const auto document = build({FlowBlock(table)});
    const auto& t = table_at(document);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.grid.size(), 63u) << "70 + 1 + 1 columns, capped";
    EXPECT_EQ(t.props.style, "TableGrid");
    EXPECT_TRUE(t.props.bidiVisual);
    // A row is a header when all of its cells are, and the first row has just one of three. Output
    // row 1 is input row 2, since the empty row between them is gone.
    EXPECT_FALSE(t.rows[0].props.header);
    EXPECT_TRUE(t.rows[1].props.header);
    // The row asks for 1 + 70 + 1 = 72 columns and the grid stops at 63. The wide cell starts at
    // column 1, so 63 - 1 = 62 columns are left for it.
    EXPECT_EQ(t.rows[0].cells[1].props.span, 62u);
    // Two widths can't describe 63 columns, so 468 points are shared out evenly, about 7.43 each.
    EXPECT_FLOAT_EQ(t.grid[0], 468.0f / 63);
    // A merged cell continues the one above it, and a row span above 1 starts a merge.
    EXPECT_EQ(t.rows[1].cells[0].props.vmerge, doc::VMerge::Continue);
    EXPECT_EQ(t.rows[1].cells[1].props.vmerge, doc::VMerge::Restart);
    EXPECT_EQ(t.rows[1].cells[2].props.shading, (doc::Rgb{9, 9, 9}));
    EXPECT_EQ(t.rows[0].cells[0].blocks.size(), 1u) << "an empty cell gets an empty paragraph";

    FlowTable widths = grid_table(1, 2);
    widths.widths = {100, 2000};
    widths.borderless = true;
    const auto sized = build({FlowBlock(widths)});
    // Here the count fits, so the given widths are used, with 2000 cut to 1584.
    EXPECT_EQ(table_at(sized).grid, (std::vector<float>{100, 1584}));
    EXPECT_FALSE(table_at(sized).props.style.has_value());
    EXPECT_EQ(table_at(sized).rows[0].cells[1].props.width, 1584);

    FlowTable no_rows;
    no_rows.rows.resize(3);
    EXPECT_FALSE(build({FlowBlock(no_rows)}).body.at(0)->is_table()) << "a table without cells is dropped";
}

TEST(BlocksToDocument, BoundsHoldAtTheirEdges)
{
    struct Case {
        std::string_view name;
        std::size_t rows;
        std::size_t cells;
        std::size_t kept_rows;
        std::size_t kept_cells;
    };
    const Case cases[] = {
        {"rows at the limit", kMaxTableRows, 1, kMaxTableRows, 1},
        {"one row too many", kMaxTableRows + 1, 1, kMaxTableRows, 1},
        {"cells at the limit", 1, kMaxRowCells, 1, kMaxRowCells},
        {"one cell too many", 1, kMaxRowCells + 1, 1, kMaxRowCells},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto document = build({FlowBlock(grid_table(c.rows, c.cells))});
        const auto& t = table_at(document);
        EXPECT_EQ(t.rows.size(), c.kept_rows);
        EXPECT_EQ(t.rows[0].cells.size(), c.kept_cells);
        // The grid has a limit of its own, apart from the limit on cells in a row.
        EXPECT_LE(t.grid.size(), kMaxTableColumns);
    }

    for (std::uint32_t span : {kMaxColSpan, kMaxColSpan + 1}) {
        SCOPED_TRACE(span);
        FlowTable table = grid_table(1, 1);
        table.rows[0].cells[0].col_span = span;
        EXPECT_EQ(table_at(build({FlowBlock(table)})).rows[0].cells[0].props.span, kMaxColSpan);
    }
}

TEST(BlocksToDocument, DeepTablesBecomeTheirCellsParagraphs)
{
    struct Case {
        std::size_t levels;
        std::size_t tables;
        bool text_kept;
    };
    // Two limits apply. Past kMaxTableDepth the inner tables dissolve and their text moves into
    // the last table kept; past kMaxNesting the text is lost as well.
    const Case cases[] = {
        {kMaxTableDepth, kMaxTableDepth, true},
        {kMaxTableDepth + 1, kMaxTableDepth, true},
        {kMaxNesting, kMaxTableDepth, true},
        {kMaxNesting + 1, kMaxTableDepth, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        const auto document = build({nested_tables(c.levels, "deep")});
        EXPECT_EQ(table_depth(document.body), c.tables);
        const doc::BlockList* blocks = &document.body;
        // Walks down the first cells to the innermost list, where a paragraph must stand even when
        // the text was dropped.
        while (!blocks->empty() && blocks->front()->is_table())
            blocks = &blocks->front()->table()->rows[0].cells[0].blocks;
        EXPECT_EQ(blocks->front()->paragraph()->text() == "deep", c.text_kept);
    }
}

TEST(BlocksContainCode, SearchesCells)
{
    FlowPara code = text_para("x");
    code.kind = ParaKind::Code;
    FlowTable table = grid_table(1, 1);
    // The code paragraph sits in a cell, so a search of the top level alone would miss it.
    table.rows[0].cells[0].blocks.push_back(FlowBlock(code));
    EXPECT_TRUE(blocks_contain_code(std::vector<FlowBlock>{FlowBlock(table)}));
    EXPECT_FALSE(blocks_contain_code(std::vector<FlowBlock>{FlowBlock(text_para("x"))}));
}

}
}
