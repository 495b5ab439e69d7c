// Every word-processing package of the shared corpus is laid out: no crash, at least one page, and
// the page-count retries stay within their bound. The corpus sits beside the checkout and may be
// missing from a user's clone; the test then skips.

#include "docx/read/read_docx.h"
#include "layout/page_driver.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// The corpus documents with floating objects, whole, against LibreOffice: page counts from its PDF
// export (`pdfinfo`), and the boxes of the pictures it draws on page 1, read once from the image
// operators of that PDF (x and y from the page's top-left corner).
struct FloatBox {
    float x;
    float y;
    float w;
    float h;
};

struct MeasuredFloats {
    std::string_view file;
    std::size_t pages;
    std::vector<FloatBox> page_one;
};

const std::vector<MeasuredFloats>& measured_floats()
{
    static const std::vector<MeasuredFloats> list = {
        {"oxsdk__632399964516872542_1.docx", 46, {{387.0F, 63.0F, 126.0F, 94.5F}, {72.0F, 72.0F, 81.0F, 99.0F}}},
        {"pandoc__image_vml.docx", 1, {{232.6F, 151.5F, 126.2F, 187.4F}}},
        {"aspose__Colored_pages.docx", 6, {}},
        // The second picture stands in the header.
        {"oxsdk__bookmark.docx", 31, {{22.9F, 675.0F, 568.1F, 98.0F}, {512.8F, 25.1F, 72.0F, 14.8F}}},
        {"oxpt__HC031-Complicated-Document.docx", 10, {}},
        {"poi__bib-chernigovka.netdo.ru_download_docs_17459.docx", 15, {}},
        {"oxpt__RP051-Arabic.docx", 7, {}},
        {"aspose__DrawingML_shape_effects.docx", 1, {}},
        {"aspose__Math_shapes.docx", 1, {}},
    };
    return list;
}

std::vector<PictureBox> pictures_of(const LayoutPage& page)
{
    std::vector<PictureBox> out;
    for (const std::vector<PageItem>* items : {&page.body, &page.header, &page.footer}) {
        for (const auto& item : *items) {
            if (const auto* box = item.get_if<PictureBox>())
                out.push_back(*box);
        }
    }
    return out;
}

TEST(CorpusLayout, FloatsLandWhereLibreOfficePutsThem)
{
    const auto files = corpus_files();
    if (files.empty())
        GTEST_SKIP() << "the shared corpus is not beside the checkout; real documents are not laid out";
    std::size_t compared = 0;
    for (const auto& measured : measured_floats()) {
        const auto path = std::find_if(files.begin(), files.end(),
                                       [&](const fs::path& p) { return p.filename().string() == measured.file; });
        if (path == files.end())
            continue;
        SCOPED_TRACE(std::string(measured.file));
        std::ifstream in(*path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto document = docx::read_docx(bytes);
        ASSERT_TRUE(document) << document.error().message();
        LayoutContext context;
        DocLayout layout;
        run_layout_passes(layout, *document, context, print_layout_options(NumeralMode::Arabic), layout_pages);
        ++compared;
        const auto pages = static_cast<long>(layout.pages.size());
        EXPECT_LE(std::labs(pages - static_cast<long>(measured.pages)), 1) << "LibreOffice gives " << measured.pages;
        if (measured.page_one.empty())
            continue;
        ASSERT_FALSE(layout.pages.empty());
        const auto drawn = pictures_of(layout.pages[0]);
        for (const auto& want : measured.page_one) {
            const bool found = std::any_of(drawn.begin(), drawn.end(), [&](const PictureBox& box) {
                return std::fabs(box.rect.x - want.x) <= 2 && std::fabs(box.rect.y - want.y) <= 2 &&
                       std::fabs(box.rect.w - want.w) <= 2 && std::fabs(box.rect.h - want.h) <= 2;
            });
            EXPECT_TRUE(found) << "no picture within 2 pt of " << want.x << ", " << want.y << " (" << want.w << " x "
                               << want.h << ")";
        }
    }
    EXPECT_EQ(compared, measured_floats().size()) << "a measured document is missing";
}

}
}
