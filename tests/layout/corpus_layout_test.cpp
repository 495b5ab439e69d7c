// Every word-processing package of the shared corpus is laid out: no crash, at least one page, and
// the page-count retries stay within their bound. The corpus sits beside the checkout and may be
// missing from a user's clone; the test then skips.

#include "docx/read_docx.h"
#include "layout/page_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxBlocks = 400;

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
        counts += path.filename().string() + " " + std::to_string(layout.pages.size()) + "\n";
    }
    RecordProperty("pages", counts);
    std::printf("%s", counts.c_str());
    EXPECT_GT(laid_out, 0);
}

}
}
