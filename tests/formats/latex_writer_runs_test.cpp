/*
 * Writes paragraphs built by the fixtures and compares the resulting LaTeX for lists, styled runs,
 * links, pictures, bookmarks and equations. Expectations on the text use the body alone, while
 * those on packages search the whole file, because the preamble depends on what the runs contain.
 * The list test also parses its output back to check the nesting levels.
 */
#include "formats/latex/latex_writer.h"

#include "latex_writer_fixtures.h"

#include "formats/flow/flow_model.h"
#include "base/utf8.h"
#include "formats/latex/latex_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

using namespace latex_writer_fixtures;

TEST(latex_writer, lists)
{
    // LaTeX does not accept a list that holds another list before its first item, so each skipped
    // level gets an empty \item[]. A change of kind at the same level closes the innermost list
    // and leaves the two outer ones open.
    EXPECT_EQ(body_of_blocks({item("deep", ListKind::Bullet, 2), item("n", ListKind::Ordered, 2), para_of("after")}),
              "\\begin{itemize}\n"
              "  \\item[]\n"
              "  \\begin{itemize}\n"
              "    \\item[]\n"
              "    \\begin{itemize}\n"
              "      \\item deep\n"
              "    \\end{itemize}\n"
              "    \\begin{enumerate}\n"
              "      \\item n\n"
              "    \\end{enumerate}\n"
              "  \\end{itemize}\n"
              "\\end{itemize}\n\n"
              "after");
    // A nested numbered list longer than the alphabet counts in digits.
    std::vector<FlowBlock> long_list;
    // The second numbered level is labelled with letters by default, and those run out after 26
    // items, so thirty are enough to need the change to digits.
    for (int i = 0; i < 30; ++i)
        long_list.emplace_back(item("n", ListKind::Ordered, 1));
    const std::string counted = body_of_blocks(long_list);
    EXPECT_NE(counted.find("\\begin{enumerate}\n    \\renewcommand{\\theenumii}{\\arabic{enumii}}\n"), std::string::npos)
        << counted;
    const FlowDoc back = parse_latex_document(write_latex_flow(FlowDoc{long_list, {}, {}, {}, {}, {}, {}}));
    ASSERT_EQ(back.blocks.size(), 31u);  // the item that carries the first level, then the thirty
    EXPECT_EQ(back.blocks[1].para()->list_level, 1);
    EXPECT_EQ(flow::para_text(*back.blocks[1].para()), "n");
    // LaTeX allows four nested itemize lists, so level 7 is held at the fourth.
    const std::string seven = body_of_blocks({item("x", ListKind::Bullet, 7)});
    std::size_t opened = 0;
    for (std::size_t at = seven.find("\\begin{itemize}"); at != std::string::npos; at = seven.find("\\begin{itemize}", at + 1))
        ++opened;
    EXPECT_EQ(opened, 4u);
}

TEST(latex_writer, run_wrappers)
{
    // The nesting order is fixed, with colour outside, then italics, then bold next to the text.
    SpanStyle all;
    all.bold = true;
    all.italic = true;
    all.color = doc::Rgb{255, 0, 16};
    EXPECT_EQ(body_of_blocks({para_of("x", all)}), "\\textcolor[HTML]{FF0010}{\\textit{\\textbf{x}}}");
    SpanStyle black;
    // Black is what text has anyway, so it adds no wrapper.
    black.color = doc::Rgb{0, 0, 0};
    EXPECT_EQ(body_of_blocks({para_of("x", black)}), "x");
    SpanStyle sized;
    // The line spacing is 1.2 times the size, hence 13.2 for 11.
    sized.size = 11;
    EXPECT_EQ(body_of_blocks({para_of("x", sized)}), "{\\fontsize{11}{13.2}\\selectfont x}");
    // TeX swallows a space that follows a command name, so a run that begins with one needs the
    // empty braces to keep it.
    EXPECT_EQ(body_of_blocks({para_of(" x", sized)}), "{\\fontsize{11}{13.2}\\selectfont{} x}");
    // A size outside the accepted range is dropped and the text is written bare.
    sized.size = 2000;
    EXPECT_EQ(body_of_blocks({para_of("x", sized)}), "x");
    SpanStyle code;
    code.code = true;
    code.superscript = true;
    EXPECT_EQ(body_of_blocks({para_of("a b", code)}), "\\textsuperscript{\\texttt{a~b}}");
    SpanStyle lines;
    lines.underline = true;
    lines.strike = true;
    FlowDoc doc;
    doc.blocks.emplace_back(para_of("u", lines));
    const std::string file = write_latex_flow(doc);
    // The normalem option keeps ulem from turning \emph into underlining.
    EXPECT_NE(file.find("\\usepackage[normalem]{ulem}"), std::string::npos);
    EXPECT_EQ(body_of(file), "\\sout{\\uline{u}}");

    struct LinkCase {
        std::string_view target;
        std::string_view body;
    };
    // A target that starts with # becomes an internal link without that sign. The last two schemes
    // lose the link and keep their text.
    const LinkCase links[] = {
        {"#anchor_1", "\\hyperlink{anchor_1}{t}"},
        {"http://a.org/?q=1#f", "\\href{http://a.org/?q=1\\#f}{t}"},
        {"javascript:alert(1)", "t"},
        {"file:///etc/passwd", "t"},
    };
    for (const auto& link : links) {
        SpanStyle style;
        style.link = std::string(link.target);
        EXPECT_EQ(body_of_blocks({para_of("t", style)}), link.body) << link.target;
    }
}

TEST(latex_writer, other_runs)
{
    // Pictures are replaced by their description in italics, trimmed, or by a bare label when
    // there is none. The display equation starts on a new line, and its fraction loses the
    // parentheses, since \frac already groups both parts.
    FlowPara para;
    para.inlines.push_back({flow::FlowImage{"png", "  a dog ", {}, 10, 10}});
    para.inlines.push_back({flow::FlowImage{"png", "", {}, 10, 10}});
    para.inlines.push_back({FlowInline::Bookmark{"b#1"}});
    para.inlines.push_back({FlowInline::Equation{"x^2", false}});
    para.inlines.push_back({FlowInline::Equation{"(a)/(b)", true}});
    FlowDoc doc;
    doc.blocks.emplace_back(std::move(para));
    const std::string file = write_latex_flow(doc);
    EXPECT_NE(file.find("\\usepackage{amsmath}\n\\usepackage{amssymb}\n"), std::string::npos);
    EXPECT_EQ(body_of(file),
              "\\textit{[Picture: a dog]}\\textit{[Picture]}\\hypertarget{b\\#1}{}$x^2$\n\\[ \\frac{a}{b} \\]");
}

}
}
