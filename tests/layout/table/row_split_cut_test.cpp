#include "layout/table/row_split.h"

#include "layout/para/para_layout.h"
#include "row_split_fixtures.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace calvera::layout {
namespace {

using namespace row_split_fixtures;

TEST(RowSplit, BordersAndShadingAreCut)
{
    doc::Border border = test::single_border(1);
    std::vector<PageItem> items;
    items.push_back(Fill{{0, 0, 100, 100}, doc::Rgb{1, 1, 1}});
    items.push_back(run_of(lines(10)));
    items.push_back(Rule{border, {0, 0}, {100, 0}});
    items.push_back(Rule{border, {0, 100}, {100, 100}});
    items.push_back(Rule{border, {0, 0}, {0, 100}});
    const RowLayout row = one_cell_row(std::move(items), 100, 100);
    const auto split = split_table_row(row, 45);
    ASSERT_TRUE(split);
    const float rest = split->rest.height;

    std::vector<Rect> fills;
    std::vector<Rule> rules;
    for (const auto* part : {&split->first, &split->rest}) {
        for (const auto& item : part->items) {
            if (const auto* fill = item.get_if<Fill>())
                fills.push_back(fill->rect);
            if (const auto* rule = item.get_if<Rule>())
                rules.push_back(*rule);
        }
    }
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0], (Rect{0, 0, 100, 45}));
    EXPECT_EQ(fills[1], (Rect{0, 0, 100, rest}));
    // First part: the top, the bottom moved to the cut, the upper piece of the side; the rest: the
    // bottom at its own bottom and the lower piece of the side.
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_EQ(rules[0].from.y, 0);
    EXPECT_EQ(rules[1].from.y, 45);
    EXPECT_EQ(rules[2].to.y, 45);
    EXPECT_FLOAT_EQ(rules[3].from.y, rest);
    EXPECT_FLOAT_EQ(rules[4].to.y, rest);

    const auto boxes = test::cell_boxes(split->rest);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].rect.h, rest);
    EXPECT_EQ(split->rest.cells[0].end_item, split->rest.items.size());
}

TEST(RowSplit, LaidOutTableRowSplits)
{
    // A table row from table layout divides like a hand-built one; a cantSplit row is the page
    // driver's to keep whole, so the splitter answers the same for it.
    test::TableFixture f;
    doc::Table table;
    table.props.fixed = true;
    table.props.cellMargins = test::kNoMargins;
    table.grid = {100, 100};
    std::vector<std::string> many(8, "x");
    doc::RowProps keep;
    keep.cantSplit = true;
    table.rows.push_back(test::row({test::cell(many), test::cell("x")}, keep));
    const TableLayout laid = f.lay_out(table);
    ASSERT_EQ(laid.rows[0].height, 96);
    const auto split = split_table_row(laid.rows[0], 50);
    ASSERT_TRUE(split);
    std::size_t upper_runs = 0;
    for (const auto& item : split->first.items)
        upper_runs += item.get_if<LineRun>() ? 1 : 0;
    EXPECT_EQ(upper_runs, 4u + 1u);  // four paragraphs of the first cell, the second cell whole
    EXPECT_EQ(split->rest.cells.size(), 2u);
}

}
}
