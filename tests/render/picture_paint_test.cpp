/*
 * Checks the way from encoded picture bytes to drawn pixels. Samples with a red left half and a
 * blue right half are encoded in several formats and decoded directly, to compare format, size,
 * alpha and limits. Others are stored by name in a document's media and drawn through
 * render_items_to_pixmap. Because the halves differ, one probe on each side is enough to show
 * cropping, mirroring, turning and blending. A picture that cannot be shown must leave a grey box
 * in its frame.
 */
#include "picture_samples.h"

#include "render/picture.h"
#include "render/pixmap.h"
#include "render/render_options.h"
#include "render/render_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace calvera;
using namespace calvera::render;
namespace paint = calvera::layout::paint;

namespace {

using Px = std::array<int, 4>;

// Rows are packed with four bytes to a pixel, so (5, 10) in a 40-wide pixmap starts at byte (10 *
// 40 + 5) * 4 = 1620. There is no bounds check: x and y must lie inside the pixmap.
Px pixel_at(const Pixmap& p, std::uint32_t x, std::uint32_t y)
{
    const std::size_t i = (std::size_t(y) * p.width + x) * 4;
    return {p.data[i], p.data[i + 1], p.data[i + 2], p.data[i + 3]};
}

// The tolerance is inclusive and applies to each channel alone, alpha included. Channels are ints,
// so a difference can go negative before abs.
bool near(const Px& a, const Px& b, int tolerance)
{
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    }
    return true;
}

// A failed near() reports no more than "false", so the checks append this to show the actual
// channels.
std::string text(const Px& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

constexpr Px kRed{255, 0, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};
constexpr Px kGrey{208, 208, 208, 255};

}

TEST(PictureFormats, EachDecodesToItsPixelsAndIsRefusedOverTheCapsFromItsHeader)
{
    const samples::Rgba opaque = samples::halves(20, 10);
    const samples::Rgba clear = samples::halves(20, 10, 0);
    const samples::Rgba half = samples::halves(20, 10, 128);
    // right[3] also drives the has_alpha check below, so a format that drops alpha must be given
    // an opaque right half here.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PictureFormat format;
        int tolerance;  // JPEG is lossy
        Px right;       // the right half as decoded, straight alpha
        bool plain_jpeg = false;
    };
    const Case cases[] = {
        {"png", samples::png_of(half), PictureFormat::Png, 1, {0, 0, 255, 128}},
        {"jpeg", samples::jpeg_of(opaque), PictureFormat::Jpeg, 12, kBlue, true},
        {"gif", samples::gif_of(clear), PictureFormat::Gif, 0, {0, 0, 0, 0}},
        {"webp", samples::webp_of(half), PictureFormat::WebP, 0, {0, 0, 255, 128}},
        {"tiff", samples::tiff_of(half), PictureFormat::Tiff, 0, {0, 0, 255, 128}},
        {"bmp", samples::bmp_of(opaque), PictureFormat::Bmp, 0, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        EXPECT_EQ(picture_format(c.bytes), c.format);
        EXPECT_EQ(picture_pixel_size(c.bytes), (PixelSize{20, 10}));
        const auto decoded = decode_picture(c.bytes, DecodeLimits{});
        ASSERT_TRUE(decoded);
        // These must stop the test on a mismatch, because the lambda below indexes the buffer with
        // a fixed width of 20.
        ASSERT_EQ(decoded->width, 20U);
        ASSERT_EQ(decoded->height, 10U);
        const auto at = [&](std::uint32_t x, std::uint32_t y) {
            const std::uint8_t* p = decoded->rgba.data() + (std::size_t(y) * 20 + x) * 4;
            return Px{p[0], p[1], p[2], p[3]};
        };
        EXPECT_TRUE(near(at(2, 5), kRed, c.tolerance)) << text(at(2, 5));
        EXPECT_TRUE(near(at(17, 5), c.right, c.tolerance)) << text(at(17, 5));
        EXPECT_EQ(decoded->has_alpha, c.right[3] != 255);
        EXPECT_EQ(decoded->plain_jpeg, c.plain_jpeg);
        // Every decoder reads the size from the header and refuses before it decodes.
        EXPECT_FALSE(decode_picture(c.bytes, DecodeLimits{19, 1 << 20}));
        // 20 * 10 pixels of 4 bytes need 800 bytes, so a cap of 799 is one short while the side
        // limit of 100 is met. The check above does the reverse: 19 is one less than the width and
        // the byte cap is ample.
        EXPECT_FALSE(decode_picture(c.bytes, DecodeLimits{100, 20 * 10 * 4 - 1}));
    }
}

