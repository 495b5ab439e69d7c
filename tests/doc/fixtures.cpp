/*
 * Turns short patterns and nested lists into paragraphs, tables and documents, and reads documents
 * back as plain strings for comparison. Table cells go through the paragraph builder, so its
 * pattern characters work there too. Blocks are wrapped for sharing before they enter a cell or a
 * body.
 */
#include "fixtures.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "doc/model_fields.h"

namespace calvera::doc_test {

using namespace calvera::doc;

// The pattern is read one byte at a time, so it has to be ASCII; a byte of a longer character
// would be inserted alone and replaced.
Paragraph marked(std::string_view pattern)
{
    Paragraph paragraph = new_paragraph();
    for (const char c : pattern) {
        // Read again for each character, because an object adds three bytes and a letter one.
        const std::uint64_t end = paragraph.text().size();
        if (c == '[')
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::ControlStart{}}, CharProps{}));
        else if (c == ']')
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::ControlEnd{}}, CharProps{}));
        else if (c == '#')
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::Image{}}, CharProps{}));
        else if (c == '*')
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::BookmarkStart{"b"}}, CharProps{}));
        else
            MUST(insert_text_in_paragraph(paragraph, end, std::string(1, c), CharProps{}));
    }
    return paragraph;
}

Table grid_of(const std::vector<std::vector<std::string>>& rows)
{
    Table table;
    for (const auto& cells : rows) {
        Row row;
        for (const std::string& text : cells) {
            Cell cell;
            cell.blocks.push_back(share_block(Block(marked(text))));
            row.cells.push_back(std::move(cell));
        }
        table.rows.push_back(std::move(row));
    }
    // The first row alone sets the column count: rows of 2 and 3 cells give two columns, and no
    // rows give an empty grid.
    table.grid.assign(table.rows.empty() ? 0 : table.rows[0].cells.size(), 72.0f);
    return table;
}

// The column grid stays empty here, so tests that need widths must set them.
SharedBlock one_cell_table(BlockList blocks)
{
    Cell cell;
    cell.blocks = std::move(blocks);
    Row row;
    row.cells.push_back(std::move(cell));
    Table table;
    table.rows.push_back(std::move(row));
    return share_block(Block(std::move(table)));
}

Document doc_of(std::vector<Block> blocks)
{
    Document doc;
    for (Block& block : blocks)
        doc.body.push_back(share_block(std::move(block)));
    return doc;
}

Document doc_with(BlockList body)
{
    // The defaults are set up first, then the body is replaced whole, dropping whatever blocks the
    // new document came with.
    Document doc = new_document();
    doc.body = std::move(body);
    return doc;
}

std::vector<std::string> body_texts(const Document& doc)
{
    std::vector<std::string> out;
    for (const auto& block : doc.body)
        out.push_back(block->paragraph() ? block->paragraph()->text() : std::string("<table>"));
    return out;
}

std::string text_at(const Document& doc, const BlockPath& path)
{
    const Paragraph* paragraph = paragraph_at(doc, StoryRef::body(), path);
    return paragraph ? paragraph->text() : "<none>";
}

}
