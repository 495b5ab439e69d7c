/*
 * Parses short LaTeX sources and checks the text runs that come back: their styles, colours,
 * sizes, links and equations. Single-paragraph sources go through only_para, and span_with then
 * picks a run by its text, so a lookup string such as " rest" also shows on which side of a style
 * change a space falls. The colour and size helpers are called directly as well, because their
 * empty and zero results decide what the parser leaves unset.
 */
#include "formats/latex/latex_reader.h"

#include "latex_reader_fixtures.h"

#include "formats/flow/flow_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

using namespace latex_reader_fixtures;

TEST(latex_reader, character_scopes)
{
    {
        // An argument without braces takes the whole word here, where TeX itself would take the
        // single letter w. The style ends before the space, so " rest" is plain again.
        const FlowDoc doc = parse_latex_document("{\\bfseries bold} plain \\textit{it} \\textbf word rest");
        const FlowPara& para = only_para(doc);
        EXPECT_TRUE(span_with(para, "bold").style.bold);
        EXPECT_FALSE(span_with(para, " plain ").style.bold);
        EXPECT_TRUE(span_with(para, "it").style.italic);
        EXPECT_TRUE(span_with(para, "word").style.bold);
        EXPECT_FALSE(span_with(para, " rest").style.bold);
    }
    {
        // An inner \emph switches italics back off. That gives "b" the same plain style as the
        // space after the group, so the two join in one run, "b ".
        const FlowDoc doc = parse_latex_document("\\emph{a \\emph{b}} {\\Large big {\\normalsize n}}");
        const FlowPara& para = only_para(doc);
        EXPECT_TRUE(span_with(para, "a ").style.italic);
        EXPECT_FALSE(span_with(para, "b ").style.italic);
        EXPECT_EQ(span_with(para, "big ").style.size, 14.4f);
        // The normal size is held as no size at all, so \normalsize inside \Large clears the 14.4
        // and does not store a number.
        EXPECT_EQ(span_with(para, "n").style.size, std::nullopt);
    }
    {
        // The same colour type is reached from four notations: a name, six hex digits, fractions
        // from 0 to 1 (rgb) and whole numbers from 0 to 255 (RGB). The case of the model name
        // tells the last two apart.
        const FlowDoc doc = parse_latex_document(
            "\\textcolor{red}{r}\\textcolor[HTML]{00FF00}{g}\\textcolor[rgb]{0,0,1}{b}\\textcolor[RGB]{1,2,3}{c}"
            "\\colorbox{yellow}{y}\\texttt{t}\\sout{s}\\uline{u}\\textsuperscript{p}");
        const FlowPara& para = only_para(doc);
        EXPECT_EQ(span_with(para, "r").style.color, (doc::Rgb{255, 0, 0}));
        EXPECT_EQ(span_with(para, "g").style.color, (doc::Rgb{0, 255, 0}));
        EXPECT_EQ(span_with(para, "b").style.color, (doc::Rgb{0, 0, 255}));
        EXPECT_EQ(span_with(para, "c").style.color, (doc::Rgb{1, 2, 3}));
        EXPECT_EQ(span_with(para, "y").style.background, (doc::Rgb{255, 255, 0}));
        EXPECT_TRUE(span_with(para, "t").style.code);
        EXPECT_TRUE(span_with(para, "s").style.strike);
        EXPECT_TRUE(span_with(para, "u").style.underline);
        EXPECT_TRUE(span_with(para, "p").style.superscript);
    }
    {
        // A declaration outside any group stays in force to the end.
        const FlowDoc doc = parse_latex_document("\\bf one\n\ntwo");
        ASSERT_EQ(doc.blocks.size(), 2u);
        EXPECT_TRUE(spans_of(*doc.blocks[1].para())[0]->style.bold);
    }
    {
        // Thirty-three nested groups: the deepest content is plain text without the inner scopes.
        std::string source;
        for (int i = 0; i < 33; ++i)
            source += "{\\bf ";
        source += "deep";
        for (int i = 0; i < 33; ++i)
            source += "}";
        const FlowDoc doc = parse_latex_document(source);
        const FlowPara& para = only_para(doc);
        const auto spans = spans_of(para);
        ASSERT_FALSE(spans.empty());
        EXPECT_NE(flow::para_text(para).find("deep"), std::string::npos);
    }
}

TEST(latex_reader, links_anchors_and_math)
{
    // The label becomes a bookmark and \ref a link to "#k" whose visible text is the key. The
    // display equation splits the paragraph, which makes three blocks: text, equation, text.
    const FlowDoc doc = parse_latex_document("\\label{k}See \\ref{k} and $x^2$.\\[ \\frac{a}{b} \\] After");
    ASSERT_EQ(doc.blocks.size(), 3u);
    const FlowPara& first = *doc.blocks[0].para();
    ASSERT_TRUE(std::holds_alternative<FlowInline::Bookmark>(first.inlines[0].value));
    EXPECT_EQ(std::get<FlowInline::Bookmark>(first.inlines[0].value).name, "k");
    EXPECT_EQ(span_with(first, "k").style.link.view(), "#k");
    bool inline_math = false;
    for (const auto& item : first.inlines)
        if (const auto* eq = std::get_if<FlowInline::Equation>(&item.value))
            inline_math = eq->linear == "x^2" && !eq->display;
    EXPECT_TRUE(inline_math);
    const auto& display = std::get<FlowInline::Equation>(doc.blocks[1].para()->inlines.at(0).value);
    // Equations are kept in a linear form, so \frac{a}{b} comes back as a/b.
    EXPECT_EQ(display.linear, "a/b");
    EXPECT_TRUE(display.display);
    EXPECT_EQ(flow::para_text(*doc.blocks[2].para()), "After");
}

TEST(latex_reader, colours_and_sizes)
{
    // A mix is cut at its first exclamation mark, which leaves pure blue, and the leading space is
    // dropped.
    EXPECT_EQ(parse_latex_colour(std::nullopt, " blue!40!white"), (doc::Rgb{0, 0, 255}));
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(parse_latex_colour("gray", "0.5"), (doc::Rgb{128, 128, 128}));
    // Out-of-range parts are clamped, 300 to 255 and -2 to 0, while 7.9 loses its fraction and
    // gives 7.
    EXPECT_EQ(parse_latex_colour("RGB", "300, -2, 7.9"), (doc::Rgb{255, 0, 7}));
    EXPECT_EQ(parse_latex_colour("rgb", "1,0.5"), std::nullopt);
    EXPECT_EQ(parse_latex_colour("HTML", "zzzzzz"), std::nullopt);
    EXPECT_EQ(parse_latex_colour(std::nullopt, "chartreuse"), std::nullopt);
    EXPECT_EQ(font_size_for_name("LARGE"), 17.28f);
    // Zero means a known name that sets no explicit size; an unknown name gives nullopt instead.
    EXPECT_EQ(font_size_for_name("normalsize"), 0.0f);
    EXPECT_EQ(font_size_for_name("enormous"), std::nullopt);
    // A size of 5000 is out of range and is ignored, but the text after it is kept.
    const FlowDoc doc = parse_latex_document("{\\fontsize{11pt}{13pt}\\selectfont a}{\\fontsize{5000}{1}b}");
    const FlowPara& para = only_para(doc);
    EXPECT_EQ(span_with(para, "a").style.size, 11.0f);
    EXPECT_EQ(span_with(para, "b").style.size, std::nullopt);
}

}
}
