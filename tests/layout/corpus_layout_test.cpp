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
// export (`pdfinfo`), and the boxes of the floats it draws on page 1, read once from that PDF (x and
// y from the page's top-left corner): pictures from the image operators, shapes and text boxes from
// the extent of their painted outline, floating tables from the extent of their cell borders.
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
        // The smiley shape.
        {"aspose__Colored_pages.docx", 6, {{95.95F, 437.75F, 186.8F, 153.8F}}},
        // The second picture stands in the header.
        {"oxsdk__bookmark.docx", 31, {{22.9F, 675.0F, 568.1F, 98.0F}, {512.8F, 25.1F, 72.0F, 14.8F}}},
        {"oxpt__HC031-Complicated-Document.docx", 10, {}},
        {"poi__bib-chernigovka.netdo.ru_download_docs_17459.docx", 15, {}},
        {"oxpt__RP051-Arabic.docx", 7, {}},
        {"aspose__DrawingML_shape_effects.docx", 1, {}},
        // Four of the text boxes holding equations.
        {"aspose__Math_shapes.docx",
         1,
         {{97.3F, 128.8F, 71.95F, 28.75F},
          {287.8F, 131.9F, 71.95F, 28.75F},
          {254.2F, 216.8F, 71.95F, 23.15F},
          {442.6F, 220.9F, 71.95F, 28.75F}}},
        // A table floating at the centre of the margins, 1124 twips below its paragraph.
        {"aspose__Table_wrapped_by_text.docx", 1, {{205.3F, 165.45F, 201.5F, 103.5F}}},
    };
    return list;
}

// The boxes of page 1's floats: pictures, object frames, and each table's extent over its cells.
std::vector<Rect> float_boxes_of(const LayoutPage& page)
{
    std::vector<Rect> out;
    std::vector<std::pair<doc::BlockPath, Rect>> tables;
    for (const std::vector<PageItem>* items : {&page.body, &page.header, &page.footer}) {
        for (const auto& item : *items) {
            if (const auto* box = item.get_if<PictureBox>())
                out.push_back(box->rect);
            else if (const auto* frame = item.get_if<ObjectFrame>())
                out.push_back(frame->rect);
            else if (const auto* cell = item.get_if<CellBox>(); cell && cell->path.size() >= 3) {
                // A cell's path ends in its row and cell; the rest names its table.
                const doc::BlockPath table(cell->path.begin(), cell->path.end() - 2);
                auto found = std::find_if(tables.begin(), tables.end(),
                                          [&](const auto& t) { return t.first == table; });
                if (found == tables.end()) {
                    tables.emplace_back(table, cell->rect);
                    continue;
                }
                Rect& r = found->second;
                const float right = std::max(r.x + r.w, cell->rect.x + cell->rect.w);
                const float bottom = std::max(r.y + r.h, cell->rect.y + cell->rect.h);
                r.x = std::min(r.x, cell->rect.x);
                r.y = std::min(r.y, cell->rect.y);
                r.w = right - r.x;
                r.h = bottom - r.y;
            }
        }
    }
    for (const auto& table : tables)
        out.push_back(table.second);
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
        const auto drawn = float_boxes_of(layout.pages[0]);
        for (const auto& want : measured.page_one) {
            const auto off = [&](const Rect& box) {
                return std::max({std::fabs(box.x - want.x), std::fabs(box.y - want.y), std::fabs(box.w - want.w),
                                 std::fabs(box.h - want.h)});
            };
            const auto nearest = std::min_element(drawn.begin(), drawn.end(),
                                                  [&](const Rect& a, const Rect& b) { return off(a) < off(b); });
            ASSERT_NE(nearest, drawn.end()) << "no floats on page 1";
            EXPECT_LE(off(*nearest), 2) << "no float within 2 pt of " << want.x << ", " << want.y << " (" << want.w
                                        << " x " << want.h << "); nearest " << nearest->x << ", " << nearest->y
                                        << " (" << nearest->w << " x " << nearest->h << ")";
        }
    }
    EXPECT_EQ(compared, measured_floats().size()) << "a measured document is missing";
}

}
}
