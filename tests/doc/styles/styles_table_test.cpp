/*
 * Covers how the format of a table region is written into TableStyleParts and read back. Some
 * regions have fields of their own, such as the header and total rows, and what those fields
 * cannot hold goes into an entry in regions. Reading joins the two places again, so a caller sees
 * one PartFormat wherever its members are kept. Writing replaces the region's earlier format,
 * which means that it also has to clear fields and entries the new one does not use.
 */
#include "doc/styles/table_style.h"

#include "styles_table_fixtures.h"

#include "doc/styles/builtin_styles.h"
#include "doc/styles/style_sheet.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::doc {
namespace {

using namespace styles_table_fixtures;

TEST(ParseTableRegion, MatchesTheThirteenNamesExactly)
{
    // The cast relies on the enumerators running from 0 without gaps up to kTableRegionCount.
    for (std::size_t i = 0; i < kTableRegionCount; ++i) {
        const auto region = static_cast<TableRegion>(i);
        SCOPED_TRACE(std::string(table_region_name(region)));
        EXPECT_EQ(parse_table_region(table_region_name(region)), region);
    }
    EXPECT_EQ(parse_table_region("band1Horz"), TableRegion::Band1Horz);
    EXPECT_EQ(parse_table_region("swCell"), TableRegion::SwCell);
    // Names must match in full: different case, a trailing space or an empty string gives no
    // region.
    for (const char* other : {"WholeTable", "header", "", "firstrow", "firstRow "}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(parse_table_region(other));
    }
}

TEST(SetTableStyleRegion, HeaderRowGoesToItsFieldsAndReadsBackWhole)
{
    PartFormat format;
    format.chr = bold();
    format.fill = Rgb{0xAA, 0xBB, 0xCC};
    format.borders = Borders{};
    format.borders->top = line();
    format.align = ParaAlign::Center;
    format.vAlign = ContentVAlign::Bottom;

    TableStyleParts parts;
    set_table_style_region(parts, TableRegion::FirstRow, format);
    EXPECT_EQ(parts.headerChr, bold());
    EXPECT_EQ(parts.headerFill, format.fill);
    EXPECT_EQ(parts.headerBorders, format.borders);
    // The entry holds the two alignments alone. Text, fill and borders are in the header fields
    // and are not stored twice.
    ASSERT_EQ(parts.regions.size(), 1u);
    PartFormat entry;
    entry.align = ParaAlign::Center;
    entry.vAlign = ContentVAlign::Bottom;
    EXPECT_EQ(*parts.regions.get(TableRegion::FirstRow), entry);

    EXPECT_EQ(table_style_region_props(parts, TableRegion::FirstRow), format);
}

TEST(SetTableStyleRegion, RoundTripsEveryRegion)
{
    PartFormat format;
    format.chr.italic = true;
    format.fill = Rgb{1, 2, 3};
    format.borders = Borders{};
    format.borders->bottom = line(9);
    format.vAlign = ContentVAlign::Center;
    format.align = ParaAlign::Right;
    for (std::size_t i = 0; i < kTableRegionCount; ++i) {
        const auto region = static_cast<TableRegion>(i);
        SCOPED_TRACE(std::string(table_region_name(region)));
        TableStyleParts parts;
        set_table_style_region(parts, region, format);
        PartFormat want = format;
        if (region == TableRegion::WholeTable) {
            // The whole table's text formatting and alignment belong to the style itself.
            want.chr = CharProps{};
            want.align.reset();
        }
        EXPECT_EQ(table_style_region_props(parts, region), want);
    }
}

// The total row keeps its top border in totalBorderTop and the other sides in totalBorders, whose
// own top stays unset. Reading puts the two together again.
TEST(SetTableStyleRegion, TotalRowSplitsItsTopBorder)
{
    TableStyleParts parts;
    PartFormat both;
    both.borders = Borders{};
    both.borders->top = line(1);
    both.borders->bottom = line(2);
    set_table_style_region(parts, TableRegion::LastRow, both);
    EXPECT_EQ(parts.totalBorderTop, line(1));
    ASSERT_TRUE(parts.totalBorders);
    EXPECT_FALSE(parts.totalBorders->top);
    EXPECT_EQ(parts.totalBorders->bottom, line(2));
    EXPECT_EQ(table_style_region_props(parts, TableRegion::LastRow).borders, both.borders);

    // The same parts are used again on purpose: the top border left from the previous call,
    // line(1), must go when the new format has none.
    PartFormat bottom_only;
    bottom_only.borders = Borders{};
    bottom_only.borders->bottom = line(3);
    set_table_style_region(parts, TableRegion::LastRow, bottom_only);
    EXPECT_FALSE(parts.totalBorderTop);
    EXPECT_EQ(parts.totalBorders, bottom_only.borders);

    PartFormat top_only;
    top_only.borders = Borders{};
    top_only.borders->top = line(4);
    set_table_style_region(parts, TableRegion::LastRow, top_only);
    EXPECT_EQ(parts.totalBorderTop, line(4));
    // Once the top has been moved out nothing is left, so the record is unset and not kept as an
    // empty one.
    EXPECT_FALSE(parts.totalBorders);
    EXPECT_EQ(table_style_region_props(parts, TableRegion::LastRow).borders, top_only.borders);

    // An empty format clears both places, and reading then gives no borders at all.
    set_table_style_region(parts, TableRegion::LastRow, PartFormat{});
    EXPECT_FALSE(parts.totalBorderTop);
    EXPECT_FALSE(table_style_region_props(parts, TableRegion::LastRow).borders);
}

TEST(TableStyleRegionProps, TotalRowTopFillsOnlyAnUnsetTop)
{
    TableStyleParts parts;
    // Filled in by hand, because the setter moves the top out of totalBorders and would not
    // produce both tops. When both are present, the one in totalBorders, line(5), wins over
    // line(1).
    parts.totalBorderTop = line(1);
    parts.totalBorders = Borders{};
    parts.totalBorders->top = line(5);
    parts.totalBorders->left = line(6);
    const auto borders = table_style_region_props(parts, TableRegion::LastRow).borders;
    ASSERT_TRUE(borders);
    EXPECT_EQ(borders->top, line(5));
    EXPECT_EQ(borders->left, line(6));
}

TEST(SetTableStyleRegion, ReplacesRatherThanMerges)
{
    TableStyleParts parts;
    PartFormat first;
    first.chr = bold();
    first.align = ParaAlign::Center;
    set_table_style_region(parts, TableRegion::FirstRow, first);

    PartFormat second;
    second.chr.italic = true;
    set_table_style_region(parts, TableRegion::FirstRow, second);
    EXPECT_EQ(parts.headerChr, second.chr);
    // The first format needed an entry for its alignment. The second sets none, so the entry has
    // to disappear along with the bold text.
    EXPECT_FALSE(parts.regions.contains(TableRegion::FirstRow));
}

TEST(SetTableStyleRegion, KeepsAnEntryForAnEmptyBordersRecord)
{
    TableStyleParts parts;
    PartFormat format;
    // Borders that are present with no side set still count as a setting, so the format is not
    // empty and needs its entry.
    format.borders = Borders{};
    set_table_style_region(parts, TableRegion::Band2Horz, format);
    ASSERT_TRUE(parts.regions.contains(TableRegion::Band2Horz));
    EXPECT_EQ(*parts.regions.get(TableRegion::Band2Horz), format);

    // A format with nothing set removes the entry and does not leave an empty one behind.
    set_table_style_region(parts, TableRegion::Band2Horz, PartFormat{});
    EXPECT_TRUE(parts.regions.empty());
}

}
}
