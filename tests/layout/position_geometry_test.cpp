/*
 * Checks the queries that turn a document position into a place on a laid-out page and back. Each
 * test lays out paragraphs of its own, then asks the finished layout for a caret box, a hit, a
 * vertical step or a line's range. Offsets are byte offsets within a paragraph, and for these
 * plain body paragraphs the path is just the block index.
 */
#include "layout/position_geometry.h"

#include "position_geometry_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

using namespace position_geometry_fixtures;

TEST(PositionGeometry, CaretOfAThinLineIsFourPointsLong)
{
    REQUIRE_FACES();
    const DocLayout layout = lay_out({para("thin", 1.5F)});
    const auto caret = caret_box(layout, body(0, 2), 0);
    ASSERT_TRUE(caret);
    // Text of size 1.5 makes a line shorter than kMinCaretLength, so the height must be that
    // minimum and not the line's own.
    EXPECT_FLOAT_EQ(caret->height, kMinCaretLength);
    EXPECT_FLOAT_EQ(caret->width, 0);
}

TEST(PositionGeometry, HitTestingReturnsTheNearestCaretStop)
{
    REQUIRE_FACES();
    const std::string text = "Latin words and نص عربي together";
    const DocLayout layout = lay_out({para(text, 14)});
    ASSERT_EQ(layout.pages.size(), 1U);
    const auto& run = *layout.pages[0].body.back().get_if<LineRun>();
    // The offsets are the paragraph's start, the middle of a word, the start of a word, the start
    // of the second Arabic word (byte 21, as an Arabic letter takes two bytes in UTF-8) and the
    // paragraph's end.
    for (const std::uint64_t off : {std::uint64_t{0}, std::uint64_t{3}, std::uint64_t{12},
                                    static_cast<std::uint64_t>(text.find("عربي")), std::uint64_t{text.size()}}) {
        const auto caret = caret_box(layout, body(0, off), 0);
        ASSERT_TRUE(caret) << off;
        // Slightly beside the caret, on the line: the same offset comes back.
        const auto hit = hit_test_page(layout, 0, doc::StoryRef::body(), caret->x + 0.4F, caret->y + 5);
        ASSERT_TRUE(hit) << off;
        const auto back = caret_box(layout, *hit, 0);
        ASSERT_TRUE(back);
        // Compares places within 0.5, not offsets, so a hit on another offset drawn at the same x
        // passes too.
        EXPECT_NEAR(back->x, caret->x, 0.5) << off;
    }
    // Far below the text the nearest line answers.
    const auto below = hit_test_page(layout, 0, doc::StoryRef::body(), run.origin.x, 700);
    ASSERT_TRUE(below);
    EXPECT_EQ(below->path, doc::BlockPath{0});
}

TEST(PositionGeometry, VerticalMovesCrossPages)
{
    REQUIRE_FACES();
    std::vector<doc::Paragraph> paragraphs;
    for (int i = 0; i < 70; ++i)
        paragraphs.push_back(para(i % 2 ? "سطر عربي " + std::to_string(i) : "Latin line " + std::to_string(i), 12));
    const DocLayout layout = lay_out(paragraphs);
    ASSERT_GE(layout.pages.size(), 2U);
    // Read from the layout, so the test needn't know how many lines fit a page.
    const std::size_t last_on_first = layout.pages[1].first_block - 1;

    const auto down = vertical_move(layout, body(3, 0), false, 1, 0, 0);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->pos.path, doc::BlockPath{4});

    const auto across = vertical_move(layout, body(static_cast<std::uint32_t>(last_on_first), 0), false, 1, 0, 0);
    ASSERT_TRUE(across);
    EXPECT_EQ(across->pos.path, doc::BlockPath{static_cast<std::uint32_t>(last_on_first + 1)});

    const auto up = vertical_move(layout, body(static_cast<std::uint32_t>(last_on_first + 1), 0), false, -1, 1, 0);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->pos.path, doc::BlockPath{static_cast<std::uint32_t>(last_on_first)});

    // Blocks run from 0 to 69; a move past either end gives an empty result, not the starting
    // position.
    EXPECT_FALSE(vertical_move(layout, body(0, 0), false, -1, 0, 0));
    EXPECT_FALSE(vertical_move(layout, body(69, 0), false, 1, layout.pages.size() - 1, 0));
}

TEST(PositionGeometry, LineRangeStopsBeforeALineBreak)
{
    REQUIRE_FACES();
    const DocLayout layout = lay_out({para("first\nsecond", 12)});
    const auto range = line_range_at(layout, body(0, 2), 0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->start.off, 0U);
    // The break is byte 5, so the first line is 0 to 5 without it; the next starts at 6 and ends
    // at 12, the paragraph's end.
    EXPECT_EQ(range->end.off, 5U);
    const auto next = line_range_at(layout, body(0, 6), 0);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->start.off, 6U);
    EXPECT_EQ(next->end.off, 12U);
}

}
}
