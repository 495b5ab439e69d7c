/*
 * Feeds small known pictures to the exporter, the picture surfaces, the repacker and the PNG
 * reader, then reads the results back with command line tools and the project's decoder. A picture
 * goes into the PDF with its own compressed bytes, as JPEGs and plain PNGs do, or is decoded to
 * pixels, with a soft mask for alpha. Tests that draw on cairo directly share one byte vector:
 * append_to fills it, the repacker rewrites it between pages, and it is complete only after the
 * surface is finished. PNG cases are built chunk by chunk to control what they contain.
 */
#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include "../render/picture_samples.h"
#include "pdf/pdf_finish_internal.h"
#include "pdf/pdf_writer_internal.h"
#include "render/cairo_draw.h"
#include "render/picture.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

using namespace pdf_export_fixtures;
namespace samples = calvera::render::samples;

namespace {

// One entry of `pdfimages -list`: a use of an image or of its soft mask on a page.
struct ListedImage {
    // Counted from 1, as the tool prints it.
    int page = 0;
    std::string type;  // "image" or "smask"
    int width = 0;
    int height = 0;
    std::string encoding;  // "jpeg" for DCT data, "image" for pixels
    // The object number without its generation; two uses with the same number draw one shared
    // image.
    std::string object;
};

// Splits a line at blanks and picks fields by position: 0 page, 2 type, 3 width, 4 height, 8
// encoding, 10 object. The tool's status is not looked at, so a caller that relies on entries must
// check how many there are.
std::vector<ListedImage> listed_images(const std::string& path)
{
    std::vector<ListedImage> out;
    std::istringstream lines(run_tool({"pdfimages", "-list", path}).out);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;)
            f.push_back(x);
        // The two heading lines hold no numbers, and std::stoi would throw on them; a short line
        // would put the indexes below out of range.
        if (n < 2 || f.size() < 12)
            continue;
        out.push_back({std::stoi(f[0]), f[2], std::stoi(f[3]), std::stoi(f[4]), f[8], f[10]});
    }
    return out;
}

// A file that cannot be opened yields an empty vector, so an image the tool did not write shows up
// as a failed comparison and not as an exception.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

paint::Picture picture_at(std::string media, float y)
{
    paint::Picture p;
    p.media = std::move(media);
    // In points, with y running down from the top of the page. Printed at 72 dots per inch a point
    // is a pixel, so a picture at y 72 covers columns 72 to 191 and rows 72 to 131.
    p.frame = {72, y, 120, 60};
    return p;
}

// Each case's picture in the document's media, drawn on the page one below another.
template <typename Cases>
void one_below_another(doc::Document& doc, ItemsPage& page, const Cases& cases)
{
    auto& media = doc.media.make_mut();
    float y = 40;
    for (const auto& c : cases) {
        media.insert_or_assign(c.media, base::make_bytes(c.png));
        page.items.push_back(picture_at(c.media, y));
        // Frames are 60 high, which leaves 30 between them. Case i starts at 40 + 90 * i, a sum
        // the check of the grey box uses again.
        y += 90;
    }
}

// Three pages name both pictures by their media keys. The logo has to be stored once for its three
// uses, and the broken picture has to give one warning without failing the export.
TEST_F(PdfFiles, PicturesAreEmbeddedOnceAndBrokenOnesLeaveTheGreyBox)
{
    doc::Document doc;
    // A 2 x 1 24-bit BMP: red, then blue.
    const std::vector<std::uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                           1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13,
                                           0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    // The BMP's row holds two pixels of three bytes in blue, green, red order, padded from 6 to 8
    // bytes; with 54 bytes of headers that makes the 62 in the size field.
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/logo.bmp", base::make_bytes(bmp));
    // A whole PNG signature with one byte after it: recognisable as a PNG, yet without a chunk to
    // read.
    media.insert_or_assign("media/broken.png", base::make_bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1}));
    std::vector<ItemsPage> pages(3);
    for (auto& page : pages) {
        paint::Picture logo;
        logo.media = "media/logo.bmp";
        logo.frame = {72, 72, 100, 50};
        paint::Picture broken;
        broken.media = "media/broken.png";
        broken.frame = {72, 200, 100, 50};
        page.items = {logo, broken};
    }
    auto out = write_pdf_items(doc, pages, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "pictures.pdf");
    auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    // pdfimages lists one line per use; the object number shows whether a use shares its image.
    auto list = run_tool({"pdfimages", "-list", path});
    std::istringstream lines(list.out);
    std::string line;
    std::set<std::string> objects;
    int uses = 0;
    for (int n = 0; std::getline(lines, line); ++n) {
        // The first two lines are the column heading and the rule below it.
        if (n < 2 || line.empty())
            continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;)
            f.push_back(x);
        // Stops the test before f[10] could be read past the end of a shorter line.
        ASSERT_GE(f.size(), 12U);
        ++uses;
        objects.insert(f[10]);
    }
    EXPECT_EQ(uses, 3);
    EXPECT_EQ(objects.size(), 1U);
    EXPECT_EQ(out->warnings, (std::vector<std::string>{"PDF: picture `media/broken.png` could not be decoded"}));
}

}

