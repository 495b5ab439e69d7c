/*
 * Checks what the upright conversion for vertical text must leave alone, and that it takes effect
 * in clockwise blocks but not in counter-clockwise ones. The first test calls the conversion and
 * its range helpers directly; the second converts a page item, which wraps the line in a vertical
 * block.
 */
#include "layout/paint/vertical_text.h"

#include "doc/construct.h"
#include "layout/paint/display_list.h"
#include "paint_fixture.h"
#include "vertical_text_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

using namespace vertical_text_fixtures;

TEST(UprightVerticalGlyphs, SidewaysMarksLigaturesAndOtherItemsAreUntouched)
{
    struct Case {
        const char* what;
        Glyphs run;
    };
    Glyphs ligature = run_of("\xE6\xBC\xA2\xE5\xAD\x97");
    // Two glyphs with one cluster can no longer be paired one to one, so the run must pass through
    // whole.
    ligature.clusters.pop_back();
    const Case cases[] = {
        {"the prolonged sound mark and brackets", run_of("\xE3\x83\xBC\xE3\x80\x88\xE3\x80\x89")},
        {"Latin", run_of("abc")},
        {"clusters and glyphs differ", ligature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawList items;
        items.emplace_back(c.run);
        items.emplace_back(Rect{});
        const DrawList out = upright_vertical_glyphs(items);
        EXPECT_EQ(out, items);
    }

    // The run has two glyphs: an end of 3 or a start after the end gives no result, while the
    // empty range at 2 gives an empty run.
    const Glyphs run = run_of("ab");
    EXPECT_FALSE(glyph_range_run(run, 1, 3));
    EXPECT_FALSE(glyph_range_run(run, 2, 1));
    EXPECT_TRUE(glyph_range_run(run, 2, 2)->glyphs.empty());
    // Bytes 1 to 2 lie inside a three-byte character, and index 1 is past the single cluster; both
    // are answered with false.
    const GlyphText off_boundary[] = {{1, 2, 0, 0}};
    EXPECT_FALSE(cluster_is_upright(off_boundary, "\xE5\xAD\x97", 0));
    EXPECT_FALSE(cluster_is_upright(off_boundary, "\xE5\xAD\x97", 1));
}

TEST(UprightVerticalGlyphs, OnlyClockwiseBlocksStandTheirIdeographsUp)
{
    auto para = fixture::synthetic_para("\xE5\xAD\x97", {{3, fixture::plain_style()}});
    for (Turn turn : {Turn::Clockwise, Turn::CounterClockwise}) {
        LineRun run;
        run.para = para;
        run.path = {0};
        run.end_line = 1;
        run.turn = turn;
        DrawList out;
        convert_page_item(fixture::document_with(doc::paragraph_from_text("\xE5\xAD\x97", {})), PageItem(run), {}, {},
                          out, 1);
        ASSERT_EQ(out.size(), 1u);
        const VerticalBlock& block = *out[0].get_if<VerticalBlock>();
        ASSERT_EQ(block.children.size(), 1u);
        EXPECT_EQ(block.children[0].get_if<Transform>() != nullptr, turn == Turn::Clockwise);
    }
}

}
}
