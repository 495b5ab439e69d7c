#include "ui/canvas/canvas_scrollbars.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

const Rect kTrack{{1000, 100}, {1014, 900}};  // 800 points of track

TEST(CanvasScrollBars, TheThumbIsTheViewsShareAndMovesWithTheOffset)
{
    // A view of 800 over 3200 points: a thumb a quarter of the track, at the top, the middle and the
    // end of the track as the offset goes.
    struct Case {
        float offset;
        float thumb_top;
    };
    for (const Case c : {Case{0, 100}, Case{1200, 400}, Case{2400, 700}, Case{5000, 700}, Case{-30, 100}}) {
        SCOPED_TRACE(c.offset);
        const auto bar = make_scroll_bar(true, kTrack, 800, 3200, c.offset);
        ASSERT_TRUE(bar);
        EXPECT_FLOAT_EQ(bar->thumb.height(), 200);
        EXPECT_FLOAT_EQ(bar->thumb.min.y, c.thumb_top);
        EXPECT_FLOAT_EQ(bar->max_scroll, 2400);
    }
    // Everything in view: no bar. A very long document keeps a thumb that can be taken.
    EXPECT_FALSE(make_scroll_bar(true, kTrack, 800, 800.25f, 0));
    EXPECT_FALSE(make_scroll_bar(true, kTrack, 0, 3200, 0));
    EXPECT_FLOAT_EQ(make_scroll_bar(true, kTrack, 800, 800000, 0)->thumb.height(), kScrollThumbMin);
    const auto across = make_scroll_bar(false, Rect{{0, 886}, {1000, 900}}, 1000, 2000, 1000);
    ASSERT_TRUE(across);
    EXPECT_FLOAT_EQ(across->thumb.min.x, 500);
    EXPECT_FLOAT_EQ(across->thumb.min.y, 886);
}

TEST(CanvasScrollBars, DragsAndPagePressesGiveOffsetsWithinTheContent)
{
    const ScrollBar bar = *make_scroll_bar(true, kTrack, 800, 3200, 0);
    // The thumb taken 50 points down its length and dragged: the offset follows in proportion.
    EXPECT_FLOAT_EQ(offset_for_thumb(bar, 450, 50), 1200);
    EXPECT_FLOAT_EQ(offset_for_thumb(bar, 100, 50), 0);
    EXPECT_FLOAT_EQ(offset_for_thumb(bar, 2000, 50), 2400);
    // A press below the thumb turns one view down, keeping a little of the old view; above it, up.
    EXPECT_FLOAT_EQ(offset_for_page_press(bar, 800, 0, 800), 800 - kScrollPageOverlap);
    EXPECT_FLOAT_EQ(offset_for_page_press(bar, 800, 2000, 800), 2400);
    const ScrollBar lower = *make_scroll_bar(true, kTrack, 800, 3200, 1200);
    EXPECT_FLOAT_EQ(offset_for_page_press(lower, 150, 1200, 800), 1200 - 800 + kScrollPageOverlap);
    EXPECT_FLOAT_EQ(offset_for_page_press(lower, 150, 300, 800), 0);
}

}
}