namespace {

// Four formats share one page, each in its own size, so that a listed entry can be told by its
// width and height. The PNG and the GIF are the two that must bring a mask; the WebP and the JPEG
// must not.
TEST_F(PdfFiles, JpegsPassThroughAndOnlyPicturesWithAlphaGetASoftMask)
{
    doc::Document doc;
    const auto jpeg = samples::jpeg_of(samples::halves(40, 20));
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/photo.jpeg", base::make_bytes(jpeg));
    media.insert_or_assign("media/clear.png", base::make_bytes(samples::png_of(samples::halves(30, 16, 100))));
    media.insert_or_assign("media/solid.webp", base::make_bytes(samples::webp_of(samples::halves(24, 12))));
    media.insert_or_assign("media/icon.gif", base::make_bytes(samples::gif_of(samples::halves(16, 8, 0))));
    std::vector<ItemsPage> pages(1);
    pages[0].items = {picture_at("media/photo.jpeg", 72), picture_at("media/clear.png", 150),
                      picture_at("media/solid.webp", 230), picture_at("media/icon.gif", 310)};
    auto out = write_pdf_items(doc, pages, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_TRUE(out->warnings.empty());
    const auto path = keep(out->bytes, "picture-kinds.pdf");
    auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    const auto images = listed_images(path);
    // Four pictures and two soft masks. A mismatch ends the test, because the loop below indexes
    // `want` by the number of entries listed.
    ASSERT_EQ(images.size(), 6U);
    struct Want {
        std::string type;
        int width;
        int height;
        std::string encoding;
    };
    // In the order of drawing, each mask right after its picture and of the same size.
    const Want want[] = {{"image", 40, 20, "jpeg"}, {"image", 30, 16, "image"}, {"smask", 30, 16, "image"},
                         {"image", 24, 12, "image"}, {"image", 16, 8, "image"}, {"smask", 16, 8, "image"}};
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(images[i].type, want[i].type);
        EXPECT_EQ(images[i].width, want[i].width);
        EXPECT_EQ(images[i].height, want[i].height);
        EXPECT_EQ(images[i].encoding, want[i].encoding);
    }
    // The JPEG's own bytes are in the file, not pixels encoded again.
    const std::filesystem::path dir = std::filesystem::path(path).parent_path() / "picture-kinds-out";
    std::filesystem::create_directories(dir);
    // With -j the tool writes a DCT stream out as it stands, in a .jpg file, which makes a
    // comparison byte by byte possible.
    run_tool({"pdfimages", "-j", "-f", "1", "-l", "1", path, (dir / "img").string()});
    EXPECT_EQ(read_file(dir / "img-000.jpg"), jpeg);
    // TearDown knows of the PDF but not of the extracted files, so they are removed here.
    std::filesystem::remove_all(dir);
}

// The colour of the pixel at (x, y) of a PPM that `pdftoppm` printed.
std::array<int, 3> ppm_pixel(const std::string& ppm, int x, int y)
{
    // The header gives the size, and the pixels are addressed from the end of the data, so the
    // header's length does not matter: in a 4 x 2 print, pixel (1, 1) starts at the total size
    // minus 24 plus 15. This needs the print of a single page, and x and y must not be negative.
    std::istringstream head(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    // The -1 values are no colour; compared with a colour that has a channel of 255 they fail in
    // `near`.
    if (magic != "P6" || x >= w || y >= h)
        return {-1, -1, -1};
    const std::size_t at = ppm.size() - std::size_t(w) * h * 3 + (std::size_t(y) * w + x) * 3;
    return {std::uint8_t(ppm[at]), std::uint8_t(ppm[at + 1]), std::uint8_t(ppm[at + 2])};
}

bool near(std::array<int, 3> got, std::array<int, 3> want)
{
    for (int i = 0; i < 3; ++i) {
        // Each channel may be off by up to 24, which leaves room for JPEG loss and rounding in the
        // print. Pure red and pure blue differ by 255 and stay well apart.
        if (std::abs(got[i] - want[i]) > 24)
            return false;
    }
    return true;
}

// Follows a release between two uses of a picture. The surface made the second time has to lead
// back to the image already in the file, or the PDF would hold the picture twice.
TEST_F(PdfFiles, APictureDrawnAgainAfterItsSurfaceWasReleasedIsWrittenOnceAndStillShows)
{
    doc::Document doc;
    const auto jpeg = samples::jpeg_of(samples::halves(40, 20));
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/logo.bmp", base::make_bytes(samples::bmp_of(samples::halves(4, 2))));
    media.insert_or_assign("media/photo.jpeg", base::make_bytes(jpeg));
    // More pixels than a writer keeps between pages: after its page the writer has let go of the
    // logo's and the photo's surfaces too, so page 3 decodes them again.
    media.insert_or_assign("media/poster.bmp", base::make_bytes(samples::bmp_of(samples::halves(1100, 1000))));
    std::vector<ItemsPage> pages(3);
    pages[0].items = {picture_at("media/logo.bmp", 72), picture_at("media/photo.jpeg", 150)};
    pages[1].items = {picture_at("media/poster.bmp", 72)};
    pages[2].items = pages[0].items;
    // Emptied first, so that an entry counted after the export can only come from the export
    // itself.
    render::clear_picture_cache();
    PdfOptions options;
    // A single writer takes all three pages, so what page 2 makes it release is gone before page 3
    // is drawn.
    options.writers = 1;
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_TRUE(out->warnings.empty());
    // The writer keeps its pictures out of the process's cache, which a long file would fill.
    EXPECT_EQ(render::picture_cache_stats().entries, 0U);
    const auto path = keep(out->bytes, "picture-again.pdf");
    // The pictures are 4, 40 and 1100 pixels wide, so the width tells which one an entry belongs
    // to.
    std::map<int, std::vector<ListedImage>> by_width;
    for (const ListedImage& image : listed_images(path))
        by_width[image.width].push_back(image);
    for (const int width : {4, 40}) {
        SCOPED_TRACE(width);
        const auto& uses = by_width[width];
        // Indexing the map makes an empty list for a width that was not found, and this check
        // stops on it before the elements are read.
        ASSERT_EQ(uses.size(), 2U);
        EXPECT_EQ(uses[0].page, 1);
        EXPECT_EQ(uses[1].page, 3);
        EXPECT_EQ(uses[0].object, uses[1].object);
        EXPECT_EQ(uses[1].encoding, width == 40 ? "jpeg" : "image");
    }
    // Page 3 shows both pictures: red on the left of each, blue on the right.
    const std::string ppm = run_tool({"pdftoppm", "-r", "72", "-f", "3", "-l", "3", path}).out;
    // The frames run from column 72 to 192 and the colours meet at 132, so 102 and 162 are the
    // middles of the two halves. Rows 102 and 180 are the middles of the frames starting at 72 and
    // 150.
    EXPECT_TRUE(near(ppm_pixel(ppm, 102, 102), {255, 0, 0}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 162, 102), {0, 0, 255}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 102, 180), {255, 0, 0}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 162, 180), {0, 0, 255}));
    // The JPEG's own bytes, however many times its surface was made.
    const std::filesystem::path dir = std::filesystem::path(path).parent_path() / "picture-again-out";
    std::filesystem::create_directories(dir);
    run_tool({"pdfimages", "-j", "-f", "3", "-l", "3", path, (dir / "img").string()});
    // Numbering starts again for the pages asked for: on page 3 the logo is 000 and the photo 001.
    EXPECT_EQ(read_file(dir / "img-001.jpg"), jpeg);
    std::filesystem::remove_all(dir);
}

