/*
 * Checks how a table style reaches a single cell. The table look and the cell's place give a mask
 * of regions; the mask selects formatting and borders from the style, with later regions in the
 * precedence order winning. cell_edge_borders then combines the table's borders, row exceptions,
 * the region summary and the cell's own borders for each edge. The tests use a different width or
 * color for each source, so a result shows which one won.
 */
#include "layout/table/table_regions.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

using doc::TableRegion;

// Listing regions in precedence order gives the comparisons below a fixed order and makes the
// winner the last entry.
std::vector<TableRegion> regions_of(doc::TableRegionMask mask)
{
    std::vector<TableRegion> out;
    for (const auto region : doc::kTableRegionPrecedence) {
        if (mask.contains(region))
            out.push_back(region);
    }
    return out;
}

TEST(TableRegions, RowBands)
{
    doc::TableLook look;
    look.headerRow = true;
    look.bandedRows = true;
    const auto band_of = [&](std::size_t row, std::uint32_t size) {
        // The place reads as row, row count, column, column span and column count.
        const auto mask = cell_region_mask(look, size, CellPlace{row, 10, 1, 1, 3});
        if (mask.contains(TableRegion::Band1Horz))
            return 1;
        if (mask.contains(TableRegion::Band2Horz))
            return 2;
        return 0;
    };
    // The header row belongs to no band, and counting starts after it: with size 2, rows 1 and 2
    // are the first band and rows 3 and 4 the second.
    EXPECT_EQ(band_of(0, 1), 0);
    EXPECT_TRUE(cell_region_mask(look, 1, CellPlace{0, 10, 1, 1, 3}).contains(TableRegion::FirstRow));
    EXPECT_EQ((std::vector<int>{band_of(1, 1), band_of(2, 1), band_of(3, 1)}), (std::vector<int>{1, 2, 1}));
    EXPECT_EQ((std::vector<int>{band_of(1, 2), band_of(2, 2), band_of(3, 2), band_of(4, 2)}),
              (std::vector<int>{1, 1, 2, 2}));
}

TEST(TableRegions, ColumnsCornersAndSmallTables)
{
    doc::TableLook look;
    look.firstColumn = true;
    look.bandedColumns = true;
    const auto vert = [&](std::size_t column) {
        const auto mask = cell_region_mask(look, 1, CellPlace{1, 3, column, 1, 4});
        return mask.contains(TableRegion::Band1Vert) ? 1 : mask.contains(TableRegion::Band2Vert) ? 2 : 0;
    };
    // Column 0 is the first column and is left out of the banding, so the bands start at column 1.
    EXPECT_EQ((std::vector<int>{vert(0), vert(1), vert(2), vert(3)}), (std::vector<int>{0, 1, 2, 1}));

    doc::TableLook corner;
    corner.headerRow = true;
    corner.firstColumn = true;
    EXPECT_EQ(regions_of(cell_region_mask(corner, 1, CellPlace{0, 3, 0, 1, 3})),
              (std::vector<TableRegion>{TableRegion::WholeTable, TableRegion::FirstCol, TableRegion::FirstRow,
                                        TableRegion::NwCell}));

    doc::TableLook last;
    last.totalRow = true;
    last.lastColumn = true;
    // With a single row and column, neither the total row nor the last column applies.
    EXPECT_EQ(regions_of(cell_region_mask(last, 1, CellPlace{0, 1, 0, 1, 1})),
              (std::vector<TableRegion>{TableRegion::WholeTable}));
    // The cell starts at column 0 but spans 2, so it reaches the last column and counts as part of
    // it.
    EXPECT_EQ(regions_of(cell_region_mask(last, 1, CellPlace{1, 2, 0, 2, 2})),
              (std::vector<TableRegion>{TableRegion::WholeTable, TableRegion::LastCol, TableRegion::LastRow,
                                        TableRegion::SeCell}));
}

// Gives a style with one formatted region, so nothing else in the style can affect the edge under
// test.
doc::ResolvedTableStyle style_with(TableRegion region, doc::PartFormat format)
{
    doc::ResolvedTableStyle style;
    doc::set_table_style_region(style.parts, region, std::move(format));
    return style;
}

TEST(TableRegions, FormattingFollowsPrecedence)
{
    doc::ResolvedTableStyle style;
    const auto aligned = [](doc::ParaAlign align) {
        doc::PartFormat format;
        format.align = align;
        // The red value repeats the alignment's number, so the fill shows which region it came
        // from; the expected 2 below is Right.
        format.fill = doc::Rgb{static_cast<std::uint8_t>(align), 0, 0};
        return format;
    };
    doc::set_table_style_region(style.parts, TableRegion::FirstCol, aligned(doc::ParaAlign::Left));
    doc::set_table_style_region(style.parts, TableRegion::FirstRow, aligned(doc::ParaAlign::Center));
    doc::set_table_style_region(style.parts, TableRegion::NwCell, aligned(doc::ParaAlign::Right));
    doc::TableLook look;
    look.headerRow = true;
    look.firstColumn = true;
    // This cell is in the first column, the first row and the corner, and the corner wins. The
    // header cell in column 1 is only in the first row, so it gets Center.
    const auto corner = cell_region_mask(look, 1, CellPlace{0, 3, 0, 1, 3});
    EXPECT_EQ(cell_region_formatting(style, corner).para.align, doc::ParaAlign::Right);
    EXPECT_EQ(region_summary(style, corner).shading, (doc::Rgb{2, 0, 0}));
    const auto header = cell_region_mask(look, 1, CellPlace{0, 3, 1, 1, 3});
    EXPECT_EQ(cell_region_formatting(style, header).para.align, doc::ParaAlign::Center);

    RegionCache cache(style);
    const CellText& once = cache.formatting(corner);
    // Equal addresses show that the cache returns the stored object and does not compute the
    // formatting again.
    EXPECT_EQ(&cache.formatting(corner), &once);
}

