/*
 * Checks the exporter's edges: page selections that leave nothing valid to write, the parsing of
 * keywords and dates, and a save that cannot succeed.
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
    // Selections count from 0 and messages from 1, so index 3, one past the last of three pages,
    // is reported as page 4.
    options.pages = std::vector<std::uint32_t>{3};
    auto bad = write_pdf_items(doc, three, options);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), PdfErrorKind::InvalidPage);
    EXPECT_EQ(bad.error().message(), "page 4 does not exist");

    // A selection that is set but empty picks no pages, and gives the same message as an empty
    // layout.
    options.pages = std::vector<std::uint32_t>{};
    EXPECT_EQ(write_pdf_items(doc, three, options).error().message(), "the document has no pages to export");
    EXPECT_EQ(write_pdf(doc, layout::DocLayout{}, PdfOptions{}).error().message(),
              "the document has no pages to export");
    EXPECT_EQ(PdfError::failed("out of memory").message(), "PDF writing failed: out of memory");
}

TEST(PdfExport, KeywordsAndCreationDates)
{
    EXPECT_EQ(pdf_keywords("a, b;;c,  "), (std::vector<std::string>{"a", "b", "c"}));
    // The trailing Z is dropped and day 30 is accepted for February, while month 13 below gives
    // nullopt.
    EXPECT_EQ(pdf_creation_date("2024-02-30T10:00:00Z"), "2024-02-30T10:00:00");
    EXPECT_EQ(pdf_creation_date("2024-05-06"), "2024-05-06T00:00:00");
    EXPECT_EQ(pdf_creation_date("2024-13-01"), std::nullopt);
    EXPECT_EQ(pdf_creation_date("24"), std::nullopt);
}

TEST(PdfExport, AFailedSaveLeavesNoFile)
{
    // This folder is not created here, so the save has nowhere to write.
    const auto folder = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-missing-folder");
    const auto dest = (folder / "out.pdf").string();
    auto saved = save_pdf(dest, {'%', 'P', 'D', 'F'});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind(), PdfErrorKind::Failed);
    EXPECT_FALSE(std::filesystem::exists(dest));
}

}
