#include "doc/edit/table_edit.h"

#include "doc/block.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace calvera::doc {
namespace {

SharedBlock text_block(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

// Rows of cells given by their spans; every column 72 pt wide, the grid as wide as the widest row.
// Cell texts name their place: "r0c1".
Table table_of(const std::vector<std::vector<std::uint32_t>>& spans)
{
    Table table;
    std::size_t columns = 0;
    for (std::size_t r = 0; r < spans.size(); ++r) {
        Row row;
        std::size_t sum = 0;
        for (std::size_t c = 0; c < spans[r].size(); ++c) {
            Cell cell;
            cell.props.span = spans[r][c];
            cell.blocks.push_back(text_block("r" + std::to_string(r) + "c" + std::to_string(c)));
            row.cells.push_back(std::move(cell));
            sum += spans[r][c] == 0 ? 1 : spans[r][c];
        }
        columns = std::max(columns, sum);
        table.rows.push_back(std::move(row));
    }
    table.grid.assign(columns, 72);
    return table;
}

std::string cell_text(const Cell& cell)
{
    std::string out;
    for (const SharedBlock& block : cell.blocks) {
        if (!out.empty())
            out += '+';
        out += block->is_paragraph() ? block->paragraph()->text() : std::string("<table>");
    }
    return out;
}

// The cells row by row: cells apart by spaces, rows by " / ".
template <typename Describe>
std::string each_cell(const Table& table, Describe describe)
{
    std::string out;
    for (const Row& row : table.rows) {
        if (!out.empty())
            out += " / ";
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            if (c > 0)
                out += ' ';
            out += describe(row.cells[c]);
        }
    }
    return out;
}

// "2r 1 / 2c 1": each cell's stored span, "r" or "c" for a vertical merge it starts or continues.
std::string shape(const Table& table)
{
    return each_cell(table, [](const Cell& cell) {
        std::string out = std::to_string(cell.props.span);
        if (cell.props.vmerge == VMerge::Restart)
            out += 'r';
        else if (cell.props.vmerge == VMerge::Continue)
            out += 'c';
        return out;
    });
}

std::string texts(const Table& table)
{
    return each_cell(table, [](const Cell& cell) {
        const std::string text = cell_text(cell);
        return text.empty() ? std::string("_") : text;
    });
}

std::string grid_text(const Table& table)
{
    std::string out;
    for (float width : table.grid) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(static_cast<int>(std::lround(width)));
    }
    return out;
}

// `first`, then `rest` until there are `count` items, separated by spaces.
std::string repeated(const std::string& first, const std::string& rest, std::size_t count)
{
    std::string out = first;
    for (std::size_t i = 1; i < count; ++i)
        out += " " + rest;
    return out;
}

// Every row's cells cover the grid exactly.
::testing::AssertionResult grid_consistent(const Table& table)
{
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        std::size_t sum = 0;
        for (const Cell& cell : table.rows[r].cells)
            sum += effective_span(cell.props);
        if (sum != table.grid.size())
            return ::testing::AssertionFailure()
                   << "row " << r << " covers " << sum << " of " << table.grid.size() << " columns";
        for (const Cell& cell : table.rows[r].cells)
            if (cell.blocks.empty())
                return ::testing::AssertionFailure() << "row " << r << " has a cell without blocks";
    }
    return ::testing::AssertionSuccess();
}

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
    EXPECT_FALSE(table.props.width);
    EXPECT_TRUE(table.controls.open.empty());
    EXPECT_EQ(table.rows[0].props, RowProps{});
}

TEST(NewCell, HoldsOneEmptyParagraph)
{
    const Cell cell = new_cell();
    ASSERT_EQ(cell.blocks.size(), 1u);
    ASSERT_TRUE(cell.blocks[0]->is_paragraph());
    EXPECT_TRUE(cell.blocks[0]->paragraph()->text().empty());
    EXPECT_EQ(cell.props, CellProps{});
    EXPECT_EQ(cell.props.span, 1u);
    EXPECT_EQ(cell.controls, ControlWrap{});
}

