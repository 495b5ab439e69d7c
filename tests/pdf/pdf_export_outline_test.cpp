/*
 * Exports a small document of two headings around a body paragraph and checks with qpdf and
 * pdfinfo that the headings alone become outline entries and that the file is tagged. The layout
 * is made by hand, so its line runs must name blocks by their place in the document body. The
 * headings sit on different pages, which lets the test see where an entry leads.
 */
#include "pdf/pdf_export.h"

#include "pdf_export_fixtures.h"

#include <gtest/gtest.h>

using namespace pdf_export_fixtures;

namespace {

TEST_F(PdfFiles, HeadingsMakeTheOutlineAndTagsTheStructure)
{
    using namespace calvera::layout;
    doc::Document doc;
    const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> paras = {
        {"Introduction", 0}, {"Body text here", std::nullopt}, {"Details", 1}};
    for (const auto& [text, level] : paras) {
        doc::Paragraph p;
        {
            // The inner scope ends the edit before the paragraph is moved into its block.
            auto edit = p.edit();
            edit.text() = text;
            edit.props().outlineLevel = level;
        }
        doc.body.push_back(doc::share_block(doc::Block(std::move(p))));
    }
    DocLayout layout;
    for (std::size_t page = 0; page < 2; ++page) {
        LayoutPage lp;
        lp.width = 612;
        lp.height = 792;
        layout.pages.push_back(lp);
    }
    // `block` indexes both the document body and `paras`, which hold the paragraphs in the same
    // order.
    auto run = [&](std::uint64_t block, float y) {
        LineRun r;
        r.path = {std::uint32_t(block)};
        r.origin = {72, y};
        const std::string& text = paras[block].first;
        r.para = paint::fixture::synthetic_para(text, {{text.size(), paint::fixture::plain_style()}});
        r.first_line = 0;
        r.end_line = 1;
        return r;
    };
    layout.pages[0].body = {run(0, 72), run(1, 100)};
    layout.pages[1].body = {run(2, 72)};
    auto out = write_pdf(doc, layout, PdfOptions{});
    ASSERT_TRUE(out) << out.error().message();
    const auto path = keep(out->bytes, "outline.pdf");
    auto check = run_tool({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    auto json = run_tool({"qpdf", "--json", "--json-key=outlines", path});
    EXPECT_NE(json.out.find("\"title\": \"Introduction\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"title\": \"Details\""), std::string::npos) << json.out;
    EXPECT_EQ(json.out.find("Body text"), std::string::npos);
    // Details is on the page of index 1, which qpdf, counting from 1, gives as page 2.
    EXPECT_NE(json.out.find("\"destpageposfrom1\": 2"), std::string::npos) << json.out;
    auto info = run_tool({"pdfinfo", path});
    EXPECT_NE(info.out.find("Tagged:          yes"), std::string::npos) << info.out;
}

}
