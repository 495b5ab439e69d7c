#include "ui/theme/palette.h"

#include "ui/ribbon/ribbon.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(Palette, ContrastRatiosOfKnownPairs)
{
    const std::uint32_t black = 0xFF000000u, white = 0xFFFFFFFFu;
    EXPECT_NEAR(contrast_ratio(black, white), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(white, black), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(white, white), 1.0, 1e-9);
    // #777777 on white is the classic pair just under 4.5:1.
    EXPECT_NEAR(contrast_ratio(0xFF777777u, white), 4.48, 0.01);
}

// Small captions must read on the ribbon: at least 4.5:1 against its fill, in both variants, in the
// palette's caption colour.
TEST(Palette, RibbonCaptionsReadOnTheRibbon)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        EXPECT_EQ(ribbon_caption_colour(dark), ui_palette(dark).group_label);
        EXPECT_GE(contrast_ratio(ribbon_caption_colour(dark), ribbon_fill(dark)), 4.5);
        EXPECT_GE(contrast_ratio(ui_palette(dark).group_label, ui_palette(dark).panel), 4.5);
    }
    EXPECT_EQ(kGroupCaptionSize, 11);
}

}
}
