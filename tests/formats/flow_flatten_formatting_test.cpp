/*
 * Checks which run properties reach a flow span and which are left out, using one paragraph whose
 * runs each test a different group of properties, then the same monospace run inside a code
 * paragraph.
 */
#include "flow_flatten_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::formats::flow {
namespace {

using namespace flow_flatten_fixtures;

TEST(ExportBlocks, CharacterFormatting)
{
    doc::CharProps styled_run;
    styled_run.style = base::OptStr("ChildItalic");
    doc::CharProps link;
    link.link = base::OptStr("https://example.com");
    // The underline is set on purpose: it must be gone from the span, with only the link address
    // left.
    link.underline = doc::UnderlineKind::Single;
    doc::CharProps mono;
    // A monospace font turns into the code flag, and the font name is then not kept.
    mono.font = base::OptStr("Courier New");
    doc::CharProps font;
    font.font = base::OptStr("Arial");
    font.color = doc::Color::automatic();
    // Highlight and shading are both set to show which wins; the background comes out as teal, not
    // as the shading's 1, 1, 1. The double strike below becomes a plain strike.
    font.highlight = doc::HighlightColor::Teal;
    font.shading = doc::Rgb{1, 1, 1};
    font.doubleStrike = true;
    font.vertAlign = doc::VertAlign::Subscript;
    doc::CharProps shaded;
    shaded.shading = doc::Rgb{1, 2, 3};
    shaded.color = doc::Color::rgb({4, 5, 6});
    shaded.size = 13;
    // The five runs differ in their properties, so they stay five spans and the indexes below
    // match the runs. The bold of BoldPara must not appear on the link span, while its direction
    // shows on the paragraph.
    const auto flow = flatten(document_of({block(make_para(
        {{"s", styled_run}, {"l", link}, {"m", mono}, {"f", font}, {"h", shaded}}, {}, styled("BoldPara")))}));
    const auto& inlines = para_at(flow, 0).inlines;
    ASSERT_EQ(inlines.size(), 5u);
    const auto style = [&](std::size_t i) { return std::get<FlowSpan>(inlines[i].value).style; };
    EXPECT_TRUE(style(0).bold) << "from the character style's parent";
    EXPECT_TRUE(style(0).italic);
    EXPECT_FALSE(style(1).bold) << "the paragraph style's text formatting is not the span's";
    EXPECT_FALSE(style(1).underline) << "links are underlined by the writer";
    EXPECT_EQ(style(1).link, "https://example.com");
    EXPECT_TRUE(style(2).code);
    EXPECT_FALSE(style(2).font.has_value());
    EXPECT_EQ(style(3).font, "Arial");
    EXPECT_FALSE(style(3).color.has_value()) << "automatic colour";
    EXPECT_EQ(style(3).background, (doc::Rgb{0x00, 0x80, 0x80})) << "highlight before shading";
    EXPECT_TRUE(style(3).strike);
    EXPECT_TRUE(style(3).subscript);
    EXPECT_EQ(style(4).background, (doc::Rgb{1, 2, 3}));
    EXPECT_EQ(style(4).color, (doc::Rgb{4, 5, 6}));
    EXPECT_EQ(style(4).size, 13.0f);
    EXPECT_EQ(para_at(flow, 0).rtl, true) << "from the paragraph style";

    const auto code = flatten(document_of({block(make_para({{"m", mono}}, {}, styled("MyListing")))}));
    EXPECT_EQ(para_at(code, 0).kind, ParaKind::Code);
    const auto& span = std::get<FlowSpan>(para_at(code, 0).inlines[0].value);
    EXPECT_FALSE(span.style.code) << "a code paragraph is monospace already";
    EXPECT_FALSE(span.style.font.has_value());
}

}
}
