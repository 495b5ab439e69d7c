/*
 * Checks what the writer puts out for styled runs, links, headings, right-to-left paragraphs and
 * pictures. Flow paragraphs are built by hand, written with body_of and searched for the expected
 * RTF; the right-to-left one is also read back.
 */
#include "formats/rtf/rtf_writer.h"

#include "rtf_writer_fixtures.h"

#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "formats/flow/builder.h"
#include "formats/flow/flatten.h"
#include "formats/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::rtf {
namespace {

using namespace rtf_writer_fixtures;

TEST(rtf_writer, runs_links_and_sizes)
{
    struct Case {
        SpanStyle style;
        std::string_view expected;
    };
    SpanStyle big;
    big.size = 5000;
    SpanStyle tiny;
    tiny.size = 0.5f;
    SpanStyle unsafe;
    unsafe.link = "javascript:alert(1)";
    SpanStyle quoted;
    quoted.link = "http://a.example/?q=\"x\"";
    SpanStyle code;
    code.code = true;
    code.bold = true;
    // \fs counts half points. A size of 5000 is held at 3276, and 0.5 is raised to 2, which is one
    // point. The javascript link loses its field but keeps the look of a link, and quotes in an
    // address become %22 because the field puts it in quotes. Code takes \f1, as body_of has
    // already used \f0.
    const Case cases[] = {
        {big, "{\\fs3276 t}"},
        {tiny, "{\\fs2 t}"},
        {unsafe, "{\\ul\\cf1 t}"},
        {quoted, "{\\field{\\*\\fldinst{HYPERLINK \"http://a.example/?q=%22x%22\"}}{\\fldrslt{{\\ul\\cf1 t}}}}"},
        {code, "{\\b\\f1 t}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        RtfWriter writer;
        const std::string body = body_of({FlowBlock(para_of("t", c.style))}, &writer);
        EXPECT_TRUE(contains(body, c.expected)) << body;
    }
    RtfWriter writer;
    (void)body_of({FlowBlock(para_of("t", unsafe))}, &writer);
    // The link colour is the only one registered, which makes it \cf1.
    ASSERT_EQ(writer.colours.size(), 1u);
    EXPECT_EQ(writer.colours[0], (std::array<std::uint8_t, 3>{5, 99, 193}));

    FlowPara heading = para_of("h");
    heading.kind = flow::ParaKind::Heading;
    // Level 9 is held at 6. \outlinelevel counts from zero, so it reads 5.
    heading.heading_level = 9;
    EXPECT_TRUE(contains(body_of({FlowBlock(heading)}), "\\pard\\plain\\s6\\outlinelevel5\\ql\\sb240\\sa80\\keepn\\b\\fs22 h\\par"));

    FlowPara arabic = para_of("مرحبا");
    arabic.rtl = true;
    const std::string rtl = body_of({FlowBlock(arabic)});
    EXPECT_TRUE(rtl.starts_with("\\pard\\plain\\rtlpar"));
    // The body alone lacks the signature that parse_rtf asks for.
    const std::string wrapped = "{\\rtf1 " + rtl + "}";
    auto back = parse_rtf({reinterpret_cast<const std::uint8_t*>(wrapped.data()), wrapped.size()});
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->flow.blocks.front().para());
    EXPECT_EQ(back->flow.blocks.front().para()->rtl, true);
}

TEST(rtf_writer, pictures)
{
    FlowPara para;
    flow::FlowImage image;
    image.format = "png";
    // A single byte, not a real picture: \picw and \pich come out as 1. The goal sizes are the
    // given points in twips, 10 * 20 and 5 * 20.
    image.data = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0xAB});
    image.width = 10;
    image.height = 5;
    para.inlines.push_back(FlowInline{image});
    const std::string body = body_of({FlowBlock(para)});
    EXPECT_TRUE(contains(body, "{\\pict\\pngblip\\picw1\\pich1\\picwgoal200\\pichgoal100\nab\n}"));

    image.format = "gif";
    // The paragraph holds its own copy of the image, so the new format only counts once the inline
    // is replaced.
    para.inlines = {FlowInline{image}};
    EXPECT_FALSE(contains(body_of({FlowBlock(para)}), "\\pict"));
}

}
}
