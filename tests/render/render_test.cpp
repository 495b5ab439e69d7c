/*
 * Exercises the renderer from its parts up to whole pages. The first tests cover the pixmap
 * itself, picture decoding and encoding, and the cache of decoded pictures; then come shape
 * outlines and dark mode colours. The last ones draw item lists and full pages, with a page
 * picture or a watermark, and probe single pixels of the result. Pixmaps hold premultiplied RGBA
 * while decode_picture returns straight alpha, so expected values differ between the two. The
 * picture cache outlives a single call, which is why its test clears it first and compares counter
 * differences.
 */
#include "render/picture.h"
#include "render/pixmap.h"
#include "render/render_options.h"
#include "render/render_page.h"
#include "render/shape_path.h"

#include "fonts/glyphs.h"
#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace calvera;
using namespace calvera::render;
namespace paint = calvera::layout::paint;

namespace {

// A page of 612 x 792 points, 8.5 x 11 inches at 72 points per inch, with no content set, so that
// just the page colour and document-wide decorations show.
layout::LayoutPage letter_page()
{
    layout::LayoutPage page;
    page.width = 612;
    page.height = 792;
    return page;
}

// The index is widened to size_t before multiplying, so large pixmaps do not overflow 32 bits. The
// caller must keep x and y inside the pixmap.
std::array<std::uint8_t, 4> pixel(const Pixmap& p, std::uint32_t x, std::uint32_t y)
{
    const std::size_t i = (std::size_t(y) * p.width + x) * 4;
    return {p.data[i], p.data[i + 1], p.data[i + 2], p.data[i + 3]};
}

// A 2 x 1 24-bit BMP: red, then blue.
std::vector<std::uint8_t> tiny_bmp()
{
    std::vector<std::uint8_t> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                                   1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13, 0x0b, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    return b;
}

}

