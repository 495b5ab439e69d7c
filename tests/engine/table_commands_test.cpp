/*
 * Runs the table commands by id on small tables described by their cell texts, and checks the
 * texts, spans, grid widths, merge marks and selection that result. Each entry in the list pairs a
 * starting table and selection with a command, its parameters and a function that inspects the
 * session afterwards. Where plain texts can't describe the start, a last function sets spans,
 * merge marks or grid widths on the table first. The loop at the end hands the entries to the
 * shared case runner one by one.
 */
#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

TEST(TableStructure, EditsByIdWithUndo)
{
    const Texts two = {{"a", "b"}, {"c", "d"}};
    // One column of three rows, for the cases where only rows matter.
    const Texts three = {{"a"}, {"b"}, {"c"}};
    const CommandCase cases[] = {
        table_case("a row above copies the caret row's cells, caret in the new row", two, in_cell(1, 1),
                   "table.insertRowAbove", obj({}),
                   [](const Session& s) {
                       // The blank row takes index 1, the caret's old row, and pushes "c", "d"
                       // down to index 2. That is why the unchanged coordinates (1, 1) now name a
                       // cell of the new row.
                       EXPECT_EQ(texts_of(table_in(s)), (Texts{{"a", "b"}, {"", ""}, {"c", "d"}}));
                       EXPECT_EQ(s.selection, in_cell(1, 1));
                   }),
        table_case("as many rows as the selection covers", three, cells(0, 0, 1, 0), "table.insertRowBelow", obj({}),
                   [](const Session& s) { EXPECT_EQ(texts_of(table_in(s)).size(), 5U); }),
        table_case("below a merge's first row the copy starts nothing; a continuing cell continues",
                   {{"a", "b"}, {"c", "d"}}, in_cell(0, 1), "table.insertRowBelow", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       // Row 1 is the inserted copy of row 0. Its cell must not take over the
                       // Restart mark, or a second merge would begin there. The old row 1 is now
                       // row 2 and still carries Continue.
                       EXPECT_EQ(t.rows[1].cells[1].props.vmerge, doc::VMerge::None);
                       EXPECT_EQ(t.rows[2].cells[1].props.vmerge, doc::VMerge::Continue);
                   },
                   [](doc::Table& t) {
                       t.rows[0].cells[1].props.vmerge = doc::VMerge::Restart;
                       t.rows[1].cells[1].props.vmerge = doc::VMerge::Continue;
                   }),
        table_case("a column right keeps the total width", two, in_cell(0, 0), "table.insertColumnRight", obj({}),
                   [](const Session& s) {
                       const auto& grid = table_in(s).grid;
                       // A failed ASSERT returns from this lambda only, which is enough to keep
                       // the grid reads below in bounds.
                       ASSERT_EQ(grid.size(), 3U);
                       // Two columns of 200 plus a new one of 200 make 600, and scaling by 400/600
                       // brings each to 133.33.
                       for (float w : grid)
                           EXPECT_NEAR(w, 400.0f / 3, 0.01);
                       EXPECT_EQ(s.selection, in_cell(0, 1));
                   }),
        table_case("the new column takes its right neighbour's width before the scaling", two, in_cell(0, 0),
                   "table.insertColumnRight", obj({}),
                   [](const Session& s) {
                       const auto& grid = table_in(s).grid;
                       ASSERT_EQ(grid.size(), 3U);
                       // The grid goes from 100, 300 to 100, 300, 300, which adds up to 700.
                       // Scaled back to a total of 400, the columns are about 57.14, 171.43 and
                       // 171.43.
                       EXPECT_NEAR(grid[0], 100 * 400.0f / 700, 0.01);
                       EXPECT_NEAR(grid[1], 300 * 400.0f / 700, 0.01);
                   },
                   [](doc::Table& t) { t.grid = {100, 300}; }),
        table_case("a cell spanning the new column widens", {{"wide"}, {"x", "y", "z"}}, in_cell(1, 0),
                   "table.insertColumnRight", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       // The new column falls inside the wide cell, between grid columns 0 and 1,
                       // so row 0 gains span (3 to 4) and no cell, while row 1 gains a real cell.
                       EXPECT_EQ(t.rows[0].cells.size(), 1U);
                       EXPECT_EQ(t.rows[0].cells[0].props.span, 4U);
                       EXPECT_EQ(t.rows[1].cells.size(), 4U);
                   },
                   [](doc::Table& t) {
                       t.grid = {100, 100, 100};
                       t.rows[0].cells[0].props.span = 3;
                   }),
        table_case("deleting one row of three", three, in_cell(1, 0), "table.deleteRow", obj({}),
                   [](const Session& s) {
                       EXPECT_EQ(texts_of(table_in(s)), (Texts{{"a"}, {"c"}}));
                       // The coordinates stay the same, but the cell there is now "c", which moved
                       // up into the gap.
                       EXPECT_EQ(s.selection, in_cell(1, 0));
                   }),
        table_case("deleting a column a merged cell spans only narrows it", {{"wide"}, {"x", "y"}}, in_cell(1, 1),
                   "table.deleteColumn", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       // Only row 1 loses a cell. The wide cell covered the deleted column and one
                       // more, so its span drops from 2 to 1 and its text stays.
                       EXPECT_EQ(texts_of(t), (Texts{{"wide"}, {"x"}}));
                       EXPECT_EQ(t.rows[0].cells[0].props.span, 1U);
                       EXPECT_EQ(t.grid.size(), 1U);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.span = 2; }),
        table_case("the caret cell goes, the row gets shorter", two, in_cell(0, 1), "table.deleteCells", obj({}),
                   [](const Session& s) {
                       // Rows may end up with different cell counts: the row below is not touched.
                       // Cell 1 of row 0 is gone, so the caret falls back to cell 0.
                       EXPECT_EQ(texts_of(table_in(s)), (Texts{{"a"}, {"c", "d"}}));
                       EXPECT_EQ(s.selection, in_cell(0, 0));
                   }),
        table_case("two cells side by side merge", {{"a", "b", ""}}, cells(0, 0, 0, 2), "table.merge", obj({}),
                   [](const Session& s) {
                       const auto& cell = table_in(s).rows[0].cells[0];
                       EXPECT_EQ(table_in(s).rows[0].cells.size(), 1U);
                       EXPECT_EQ(cell.props.span, 3U);
                       // The empty third cell adds no blank line to the text, though its column
                       // still counts in the span of 3.
                       EXPECT_EQ(cell_text(cell), "a\nb");
                       // A merge within one row is expressed by span alone, so no vertical mark
                       // may appear.
                       EXPECT_EQ(cell.props.vmerge, doc::VMerge::None);
                   }),
        table_case("a 2 x 2 block merges down and across", two, cells(0, 0, 1, 1), "table.merge", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       // Texts are gathered row by row into the top left cell. The second row
                       // keeps one empty cell as the continuing part, and it needs the same span
                       // of 2 as the cell above.
                       EXPECT_EQ(texts_of(t), (Texts{{"a\nb\nc\nd"}, {""}}));
                       EXPECT_EQ(t.rows[0].cells[0].props.vmerge, doc::VMerge::Restart);
                       EXPECT_EQ(t.rows[1].cells[0].props.vmerge, doc::VMerge::Continue);
                       EXPECT_EQ(t.rows[1].cells[0].props.span, 2U);
                   }),
        table_case("a cell of span 1 splits its grid column", {{"a", "b"}, {"c", "d"}}, in_cell(0, 0), "table.split",
                   obj({{"columns", 3}}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       ASSERT_EQ(t.grid.size(), 4U);
                       // The 100 wide column becomes three of 33.33, giving a grid of four. The
                       // cell below, "c", isn't split, so it must span the three pieces to keep
                       // its width.
                       EXPECT_NEAR(t.grid[0], 100.0f / 3, 0.01);
                       EXPECT_EQ(t.rows[0].cells.size(), 4U);
                       EXPECT_EQ(t.rows[1].cells[0].props.span, 3U);
                   },
                   [](doc::Table& t) { t.grid = {100, 100}; }),
        table_case("a bad column count splits in two", two, in_cell(0, 0), "table.split", obj({{"columns", "x"}}),
                   [](const Session& s) { EXPECT_EQ(table_in(s).rows[0].cells.size(), 3U); }),
        table_case("select column takes both columns of a span-2 cell", {{"wide"}, {"x", "y"}}, in_cell(0, 0),
                   "table.selectColumn", obj({}),
                   [](const Session& s) {
                       const auto range = cell_selection(s);
                       ASSERT_TRUE(range);
                       // The caret cell covers grid columns 0 and 1, so both are taken, down to
                       // the last row.
                       EXPECT_EQ(range->first_col, 0U);
                       EXPECT_EQ(range->last_col, 1U);
                       EXPECT_EQ(range->last_row, 1U);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.span = 2; }),
    };
    for (const auto& c : cases)
        run_command_case(c);
}

}
}
