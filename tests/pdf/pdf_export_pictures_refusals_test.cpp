/*
 * Covers the exporter's answers to input it cannot use as given: page choices outside the
 * document, an unwritable destination, loosely written keywords and dates, and a picture that does
 * not decode. Refusals come back as error values whose kind and exact text are compared, so a
 * changed wording fails here. The broken picture is the milder case: the export succeeds and
 * carries a warning.
 */
#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

using namespace pdf_export_fixtures;

namespace {

TEST(PdfExport, RefusesMissingPagesWithTheirTexts)
{
    doc::Document doc;
    std::vector<ItemsPage> three(3);
    PdfOptions options;
    // Page choices count from 0 and messages from 1: index 3 is past the three pages, 0 to 2, and
    // is reported as page 4.
    options.pages = std::vector<std::uint32_t>{3};
    auto bad = write_pdf_items(doc, three, options);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), PdfErrorKind::InvalidPage);
    EXPECT_EQ(bad.error().message(), "page 4 does not exist");

    // A choice that is present but empty is refused, though the document has pages.
    options.pages = std::vector<std::uint32_t>{};
    EXPECT_EQ(write_pdf_items(doc, three, options).error().message(), "the document has no pages to export");
    EXPECT_EQ(write_pdf(doc, layout::DocLayout{}, PdfOptions{}).error().message(),
              "the document has no pages to export");
    EXPECT_EQ(PdfError::failed("out of memory").message(), "PDF writing failed: out of memory");
}

TEST(PdfExport, KeywordsAndCreationDates)
{
    // Commas and semicolons both separate. Blanks are trimmed and empty pieces dropped, so the
    // five pieces here give three keywords.
    EXPECT_EQ(pdf_keywords("a, b;;c,  "), (std::vector<std::string>{"a", "b", "c"}));
    // February 30 comes through, so the day is not held against the length of its month, while
    // month 13 is refused. The trailing Z goes, and a bare date gets midnight.
    EXPECT_EQ(pdf_creation_date("2024-02-30T10:00:00Z"), "2024-02-30T10:00:00");
    EXPECT_EQ(pdf_creation_date("2024-05-06"), "2024-05-06T00:00:00");
    EXPECT_EQ(pdf_creation_date("2024-13-01"), std::nullopt);
    EXPECT_EQ(pdf_creation_date("24"), std::nullopt);
}

TEST(PdfExport, AFailedSaveLeavesNoFile)
{
    // The folder is not created, so the save has no place for its file.
    const auto folder = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-missing-folder");
    const auto dest = (folder / "out.pdf").string();
    auto saved = save_pdf(dest, {'%', 'P', 'D', 'F'});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), PdfErrorKind::Failed);
    EXPECT_FALSE(std::filesystem::exists(dest));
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
    // Both pictures are used once per page: the logo must still be one object, and the broken one
    // must warn once, not three times.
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
        // Field 10 is the object number; this check keeps that index in range.
        ASSERT_GE(f.size(), 12U);
        ++uses;
        objects.insert(f[10]);
    }
    EXPECT_EQ(uses, 3);
    EXPECT_EQ(objects.size(), 1U);
    EXPECT_EQ(out->warnings, (std::vector<std::string>{"PDF: picture `media/broken.png` could not be decoded"}));
}

}