TEST(Pixmap, SizesAreClampedAndThePageColourFillsIt)
{
    doc::Document doc;
    const auto page = letter_page();
    RenderOptions options;
    options.threads = 1;
    // A zero size is raised to 1 x 1, so the result has a pixel to read.
    Pixmap tiny = render_page(doc, page, 0, 0, PageTransform{}, options);
    EXPECT_EQ(tiny.width, 1U);
    EXPECT_EQ(tiny.height, 1U);
    EXPECT_EQ(pixel(tiny, 0, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    // Each side is clamped on its own: 20000 becomes 16000 while the height stays 100, and the
    // proportions are not kept.
    Pixmap wide = render_page(doc, page, 20000, 100, PageTransform::scale(0.01, 0.01), options);
    EXPECT_EQ(wide.width, 16000U);
    EXPECT_EQ(wide.height, 100U);
    EXPECT_EQ(wide.data.size(), 16000U * 100 * 4);

    options.dark_page = true;
    options.dark_floor = 51;
    Pixmap dark = render_page(doc, page, 4, 4, PageTransform{}, options);
    // In dark mode the white page maps to the floor value, so every colour channel is 51 and the
    // page stays opaque.
    EXPECT_EQ(pixel(dark, 3, 3), (std::array<std::uint8_t, 4>{51, 51, 51, 255}));
}

TEST(Pixmap, EncodesStraightAlphaAndPadsShortData)
{
    Pixmap p;
    p.width = 3;
    p.height = 1;
    p.data = {100, 50, 0, 128, 0, 0, 0, 0};  // the third pixel is missing
    const auto png = encode_png(p);
    ASSERT_FALSE(png.empty());
    auto back = decode_picture(png, DecodeLimits{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3U);
    // Encoding divides the colour by alpha: 100 * 255 / 128 = 199.2 gives 199, and 50 gives 99.6,
    // rounded to 100. Eight bytes were given for three pixels, so the missing one comes back as
    // transparent zeros.
    const std::vector<std::uint8_t> want = {199, 100, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(back->rgba, want);
}

TEST(Pictures, DecodeWithinLimitsAndRefuseCorruptBytes)
{
    auto bmp = decode_picture(tiny_bmp(), DecodeLimits{});
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->format, PictureFormat::Bmp);
    // A 24-bit BMP carries no alpha, so both pixels come back with 255.
    EXPECT_EQ(bmp->rgba, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));

    Pixmap p;
    p.width = 40;
    p.height = 30;
    p.data.assign(40 * 30 * 4, 255);
    const auto png = encode_png(p);
    EXPECT_EQ(picture_pixel_size(png), (PixelSize{40, 30}));
    EXPECT_FALSE(decode_picture(png, DecodeLimits{39, 1 << 20}));   // wider than the cap
    // The picture needs 40 * 30 * 4 = 4800 bytes and the cap is 1200, while both sides are under
    // 100. The line above fails on width alone, since 4800 is far below 1 << 20.
    EXPECT_FALSE(decode_picture(png, DecodeLimits{100, 40 * 30}));  // more bytes than allowed

    std::vector<std::uint8_t> broken = png;
    broken.resize(broken.size() / 2);
    EXPECT_FALSE(decode_picture(broken, DecodeLimits{}));
    // These inputs begin like a known format but end before any picture data, and the last is just
    // three bytes; each must be refused with an empty result.
    EXPECT_FALSE(decode_picture(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, DecodeLimits{}));
    EXPECT_FALSE(decode_picture(std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a'}, DecodeLimits{}));
    EXPECT_FALSE(decode_picture(std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}, DecodeLimits{}));
    EXPECT_FALSE(decode_picture(std::vector<std::uint8_t>{1, 2, 3}, DecodeLimits{}));
}

TEST(Pictures, CacheDecodesOnceAndFollowsReplacedBytes)
{
    clear_picture_cache();
    doc::MediaMap media;
    media.insert_or_assign("a.bmp", base::make_bytes(tiny_bmp()));
    // Counts are compared with this starting value, so the test does not depend on whether
    // clearing the cache also resets the counter.
    const auto before = picture_cache_stats().decodes;
    auto first = cached_picture_pixmap(media, "a.bmp");
    auto second = cached_picture_pixmap(media, "a.bmp");
    ASSERT_TRUE(first);
    // The same pointer shows that the second call returned the cached pixmap and not an equal
    // copy.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(picture_cache_stats().decodes, before + 1);
    EXPECT_FALSE(cached_picture_pixmap(media, "missing.png"));
    // A name absent from the media returns nothing and does not count as a decode.
    EXPECT_EQ(picture_cache_stats().decodes, before + 1);

    // The content is the same but the byte buffer is new, and that alone must cause another
    // decode. While `first` still holds the old pixmap, the new one cannot reuse its address, so
    // comparing pointers is meaningful.
    media.insert_or_assign("a.bmp", base::make_bytes(tiny_bmp()));
    auto third = cached_picture_pixmap(media, "a.bmp");
    EXPECT_NE(third.get(), first.get());
    EXPECT_EQ(picture_cache_stats().decodes, before + 2);

    media.insert_or_assign("bad.png", base::make_bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}));
    EXPECT_FALSE(cached_picture_pixmap(media, "bad.png"));
    EXPECT_FALSE(cached_picture_pixmap(media, "bad.png"));
    EXPECT_EQ(picture_cache_stats().decodes, before + 3);  // the failure is remembered
}

TEST(Pictures, PremultipliesWhenDecodingForTheCache)
{
    Pixmap p;
    p.width = 2;
    p.height = 1;
    p.data = {0, 0, 0, 0, 100, 50, 25, 128};  // premultiplied (200, 100, 50, 128) after encoding
    auto decoded = decode_pixmap(encode_png(p));
    ASSERT_TRUE(decoded);
    // Encoding turns 100 at alpha 128 into 199, and decoding multiplies back: 199 * 128 / 255 =
    // 99.9, rounded to 100. The round trip thus restores the premultiplied bytes, unlike
    // decode_picture, which would leave 199.
    EXPECT_EQ(decoded->data, (std::vector<std::uint8_t>{0, 0, 0, 0, 100, 50, 25, 128}));
}

TEST(ShapePath, CornersStarsAndLines)
{
    // With nothing set, the radius is 0.16 of the shorter side: 0.16 * 40 = 6.4. A given value
    // counts in 100000ths of that side, so 25000 gives 10; 90000 would give 36 but is capped at
    // half the side, 20.
    EXPECT_NEAR(rounded_corner_radius(100, 40, 0, 0), 6.4, 1e-9);
    EXPECT_DOUBLE_EQ(rounded_corner_radius(100, 40, 1, 25000), 10);
    EXPECT_DOUBLE_EQ(rounded_corner_radius(100, 40, 1, 90000), 20);

    // The star starts at its top point. The next corner is an inner one, 36 degrees round at
    // radius 20 from the centre (50, 50): x = 50 + 20 * sin 36 = 61.76 and y = 50 - 20 * cos 36 =
    // 33.82.
    auto star = shape_path(9, 0, 0, 100, 100);
    ASSERT_GE(star.elements.size(), 2U);
    EXPECT_NEAR(star.elements[0].points[0].x, 50, 1e-9);
    EXPECT_NEAR(star.elements[0].points[0].y, 0, 1e-9);
    EXPECT_NEAR(star.elements[1].points[0].x, 61.76, 0.01);
    EXPECT_NEAR(star.elements[1].points[0].y, 33.82, 0.01);

    // Lines keep both elements even when width and height are 0, and start at the given corner.
    for (std::uint8_t kind : {7, 14, 15}) {
        auto line = shape_path(kind, 10, 20, 0, 0);
        ASSERT_EQ(line.elements.size(), 2U);
        EXPECT_EQ(line.elements[0].points[0], (fonts::PathPoint{10, 20}));
    }
    // Kind 11 must give exactly the path of kind 0.
    EXPECT_EQ(shape_path(11, 0, 0, 5, 5), shape_path(0, 0, 0, 5, 5));
}

TEST(DarkColours, MapsAsTheCanvasShowsThem)
{
    RenderOptions off;
    EXPECT_EQ(dark_mode_colour(off, {1, 2, 3}), (doc::Rgb{1, 2, 3}));
    RenderOptions on;
    on.dark_page = true;
    on.dark_floor = 51;
    // The floor is the darkest a channel gets: white falls to 51, black rises to 255, and blue
    // keeps its full blue while its zero channels rise to 51.
    EXPECT_EQ(dark_mode_colour(on, {255, 255, 255}), (doc::Rgb{51, 51, 51}));
    EXPECT_EQ(dark_mode_colour(on, {0, 0, 0}), (doc::Rgb{255, 255, 255}));
    EXPECT_EQ(dark_mode_colour(on, {0, 0, 255}), (doc::Rgb{51, 51, 255}));
    EXPECT_EQ(dark_mode_text_colour(on, {128, 0, 0}, doc::Rgb{255, 255, 255}), (doc::Rgb{255, 255, 255}));
    // The match ignores case but needs the whole word.
    EXPECT_TRUE(is_tile_fill("TiLe"));
    EXPECT_FALSE(is_tile_fill("tiles"));
}

TEST(RenderItems, DrawsTextRectsAndPlaceholdersInBandsAlike)
{
    doc::Document doc;
    const fonts::FontFace* face = fonts::resolve_family("Liberation Serif", false, false).face;
    paint::Glyphs run;
    run.face = face;
    run.size = 40;
    run.color = {0, 0, 0};
    const std::uint32_t g = fonts::glyph_for_char(*face, U'H');
    // The glyphs sit on a baseline at y = 150, starting at x = 10 and x = 40, clear of the
    // rectangle and of the placeholder's frame.
    run.glyphs = {{g, 10, 150}, {g, 40, 150}};
    paint::Rect rect;
    rect.x = 100;
    rect.y = 100;
    rect.w = 50;
    rect.h = 50;
    rect.color = {255, 0, 0};
    paint::Picture missing;
    missing.media = "none.png";
    missing.frame = {0, 0, 20, 20};
    paint::DrawList items = {run, rect, missing};

    RenderOptions one;
    one.threads = 1;
    RenderOptions many;
    many.threads = 4;
    auto a = render_items_to_pixmap(doc, items, 200, 300, PageTransform{}, one);
    auto b = render_items_to_pixmap(doc, items, 200, 300, PageTransform{}, many);
    // Splitting the work over four threads must not change a single byte, so glyphs and edges that
    // cross a band boundary have to come out as in one pass.
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(pixel(a, 120, 120), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(a, 10, 10), (std::array<std::uint8_t, 4>{208, 208, 208, 255}));
    int inked = 0;
    for (std::uint32_t y = 110; y < 152; ++y) {
        // Black text on a transparent pixmap has zero colour with or without ink, so coverage is
        // counted from alpha.
        for (std::uint32_t x = 10; x < 70; ++x)
            inked += pixel(a, x, y)[3] > 128;
    }
    EXPECT_GT(inked, 100);
}

TEST(RenderPage, PagePictureIsStretchedUnlessTiled)
{
    doc::Document doc;
    doc.media.make_mut().insert_or_assign("bg.bmp", base::make_bytes(tiny_bmp()));
    doc.settings.make_mut().pagePicture = doc::PagePicture{"bg.bmp", "", ""};
    const auto page = letter_page();
    RenderOptions options;
    options.threads = 2;

    Pixmap stretched = render_page(doc, page, 612, 792, PageTransform{}, options);
    // Two picture pixels stretched over 612 put the seam near x = 306; the probes at 100 and 500
    // stay clear of any blending there.
    EXPECT_EQ(pixel(stretched, 100, 400), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(stretched, 500, 400), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));

    // One picture pixel covers 0.75 points, so at 4 pixels per point red and blue alternate
    // every 3 pixels.
    doc.settings.make_mut().pagePicture->fill_type = "TILE";
    Pixmap tiled = render_page(doc, page, 40, 40, PageTransform::scale(4, 4), options);
    int reddish = 0, bluish = 0;
    // Twelve pixels span two red and blue pairs, so both colours turn up wherever the tiling
    // starts.
    for (std::uint32_t x = 0; x < 12; ++x) {
        const auto p = pixel(tiled, x, 20);
        reddish += p[0] > 200;
        bluish += p[2] > 200;
    }
    EXPECT_GT(reddish, 0);
    EXPECT_GT(bluish, 0);
}

TEST(RenderPage, WatermarkWithoutTextDrawsNothing)
{
    doc::Document doc;
    doc.settings.make_mut().watermark = doc::Watermark{"", "Liberation Sans", {0, 0, 0}, true, false};
    RenderOptions options;
    Pixmap p = render_page(doc, letter_page(), 61, 79, PageTransform::scale(0.1, 0.1), options);
    // The page is opaque white, so every byte is 255, alpha included. ASSERT stops at the first
    // stray byte instead of reporting up to 61 * 79 * 4 = 19276 of them.
    for (std::size_t i = 0; i < p.data.size(); ++i)
        ASSERT_EQ(p.data[i], 255) << i;

    doc.settings.make_mut().watermark->text = "DRAFT";
    Pixmap marked = render_page(doc, letter_page(), 61, 79, PageTransform::scale(0.1, 0.1), options);
    EXPECT_NE(marked.data, p.data);
    // The mark must change the page yet leave the corner white.
    EXPECT_EQ(pixel(marked, 0, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}
