/*
 * Builds shared document blocks for the tests: one helper makes a paragraph, the other moves
 * nested lists of rows, cells and blocks into a table, and those blocks may be tables themselves.
 */
#include "plain_text_fixtures.h"

namespace calvera::formats {
namespace plain_text_fixtures {

doc::SharedBlock para(std::string_view text, std::optional<doc::NumRef> numbering)
{
    auto paragraph = doc::paragraph_from_text(text, doc::CharProps{});
    // Without a number the property stays as paragraph_from_text left it.
    if (numbering)
        paragraph.edit().props().numbering = numbering;
    return doc::share_block(std::move(paragraph));
}

doc::SharedBlock table(std::vector<std::vector<doc::BlockList>> rows)
{
    doc::Table t;
    for (auto& cells : rows) {
        doc::Row row;
        for (auto& blocks : cells) {
            doc::Cell cell;
            cell.blocks = std::move(blocks);
            row.cells.push_back(std::move(cell));
        }
        t.rows.push_back(std::move(row));
    }
    return doc::share_block(std::move(t));
}

}
}
