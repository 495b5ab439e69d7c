/*
 * Checks splitting a cell into parts, and the rules that grid edits share: rows stay consistent
 * with the grid, and nested tables are shared, not copied. A split uses the columns a cell already
 * spans when there are enough of them, and otherwise cuts the grid, which widens cells in other
 * rows. The expected strings give spans, texts and grid widths as check_edits compares them. The
 * random test at the end mixes the edits and checks the table after each step.
 */
#include "lists_table_edit_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_table_edit_fixtures;

// `first`, then `rest` until there are `count` items, separated by spaces.
std::string repeated(const std::string& first, const std::string& rest, std::size_t count)
{
    // The first item is written even for a count of 0, so the result is never without it.
    std::string out = first;
    for (std::size_t i = 1; i < count; ++i)
        out += " " + rest;
    return out;
}

TEST(SplitCell, WithinItsSpanOrAcrossTheGrid)
{
    // The arguments are the row, the cell index and the number of parts. Three columns into two
    // parts gives spans 2 and 1, the spare column going to the first part, and the grid stays as
    // it was. The first part keeps the text and the others start empty. A grid holds at most 63
    // columns, so the last column beside a span of 62 cannot be cut in two.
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
    // 216 pt is three columns of 72, and the division is exact, so the floats can be compared for
    // equality.
    spanned.rows[0].cells[0].props.width = 216;
    split_cell(spanned, 0, 0, 3);
    for (const Cell& cell : spanned.rows[0].cells)
        EXPECT_EQ(cell.props.width, 72.0f);

    // Without a width on the cell, a split that stays within its span gives the parts none either.
    Table unset = table_of({{2}});
    split_cell(unset, 0, 0, 2);
    EXPECT_FALSE(unset.rows[0].cells[0].props.width);
    EXPECT_FALSE(unset.rows[0].cells[1].props.width);

    Table across = table_of({{2}});
    // Neither value is usable as a width, so both columns count as 72 pt. The 144 pt in total then
    // make four parts of 36.
    across.grid = {std::numeric_limits<float>::quiet_NaN(), -3};
    split_cell(across, 0, 0, 4);
    EXPECT_EQ(grid_text(across), "36 36 36 36");
    for (const Cell& cell : across.rows[0].cells)
        EXPECT_EQ(cell.props.width, 36.0f);

    // A grid narrower than the row gets 72 pt columns first.
    Table short_grid = table_of({{2}});
    // The missing second column brings the row to 172 pt, which is 43 for each part. The cuts fall
    // at 43, 86 and 129, and the old boundary at 100 stays. The third part therefore spans two
    // columns, 14 and 29.
    short_grid.grid = {100};
    split_cell(short_grid, 0, 0, 4);
    EXPECT_EQ(shape(short_grid), "1 1 2 1");
    EXPECT_EQ(grid_text(short_grid), "43 43 14 29 43");
}

TEST(SplitCell, RefusesACellThatEndsPastTheLargestGrid)
{
    Table table = table_of({{62, 1}});
    // Raising the span after the table is built makes the cell end at column 64, one more than a
    // grid can hold.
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
    // Kept as a handle to the nested table's block, so that the checks below can ask for the same
    // shared block and not just an equal one.
    const SharedBlock nested = outer.rows[1].cells[1].blocks.back();

    Table merged = outer;
    merge_cells(merged, 0, 1, 0, 1);
    const Cell& top = merged.rows[0].cells[0];
    // The nested table was the last block of r1c1, the last cell to be joined, so it ends up at
    // the back of the merged cell.
    EXPECT_EQ(cell_text(top), "r0c0+r0c1+r1c0+r1c1+<table>");
    EXPECT_TRUE(top.blocks.back().shares_with(nested));
    EXPECT_EQ(*top.blocks.back()->table(), inner);

    Table widened = outer;
    // Inserting and then deleting column 0 brings the cells back to their old indexes. The split
    // leaves the blocks in its first part, so the nested table is still found in cell 1.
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
    // A fixed seed repeats the same run with a given standard library. The distribution's results
    // may differ between libraries.
    std::mt19937 random(7);
    // The upper bound n is included, so pick(rows) can also give the index one past the last row,
    // which the edits have to tolerate.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(random); };
    for (int round = 0; round < 40; ++round) {
        Table table = new_table(1 + pick(4), 1 + pick(5), 400);
        for (int step = 0; step < 60; ++step) {
            const std::size_t rows = table.rows.size();
            const std::size_t columns = table.grid.size();
            const std::size_t row = pick(rows);
            // `row` may lie past the table, and then there are no cells to count. Any small number
            // serves to pick from.
            const std::size_t cells = row < rows ? table.rows[row].cells.size() : 1;
            const std::size_t op = pick(5);
            // Records the shape before the edit, since a failed check below only sees the table
            // after it.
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
            // Fatal checks, because further steps on a broken table would only report follow-on
            // failures.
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
        // Comparing the whole control also shows that the fields not set here keep their defaults.
        // Kinds that show no prompt expect an empty placeholder.
        const ContentControl control = new_content_control(c.kind);
        ContentControl expected;
        expected.kind = c.kind;
        expected.placeholderText = c.placeholder;
        EXPECT_EQ(control, expected);
    }
}

}
}
