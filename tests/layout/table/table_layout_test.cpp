#include "layout/table/table_layout.h"

#include "table_fixture.h"
#include "layout/table/table_grid.h"

#include <gtest/gtest.h>

#include <bit>

namespace calvera::layout {
namespace {

using test::cell;
using test::cell_boxes;
using test::kNoMargins;
using test::row;

doc::Table fixed_table(std::vector<float> grid)
{
    doc::Table table;
    table.props.fixed = true;
    table.props.cellMargins = kNoMargins;
    table.grid = std::move(grid);
    return table;
}

doc::RowProps row_height(float height, doc::HeightRule rule)
{
    doc::RowProps props;
    props.height = height;
    props.heightRule = rule;
    return props;
}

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
    table.rows.push_back(row({}));
    doc::CellProps hidden;
    hidden.hideMark = true;
    table.rows.push_back(row({cell("", hidden)}));
    const TableLayout laid = f.lay_out(table);
    ASSERT_EQ(laid.rows.size(), 2u);
    EXPECT_EQ(laid.rows[0].height, 4);
    EXPECT_EQ(laid.rows[1].height, 0);
}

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
    EXPECT_EQ(boxes[0].rect.h, 80);
    EXPECT_EQ(cont_slot.flows, 0u);
}

TEST(TableLayout, RightToLeftTableMirrorsCells)
{
    test::TableFixture f;
    doc::Table table = fixed_table({100, 200});
    table.props.bidiVisual = true;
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
        ASSERT_GT(slot.end_item, slot.first_item);
        const auto* box = r.items[slot.end_item - 1].get_if<CellBox>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->cell, c);
        EXPECT_EQ(box->path, (doc::BlockPath{0, 0, static_cast<std::uint32_t>(c)}));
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
    table.rows.push_back(row({cell("w120.2", up)}));
    const TableLayout laid = f.lay_out(table);
    ASSERT_EQ(laid.rows.size(), 1u);
    EXPECT_NEAR(laid.rows[0].height, 120.7, 1e-4);
    const auto* text = laid.rows[0].items[0].get_if<LineRun>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->turn, Turn::CounterClockwise);
    EXPECT_EQ(laid.rows[0].cells[0].flows, 0u);
    // The measuring layout at 648 left nothing in the caches.
    for (const auto& [key, layout] : f.context.paragraph_cache)
        EXPECT_NE(key.width_bits, std::bit_cast<std::uint32_t>(648.0F));
}

TEST(TableLayout, NineLevelsNestAndTheTenthIsDropped)
{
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
    const auto boxes_in = [](const TableLayout& laid) {
        std::size_t count = 0;
        for (const auto& r : laid.rows)
            count += cell_boxes(r).size();
        return count;
    };
    test::TableFixture f;
    EXPECT_EQ(boxes_in(f.lay_out(nested(9))), 9u);
    EXPECT_EQ(boxes_in(f.lay_out(nested(10))), 9u);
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
    f.env.lay_out_cell = [&](LayoutState& s, const CellFlowRequest& request) {
        widths.push_back(request.width);
        return test::stub_cell_flow(s, request, f.env);
    };
    (void)f.lay_out(table);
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
    const auto misses = f.context.cache_misses;
    EXPECT_EQ(f.lay_out(table, 300), laid);  // relayout from the caches, same items
    EXPECT_EQ(f.context.cache_misses, misses);
}

}
}