TEST(TableGrid, SpansOfZeroAndAboveSixtyThreeCountAsOneAndSixtyThree)
{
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

struct EditCase {
    const char* name;
    std::vector<std::vector<std::uint32_t>> spans;
    std::function<void(Table&)> edit;
    std::string shape;
    std::string texts;
    std::string grid;
};

void check_edits(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Table table = table_of(c.spans);
        c.edit(table);
        EXPECT_EQ(shape(table), c.shape);
        EXPECT_EQ(texts(table), c.texts);
        EXPECT_EQ(grid_text(table), c.grid);
        EXPECT_TRUE(grid_consistent(table));
    }
}

TEST(GridColumns, InsertAndDelete)
{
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
    Table table = table_of({{1, 1}, {1}});
    delete_grid_column(table, 0);
    EXPECT_EQ(shape(table), "1");
    EXPECT_EQ(texts(table), "r0c1");
}

TEST(InsertRow, CopiesTheTemplateAndContinuesMerges)
{
    Table table = table_of({{1, 2}, {1, 2}});
    table.rows[0].cells[1].props.vmerge = VMerge::Restart;
    table.rows[0].cells[1].props.shading = Rgb{1, 2, 3};
    table.rows[1].cells[1].props.vmerge = VMerge::Continue;
    table.rows[0].props.header = true;
    table.rows[0].controls.close = 2;

    Table below_first = table;
    insert_row(below_first, 1, 0);
    EXPECT_EQ(shape(below_first), "1 2r / 1 2 / 1 2c");
    EXPECT_EQ(texts(below_first), "r0c0 r0c1 / _ _ / r1c0 r1c1");
    EXPECT_TRUE(below_first.rows[1].props.header);
    EXPECT_EQ(below_first.rows[1].controls, ControlWrap{});
    EXPECT_EQ(below_first.rows[1].cells[1].props.shading, (Rgb{1, 2, 3}));

    Table after_continue = table;
    insert_row(after_continue, 99, 99);
    EXPECT_EQ(shape(after_continue), "1 2r / 1 2c / 1 2c");
    EXPECT_TRUE(grid_consistent(after_continue));

    Table empty;
    insert_row(empty, 0, 0);
    EXPECT_TRUE(empty.rows.empty());

    Table full = new_table(kMaxTableRows, 1, 72);
    insert_row(full, 0, 0);
    EXPECT_EQ(full.rows.size(), kMaxTableRows);
}

// Cell `cell` of rows first .. last merged downwards, the continuing cells left holding one empty
// paragraph as merging leaves them.
void merge_down(Table& table, std::size_t cell, std::size_t first, std::size_t last)
{
    for (std::size_t r = first; r <= last; ++r) {
        Cell& target = table.rows[r].cells[cell];
        target.props.vmerge = r == first ? VMerge::Restart : VMerge::Continue;
        if (r > first)
            target.blocks = new_cell().blocks;
    }
}

TEST(RemoveRow, KeepsEveryVerticalMergeHeaded)
{
    check_edits({
        {"the first continuing cell below a removed start starts the merge and keeps its own blocks",
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}},
         [](Table& t) {
             merge_down(t, 0, 0, 2);
             remove_row(t, 0);
         },
         "1r 1 / 1c 1 / 1 1",
         "_ r1c1 / _ r2c1 / r3c0 r3c1",
         "72 72"},
        {"a merge of two rows that loses its start leaves a plain cell",
         {{1, 1}, {1, 1}, {1, 1}},
         [](Table& t) {
             merge_down(t, 1, 0, 1);
             remove_row(t, 0);
         },
         "1 1 / 1 1",
         "r1c0 _ / r2c0 r2c1",
         "72 72"},
        {"a continuing cell that held text of its own keeps it as the new start",
         {{1}, {1}, {1}},
         [](Table& t) {
             merge_down(t, 0, 0, 2);
             t.rows[1].cells[0].blocks = {text_block("own")};
             remove_row(t, 0);
         },
         "1r / 1c",
         "own / _",
         "72"},
        {"removing a merge's last row leaves its start plain",
         {{1, 1}, {1, 1}},
         [](Table& t) {
             merge_down(t, 0, 0, 1);
             remove_row(t, 1);
         },
         "1 1",
         "r0c0 r0c1",
         "72 72"},
        {"removing a middle row keeps the merge across it",
         {{1}, {1}, {1}},
         [](Table& t) {
             merge_down(t, 0, 0, 2);
             remove_row(t, 1);
         },
         "1r / 1c",
         "r0c0 / _",
         "72"},
        {"each column's merge is mended on its own, by the grid column it starts at",
         {{1, 2}, {1, 2}, {1, 1, 1}},
         [](Table& t) {
             merge_down(t, 0, 0, 2);
             merge_down(t, 1, 0, 1);
             remove_row(t, 0);
         },
         "1r 2 / 1c 1 1",
         "_ _ / _ r2c1 r2c2",
         "72 72 72"},
        {"a merge below the removed row is left alone",
         {{1}, {1}, {1}},
         [](Table& t) {
             merge_down(t, 0, 1, 2);
             remove_row(t, 0);
         },
         "1r / 1c",
         "r1c0 / _",
         "72"},
        {"a row past the table changes nothing",
         {{1}, {1}},
         [](Table& t) {
             merge_down(t, 0, 0, 1);
             remove_row(t, 2);
         },
         "1r / 1c",
         "r0c0 / _",
         "72"},
        {"the only row goes", {{1}}, [](Table& t) { remove_row(t, 0); }, "", "", "72"},
    });
}

