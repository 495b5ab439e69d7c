/*
 * Feeds one turned line run through convert_page_item and checks that the result is a single block
 * holding the line's glyphs.
 */
#include "layout/paint/display_list.h"

#include "display_list_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace display_list_fixtures;

TEST(DisplayList, TurnedLinesBecomeOneVerticalBlock)
{
    doc::Document doc = document_with(doc::paragraph_from_text("ab", {}));
    auto para = synthetic_para("ab", {{2, plain_style()}});
    LineRun run = line_run(para, {0}, {300, 100});
    run.turn = Turn::Clockwise;
    DrawList out;
    convert_page_item(doc, PageItem(run), {}, {}, out, 1);
    ASSERT_EQ(out.size(), 1u);
    const VerticalBlock* block = out[0].get_if<VerticalBlock>();
    ASSERT_NE(block, nullptr);
    // The page position moves to the block and the children are placed relative to it, so keeping
    // 300 on the glyphs too would shift the line twice.
    EXPECT_EQ(block->origin, (Point{300, 100}));
    EXPECT_EQ(block->turn, Turn::Clockwise);
    ASSERT_EQ(block->children.size(), 1u);
    const Glyphs* glyphs = block->children[0].get_if<Glyphs>();
    ASSERT_NE(glyphs, nullptr);
    EXPECT_FLOAT_EQ(glyphs->glyphs[0].x, 0);  // painted at the block's own origin
}

}
}
