/*
 * Builds tables from lists of spans and turns tables back into short strings, so that an edit can
 * be checked by comparing text. check_edits ties this together: it builds the table of a case,
 * runs the edit, then compares spans, cell texts and column widths and checks that the rows fill
 * the grid. Since each cell text names the place where it was made, the texts show where content
 * moved.
 */
#include "lists_table_edit_fixtures.h"

namespace calvera::doc {
namespace lists_table_edit_fixtures {

SharedBlock text_block(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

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
            // A span of 0 takes up one column here but stays 0 in the cell. The spans {0, 2}
            // therefore cover three columns.
            sum += spans[r][c] == 0 ? 1 : spans[r][c];
        }
        // Narrower rows are not padded, so uneven spans give a table that fails grid_consistent
        // unless the edit evens it out.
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
        // The plus sign is added only after some text, so an empty paragraph at the start leaves
        // no trace.
        if (!out.empty())
            out += '+';
        out += block->is_paragraph() ? block->paragraph()->text() : std::string("<table>");
    }
    return out;
}

std::string shape(const Table& table)
{
    return each_cell(table, [](const Cell& cell) {
        // Prints the span as stored, so a 0 left by an edit shows up as "0" and not as 1.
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
        // A mark for empty cells, which would otherwise be invisible between the separating
        // spaces.
        return text.empty() ? std::string("_") : text;
    });
}

std::string grid_text(const Table& table)
{
    std::string out;
    for (float width : table.grid) {
        if (!out.empty())
            out += ' ';
        // Widths are rounded to whole numbers, so 35.5 reads as 36 and small float errors do not
        // matter.
        out += std::to_string(static_cast<int>(std::lround(width)));
    }
    return out;
}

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

void check_edits(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh table, so no edit affects the next case.
        Table table = table_of(c.spans);
        c.edit(table);
        EXPECT_EQ(shape(table), c.shape);
        EXPECT_EQ(texts(table), c.texts);
        EXPECT_EQ(grid_text(table), c.grid);
        EXPECT_TRUE(grid_consistent(table));
    }
}

}
}