TEST(MendVerticalMerges, AcrossACutBetweenRows)
{
    check_edits({
        {"rows cut off below a start leave it plain",
         {{1}, {1}, {1}},
         [](Table& t) {
             merge_down(t, 0, 0, 2);
             t.rows.resize(1);
             mend_vertical_merges_at(t, 1);
         },
         "1",
         "r0c0",
         "72"},
        {"a table cut out of a merge's middle starts it in its first row",
         {{1}, {1}, {1}},
         [](Table& t) {
             merge_down(t, 0, 0, 2);
             t.rows.erase(t.rows.begin());
             mend_vertical_merges_at(t, 0);
         },
         "1r / 1c",
         "_ / _",
         "72"},
        {"a continuation of a differently placed cell above starts afresh",
         {{2}, {1, 1}, {1, 1}},
         [](Table& t) {
             t.rows[0].cells[0].props.vmerge = VMerge::Restart;
             t.rows[1].cells[1].props.vmerge = VMerge::Continue;
             mend_vertical_merges_at(t, 1);
         },
         "2 / 1 1 / 1 1",
         "r0c0 / r1c0 r1c1 / r2c0 r2c1",
         "72 72"},
        {"a boundary past the table changes nothing",
         {{1}, {1}},
         [](Table& t) {
             merge_down(t, 0, 0, 1);
             mend_vertical_merges_at(t, 5);
         },
         "1r / 1c",
         "r0c0 / _",
         "72"},
    });
}

TEST(MergeCells, InARow)
{
    check_edits({
        {"spans and blocks join the first cell",
         {{1, 2, 1}},
         [](Table& t) { merge_cells_in_row(t, 0, 0, 2); },
         "4",
         "r0c0+r0c1+r0c2",
         "72 72 72 72"},
        {"a span of 0 counts as one", {{0, 0, 1}}, [](Table& t) { merge_cells_in_row(t, 0, 0, 1); }, "2 1",
         "r0c0+r0c1 r0c2", "72 72 72"},
        {"first not before last changes nothing", {{1, 1}}, [](Table& t) { merge_cells_in_row(t, 0, 1, 1); }, "1 1",
         "r0c0 r0c1", "72 72"},
        {"last past the row changes nothing", {{1, 1}}, [](Table& t) { merge_cells_in_row(t, 0, 0, 2); }, "1 1",
         "r0c0 r0c1", "72 72"},
        {"missing row changes nothing", {{1, 1}}, [](Table& t) { merge_cells_in_row(t, 1, 0, 1); }, "1 1", "r0c0 r0c1",
         "72 72"},
    });
}

TEST(MergeCells, DropsTheEmptyParagraphOfTheFirstCell)
{
    Table table = table_of({{1, 1}});
    table.rows[0].cells[0] = new_cell();
    merge_cells_in_row(table, 0, 0, 1);
    EXPECT_EQ(texts(table), "r0c1");

    // Only an empty first paragraph goes: the second cell's empty paragraph stays.
    Table both = table_of({{1, 1}});
    both.rows[0].cells[1] = new_cell();
    merge_cells_in_row(both, 0, 0, 1);
    EXPECT_EQ(cell_text(both.rows[0].cells[0]), "r0c0+");
}

