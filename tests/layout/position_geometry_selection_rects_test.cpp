#include "layout/position_geometry.h"

#include "position_geometry_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::layout {
namespace {

using namespace position_geometry_fixtures;

// Enough words to wrap over a few lines at the default text width.
std::string long_text(int words)
{
    std::string text;
    for (int i = 0; i < words; ++i)
        text += (i ? " " : "") + std::string("word");
    return text;
}

TEST(SelectionRects, MarkBoxesAndLineBoxesAcrossParagraphs)
{
    REQUIRE_FACES();
    const doc::Document document = document_of({para(long_text(40), 14), para(long_text(40), 14)});
    const DocLayout layout = lay_out(document);
    const auto& first = *run_of(layout, 0).para;
    const auto& second = *run_of(layout, 1).para;
    ASSERT_GE(first.lines.size(), 2U);
    ASSERT_GE(second.lines.size(), 2U);
    const doc::Pos from = body(0, first.lines[0].start + 7);
    const doc::Pos to = body(1, second.lines[0].start + 7);

    const auto rects = selection_rects(layout, document, from, to, 0);
    // Forwards and backwards give the same boxes.
    EXPECT_EQ(selection_rects(layout, document, to, from, 0), rects);
    // One span per line of the first paragraph, its mark, and the start of the second's first line.
    ASSERT_EQ(rects.size(), first.lines.size() + 2);
    const auto& mark = rects[first.lines.size()];
    EXPECT_FLOAT_EQ(mark.width, 5);
    const auto last_caret = caret_box(layout, body(0, first.lines.back().end), 0);
    ASSERT_TRUE(last_caret);
    EXPECT_NEAR(mark.x, last_caret->x, 0.01);
    EXPECT_FLOAT_EQ(mark.height, first.lines.back().height);
    // The first box starts at the selection's start, the last ends at its end.
    const auto start_caret = caret_box(layout, from, 0);
    const auto end_caret = caret_box(layout, to, 0);
    ASSERT_TRUE(start_caret && end_caret);
    EXPECT_NEAR(rects.front().x, start_caret->x, 0.01);
    EXPECT_NEAR(rects.back().x + rects.back().width, end_caret->x, 0.01);
    EXPECT_NEAR(rects.back().y, end_caret->y, 0.01);
    for (const auto& rect : rects)
        EXPECT_EQ(rect.page, 0U);

    // Ending exactly at the start of a wrapped line: that line adds nothing.
    const doc::Pos at_wrap = body(0, first.lines[1].start);
    const auto upto = selection_rects(layout, document, body(0, 0), at_wrap, 0);
    ASSERT_EQ(upto.size(), 1U);
    EXPECT_NEAR(upto[0].y, caret_box(layout, body(0, 0), 0)->y, 0.01);
}

TEST(SelectionRects, EmptyAndRightToLeftParagraphs)
{
    REQUIRE_FACES();
    doc::Paragraph arabic = para("نص عربي قصير", 14);
    arabic.edit().props().bidi = true;
    const doc::Document document = document_of({para("before", 14), para("", 14), arabic, para("after", 14)});
    const DocLayout layout = lay_out(document);

    const auto rects = selection_rects(layout, document, body(0, 0), body(3, 2), 0);
    // before: span + mark; empty: one 5 pt box; Arabic: span + mark; after: span.
    ASSERT_EQ(rects.size(), 6U);
    const auto empty_caret = caret_box(layout, body(1, 0), 0);
    ASSERT_TRUE(empty_caret);
    EXPECT_NEAR(rects[2].x, empty_caret->x, 0.01);
    EXPECT_FLOAT_EQ(rects[2].width, 5);
    EXPECT_FLOAT_EQ(rects[2].y, empty_caret->y);

    const auto& text = rects[3];
    const auto& mark = rects[4];
    EXPECT_FLOAT_EQ(mark.width, 5);
    // The mark of a right-to-left line lies left of its text.
    EXPECT_NEAR(mark.x + 5, text.x, 0.01);
}

TEST(SelectionRects, SelectionOverAPageBreakHasBoxesOnBothPages)
{
    REQUIRE_FACES();
    std::vector<doc::Paragraph> paragraphs;
    for (int i = 0; i < 70; ++i)
        paragraphs.push_back(para("line " + std::to_string(i), 12));
    const doc::Document document = document_of(paragraphs);
    const DocLayout layout = lay_out(document);
    ASSERT_GE(layout.pages.size(), 2U);
    const auto split = static_cast<std::uint32_t>(layout.pages[1].first_block);
    const auto rects = selection_rects(layout, document, body(split - 1, 0), body(split, 3), 0);
    ASSERT_EQ(rects.size(), 3U);  // span and mark on page 0, span on page 1
    EXPECT_EQ(rects[0].page, 0U);
    EXPECT_EQ(rects[1].page, 0U);
    EXPECT_EQ(rects[2].page, 1U);
}

TEST(SelectionRects, TurnedRunsSwapTheSides)
{
    REQUIRE_FACES();
    const doc::Document document = document_of({para("turned text", 14)});
    const DocLayout flat = lay_out(document);
    const auto flat_rects = selection_rects(flat, document, body(0, 0), body(0, 6), 0);
    ASSERT_EQ(flat_rects.size(), 1U);
    const float span = flat_rects[0].width;
    const float lh = flat_rects[0].height;

    struct Case {
        Turn turn;
        float dx;  // from the run origin
        float dy;
    };
    for (const Case c : {Case{Turn::Clockwise, -lh, 0}, Case{Turn::CounterClockwise, 0, -span}}) {
        DocLayout turned = flat;
        for (auto& item : turned.pages[0].body) {
            if (auto* run = item.get_if<LineRun>())
                run->turn = c.turn;
        }
        const auto& run = run_of(turned, 0);
        const float a = flat_rects[0].x - run.origin.x;
        const auto rects = selection_rects(turned, document, body(0, 0), body(0, 6), 0);
        ASSERT_EQ(rects.size(), 1U);
        EXPECT_FLOAT_EQ(rects[0].width, lh);
        EXPECT_FLOAT_EQ(rects[0].height, span);
        EXPECT_NEAR(rects[0].x, run.origin.x + c.dx, 0.01);
        EXPECT_NEAR(rects[0].y, run.origin.y + (c.turn == Turn::Clockwise ? a : -a) + c.dy, 0.01);
    }
}

}
}