// The write function cairo calls with the PDF piece by piece. `closure` is the vector named when
// the surface was created, so that vector must live until the surface is finished.
cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Works on PictureSurfaces without the exporter: the same three pictures are painted on three
// pages, with a trim after each, to see what stays held and what is decoded again.
TEST_F(PdfFiles, PictureSurfacesDecodeAPictureAgainOnlyOnceReleased)
{
    const base::Bytes logo = base::make_bytes(samples::bmp_of(samples::halves(4, 2)));
    const base::Bytes broken = base::make_bytes({'B', 'M', 1, 2, 3});
    const base::Bytes photo = base::make_bytes(samples::jpeg_of(samples::halves(40, 20)));
    std::vector<std::uint8_t> file;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to, &file, 200, 200);
    cairo_t* cr = cairo_create(surface);
    render::PictureSurfaces pictures;
    // Kept between pages 1 and 2, released after pages 2 and 3.
    const std::size_t budgets[] = {1 << 20, 0, 0};
    for (const std::size_t budget : budgets) {
        EXPECT_TRUE(render::paint_raster_picture(cr, logo, "logo", {10, 10, 40, 20}, {}, {}, &pictures));
        // Painting reports false for bytes that do not decode. The attempt on page 1 counts as a
        // decode and is not repeated on pages 2 and 3.
        EXPECT_FALSE(render::paint_raster_picture(cr, broken, "broken", {10, 50, 40, 20}, {}, {}, &pictures));
        EXPECT_TRUE(render::paint_raster_picture(cr, photo, "photo", {10, 90, 40, 20}, {}, {}, &pictures));
        cairo_show_page(cr);
        pictures.trim(budget);
        // Four bytes per pixel: 32 for the 4 x 2 logo and 3200 for the 40 x 20 photo, 3232
        // together, well within the first budget of 1048576. The photo counts although it is not
        // decoded.
        EXPECT_EQ(pictures.held_bytes(), budget ? 4U * 4 * 2 + 40 * 4 * 20 : 0U);
    }
    // The broken bytes are tried once and the logo decoded for pages 1 and 3; the JPEG goes into
    // the file as it is and is never decoded.
    EXPECT_EQ(pictures.decodes(), 3U);
    cairo_destroy(cr);
    // Finishing sends the rest of the PDF through append_to, so it has to come before the status
    // is read and the bytes are kept.
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    const auto path = keep(file, "picture-surfaces.pdf");
    std::map<int, std::set<std::string>> objects;
    for (const ListedImage& image : listed_images(path)) {
        objects[image.width].insert(image.object);
        EXPECT_EQ(image.encoding, image.width == 40 ? "jpeg" : "image");
    }
    // One object for three uses, even for the logo, whose surface was made twice.
    EXPECT_EQ(objects[4].size(), 1U);
    EXPECT_EQ(objects[40].size(), 1U);
    // The JPEG's pixels on the page, though its surface held none.
    const std::string ppm = run_tool({"pdftoppm", "-r", "72", "-f", "3", "-l", "3", path}).out;
    // The photo's frame spans columns 10 to 50 and rows 90 to 110; column 15 lies in its red half
    // and 45 in its blue one.
    EXPECT_TRUE(near(ppm_pixel(ppm, 15, 100), {255, 0, 0}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 45, 100), {0, 0, 255}));
}

}

namespace {

// Pixels that no one predictor suits everywhere: a gradient, a stretch of noise and flat bands.
samples::Rgba mixed_picture(std::uint32_t width, std::uint32_t height)
{
    samples::Rgba out{width, height, {}};
    // A fixed start makes the noise the same at each call, so a test can build the expected pixels
    // again from the size alone.
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods. The seed also moves on for pixels outside the noise.
            const auto noise = std::uint8_t(seed >> 24);
            const bool noisy = y >= height / 3 && y < height * 2 / 3;
            // Red climbs from left to right, green is noise in the middle third and y * 7 modulo
            // 256 elsewhere, blue is 40 or 200 by half. At a width of 97, column 95 has red 95 *
            // 255 / 97 = 249.
            out.pixels.insert(out.pixels.end(), {std::uint8_t(x * 255 / width), noisy ? noise : std::uint8_t(y * 7),
                                                 std::uint8_t(x < width / 2 ? 40 : 200), 255});
        }
    }
    return out;
}

// Keeps the first `channel_count` bytes of each four: 3 drops the alpha, 1 leaves the red byte,
// which in a grey picture is the grey value. The count must not exceed 4.
std::vector<std::uint8_t> channels(const std::vector<std::uint8_t>& rgba, int channel_count)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.insert(out.end(), rgba.begin() + std::ptrdiff_t(i), rgba.begin() + std::ptrdiff_t(i) + channel_count);
    return out;
}

// Extracts the stored images and compares them with the source pixels, since a wrong filter or row
// length can still sit in a well-formed PDF. One writer and two have to give the same pictures.
TEST_F(PdfFiles, PicturesArePackedAsFilteredRowsAndComeBackPixelForPixel)
{
    doc::Document doc;
    const samples::Rgba mixed = mixed_picture(97, 60);
    // Pure red and blue keep their values through premultiplying; the alpha rises to the right and
    // down, so that no row repeats another.
    samples::Rgba clear = samples::halves(64, 20);
    // `i` counts bytes, so i / 4 is the pixel. Column c of row r gets 60 + 2c + 3r, at most 60 +
    // 126 + 57 = 243: the value does not wrap, and no pixel is fully opaque.
    for (std::size_t i = 0; i < clear.pixels.size(); i += 4)
        clear.pixels[i + 3] = std::uint8_t(60 + (i / 4) % 64 * 2 + (i / 4) / 64 * 3);
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/mixed.png", base::make_bytes(samples::png_of(mixed)));
    media.insert_or_assign("media/clear.png", base::make_bytes(samples::png_of(clear)));
    // Pictures on several pages move everything the writer writes after them, the fonts at the
    // end too; with two writers each file is packed and the two joined.
    std::vector<ItemsPage> pages(3);
    pages[0].items = {shaped_run(latin(), "Before", 72, 60, 12, HB_DIRECTION_LTR), picture_at("media/mixed.png", 72)};
    pages[1].items = {picture_at("media/clear.png", 72)};
    pages[2].items = {picture_at("media/mixed.png", 72), shaped_run(latin(), "After", 72, 300, 12, HB_DIRECTION_LTR)};
    for (const std::size_t writers : {1U, 2U}) {
        SCOPED_TRACE(writers);
        PdfOptions options;
        options.writers = writers;
        auto out = write_pdf_items(doc, pages, options);
        ASSERT_TRUE(out) << out.error().message();
        const auto path = keep(out->bytes, "picture-packed-" + std::to_string(writers) + ".pdf");
        const auto check = run_tool({"qpdf", "--check", path});
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
        // Dictionaries of streams stand uncompressed in the file, so they can be searched as text.
        const std::string_view text(reinterpret_cast<const char*>(out->bytes.data()), out->bytes.size());
        // Three colours at 97 columns belong to the mixed picture, one colour at 64 columns to the
        // soft mask. A reader takes from these values how long a row is and how far back the left
        // neighbour of a byte lies.
        EXPECT_NE(text.find("/Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 97"), std::string_view::npos);
        EXPECT_NE(text.find("/Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 64"), std::string_view::npos);
        const std::string words = run_tool({"pdftotext", path, "-"}).out;
        EXPECT_NE(words.find("Before"), std::string::npos);
        EXPECT_NE(words.find("After"), std::string::npos);

        const std::filesystem::path dir = std::filesystem::path(path).parent_path() / "picture-packed-out";
        std::filesystem::create_directories(dir);
        run_tool({"pdfimages", "-png", path, (dir / "img").string()});
        // In the order of use: the mixed picture, the clear one and its soft mask, the mixed one.
        struct Want {
            const char* file;
            std::vector<std::uint8_t> pixels;
            int channels;
        };
        // The mask's list stays empty here; its expected bytes are the alpha values gathered
        // below.
        const Want want[] = {{"img-000.png", channels(mixed.pixels, 3), 3},
                             {"img-001.png", channels(clear.pixels, 3), 3},
                             {"img-002.png", {}, 1},
                             {"img-003.png", channels(mixed.pixels, 3), 3}};
        std::vector<std::uint8_t> mask;
        for (std::size_t i = 3; i < clear.pixels.size(); i += 4)
            mask.push_back(clear.pixels[i]);
        for (const Want& w : want) {
            SCOPED_TRACE(w.file);
            const auto bytes = read_file(dir / w.file);
            const auto got = render::decode_picture(bytes, render::DecodeLimits{});
            ASSERT_TRUE(got);
            // A soft mask is extracted as a grey picture, so one channel of the decoded pixels is
            // the whole mask.
            const auto pixels = channels(got->rgba, w.channels);
            if (w.channels == 1)
                EXPECT_EQ(pixels, mask);
            else
                EXPECT_EQ(pixels, w.pixels);
        }
        // Removed in each round, so that the second one cannot be checked against files left by
        // the first.
        std::filesystem::remove_all(dir);
    }
}

}