TEST(MergeCells, OverARectangle)
{
    check_edits({
        {"two by two",
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
         [](Table& t) { merge_cells(t, 0, 1, 0, 1); },
         "2r 1 / 2c 1 / 1 1 1",
         "r0c0+r0c1+r1c0+r1c1 r0c2 / _ r1c2 / r2c0 r2c1 r2c2",
         "72 72 72"},
        {"one row merges without a vertical merge",
         {{1, 1, 1}, {1, 1, 1}},
         [](Table& t) { merge_cells(t, 1, 1, 1, 2); },
         "1 1 1 / 1 2",
         "r0c0 r0c1 r0c2 / r1c0 r1c1+r1c2",
         "72 72 72"},
        {"a column range inside a spanned cell",
         {{3}, {1, 1, 1}},
         [](Table& t) { merge_cells(t, 0, 1, 1, 2); },
         "3r / 1 2c",
         "r0c0+r1c1+r1c2 / r1c0 _",
         "72 72 72"},
        {"rows past the end are cut off",
         {{1, 1}, {1, 1}},
         [](Table& t) { merge_cells(t, 1, 9, 0, 1); },
         "1 1 / 2",
         "r0c0 r0c1 / r1c0+r1c1",
         "72 72"},
        {"a column one row does not reach",
         {{1, 1}, {1, 1}},
         [](Table& t) { merge_cells(t, 0, 1, 5, 6); },
         "1 1 / 1 1",
         "r0c0 r0c1 / r1c0 r1c1",
         "72 72"},
        {"first row past the table changes nothing",
         {{1, 1}},
         [](Table& t) { merge_cells(t, 3, 4, 0, 1); },
         "1 1",
         "r0c0 r0c1",
         "72 72"},
    });
}

TEST(SplitCell, WithinItsSpanOrAcrossTheGrid)
{
    check_edits({
        {"span 3 into 3", {{3}, {1, 1, 1}}, [](Table& t) { split_cell(t, 0, 0, 3); }, "1 1 1 / 1 1 1",
         "r0c0 _ _ / r1c0 r1c1 r1c2", "72 72 72"},
        {"span 3 into 2", {{3}, {1, 1, 1}}, [](Table& t) { split_cell(t, 0, 0, 2); }, "2 1 / 1 1 1", "r0c0 _ / r1c0 r1c1 r1c2",
         "72 72 72"},
        // The other rows widen the cell over the split column, so they keep their look.
        {"one column into 2", {{1, 1}, {1, 1}}, [](Table& t) { split_cell(t, 0, 1, 2); }, "1 1 1 / 1 2",
         "r0c0 r0c1 _ / r1c0 r1c1", "72 36 36"},
        // Thirds of 144 pt: 48 and 96 fall inside the columns, which split at them.
        {"span 2 into 3", {{2, 1}, {1, 1, 1}}, [](Table& t) { split_cell(t, 0, 0, 3); }, "1 2 1 1 / 2 2 1",
         "r0c0 _ _ r0c1 / r1c0 r1c1 r1c2", "48 24 24 48 72"},
        {"parts of 0 and 1 change nothing", {{1, 1}}, [](Table& t) { split_cell(t, 0, 0, 0), split_cell(t, 0, 0, 1); },
         "1 1", "r0c0 r0c1", "72 72"},
        {"missing cell changes nothing", {{1, 1}}, [](Table& t) { split_cell(t, 0, 2, 2); }, "1 1", "r0c0 r0c1",
         "72 72"},
        {"a full grid drops the points it cannot split at",
         {{62, 1}},
         [](Table& t) { split_cell(t, 0, 1, 2); },
         "62 1",
         "r0c0 r0c1",
         grid_text(table_of({{63}}))},
        {"more parts than 63 count as 63", {{63}}, [](Table& t) { split_cell(t, 0, 0, 500); },
         repeated("1", "1", 63), repeated("r0c0", "_", 63), grid_text(table_of({{63}}))},
    });
}

