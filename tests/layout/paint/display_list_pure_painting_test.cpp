/*
 * Paints the golden layout's pages twice from unchanged inputs and compares the lists, then dumps
 * the first page without markup to see what goes missing.
 */
#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"
#include "display_list_golden_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;
using namespace display_list_golden_fixtures;

TEST(DisplayList, PaintingIsAPureFunctionOfLayoutAndOptions)
{
    const GoldenLayout g = golden_layout();
    PageDrawOptions options = golden_options();
    options.proofing_marks = true;
    for (const LayoutPage& page : g.layout.pages) {
        DrawList first = page_overlay_items(g.doc, page, options);
        DrawList second = page_overlay_items(g.doc, page, options);
        // Two empty lists would compare equal, so a page that paints nothing has to fail first.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second);
    }
    // Markup off drops the deletion and the change bars, and nothing else of the first page.
    PageDrawOptions off = golden_options();
    // Hiding markup is not the same as rejecting the changes: inserted text stays in the list.
    off.show_markup = false;
    std::string plain = debug_dump(page_overlay_items(g.doc, g.layout.pages.at(0), off));
    EXPECT_EQ(plain.find("removed"), std::string::npos);
    EXPECT_NE(plain.find("added"), std::string::npos);
}

}
}
