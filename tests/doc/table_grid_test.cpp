/*
 * Checks the arithmetic between border positions, column widths and cell spans, including input
 * that is out of order, too short or not a number.
 */
#include "doc/edit/table_edit.h"
#include "doc/table_grid.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace calvera::doc {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TableGrid, WidthsFromBordersClampOrPassThrough)
{
    // The second gap is 35 - 40 = -5: column widths clamp it to 0, grid widths keep it.
    EXPECT_EQ(column_widths_from_borders({10, 40, 35}), (std::vector<float>{30, 0}));
    EXPECT_EQ(grid_widths_from_borders({10, 40, 35}), (std::vector<float>{30, -5}));
    EXPECT_EQ(column_widths_from_borders({10, kNaN}), (std::vector<float>{0}));
    // Widths lie between borders, so fewer than two borders give none.
    for (const auto& few : {std::vector<float>{}, std::vector<float>{5}}) {
        EXPECT_TRUE(column_widths_from_borders(few).empty());
        EXPECT_TRUE(grid_widths_from_borders(few).empty());
    }
}

TEST(TableGrid, NearestBorderPrefersTheLowerIndexOnTies)
{
    // 25 is as far from 0 as from 50 and takes index 0; 75 likewise takes 1.
    EXPECT_EQ(nearest_border_indexes({24, 25, 26, 75}, {0, 50, 100}), (std::vector<std::size_t>{0, 0, 1, 1}));
    EXPECT_EQ(nearest_border_indexes({24, 900}, {50}), (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(nearest_border_indexes({kNaN}, {0, 50}), (std::vector<std::size_t>{0}));
}

TEST(TableGrid, SpansFloorsAndCellColumns)
{
    EXPECT_EQ(spans_from_border_indexes({0, 2, 2, 5}), (std::vector<std::uint32_t>{2, 0, 3}));
    // A falling index gives 0 and does not wrap around.
    EXPECT_EQ(spans_from_border_indexes({3, 1}), (std::vector<std::uint32_t>{0}));
    EXPECT_TRUE(spans_from_border_indexes({4}).empty());
    const auto floored = floor_column_widths({5.5f, 6, 120, kNaN});
    EXPECT_EQ(floored, (std::vector<float>{6, 6, 120, 6}));

    Table table = new_table(1, 4, 400);
    // A span of 0 counts as 1 and 70 as 63, so the cells start at 0, 1, 3 and 66. A cell past the
    // end gives 67, a missing row 0.
    const std::uint32_t spans[] = {0, 2, 70, 1};
    for (std::size_t i = 0; i < 4; ++i)
        table.rows[0].cells[i].props.span = spans[i];
    EXPECT_EQ(cell_grid_columns(table, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 9}, {5, 1}}),
              (std::vector<std::size_t>{0, 1, 3, 66, 67, 0}));
}

}
}
