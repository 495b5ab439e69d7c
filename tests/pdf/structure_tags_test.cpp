// A tagged file's body tables are Table, TR and TD elements holding their cells' paragraphs, its
// lists L elements of LI items with their label and body, and its footnotes Note elements, in
// reading order, as `pdfinfo -struct` lists the structure tree.

#include "pdf/pdf_export.h"

#include "doc/construct.h"
#include "docx/read/read_docx.h"
#include "formats/markdown/markdown_reader.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/page_driver.h"

#include "run_tool.h"
#include "test_paths.h"
#include "../support/temp_folder.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <iterator>

namespace calvera {
namespace {

namespace stdfs = std::filesystem;

// The structure tree of the tagged export of a corpus document; empty when the corpus is absent.
std::string tree_of(const std::string& name, bool& tagged)
{
    const stdfs::path file = stdfs::path(CALVERA_CORPUS_DIR) / "docx" / name;
    if (!stdfs::exists(file))
        return {};
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto document = docx::read_docx(bytes);
    EXPECT_TRUE(document);
    if (!document)
        return {};
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, *document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    pdf::PdfOptions options;
    options.tagged = true;
    auto out = pdf::write_pdf(*document, laid_out, options);
    EXPECT_TRUE(out);
    if (!out)
        return {};
    // CTest runs the cases side by side, each in its own process: each writes into a folder of its own.
    const testing_support::TempFolder folder;
    const auto path = folder / ("structure_tags_" + stdfs::path(name).stem().string() + ".pdf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->bytes.data()), std::streamsize(out->bytes.size()));
    tagged = pdf::tools::run_tool({"pdfinfo", path}).out.find("Tagged:          yes") != std::string::npos;
    return pdf::tools::run_tool({"pdfinfo", "-struct", path}).out;
}

// The tagged export of a laid-out document by `writers` writers, as a file of its own for the tools
// to read; empty when the export fails.
std::string tagged_export(const testing_support::TempFolder& folder, const doc::Document& document,
                          const layout::DocLayout& laid_out, std::uint8_t writers, const std::string& name)
{
    pdf::PdfOptions options;
    options.tagged = true;
    options.writers = writers;
    auto out = pdf::write_pdf(document, laid_out, options);
    EXPECT_TRUE(out);
    if (!out)
        return {};
    const auto path = folder / ("structure_tags_" + name + "_" + std::to_string(writers) + ".pdf");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out->bytes.data()), std::streamsize(out->bytes.size()));
    return path;
}

TEST(StructureTags, CellsInRowsInTables)
{
    bool tagged = false;
    const std::string tree = tree_of("docx4j__tables.docx", tagged);
    if (tree.empty())
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    EXPECT_TRUE(tagged);
    // The file opens with a paragraph, then a table of two rows of two cells.
    const std::string first_table = "P (block)\n"
                                    "Table (block)\n"
                                    "  TR\n"
                                    "    TD\n"
                                    "      P (block)\n"
                                    "    TD\n"
                                    "      P (block)\n"
                                    "  TR\n"
                                    "    TD\n"
                                    "      P (block)\n"
                                    "    TD\n"
                                    "      P (block)\n"
                                    "P (block)\n"
                                    "Table (block)\n";
    EXPECT_EQ(tree.substr(0, first_table.size()), first_table) << tree.substr(0, 600);
    // Every cell element holds content: no TD is followed by a row or table of its own level.
    EXPECT_EQ(tree.find("    TD\n    TD"), std::string::npos);
    EXPECT_EQ(tree.find("    TD\n  TR"), std::string::npos);
}

TEST(StructureTags, FootnotesAreNotes)
{
    bool tagged = false;
    const std::string tree = tree_of("mammoth__footnotes.docx", tagged);
    if (tree.empty())
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    EXPECT_TRUE(tagged);
    // The paragraph refers to both notes, which are read right after it, before the empty last one.
    EXPECT_EQ(tree, "P (block)\nNote (inline)\nNote (inline)\nP (block)\n");
}

// A paragraph that runs over several pages is one P element holding its text from every page,
// whether one writer draws the pages or several draw them side by side.
TEST(StructureTags, AParagraphOverSeveralPagesIsOneElement)
{
    std::string long_paragraph;
    for (int i = 0; i < 1500; ++i)
        long_paragraph += "word" + std::to_string(i) + " ";
    long_paragraph += "lastword";
    const doc::Document document = doc::document_from_plain_text("Opening line\n" + long_paragraph + "\nClosing line");
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    ASSERT_GE(laid_out.pages.size(), 3U);
    for (const std::uint8_t writers : {std::uint8_t(1), std::uint8_t(3)}) {
        SCOPED_TRACE(int(writers));
        const testing_support::TempFolder folder;
        const std::string path = tagged_export(folder, document, laid_out, writers, "broken");
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(pdf::tools::run_tool({"qpdf", "--check", path}).status, 0);
        EXPECT_EQ(pdf::tools::run_tool({"pdfinfo", "-struct", path}).out, "P (block)\nP (block)\nP (block)\n");
        const std::string text = pdf::tools::run_tool({"pdfinfo", "-struct-text", path}).out;
        const std::size_t second = text.find("P (block)", 1);
        const std::size_t third = text.find("P (block)", second + 1);
        ASSERT_NE(third, std::string::npos) << text.substr(0, 300);
        const std::string middle = text.substr(second, third - second);
        EXPECT_NE(middle.find("word0 "), std::string::npos);
        EXPECT_NE(middle.find("lastword"), std::string::npos) << "the last page's piece joins the element";
    }
}

// A table and a list that run over pages are one element each, with every row and item; a list
// that starts after a paragraph is a list of its own.
TEST(StructureTags, ATableAndAListOverSeveralPagesAreOneElementEach)
{
    std::string markdown = "Intro\n\n| Name | Count |\n|---|---|\n";
    for (int i = 0; i < 120; ++i)
        markdown += "| row" + std::to_string(i) + " | " + std::to_string(i) + " |\n";
    markdown += "\nMiddle\n\n";
    for (int i = 0; i < 120; ++i)
        markdown += "- item" + std::to_string(i) + "\n";
    markdown += "\nBetween\n\n- other one\n- other two\n";
    const doc::Document document = formats::markdown::read_markdown(markdown);
    layout::LayoutContext context;
    layout::DocLayout laid_out;
    layout::layout_document(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic));
    ASSERT_GE(laid_out.pages.size(), 4U);
    for (const std::uint8_t writers : {std::uint8_t(1), std::uint8_t(3)}) {
        SCOPED_TRACE(int(writers));
        const testing_support::TempFolder folder;
        const std::string path = tagged_export(folder, document, laid_out, writers, "table");
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(pdf::tools::run_tool({"qpdf", "--check", path}).status, 0);
        const std::string tree = pdf::tools::run_tool({"pdfinfo", "-struct", path}).out;
        std::string top;
        std::size_t rows = 0, items = 0;
        for (std::size_t at = 0; at < tree.size();) {
            const std::size_t end = std::min(tree.find('\n', at), tree.size());
            const std::string line = tree.substr(at, end - at);
            if (!line.empty() && line[0] != ' ')
                top += line + "\n";
            rows += line == "  TR";
            items += line == "  LI (block)";
            at = end + 1;
        }
        EXPECT_EQ(top, "P (block)\nTable (block)\nP (block)\nL (block)\nP (block)\nL (block)\n");
        EXPECT_EQ(rows, 121U) << "the heading row and every row under the one table";
        EXPECT_EQ(items, 122U);
    }
}

TEST(StructureTags, ListsOfLabelledItems)
{
    bool tagged = false;
    const std::string tree = tree_of("pandoc__lists_level_override.docx", tagged);
    if (tree.empty())
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    EXPECT_TRUE(tagged);
    const std::string opening = "P (block)\n"
                                "P (block)\n"
                                "L (block)\n"
                                "  LI (block)\n"
                                "    Lbl (block)\n"
                                "    LBody (block)\n"
                                "H3 (block)\n";
    EXPECT_EQ(tree.substr(0, opening.size()), opening) << tree.substr(0, 400);
    // Every item has its label.
    std::size_t items = 0, labels = 0;
    for (std::size_t at = 0; (at = tree.find("LI (block)", at)) != std::string::npos; ++at)
        ++items;
    for (std::size_t at = 0; (at = tree.find("Lbl (block)", at)) != std::string::npos; ++at)
        ++labels;
    EXPECT_GT(items, 3U);
    EXPECT_EQ(labels, items);
}

}
}
