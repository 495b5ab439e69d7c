/*
 * Builds the blocks, tables and small document the story tests use, moving cell lists from the
 * nested vectors into the table instead of copying them.
 */
#include "model_story_fixtures.h"

namespace model_story_fixtures {

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

Cell cell_of(BlockList blocks)
{
    Cell cell;
    cell.blocks = std::move(blocks);
    return cell;
}

SharedBlock table(std::vector<std::vector<BlockList>> rows)
{
    Table t;
    for (auto& row_cells : rows) {
        Row row;
        for (auto& blocks : row_cells)
            row.cells.push_back(cell_of(std::move(blocks)));
        t.rows.push_back(std::move(row));
    }
    return share_block(Block(std::move(t)));
}

Document table_doc()
{
    // Paths into this table read block, row, cell, block, so "q" is at {1, 1, 0, 1}.
    return doc_with({para("a"), table({{{para("x")}, {para("y")}}, {{para("p"), para("q")}}}), para("b")});
}

}