TEST(TableRegions, EdgePrecedence)
{
    const auto border = [](float width) { return test::single_border(width); };
    doc::Borders table;
    table.top = border(1);
    table.between = border(2);
    table.left = border(3);
    table.inside_v = border(4);
    // In row 1 the top edge lies between two rows, so the table's between border of 2 applies and
    // not its top border of 1.
    const CellPlace second_row{1, 3, 1, 1, 3};
    EXPECT_EQ(cell_edge_borders(table, nullptr, nullptr, nullptr, second_row, false).top, border(2));

    doc::PartFormat band;
    band.borders = doc::Borders{};
    band.borders->top = border(5);
    band.borders->between = border(6);
    const auto style = style_with(TableRegion::Band1Vert, band);
    doc::TableLook look;
    look.bandedColumns = true;
    const RegionSummary summary = region_summary(style, cell_region_mask(look, 1, CellPlace{1, 3, 0, 1, 3}));
    // A column region's insideH draws inside the band; its top only on row 0.
    EXPECT_EQ(cell_edge_borders(table, nullptr, &summary, nullptr, CellPlace{1, 3, 0, 1, 3}, false).top, border(6));
    EXPECT_EQ(cell_edge_borders(table, nullptr, &summary, nullptr, CellPlace{0, 3, 0, 1, 3}, false).top, border(5));

    // Each source added from here on overrides the one before: the region gave 6, the row
    // exceptions give 7 and the cell's own border gives 8.
    doc::Borders exceptions;
    exceptions.between = border(7);
    EXPECT_EQ(cell_edge_borders(table, &exceptions, &summary, nullptr, CellPlace{1, 3, 0, 1, 3}, false).top,
              border(7));
    doc::Borders own;
    own.top = border(8);
    EXPECT_EQ(cell_edge_borders(table, &exceptions, &summary, &own, CellPlace{1, 3, 0, 1, 3}, false).top, border(8));

    // A firstCol right border applies only to a cell that also reaches the last column.
    doc::PartFormat first_col;
    first_col.borders = doc::Borders{};
    first_col.borders->right = border(9);
    const auto col_style = style_with(TableRegion::FirstCol, first_col);
    doc::TableLook first;
    first.firstColumn = true;
    const RegionSummary col = region_summary(col_style, cell_region_mask(first, 1, CellPlace{1, 3, 0, 1, 3}));
    // Column 0 of 3 does not reach the last column, so its right edge keeps the table's inner
    // vertical border, 4.
    EXPECT_EQ(cell_edge_borders(table, nullptr, &col, nullptr, CellPlace{1, 3, 0, 1, 3}, false).right, border(4));
    EXPECT_EQ(cell_edge_borders(table, nullptr, &col, nullptr, CellPlace{1, 3, 0, 1, 1}, false).right, border(9));

    // Right to left: the table's left border is drawn on column 0's physical right edge.
    const EdgeBorders mirrored = cell_edge_borders(table, nullptr, nullptr, nullptr, CellPlace{0, 3, 0, 1, 3}, true);
    EXPECT_EQ(mirrored.right, border(3));
    // The left edge now faces column 1, so it takes the inner vertical border.
    EXPECT_EQ(mirrored.left, border(4));
}

TEST(TableRegions, TableBordersAndDrawnBorders)
{
    doc::TableProps props;
    props.borders = doc::Borders{};
    props.borders->top = test::single_border(1);
    doc::ResolvedTableStyle style;
    style.parts.borders = doc::Borders{};
    style.parts.borders->top = test::single_border(2);
    style.parts.borders->bottom = test::single_border(3);
    // Borders are merged edge by edge: the table's own top, 1, beats the style's 2, the bottom
    // comes from the style, and an edge set in neither stays unset.
    const doc::Borders borders = table_level_borders(props, &style);
    EXPECT_EQ(borders.top, test::single_border(1));
    EXPECT_EQ(borders.bottom, test::single_border(3));
    EXPECT_FALSE(borders.left);

    doc::Border none = test::single_border(1);
    none.style = doc::BorderStyle::None;
    // Either a None style or a width of 0 is enough to keep a border from being drawn.
    EXPECT_FALSE(border_drawn(none));
    EXPECT_FALSE(border_drawn(test::single_border(0)));
    EXPECT_EQ(border_extent(test::single_border(20)), 12);
}

}
}
