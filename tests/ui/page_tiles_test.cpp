/*
 * Checks the arithmetic that decides how much of a page is painted again. Two draw lists are
 * compared to give a band in points, the band becomes whole pixel rows at a given scale, and row
 * spans can then be joined or cut against one another. Pages are divided into full-width tiles 512
 * pixels high, and a view picks the ones it meets. A separate check covers the choice between a
 * black and a light caret. The tests share no state, only the two builders of draw items.
 */
#include "ui/canvas/page_tiles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using namespace calvera;
namespace paint = layout::paint;

// The two glyphs share one baseline, so a run's band depends only on its baseline and size.
paint::DrawItem run_at(float baseline, float size = 12, std::uint32_t glyph = 7)
{
    paint::Glyphs run;
    run.glyphs = {{glyph, 72, baseline}, {glyph + 1, 80, baseline}};
    run.size = size;
    run.text = "ab";
    return run;
}

paint::DrawItem fill(float y, float h)
{
    paint::Rect r;
    r.x = 72;
    r.y = y;
    r.w = 100;
    r.h = h;
    return r;
}

TEST(PageTiles, ChangedBandCoversWhatDrawsDifferently)
{
    paint::Glyphs retexted = std::get<paint::Glyphs>(run_at(100).value);
    retexted.text = "xy";  // extraction data only
    retexted.clusters = {{0, 1, 72, 80}, {1, 2, 80, 88}};
    paint::Glyphs recoloured = std::get<paint::Glyphs>(run_at(100).value);
    recoloured.color = doc::Rgb{200, 0, 0};
    paint::Picture picture;
    picture.frame = layout::Rect{0, 0, 10, 10};

    struct Case {
        std::string name;
        paint::DrawList before;
        paint::DrawList after;
        std::optional<ui::ChangedBand> band;
    };
    // A run counts from two sizes above its baseline to one below: size 12 moved from 120 to 140
    // gives 96 to 152. A fill counts by its exact edges. Removing the fill also takes in the
    // unchanged run after it, 200 to 312, whereas a line added at the end leaves the earlier one
    // out.
    const Case cases[] = {
        {"same lists", {run_at(100), fill(200, 20)}, {run_at(100), fill(200, 20)}, std::nullopt},
        {"only the text beside the glyphs", {run_at(100)}, {retexted}, std::nullopt},
        // The old and the new place both count: the old ink is wiped, the new drawn.
        {"a line moved down", {run_at(100), run_at(120)}, {run_at(100), run_at(140)},
         ui::ChangedBand{false, 120 - 24, 140 + 12}},
        {"a colour", {run_at(100), run_at(300)}, {recoloured, run_at(300)}, ui::ChangedBand{false, 100 - 24, 100 + 12}},
        {"a line added at the end", {run_at(100)}, {run_at(100), run_at(500, 10)},
         ui::ChangedBand{false, 500 - 20, 500 + 10}},
        {"a fill removed", {fill(200, 20), run_at(300)}, {run_at(300)}, ui::ChangedBand{false, 200, 300 + 12}},
        {"a picture changes the whole page", {run_at(100)}, {run_at(100), picture}, ui::ChangedBand{true, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto band = ui::changed_band(c.before, c.after);
        // Stops the case when only one side has a band, since the comparisons below read both.
        ASSERT_EQ(band.has_value(), c.band.has_value());
        if (band) {
            EXPECT_EQ(band->whole_page, c.band->whole_page);
            EXPECT_FLOAT_EQ(band->top, c.band->top);
            EXPECT_FLOAT_EQ(band->bottom, c.band->bottom);
        }
    }
}

TEST(PageTiles, BandRowsAreWholePixelsInsideThePage)
{
    struct Case {
        ui::ChangedBand band;
        float scale;
        ui::RowSpan rows;
    };
    // The second number is one past the last row, so a page of 1000 rows ends at 1000. The extra
    // pixel is added before the cut to the page: 5 becomes 6, while -30 becomes 0. A whole-page
    // band ignores the scale and its own edges.
    const Case cases[] = {
        {{false, 10.2f, 20.5f}, 2, {19, 42}},     // 20.4 down, 41 up, a pixel more each side
        {{false, -30, 5}, 1, {0, 6}},             // cut at the top
        {{false, 990, 1200}, 1, {989, 1000}},     // and at the bottom
        {{false, 2000, 3000}, 1, {}},             // below the page
        {{true, 0, 0}, 1.5f, {0, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band.top);
        EXPECT_EQ(ui::band_rows(c.band, c.scale, 1000), c.rows);
    }
    // An empty span adds nothing, so the result starts at 3 and not at 0. Two separate spans
    // become one that also covers the gap between them, here rows 4 to 8.
    EXPECT_EQ(ui::row_union({}, {3, 9}), (ui::RowSpan{3, 9}));
    EXPECT_EQ(ui::row_union({1, 4}, {8, 9}), (ui::RowSpan{1, 9}));
    EXPECT_EQ(ui::row_intersection({1, 600}, {512, 1024}), (ui::RowSpan{512, 600}));
    EXPECT_TRUE(ui::row_intersection({1, 100}, {512, 1024}).empty());
}

TEST(PageTiles, CaretColourStandsOutAgainstThePage)
{
    struct Case {
        std::array<std::uint8_t, 3> rgb;
        bool black;
    };
    // What counts is relative luminance, not the plain average of the channels. Black and white
    // contrast equally at about 0.179, so the greys 116 and 118 fall on either side of it. Full
    // red, at 0.213, takes black, and full blue, at 0.072, does not.
    const Case cases[] = {
        {{255, 255, 255}, true}, {{0, 0, 0}, false}, {{255, 242, 204}, true},
        {{118, 118, 118}, true},  // L = 0.181: black by a hair
        {{116, 116, 116}, false},
        {{0, 0, 255}, false},    {{255, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rgb[0]) * 65536 + int(c.rgb[1]) * 256 + int(c.rgb[2]));
        EXPECT_EQ(ui::black_stands_out(c.rgb[0], c.rgb[1], c.rgb[2]), c.black);
    }
}

TEST(PageTiles, TilesMeetingTheViewRunAcrossThePage)
{
    // A Letter page at 4/3 pixels per point: 1088 x 1408 pixels, three tiles down.
    const auto all = ui::tiles_meeting(1088, 1408, -50, -50, 2000, 2000);
    ASSERT_EQ(all.size(), 3u);
    // A tile holds its index, left, top, width and height. The last one is cut to the page: 1408
    // less 1024 leaves 384.
    EXPECT_EQ(all[0], (ui::TileRect{0, 0, 0, 1088, 512}));
    EXPECT_EQ(all[2], (ui::TileRect{2, 0, 1024, 1088, 384}));

    // A view over part of the lower middle of the page still takes whole rows.
    const auto some = ui::tiles_meeting(1088, 1408, 600, 1000, 900, 1100);
    // Rows 1000 to 1100 cross the tile edge at 1024, hence two tiles. Their left and width ignore
    // the view's 600 to 900.
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some[0], (ui::TileRect{1, 0, 512, 1088, 512}));
    EXPECT_EQ(some[1], (ui::TileRect{2, 0, 1024, 1088, 384}));

    EXPECT_TRUE(ui::tiles_meeting(1088, 1408, 1200, 0, 1300, 100).empty());  // right of the page
    EXPECT_TRUE(ui::tiles_meeting(1088, 1408, 0, 512, 100, 512).empty());    // no height
}

}