TEST(SplitCell, SetsWidthsFromTheGrid)
{
    Table spanned = table_of({{3}});
    spanned.rows[0].cells[0].props.width = 216;
    split_cell(spanned, 0, 0, 3);
    for (const Cell& cell : spanned.rows[0].cells)
        EXPECT_EQ(cell.props.width, 72.0f);

    Table unset = table_of({{2}});
    split_cell(unset, 0, 0, 2);
    EXPECT_FALSE(unset.rows[0].cells[0].props.width);
    EXPECT_FALSE(unset.rows[0].cells[1].props.width);

    Table across = table_of({{2}});
    across.grid = {std::numeric_limits<float>::quiet_NaN(), -3};
    split_cell(across, 0, 0, 4);
    EXPECT_EQ(grid_text(across), "36 36 36 36");
    for (const Cell& cell : across.rows[0].cells)
        EXPECT_EQ(cell.props.width, 36.0f);

    // A grid narrower than the row gets 72 pt columns first.
    Table short_grid = table_of({{2}});
    short_grid.grid = {100};
    split_cell(short_grid, 0, 0, 4);
    EXPECT_EQ(shape(short_grid), "1 1 2 1");
    EXPECT_EQ(grid_text(short_grid), "43 43 14 29 43");
}

TEST(SplitCell, RefusesACellThatEndsPastTheLargestGrid)
{
    Table table = table_of({{62, 1}});
    table.rows[0].cells[1].props.span = 2;
    const Table before = table;
    split_cell(table, 0, 1, 3);
    EXPECT_EQ(table, before);
}

TEST(GridEdits, LeaveNestedTablesShared)
{
    Table inner = table_of({{1, 1}});
    Table outer = table_of({{1, 1}, {1, 1}});
    outer.rows[1].cells[1].blocks.push_back(share_block(Block(inner)));
    const SharedBlock nested = outer.rows[1].cells[1].blocks.back();

    Table merged = outer;
    merge_cells(merged, 0, 1, 0, 1);
    const Cell& top = merged.rows[0].cells[0];
    EXPECT_EQ(cell_text(top), "r0c0+r0c1+r1c0+r1c1+<table>");
    EXPECT_TRUE(top.blocks.back().shares_with(nested));
    EXPECT_EQ(*top.blocks.back()->table(), inner);

    Table widened = outer;
    insert_grid_column(widened, 0);
    delete_grid_column(widened, 0);
    split_cell(widened, 1, 1, 2);
    EXPECT_TRUE(widened.rows[1].cells[1].blocks.back().shares_with(nested));
    EXPECT_TRUE(grid_consistent(widened));
    // The original keeps its cells: the edits worked on a copy whose cells share the blocks.
    EXPECT_EQ(shape(outer), "1 1 / 1 1");
}

TEST(GridEdits, KeepEveryRowConsistentUnderRandomEdits)
{
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    for (int round = 0; round < 40; ++round) {
        Table table = new_table(1 + pick(4), 1 + pick(5), 400);
        for (int step = 0; step < 60; ++step) {
            const std::size_t rows = table.rows.size();
            const std::size_t columns = table.grid.size();
            const std::size_t row = pick(rows);
            const std::size_t cells = row < rows ? table.rows[row].cells.size() : 1;
            const std::size_t op = pick(5);
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step) + " op " +
                         std::to_string(op) + " before " + shape(table));
            switch (op) {
            case 0: insert_grid_column(table, pick(columns + 1)); break;
            case 1: delete_grid_column(table, pick(columns)); break;
            case 2: insert_row(table, pick(rows + 1), pick(rows)); break;
            case 3: merge_cells_in_row(table, row, pick(cells), pick(cells)); break;
            case 4: merge_cells(table, row, row + pick(2), pick(columns), pick(columns + 1)); break;
            default: split_cell(table, row, pick(cells), pick(4)); break;
            }
            ASSERT_FALSE(table.rows.empty());
            ASSERT_TRUE(grid_consistent(table));
        }
    }
}

TEST(NewContentControl, SetsThePlaceholderByKind)
{
    struct Case {
        ControlKind kind;
        const char* placeholder;
    };
    const Case cases[] = {
        {ControlKind::RichText{}, "Type here."},
        {ControlKind::Text{}, "Type here."},
        {ControlKind::Gallery{}, "Type here."},
        {ControlKind::ComboBox{}, "Pick an option."},
        {ControlKind::DropDown{}, "Pick an option."},
        {ControlKind::Date{}, "Pick a date."},
        {ControlKind::CheckBox{}, ""},
        {ControlKind::Picture{}, ""},
        {ControlKind::RepeatingSection{}, ""},
        {ControlKind::RepeatingSectionItem{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.value.index());
        const ContentControl control = new_content_control(c.kind);
        ContentControl expected;
        expected.kind = c.kind;
        expected.placeholderText = c.placeholder;
        EXPECT_EQ(control, expected);
    }
}

}
}
