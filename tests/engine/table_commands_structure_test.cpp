/*
 * Runs the commands that split, shrink, nest or delete tables, and the selection helpers they work
 * with, then checks the blocks, cells and selection left behind. The sessions hold the table as
 * body block 1 between the paragraphs "before" and "after", so block paths such as {1} point at
 * it. The last part is about vertical merges: merge_down sets one up, a command disturbs it, and
 * merge_states and expect_merges_headed check that no cell continues a merge that has no start.
 */
#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

TEST(TableStructure, EditsThatChangeTheBlocks)
{
    // With the caret in row 2, rows 0 and 1 stay in block 1 and the other three move to block 3;
    // the empty paragraph between them, block 2, takes the caret.
    CommandCase split_table = table_case("split above the caret row", {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}},
                                         in_cell(2, 0), "table.splitTable", obj({}), [](const Session& s) {
                                             EXPECT_EQ(table_in(s, {1}).rows.size(), 2U);
                                             EXPECT_EQ(table_in(s, {3}).rows.size(), 3U);
                                             EXPECT_EQ(table_in(s, {3}).grid, table_in(s, {1}).grid);
                                             EXPECT_EQ(s.selection, selection_caret(doc::body_pos(2, 0)));
                                         });
    split_table.paragraphs = {"before", "", "", "", "after"};
    run_command_case(split_table);

    CommandCase delete_all_rows = table_case("every row selected deletes the table", {{"a"}, {"b"}}, cells(0, 0, 1, 0),
                                             "table.deleteRow", obj({}), {});
    delete_all_rows.paragraphs = {"before", "after"};
    // The table was block 1, so the caret lands at the start of the paragraph that moves up into
    // its place.
    delete_all_rows.after = testing::caret_at(1, 0);
    run_command_case(delete_all_rows);

    CommandCase one_column = table_case("a one-column table goes as a whole", {{"a"}, {"b"}}, in_cell(0, 0),
                                        "table.deleteColumn", obj({}), {});
    one_column.paragraphs = {"before", "after"};
    run_command_case(one_column);

    // The caret is in row 0, which leaves no rows above it for a first half, and a single cell has
    // nothing to merge with.
    auto session = table_session({{"a"}}, in_cell(0, 0));
    auto refused = execute(session, "table.splitTable", obj({}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "can't split at the first row");
    auto single = execute(session, "table.merge", obj({}));
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error().message(), "select two or more cells to merge");
}


TEST(TableStructure, NestedTablesEditTheInnerOne)
{
    auto document = doc::document_from_plain_text("before\nafter");
    doc::Table outer = make_table({{"x", ""}});
    // The cell already holds an empty paragraph as block 0, so the inner table becomes its block
    // 1.
    outer.rows[0].cells[1].blocks.push_back(doc::share_block(doc::Block(make_table({{"i"}}))));
    MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(outer))));
    auto session = session_new(std::move(document));
    // The path reads block 1, row 0, cell 1, block 1 for the inner table, then row 0, cell 0,
    // block 0 inside it.
    const doc::Pos inner{doc::StoryRef::body(), {1, 0, 1, 1, 0, 0, 0}, 0};
    session.selection = selection_caret(inner);
    ASSERT_TRUE(execute(session, "table.insertRowBelow", obj({})));
    EXPECT_EQ(table_in(session, {1, 0, 1, 1}).rows.size(), 2U);
    EXPECT_EQ(table_in(session, {1}).rows.size(), 1U);

    // Select-all widens step by step: the inner cell, the inner table, the outer cell, the outer row
    // (here the whole outer table), then the story.
    session.selection = selection_caret(inner);
    ASSERT_TRUE(select_all_in_table(session));
    // The row inserted above gives the inner table two rows, which is what tells its first cell
    // from the whole of it.
    EXPECT_EQ(cell_selection(session)->last_row, 0U);
    ASSERT_TRUE(select_all_in_table(session));
    EXPECT_EQ(cell_selection(session)->table, (doc::BlockPath{1, 0, 1, 1}));
    EXPECT_EQ(cell_selection(session)->last_row, 1U);
    ASSERT_TRUE(select_all_in_table(session));
    EXPECT_EQ(cell_selection(session)->table, (doc::BlockPath{1}));
    EXPECT_EQ(cell_selection(session)->first_col, 1U);
    ASSERT_TRUE(select_all_in_table(session));
    EXPECT_EQ(cell_selection(session)->first_col, 0U);
    // The selection already covers the outer table, so no wider step is left inside it.
    EXPECT_FALSE(select_all_in_table(session));
}


