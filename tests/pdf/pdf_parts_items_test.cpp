/*
 * Checks that pages given as draw lists come out complete and in order when several writers share
 * them. Each page carries its own text and its own width, so a swapped page shows up in both.
 */
#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pdf_export_fixtures;

namespace {

TEST_F(PdfFiles, PagesOfDrawListsDrawnInPartsKeepTheirOrderAndText)
{
    doc::Document doc;
    std::vector<ItemsPage> pages;
    for (int i = 0; i < 7; ++i) {
        ItemsPage page;
        page.width = 400 + 10 * i;
        page.items.emplace_back(shaped_run(latin(), "page " + std::to_string(i + 1), 72, 100, 12, HB_DIRECTION_LTR));
        pages.push_back(std::move(page));
    }
    PdfOptions options;
    // Seven pages do not divide evenly among three writers.
    options.writers = 3;
    auto out = write_pdf_items(doc, pages, options);
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "items-parts.pdf");
    expect_sound(path);
    const auto sizes = run_tool({"pdfinfo", "-f", "1", "-l", "7", path}).out;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(text_of(path, i + 1), "page " + std::to_string(i + 1));
        // The spacing copies pdfinfo's padded columns and fits one-digit page numbers only.
        const std::string size = "Page    " + std::to_string(i + 1) + " size:  " + std::to_string(400 + 10 * i) + " x 792 pts";
        EXPECT_NE(sizes.find(size), std::string::npos) << size << "\n" << sizes;
    }
}

}
