#include "layout/table/row_split.h"

#include "layout/para/para_layout.h"
#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace calvera::layout {
namespace {

std::shared_ptr<const ParaLayout> lines(std::size_t count, float height = 10, bool widow_control = true)
{
    auto para = std::make_shared<ParaLayout>();
    para->format.widowControl = widow_control;
    for (std::size_t i = 0; i < count; ++i) {
        LayoutLine line;
        line.top = static_cast<float>(i) * height;
        line.height = height;
        para->lines.push_back(line);
    }
    para->height = static_cast<float>(count) * height;
    return para;
}

LineRun run_of(std::shared_ptr<const ParaLayout> para, float y = 0)
{
    LineRun run;
    run.path = {0, 0, 0, 0};
    run.first_line = 0;
    run.end_line = para->lines.size();
    run.origin = {0, y};
    run.para = std::move(para);
    return run;
}

CellBox box_of(float height)
{
    CellBox box;
    box.path = {0, 0, 0};
    box.rect = {0, 0, 100, height};
    return box;
}

// One cell: its items, then its box; the slot brackets them.
RowLayout one_cell_row(std::vector<PageItem> items, float height, float content_bottom, float bottom_inset = 0)
{
    RowLayout row;
    row.items = std::move(items);
    row.items.push_back(box_of(height));
    row.height = height;
    row.bottom_inset = bottom_inset;
    row.cells.push_back(CellSlot{1, content_bottom, 0, row.items.size()});
    return row;
}

const LineRun* first_run(const std::vector<PageItem>& items)
{
    for (const auto& item : items) {
        if (const auto* run = item.get_if<LineRun>())
            return run;
    }
    return nullptr;
}

TEST(RowSplit, NoSplitWithoutRoomOrNeed)
{
    const RowLayout row = one_cell_row({run_of(lines(10))}, 100, 100);
    EXPECT_FALSE(split_table_row(row, 0));
    EXPECT_FALSE(split_table_row(row, -5));
    EXPECT_FALSE(split_table_row(row, 100));
    EXPECT_FALSE(split_table_row(row, NAN));
    // An exact height keeps the row tall, but its content ends within the room.
    const RowLayout tall = one_cell_row({run_of(lines(2))}, 100, 20);
    EXPECT_FALSE(split_table_row(tall, 50));
    // Nothing fits: the first line is taller than the room.
    const RowLayout big = one_cell_row({run_of(lines(2, 60))}, 120, 120);
    EXPECT_FALSE(split_table_row(big, 50));
}

TEST(RowSplit, LinesShareOutBetweenThePieces)
{
    const RowLayout row = one_cell_row({run_of(lines(10))}, 100, 100);
    const auto split = split_table_row(row, 45);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->first.height, 45);
    EXPECT_TRUE(split->first.cells.empty());
    const LineRun* upper = first_run(split->first.items);
    const LineRun* lower = first_run(split->rest.items);
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->first_line, 0u);
    EXPECT_EQ(upper->end_line, 4u);
    EXPECT_EQ(lower->first_line, 4u);
    EXPECT_EQ(lower->end_line, 10u);
    EXPECT_EQ(lower->origin.y, 2);  // line 4 began at 40; the rest moves up by 40 less the margin of 2
    EXPECT_EQ(lower->para, upper->para);
    EXPECT_FLOAT_EQ(split->rest.height, 62);
    ASSERT_EQ(split->rest.cells.size(), 1u);
    EXPECT_FLOAT_EQ(split->rest.cells[0].content_bottom, 62);

    // The rest divides again; the result never changes the input.
    const auto again = split_table_row(split->rest, 30);
    ASSERT_TRUE(again);
    EXPECT_EQ(first_run(again->first.items)->end_line, 6u);
}

TEST(RowSplit, WidowControl)
{
    // Only the last line would move: two lines go.
    const RowLayout row = one_cell_row({run_of(lines(5))}, 50, 50);
    const auto last = split_table_row(row, 45);
    ASSERT_TRUE(last);
    EXPECT_EQ(first_run(last->first.items)->end_line, 3u);
    EXPECT_EQ(first_run(last->rest.items)->first_line, 3u);

    // Only the first line would stay: the paragraph moves whole, and with nothing else that fits
    // the row is not divided.
    EXPECT_FALSE(split_table_row(row, 15));

    const RowLayout loose = one_cell_row({run_of(lines(5, 10, false))}, 50, 50);
    const auto orphan = split_table_row(loose, 15);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(first_run(orphan->first.items)->end_line, 1u);
}

TEST(RowSplit, BottomInsetKeepsContentAboveIt)
{
    const RowLayout row = one_cell_row({run_of(lines(20, 5))}, 100, 100, 6);
    const auto split = split_table_row(row, 50);
    ASSERT_TRUE(split);
    const LineRun* upper = first_run(split->first.items);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->end_line, 8u);  // the ninth line ends at 45, past 44.01
}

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
