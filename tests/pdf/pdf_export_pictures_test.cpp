#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include "../render/picture_samples.h"
#include "render/picture.h"

#include <gtest/gtest.h>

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

TEST_F(PdfFiles, APictureIsDecodedOncePerFileEvenWhenThePictureCacheEmpties)
{
    doc::Document doc;
    auto& media = doc.media.make_mut();
    media.insert_or_assign("media/logo.bmp", base::make_bytes(samples::bmp_of(samples::halves(4, 2))));
    // Page 1 shows the logo and then more distinct pictures than the decoded-picture cache holds,
    // so the cache has let go of the logo by the time page 2 shows it again.
    std::vector<ItemsPage> pages(2);
    pages[0].items.push_back(picture_at("media/logo.bmp", 72));
    for (int i = 0; i < 300; ++i) {
        const std::string name = "media/dot" + std::to_string(i) + ".bmp";
        samples::Rgba dot = samples::halves(2, 1);
        dot.pixels[1] = std::uint8_t(i);
        media.insert_or_assign(name, base::make_bytes(samples::bmp_of(dot)));
        paint::Picture p = picture_at(name, 200);
        p.frame = {float(i % 30) * 10, 200 + float(i / 30) * 10, 8, 8};
        pages[0].items.push_back(p);
    }
    pages[1].items.push_back(picture_at("media/logo.bmp", 72));
    render::clear_picture_cache();
    const auto before = render::picture_cache_stats().decodes;
    PdfOptions options;
    options.writers = 1;
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    EXPECT_EQ(render::picture_cache_stats().decodes - before, 301U);
    const auto path = keep(out->bytes, "picture-once.pdf");
    std::set<std::string> logo_objects;
    for (const ListedImage& image : listed_images(path)) {
        if (image.width == 4)
            logo_objects.insert(image.object);
    }
    EXPECT_EQ(logo_objects.size(), 1U);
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
