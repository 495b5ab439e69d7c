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

}
}