TEST(TableStructure, DeletionUnderTrackedChanges)
{
    auto session = table_session({{"a", "b"}}, in_cell(0, 0));
    session.document.settings.make_mut().trackChanges = true;
    // Counts all body blocks, not just tables. With tracking on the number must stay the same,
    // because the text is marked deleted and the table itself remains.
    const auto tables_before = session.document.body.size();
    ASSERT_TRUE(execute(session, "table.deleteTable", obj({})));
    EXPECT_EQ(session.document.body.size(), tables_before);
    for (const auto& cell : table_in(session).rows[0].cells)
        for (const auto& run : cell.blocks[0]->paragraph()->runs())
            EXPECT_TRUE(run.props->del);
    const auto document = session.document;
    auto again = execute(session, "table.deleteTable", obj({}));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(),
              "The table's text is already marked deleted; accept or reject the change first.");
    EXPECT_EQ(session.document, document);

    // Empty cells hold no text to mark, so the table goes at once even while changes are tracked.
    auto empty = table_session({{"", ""}}, in_cell(0, 0));
    empty.document.settings.make_mut().trackChanges = true;
    ASSERT_TRUE(execute(empty, "table.deleteTable", obj({})));
    EXPECT_EQ(testing::body_paragraphs(empty), (std::vector<std::string>{"before", "after"}));
}


