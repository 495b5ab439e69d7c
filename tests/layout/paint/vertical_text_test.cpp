/*
 * Checks how a run of mixed text is split for vertical setting: an ideograph becomes a transform
 * around a one-glyph run, while Latin letters stay together in an ordinary run. Positions are
 * those of the sideways line, before the block itself is turned.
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

TEST(UprightVerticalGlyphs, IdeographsStandUpAndLatinStaysSideways)
{
    DrawList items;
    // The literal is split before abc because a, b and c are hexadecimal digits and would
    // otherwise be read as part of the last escape.
    items.emplace_back(run_of("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8A" "abc"));  // 漢字お then abc
    const DrawList out = upright_vertical_glyphs(std::move(items));
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Transform* turn = out[i].get_if<Transform>();
        ASSERT_NE(turn, nullptr);
        // This turn and the block's own clockwise quarter turn add up to 360 degrees, which leaves
        // the character standing.
        EXPECT_EQ(turn->rotation.deg, 270);
        // The cell is the distance to the next glyph: 10 wide, centred above the baseline.
        EXPECT_FLOAT_EQ(turn->centre.x, 10.0F * static_cast<float>(i) + 5);
        EXPECT_FLOAT_EQ(turn->centre.y, 50 - 3.8F);
        ASSERT_EQ(turn->children.size(), 1u);
        const Glyphs& one = *turn->children[0].get_if<Glyphs>();
        EXPECT_EQ(one.glyphs.size(), 1u);
        EXPECT_EQ(one.text.size(), 3u);
        EXPECT_EQ(one.clusters[0].start, 0u);
        EXPECT_EQ(one.clusters[0].end, 3u);
        EXPECT_EQ(one.source->glyphs.size(), 1u);
        EXPECT_EQ(one.color, (doc::Rgb{1, 2, 3}));
    }
    const Glyphs* latin = out[3].get_if<Glyphs>();
    ASSERT_NE(latin, nullptr);
    EXPECT_EQ(latin->text, "abc");
    EXPECT_EQ(latin->glyphs.size(), 3u);
    // Cluster offsets restart at 0 in the cut-out run, but source places do not: three characters
    // of three bytes put the first letter at 9.
    EXPECT_EQ(latin->clusters[0].start, 0u);
    EXPECT_EQ(latin->clusters[2].end, 3u);
    EXPECT_EQ(latin->source->glyphs[0].start, 9u);  // the paragraph places stay
}

TEST(UprightVerticalGlyphs, FullStopsMoveToTheirCornerAndWideGapsTakeTheSize)
{
    DrawList items;
    items.emplace_back(run_of("\xE5\xAD\x97\xE3\x80\x82", 25));  // 字。, 25 apart: more than twice the size
    const DrawList out = upright_vertical_glyphs(std::move(items));
    ASSERT_EQ(out.size(), 2u);
    const Transform& first = *out[0].get_if<Transform>();
    // A cell as wide as the gap would have its centre at 12.5 instead.
    EXPECT_FLOAT_EQ(first.centre.x, 5);  // cell width s = 10
    const Transform& stop = *out[1].get_if<Transform>();
    const Glyphs& mark = *stop.children[0].get_if<Glyphs>();
    EXPECT_FLOAT_EQ(mark.glyphs[0].x, 25 + 5.5F);
    EXPECT_FLOAT_EQ(mark.glyphs[0].y, 50 - 5.5F);
    EXPECT_FLOAT_EQ(stop.centre.x, 25 + 5);  // the last glyph's cell is s wide
}

}
}
