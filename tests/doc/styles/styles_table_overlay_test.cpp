/*
 * Checks how one set of table formatting is laid over another in place, the second argument over
 * the first. Fields set in the overlay win, and those it leaves unset keep the base's value. The
 * same rule is followed down into border records and region entries, so a partly filled record
 * does not wipe out its counterpart.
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
    // This record sets the left border alone. Replacing the base's borders as a whole would lose
    // the top one, line(1), which must survive.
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

    // With no borders in the base there is nothing to merge, and the overlay's record is taken
    // over as it is.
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
    // NeCell exists on both sides and must end with the base's fill plus this alignment. SwCell is
    // new to the base and is added, which makes two entries.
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

}
}
