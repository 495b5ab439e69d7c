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

#include <array>
#include <cstdlib>
#include <map>

using namespace pdf_export_fixtures;
namespace samples = calvera::render::samples;

namespace {

// One entry of `pdfimages -list`: a use of an image or of its soft mask on a page.
struct ListedImage {
    int page = 0;
    std::string type;  // "image" or "smask"
    int width = 0;
    int height = 0;
    std::string encoding;  // "jpeg" for DCT data, "image" for pixels
    std::string object;
};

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
        if (n < 2 || f.size() < 12)
            continue;
        out.push_back({std::stoi(f[0]), f[2], std::stoi(f[3]), std::stoi(f[4]), f[8], f[10]});
    }
    return out;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

paint::Picture picture_at(std::string media, float y)
{
    paint::Picture p;
    p.media = std::move(media);
    p.frame = {72, y, 120, 60};
    return p;
}

TEST_F(PdfFiles, PicturesAreEmbeddedOnceAndBrokenOnesLeaveTheGreyBox)
{
    doc::Document doc;
    // A 2 x 1 24-bit BMP: red, then blue.
    const std::vector<std::uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                           1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x13, 0x0b, 0, 0, 0x13,
                                           0x0b, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0};
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/logo.bmp", base::make_bytes(bmp));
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
        if (n < 2 || line.empty())
            continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;)
            f.push_back(x);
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
    ASSERT_EQ(images.size(), 6U);
    struct Want {
        std::string type;
        int width;
        int height;
        std::string encoding;
    };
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
    run_tool({"pdfimages", "-j", "-f", "1", "-l", "1", path, (dir / "img").string()});
    EXPECT_EQ(read_file(dir / "img-000.jpg"), jpeg);
    std::filesystem::remove_all(dir);
}

// The colour of the pixel at (x, y) of a PPM that `pdftoppm` printed.
std::array<int, 3> ppm_pixel(const std::string& ppm, int x, int y)
{
    std::istringstream head(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    head >> magic >> w >> h >> max;
    if (magic != "P6" || x >= w || y >= h)
        return {-1, -1, -1};
    const std::size_t at = ppm.size() - std::size_t(w) * h * 3 + (std::size_t(y) * w + x) * 3;
    return {std::uint8_t(ppm[at]), std::uint8_t(ppm[at + 1]), std::uint8_t(ppm[at + 2])};
}

bool near(std::array<int, 3> got, std::array<int, 3> want)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(got[i] - want[i]) > 24)
            return false;
    }
    return true;
}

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
    render::clear_picture_cache();
    PdfOptions options;
    options.writers = 1;
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_TRUE(out->warnings.empty());
    // The writer keeps its pictures out of the process's cache, which a long file would fill.
    EXPECT_EQ(render::picture_cache_stats().entries, 0U);
    const auto path = keep(out->bytes, "picture-again.pdf");
    std::map<int, std::vector<ListedImage>> by_width;
    for (const ListedImage& image : listed_images(path))
        by_width[image.width].push_back(image);
    for (const int width : {4, 40}) {
        SCOPED_TRACE(width);
        const auto& uses = by_width[width];
        ASSERT_EQ(uses.size(), 2U);
        EXPECT_EQ(uses[0].page, 1);
        EXPECT_EQ(uses[1].page, 3);
        EXPECT_EQ(uses[0].object, uses[1].object);
        EXPECT_EQ(uses[1].encoding, width == 40 ? "jpeg" : "image");
    }
    // Page 3 shows both pictures: red on the left of each, blue on the right.
    const std::string ppm = run_tool({"pdftoppm", "-r", "72", "-f", "3", "-l", "3", path}).out;
    EXPECT_TRUE(near(ppm_pixel(ppm, 102, 102), {255, 0, 0}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 162, 102), {0, 0, 255}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 102, 180), {255, 0, 0}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 162, 180), {0, 0, 255}));
    // The JPEG's own bytes, however many times its surface was made.
    const std::filesystem::path dir = std::filesystem::path(path).parent_path() / "picture-again-out";
    std::filesystem::create_directories(dir);
    run_tool({"pdfimages", "-j", "-f", "3", "-l", "3", path, (dir / "img").string()});
    EXPECT_EQ(read_file(dir / "img-001.jpg"), jpeg);
    std::filesystem::remove_all(dir);
}

