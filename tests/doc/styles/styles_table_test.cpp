#include "doc/styles/table_style.h"

#include "doc/styles/builtin_styles.h"
#include "doc/styles/style_sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::doc {
namespace {

Border line(std::uint8_t shade = 0)
{
    return Border{BorderStyle::Single, 0.5f, Rgb{shade, shade, shade}, 0};
}

CharProps bold()
{
    CharProps chr;
    chr.bold = true;
    return chr;
}

TEST(ParseTableRegion, MatchesTheThirteenNamesExactly)
{
    for (std::size_t i = 0; i < kTableRegionCount; ++i) {
        const auto region = static_cast<TableRegion>(i);
        SCOPED_TRACE(std::string(table_region_name(region)));
        EXPECT_EQ(parse_table_region(table_region_name(region)), region);
    }
    EXPECT_EQ(parse_table_region("band1Horz"), TableRegion::Band1Horz);
    EXPECT_EQ(parse_table_region("swCell"), TableRegion::SwCell);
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
    EXPECT_FALSE(parts.totalBorders);
    EXPECT_EQ(table_style_region_props(parts, TableRegion::LastRow).borders, top_only.borders);

    set_table_style_region(parts, TableRegion::LastRow, PartFormat{});
    EXPECT_FALSE(parts.totalBorderTop);
    EXPECT_FALSE(table_style_region_props(parts, TableRegion::LastRow).borders);
}

TEST(TableStyleRegionProps, TotalRowTopFillsOnlyAnUnsetTop)
{
    TableStyleParts parts;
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
    EXPECT_FALSE(parts.regions.contains(TableRegion::FirstRow));
}

TEST(SetTableStyleRegion, KeepsAnEntryForAnEmptyBordersRecord)
{
    TableStyleParts parts;
    PartFormat format;
    format.borders = Borders{};
    set_table_style_region(parts, TableRegion::Band2Horz, format);
    ASSERT_TRUE(parts.regions.contains(TableRegion::Band2Horz));
    EXPECT_EQ(*parts.regions.get(TableRegion::Band2Horz), format);

    set_table_style_region(parts, TableRegion::Band2Horz, PartFormat{});
    EXPECT_TRUE(parts.regions.empty());
}

TEST(SetStyleRegionFormat, WholeTableTextGoesToTheStyleItself)
{
    Style style;
    style.kind = StyleKind::Table;
    PartFormat format;
    format.chr = bold();
    format.align = ParaAlign::Center;
    format.fill = Rgb{1, 1, 1};
    set_style_region_format(style, TableRegion::WholeTable, format);
    EXPECT_EQ(style.chr, bold());
    EXPECT_EQ(style.para.align, ParaAlign::Center);
    ASSERT_TRUE(style.table);
    EXPECT_TRUE(style.table->regions.empty());
    EXPECT_EQ(style.table->fill, format.fill);
    EXPECT_EQ(style_region_format(style, TableRegion::WholeTable), format);

    format.vAlign = ContentVAlign::Bottom;
    set_style_region_format(style, TableRegion::WholeTable, format);
    ASSERT_EQ(style.table->regions.size(), 1u);
    PartFormat entry;
    entry.vAlign = ContentVAlign::Bottom;
    EXPECT_EQ(*style.table->regions.get(TableRegion::WholeTable), entry);
}

TEST(StyleRegionFormat, IsEmptyForAStyleWithoutTableParts)
{
    Style style;
    style.chr = bold();
    style.para.align = ParaAlign::Right;
    EXPECT_EQ(style_region_format(style, TableRegion::WholeTable), PartFormat{});
}

TEST(OverlayPartFormat, MergesBordersMemberByMember)
{
    PartFormat base;
    base.chr = bold();
    base.fill = Rgb{1, 1, 1};
    base.borders = Borders{};
    base.borders->top = line(1);
    base.borders->left = line(2);
    base.align = ParaAlign::Left;

    PartFormat overlay;
    overlay.chr.italic = true;
    overlay.borders = Borders{};
    overlay.borders->left = line(3);
    overlay.vAlign = ContentVAlign::Center;
    overlay_part_format(base, overlay);

    EXPECT_EQ(base.chr.bold, true);
    EXPECT_EQ(base.chr.italic, true);
    EXPECT_EQ(base.fill, (Rgb{1, 1, 1}));
    EXPECT_EQ(base.borders->top, line(1));
    EXPECT_EQ(base.borders->left, line(3));
    EXPECT_EQ(base.align, ParaAlign::Left);
    EXPECT_EQ(base.vAlign, ContentVAlign::Center);

    PartFormat bare;
    overlay_part_format(bare, overlay);
    EXPECT_EQ(bare.borders, overlay.borders);
}

TEST(OverlayTableStyleParts, OverlaysFieldsAndRegionEntries)
{
    TableStyleParts base;
    base.borders = Borders{};
    base.borders->top = line(1);
    base.headerChr = bold();
    base.bandSize = 2;
    base.regions[TableRegion::NeCell].fill = Rgb{1, 1, 1};

    TableStyleParts overlay;
    overlay.borders = Borders{};
    overlay.borders->bottom = line(2);
    overlay.headerChr.italic = true;
    overlay.cellMargins = std::array<float, 4>{0, 5.4f, 0, 5.4f};
    overlay.regions[TableRegion::NeCell].align = ParaAlign::Right;
    overlay.regions[TableRegion::SwCell].vAlign = ContentVAlign::Top;
    overlay_table_style_parts(base, overlay);

    EXPECT_EQ(base.borders->top, line(1));
    EXPECT_EQ(base.borders->bottom, line(2));
    EXPECT_EQ(base.headerChr.bold, true);
    EXPECT_EQ(base.headerChr.italic, true);
    EXPECT_EQ(base.bandSize, 2u);
    EXPECT_EQ(base.cellMargins, overlay.cellMargins);
    ASSERT_EQ(base.regions.size(), 2u);
    EXPECT_EQ(base.regions.get(TableRegion::NeCell)->fill, (Rgb{1, 1, 1}));
    EXPECT_EQ(base.regions.get(TableRegion::NeCell)->align, ParaAlign::Right);
    EXPECT_EQ(base.regions.get(TableRegion::SwCell)->vAlign, ContentVAlign::Top);
}

TEST(ResolveTableStyle, IsNoneForMissingAndNonTableStyles)
{
    const StyleSheet sheet = builtin_style_sheet();
    EXPECT_FALSE(resolve_table_style(sheet, "Heading1"));
    EXPECT_FALSE(resolve_table_style(sheet, "NoSuchTable"));
    EXPECT_FALSE(resolve_table_style(sheet, ""));
}

TEST(ResolveTableStyle, BuiltInAccentStyle)
{
    const StyleSheet sheet = builtin_style_sheet();
    const auto resolved = resolve_table_style(sheet, "GridTable4AccentBlue");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->para.spaceAfter, 0);
    EXPECT_EQ(resolved->para.lineSpacing, (LineSpacing{LineRule::Multiple, 1}));
    EXPECT_EQ(resolved->chr, CharProps{});
    EXPECT_EQ(resolved->parts, *style_by_exact_id(sheet, "GridTable4AccentBlue")->table);

