/*
 * Builds paragraphs with fields and note references, and small tables to hold them. Pieces are
 * appended in pattern order, so tests can work out offsets by counting three bytes for an object
 * and one for a letter.
 */
#include "edits_fields_fixtures.h"

namespace calvera::doc {
namespace edits_fields_fixtures {

Paragraph marked(std::string_view pattern, std::string_view instrs)
{
    Paragraph paragraph = new_paragraph();
    std::size_t next = 0;
    for (const char c : pattern) {
        const std::uint64_t end = paragraph.text().size();
        if (c == '(') {
            InlineObject::FieldStart start;
            // Instructions advance on opening markers only and wrap around, so instrs must not be
            // empty when the pattern has one.
            start.instr = std::string(1, instrs[next++ % instrs.size()]);
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{start}, CharProps{}));
        } else if (c == ')') {
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::FieldEnd{}}, CharProps{}));
        } else if (c == 'f' || c == 'e') {
            // The letters f and e are reserved and cannot appear as plain text. Tests that need
            // the notes themselves must add parts 1 and 2.
            InlineObject::NoteRef ref;
            ref.id = c == 'f' ? 1 : 2;
            ref.kind = c == 'f' ? NoteKind::Footnote : NoteKind::Endnote;
            CharProps props;
            props.style = OptStr(c == 'f' ? "FootnoteReference" : "EndnoteReference");
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{ref}, props));
        } else {
            MUST(insert_text_in_paragraph(paragraph, end, std::string(1, c), CharProps{}));
        }
    }
    return paragraph;
}

Paragraph with_style(Paragraph paragraph, const char* style)
{
    paragraph.edit().props().style = OptStr(style);
    return paragraph;
}

Table two_cells(Paragraph a, Paragraph b)
{
    Table table;
    table.grid = {72, 72};
    Row row;
    // Looping over pointers allows both parameters to be moved from; a braced list of paragraphs
    // would copy them.
    for (Paragraph* paragraph : {&a, &b}) {
        Cell cell;
        cell.blocks.push_back(share_block(Block(std::move(*paragraph))));
        row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
    return table;
}

}
}