cairo_status_t append_to(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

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
        EXPECT_FALSE(render::paint_raster_picture(cr, broken, "broken", {10, 50, 40, 20}, {}, {}, &pictures));
        EXPECT_TRUE(render::paint_raster_picture(cr, photo, "photo", {10, 90, 40, 20}, {}, {}, &pictures));
        cairo_show_page(cr);
        pictures.trim(budget);
        EXPECT_EQ(pictures.held_bytes(), budget ? 4U * 4 * 2 + 40 * 4 * 20 : 0U);
    }
    // The broken bytes are tried once and the logo decoded for pages 1 and 3; the JPEG goes into
    // the file as it is and is never decoded.
    EXPECT_EQ(pictures.decodes(), 3U);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    const auto path = keep(file, "picture-surfaces.pdf");
    std::map<int, std::set<std::string>> objects;
    for (const ListedImage& image : listed_images(path)) {
        objects[image.width].insert(image.object);
        EXPECT_EQ(image.encoding, image.width == 40 ? "jpeg" : "image");
    }
    EXPECT_EQ(objects[4].size(), 1U);
    EXPECT_EQ(objects[40].size(), 1U);
    // The JPEG's pixels on the page, though its surface held none.
    const std::string ppm = run_tool({"pdftoppm", "-r", "72", "-f", "3", "-l", "3", path}).out;
    EXPECT_TRUE(near(ppm_pixel(ppm, 15, 100), {255, 0, 0}));
    EXPECT_TRUE(near(ppm_pixel(ppm, 45, 100), {0, 0, 255}));
}

}

namespace {

// Pixels that no one predictor suits everywhere: a gradient, a stretch of noise and flat bands.
samples::Rgba mixed_picture(std::uint32_t width, std::uint32_t height)
{
    samples::Rgba out{width, height, {}};
    std::uint32_t seed = 12345;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245 + 12345;
            const auto noise = std::uint8_t(seed >> 24);
            const bool noisy = y >= height / 3 && y < height * 2 / 3;
            out.pixels.insert(out.pixels.end(), {std::uint8_t(x * 255 / width), noisy ? noise : std::uint8_t(y * 7),
                                                 std::uint8_t(x < width / 2 ? 40 : 200), 255});
        }
    }
    return out;
}

std::vector<std::uint8_t> channels(const std::vector<std::uint8_t>& rgba, int channel_count)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.insert(out.end(), rgba.begin() + std::ptrdiff_t(i), rgba.begin() + std::ptrdiff_t(i) + channel_count);
    return out;
}

TEST_F(PdfFiles, PicturesArePackedAsFilteredRowsAndComeBackPixelForPixel)
{
    doc::Document doc;
    const samples::Rgba mixed = mixed_picture(97, 60);
    // Pure red and blue keep their values through premultiplying; the alpha rises to the right and
    // down, so that no row repeats another.
    samples::Rgba clear = samples::halves(64, 20);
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
        const std::string_view text(reinterpret_cast<const char*>(out->bytes.data()), out->bytes.size());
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
            const auto pixels = channels(got->rgba, w.channels);
            if (w.channels == 1)
                EXPECT_EQ(pixels, mask);
            else
                EXPECT_EQ(pixels, w.pixels);
        }
        std::filesystem::remove_all(dir);
    }
}

}

namespace {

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
    for (const base::Bytes* picture : {&first, static_cast<const base::Bytes*>(nullptr), &second}) {
        if (picture) {
            EXPECT_TRUE(render::paint_raster_picture(cr, *picture, "p", {10, 10, 100, 60}, {}, {}, &pictures));
        }
        cairo_rectangle(cr, 20, 200, 50, 20);
        cairo_fill(cr);
        cairo_show_page(cr);
        repacker.pack_written(file);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    repacker.pack_written(file);
    ASSERT_TRUE(repacker.finish(file));

    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    std::size_t packed = 0;
    for (auto at = text.find("/Predictor 15"); at != std::string_view::npos; at = text.find("/Predictor 15", at + 1))
        ++packed;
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
