/*
 * Tests how pictures are recognised, measured and turned into images, and how the base64 and data
 * URLs that can carry them are decoded. The builders write just the header bytes of each file
 * type, without pixel data, for raster_format and picture_pixel_size to read. The same headers
 * feed the image tests, where pixels become points and the requested size and the limits are
 * applied.
 */
#include "formats/flow/pictures.h"
#include "base/base64.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Lowest byte first, as GIF, BMP and WebP store numbers; 2000 (0x7D0) in two bytes is D0 07. The
// count must not exceed 4, the width of v.
void put_le(Bytes& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes text_bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A PNG signature and header chunk: all that the size is read from.
Bytes png(std::uint32_t width, std::uint32_t height)
{
    Bytes out = text_bytes("\x89PNG\r\n\x1A\n");
    // The length of the chunk data: two sizes of 4 bytes and the five single bytes after them.
    put_be32(out, 13);
    for (char c : std::string_view("IHDR"))
        out.push_back(static_cast<std::uint8_t>(c));
    put_be32(out, width);
    put_be32(out, height);
    for (std::uint8_t b : {8, 2, 0, 0, 0})
        out.push_back(b);
    put_be32(out, 0);  // the checksum is not looked at for the header
    return out;
}

// The start marker is followed at once by a frame header of 0x11 = 17 bytes: 2 for the length, 1
// for the precision, 4 for the size, 1 for the count and 3 for each of three components. Height
// comes before width, unlike in the other builders.
Bytes jpeg(std::uint16_t width, std::uint16_t height)
{
    Bytes out = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08};
    out.push_back(static_cast<std::uint8_t>(height >> 8));
    out.push_back(static_cast<std::uint8_t>(height));
    out.push_back(static_cast<std::uint8_t>(width >> 8));
    out.push_back(static_cast<std::uint8_t>(width));
    out.push_back(3);
    for (std::uint8_t id = 1; id <= 3; ++id) {
        out.push_back(id);
        out.push_back(0x11);
        out.push_back(0);
    }
    return out;
}

Bytes gif(std::uint16_t width, std::uint16_t height)
{
    Bytes out = text_bytes("GIF89a");
    put_le(out, width, 2);
    put_le(out, height, 2);
    for (std::uint8_t b : {0, 0, 0})
        out.push_back(b);
    return out;
}

Bytes bmp(std::int32_t width, std::int32_t height)
{
    Bytes out = text_bytes("BM");
    // 54 is the 14-byte file header plus the 40-byte info header. It serves as file size and as
    // pixel offset, since no pixels follow.
    put_le(out, 54, 4);
    put_le(out, 0, 4);
    put_le(out, 54, 4);
    put_le(out, 40, 4);
    put_le(out, static_cast<std::uint32_t>(width), 4);
    put_le(out, static_cast<std::uint32_t>(height), 4);
    put_le(out, 1, 2);
    put_le(out, 24, 2);
    for (int i = 0; i < 6; ++i)
        put_le(out, 0, 4);
    return out;
}

// A lossless WebP: the RIFF frame and the VP8L header with the size in 14-bit fields.
Bytes webp(std::uint32_t width, std::uint32_t height)
{
    Bytes out = text_bytes("RIFF");
    put_le(out, 4 + 8 + 6, 4);
    for (char c : std::string_view("WEBPVP8L"))
        out.push_back(static_cast<std::uint8_t>(c));
    put_le(out, 5, 4);
    out.push_back(0x2F);
    // Each field holds the size less one, so both sides must be 1 to 16384: 7 by 9 is stored as 6
    // | (8 << 14) = 0x20006.
    put_le(out, (width - 1) | ((height - 1) << 14), 4);
    out.push_back(0);  // padding to an even chunk size
    return out;
}

