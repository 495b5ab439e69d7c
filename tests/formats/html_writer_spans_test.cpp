/*
 * Checks the HTML written for inline content: text, character styles, links, revisions, notes,
 * bookmarks, equations and images. Both tests call write_html_inlines directly, so no paragraph
 * element surrounds the result. The first builds one style per rule and then runs a table of cases
 * over them; the second covers image types and sizes.
 */
#include "formats/html/html_flow_writer.h"

#include "html_writer_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using namespace html_writer_fixtures;

TEST(html_writer, spans)
{
    SpanStyle formatted;
    formatted.bold = true;
    formatted.italic = true;
    formatted.link = "notes.html";
    // Differs from the style above only in its link, so the case shows that the formatting stays
    // when the link is dropped.
    SpanStyle unsafe = formatted;
    unsafe.link = "javascript:alert(1)";
    SpanStyle slashes;
    // A link that starts with two slashes names another host without giving a scheme. It is
    // dropped, while the relative notes.html and the https link are kept.
    slashes.link = "//evil.example/x";
    SpanStyle backslashes;
    // After C++ escaping this is two backslashes, a name, one backslash and another name.
    backslashes.link = "\\\\server\\share";
    SpanStyle css;
    css.color = doc::Rgb{255, 0, 0};
    css.background = doc::Rgb{255, 255, 0};
    // Sizes are written without trailing zeros: 10.5, 12 and 10.25. These values are exact in a
    // float, so no rounding blurs the comparison.
    css.size = 10.5f;
    // The name is put in single quotes inside the style attribute. Its own apostrophe is removed,
    // not escaped, which gives Foundrys Sans.
    css.font = "Foundry's Sans";
    SpanStyle sizes12;
    sizes12.size = 12;
    SpanStyle sizes1025;
    sizes1025.size = 10.25f;
    SpanStyle bad_size;
    // A size that is not a number gives no declaration, and with nothing else set there is no span
    // element either.
    bad_size.size = std::numeric_limits<float>::quiet_NaN();
    SpanStyle both_scripts;
    both_scripts.superscript = true;
    both_scripts.subscript = true;
    SpanStyle sub;
    sub.subscript = true;
    SpanStyle all;
    all.underline = true;
    all.strike = true;
    all.code = true;
    SpanStyle bold;
    bold.bold = true;
    SpanStyle linked;
    linked.link = "https://example.com/?a=1&b=\"2\"";
    SpanStyle inserted;
    // The first two values become data-author and datetime; the 3 does not appear in the output.
    inserted.ins = flow::FlowRevision{"A & B", "2024-05-01T10:00:00Z", 3};
    inserted.bold = true;
    SpanStyle deleted;
    // Empty author and date leave out their attributes. The link stays inside the del element.
    deleted.del = flow::FlowRevision{"", "", std::nullopt};
    deleted.link = "notes.html";
    SpanStyle both;
    both.ins = flow::FlowRevision{"I", "", std::nullopt};
    both.del = flow::FlowRevision{"D", "", std::nullopt};

    struct Case {
        const char* name;
        std::vector<FlowInline> inlines;
        std::string html;
    };
    // In a run of spaces the first stays plain and the rest become non-breaking, since HTML
    // collapses plain ones. A line feed counts as a space before, so the next space is
    // non-breaking; a tab or a new span starts afresh. The form feed and the 0x0E character vanish
    // from the escaped text.
    const Case cases[] = {
        {"two spaces", {span("a  b")}, "a &nbsp;b"},
        {"space flag starts clear per span", {span("a "), span(" b", bold)}, "a <strong> b</strong>"},
        {"three spaces", {span("a   b")}, "a &nbsp;&nbsp;b"},
        {"line feed then space", {span("\n x")}, "<br>&nbsp;x"},
        {"tab", {span("x\ty")}, "x<span style=\"white-space:pre\">\t</span>y"},
        {"tab clears the flag", {span(" \t z")}, " <span style=\"white-space:pre\">\t</span> z"},
        {"escaped text", {span("<b>&\f\x0e'")}, "&lt;b&gt;&amp;'"},
        {"link and formatting", {span("n", formatted)}, "<a href=\"notes.html\"><strong><em>n</em></strong></a>"},
        {"unsafe link dropped", {span("n", unsafe)}, "<strong><em>n</em></strong>"},
        {"two slashes dropped", {span("n", slashes)}, "n"},
        {"two backslashes dropped", {span("n", backslashes)}, "n"},
        {"link escaped", {span("l", linked)}, "<a href=\"https://example.com/?a=1&amp;b=&quot;2&quot;\">l</a>"},
        {"css", {span("c", css)},
         "<span style=\"color:#FF0000;background-color:#FFFF00;font-size:10.5pt;font-family:'Foundrys "
         "Sans'\">c</span>"},
        {"whole size", {span("c", sizes12)}, "<span style=\"font-size:12pt\">c</span>"},
        {"two decimals", {span("c", sizes1025)}, "<span style=\"font-size:10.25pt\">c</span>"},
        {"size that is no number", {span("c", bad_size)}, "c"},
        {"superscript wins", {span("2", both_scripts)}, "<sup>2</sup>"},
        {"subscript", {span("2", sub)}, "<sub>2</sub>"},
        {"tag order", {span("x", all)}, "<u><s><code>x</code></s></u>"},
        {"empty span keeps its tags", {span("", bold)}, "<strong></strong>"},
        {"insertion outside the rest", {span("i", inserted)},
         "<ins datetime=\"2024-05-01T10:00:00Z\" data-author=\"A &amp; B\"><strong>i</strong></ins>"},
        {"anonymous deletion", {span("d", deleted)}, "<del><a href=\"notes.html\">d</a></del>"},
        {"inserted then deleted shows as deleted", {span("x", both)}, "<del data-author=\"D\">x</del>"},
        {"a note has no place in phrasing content alone", {FlowInline{FlowInline::Note{{}, "1", "", false}}}, ""},
        {"bookmark", {FlowInline{FlowInline::Bookmark{"intro"}}}, "<a id=\"intro\"></a>"},
        {"drawing text", {FlowInline{FlowInline::DrawingText{"a \"box\""}}}, "<img alt=\"a &quot;box&quot;\">"},
        {"equation", {FlowInline{FlowInline::Equation{"a<b", false}}},
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow><mi>a</mi><mo>&lt;</mo><mi>b</mi>"
         "</mrow><annotation encoding=\"application/x-unicodemath\">a&lt;b</annotation></semantics></math>"},
        {"display equation", {FlowInline{FlowInline::Equation{"x", true}}},
         "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><semantics><mrow><mi>x</mi></mrow>"
         "<annotation encoding=\"application/x-unicodemath\">x</annotation></semantics></math>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_html_inlines(c.inlines), c.html);
    }
}

TEST(html_writer, images_are_data_urls_in_css_pixels)
{
    // The three bytes are YWJj in base64, without padding. The cases share them through the
    // pointer.
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{'a', 'b', 'c'});
    struct Case {
        std::string format;
        float width;
        float height;
        std::string html;
    };
    // Sizes are scaled by 96/72, so 72 by 36 becomes 96 by 48. Halves round up: 0.375 gives 0.5
    // and then 1, and 1.125 gives 1.5 and then 2. Not-a-number becomes 0 and infinity the largest
    // 32-bit signed integer. The tiff format falls back to the general binary media type.
    const Case cases[] = {
        {"png", 72, 36, "<img src=\"data:image/png;base64,YWJj\" alt=\"A &amp; B\" width=\"96\" height=\"48\">"},
        {"tiff", 0.375f, 1.125f,
         "<img src=\"data:application/octet-stream;base64,YWJj\" alt=\"A &amp; B\" width=\"1\" height=\"2\">"},
        {"jpeg", std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
         "<img src=\"data:image/jpeg;base64,YWJj\" alt=\"A &amp; B\" width=\"0\" height=\"2147483647\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        flow::FlowImage image;
        image.format = c.format;
        image.alt = "A & B";
        image.data = bytes;
        image.width = c.width;
        image.height = c.height;
        EXPECT_EQ(write_html_inlines(std::vector<FlowInline>{FlowInline{image}}), c.html);
    }
}

}
}
