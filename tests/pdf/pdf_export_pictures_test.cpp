#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

using namespace pdf_export_fixtures;

namespace {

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
