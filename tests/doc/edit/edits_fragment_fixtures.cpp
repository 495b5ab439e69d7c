/*
 * Builds the small paragraphs and tables used by the fragment tests.
 */
#include "edits_fragment_fixtures.h"

namespace calvera::doc {
namespace edits_fragment_fixtures {

Paragraph text_paragraph(std::string_view text) { return paragraph_from_text(text, CharProps{}); }

Paragraph styled(std::string_view text, const char* style)
{
    Paragraph paragraph = text_paragraph(text);
    paragraph.edit().props().style = OptStr(style);
    return paragraph;
}

Table one_cell(std::string_view text)
{
    Table table;
    table.grid = {72};
    Row row;
    Cell cell;
    cell.blocks.push_back(share_block(Block(text_paragraph(text))));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    return table;
}

Paragraph showing_text_box(std::uint32_t id)
{
    Paragraph paragraph = text_paragraph("s");
    InlineObject::Shape shape;
    // The shape stores only the id of its text box. Tests add the matching part themselves, or
    // leave it out on purpose. The paragraph is four bytes long: one letter and the object.
    shape.story = id;
    MUST(insert_object_in_paragraph(paragraph, 1, InlineObject{shape}, CharProps{}));
    return paragraph;
}

}
}
