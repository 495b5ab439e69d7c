// Every word-processing package of the shared corpus is laid out: no crash, at least one page, and
// the page-count retries stay within their bound. The corpus sits beside the checkout and may be
// missing from a user's clone; the test then skips.

#include "docx/read/read_docx.h"
#include "layout/page_driver.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxBlocks = 400;

// Page counts of the corpus documents with tables or notes (all under kMaxBlocks blocks) as
// LibreOffice gives them, read once from its PDF export with `pdfinfo`. Where this layout does not
// reach the figure yet, `observed` holds what it gives, so that an improvement or a regression shows.
struct MeasuredPages {
    std::string_view file;
    std::size_t pages;
    std::size_t observed = 0;  // 0: the figure is met
};

constexpr MeasuredPages kMeasuredPages[] = {
    {"aspose__Rotated_cell_text.docx", 1},
    {"aspose__Table_with_merged_cells.docx", 1},
    {"aspose__Table_wrapped_by_text.docx", 1},
    {"docx4j__Eastern_Arabic_numbering.docx", 3},
    {"docx4j__tables.docx", 3},
    // LibreOffice gives the endnotes at the document end a page of their own; they follow the text here.
    {"mammoth__endnotes.docx", 2, 1},
    {"mammoth__footnotes.docx", 1},
    {"oxpt__HC031-Complicated-Document.docx", 10, 9},
    // Set in Times New Roman, now measured in its metric twin as LibreOffice measures it; the
    // page it still lacks is not the font's.
    {"poi__bib-chernigovka.netdo.ru_download_docs_17459.docx", 15, 14},
    {"poi__stress011.docx", 41, 37},
    {"pydocx__tbl-cell-access.docx", 1},
    {"tika__017097.docx", 17, 18},
    {"tika__testWORD_endnote_table.docx", 22, 21},
};

std::vector<fs::path> corpus_files()
{
    const fs::path dir = fs::path(CALVERA_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
    std::vector<fs::path> out;
    std::error_code error;
    if (!fs::is_directory(dir, error))
        return out;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".docx")
            out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(CorpusLayout, EveryPackageLaysOut)
{
    const auto files = corpus_files();
    if (files.empty())
        GTEST_SKIP() << "the shared corpus is not beside the checkout; real documents are not laid out";
    int laid_out = 0;
    std::size_t compared = 0;
    std::string counts;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto document = docx::read_docx(bytes);
        if (!document)
            continue;  // refused packages (encrypted, damaged) are the reader's tests' concern
        SCOPED_TRACE(path.filename().string());
        // The long documents are cut to their opening blocks, which hold what is special about them,
        // so that the sanitised run stays short.
        if (document->body.size() > kMaxBlocks)
            document->body.resize(kMaxBlocks);
        int runs = 0;
        const PageRun counting = [&](const PageRunInput& input) {
            ++runs;
            return layout_pages(input);
        };
        LayoutContext context;
        DocLayout layout;
        run_layout_passes(layout, *document, context, print_layout_options(NumeralMode::Arabic), counting);
        EXPECT_GE(layout.pages.size(), 1U);
        EXPECT_LE(runs, kMaxPageCountRetries + kMaxFootnotePasses);
        ++laid_out;
        for (const auto& measured : kMeasuredPages) {
            if (measured.file != path.filename().string())
                continue;
            const std::size_t expected = measured.observed ? measured.observed : measured.pages;
            EXPECT_EQ(layout.pages.size(), expected) << "LibreOffice gives " << measured.pages;
            ++compared;
        }
        counts += path.filename().string() + " " + std::to_string(layout.pages.size()) + "\n";
    }
    RecordProperty("pages", counts);
    std::printf("%s", counts.c_str());
    EXPECT_GT(laid_out, 0);
    EXPECT_EQ(compared, std::size(kMeasuredPages)) << "a measured document is missing or no longer opens";
}

}
}
