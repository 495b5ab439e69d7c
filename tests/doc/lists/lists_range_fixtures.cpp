/*
 * Builds the paragraphs and nested tables used by the range tests. nested_tables wraps a paragraph
 * by calling table_around repeatedly, and styled_paragraph places style names on the paragraph,
 * its mark and its runs.
 */
#include "lists_range_fixtures.h"

namespace calvera::doc {
namespace lists_range_fixtures {

Paragraph text_paragraph(std::string_view text) { return paragraph_from_text(text, CharProps{}); }

Table table_around(BlockList inner)
{
    Table table;
    table.grid = {72};
    Row row;
    Cell cell;
    cell.blocks = std::move(inner);
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    return table;
}

Block nested_tables(std::size_t levels, Paragraph innermost)
{
    Block block(std::move(innermost));
    // Wraps from the inside out; with zero levels the paragraph block comes back unwrapped.
    for (std::size_t i = 0; i < levels; ++i)
        block = Block(table_around({share_block(std::move(block))}));
    return block;
}

Paragraph styled_paragraph(const char* para_style, const char* mark_style, std::vector<const char*> run_styles)
{
    // One character per run, so the runs of length 1 added below cover the text exactly.
    Paragraph paragraph = text_paragraph(std::string(run_styles.size(), 'x'));
    {
        // The inner scope ends the edit before the paragraph is returned.
        ParagraphEdit edit = paragraph.edit();
        if (para_style)
            edit.props().style = OptStr(para_style);
        if (mark_style)
            edit.mark().style = OptStr(mark_style);
        // Drops the runs made along with the text; the new ones replace them.
        edit.runs().clear();
        for (const char* style : run_styles) {
            Run run{1, CharProps{}};
            if (style)
                run.props.make_mut().style = OptStr(style);
            edit.runs().push_back(run);
        }
    }
    return paragraph;
}

}
}