TEST(Pictures, FormatAndSizeFromTheHeader)
{
    struct Case {
        std::string_view name;
        Bytes bytes;
        std::optional<std::string_view> format;
        std::optional<PixelSize> size;
    };
    // The PNG signature alone settles the format but gives no size, so the two answers can differ.
    // SVG is no raster format and has neither.
    const Case cases[] = {
        {"png", png(2000, 1000), "png", PixelSize{2000, 1000}},
        {"png without a header", text_bytes("\x89PNG\r\n\x1A\n"), "png", std::nullopt},
        {"jpeg", jpeg(640, 480), "jpeg", PixelSize{640, 480}},
        {"gif", gif(3, 4), "gif", PixelSize{3, 4}},
        {"bmp", bmp(5, 6), "bmp", PixelSize{5, 6}},
        {"webp", webp(7, 9), "webp", PixelSize{7, 9}},
        {"svg", text_bytes("<svg xmlns='http://www.w3.org/2000/svg'/>"), std::nullopt, std::nullopt},
        {"empty", {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(raster_format(c.bytes), c.format);
        EXPECT_EQ(picture_pixel_size(c.bytes), c.size);
    }
}

TEST(Pictures, FormatNameOfStoredBytes)
{
    const Bytes emf = {0x01, 0x00, 0x00, 0x00, 0x6C, 0x00};
    struct Case {
        Bytes bytes;
        std::string_view media;
        std::string_view format;
    };
    // When the content is not recognised, the extension decides, in lower case. A name without a
    // usable extension falls back to png, but a dot with nothing after it gives an empty format.
    const Case cases[] = {
        {png(1, 1), "image1.jpg", "png"},         // the content wins
        {emf, "image2.emf", "emf"},
        {emf, "image3.WMF", "wmf"},
        {text_bytes("xyz"), "picture", "png"},    // no extension
        {text_bytes("xyz"), "image.abcdef", "png"},  // six letters is no extension
        {text_bytes("xyz"), "image.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.media));
        EXPECT_EQ(picture_format_name(c.bytes, c.media), c.format);
    }
}

TEST(Pictures, MimeTypes)
{
    EXPECT_EQ(image_mime_type("png"), "image/png");
    EXPECT_EQ(image_mime_type("jpg"), "image/jpeg");
    EXPECT_EQ(image_mime_type("jpeg"), "image/jpeg");
    EXPECT_EQ(image_mime_type("svg"), "image/svg+xml");
    EXPECT_EQ(image_mime_type("ico"), "image/x-icon");
    EXPECT_EQ(image_mime_type("webp"), "image/webp");
    EXPECT_EQ(image_mime_type("JPG"), "application/octet-stream");
}

TEST(Base64, EncodeAndLenientDecode)
{
    EXPECT_EQ(base::base64_encode(text_bytes("abc")), "YWJj");
    EXPECT_EQ(base::base64_encode(text_bytes("a")), "YQ==");
    EXPECT_EQ(base::base64_encode(text_bytes("ab")), "YWI=");
    EXPECT_EQ(base::base64_encode({}), "");

    struct Case {
        std::string_view text;
        std::optional<Bytes> bytes;
    };
    // Line breaks are skipped, while another foreign character makes the whole text fail, unless
    // it comes after the padding, where reading has stopped. Padding may be missing: YWJ holds 18
    // bits, which gives two bytes and drops 2 bits.
    const Case cases[] = {
        {"YW\nJj", text_bytes("abc")},
        {"YW*Jj", std::nullopt},
        {"YQ==garbage*", text_bytes("a")},
        {"-_8=", Bytes{0xFB, 0xFF}},  // URL-safe letters
        {"+/8=", Bytes{0xFB, 0xFF}},
        {"YWJ", text_bytes("ab")},    // left-over bits dropped
        {"", Bytes{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(base64_decode_lenient(c.text), c.bytes);
    }
}

TEST(DataUrls, PercentAndBase64)
{
    EXPECT_EQ(percent_decode("a%2Fb"), text_bytes("a/b"));
    EXPECT_EQ(percent_decode("100%"), text_bytes("100%"));
    EXPECT_EQ(percent_decode("%zz%4"), text_bytes("%zz%4"));

    // Spaces around the URL are ignored, but the scheme must be in lower case, a comma must come
    // before the data, and bad base64 makes the whole URL fail.
    EXPECT_EQ(data_url_bytes("data:,hello"), text_bytes("hello"));
    EXPECT_EQ(data_url_bytes("  data:image/png;base64,YWJj  "), text_bytes("abc"));
    EXPECT_EQ(data_url_bytes("DATA:,hello"), std::nullopt);
    EXPECT_EQ(data_url_bytes("data:image/png;base64"), std::nullopt);
    EXPECT_EQ(data_url_bytes("data:;base64,**"), std::nullopt);
}

TEST(ImageFromBytes, SizesFromHeaderAndRequest)
{
    const float nan = std::nanf("");
    struct Case {
        std::string_view name;
        Bytes bytes;
        bool want_w;
        bool want_h;
        float w;
        float h;
        float width;
        float height;
    };
    // A pixel is 72 / 96 = 0.75 points, so 2000 by 1000 becomes 1500 by 750 and is then narrowed
    // to 468 by 234. A single requested side sets the other by the ratio: height 144 for 100 by 50
    // gives width 288.
    const Case cases[] = {
        {"natural, narrowed to the text width", png(2000, 1000), false, false, 0, 0, 468, 234},
        {"unreadable header", text_bytes("\x89PNG\r\n\x1A\n"), false, false, 0, 0, 72, 72},
        {"only the height", png(100, 50), false, true, 0, 144, 288, 144},
        {"only the width", png(100, 50), true, false, 150, 0, 150, 75},
        {"both", png(100, 50), true, true, 20, 30, 20, 30},
        {"width of 0 is no request", png(100, 50), true, false, 0, 0, 75, 37.5},
        {"width NaN is no request", png(100, 50), true, false, nan, 0, 75, 37.5},
        {"flag clear ignores the value", png(100, 50), false, false, 300, 300, 75, 37.5},
        {"tall picture: height clamp after the width rule", png(10, 10000), false, false, 0, 0, 7.5, 1584},
        {"tiny picture is at least one point", png(1, 1), false, false, 0, 0, 1, 1},
    };
    // The height limit does not touch the width: 10 by 10000 pixels is 7.5 by 7500 points and ends
    // as 7.5 by 1584. A side of 0.75 is raised to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto image = image_from_bytes(c.bytes, c.want_w, c.want_h, c.w, c.h, "alt");
        ASSERT_TRUE(image.has_value());
        EXPECT_FLOAT_EQ(image->width, c.width);
        EXPECT_FLOAT_EQ(image->height, c.height);
        EXPECT_EQ(image->format, "png");
        EXPECT_EQ(image->alt, "alt");
        EXPECT_EQ(*image->data, c.bytes);
    }
    EXPECT_FALSE(image_from_bytes(text_bytes("<svg/>"), false, false, 0, 0, "").has_value());
}

TEST(ImageFromBytes, SharedBytesAreNotCopied)
{
    const auto bytes = base::make_bytes(jpeg(96, 48));
    // No width is requested, so it follows from the height: 96 by 48 has the ratio 2, and 24 gives
    // 48.
    const auto image = image_from_shared_bytes(bytes, std::nullopt, 24.0f, "");
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->data, bytes);
    EXPECT_EQ(image->format, "jpeg");
    EXPECT_FLOAT_EQ(image->width, 48);
    EXPECT_FLOAT_EQ(image->height, 24);
    // Copying the image copies the pointer to the bytes, so both images share one buffer.
    const FlowImage copy = *image;
    EXPECT_EQ(copy.data.get(), bytes.get());
}

}
}
