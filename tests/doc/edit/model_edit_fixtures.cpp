/*
 * Wraps texts and cell lists in shared blocks that can go straight into a document.
 */
#include "model_edit_fixtures.h"

namespace model_edit_fixtures {

SharedBlock para(std::string_view text) { return share_block(Block(paragraph_from_text(text, CharProps{}))); }

// The table has one row, and list i becomes cell i.
SharedBlock table_of_cells(std::vector<BlockList> cells)
{
    Table t;
    Row row;
    for (auto& blocks : cells) {
        Cell cell;
        cell.blocks = std::move(blocks);
        row.cells.push_back(std::move(cell));
    }
    t.rows.push_back(std::move(row));
    return share_block(Block(std::move(t)));
}

}