namespace {

// Drives cairo, the surfaces and the repacker by hand. The repacker rewrites `file` between pages
// while cairo goes on counting offsets by what it has written, so the table at the end can be
// relied on only after `finish`.
TEST_F(PdfFiles, APackedFileHasEveryObjectWhereItsTableSays)
{
    // Distinct pictures on pages 1 and 3; the page tree and the catalogue come after the last page.
    const base::Bytes first = base::make_bytes(samples::png_of(mixed_picture(97, 60)));
    const base::Bytes second = base::make_bytes(samples::png_of(mixed_picture(50, 120)));
    std::vector<std::uint8_t> file;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to, &file, 300, 300);
    cairo_t* cr = cairo_create(surface);
    render::PictureSurfaces pictures;
    pdf::detail::PictureRepacker repacker;
    // The null entry stands for a page without a picture. The cast gives the list one element
    // type; with a bare nullptr the type could not be deduced.
    for (const base::Bytes* picture : {&first, static_cast<const base::Bytes*>(nullptr), &second}) {
        if (picture) {
            EXPECT_TRUE(render::paint_raster_picture(cr, *picture, "p", {10, 10, 100, 60}, {}, {}, &pictures));
        }
        cairo_rectangle(cr, 20, 200, 50, 20);
        cairo_fill(cr);
        cairo_show_page(cr);
        // Called once the page is shown; cairo then appends the next page behind the packed bytes.
        repacker.pack_written(file);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    // Takes in what cairo wrote while finishing the surface, before `finish` completes the file.
    repacker.pack_written(file);
    ASSERT_TRUE(repacker.finish(file));

    // The view is taken after the last change to `file`, since a change could move the bytes it
    // points at.
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    std::size_t packed = 0;
    for (auto at = text.find("/Predictor 15"); at != std::string_view::npos; at = text.find("/Predictor 15", at + 1))
        ++packed;
    // One for each picture; both are opaque and bring no mask.
    EXPECT_EQ(packed, 2U);
    // The finishing pass's reader takes each object at the offset the table gives, and checks
    // its number there.
    EXPECT_TRUE(pdf::finish_detail::read_file(text));
    const auto check = run_tool({"qpdf", "--check", keep(file, "packed-table.pdf")});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
}

}

namespace {

// Two frames on one page use the same media name. The image is stored once and listed twice, and
// qpdf must find nothing to warn about.
TEST_F(PdfFiles, APageShowingAPictureTwiceNamesEachUseOnce)
{
    doc::Document doc;
    doc.media.make_mut().insert_or_assign("media/logo.png",
                                          base::make_bytes(samples::png_of(samples::halves(20, 10))));
    std::vector<ItemsPage> pages(1);
    pages[0].items = {picture_at("media/logo.png", 72), picture_at("media/logo.png", 200)};
    PdfOptions options;
    options.writers = 1;
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "picture-twice.pdf");
    const auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    const auto images = listed_images(path);
    ASSERT_EQ(images.size(), 2U);
    EXPECT_EQ(images[0].object, images[1].object);
}

}

