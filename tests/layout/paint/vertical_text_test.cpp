#include "layout/paint/vertical_text.h"

#include "doc/construct.h"
#include "layout/paint/display_list.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

namespace calvera::layout::paint {
namespace {

// One glyph per character at x = 0, 10, 20, ... on the baseline 50, size 10.
Glyphs run_of(std::string_view text, float step = 10)
{
    Glyphs run;
    run.size = 10;
    run.text = std::string(text);
    run.color = {1, 2, 3};
    SourceLink link;
    link.path = {4};
    float x = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        auto start = static_cast<std::uint32_t>(i);
        auto end = static_cast<std::uint32_t>(i + d.length);
        run.glyphs.push_back({static_cast<std::uint32_t>(d.scalar), x, 50});
        run.clusters.push_back({start, end, x, x + step});
        link.glyphs.push_back({start, end});
        x += step;
        i += d.length;
    }
    run.source = std::move(link);
    return run;
}

TEST(UprightVerticalGlyphs, IdeographsStandUpAndLatinStaysSideways)
{
    DrawList items;
    items.emplace_back(run_of("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\x8A" "abc"));  // 漢字お then abc
    const DrawList out = upright_vertical_glyphs(std::move(items));
    ASSERT_EQ(out.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Transform* turn = out[i].get_if<Transform>();
        ASSERT_NE(turn, nullptr);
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
    EXPECT_FLOAT_EQ(first.centre.x, 5);  // cell width s = 10
    const Transform& stop = *out[1].get_if<Transform>();
    const Glyphs& mark = *stop.children[0].get_if<Glyphs>();
    EXPECT_FLOAT_EQ(mark.glyphs[0].x, 25 + 5.5F);
    EXPECT_FLOAT_EQ(mark.glyphs[0].y, 50 - 5.5F);
    EXPECT_FLOAT_EQ(stop.centre.x, 25 + 5);  // the last glyph's cell is s wide
}

TEST(UprightVerticalGlyphs, SidewaysMarksLigaturesAndOtherItemsAreUntouched)
{
    struct Case {
        const char* what;
        Glyphs run;
    };
    Glyphs ligature = run_of("\xE6\xBC\xA2\xE5\xAD\x97");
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

    const Glyphs run = run_of("ab");
    EXPECT_FALSE(glyph_range_run(run, 1, 3));
    EXPECT_FALSE(glyph_range_run(run, 2, 1));
    EXPECT_TRUE(glyph_range_run(run, 2, 2)->glyphs.empty());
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
