/*
 * Checks row heights: the height rules, the minimum height, rows without visible content and cells
 * merged down over several rows. Each test lays out a fixed table whose "h" words set the content
 * height, then compares the row heights with the boxes, fills and rules in the rows. For merged
 * cells the two rows have to be read together, because the first row draws for both and the last
 * one takes up the missing height.
 */
#include "layout/table/table_layout.h"

#include "table_fixture.h"
#include "layout/table/table_grid.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

using test::cell;
using test::cell_boxes;
using test::fixed_table;
using test::kNoMargins;
using test::row;

doc::RowProps row_height(float height, doc::HeightRule rule)
{
    doc::RowProps props;
    props.height = height;
    props.heightRule = rule;
    return props;
}

// The grid alone gives the width, 120 + 80, even when there is nothing to lay out.
TEST(TableLayout, TableWithoutRows)
{
    test::TableFixture f;
    const TableLayout laid = f.lay_out(fixed_table({120, 80}));
    EXPECT_TRUE(laid.rows.empty());
    EXPECT_EQ(laid.width, 200);
    EXPECT_EQ(laid.x, 0);
}

TEST(TableLayout, RowHeights)
{
    struct Case {
        const char* name;
        doc::RowProps props;
        const char* content;
        float height;
        bool clipped;
    };
    const Case cases[] = {
        {"auto: the content", {}, "h30", 30, false},
        {"exact: the height whatever the content", row_height(20, doc::HeightRule::Exact), "h30", 20, true},
        {"exact with room", row_height(20, doc::HeightRule::Exact), "h10", 20, false},
        {"at least: the content when taller", row_height(20, doc::HeightRule::AtLeast), "h30", 30, false},
        {"at least: the height when taller", row_height(20, doc::HeightRule::AtLeast), "h10", 20, false},
        {"empty content is raised to 4", {}, "h1", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps cached paragraphs from passing between cases.
        test::TableFixture f;
        doc::Table table = fixed_table({100});
        table.rows.push_back(row({cell(c.content)}, c.props));
        const TableLayout laid = f.lay_out(table);
        ASSERT_EQ(laid.rows.size(), 1u);
        EXPECT_FLOAT_EQ(laid.rows[0].height, c.height);
        const auto boxes = cell_boxes(laid.rows[0]);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].overflows, c.clipped);
        EXPECT_FLOAT_EQ(boxes[0].rect.h, c.height);
    }
}

TEST(TableLayout, EmptyAndHiddenMarkRows)
{
    test::TableFixture f;
    doc::Table table = fixed_table({100});
    // A row without cells still gets the minimum height of 4.
    table.rows.push_back(row({}));
    doc::CellProps hidden;
    // The empty paragraph would be 12 high; with hideMark it counts for nothing, and the row drops
    // to 0, below the usual minimum.
    hidden.hideMark = true;
    table.rows.push_back(row({cell("", hidden)}));
    const TableLayout laid = f.lay_out(table);
    ASSERT_EQ(laid.rows.size(), 2u);
    EXPECT_EQ(laid.rows[0].height, 4);
    EXPECT_EQ(laid.rows[1].height, 0);
}

// The merged cell needs 99 + 1 = 100. Row 0 is set by its other cell to 20, and row 1 grows from
// 30 to the remaining 80, so the height is added at the end of the merge and not at its start.
TEST(TableLayout, RestartCellGrowsTheLastRowOfItsMerge)
{
    test::TableFixture f;
    doc::Table table = fixed_table({100, 100});
    doc::CellProps restart;
    restart.vmerge = doc::VMerge::Restart;
    restart.shading = doc::Rgb{1, 2, 3};
    doc::Borders all;
    all.top = all.bottom = test::single_border(1);
    restart.borders = all;
    // The continuation copies the shading and borders, so whatever it leaves undrawn is due to the
    // merge and not to missing properties.
    doc::CellProps cont = restart;
    cont.vmerge = doc::VMerge::Continue;
    table.rows.push_back(row({cell("h99", restart), cell("h20")}));  // 99 + its top border
    table.rows.push_back(row({cell("", cont), cell("h30")}));
    const TableLayout laid = f.lay_out(table);
    ASSERT_EQ(laid.rows.size(), 2u);
    EXPECT_EQ(laid.rows[0].height, 20);
    EXPECT_EQ(laid.rows[1].height, 80);

    // The restart cell's shading and box cover both rows; it draws no bottom line, and the
    // continuation draws neither shading nor a top line.
    const auto& first = laid.rows[0];
    const CellSlot& slot = first.cells[0];
    bool bottom_line = false;
    bool shaded = false;
    for (std::uint64_t i = slot.first_item; i < slot.end_item; ++i) {
        if (const auto* fill = first.items[i].get_if<Fill>()) {
            shaded = true;
            EXPECT_EQ(fill->rect.h, 100);
        }
        // The top line lies at y 0, so a rule further down would be a bottom line or a side line,
        // and this cell has no side borders.
        if (const auto* rule = first.items[i].get_if<Rule>())
            bottom_line = bottom_line || rule->from.y > 0;
    }
    EXPECT_TRUE(shaded);
    EXPECT_FALSE(bottom_line);
    EXPECT_EQ(cell_boxes(first)[0].rect.h, 100);

    const auto& second = laid.rows[1];
    const CellSlot& cont_slot = second.cells[0];
    for (std::uint64_t i = cont_slot.first_item; i < cont_slot.end_item; ++i) {
        EXPECT_FALSE(second.items[i].get_if<Fill>());
        if (const auto* rule = second.items[i].get_if<Rule>()) {
            EXPECT_GT(rule->from.y, 0);
        }
    }
    const auto boxes = cell_boxes(second);
    EXPECT_TRUE(boxes[0].merge_continues);
    // The continuation's box covers only its own row, while the restart cell's box covers both.
    EXPECT_EQ(boxes[0].rect.h, 80);
    // The continuation holds a paragraph, but its content is not laid out.
    EXPECT_EQ(cont_slot.flows, 0u);
}

}
}
