// Real documents of the shared corpus laid out with automatic hyphenation turned on, against the
// page counts LibreOffice gives for the same packages with the setting turned on in their
// settings part (read once from its PDF export with `pdfinfo`). No document of the corpus turns it
// on itself, so the setting is set here after reading.

#include "docx/read/read_docx.h"
#include "layout/page_driver.h"
#include "proof/hyphen/hyphenator.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace calvera::layout {
namespace {

namespace fs = std::filesystem;

struct MeasuredPages {
    std::string_view file;
    std::size_t pages;
};

constexpr MeasuredPages kHyphenatedPages[] = {
    {"oxpt__HC031-Complicated-Document.docx", 10},
    {"poi__bib-chernigovka.netdo.ru_download_docs_17459.docx", 15},
    {"tika__017097.docx", 17},
    {"tika__testWORD_endnote_table.docx", 22},
};

std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

TEST(CorpusHyphenation, PagesStayWithinOneOfLibreOffice)
{
    const fs::path dir = fs::path(CALVERA_SOURCE_DIR) / ".." / "shared" / "corpus" / "docx";
    std::error_code error;
    if (!fs::is_directory(dir, error))
        GTEST_SKIP() << "the shared corpus is not beside the checkout";
    if (!proof::hyphen::language_patterns(proof::hyphen::HyphenLang::English))
        GTEST_SKIP() << "the hyphenation patterns are not installed (scripts/setup installs them)";
    for (const auto& measured : kHyphenatedPages) {
        SCOPED_TRACE(measured.file);
        std::ifstream in(dir / measured.file, std::ios::binary);
        ASSERT_TRUE(in) << "the measured document is missing from the corpus";
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        auto document = docx::read_docx(bytes);
        ASSERT_TRUE(document) << document.error().message();

        auto lay_out = [&](bool hyphenate) {
            document->settings.make_mut().autoHyphenation = hyphenate;
            LayoutContext context;
            DocLayout layout;
            run_layout_passes(layout, *document, context, print_layout_options(NumeralMode::Arabic), layout_pages);
            return layout.pages.size();
        };
        const std::size_t plain = lay_out(false);
        const std::size_t hyphenated = lay_out(true);
        EXPECT_LE(distance(hyphenated, measured.pages), 1u) << "LibreOffice gives " << measured.pages;
        // A line may end later with hyphens than without, never earlier, so no page is added.
        EXPECT_LE(hyphenated, plain);
    }
}

}
}
