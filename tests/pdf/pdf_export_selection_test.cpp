/*
 * Exports part of a small document in a changed order, then reads the saved file back with outside
 * tools to check its text, information entries and page count.
 */
#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

using namespace pdf_export_fixtures;

namespace {

TEST_F(PdfFiles, SelectionOrdersPagesAndMetadataIsWritten)
{
    doc::Document doc;
    doc.core.make_mut().title = "Quarterly report";
    doc.core.make_mut().creator = "Amina Haddad";
    std::vector<ItemsPage> pages;
    for (std::string_view word : {"first", "second", "third"}) {
        ItemsPage page;
        page.items.emplace_back(shaped_run(latin(), word, 72, 100, 12, HB_DIRECTION_LTR));
        paint::Rect r;
        r.x = 72;
        r.y = 120;
        r.w = 100;
        r.h = 2;
        page.items.emplace_back(r);
        pages.push_back(std::move(page));
    }
    PdfOptions options;
    // Indices count from 0 and their order is the output order: 2, 0 puts "third" before "first"
    // and drops "second", leaving two pages.
    options.pages = std::vector<std::uint32_t>{2, 0};
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "selection.pdf");
    expect_sound(path);
    // Here pages count from 1, in the written file's order.
    EXPECT_EQ(text_of(path, 1), "third");
    EXPECT_EQ(text_of(path, 2), "first");
    auto info = run_tool({"pdfinfo", path});
    // The padding is part of the match, as pdfinfo aligns its values in a column.
    EXPECT_NE(info.out.find("Title:           Quarterly report"), std::string::npos) << info.out;
    // The document's creator comes out as the PDF's Author.
    EXPECT_NE(info.out.find("Author:          Amina Haddad"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Producer:        Norvel Calvera"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Pages:           2"), std::string::npos) << info.out;
}

}
