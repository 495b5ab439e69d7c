/*
 * Checks the conversion from byte ranges and cluster ranges to horizontal spans, and the mapping
 * of characters to capitals for display. The rectangle tests use hand-built paragraphs or bare
 * lines, so the expected edges follow from box positions and widths. A Span here holds a left and
 * a right edge, not a left edge and a width.
 */
#include "layout/para/para_layout.h"

#include "para_layout_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace para_layout_fixtures;

TEST(LineRects, EmptyRangeGivesACaretSpanOnlyLeftToRight)
{
    ParaLayout ltr = ltr_paragraph({cluster(0, 1, 10), cluster(1, 2, 10)}, {{0, 2, LineEnd::ParagraphEnd}});
    EXPECT_EQ(line_rects(ltr, 0, 1, 1), (std::vector<Span>{{10, 10}}));
    EXPECT_EQ(line_rects(ltr, 0, 0, 2), (std::vector<Span>{{0, 20}}));
    EXPECT_TRUE(line_rects(ltr, 1, 0, 2).empty());

    ParaLayout bidi = bidi_paragraph();
    EXPECT_TRUE(line_rects(bidi, 0, 4, 4).empty());
}

TEST(LineRects, SelectionAcrossDirectionsIsSortedAndMerged)
{
    ParaLayout para = bidi_paragraph();
    // The Latin word alone: its two boxes touch and merge.
    EXPECT_EQ(line_rects(para, 0, 4, 6), (std::vector<Span>{{10, 20}}));
    // The second Arabic cluster touches the Latin word on screen, the first one does not.
    EXPECT_EQ(line_rects(para, 0, 2, 6), (std::vector<Span>{{10, 30}}));
    // Bytes 0 to 5 take clusters 0, 1 and 2, with boxes 30 to 40, 20 to 30 and 10 to 15: the first
    // two merge, and the gap from 15 to 20 stays open.
    EXPECT_EQ(line_rects(para, 0, 0, 5), (std::vector<Span>{{10, 15}, {20, 40}}));
    // Boxes closer than 0.01 pt still merge; zero-width boxes give nothing.
    LayoutLine line;
    line.first_cluster = 0;
    line.end_cluster = 3;
    line.visual = {{10.005f, 5, 2}, {0, 10, 1}, {3, 0, 1}};
    EXPECT_EQ(line_cluster_spans(line, 0, 3), (std::vector<Span>{{0, 15.005f}}));
    EXPECT_EQ(line_cluster_spans(line, 2, 3), (std::vector<Span>{}));
}

TEST(LineClusterSpans, LeftToRightClampsToTheLine)
{
    LayoutLine line;
    line.first_cluster = 2;
    line.end_cluster = 4;
    line.positions = {0, 10, 25};
    EXPECT_EQ(line_cluster_spans(line, 0, 9), (std::vector<Span>{{0, 25}}));
    // The arguments are cluster indices of the paragraph, while positions start at the line's
    // first cluster: 3 to 4 reads positions 1 and 2, giving 10 to 25.
    EXPECT_EQ(line_cluster_spans(line, 3, 4), (std::vector<Span>{{10, 25}}));
    EXPECT_TRUE(line_cluster_spans(line, 4, 9).empty());
}

TEST(DisplayCase, CapitalsAndSmallCapitals)
{
    RunStyle caps;
    caps.caps = true;
    RunStyle small;
    small.smallCaps = true;
    RunStyle plain;

    auto push_all = [](const RunStyle& style, std::u32string_view text) {
        std::string out;
        for (char32_t c : text)
            push_display_case(style, c, out);
        return out;
    };
    EXPECT_EQ(push_all(small, U"Ab1"), "AB1");
    EXPECT_EQ(push_all(caps, U"straße"), "STRASSE");
    EXPECT_EQ(push_all(plain, U"straße"), "straße");
    EXPECT_EQ(push_all(caps, U"ǆ"), "Ǆ");

    // Appending to a string leaves room for ß to become two letters; display_case_char can return
    // just one and gives the first.
    EXPECT_EQ(display_case_char(caps, U'ß'), U'S');
    EXPECT_EQ(display_case_char(caps, U'é'), U'É');
    EXPECT_EQ(display_case_char(caps, U'1'), U'1');
    EXPECT_EQ(display_case_char(small, U'A'), U'A');
    EXPECT_EQ(display_case_char(small, U'ж'), U'Ж');
    EXPECT_EQ(display_case_char(plain, U'a'), U'a');
    // Case mapping ignores the locale: a dotless capital I never appears.
    EXPECT_EQ(display_case_char(caps, U'i'), U'I');
}

}
}
