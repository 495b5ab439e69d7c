/*
 * Shows where the format of the whole table is kept when it is set on a Style. Text properties and
 * alignment go to the style's own chr and para, the fill to its table parts, and reading the
 * region gathers them into one format again.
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
    // Each property set so far has a field of its own, so no region entry is made.
    EXPECT_TRUE(style.table->regions.empty());
    EXPECT_EQ(style.table->fill, format.fill);
    EXPECT_EQ(style_region_format(style, TableRegion::WholeTable), format);

    // Vertical alignment has no such field, so it alone goes into an entry.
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

}
}
