#include "layout/para/para_layout.h"

#include "para_layout_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace para_layout_fixtures;

TEST(LineCaretOffsets, EndStopsFollowHowTheLineEnds)
{
    ParaLayout para = ltr_paragraph(
        {cluster(0, 1, 5), cluster(1, 2, 5, ClusterKind::Space), cluster(2, 3, 5), cluster(3, 4, 0, ClusterKind::LineBreak),
         cluster(4, 5, 5)},
        {{0, 2, LineEnd::Wrapped}, {2, 4, LineEnd::LineBreak}, {4, 5, LineEnd::ParagraphEnd}});
    EXPECT_EQ(line_caret_offsets(para, 0), (std::vector<std::size_t>{0, 1}));  // wrapped: no stop at 2
    EXPECT_EQ(line_caret_offsets(para, 1), (std::vector<std::size_t>{2, 3}));  // nothing after the break
    EXPECT_EQ(line_caret_offsets(para, 2), (std::vector<std::size_t>{4, 5}));  // last line: its end
    EXPECT_TRUE(line_caret_offsets(para, 3).empty());

    // The last line offers its end even when it wrapped (the driver's paragraph end line).
    para.lines[2].end_kind = LineEnd::Wrapped;
    EXPECT_EQ(line_caret_offsets(para, 2), (std::vector<std::size_t>{4, 5}));

    ParaLayout empty;
    LayoutLine line;
    line.start = line.end = 7;
    empty.lines.push_back(line);
    EXPECT_EQ(line_caret_offsets(empty, 0), (std::vector<std::size_t>{7}));
}

TEST(LineOffsetAtX, NearestStopWithTiesToTheEarlier)
{
    ParaLayout para = ltr_paragraph({cluster(0, 1, 10), cluster(1, 2, 10), cluster(2, 3, 10)},
                                    {{0, 2, LineEnd::Wrapped}, {2, 3, LineEnd::ParagraphEnd}});
    struct Case {
        std::size_t line;
        float x;
        std::size_t offset;
    };
    const Case cases[] = {
        {0, -50, 0}, {0, 4, 0}, {0, 5, 0},  // halfway: the earlier stop
        {0, 6, 1}, {0, 19, 1},              // the wrapped end (x 20) is not offered
        {1, 4, 2}, {1, 6, 3},               // the last line offers its end
        {5, 0, 3},                          // past the last line: the paragraph's length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " x " << c.x);
        EXPECT_EQ(line_offset_at_x(para, c.line, c.x), c.offset);
    }
}

TEST(LineOffsetAtX, BidiLineUsesCaretStops)
{
    ParaLayout para = bidi_paragraph();
    // Stops 0, 2, 4, 5, 6, 8 at x 40, 30, 10, 15, 20, 0.
    EXPECT_EQ(line_offset_at_x(para, 0, 39), 0u);
    EXPECT_EQ(line_offset_at_x(para, 0, 11), 4u);
    EXPECT_EQ(line_offset_at_x(para, 0, 17.5f), 5u);  // tie between 5 (15) and 6 (20)
    EXPECT_EQ(line_offset_at_x(para, 0, 1), 8u);
}

}
}