TEST(TableStructure, SelectedCellsFollowTheSelection)
{
    // The corners are given from top right to bottom left, yet the cells come back row by row from
    // the top left.
    auto session = table_session({{"a", "b", "c"}, {"d", "e", "f"}}, cells(0, 2, 1, 0));
    EXPECT_EQ(selected_table_cells(session),
              (std::vector<CellIndex>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    session.selection = Selection{cell_pos(0, 0), doc::body_pos(2, 0)};
    EXPECT_TRUE(selected_table_cells(session).empty());
    // Rows 5 and 2 both lie beyond the last row, 1, and are pulled back to it.
    ASSERT_TRUE(select_cell_rect(session, doc::StoryRef::body(), {1}, 5, 2, 0, 0));
    EXPECT_EQ(cell_selection(session)->first_row, 1U);
    EXPECT_EQ(cell_selection(session)->last_row, 1U);
}


// Each row's vertical-merge states, one letter a cell: R starts a merge, C continues one, - neither.
std::vector<std::string> merge_states(const doc::Table& table)
{
    std::vector<std::string> out;
    for (const auto& row : table.rows) {
        // A row that lost a cell gives a shorter string, so comparing the states checks cell
        // counts too.
        std::string states;
        for (const auto& cell : row.cells)
            states += cell.props.vmerge == doc::VMerge::Restart ? 'R' : cell.props.vmerge == doc::VMerge::Continue ? 'C' : '-';
        out.push_back(states);
    }
    return out;
}


// A continuing cell needs a cell above it, at the same grid column, that takes part in a merge.
void expect_merges_headed(const doc::Table& table)
{
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            if (table.rows[r].cells[c].props.vmerge != doc::VMerge::Continue)
                continue;
            SCOPED_TRACE(::testing::Message() << "row " << r << " cell " << c);
            // Leaves the helper before r - 1 could wrap around in the first row.
            ASSERT_GT(r, 0U);
            // Cells are matched by grid column because spans and deleted cells make cell indexes
            // differ between rows. Looking at just the row above is enough: a cell there may
            // continue a merge too, but then it faces the same test, up to a starting cell.
            const std::size_t column = doc::cell_grid_column(table, r, c);
            bool headed = false;
            for (std::size_t k = 0; k < table.rows[r - 1].cells.size(); ++k)
                headed = headed || (doc::cell_grid_column(table, r - 1, k) == column &&
                                    table.rows[r - 1].cells[k].props.vmerge != doc::VMerge::None);
            EXPECT_TRUE(headed);
        }
}


// Works by cell index, so the rows must line up. Cell 1 over rows 0 to 1 gives -R and -C in
// two-cell rows.
void merge_down(doc::Table& t, std::size_t cell, std::size_t first_row, std::size_t last_row)
{
    t.rows[first_row].cells[cell].props.vmerge = doc::VMerge::Restart;
    for (std::size_t r = first_row + 1; r <= last_row; ++r)
        t.rows[r].cells[cell].props.vmerge = doc::VMerge::Continue;
}


TEST(TableStructure, SortAndCellDeletionKeepVerticalMergesHeaded)
{
    struct Case {
        std::string name;
        Texts texts;
        std::function<void(doc::Table&)> shape;
        Selection selection;
        std::string id;
        json::Value params;
        Texts after;
        std::vector<std::string> states;
    };
    const Texts three = {{"c", "m"}, {"b", ""}, {"a", "z"}};
    // Sorted singly, the first case would give a, b, c; the merged pair moves as a unit instead,
    // and b stays under c. With a header, row a comes between the header and b, so both merge
    // marks are dropped. Deleting cell (1, 0) slides the continuing cell to column 0: it leaves
    // the merge, row 0 has nothing left to cover and row 2 nothing to continue, so all three turn
    // plain.
    const Case cases[] = {
        {"rows of a merge sort as one group, by the key of their first row", three,
         [](doc::Table& t) { merge_down(t, 1, 0, 1); }, in_cell(0, 0), "table.sort", obj({}),
         {{"a", "z"}, {"c", "m"}, {"b", ""}}, {"--", "-R", "-C"}},
        {"descending, the group keeps its inner order", {{"b", "m"}, {"a", ""}, {"c", "z"}},
         [](doc::Table& t) { merge_down(t, 1, 0, 1); }, in_cell(0, 0), "table.sort", obj({{"descending", true}}),
         {{"c", "z"}, {"b", "m"}, {"a", ""}}, {"--", "-R", "-C"}},
        {"a merge the header starts ends at the header when its rows sort away",
         {{"H", "m"}, {"b", ""}, {"a", "z"}}, [](doc::Table& t) { merge_down(t, 1, 0, 1); }, in_cell(0, 0),
         "table.sort", obj({{"header", true}}), {{"H", "m"}, {"a", "z"}, {"b", ""}}, {"--", "--", "--"}},
        {"deleting a merge's first cell makes the next one its start", three,
         [](doc::Table& t) { merge_down(t, 1, 0, 2); }, in_cell(0, 1), "table.deleteCells", obj({}),
         {{"c"}, {"b", ""}, {"a", "z"}}, {"-", "-R", "-C"}},
        {"cells moved left out of a merge no longer continue it", three,
         [](doc::Table& t) { merge_down(t, 1, 0, 2); }, in_cell(1, 0), "table.deleteCells", obj({}),
         {{"c", "m"}, {""}, {"a", "z"}}, {"--", "-", "--"}},
        {"a merge below the deleted cell starts again under it", {{"x", "y"}, {"c", "m"}, {"b", ""}, {"a", ""}},
         [](doc::Table& t) { merge_down(t, 1, 1, 3); }, in_cell(1, 1), "table.deleteCells", obj({}),
         {{"x", "y"}, {"c"}, {"b", ""}, {"a", ""}}, {"--", "-", "-R", "-C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = table_session(c.texts, c.selection, c.shape);
        const auto before = session.document;
        ASSERT_TRUE(execute(session, c.id, c.params)) << c.id;
        const auto& table = table_in(session);
        EXPECT_EQ(texts_of(table), c.after);
        EXPECT_EQ(merge_states(table), c.states);
        expect_merges_headed(table);
        // One undo has to take back both the moved rows or cells and the adjusted merge marks.
        ASSERT_TRUE(execute(session, "edit.undo", obj({})));
        EXPECT_EQ(session.document, before);
    }
}

}
}
