/*
 * Follows tables from document blocks into flow tables: vertical merges, header cells, visible
 * borders, skipped grid columns and nesting depth. One merged table is built first and then copied
 * with a single change for the border checks, so a change to it reaches those too. The skipped
 * column and nesting checks build tables of their own.
 */
#include "flow_flatten_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

TEST(ExportBlocks, Tables)
{
    doc::Table merged;
    merged.grid = {50, 60};
    // The first column restarts a merge and continues it twice, giving a span of 3 on the top cell
    // and merged marks below; the second column has no merge and keeps spans of 1.
    for (auto vmerge : {doc::VMerge::Restart, doc::VMerge::Continue, doc::VMerge::Continue}) {
        doc::Row row;
        row.cells = {cell_of({text_block("a")}, vmerge), cell_of({text_block("b")})};
        merged.rows.push_back(row);
    }
    merged.props.look.headerRow = true;
    const auto flow = flatten(document_of({doc::share_block(merged)}));
    const auto& table = *flow.blocks.at(0).table();
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0].cells[0].row_span, 3u);
    EXPECT_TRUE(table.rows[1].cells[0].merged);
    EXPECT_TRUE(table.rows[2].cells[0].merged);
    EXPECT_EQ(table.rows[1].cells[1].row_span, 1u);
    EXPECT_TRUE(table.rows[0].cells[0].header) << "first row of a table whose look has a header row";
    EXPECT_FALSE(table.rows[1].cells[0].header);
    EXPECT_TRUE(table.borderless) << "no style and no visible border";
    EXPECT_EQ(table.widths, (std::vector<float>{50, 60}));

    doc::Table grid = merged;
    // Naming this style is enough to end borderless, though the table and its cells set no borders
    // themselves.
    grid.props.style = base::OptStr("TableGrid");
    EXPECT_FALSE(flatten(document_of({doc::share_block(grid)})).blocks.at(0).table()->borderless);
    doc::Table bordered = merged;
    // One visible edge on a single cell, here in the last row, makes the whole table count as
    // bordered.
    doc::Borders cell_borders;
    cell_borders.left = doc::Border{doc::BorderStyle::Single, 0.5f, {}, 0};
    bordered.rows[2].cells[1].props.borders = cell_borders;
    EXPECT_FALSE(flatten(document_of({doc::share_block(bordered)})).blocks.at(0).table()->borderless);
    doc::Table invisible = merged;
    // Neither edge draws anything: the top has a width but the style None, the left has a line
    // style but width 0.
    doc::Borders none;
    none.top = doc::Border{doc::BorderStyle::None, 2, {}, 0};
    none.left = doc::Border{doc::BorderStyle::Single, 0, {}, 0};
    invisible.props.borders = none;
    EXPECT_TRUE(flatten(document_of({doc::share_block(invisible)})).blocks.at(0).table()->borderless);

    // Columns a row skips before or after its cells become empty cells, so that the other cells
    // keep their columns and a vertical merge is followed in the column it stands in.
    doc::Table skipping;
    skipping.grid = {10, 20, 30};
    doc::Row first;
    first.cells = {cell_of({text_block("a")}), cell_of({text_block("b")})};
    first.props.gridAfter = 1;
    doc::Row second;
    // "c" is the row's first cell but stands in the second column because one is skipped before
    // it. The continuing cell below is second in its row, so matching by cell index instead of
    // column would miss the merge and leave the span at 1.
    second.cells = {cell_of({text_block("c")}, doc::VMerge::Restart), cell_of({text_block("d")})};
    second.props.gridBefore = 1;
    doc::Row third;
    third.cells = {cell_of({text_block("")}), cell_of({text_block("")}, doc::VMerge::Continue),
                   cell_of({text_block("e")})};
    skipping.rows = {first, second, third};
    const auto skipped = flatten(document_of({doc::share_block(skipping)}));
    const auto& rows = skipped.blocks.at(0).table()->rows;
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].cells.size(), 3u);
    EXPECT_EQ(rows[0].cells[2], FlowCell{});
    ASSERT_EQ(rows[1].cells.size(), 3u);
    EXPECT_EQ(rows[1].cells[0], FlowCell{});
    EXPECT_EQ(para_text(*rows[1].cells[1].blocks.at(0).para()), "c");
    EXPECT_EQ(rows[1].cells[1].row_span, 2u);
    EXPECT_TRUE(rows[2].cells[1].merged);
    EXPECT_EQ(skipped.blocks.at(0).table()->widths, (std::vector<float>{10, 20, 30}));

    // The text is wrapped in one table more than the limit. The innermost table is not exported as
    // a table, but its text must survive in the cell around it.
    doc::SharedBlock nested = text_block("deep");
    for (std::size_t i = 0; i < kMaxTableDepth + 1; ++i) {
        doc::Table t;
        doc::Row row;
        row.cells = {cell_of({nested})};
        t.rows = {row};
        nested = doc::share_block(t);
    }
    const auto deep = flatten(document_of({nested}));
    std::size_t tables = 0;
    const std::vector<FlowBlock>* blocks = &deep.blocks;
    // Goes down through the first cell of the first row until a cell no longer starts with a
    // table, counting the levels passed.
    while (const auto* t = blocks->at(0).table()) {
        ++tables;
        blocks = &t->rows[0].cells[0].blocks;
    }
    EXPECT_EQ(tables, kMaxTableDepth);
    EXPECT_EQ(para_text(*blocks->at(0).para()), "deep");
}

}
}
