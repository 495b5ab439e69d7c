/*
 * Checks building new tables and cells, mapping cells to grid columns, inserting and deleting
 * columns, and inserting rows. Sizes and spans out of range are brought into range, while edits
 * that would overfill the grid or empty the table change nothing. The tests compare either single
 * properties or, through check_edits, the spans, texts and grid widths left by an edit.
 */
#include "lists_table_edit_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_table_edit_fixtures;

TEST(NewTable, LimitsRowsColumnsAndWidths)
{
    struct Case {
        std::size_t rows;
        std::size_t columns;
        float width;
        std::size_t expected_rows;
        std::size_t expected_columns;
        float expected_width;
    };
    // The width is divided by the column count after that count is limited: 6300 over 100 columns
    // gives 63 columns of 100 pt. A share below 6 pt is raised to 6, as 100 / 63 is. Totals that
    // are not finite or are negative also give 6 pt.
    const Case cases[] = {
        {0, 0, 100, 1, 1, 100},
        {2, 3, 300, 2, 3, 100},
        {1, 100, 6300, 1, 63, 100},
        {1, 63, 100, 1, 63, 6},  // not 1.59 pt
        {40000, 1, 72, 32767, 1, 72},
        {1, 2, std::numeric_limits<float>::quiet_NaN(), 1, 2, 6},
        {1, 2, std::numeric_limits<float>::infinity(), 1, 2, 6},
        {1, 2, -50, 1, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " " + std::to_string(c.width));
        const Table table = new_table(c.rows, c.columns, c.width);
        // Must be fatal, since back() on an empty row list below is undefined.
        ASSERT_EQ(table.rows.size(), c.expected_rows);
        EXPECT_EQ(table.grid, std::vector<float>(c.expected_columns, c.expected_width));
        EXPECT_TRUE(grid_consistent(table));
        for (const Cell& cell : table.rows.back().cells)
            EXPECT_EQ(cell.props.width, c.expected_width);
    }

    const Table table = new_table(1, 1, 100);
    EXPECT_EQ(table.props.style, "TableGrid");
    TableLook look;
    look.headerRow = look.bandedRows = look.firstColumn = true;
    EXPECT_EQ(table.props.look, look);
    // The requested 100 pt goes to the grid and the cells, and the table's own width stays unset.
    EXPECT_FALSE(table.props.width);
    EXPECT_TRUE(table.controls.open.empty());
    EXPECT_EQ(table.rows[0].props, RowProps{});
}

TEST(NewCell, HoldsOneEmptyParagraph)
{
    const Cell cell = new_cell();
    // Stops the test before it indexes a block that may not exist.
    ASSERT_EQ(cell.blocks.size(), 1u);
    ASSERT_TRUE(cell.blocks[0]->is_paragraph());
    EXPECT_TRUE(cell.blocks[0]->paragraph()->text().empty());
    EXPECT_EQ(cell.props, CellProps{});
    EXPECT_EQ(cell.props.span, 1u);
    EXPECT_EQ(cell.controls, ControlWrap{});
}

TEST(TableGrid, SpansOfZeroAndAboveSixtyThreeCountAsOneAndSixtyThree)
{
    // Row 0 counts as spans 1 and 2, so its cell 1 starts at column 1 and the row covers columns 0
    // to 2. A cell index past the row gives the column after its last cell, here 3. A row without
    // cells covers nothing, and neither does a missing row.
    const Table table = table_of({{0, 2}, {70}, {}});
    EXPECT_EQ(cell_grid_column(table, 0, 1), 1u);
    EXPECT_EQ(cell_grid_column(table, 0, 9), 3u);
    EXPECT_EQ(cell_grid_column(table, 1, 1), 63u);
    EXPECT_EQ(cell_grid_column(table, 5, 0), 0u);
    EXPECT_TRUE(row_covers_column(table, 0, 2));
    EXPECT_FALSE(row_covers_column(table, 0, 3));
    EXPECT_TRUE(row_covers_column(table, 1, 62));
    EXPECT_FALSE(row_covers_column(table, 1, 63));
    EXPECT_FALSE(row_covers_column(table, 2, 0));
    EXPECT_FALSE(row_covers_column(table, 3, 0));
}

