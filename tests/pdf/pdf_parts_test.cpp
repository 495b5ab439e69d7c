// Pages drawn by several writers side by side and joined must make the file one writer makes:
// the same pages, text, outline, structure tree and link annotations.

#include "pdf/pdf_export.h"

#include "doc/construct.h"
#include "json/value.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

#include "pdf_export_fixtures.h"
#include "pdf_parts_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace pdf_export_fixtures;
using namespace pdf_parts_fixtures;

namespace {

TEST_F(PdfFiles, PagesDrawnInPartsMakeTheFileOneWriterMakes)
{
    struct Case {
        std::string name;
        std::optional<std::vector<std::uint32_t>> pages;
        bool tagged = true;
        bool bookmark = false;
        bool joined = true;
    };
    const std::vector<Case> cases = {
        {"all", std::nullopt},
        // The writer's untagged file lists objects it never writes, which the direct passes leave
        // to the general one: one writer draws it whatever the option asks.
        {"untagged", std::nullopt, false, false, false},
        // Repeated and reordered pages: the outline follows the first output page of each heading.
        {"selection", std::vector<std::uint32_t>{5, 0, 1, 1, 7, 2, 3}},
        // So does a document with named destinations: the writer resolves links to them in its own file.
        {"bookmark", std::nullopt, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const doc::Document document = long_document(c.bookmark);
        layout::LayoutContext context;
        layout::DocLayout laid_out;
        layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
        ASSERT_GE(laid_out.pages.size(), 8U);
        PdfOptions options;
        options.pages = c.pages;
        options.tagged = c.tagged;
        options.writers = 1;
        auto one = write_pdf(document, laid_out, options);
        ASSERT_TRUE(one) << one.error().message();
        const Seen want = seen(keep(one->bytes, c.name + "-one.pdf"));
        ASSERT_FALSE(want.outline.empty());
        ASSERT_FALSE(want.links.empty());
        for (const std::uint8_t writers : {2, 3, 4}) {
            SCOPED_TRACE(int(writers));
            options.writers = writers;
            auto parts = write_pdf(document, laid_out, options);
            ASSERT_TRUE(parts) << parts.error().message();
            EXPECT_EQ(parts->warnings, one->warnings);
            const std::string path = keep(parts->bytes, c.name + "-" + std::to_string(writers) + ".pdf");
            expect_sound(path);
            const Seen got = seen(path);
            EXPECT_EQ(got.pages, want.pages);
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.page_texts, want.page_texts);
            EXPECT_EQ(got.outline, want.outline);
            EXPECT_EQ(got.structure, want.structure);
            EXPECT_EQ(got.links, want.links);
            // Each writer embeds subsets of its own: the file was joined, not drawn by one writer.
            if (!c.joined)
                EXPECT_EQ(got.fonts, want.fonts);
            else
                EXPECT_GT(got.fonts, want.fonts);
            EXPECT_NE(run_tool({"pdfinfo", path}).out.find("Title:           Joined parts"), std::string::npos);
        }
    }
}

}

namespace {

// Pages written as the layout finishes them, by writers taking them in turns, must make the file a
// whole layout written by one writer makes; where streaming cannot resolve what the file needs, it
// declines and writes nothing.
TEST_F(PdfFiles, PagesWrittenAsTheyAreLaidOutMakeTheFileOfAWholeLayout)
{
    const layout::LayoutOptions layout_options = layout::print_layout_options(layout::NumeralMode::Arabic);
    const doc::Document document = long_document();
    layout::DocLayout laid_out;
    {
        layout::LayoutContext context;
        layout::layout_document(laid_out, document, context, layout_options);
    }
    ASSERT_GE(laid_out.pages.size(), 8U);
    PdfOptions options;
    options.writers = 1;
    auto one = write_pdf(document, laid_out, options);
    ASSERT_TRUE(one) << one.error().message();
    const Seen want = seen(keep(one->bytes, "whole-one.pdf"));
    for (const std::uint8_t writers : {1, 2, 3}) {
        SCOPED_TRACE(int(writers));
        options.writers = writers;
        layout::LayoutContext context;
        auto streamed = stream_pdf(document, context, layout_options, options);
        ASSERT_TRUE(streamed.has_value());
        ASSERT_TRUE(*streamed) << streamed->error().message();
        EXPECT_EQ((*streamed)->warnings, one->warnings);
        const std::string path = keep((*streamed)->bytes, "streamed-" + std::to_string(writers) + ".pdf");
        expect_sound(path);
        const Seen got = seen(path);
        EXPECT_EQ(got.pages, want.pages);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.page_texts, want.page_texts);
        EXPECT_EQ(got.outline, want.outline);
        // Writers that took pages in turns give their structure elements back in page order.
        EXPECT_EQ(got.structure, want.structure);
        EXPECT_EQ(got.links, want.links);
    }

    layout::LayoutContext context;
    PdfOptions selected;
    selected.pages = std::vector<std::uint32_t>{0};
    EXPECT_FALSE(stream_pdf(document, context, layout_options, selected).has_value());
    EXPECT_FALSE(stream_pdf(long_document(true), context, layout_options, PdfOptions{}).has_value())
        << "links to bookmarks need every bookmark's place first";
}

}
