/*
 * Checks how paragraph kinds, direct paragraph settings and span styles turn into named styles and
 * property sets. The tests hand flow paragraphs to the builder and read back the resulting
 * paragraph and run properties. Whether an optional property is absent matters as much as its
 * value: what the flow leaves unset has to stay unset in the document.
 */
#include "flow_builder_fixtures.h"

#include "formats/flow/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using namespace flow_builder_fixtures;

TEST(BlocksToDocument, ParagraphKindsBecomeStyles)
{
    struct Case {
        std::string_view name;
        ParaKind kind;
        std::uint8_t heading_level;
        std::string_view style;
    };
    // Heading levels are held to the range 1 to 6, so 0 gives Heading1 and 9 gives Heading6.
    const Case cases[] = {
        {"heading 0 counts as 1", ParaKind::Heading, 0, "Heading1"},
        {"heading 3", ParaKind::Heading, 3, "Heading3"},
        {"heading 9 counts as 6", ParaKind::Heading, 9, "Heading6"},
        {"title", ParaKind::Title, 0, "Title"},
        {"quote", ParaKind::Quote, 0, "Quote"},
        {"code", ParaKind::Code, 0, "Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        FlowPara para = text_para("x");
        para.kind = c.kind;
        para.heading_level = c.heading_level;
        const auto document = build({FlowBlock(para)});
        EXPECT_EQ(para_at(document, 0).props().style, c.style);
        // The style has to be in the document's own style table too, or the paragraph would name a
        // style that doesn't exist.
        EXPECT_TRUE(doc::style_by_exact_id(*document.styles, c.style));
    }

    // A heading inside a list keeps its heading style, where a plain item gets ListParagraph, and
    // still carries its number.
    FlowPara heading_item = list_item("h", ListKind::Ordered, 0);
    heading_item.kind = ParaKind::Heading;
    heading_item.heading_level = 2;
    const auto document = build({FlowBlock(heading_item)});
    EXPECT_EQ(para_at(document, 0).props().style, "Heading2");
    EXPECT_TRUE(para_at(document, 0).props().numbering.has_value());

    FlowPara rule;
    rule.kind = ParaKind::Rule;
    rule.borders = doc::Borders{};
    // A border set on a rule is not used: the double top line is gone from the result, and the
    // fixed grey bottom line stands alone.
    rule.borders->top = doc::Border{doc::BorderStyle::Double, 3, {}, 0};
    const auto ruled = build({FlowBlock(rule)});
    const auto& borders = *para_at(ruled, 0).props().borders;
    EXPECT_FALSE(borders.top.has_value());
    EXPECT_EQ(borders.bottom, (doc::Border{doc::BorderStyle::Single, 0.75f, doc::Rgb{0xA0, 0xA0, 0xA0}, 1}));
    EXPECT_FALSE(doc::style_by_exact_id(*ruled.styles, "Code")) << "no code paragraph, no code style";
}

TEST(BlocksToDocument, DirectParagraphProperties)
{
    FlowPara para = text_para("x");
    para.align = doc::ParaAlign::Center;
    // An explicit false is kept as false, unlike the second paragraph, whose direction isn't set
    // and stays absent.
    para.rtl = false;
    para.space_before = 6;
    // A negative first-line indent is a hanging indent and must keep its sign.
    para.indent_first = -18;
    para.line_spacing = doc::LineSpacing{doc::LineRule::Exactly, 14};
    para.page_break_before = true;
    doc::SectionProps section;
    section.landscape = true;
    para.section = section;
    const auto document = build({FlowBlock(para), FlowBlock(text_para("plain"))});
    const auto& props = para_at(document, 0).props();
    EXPECT_EQ(props.align, doc::ParaAlign::Center);
    EXPECT_EQ(props.bidi, false);
    EXPECT_EQ(props.spaceBefore, 6);
    EXPECT_FALSE(props.spaceAfter.has_value());
    EXPECT_EQ(props.indentFirst, -18);
    EXPECT_EQ(props.lineSpacing, (doc::LineSpacing{doc::LineRule::Exactly, 14}));
    EXPECT_EQ(props.pageBreakBefore, true);
    ASSERT_TRUE(para_at(document, 0).section());
    EXPECT_TRUE(para_at(document, 0).section()->landscape);
    EXPECT_FALSE(para_at(document, 1).props().pageBreakBefore.has_value()) << "a clear flag stays unset";
    EXPECT_FALSE(para_at(document, 1).props().bidi.has_value());
}

TEST(BlocksToDocument, SpanStylesBecomeCharacterProperties)
{
    SpanStyle tiny;
    // Sizes of 0.5 and 2000 are out of range and are dropped, not clamped. That leaves "t" and "h"
    // with equal properties, so they join into one run, and the five pushes give the runs "th",
    // "c", "r" and "e".
    tiny.size = 0.5f;
    SpanStyle huge;
    huge.size = 2000;
    SpanStyle code;
    code.code = true;
    // The code flag wins over this font: the run ends up in Courier New.
    code.font = OptStr("Arial");
    SpanStyle rich;
    rich.bold = rich.italic = rich.underline = rich.strike = rich.superscript = true;
    rich.link = OptStr("https://example.com/");
    rich.color = doc::Rgb{1, 2, 3};
    rich.background = doc::Rgb{4, 5, 6};
    rich.size = 12;
    SpanStyle empty_link;
    empty_link.link = OptStr("");

    FlowPara para;
    push_text_run(para.inlines, "t", tiny);
    push_text_run(para.inlines, "h", huge);
    push_text_run(para.inlines, "c", code);
    push_text_run(para.inlines, "r", rich);
    push_text_run(para.inlines, "e", empty_link);
    const auto document = build({FlowBlock(para)});
    const auto& runs = para_at(document, 0).runs();
    ASSERT_EQ(runs.size(), 4u) << "the first two lose what made them differ";
    EXPECT_FALSE(runs[0].props->size.has_value());
    // An empty link target counts as no link.
    EXPECT_FALSE(runs[3].props->link.has_value());
    EXPECT_EQ(runs[1].props->font, "Courier New");
    const auto& r = *runs[2].props;
    EXPECT_EQ(r.bold, true);
    EXPECT_EQ(r.italic, true);
    EXPECT_EQ(r.strike, true);
    EXPECT_EQ(r.underline, doc::UnderlineKind::Single);
    EXPECT_EQ(r.vertAlign, doc::VertAlign::Superscript);
    EXPECT_EQ(r.link, "https://example.com/");
    EXPECT_EQ(r.color, doc::Color::rgb({1, 2, 3}));
    EXPECT_EQ(r.shading, (doc::Rgb{4, 5, 6}));
    EXPECT_EQ(r.size, 12);
    EXPECT_FALSE(r.doubleStrike.has_value()) << "clear flags stay unset";
    EXPECT_EQ(para_at(document, 0).text(), "thcre");

    // The same span as above, now in a code paragraph: the run must not repeat what the Code
    // style, based on Normal, already sets.
    FlowPara code_para;
    code_para.kind = ParaKind::Code;
    push_text_run(code_para.inlines, "x", code);
    const auto code_doc = build({FlowBlock(code_para)});
    EXPECT_FALSE(para_at(code_doc, 0).runs()[0].props->font.has_value()) << "the style gives the font";
    const auto* code_style = doc::style_by_exact_id(*code_doc.styles, "Code");
    ASSERT_TRUE(code_style);
    EXPECT_EQ(code_style->chr.font, "Courier New");
    EXPECT_EQ(code_style->chr.size, 10);
    EXPECT_EQ(code_style->basedOn, "Normal");
}

}
}
