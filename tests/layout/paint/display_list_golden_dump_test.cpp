/*
 * Compares the text dump of a laid-out two-page document with a stored file, byte for byte. An
 * environment variable switches the test to writing that file instead.
 */
#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"
#include "display_list_golden_fixtures.h"
#include "test_paths.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;
using namespace display_list_golden_fixtures;

TEST(DisplayList, GoldenDumpOfTwoPages)
{
    // Another face would give other glyphs and widths, so the comparison makes no sense without
    // this one.
    if (!fonts::family_installed(kArabic))
        GTEST_SKIP() << kArabic << " is not installed (scripts/setup installs it)";
    const GoldenLayout g = golden_layout();
    ASSERT_EQ(g.layout.pages.size(), 2U);
    std::string dump = golden_dump(g);
    std::string path = std::string(CALVERA_SOURCE_DIR) + "/tests/layout/paint/golden/two_pages.txt";
    // Writing ends in a skip, so an updating run does not count as a passed comparison.
    if (base::env::is_set("CALVERA_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << dump;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path << "; run with CALVERA_UPDATE_GOLDEN=1 to write it";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dump, expected.str());
}

}
}
