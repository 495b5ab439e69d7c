/*
 * Checks that a table's vertical merges stay well formed when rows are removed or cut off, and how
 * cells join along a row or over a rectangle. The cases handed to check_edits give a name, the
 * cell spans of each row, an edit, and then the expected spans, texts and grid widths. In the
 * spans, r marks a cell that starts a vertical merge and c one that continues it. In the texts, _
 * is an empty cell and + joins the blocks of one cell.
 */
#include "lists_table_edit_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace lists_table_edit_fixtures;

// Cell `cell` of rows first .. last merged downwards, the continuing cells left holding one empty
// paragraph as merging leaves them.
void merge_down(Table& table, std::size_t cell, std::size_t first, std::size_t last)
{
    // Both ends are included and no index is checked, so rows up to `last` must exist and have a
    // cell at this index. It is a cell index, not a grid column, so the callers pick rows whose
    // cells line up.
    for (std::size_t r = first; r <= last; ++r) {
        Cell& target = table.rows[r].cells[cell];
        target.props.vmerge = r == first ? VMerge::Restart : VMerge::Continue;
        // The first row keeps its blocks, which hold the text of the merge, while the rows below
        // show _ in the expected texts.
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
             // Row 0 leaves with its text r0c0. Old row 1 becomes the start and old row 2 still
             // continues it.
             merge_down(t, 0, 0, 2);
             remove_row(t, 0);
         },
         "1r 1 / 1c 1 / 1 1",
         "_ r1c1 / _ r2c1 / r3c0 r3c1",
         "72 72"},
        {"a merge of two rows that loses its start leaves a plain cell",
         {{1, 1}, {1, 1}, {1, 1}},
         [](Table& t) {
             // Only old row 1 is left of this merge. A start with nothing below to continue it
             // becomes a plain cell, hence 1 and not 1r.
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
             // This has to follow merge_down, which would replace the text with an empty
             // paragraph.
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
             // Rows 0 and 2 become neighbours and still form a start and its continuation.
             merge_down(t, 0, 0, 2);
             remove_row(t, 1);
         },
         "1r / 1c",
         "r0c0 / _",
         "72"},
        {"each column's merge is mended on its own, by the grid column it starts at",
         {{1, 2}, {1, 2}, {1, 1, 1}},
         [](Table& t) {
             // The merge at grid column 0 covers three rows, the one at column 1 only two. Without
             // row 0, column 0 still has a continuation below and gets a new start, while column 1
             // meets the plain r2c1 and turns plain.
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
             // The second argument of mend_vertical_merges_at is the index of the row just below
             // the cut. Here 1 equals the row count, so the boundary has a row above it and none
             // below.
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
             // Boundary 0 has no row above, so the continuation now in row 0 must become the
             // start. Its text stays empty because r0c0 went with the erased row.
             t.rows.erase(t.rows.begin());
             mend_vertical_merges_at(t, 0);
         },
         "1r / 1c",
         "_ / _",
         "72"},
        {"a continuation of a differently placed cell above starts afresh",
         {{2}, {1, 1}, {1, 1}},
         [](Table& t) {
             // The start sits at grid column 0 and the continuation at column 1, so they do not
             // belong together. Row 2 continues neither of them, and both end up plain.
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
    // The arguments are the row, then the first and last cell index, both included. Spans 1, 2 and
    // 1 add up to 4 while the grid keeps its four columns. A last cell out of range refuses the
    // merge and is not cut back to the row's end.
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
    // The empty paragraph would otherwise lead the joined blocks and give +r0c1.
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
    // The arguments are the first and last row, then the first and last grid column, all included.
    // Blocks gather row by row in the top left cell, and the row below keeps one empty continuing
    // cell. A last row of 9 is cut back to row 1, which leaves a single row and so no vertical
    // merge.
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

}
}