namespace {

// PNGs made byte by byte, so that each case has the colour type, depth, chunks and filters it
// names; the rows use every filter in turn, which the PDF predictor must undo as PNG's decoder
// does.
struct PngSpec {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // PNG's codes: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha.
    std::uint8_t colour_type = 2;
    std::uint8_t bits = 8;
    std::vector<std::uint8_t> samples;  // rows packed as PNG packs them, without filter bytes
    std::vector<std::uint8_t> palette;  // R, G, B entries
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> before_data;  // ancillary chunks
    bool interlaced = false;            // 8-bit RGB only
    // An upper bound for the IDAT chunks that png_file splits the data into. It is used as a
    // divisor, so it must be at least 1.
    int data_chunks = 1;
};

// Samples per pixel. The default covers grey and palette pictures, where a pixel is a single
// sample.
std::size_t channels_of(std::uint8_t colour_type)
{
    switch (colour_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Rounds up, because a PNG row ends on a whole byte: 13 one-bit pixels take 2 bytes, 9 RGB pixels
// of 8 bits take 27.
std::size_t row_bytes(const PngSpec& s, std::uint32_t width)
{
    return (std::size_t(width) * channels_of(s.colour_type) * s.bits + 7) / 8;
}

// Most significant byte first, the order PNG uses for lengths, sizes and checksums.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::vector<std::uint8_t>& data)
{
    put32(out, std::uint32_t(data.size()));
    // The length written above counts the data alone, while the checksum covers type and data, so
    // the start of the type is remembered.
    const std::size_t from = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, std::uint32_t(crc32(0, out.data() + from, uInt(out.size() - from))));
}

// Rows behind filter bytes, filter y % 5 for row y.
std::vector<std::uint8_t> filtered(const std::uint8_t* rows, std::size_t row, std::size_t count, std::size_t bpp)
{
    std::vector<std::uint8_t> out;
    // PNG takes the row above the first one as zeros; having such a row spares the filters a
    // special case.
    const std::vector<std::uint8_t> zeros(row, 0);
    for (std::size_t y = 0; y < count; ++y) {
        const std::uint8_t* cur = rows + y * row;
        const std::uint8_t* up = y ? cur - row : zeros.data();
        // 0 none, 1 left, 2 up, 3 average, 4 Paeth. A picture needs at least five rows to use them
        // all.
        const int f = int(y % 5);
        out.push_back(std::uint8_t(f));
        for (std::size_t x = 0; x < row; ++x) {
            const int a = x >= bpp ? cur[x - bpp] : 0;
            // `a` is the same byte of the pixel to the left, `b` the byte above and `c` the one
            // above to the left. They come from the unfiltered rows, because a decoder has
            // restored those bytes by the time it needs them.
            const int b = up[x];
            const int c = x >= bpp ? up[x - bpp] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            // Paeth takes the neighbour nearest to a + b - c and settles ties in the order a, b,
            // c. With a 10, b 20 and c 15 the sum is 15, the distances are 5, 5 and 0, and c is
            // taken.
            const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
            // The cast keeps the difference modulo 256: 5 - 10 is stored as 251, and the decoder's
            // addition wraps back to 5.
            out.push_back(std::uint8_t(cur[x] - predicted[f]));
        }
    }
    return out;
}

// The image data before compression: the rows, or for an interlaced picture the seven passes.
std::vector<std::uint8_t> image_data(const PngSpec& s)
{
    // Filters work on bytes, so a pixel smaller than a byte counts as 1; one-bit grey would
    // otherwise come out as 0.
    const std::size_t bpp = std::max<std::size_t>(1, channels_of(s.colour_type) * s.bits / 8);
    if (!s.interlaced)
        return filtered(s.samples.data(), row_bytes(s, s.width), s.height, bpp);
    // Start and step of the seven Adam7 passes, by column and by row. In a 9 x 7 picture the first
    // pass takes columns 0 and 8 of row 0, the second takes column 4 of row 0.
    static constexpr std::uint32_t kX0[] = {0, 4, 0, 2, 0, 1, 0}, kDx[] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr std::uint32_t kY0[] = {0, 0, 4, 0, 2, 0, 1}, kDy[] = {8, 8, 8, 4, 4, 2, 2};
    std::vector<std::uint8_t> out;
    for (int pass = 0; pass < 7; ++pass) {
        std::vector<std::uint8_t> rows;
        std::uint32_t w = 0, h = 0;
        for (std::uint32_t y = kY0[pass]; y < s.height; y += kDy[pass], ++h) {
            // Starts again in each row, so after the loops `w` is the number of pixels in a row of
            // the pass and `h` the number of its rows.
            w = 0;
            for (std::uint32_t x = kX0[pass]; x < s.width; x += kDx[pass], ++w) {
                // Whole bytes are copied for a pixel, which is why this path cannot take pixels
                // packed several to a byte.
                const std::size_t at = (std::size_t(y) * s.width + x) * bpp;
                rows.insert(rows.end(), s.samples.begin() + std::ptrdiff_t(at),
                            s.samples.begin() + std::ptrdiff_t(at + bpp));
            }
        }
        // A pass without pixels has no filter bytes either. A picture up to 4 wide, for instance,
        // has nothing in the second pass.
        if (w && h) {
            // Each pass is filtered as a picture of its own, with zeros above its first row and
            // the filters starting again from 0.
            const auto f = filtered(rows.data(), w * bpp, h, bpp);
            out.insert(out.end(), f.begin(), f.end());
        }
    }
    return out;
}

// `compressed` replaces the stream made from the samples. The chunk checksums are still computed
// over it, so a damaged stream can be put behind correct CRCs.
std::vector<std::uint8_t> png_file(const PngSpec& s, const std::vector<std::uint8_t>* compressed = nullptr)
{
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    put32(header, s.width);
    put32(header, s.height);
    // Depth and colour type, then the compression and filter methods, for which PNG defines 0,
    // then the interlace flag.
    header.insert(header.end(), {s.bits, s.colour_type, 0, 0, std::uint8_t(s.interlaced ? 1 : 0)});
    put_chunk(out, "IHDR", header);
    for (const auto& [type, data] : s.before_data)
        put_chunk(out, type, data);
    // Left out when empty, which is how the case of a palette picture without a palette is made.
    if (!s.palette.empty())
        put_chunk(out, "PLTE", s.palette);
    std::vector<std::uint8_t> packed;
    if (compressed) {
        packed = *compressed;
    } else {
        const std::vector<std::uint8_t> raw = image_data(s);
        packed.resize(compressBound(uLong(raw.size())));
        // On the way in this is the room in `packed`, on the way out the bytes used, to which the
        // vector is then cut.
        uLongf size = uLongf(packed.size());
        EXPECT_EQ(compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
        packed.resize(size);
    }
    // Adding 1 keeps the step above zero and the count within `data_chunks`: 100 bytes in 3 chunks
    // give 34, 34 and 32.
    const std::size_t piece = packed.size() / std::size_t(s.data_chunks) + 1;
    for (std::size_t at = 0; at < packed.size(); at += piece)
        put_chunk(out, "IDAT", {packed.begin() + std::ptrdiff_t(at),
                                packed.begin() + std::ptrdiff_t(std::min(packed.size(), at + piece))});
    put_chunk(out, "IEND", {});
    return out;
}

// The compressed image data of a PNG made by png_file, its data chunks joined.
std::vector<std::uint8_t> joined_data(const std::vector<std::uint8_t>& png)
{
    std::vector<std::uint8_t> out;
    // Begins after the 8 bytes of the signature. A chunk is its data and 12 bytes more, 4 each for
    // length, type and checksum. The lengths are taken as they stand, so the chunks must be whole.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = std::uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0)
            out.insert(out.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length));
        at += 12 + length;
    }
    return out;
}

PngSpec rgb_spec(std::uint32_t width, std::uint32_t height)
{
    // The same pixels as mixed_picture gives for that size, which lets a test compare a decoded
    // picture with the generator's output.
    const samples::Rgba pixels = mixed_picture(width, height);
    PngSpec s{width, height, 2, 8, channels(pixels.pixels, 3)};
    return s;
}

// Samples of `bits` each, varied, packed into rows as PNG packs them.
std::vector<std::uint8_t> packed_samples(std::uint32_t width, std::uint32_t height, std::uint8_t bits,
                                         unsigned limit)
{
    std::vector<std::uint8_t> out;
    const std::size_t row = (std::size_t(width) * bits + 7) / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::vector<std::uint8_t> line(row, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            // Values stay below `limit`, which must not exceed 1 << bits, or a value would spill
            // into its neighbour.
            const unsigned v = (x * 7 + y * 3 + (x * y) % 5) % limit;
            const std::size_t bit = std::size_t(x) * bits;
            // The first sample takes the highest bits: at 2 bits, sample 1 starts at bit 2 and is
            // shifted left by 8 - 2 - 2 = 4. A depth that divides 8 keeps a sample within one
            // byte.
            line[bit / 8] |= std::uint8_t(v << (8 - bits - bit % 8));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

PngSpec grey_spec(std::uint32_t width, std::uint32_t height, std::uint8_t bits)
{
    // The limit of 1 << bits lets the samples range over the whole depth, 0 to 15 at 4 bits.
    return PngSpec{width, height, 0, bits, packed_samples(width, height, bits, 1U << bits)};
}

// `entries` colours, and indices up to `indices` - 1, which may be past the palette.
PngSpec palette_spec(std::uint32_t width, std::uint32_t height, std::uint8_t bits, unsigned entries,
                     unsigned indices)
{
    PngSpec s{width, height, 3, bits, packed_samples(width, height, bits, indices)};
    // The components wrap modulo 256: entry 7 has red 259 - 256 = 3, green 178 and blue 49.
    for (unsigned i = 0; i < entries; ++i)
        s.palette.insert(s.palette.end(), {std::uint8_t(i * 37), std::uint8_t(255 - i * 11), std::uint8_t(i * i)});
    return s;
}

// plain_png gives back colours, depth and palette when a PDF can hold the PNG's rows as they are,
// and nothing otherwise. The refused cases depart from the accepted ones in one respect each, so a
// failure points at its cause. The final check sets the first limit to 39 for a picture 40 wide.
TEST(PlainPng, TakesWhatAPdfHoldsAsItIsAndRefusesTheRest)
{
    PngSpec gamma = rgb_spec(9, 7);
    // These chunks are ancillary, so they must not stand in the way, and neither must data split
    // over several chunks.
    gamma.before_data = {{"gAMA", {0, 0, 0xB1, 0x8F}}, {"sRGB", {0}}, {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}}};
    gamma.data_chunks = 3;
    PngSpec transparent = rgb_spec(9, 7);
    transparent.before_data = {{"tRNS", {0, 1, 0, 2, 0, 3}}};
    PngSpec interlaced = rgb_spec(9, 7);
    interlaced.interlaced = true;
    // Constant samples will do here and in the next case, since the colour type and the depth are
    // what gets them refused.
    PngSpec alpha{9, 7, 6, 8, std::vector<std::uint8_t>(9 * 7 * 4, 200)};
    PngSpec sixteen{9, 7, 0, 16, std::vector<std::uint8_t>(9 * 7 * 2, 3)};
    PngSpec unknown_critical = rgb_spec(9, 7);
    // In PNG a capital first letter marks a chunk as critical: a reader that does not know it must
    // not go on as if it did.
    unknown_critical.before_data = {{"ABCD", {1}}};
    PngSpec no_palette = palette_spec(9, 7, 8, 4, 4);
    no_palette.palette.clear();
    PngSpec big_palette = palette_spec(9, 7, 2, 5, 4);  // more entries than two bits index

    // Seven rows of 9 grey bytes, each behind a filter byte, make 70 bytes, and the second row
    // starts at index 10. PNG defines filters 0 to 4.
    std::vector<std::uint8_t> bad_filter_rows(9 * 7 + 7, 0);
    bad_filter_rows[9 + 1] = 5;  // the second row's filter byte
    std::vector<std::uint8_t> bad_filter(compressBound(uLong(bad_filter_rows.size())));
    uLongf bad_size = uLongf(bad_filter.size());
    ASSERT_EQ(compress2(bad_filter.data(), &bad_size, bad_filter_rows.data(), uLong(bad_filter_rows.size()), 6), Z_OK);
    bad_filter.resize(bad_size);
    std::vector<std::uint8_t> short_rows(bad_filter_rows.begin(), bad_filter_rows.end() - 10);
    // The cut took the last row, 10 bytes with its filter byte. Putting this filter back to 0
    // leaves the missing row as the one thing wrong.
    short_rows[10] = 0;
    std::vector<std::uint8_t> too_short(compressBound(uLong(short_rows.size())));
    uLongf short_size = uLongf(too_short.size());
    ASSERT_EQ(compress2(too_short.data(), &short_size, short_rows.data(), uLong(short_rows.size()), 6), Z_OK);
    too_short.resize(short_size);
    const PngSpec grey9 = grey_spec(9, 7, 8);
    std::vector<std::uint8_t> corrupt = png_file(rgb_spec(40, 30));
    std::vector<std::uint8_t> corrupt_data = joined_data(corrupt);
    corrupt_data[corrupt_data.size() / 2] ^= 0x5A;  // the chunk's CRC is right, the stream is not
    std::vector<std::uint8_t> bad_crc = png_file(grey9);
    // The file ends in the data chunk's checksum of 4 bytes and an IEND chunk of 12, so 20 from
    // the end falls in the last 4 data bytes. They change after the checksum was computed and no
    // longer match it.
    bad_crc[bad_crc.size() - 20] ^= 1;  // inside the data chunk

    struct Case {
        const char* name;
        std::vector<std::uint8_t> png;
        std::uint8_t colours;  // 0: refused
        std::uint8_t bits;
        // In bytes, three for an entry.
        std::size_t palette;
    };
    // An accepted palette comes back filled up to what the depth can index, so that an index past
    // the given entries still finds a colour: 200 entries become 256 at 8 bits, and 3 become 4 at
    // 2 bits.
    const Case cases[] = {
        {"rgb with colour chunks, data in three chunks", png_file(gamma), 3, 8, 0},
        {"grey", png_file(grey9), 1, 8, 0},
        {"grey of one bit", png_file(grey_spec(13, 5, 1)), 1, 1, 0},
        {"grey of four bits", png_file(grey_spec(13, 5, 4)), 1, 4, 0},
        {"palette", png_file(palette_spec(9, 7, 8, 200, 200)), 1, 8, 256 * 3},
        {"palette of two bits, three entries", png_file(palette_spec(9, 7, 2, 3, 4)), 1, 2, 4 * 3},
        {"transparency chunk", png_file(transparent), 0, 0, 0},
        {"interlaced", png_file(interlaced), 0, 0, 0},
        {"alpha", png_file(alpha), 0, 0, 0},
        {"sixteen bits", png_file(sixteen), 0, 0, 0},
        {"unknown critical chunk", png_file(unknown_critical), 0, 0, 0},
        {"palette picture without a palette", png_file(no_palette), 0, 0, 0},
        {"palette longer than the depth indexes", png_file(big_palette), 0, 0, 0},
        {"filter byte 5", png_file(grey9, &bad_filter), 0, 0, 0},
        {"rows missing", png_file(grey9, &too_short), 0, 0, 0},
        {"corrupt stream", png_file(rgb_spec(40, 30), &corrupt_data), 0, 0, 0},
        {"wrong CRC", bad_crc, 0, 0, 0},
        {"cut short", std::vector<std::uint8_t>(corrupt.begin(), corrupt.end() - 30), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = render::plain_png(c.png, render::DecodeLimits{});
        // Presence is compared first, with an end to the test on a mismatch, so the fields below
        // are read only from a picture that was accepted.
        ASSERT_EQ(got.has_value(), c.colours != 0);
        if (!got)
            continue;
        EXPECT_EQ(got->colours, c.colours);
        EXPECT_EQ(got->bits, c.bits);
        EXPECT_EQ(got->palette.size(), c.palette);
    }
    // Over the limits as the decoder is.
    EXPECT_FALSE(render::plain_png(png_file(rgb_spec(40, 30)), render::DecodeLimits{39, 1 << 20}));
}

// Looks for each PNG's compressed data in the PDF, then extracts the image and decodes both sides.
// The first shows that the rows were not packed again, the second that the row parameters and the
// palette fit them.
TEST_F(PdfFiles, PlainPngsGoInAsTheirOwnRowsAndComeBackPixelForPixel)
{
    PngSpec rgb = rgb_spec(97, 60);
    rgb.before_data = {{"gAMA", {0, 0, 0x75, 0x30}}};  // a gamma the decoder does not apply
    rgb.data_chunks = 4;
    struct Case {
        const char* media;
        std::vector<std::uint8_t> png;
        std::string parms;
    };
    const Case cases[] = {
        {"media/rgb.png", png_file(rgb), "/Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 97"},
        {"media/grey.png", png_file(grey_spec(61, 33, 8)), "/Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 61"},
        {"media/grey1.png", png_file(grey_spec(61, 33, 1)), "/Predictor 15 /Colors 1 /BitsPerComponent 1 /Columns 61"},
        {"media/grey2.png", png_file(grey_spec(61, 33, 2)), "/Predictor 15 /Colors 1 /BitsPerComponent 2 /Columns 61"},
        {"media/grey4.png", png_file(grey_spec(61, 33, 4)), "/Predictor 15 /Colors 1 /BitsPerComponent 4 /Columns 61"},
        {"media/palette.png", png_file(palette_spec(61, 33, 8, 200, 200)),
         "/Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns 61"},
        // Indices past the palette's three entries are black, as the decoder draws them.
        {"media/palette2.png", png_file(palette_spec(61, 33, 2, 3, 4)),
         "/Predictor 15 /Colors 1 /BitsPerComponent 2 /Columns 61"},
    };
    doc::Document doc;
    std::vector<ItemsPage> pages(1);
    // Draws in the order of `cases`, on which the numbering of the extracted files below relies.
    one_below_another(doc, pages[0], cases);
    // Seen through, on a page of its own: the library draws the picture in a group it blends, and
    // still writes the marker rather than pixels of its own.
    pages.emplace_back().items.push_back(picture_at("media/rgb.png", 72));
    std::get<paint::Picture>(pages[1].items[0].value).opacity = 0.5F;
    PdfOptions options;
    options.writers = 1;
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_TRUE(out->warnings.empty());
    const auto path = keep(out->bytes, "plain-pngs.pdf");
    const std::string ppm = run_tool({"pdftoppm", "-r", "72", "-f", "2", "-l", "2", path}).out;
    EXPECT_TRUE(near(ppm_pixel(ppm, 74, 75), {129, 138, 147}));
    // Half the picture's colour and half white paper. Print column 190 falls on picture column 95
    // and print row 75 on picture row 3, so red 249, green 21 and blue 200 become 252, 138 and
    // 227.
    EXPECT_TRUE(near(ppm_pixel(ppm, 190, 75), {252, 138, 227}));
    const auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
    const std::filesystem::path dir = std::filesystem::path(path).parent_path() / "plain-pngs-out";
    std::filesystem::create_directories(dir);
    run_tool({"pdfimages", "-png", path, (dir / "img").string()});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.media);
        // The PNG's compressed rows, joined from its chunks, are the image's stream.
        const std::vector<std::uint8_t> data = joined_data(c.png);
        // std::search returns the end when the bytes are absent. Finding them in one run also
        // shows that the PNG's chunk borders are gone from the stream.
        EXPECT_NE(std::search(out->bytes.begin(), out->bytes.end(), data.begin(), data.end()), out->bytes.end());
        const std::string_view text(reinterpret_cast<const char*>(out->bytes.data()), out->bytes.size());
        EXPECT_NE(text.find(c.parms), std::string_view::npos);
        // What a reader makes of the image is what the decoder makes of the PNG.
        const auto want = render::decode_picture(c.png, render::DecodeLimits{});
        ASSERT_TRUE(want);
        char name[32];
        std::snprintf(name, sizeof name, "img-%03zu.png", i);
        const auto got = render::decode_picture(read_file(dir / name), render::DecodeLimits{});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->width, want->width);
        EXPECT_EQ(channels(got->rgba, 3), channels(want->rgba, 3));
    }
    std::filesystem::remove_all(dir);
    // No marker is left: every image is one of the PNGs, none the library's stand-in JPEG.
    for (const ListedImage& image : listed_images(path))
        EXPECT_EQ(image.encoding, "image");
}

