// Body paragraphs in text frames stand where their frame says and take no room in the flow.

#include "page_driver_fixtures.h"

#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

// The line runs of body block `block` on a page.
std::vector<const LineRun*> runs_of(const LayoutPage& page, std::uint32_t block)
{
    // Blocks count from 0 in the order the test adds them, so the second paragraph is block 1.
    // Only the last step of a run's path is compared, and the empty check must come first because
    // back() needs an element.
    std::vector<const LineRun*> out;
    for (const auto* run : runs(page.body)) {
        if (!run->path.empty() && run->path.back() == block)
            out.push_back(run);
    }
    return out;
}

// The frame is stored in the paragraph's own properties, so a frame of several paragraphs is made
// by giving each of them the same frame.
doc::Paragraph framed(const std::string& text, const doc::TextFrame& frame)
{
    doc::Paragraph paragraph = para({.text = text});
    paragraph.edit().props().frame = frame;
    return paragraph;
}

const std::string kLongText =
    "Framed text that runs over several lines once it is laid out at the narrow width of its frame.";

// The framed paragraph is block 1, between two one-line paragraphs. Block 2 shows whether the
// frame took room: it must start at 84, directly under block 0, wherever the frame stands.
TEST(PageDriverFrames, FramesStandAtTheirPlaceAndTakeNoRoom)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        doc::TextFrame frame;
        float x;
        std::optional<float> y;       // top of the frame
        std::optional<float> bottom;  // bottom of the frame, when aligned to it
    };
    doc::TextFrame page_frame;
    page_frame.w = 144;
    page_frame.x = 300;
    page_frame.y = 400;
    page_frame.hAnchor = "page";
    page_frame.vAnchor = "page";
    // The copy keeps x = 300 and y = 400, so this case also checks that xAlign and yAlign win over
    // the offsets.
    doc::TextFrame bottom_frame = page_frame;
    bottom_frame.vAnchor = "margin";
    bottom_frame.hAnchor = "margin";
    bottom_frame.yAlign = doc::OptStr("bottom");
    bottom_frame.xAlign = doc::OptStr("right");
    doc::TextFrame text_frame = page_frame;
    text_frame.vAnchor = "text";
    text_frame.hAnchor = "text";
    text_frame.x = 10;
    text_frame.y = 6;
    // Right alignment puts the frame's left edge at 612 - 72 - 144 = 396. Its top depends on how
    // many lines the text takes, so that case checks only the bottom edge, at 792 - 72 = 720.
    const Case cases[] = {
        {"page", page_frame, 300, 400, std::nullopt},
        {"bottom of the margin, right", bottom_frame, 612 - 72 - 144, std::nullopt, 792 - 72},
        // Anchored to the text: below the first paragraph's line, offset by the frame's y.
        {"text", text_frame, 82, 72 + 12 + 6, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = letter();
        add(document, para({.lines = 1}));
        add(document, framed(kLongText, c.frame));
        add(document, para({.lines = 1}));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        const auto& page = layout.pages[0];
        const auto frame_runs = runs_of(page, 1);
        ASSERT_EQ(frame_runs.size(), 1U);
        const LineRun& run = *frame_runs[0];
        EXPECT_NEAR(run.origin.x, c.x, 0.01);
        EXPECT_GT(run.para->lines.size(), 1U) << "laid out at the frame's width";
        if (c.y) {
            EXPECT_NEAR(run.origin.y, *c.y, 0.01);
        }
        if (c.bottom) {
            EXPECT_NEAR(run.origin.y + run.para->height, *c.bottom, 0.01);
        }
        // The paragraph after the frame comes right below the one before it.
        const auto after = runs_of(page, 2);
        ASSERT_EQ(after.size(), 1U);
        EXPECT_NEAR(after[0]->origin.y, 72 + 12, 0.01);
    }
}

// Two neighbouring paragraphs with equal frame settings act as one frame: the second starts where
// the first ends instead of covering it at y = 300.
TEST(PageDriverFrames, ParagraphsOfOneFrameStackAndKeepTheirBorders)
{
    REQUIRE_FACE();
    doc::TextFrame frame;
    frame.w = 200;
    frame.x = 100;
    frame.y = 300;
    frame.hAnchor = "page";
    frame.vAnchor = "page";
    doc::Border line;
    line.style = doc::BorderStyle::Single;
    line.width = 1;
    doc::Borders borders;
    borders.left = line;
    borders.right = line;

    doc::Document document = letter();
    add(document, para({.lines = 1}));
    for (int i = 0; i < 2; ++i) {
        doc::Paragraph paragraph = framed("Frame line " + std::to_string(i + 1), frame);
        paragraph.edit().props().borders = borders;
        add(document, std::move(paragraph));
    }
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 1U);
    const auto& page = layout.pages[0];
    const auto first = runs_of(page, 1);
    const auto second = runs_of(page, 2);
    ASSERT_EQ(first.size(), 1U);
    ASSERT_EQ(second.size(), 1U);
    EXPECT_NEAR(first[0]->origin.y, 300, 0.01);
    EXPECT_NEAR(second[0]->origin.y, 300 + first[0]->para->height, 0.01);
    EXPECT_NEAR(second[0]->origin.x, 100, 0.01);

    // Vertical rules are the ones whose ends share an x. Two paragraphs with a left and a right
    // border give four, at the frame's edges: 100 and 100 + 200 = 300.
    std::vector<float> sides;
    for (const auto& item : page.body) {
        if (const auto* rule = item.get_if<Rule>(); rule && rule->from.x == rule->to.x)
            sides.push_back(rule->from.x);
    }
    ASSERT_EQ(sides.size(), 4U);
    for (const float x : sides)
        EXPECT_TRUE(std::fabs(x - 100) < 0.01 || std::fabs(x - 300) < 0.01) << x;
}

TEST(PageDriverFrames, AFrameWithTheTextMovesOnWhenItDoesNotFit)
{
    REQUIRE_FACE();
    doc::TextFrame frame;
    // The 50 lines of 12 pt before the frame use 600 of the body's 648 pt and leave 48. One line
    // of text would fit there, but the exact height of 120 does not, so the frame goes to the top
    // of page two. A smaller h or less filler would stop the test from forcing the move.
    frame.w = 144;
    frame.h = 120;
    frame.hExact = true;
    frame.hAnchor = "text";
    frame.vAnchor = "text";
    doc::Document document = letter();
    add(document, para({.lines = 50}));
    add(document, framed("In a frame", frame));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 2U);
    const auto moved = runs_of(layout.pages[1], 1);
    ASSERT_EQ(moved.size(), 1U);
    EXPECT_NEAR(moved[0]->origin.y, 72, 0.01);
}

}
}
