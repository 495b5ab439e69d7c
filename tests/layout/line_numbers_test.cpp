/*
 * Lays out a two-page document with line numbering on and checks the number labels in the left
 * margin. The page size and an exact line height fix the number of lines on a page, so the
 * expected label counts follow from arithmetic. Labels are found among the page's body items by
 * their story.
 */
#include "layout/line_numbers.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

constexpr std::string_view kFace = "Liberation Serif";

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

doc::SharedBlock lines_block(int lines, bool suppressed = false)
{
    std::string text;
    // The newlines keep the lines in one paragraph, so one suppressLineNumbers setting covers the
    // whole block.
    for (int i = 0; i < lines; ++i)
        text += (i > 0 ? "\n" : "") + std::string("line ") + std::to_string(i + 1);
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    // An exact 12 pt height with no space around the paragraph gives 648 / 12 = 54 lines on a
    // page, whatever the metrics of the face.
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceBefore = 0;
    e.props().spaceAfter = 0;
    e.props().suppressLineNumbers = suppressed;
    return doc::share_block(doc::Block(std::move(paragraph)));
}

struct Label {
    std::size_t digits = 0;
    float right = 0;
};

// The margin labels of a page, top to bottom, with their right edges.
std::vector<Label> labels(const LayoutPage& page)
{
    std::vector<Label> out;
    for (const auto& item : page.body) {
        const auto* run = item.get_if<LineRun>();
        // Labels sit in the body list beside the text runs and differ from them by this story.
        if (!run || !(run->story == doc::StoryRef::part(kMarginLabelStory)))
            continue;
        const auto& line = run->para->lines[0];
        // The last position is the advance to the end of the label; without positions the right
        // edge is the origin itself.
        out.push_back({line.end - line.start, run->origin.x + (line.positions.empty() ? 0 : line.positions.back())});
    }
    return out;
}

TEST(LineNumbers, CountedLinesGetLabelsInTheMargin)
{
    if (!fonts::family_installed(kFace))
        GTEST_SKIP() << "Liberation Serif is not installed";
    struct Case {
        std::uint32_t count_by;
        // Page one holds 5 suppressed and 49 numbered lines, page two the other 11. Counting by 5
        // labels 5 to 45, nine in all, then 5 and 10 after the restart. A count of 0 acts as 1,
        // and a start of 10 makes the first label two digits wide.
        std::uint32_t start;
        // Distance from the text to the label's right edge; 0 gives 18 pt.
        float distance;
        std::size_t labels_page_one;
        std::size_t labels_page_two;
        float right;
        std::size_t first_digits;   // of the first label on page one
        std::size_t second_digits;  // of the first label on page two
    };
    // 60 numbered lines and 5 suppressed ones over two pages of 54 lines, numbers restarting on
    // every page.
    const Case cases[] = {
        {1, 1, 0, 49, 11, 72 - 18, 1, 1},
        {5, 1, 36, 9, 2, 72 - 36, 1, 1},
        {0, 10, 0, 49, 11, 72 - 18, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count_by);
        doc::Document document = doc::new_document();
        auto& section = document.lastSection;
        section.pageW = 612;
        section.pageH = 792;
        section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 72;
        section.gutter = 0;
        section.lineNumbers = doc::LineNumbers{c.count_by, c.start, c.distance, doc::LineNumberRestart::Page};
        document.body = {lines_block(5, true), lines_block(60)};
        LayoutContext context;
        DocLayout layout;
        layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
        ASSERT_EQ(layout.pages.size(), 2U);
        const auto first = labels(layout.pages[0]);
        const auto second = labels(layout.pages[1]);
        EXPECT_EQ(first.size(), c.labels_page_one);
        EXPECT_EQ(second.size(), c.labels_page_two);
        ASSERT_FALSE(first.empty());
        EXPECT_NEAR(first[0].right, c.right, 0.01);
        EXPECT_EQ(first[0].digits, c.first_digits);
        ASSERT_FALSE(second.empty());
        EXPECT_EQ(second[0].digits, c.second_digits);
    }
}

}
}