// The counterpart of the plain PNGs: three pictures must arrive with the right look, yet none of
// the four compressed streams may turn up in the file.
TEST_F(PdfFiles, PngsThePdfCannotHoldAsTheyAreAreDecodedAndBrokenOnesLeaveTheGreyBox)
{
    const samples::Rgba mixed = mixed_picture(40, 30);
    PngSpec transparent = rgb_spec(40, 30);
    // The keyed colour is 1, 2, 3 in values of 16 bits. The chunk's presence alone keeps the PNG
    // from going in as it is.
    transparent.before_data = {{"tRNS", {0, 1, 0, 2, 0, 3}}};
    PngSpec interlaced = rgb_spec(40, 30);
    interlaced.interlaced = true;
    const std::vector<std::uint8_t> good = png_file(rgb_spec(40, 30));
    std::vector<std::uint8_t> corrupt_data = joined_data(good);
    corrupt_data[corrupt_data.size() / 2] ^= 0x5A;
    samples::Rgba clear = mixed;
    // Alpha runs from 43 to 239, so no pixel is fully opaque and a soft mask is needed.
    for (std::size_t i = 3; i < clear.pixels.size(); i += 4)
        clear.pixels[i] = std::uint8_t(i % 200 + 40);
    struct Case {
        const char* media;
        std::vector<std::uint8_t> png;
    };
    const Case cases[] = {
        {"media/alpha.png", samples::png_of(clear)},
        {"media/trns.png", png_file(transparent)},
        {"media/interlaced.png", png_file(interlaced)},
        {"media/corrupt.png", png_file(rgb_spec(40, 30), &corrupt_data)},
    };
    doc::Document doc;
    std::vector<ItemsPage> pages(1);
    one_below_another(doc, pages[0], cases);
    auto out = write_pdf_items(doc, pages, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    // The broken picture gives one warning and does not fail the export; the other three must pass
    // without a warning.
    EXPECT_EQ(out->warnings, (std::vector<std::string>{"PDF: picture `media/corrupt.png` could not be decoded"}));
    const auto path = keep(out->bytes, "decoded-pngs.pdf");
    const auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.media);
        const std::vector<std::uint8_t> data = joined_data(c.png);
        EXPECT_EQ(std::search(out->bytes.begin(), out->bytes.end(), data.begin(), data.end()), out->bytes.end());
    }
    // The alpha picture with its soft mask, the tRNS one (whose keyed colours never occur here, so
    // it is opaque) and the interlaced one; the corrupt one is the grey box.
    const auto images = listed_images(path);
    // The count is checked before images[1] is read, and it fixes which numbers the extracted
    // files below have.
    ASSERT_EQ(images.size(), 4U);
    EXPECT_EQ(images[1].type, "smask");
    const std::filesystem::path dir = std::filesystem::path(path).parent_path() / "decoded-pngs-out";
    std::filesystem::create_directories(dir);
    run_tool({"pdfimages", "-png", path, (dir / "img").string()});
    // Numbers 000 and 001 are the alpha picture and its mask, so 002 is the tRNS picture and 003
    // the interlaced one. Both were built from the same pixels as `mixed`.
    for (const char* file : {"img-002.png", "img-003.png"}) {
        SCOPED_TRACE(file);
        const auto got = render::decode_picture(read_file(dir / file), render::DecodeLimits{});
        ASSERT_TRUE(got);
        EXPECT_EQ(channels(got->rgba, 3), channels(mixed.pixels, 3));
    }
    std::filesystem::remove_all(dir);
    const std::string ppm = run_tool({"pdftoppm", "-r", "72", path}).out;
    // The corrupt picture is case 3: its top is at 40 + 270 = 310 and its middle row at 340, where
    // the box's grey has to show.
    EXPECT_TRUE(near(ppm_pixel(ppm, 130, 40 + 3 * 90 + 30), {208, 208, 208}));
}

