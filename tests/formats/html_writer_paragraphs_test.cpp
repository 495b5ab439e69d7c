/*
 * Checks the element and attributes that each kind of paragraph gets, and how runs of quotes and
 * code are grouped. Neighbouring quotes share one blockquote, and neighbouring code paragraphs
 * share one pre element. Every case compares the whole output, so a stray style or line feed fails
 * it.
 */
#include "formats/html/html_flow_writer.h"

#include "html_writer_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using namespace html_writer_fixtures;

TEST(html_writer, paragraphs_headings_quotes_and_code)
{
    FlowPara centred = para("c");
    centred.align = doc::ParaAlign::Center;
    // Gives two declarations, break-before and the older page-break-before, after the alignment in
    // the same style attribute.
    centred.page_break_before = true;
    // Without a level set, a heading is written as h1; the level of 9 below is held to h6.
    FlowPara heading0 = para("h", ParaKind::Heading);
    FlowPara heading9 = para("h", ParaKind::Heading);
    heading9.heading_level = 9;
    FlowPara heading3 = para("h", ParaKind::Heading);
    heading3.heading_level = 3;
    heading3.align = doc::ParaAlign::Justify;
    FlowPara rtl = para("\u0645");
    // The direction is taken from this flag and adds a dir attribute, while the false one below
    // adds nothing.
    rtl.rtl = true;
    rtl.align = doc::ParaAlign::Right;
    FlowPara rtl_heading = para("\u0645", ParaKind::Heading);
    rtl_heading.rtl = true;
    FlowPara ltr = para("l");
    ltr.rtl = false;
    FlowPara left = para("l");
    left.align = doc::ParaAlign::Left;

    struct Case {
        const char* name;
        std::vector<FlowBlock> blocks;
        std::string html;
    };
    // An empty paragraph gets a non-breaking space, as browsers would otherwise collapse it to no
    // height. A rule drops its text. In a code run the line feed stands only between paragraphs,
    // so "x<y" and "z" give two lines with none after the last. A normal paragraph splits a quote
    // run in two.
    const Case cases[] = {
        {"two paragraphs", {para("a"), para("b")}, "<p>a</p>\n<p>b</p>\n"},
        {"empty paragraph", {para("")}, "<p>&nbsp;</p>\n"},
        {"centred with break",
         {centred},
         "<p style=\"text-align:center;break-before:page;page-break-before:always\">c</p>\n"},
        {"left gives no style", {left}, "<p>l</p>\n"},
        {"headings", {heading0, heading9, heading3},
         "<h1>h</h1>\n<h6>h</h6>\n<h3 style=\"text-align:justify\">h</h3>\n"},
        {"title and rule", {para("t", ParaKind::Title), para("gone", ParaKind::Rule)}, "<h1>t</h1>\n<hr>\n"},
        {"right to left", {rtl, rtl_heading, ltr},
         "<p dir=\"rtl\" style=\"text-align:right\">\u0645</p>\n<h1 dir=\"rtl\">\u0645</h1>\n<p>l</p>\n"},
        {"quote runs",
         {para("q1", ParaKind::Quote), para("q2", ParaKind::Quote), para("n"), para("q3", ParaKind::Quote)},
         "<blockquote>\n<p>q1</p>\n<p>q2</p>\n</blockquote>\n<p>n</p>\n<blockquote>\n<p>q3</p>\n</blockquote>\n"},
        {"code run", {para("x<y", ParaKind::Code), para("z", ParaKind::Code)},
         "<pre><code>x&lt;y\nz</code></pre>\n"},
        {"code run ends at a list item", {para("x", ParaKind::Code), item("i", ListKind::Bullet, 0)},
         "<pre><code>x</code></pre>\n<ul><li>i</li></ul>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blocks_html(c.blocks), c.html);
    }
}

}
}