TEST(PicturePainting, CropTurnAndOpacityAsTheFramesShowThem)
{
    doc::Document doc;
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/halves.png", base::make_bytes(samples::png_of(samples::halves(20, 10))));
    media.insert_or_assign("media/see-through.png",
                           base::make_bytes(samples::png_of(samples::halves(20, 10, 128))));
    // The crop gives the fraction cut from each side, with the left at index 0 and the right at
    // index 2. What remains is stretched over the whole 40 x 20 frame.
    const auto picture = [](std::string media, std::array<float, 4> crop = {}, float opacity = 1) {
        paint::Picture p;
        p.media = std::move(media);
        p.frame = {0, 0, 40, 20};
        p.extra = crop;
        p.opacity = opacity;
        return p;
    };
    paint::Rect white;
    white.w = 40;
    white.h = 20;
    white.color = {255, 255, 255};
    paint::Transform mirrored;
    mirrored.children = {picture("media/halves.png")};
    // The middle of the 40 x 20 frame, so that a flip or half turn lands the picture back on the
    // same area.
    mirrored.centre = {20, 10};
    mirrored.rotation = {0, true, false};
    paint::Transform turned = mirrored;
    turned.rotation = {180, false, false};

    struct Case {
        const char* what;
        paint::DrawList items;
        Px left;
        Px right;
    };
    const Case cases[] = {
        {"as it is", {picture("media/halves.png")}, kRed, kBlue},
        {"the right half cut away", {picture("media/halves.png", {0, 0, 0.5F, 0})}, kRed, kRed},
        {"the left half cut away", {picture("media/halves.png", {0.5F, 0, 0, 0})}, kBlue, kBlue},
        {"mirrored", {mirrored}, kBlue, kRed},
        {"turned half round", {turned}, kBlue, kRed},
        {"at half opacity", {picture("media/halves.png", {}, 0.5F)}, {127, 0, 0, 127}, {0, 0, 127, 127}},
        {"its own alpha over white", {white, picture("media/see-through.png")}, kRed, {127, 127, 255, 255}},
        {"missing from the media", {picture("media/none.png")}, kGrey, kGrey},
    };
    RenderOptions options;
    options.threads = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pixmap p = render_items_to_pixmap(doc, c.items, 40, 20, PageTransform{}, options);
        // The probes at x = 5 and x = 35 keep well away from the seam at x = 20, where scaling may
        // mix the two colours.
        EXPECT_TRUE(near(pixel_at(p, 5, 10), c.left, 2)) << text(pixel_at(p, 5, 10));
        EXPECT_TRUE(near(pixel_at(p, 35, 10), c.right, 2)) << text(pixel_at(p, 35, 10));
    }
}

TEST(PicturePainting, MetafilesAndBytesNoDecoderReadsShowTheGreyBox)
{
    doc::Document doc;
    std::vector<std::uint8_t> emf(88, 0);
    emf[0] = 1;
    emf[40] = ' ';
    emf[41] = 'E';
    emf[42] = 'M';
    emf[43] = 'F';
    const std::vector<std::uint8_t> wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    auto truncated = samples::png_of(samples::halves(20, 10));
    // Half the stream is gone, so the file still starts as a PNG but cannot be decoded in full.
    truncated.resize(truncated.size() / 2);
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/a.emf", base::make_bytes(emf));
    media.insert_or_assign("media/a.wmf", base::make_bytes(wmf));
    media.insert_or_assign("media/cut.png", base::make_bytes(truncated));
    RenderOptions options;
    options.threads = 1;
    for (const char* name : {"media/a.emf", "media/a.wmf", "media/cut.png"}) {
        SCOPED_TRACE(name);
        paint::Picture p;
        p.media = name;
        // The frame covers x 10 to 30 and y 10 to 20, so (20, 15) is its centre and (5, 5) lies
        // outside it.
        p.frame = {10, 10, 20, 10};
        const Pixmap out = render_items_to_pixmap(doc, paint::DrawList{p}, 40, 40, PageTransform{}, options);
        EXPECT_EQ(pixel_at(out, 20, 15), kGrey);
        EXPECT_EQ(pixel_at(out, 5, 5)[3], 0);  // nothing outside the frame
    }
}
