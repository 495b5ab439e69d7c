/*
 * Checks how packed bitmaps, a header with its colour table and rows in one buffer, become
 * top-first pixels of four bytes in the order red, green, blue, alpha. The decoding tests build a
 * bitmap with the dib fixture and pass it through decode, which finds the table's end and hands
 * the rest over as pixel bits. The tests for raster operations and mirroring skip that path and
 * work on pixel buffers filled by hand.
 */
#include "metafile/dib.h"

#include "fixtures.h"

#include <gtest/gtest.h>

namespace calvera::metafile {
namespace {

using test::dib;

// Joins the two steps a caller needs: parse the header, then decode from the first byte after the
// table, whose entries take four bytes each. An empty result can come from either step. The
// default source has width 0, which stands for the whole bitmap.
std::optional<DibImage> decode(const test::Bytes& packed, bool keep_alpha = false, SourceRect src = {},
                               DestRect dest = {0, 0, 10, 10})
{
    const auto header = parse_dib_header(packed.b);
    if (!header)
        return std::nullopt;
    const std::size_t start = header->table_offset + 4 * header->colours;
    // subspan needs a start within the buffer; a start equal to the size is allowed and gives
    // empty bits.
    if (start > packed.size())
        return std::nullopt;
    return decode_dib(packed.b, std::span(packed.b).subspan(start), keep_alpha, src, dest);
}

// Widens the bytes to int so that a failed comparison prints numbers rather than characters. The
// position is not checked, so it must lie inside the image.
std::array<int, 4> pixel(const DibImage& im, std::size_t x, std::size_t y)
{
    const auto* p = im.pixels.data() + (y * im.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

TEST(DecodeDib, ReadsEachDepthAndItsTable)
{
    struct Case {
        const char* name;
        test::Bytes packed;
        std::array<int, 4> first;
    };
    std::vector<std::uint32_t> last_of_sixteen_blue(16, 0);
    // Table entries keep blue in the low byte. The pixel byte 0xF0 has its first index in the high
    // half, 15, so blue comes out only if all sixteen entries were read.
    last_of_sixteen_blue[15] = 0x000000FF;
    // Rows are padded to four bytes, hence the trailing zeros. Pixel values are little-endian: E0
    // 07 is 0x07E0, which sets exactly the green mask of 5-6-5, and FF 7F is 0x7FFF, five full
    // bits for each colour.
    const Case cases[] = {
        {"24-bit bottom-up, blue green red", dib(1, 1, 24, 0, {}, {0x11, 0x22, 0x33, 0}), {0x33, 0x22, 0x11, 255}},
        {"8-bit index past the two colours used is black",
         dib(1, 1, 8, 0, {0x00FF0000, 0x0000FF00}, {5, 0, 0, 0}, 2), {0, 0, 0, 255}},
        {"8-bit index inside the table", dib(1, 1, 8, 0, {0x00FF0000, 0x0000FF00}, {1, 0, 0, 0}, 2),
         {0, 255, 0, 255}},
        {"4-bit with no count reads sixteen entries",
         dib(1, 1, 4, 0, last_of_sixteen_blue, {0xF0, 0, 0, 0}),
         {0, 0, 255, 255}},
        {"1-bit high bit first", dib(1, 1, 1, 0, {0x00000000, 0x00FFFFFF}, {0x80, 0, 0, 0}), {255, 255, 255, 255}},
        {"16-bit 0x7FFF is white", dib(1, 1, 16, 0, {}, {0xFF, 0x7F, 0, 0}), {255, 255, 255, 255}},
        {"16-bit 0x001F is blue", dib(1, 1, 16, 0, {}, {0x1F, 0x00, 0, 0}), {0, 0, 255, 255}},
        {"32-bit drops alpha unless asked", dib(1, 1, 32, 0, {}, {0x10, 0x20, 0x30, 0x80}), {0x30, 0x20, 0x10, 255}},
        {"bit fields with 5-6-5 masks", dib(1, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}),
         {0, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto im = decode(c.packed);
        ASSERT_TRUE(im);
        EXPECT_EQ(pixel(*im, 0, 0), c.first);
    }
}

TEST(DecodeDib, KeepsSourceAlphaWhenAsked)
{
    const auto im = decode(dib(1, 1, 32, 0, {}, {0x10, 0x20, 0x30, 0x80}), true);
    ASSERT_TRUE(im);
    EXPECT_EQ(pixel(*im, 0, 0)[3], 128);
}

TEST(DecodeDib, RefusesWhatItCannotDraw)
{
    struct Case {
        const char* name;
        test::Bytes packed;
    };
    // In the short case a row is 4 x 3 = 12 bytes and needs no padding, so four rows take 48 bytes
    // and 47 is one too few.
    const Case cases[] = {
        {"run-length compression", dib(1, 1, 8, 1, {0}, {0, 0, 0, 0})},
        {"depth 2", dib(1, 1, 2, 0, {0, 0, 0, 0}, {0, 0, 0, 0})},
        {"zero height", dib(1, 0, 24, 0, {}, {0, 0, 0, 0})},
        {"rows cut short", dib(4, 4, 24, 0, {}, std::vector<std::uint8_t>(47, 0))},
        {"more than forty million pixels", dib(10000, 4001, 1, 0, {0, 0}, {0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decode(c.packed));
    }
}

TEST(DecodeDib, CutsToTheSourceAndMovesTheDestination)
{
    // Ten pixels in one row, each its own grey value.
    std::vector<std::uint8_t> row;
    for (int x = 0; x < 10; ++x)
        row.insert(row.end(), {std::uint8_t(x), std::uint8_t(x), std::uint8_t(x)});
    // Ten pixels take 30 bytes; the row is padded to 32.
    row.resize(32, 0);
    const auto packed = dib(10, 1, 24, 0, {}, row);
    // Twenty source pixels spread over 100 units give 5 units each. The source starts ten pixels
    // left of the bitmap, so only its right half holds pixels: the image moves to x = 50 and is 50
    // wide.
    const auto im = decode(packed, false, {-10, 0, 20, 1}, {0, 0, 100, 10});
    ASSERT_TRUE(im);
    EXPECT_EQ(im->width, 10U);
    EXPECT_DOUBLE_EQ(im->x, 50);
    EXPECT_DOUBLE_EQ(im->w, 50);
    EXPECT_EQ(pixel(*im, 9, 0)[0], 9);

    const auto whole = decode(packed, false, {3, 0, 0, 1}, {0, 0, 100, 10});  // width 0: the whole bitmap
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 10U);
}

TEST(DecodeDib, BottomUpRowsComeOutTopFirst)
{
    // Two rows stored bottom first: red below, blue above.
    const auto im = decode(dib(1, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 0, 0}));
    ASSERT_TRUE(im);
    EXPECT_EQ(pixel(*im, 0, 0), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*im, 0, 1), (std::array<int, 4>{255, 0, 0, 255}));
}

TEST(ApplyBltMode, RasterOperationsAndAlpha)
{
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> in;
        std::uint64_t flags;
        std::array<int, 4> out;
    };
    // The raster operation sits in the upper 32 bits. In the blend cases bits 8 to 15 hold the
    // constant alpha, and bit 16 brings in the source's own alpha: 64 at alpha 128 becomes 64 x
    // 255 / 128, rounded to 128.
    const Case cases[] = {
        {"source and makes white transparent", {255, 255, 255, 255}, 0x008800C6ULL << 32, {255, 255, 255, 0}},
        {"source paint makes black transparent", {0, 0, 0, 255}, 0x00EE0086ULL << 32, {0, 0, 0, 0}},
        {"source invert makes black transparent", {0, 0, 0, 255}, 0x00660046ULL << 32, {0, 0, 0, 0}},
        {"source copy changes nothing", {0, 0, 0, 255}, 0x00CC0020ULL << 32, {0, 0, 0, 255}},
        {"constant alpha 255 over source alpha 0", {10, 20, 30, 0}, 1 | 255 << 8 | 1 << 16, {10, 20, 30, 0}},
        {"premultiplied colour is undone", {64, 0, 0, 128}, 1 | 255 << 8 | 1 << 16, {128, 0, 0, 128}},
        {"constant alpha alone", {1, 2, 3, 255}, 1 | 128 << 8, {1, 2, 3, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DibImage im;
        im.width = im.height = 1;
        im.pixels.assign(c.in.begin(), c.in.end());
        apply_blt_mode(im, c.flags);
        EXPECT_EQ(pixel(im, 0, 0), c.out);
    }
}

TEST(MirrorImage, FlipsEachAxisAlone)
{
    // Only the first byte of each pixel is set, so p[0], p[4], p[8] and p[12] name the four
    // pixels. The image changes in place: the second call starts from 2 1 4 3 and swaps its rows.
    std::vector<std::uint8_t> p = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};  // 2 x 2
    mirror_image(p, 2, 2, true, false);
    EXPECT_EQ((std::vector<int>{p[0], p[4], p[8], p[12]}), (std::vector<int>{2, 1, 4, 3}));
    mirror_image(p, 2, 2, false, true);
    EXPECT_EQ((std::vector<int>{p[0], p[4], p[8], p[12]}), (std::vector<int>{4, 3, 2, 1}));
}

}
}
