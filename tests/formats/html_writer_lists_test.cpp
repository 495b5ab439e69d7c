/*
 * Checks how neighbouring list paragraphs turn into nested list elements, and which blocks end a
 * run. The paragraphs are flat, each with its own kind and level, so the nesting in the expected
 * HTML follows from the change between one item and the next. Each case holds a row of blocks and
 * their complete output, line feeds included.
 */
#include "formats/html/html_flow_writer.h"

#include "html_writer_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using namespace html_writer_fixtures;

TEST(html_writer, list_runs)
{
    // Carries a list kind as well as the Heading kind. The heading wins: the output is a heading
    // element and no list.
    FlowPara heading_item = item("h", ListKind::Ordered, 0);
    heading_item.kind = ParaKind::Heading;
    FlowPara labelled_heading = heading_item;
    labelled_heading.heading_level = 2;
    // The angle brackets show that a label is escaped like text. It goes before the heading text
    // with one space between.
    labelled_heading.label = "Chapter <1>";
    // The number matters only where plain counting would not give it. Letters 3 and 4 need just a
    // start of 3 on the list, while 1, 2, 1 puts a value of 1 on the third item.
    const auto numbered = [](std::string text, doc::NumFormat format, std::uint32_t number, std::uint8_t level = 0) {
        FlowPara p = item(std::move(text), ListKind::Ordered, level);
        p.list_format = format;
        p.list_number = number;
        p.label = "x";  // spelled out only for headings
        return p;
    };
    // Direction and alignment belong on the li element, because an item's text gets no paragraph
    // element of its own.
    FlowPara rtl_item = item("r", ListKind::Bullet, 0);
    rtl_item.rtl = true;
    rtl_item.align = doc::ParaAlign::Center;

    struct Case {
        const char* name;
        std::vector<FlowBlock> blocks;
        std::string html;
    };
    // A jump from level 0 to 2 opens a list and an item for level 1 too, so a list never sits
    // directly inside another list. Such a filler list has neither type nor start. Levels 12 and 8
    // land together in the ninth list, as levels run from 0 to 8. OrdinalText has no type
    // attribute, and a start of 1 is left out.
    const Case cases[] = {
        {"nested and back",
         {item("a", ListKind::Bullet, 0), item("b", ListKind::Bullet, 1), item("c", ListKind::Bullet, 0)},
         "<ul><li>a<ul><li>b</li></ul></li>\n<li>c</li></ul>\n"},
        {"skipped level", {item("a", ListKind::Bullet, 0), item("b", ListKind::Bullet, 2)},
         "<ul><li>a<ul><li><ul><li>b</li></ul></li></ul></li></ul>\n"},
        {"kind change", {item("a", ListKind::Bullet, 0), item("b", ListKind::Ordered, 0)},
         "<ul><li>a</li></ul><ol><li>b</li></ol>\n"},
        {"first item deep", {item("a", ListKind::Ordered, 1)}, "<ol><li><ol><li>a</li></ol></li></ol>\n"},
        {"levels above 8 count as 8", {item("a", ListKind::Bullet, 12), item("b", ListKind::Bullet, 8)},
         "<ul><li><ul><li><ul><li><ul><li><ul><li><ul><li><ul><li><ul><li><ul><li>a</li>\n<li>b"
         "</li></ul></li></ul></li></ul></li></ul></li></ul></li></ul></li></ul></li></ul></li></ul>\n"},
        {"a numbered heading is a heading", {heading_item}, "<h1>h</h1>\n"},
        {"with its label spelled out", {labelled_heading, item("a", ListKind::Ordered, 0)},
         "<h2>Chapter &lt;1&gt; h</h2>\n<ol><li>a</li></ol>\n"},
        {"type and start", {numbered("a", doc::NumFormat::LowerLetter, 3), numbered("b", doc::NumFormat::LowerLetter, 4)},
         "<ol type=\"a\" start=\"3\"><li>a</li>\n<li>b</li></ol>\n"},
        {"types", {numbered("a", doc::NumFormat::UpperLetter, 1), numbered("b", doc::NumFormat::LowerRoman, 1, 1),
                   numbered("c", doc::NumFormat::UpperRoman, 1, 2), numbered("d", doc::NumFormat::OrdinalText, 1, 3),
                   numbered("e", doc::NumFormat::Decimal, 2, 4)},
         "<ol type=\"A\"><li>a<ol type=\"i\"><li>b<ol type=\"I\"><li>c<ol><li>d<ol start=\"2\"><li>e"
         "</li></ol></li></ol></li></ol></li></ol></li></ol>\n"},
        {"a restarted count", {numbered("a", doc::NumFormat::Decimal, 1), numbered("b", doc::NumFormat::Decimal, 2),
                               numbered("c", doc::NumFormat::Decimal, 1)},
         "<ol><li>a</li>\n<li>b</li>\n<li value=\"1\">c</li></ol>\n"},
        {"a skipped level has no count", {numbered("a", doc::NumFormat::LowerLetter, 5, 1)},
         "<ol><li><ol type=\"a\" start=\"5\"><li>a</li></ol></li></ol>\n"},
        {"item attributes", {rtl_item}, "<ul><li dir=\"rtl\" style=\"text-align:center\">r</li></ul>\n"},
        {"table ends the run", {item("a", ListKind::Bullet, 0), one_row({cell({para("t")})})},
         "<ul><li>a</li></ul>\n<table style=\"border-collapse:collapse\">\n<tr>" + std::string(kTd) +
             "t</td></tr>\n</table>\n"},
        {"paragraph ends the run", {item("a", ListKind::Bullet, 0), para("p")}, "<ul><li>a</li></ul>\n<p>p</p>\n"},
    };
    for (const Case& c : cases) {
        // The comparison below is one line for all cases, so the name is what tells them apart in
        // a failure.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks_html(c.blocks), c.html);
    }
}

}
}
