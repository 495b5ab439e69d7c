/*
 * Builds the paragraphs, controls and tables that the content control tests work on. The pattern
 * is read one character at a time, and each piece is appended at the current end of the paragraph.
 */
#include "edits_control_fixtures.h"

namespace calvera::doc {
namespace edits_control_fixtures {

ContentControl control_named(std::string tag, bool block, ControlLock lock)
{
    ContentControl control;
    control.tag = std::move(tag);
    control.block = block;
    control.lock = lock;
    return control;
}

Paragraph marked(std::string_view pattern, std::string_view tags)
{
    Paragraph paragraph = new_paragraph();
    std::size_t next_tag = 0;
    for (const char c : pattern) {
        // The end is read again for each character, since an object adds three bytes and a letter
        // one.
        const std::uint64_t end = paragraph.text().size();
        if (c == '[' || c == '{') {
            // Tags advance on opening markers only and wrap around, so tags must not be empty when
            // the pattern opens a control.
            InlineObject object{InlineObject::ControlStart{
                control_named(std::string(1, tags[next_tag++ % tags.size()]), c == '{')}};
            MUST(insert_object_in_paragraph(paragraph, end, std::move(object), CharProps{}));
        } else if (c == ']') {
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::ControlEnd{}}, CharProps{}));
        } else {
            MUST(insert_text_in_paragraph(paragraph, end, std::string(1, c), CharProps{}));
        }
    }
    return paragraph;
}

Table one_cell_row(std::vector<Paragraph> cells)
{
    Table table;
    Row row;
    // Each paragraph gets its own cell, and the grid grows along with the row, so columns and
    // cells stay equal in number.
    for (Paragraph& paragraph : cells) {
        Cell cell;
        cell.blocks.push_back(share_block(Block(std::move(paragraph))));
        row.cells.push_back(std::move(cell));
        table.grid.push_back(72);
    }
    table.rows.push_back(std::move(row));
    return table;
}

}
}
