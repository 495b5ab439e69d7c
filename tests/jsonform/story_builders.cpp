// The blocks and objects the story tests are built from, apart from their round trips.

#include "story_support.h"

#include "base/try.h"

#include <string>
#include <utility>

namespace calvera::jsonform::test {

using namespace doc;

// A paragraph holding one object of the kind, with text around it.
Block paragraph_with(InlineObject object)
{
    Paragraph p = paragraph_from_text("a b", CharProps{});
    MUST(insert_object_in_paragraph(p, 1, std::move(object), CharProps{}));
    return Block(std::move(p));
}

Float floating()
{
    Float f;
    f.wrap = WrapKind::Tight;
    f.wrapText = WrapSide::Largest;
    f.hRel = RelFrom::Page;
    f.x = 12.5f;
    f.vAlign = AnchorAlign{};
    f.effect = {1, 2, 3, 4};
    f.rot = 90;
    f.flipV = true;
    f.wrapPolygon = WrapPolygon{true, {{0, 0}, {21600, 0}, {21600, 21600}, {-5, 7}}};
    f.alt = AltText{"a chart", "Sales", false};
    return f;
}

MList run_list(std::string text)
{
    MRun run;
    run.text = std::move(text);
    return MList{MNode(run)};
}

Block nested_tables(int depth)
{
    Block block(new_paragraph());
    for (int i = 0; i < depth; ++i) {
        Table table;
        table.grid = {50, 50};
        Row row;
        Cell cell;
        cell.blocks = one_block(std::move(block));
        row.cells.push_back(std::move(cell));
        row.cells.push_back(Cell{CellProps{}, one_block(Block(paragraph_from_text("x", CharProps{}))), {}});
        table.rows.push_back(std::move(row));
        block = Block(std::move(table));
    }
    return block;
}

}
