/*
 * Checks nested tables, the width handed to cell contents, and a layout with real text. Nesting
 * works by recursion: the stub flow lays out an inner table one level deeper and adds its items to
 * the outer row, so one row shows how many levels were kept. The width test puts its own callback
 * in the fixture's env to record each request before passing it on. The last test removes the stub
 * paragraph layout and therefore compares sizes instead of expecting exact values.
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

TEST(TableLayout, NineLevelsNestAndTheTenthIsDropped)
{
    // Builds from the inside out: each pass moves the table so far into the single cell of a new
    // one, so levels is the total number of tables.
    const auto nested = [](int levels) {
        doc::Table inner = fixed_table({50});
        inner.rows.push_back(row({cell("x")}));
        for (int i = 1; i < levels; ++i) {
            doc::Table outer = fixed_table({50});
            doc::Cell c;
            c.blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
            outer.rows.push_back(row({std::move(c)}));
            inner = std::move(outer);
        }
        return inner;
    };
    // Counting the top table's rows is enough, as they also carry the boxes of the tables inside.
    const auto boxes_in = [](const TableLayout& laid) {
        std::size_t count = 0;
        for (const auto& r : laid.rows)
            count += cell_boxes(r).size();
        return count;
    };
    test::TableFixture f;
    EXPECT_EQ(boxes_in(f.lay_out(nested(9))), 9u);
    // The tenth table gives no rows and so no box, but the nine around it are still laid out.
    EXPECT_EQ(boxes_in(f.lay_out(nested(10))), 9u);
    // The limit applies to the depth passed in, so even a single table at depth 10 has no rows.
    EXPECT_TRUE(f.lay_out(nested(1), 500, 10).rows.empty());
}

TEST(TableLayout, ContentMarginsAndWidths)
{
    test::TableFixture f;
    doc::Table table = fixed_table({100, 6});
    table.props.cellMargins.reset();  // the defaults: 5.4 on each side
    doc::CellProps bare;
    bare.margins = kNoMargins;
    table.rows.push_back(row({cell("x", bare), cell("x")}));
    std::vector<float> widths;
    // The callback records the width and then does the normal work, since the layout still needs a
    // flow to go on.
    f.env.lay_out_cell = [&](LayoutState& s, const CellFlowRequest& request) {
        widths.push_back(request.width);
        return test::stub_cell_flow(s, request, f.env);
    };
    (void)f.lay_out(table);
    // The first cell has no margins and keeps 100. In the second, 6 - 10.8 would be negative, so
    // the content width is raised to 4.
    EXPECT_EQ(widths, std::vector<float>({100, 4}));
}

}
}

namespace calvera::layout {
namespace {

TEST(TableLayout, RealTextFitsItsColumns)
{
    test::TableFixture f;
    f.state.paragraph_layouter = nullptr;  // real shaping and line breaking
    doc::Table table;
    table.grid = {100, 100};
    // The columns are not fixed, so the longer text can take a larger share of the 300 than the
    // grid's equal widths suggest.
    table.props.bidiVisual = true;
    table.rows.push_back(test::row({test::cell("قصير"), test::cell("هذه جملة أطول بكثير من الخلية الأولى في الجدول، "
                                                                   "وهي تلتف على أكثر من سطر واحد عند الحاجة")}));
    const TableLayout laid = f.lay_out(table, 300);
    ASSERT_EQ(laid.rows.size(), 1u);
    EXPECT_LE(laid.width, 300.01F);
    const auto boxes = test::cell_boxes(laid.rows[0]);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_GT(boxes[1].rect.w, boxes[0].rect.w);
    EXPECT_GT(boxes[0].rect.x, boxes[1].rect.x);  // column 0 on the right
    EXPECT_GT(laid.rows[0].height, 12);
    // An equal result without a new miss shows that the second layout found its measurements and
    // paragraphs in the caches.
    const auto misses = f.context.cache_misses;
    EXPECT_EQ(f.lay_out(table, 300), laid);  // relayout from the caches, same items
    EXPECT_EQ(f.context.cache_misses, misses);
}

}
}