TEST(GridColumns, InsertAndDelete)
{
    // Column 1 is a boundary in the row of two cells, which gains an empty cell there, but lies
    // inside the span of 2, which grows to 3. Deletion is the reverse: a spanned cell loses one
    // column, and a cell of one column goes with its text. The last remaining column is never
    // deleted.
    check_edits({
        {"insert at a boundary adds a cell, inside a spanned cell widens it",
         {{1, 1}, {2}},
         [](Table& t) { insert_grid_column(t, 1); },
         "1 1 1 / 3",
         "r0c0 _ r0c1 / r1c0",
         "72 72 72"},
        {"insert at the start", {{1, 1}, {2}}, [](Table& t) { insert_grid_column(t, 0); }, "1 1 1 / 1 2",
         "_ r0c0 r0c1 / _ r1c0", "72 72 72"},
        {"insert past the end appends", {{1, 1}, {2}}, [](Table& t) { insert_grid_column(t, 9); }, "1 1 1 / 2 1",
         "r0c0 r0c1 _ / r1c0 _", "72 72 72"},
        {"insert into a full grid changes nothing",
         {{63}},
         [](Table& t) { insert_grid_column(t, 3); },
         "63",
         "r0c0",
         grid_text(table_of({{63}}))},
        {"delete narrows a spanned cell and removes a single one",
         {{1, 1, 1}, {1, 2}},
         [](Table& t) { delete_grid_column(t, 1); },
         "1 1 / 1 1",
         "r0c0 r0c2 / r1c0 r1c1",
         "72 72"},
        {"delete under a cell of span 0 removes it", {{0, 1}}, [](Table& t) { delete_grid_column(t, 0); }, "1", "r0c1",
         "72"},
        {"delete the only column changes nothing", {{1}, {1}}, [](Table& t) { delete_grid_column(t, 0); }, "1 / 1",
         "r0c0 / r1c0", "72"},
        {"delete past the grid changes nothing", {{1, 1}}, [](Table& t) { delete_grid_column(t, 2); }, "1 1",
         "r0c0 r0c1", "72 72"},
    });
}

TEST(GridColumns, DeletingRemovesRowsLeftWithoutCells)
{
    // The second row has only the cell at column 0, so deleting that column leaves it empty and
    // the row goes too.
    Table table = table_of({{1, 1}, {1}});
    delete_grid_column(table, 0);
    EXPECT_EQ(shape(table), "1");
    EXPECT_EQ(texts(table), "r0c1");
}

TEST(InsertRow, CopiesTheTemplateAndContinuesMerges)
{
    // Row 0 gets a header flag, shading and a control end mark, so that the checks can tell which
    // of them an inserted row takes over.
    Table table = table_of({{1, 2}, {1, 2}});
    table.rows[0].cells[1].props.vmerge = VMerge::Restart;
    table.rows[0].cells[1].props.shading = Rgb{1, 2, 3};
    table.rows[1].cells[1].props.vmerge = VMerge::Continue;
    table.rows[0].props.header = true;
    table.rows[0].controls.close = 2;

    Table below_first = table;
    // The arguments are the position of the new row and the index of its template row. Header and
    // shading come from the template, while texts and controls start empty.
    insert_row(below_first, 1, 0);
    EXPECT_EQ(shape(below_first), "1 2r / 1 2 / 1 2c");
    EXPECT_EQ(texts(below_first), "r0c0 r0c1 / _ _ / r1c0 r1c1");
    EXPECT_TRUE(below_first.rows[1].props.header);
    EXPECT_EQ(below_first.rows[1].controls, ControlWrap{});
    EXPECT_EQ(below_first.rows[1].cells[1].props.shading, (Rgb{1, 2, 3}));

    Table after_continue = table;
    // Both indexes are cut back to the table: the row is appended and row 1 is its template. A
    // continuing cell in the template gives a continuing cell in the new row.
    insert_row(after_continue, 99, 99);
    EXPECT_EQ(shape(after_continue), "1 2r / 1 2c / 1 2c");
    EXPECT_TRUE(grid_consistent(after_continue));

    // With no row to serve as a template, nothing is inserted.
    Table empty;
    insert_row(empty, 0, 0);
    EXPECT_TRUE(empty.rows.empty());

    Table full = new_table(kMaxTableRows, 1, 72);
    insert_row(full, 0, 0);
    EXPECT_EQ(full.rows.size(), kMaxTableRows);
}

}
}
