/*
 * Checks how column widths are chosen from the grid, the cell widths, a percentage width or the
 * measured content. The tests go through table_grid for final widths and table_column_extents for
 * the minimum and maximum of each column. Content is measured with the stub paragraphs of the
 * fixture, where a letter is one point wide and a space has no width, so the expected widths can
 * be worked out by hand.
 */
#include "layout/table/content_widths.h"
#include "layout/table/table_grid.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::layout {
namespace {

using test::cell;
using test::kNoMargins;
using test::row;

// Lays out at depth 1, the outermost level, where a given reference width is the base for
// percentages.
std::vector<float> widths_of(test::TableFixture& f, const doc::Table& table, float available,
                             std::optional<float> reference = std::nullopt)
{
    return table_grid(f.state, table, nullptr, available, 1, reference).widths;
}

TEST(TableGrid, ColumnWidthsFromGridCellsAndPreferredWidths)
{
    test::TableFixture f;
    {
        SCOPED_TRACE("no rows and no grid: one column of the whole width");
        doc::Table table;
        EXPECT_EQ(widths_of(f, table, 500), std::vector<float>({500}));
    }
    {
        // The three grid columns cannot hold four cells, so the grid is dropped and 400 is split
        // into 4 times 100.
        SCOPED_TRACE("four cells under a three-column grid: four equal columns");
        doc::Table table;
        table.grid = {100, 100, 100};
        table.rows.push_back(row({cell(""), cell(""), cell(""), cell("")}));
        EXPECT_EQ(widths_of(f, table, 400), std::vector<float>({100, 100, 100, 100}));
    }
    {
        // A column narrower than 4 is raised to 4, and a width that is not a number becomes 72.
        SCOPED_TRACE("grid values 2 and NaN");
        doc::Table table;
        table.props.fixed = true;
        table.grid = {2, NAN};
        EXPECT_EQ(widths_of(f, table, 500), std::vector<float>({4, 72}));
    }
    {
        // Both rows ask for 100 and 200, which add up to the grid's 300, so the cells decide how
        // that total is split.
        SCOPED_TRACE("uniform cell widths that agree with the grid replace it");
        doc::Table table;
        table.props.fixed = true;
        table.grid = {150, 150};
        doc::CellProps a;
        a.width = 100;
        doc::CellProps b;
        b.width = 200;
        table.rows.push_back(row({cell("", a), cell("", b)}));
        table.rows.push_back(row({cell("", a), cell("", b)}));
        EXPECT_EQ(widths_of(f, table, 500), std::vector<float>({100, 200}));
    }
}

TEST(TableGrid, PercentWidthsAndOverflow)
{
    test::TableFixture f;
    doc::Table table;
    table.props.fixed = true;
    table.grid = {100, 100};
    // Half of the reference 500 is 250, or 125 for each column; the available 300 is not the base
    // here.
    table.props.widthPct = 50;
    EXPECT_EQ(widths_of(f, table, 300, 500.0F), std::vector<float>({125, 125}));
    // The percentage is capped at 1000, so the table is 5000 wide and not 10000. At depth 2 the
    // base is the available 300, which gives 3000.
    table.props.widthPct = 2000;
    EXPECT_EQ(widths_of(f, table, 300, 500.0F), std::vector<float>({2500, 2500}));
    // Nested tables take percentages of their own space.
    EXPECT_EQ(table_grid(f.state, table, nullptr, 300, 2, 500.0F).width, 3000);

    // These two grids lie on either side of the limit beyond which an oversized grid is scaled
    // down to the available width.
    doc::Table wide;
    wide.grid = {480, 480};  // 1.6 times 600
    EXPECT_EQ(widths_of(f, wide, 600), std::vector<float>({300, 300}));
    wide.grid = {420, 420};  // 1.4 times: left to fitting, which has no content here
    EXPECT_EQ(widths_of(f, wide, 600), std::vector<float>({420, 420}));
}

TEST(TableGrid, AutoFitSharesTheRoomBetweenMinimumAndMaximum)
{
    test::TableFixture f;
    doc::Table table;
    table.props.cellMargins = kNoMargins;
    table.grid = {100, 100};
    // Ten words of ten points each: minimum 10, maximum 100; thirty give 300.
    std::string ten;
    std::string thirty;
    // Spaces have no width, so the maximum is the letter count, and a break after any space leaves
    // a single word of 10 as the minimum.
    for (int i = 0; i < 30; ++i) {
        if (i < 10)
            ten += "xxxxxxxxxx ";
        thirty += "xxxxxxxxxx ";
    }
    table.rows.push_back(row({cell(ten), cell(thirty)}));
    const auto extents = table_column_extents(f.state, table, nullptr, 1);
    ASSERT_TRUE(extents);
    EXPECT_EQ((*extents)[0], (ContentWidths{10, 100}));
    EXPECT_EQ((*extents)[1], (ContentWidths{10, 300}));
    // The minimums add up to 20 and the maximums to 400. The 190 left of 210 is half of the 380
    // between them, so each column gets half its own range: 10 + 45 = 55 and 10 + 145 = 155.
    EXPECT_EQ(widths_of(f, table, 210), std::vector<float>({55, 155}));
    // Measured once: the second layout finds the widths in the cache.
    const auto misses = f.context.cache_misses;
    (void)widths_of(f, table, 210);
    EXPECT_EQ(f.context.cache_misses, misses);
}

TEST(TableGrid, ExtentsOfSpanningCellsAndEmptyTables)
{
    test::TableFixture f;
    doc::Table table;
    table.props.cellMargins = kNoMargins;
    table.grid = {50, 50};
    // A table without rows has no extents, and neither has one whose cells hold only empty text.
    EXPECT_FALSE(table_column_extents(f.state, table, nullptr, 1));
    table.rows.push_back(row({cell(""), cell("")}));
    EXPECT_FALSE(table_column_extents(f.state, table, nullptr, 1));

    table.rows.clear();
    doc::CellProps two;
    two.span = 2;
    table.rows.push_back(row({cell(std::string(20, 'x')), cell(std::string(30, 'x'))}));
    // The spanning word needs 100 where the columns offer 20 + 30, and the missing 50 is shared
    // equally: 45 and 55.
    table.rows.push_back(row({cell(std::string(100, 'x'), two)}));
    const auto extents = table_column_extents(f.state, table, nullptr, 1);
    ASSERT_TRUE(extents);
    EXPECT_EQ((*extents)[0].min, 45);
    EXPECT_EQ((*extents)[1].min, 55);
}

}
}