// A marker is what the library writes in place of a plain PNG until the repacker puts the PNG's
// own rows there. The second round leaves the packing out, and `finish` must then refuse the file.
TEST_F(PdfFiles, AMarkerNeverReachesTheFile)
{
    // A plain PNG on pages 1 and 3, released between them: written once, from its own rows, and
    // shown on both; the table still right with what follows moved on.
    const std::vector<std::uint8_t> png = png_file(rgb_spec(97, 60));
    const base::Bytes picture = base::make_bytes(png);
    for (const bool packed : {true, false}) {
        SCOPED_TRACE(packed);
        std::vector<std::uint8_t> file;
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to, &file, 300, 300);
        cairo_t* cr = cairo_create(surface);
        render::PictureSurfaces pictures;
        // Declared after `pictures`, whose address it takes, and so destroyed before it.
        pdf::detail::PictureRepacker repacker(&pictures);
        for (int page = 0; page < 3; ++page) {
            if (page != 1) {
                EXPECT_TRUE(render::paint_raster_picture(cr, picture, "p", {10, 10, 100, 60}, {}, {}, &pictures));
            }
            cairo_rectangle(cr, 20, 200, 50, 20);
            cairo_fill(cr);
            cairo_show_page(cr);
            // The surfaces are released before the packing, so the PNG's rows have to be at hand
            // even when its surface is gone.
            pictures.trim(0);
            if (packed)
                repacker.pack_written(file);
        }
        // The PNG is painted on two pages, with a release between them, and still is not decoded
        // to pixels once.
        EXPECT_EQ(pictures.decodes(), 0U);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        if (packed)
            repacker.pack_written(file);
        // A file whose markers were not all written again as their PNGs is refused, not written
        // with the library's stand-ins.
        ASSERT_EQ(repacker.finish(file), packed);
        if (!packed)
            continue;
        const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
        EXPECT_TRUE(pdf::finish_detail::read_file(text));
        const auto path = keep(file, "png-marker.pdf");
        const auto check = run_tool({"qpdf", "--check", path});
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_EQ(check.out.find("WARNING"), std::string::npos) << check.out;
        const auto images = listed_images(path);
        ASSERT_EQ(images.size(), 2U);
        EXPECT_EQ(images[0].object, images[1].object);
        EXPECT_EQ(images[0].encoding, "image");
        const std::vector<std::uint8_t> data = joined_data(png);
        EXPECT_NE(std::search(file.begin(), file.end(), data.begin(), data.end()), file.end());
        const std::string ppm = run_tool({"pdftoppm", "-r", "72", "-f", "3", "-l", "3", path}).out;
        // The picture's red rises from none at its left edge to full at its right.
        EXPECT_LT(ppm_pixel(ppm, 12, 20)[0], 60);
        // Print column 107 falls on picture column 94, where red is 94 * 255 / 97 = 247; print
        // column 12 falls on picture column 2, where it is 5. The wide bounds leave room for
        // smoothing in the print.
        EXPECT_GT(ppm_pixel(ppm, 107, 20)[0], 200);
    }
}

}