    const auto normal = resolve_table_style(sheet, "TableNormal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->parts, TableStyleParts{});
}

TEST(ResolveTableStyle, SkipsAncestorsOfOtherKindsAndOverlaysRootFirst)
{
    StyleSheet sheet = empty_style_sheet();
    Style para_parent;
    para_parent.id = "P";
    para_parent.kind = StyleKind::Paragraph;
    para_parent.chr.font = "Ignored";
    para_parent.para.align = ParaAlign::Right;
    Style base;
    base.id = "Base";
    base.kind = StyleKind::Table;
    base.basedOn = "P";
    base.chr.size = 9;
    base.chr.style = "Whatever";
    base.table = TableStyleParts{};
    base.table->headerChr = bold();
    base.table->bandFill = Rgb{1, 1, 1};
    Style child;
    child.id = "Child";
    child.kind = StyleKind::Table;
    child.basedOn = "Base";
    child.chr.size = 10;
    child.table = TableStyleParts{};
    child.table->bandFill = Rgb{2, 2, 2};
    sheet.styles = {para_parent, base, child};

    const auto resolved = resolve_table_style(sheet, "Child");
    ASSERT_TRUE(resolved);
    EXPECT_FALSE(resolved->chr.font);
    EXPECT_FALSE(resolved->para.align);
    EXPECT_FALSE(resolved->chr.style);
    EXPECT_EQ(resolved->chr.size, 10);
    EXPECT_EQ(resolved->parts.headerChr, bold());
    EXPECT_EQ(resolved->parts.bandFill, (Rgb{2, 2, 2}));
}

TEST(EffectiveBandSize, CountsZeroAsOneAndCapsLargeSizes)
{
    struct Case {
        std::optional<std::uint32_t> in;
        std::uint32_t want;
    };
    const Case cases[] = {{std::nullopt, 1}, {0, 1}, {1, 1}, {3, 3}, {1000, 1000}, {1001, 1000}, {UINT32_MAX, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.value_or(12345));
        EXPECT_EQ(effective_band_size(c.in), c.want);
    }
}

TEST(TableRegionMask, BitsFollowTheOrderOfPrecedence)
{
    EXPECT_EQ(TableRegionMask::bit(TableRegion::WholeTable), 1u << 0);
    EXPECT_EQ(TableRegionMask::bit(TableRegion::Band1Vert), 1u << 1);
    EXPECT_EQ(TableRegionMask::bit(TableRegion::FirstCol), 1u << 5);
    EXPECT_EQ(TableRegionMask::bit(TableRegion::FirstRow), 1u << 7);
    EXPECT_EQ(TableRegionMask::bit(TableRegion::SwCell), 1u << 12);
    TableRegionMask mask;
    mask.insert(TableRegion::FirstRow).insert(TableRegion::NeCell);
    EXPECT_TRUE(mask.contains(TableRegion::FirstRow));
    EXPECT_FALSE(mask.contains(TableRegion::LastRow));
    EXPECT_EQ(TableRegionMask(0xFFFF).bits(), 0x1FFF);
}

TEST(TableCellTextLayers, AppliesRegionsInOrderOfPrecedence)
{
    ResolvedTableStyle style;
    style.para.spaceAfter = 0;
    style.para.align = ParaAlign::Justify;
    style.chr.font = "Table Font";
    style.chr.size = 9;
    PartFormat header;
    header.chr = bold();
    header.chr.size = 12;
    header.align = ParaAlign::Center;
    set_table_style_region(style.parts, TableRegion::FirstRow, header);
    PartFormat first_col;
    first_col.chr.size = 10;
    first_col.chr.italic = true;
    first_col.align = ParaAlign::Left;
    set_table_style_region(style.parts, TableRegion::FirstCol, first_col);
    PartFormat corner;
    corner.chr.color = Color::rgb(Rgb{1, 2, 3});
    set_table_style_region(style.parts, TableRegion::NwCell, corner);

    TableRegionMask mask;
    mask.insert(TableRegion::WholeTable).insert(TableRegion::FirstCol).insert(TableRegion::FirstRow).insert(
        TableRegion::NwCell);
    const CellText layers = table_cell_text_layers(style, mask);
    EXPECT_EQ(layers.para.spaceAfter, 0);
    EXPECT_EQ(layers.para.align, ParaAlign::Center);  // the header row outranks the first column
    EXPECT_EQ(layers.chr.font, "Table Font");
    EXPECT_EQ(layers.chr.size, 12);
    EXPECT_EQ(layers.chr.bold, true);
    EXPECT_EQ(layers.chr.italic, true);
    EXPECT_EQ(layers.chr.color, Color::rgb(Rgb{1, 2, 3}));

    TableRegionMask body;
    body.insert(TableRegion::WholeTable);
    const CellText plain = table_cell_text_layers(style, body);
    EXPECT_EQ(plain.para.align, ParaAlign::Justify);
    EXPECT_EQ(plain.chr, style.chr);
}

}
}
