/*
 * Checks the texts the reading toolbar shows for its column, text size and spacing settings, and
 * how the print preview's zoom steps and stops at its ends.
 */
#include "ui/filetab/file_tab_pages.h"
#include "ui/ribbon/read_mode_toolbar.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(ReadModeToolbar, TheSettingsReadAsTheToolbarShowsThem)
{
    const auto column = [](bool on, float width) {
        engine::ReadingSettings r;
        r.column_on = on;
        r.column_width = width;
        return std::string(read_column_label(r));
    };
    EXPECT_EQ(column(false, 100), "Auto");
    // Each bound belongs to the narrower name: 180 is still Narrow and 180.5 already Medium, 350
    // is Wide and 351 Page.
    EXPECT_EQ(column(true, 180), "Narrow");
    EXPECT_EQ(column(true, 180.5f), "Medium");
    EXPECT_EQ(column(true, 240), "Medium");
    EXPECT_EQ(column(true, 350), "Wide");
    EXPECT_EQ(column(true, 351), "Page");

    EXPECT_EQ(read_text_percent(1.126f), 113);
    EXPECT_EQ(read_text_percent(1.1f), 110);
    // A float holds 1.125 exactly, so this is a true half: 112.5 goes up to 113.
    EXPECT_EQ(read_text_percent(1.125f), 113) << "halves away from zero";
    EXPECT_EQ(read_text_percent(-0.2f), 0);

    const auto spacing = [](bool on, float value) {
        engine::ReadingSettings r;
        r.spacing_on = on;
        r.spacing = value;
        return read_spacing_text(r);
    };
    EXPECT_EQ(spacing(true, 2), "2\u00D7");
    EXPECT_EQ(spacing(true, 1.25f), "1.25\u00D7");
    EXPECT_EQ(spacing(false, 1.5f), "");
}

// The print preview's zoom steps from the zoom rounded to one decimal, within 10 % and 500 %.
TEST(PreviewZoom, StepsByATenthFromTheRoundedZoomWithinItsRange)
{
    // 0.47 is first rounded to 0.5 and then stepped to 0.6; a step from the raw value would give
    // 0.57.
    EXPECT_FLOAT_EQ(filetab::preview_zoom_step(0.47f, +1), 0.6f);
    EXPECT_FLOAT_EQ(filetab::preview_zoom_step(0.45f, -1), 0.4f);
    EXPECT_FLOAT_EQ(filetab::preview_zoom_step(5.0f, +1), 5.0f);
    EXPECT_FLOAT_EQ(filetab::preview_zoom_step(0.1f, -1), 0.1f);
    EXPECT_FLOAT_EQ(filetab::preview_zoom_step(1.0f, +1), 1.1f);
}

}
}
