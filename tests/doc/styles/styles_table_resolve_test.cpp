/*
 * Follows table styles from an id in the sheet to the text formatting of a single cell. Resolving
 * flattens the chain of table styles into one record, and the cell's region mask then selects
 * which parts of that record are layered over its base text. The tests in between fix the limits
 * of the band size and the bit order of the mask, which is also the order in which regions are
 * applied.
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

TEST(ResolveTableStyle, IsNoneForMissingAndNonTableStyles)
{
    const StyleSheet sheet = builtin_style_sheet();
    // Heading1 is in the sheet but is no table style, which gives the same result as an id that is
    // not found.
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
    // The resolved parts equal the style's own table record, so its ancestors add nothing to them.
    EXPECT_EQ(resolved->parts, *style_by_exact_id(sheet, "GridTable4AccentBlue")->table);

    // A table style that sets no parts still resolves: an empty record is a different answer from
    // none.
    const auto normal = resolve_table_style(sheet, "TableNormal");
    ASSERT_TRUE(normal);
    EXPECT_EQ(normal->parts, TableStyleParts{});
}

TEST(ResolveTableStyle, SkipsAncestorsOfOtherKindsAndOverlaysRootFirst)
{
    // The chain is Child, Base, P. P is a paragraph style, so its font and alignment must not
    // reach the table even though Base names it as parent.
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
    // A reference to another style is not formatting to inherit, and the resolved record comes out
    // without it.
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
    // Both table styles set the band fill. Base is applied first and Child after it, so 2 replaces
    // 1, while the header's bold, which Child leaves unset, comes through from Base.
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
    // Unset and 0 both count as 1, and values above 1000 are cut to 1000, so 1001 and the largest
    // 32-bit number give the same size.
    const Case cases[] = {{std::nullopt, 1}, {0, 1}, {1, 1}, {3, 3}, {1000, 1000}, {1001, 1000}, {UINT32_MAX, 1000}};
    for (const Case& c : cases) {
        // The number merely labels the unset case in the trace.
        SCOPED_TRACE(c.in.value_or(12345));
        EXPECT_EQ(effective_band_size(c.in), c.want);
    }
}

// A region's bit is its place in the order of precedence, so reordering the enumerators would
// change which region wins.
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
    // Thirteen regions fill bits 0 to 12. The three bits above them are dropped on construction,
    // which turns 0xFFFF into 0x1FFF.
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
    // The setter files the header's text under headerChr and its alignment in a region entry, so
    // the layering has to draw on both.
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
    // The size goes from the table's 9 to the first column's 10 and then the header row's 12.
    // Italic comes from the column and stays because the header leaves it unset, and the corner,
    // applied last, adds just its colour.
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

    // With no other region in the mask, the header, column and corner formats stay out and the
    // table's own text remains.
    TableRegionMask body;
    body.insert(TableRegion::WholeTable);
    const CellText plain = table_cell_text_layers(style, body);
    EXPECT_EQ(plain.para.align, ParaAlign::Justify);
    EXPECT_EQ(plain.chr, style.chr);
}

}
}
