/*
 * Checks what layout_table puts into a row: the order and position of its items, the slots that
 * tie items to cells, and the effect of borders and turned text on the row height. Each test
 * builds a table with fixed columns, lays it out through the fixture and reads the items back by
 * kind. Item positions are relative to the table and the row, so they can be compared with sums of
 * column widths, margins and borders.
 */
#include "layout/table/table_layout.h"

#include "table_fixture.h"
#include "layout/table/table_grid.h"

#include <gtest/gtest.h>

#include <bit>

namespace calvera::layout {
namespace {

using test::cell;
using test::cell_boxes;
using test::fixed_table;
using test::kNoMargins;
using test::row;

TEST(TableLayout, RightToLeftTableMirrorsCells)
{
    test::TableFixture f;
    // Mirrored in a width of 300, column 0 takes 200 to 300 and column 1 takes 0 to 200.
    doc::Table table = fixed_table({100, 200});
    table.props.bidiVisual = true;
    // The second value is the left margin and the fourth the right, so the two sides can be told
    // apart in the text position below.
    table.props.cellMargins = std::array<float, 4>{0, 3, 0, 7};
    doc::Borders borders;
    borders.left = test::single_border(2);
    table.props.borders = borders;
    table.rows.push_back(row({cell("a"), cell("b")}));
    const TableLayout laid = f.lay_out(table);
    const auto boxes = cell_boxes(laid.rows[0]);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rect.x, 200);
    EXPECT_EQ(boxes[0].rect.w, 100);
    EXPECT_EQ(boxes[1].rect.x, 0);
    // The leading inset at the physical left is the right margin.
    const auto* text = laid.rows[0].items[laid.rows[0].cells[0].first_item].get_if<LineRun>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->origin.x, 207);
    // The table's left border is drawn at the physical right of column 0.
    bool right_edge = false;
    for (const auto& item : laid.rows[0].items) {
        if (const auto* rule = item.get_if<Rule>())
            right_edge = right_edge || (rule->from.x == 300 && rule->to.x == 300);
    }
    EXPECT_TRUE(right_edge);
}

// The slots divide the row's items without gaps: each cell starts where the one before ended, and
// the last ends at the item count. Code that finds a cell's items through its slot relies on this
// order.
TEST(TableLayout, CellItemsEndWithTheirBox)
{
    test::TableFixture f;
    doc::Table table = fixed_table({100, 100, 100});
    doc::CellProps shaded;
    shaded.shading = doc::Rgb{9, 9, 9};
    doc::Borders borders;
    borders.top = borders.left = borders.bottom = borders.right = test::single_border(1);
    table.props.borders = borders;
    table.rows.push_back(row({cell(std::vector<std::string>{"one", "two"}, shaded), cell("x"), cell("")}));
    const TableLayout laid = f.lay_out(table);
    const RowLayout& r = laid.rows[0];
    ASSERT_EQ(r.cells.size(), 3u);
    std::uint64_t expected_first = 0;
    for (std::size_t c = 0; c < r.cells.size(); ++c) {
        SCOPED_TRACE(c);
        const CellSlot& slot = r.cells[c];
        EXPECT_EQ(slot.first_item, expected_first);
        // A slot is never empty, since it holds at least the box; stopping here also keeps
        // end_item - 1 from wrapping below zero.
        ASSERT_GT(slot.end_item, slot.first_item);
        const auto* box = r.items[slot.end_item - 1].get_if<CellBox>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->cell, c);
        // The path is the table's block index, then the row, then the cell.
        EXPECT_EQ(box->path, (doc::BlockPath{0, 0, static_cast<std::uint32_t>(c)}));
        // Flows counts calls for a cell's content and not paragraphs, so the cell with two
        // paragraphs also has 1.
        EXPECT_EQ(slot.flows, 1u);
        expected_first = slot.end_item;
    }
    EXPECT_EQ(expected_first, r.items.size());
    EXPECT_FLOAT_EQ(r.cells[0].content_bottom, 1 + 24);  // top border + two 12-point lines
}

TEST(TableLayout, BorderWidthsEnterHeightsCapped)
{
    test::TableFixture f;
    doc::Table table = fixed_table({100});
    doc::Borders borders;
    // A border of 20 takes up only 12, both in the row height and in the bottom inset.
    borders.top = borders.bottom = test::single_border(20);
    table.props.borders = borders;
    table.rows.push_back(row({cell("h10")}));
    const TableLayout laid = f.lay_out(table);
    EXPECT_EQ(laid.rows[0].height, 12 + 10 + 12);
    EXPECT_EQ(laid.rows[0].bottom_inset, 12);
}

TEST(TableLayout, VerticalTextTakesItsNaturalLength)
{
    test::TableFixture f;
    doc::Table table = fixed_table({60});
    doc::CellProps up;
    up.textDirection = doc::TextDirection::Up;
    // The text runs along the row's height, so the column width of 60 does not limit it, and the
    // row becomes 120.2 plus half a point.
    table.rows.push_back(row({cell("w120.2", up)}));
    const TableLayout laid = f.lay_out(table);
    ASSERT_EQ(laid.rows.size(), 1u);
    EXPECT_NEAR(laid.rows[0].height, 120.7, 1e-4);
    const auto* text = laid.rows[0].items[0].get_if<LineRun>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->turn, Turn::CounterClockwise);
    // Turned text does not count as a flow, although its line is among the row's items.
    EXPECT_EQ(laid.rows[0].cells[0].flows, 0u);
    // The measuring layout at 648 left nothing in the caches.
    for (const auto& [key, layout] : f.context.paragraph_cache)
        EXPECT_NE(key.width_bits, std::bit_cast<std::uint32_t>(648.0F));
}

}
}
