#include "formats/latex/latex_writer.h"

#include "formats/flow/flow_model.h"
#include "base/utf8.h"
#include "formats/latex/latex_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

using flow::FlowBlock;
using flow::FlowCell;
using flow::FlowDoc;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowRow;
using flow::FlowSpan;
using flow::FlowTable;
using flow::ListKind;
using flow::ParaKind;
using flow::SpanStyle;

FlowPara para_of(std::string_view text, SpanStyle style = {})
{
    FlowPara para;
    flow::push_text_run(para.inlines, text, style);
    return para;
}

FlowPara kind_of(std::string_view text, ParaKind kind, std::uint8_t level = 0)
{
    FlowPara para = para_of(text);
    para.kind = kind;
    para.heading_level = level;
    return para;
}

FlowPara item(std::string_view text, ListKind kind, std::uint8_t level)
{
    FlowPara para = para_of(text);
    para.list = kind;
    para.list_level = level;
    return para;
}

std::string body_of(const std::string& file)
{
    const std::string begin = "\\begin{document}\n\n";
    const std::size_t start = file.find(begin);
    const std::size_t end = file.rfind("\n\n\\end{document}");
    if (start == std::string::npos || end == std::string::npos || end < start + begin.size())
        return {};
    return file.substr(start + begin.size(), end - start - begin.size());
}

std::string body_of_blocks(std::vector<FlowBlock> blocks)
{
    FlowDoc doc;
    doc.blocks = std::move(blocks);
    return body_of(write_latex_flow(doc));
}

TEST(latex_writer, empty_document_is_the_bare_frame)
{
    FlowDoc doc;
    doc.blocks.emplace_back(FlowPara{});
    EXPECT_EQ(write_latex_flow(doc),
              "% Written by Norvel Calvera (https://calvera.norvel.org).\n"
              "\\documentclass{article}\n"
              "\\usepackage[T1]{fontenc}\n"
              "\\usepackage{hyperref}\n"
              "\n"
              "\\begin{document}\n"
              "\n\n\n"
              "\\end{document}\n");
}

TEST(latex_writer, title_and_metadata)
{
    FlowDoc doc;
    doc.title = "  A & B ";
    doc.keywords = "k";
    doc.blocks.emplace_back(kind_of("", ParaKind::Title));
    doc.blocks.emplace_back(kind_of("Real", ParaKind::Title));
    doc.blocks.emplace_back(kind_of("Second", ParaKind::Title));
    const std::string file = write_latex_flow(doc);
    EXPECT_NE(file.find("\\hypersetup{pdftitle={A \\& B}, pdfkeywords={k}}\n"), std::string::npos);
    EXPECT_NE(file.find("\\title{Real}\n\\author{}\n\\date{}\n"), std::string::npos);
    EXPECT_EQ(body_of(file), "\\maketitle\n\n\\begin{center}\n{\\LARGE Second\\par}\n\\end{center}");
}

TEST(latex_writer, paragraph_kinds)
{
    struct Case {
        FlowPara para;
        std::string_view body;
    };
    FlowPara centred = para_of("c");
    centred.align = doc::ParaAlign::Center;
    FlowPara right = para_of("r");
    right.align = doc::ParaAlign::Right;
    FlowPara broken = para_of("p");
    broken.page_break_before = true;
    FlowPara empty_break;
    empty_break.page_break_before = true;
    const Case cases[] = {
        {kind_of("H", ParaKind::Heading, 0), "\\section*{H}"},
        {kind_of("H", ParaKind::Heading, 3), "\\subsubsection*{H}"},
        {kind_of("H", ParaKind::Heading, 9), "\\subparagraph*{H}"},
        {kind_of("a\nb", ParaKind::Heading, 2), "\\subsection*{a b}"},
        {kind_of("", ParaKind::Rule), "\\noindent\\rule{\\linewidth}{0.4pt}"},
        {centred, "\\begin{center}\nc\n\\end{center}"},
        {right, "\\begin{flushright}\nr\n\\end{flushright}"},
        {broken, "\\clearpage\n\np"},
        {empty_break, "\\clearpage"},
        {para_of("a--b [c] ''"), "a-{}-b [c] '{}'"},
        {para_of("[x"), "{[}x"},
        {para_of("a\n\nb"), "a\\\\\n\\mbox{}\\\\\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(body_of_blocks({c.para}), c.body) << c.body;
}

TEST(latex_writer, quotes_and_code_blocks)
{
    EXPECT_EQ(body_of_blocks({kind_of("q1", ParaKind::Quote), kind_of(" ", ParaKind::Quote), kind_of("q2", ParaKind::Quote)}),
              "\\begin{quote}\nq1\n\nq2\n\\end{quote}");
    EXPECT_EQ(body_of_blocks({kind_of("x \\end{verbatim}\u0001\ty", ParaKind::Code), kind_of("", ParaKind::Code)}),
              "\\begin{verbatim}\nx \\end {verbatim}\ty\n\n\\end{verbatim}");
    EXPECT_EQ(body_of_blocks({kind_of("a;\nb;", ParaKind::Code)}), "\\begin{verbatim}\na;\nb;\n\\end{verbatim}");
}

TEST(latex_writer, lists)
{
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
    for (int i = 0; i < 30; ++i)
        long_list.emplace_back(item("n", ListKind::Ordered, 1));
    const std::string counted = body_of_blocks(long_list);
    EXPECT_NE(counted.find("\\begin{enumerate}\n    \\renewcommand{\\theenumii}{\\arabic{enumii}}\n"), std::string::npos)
        << counted;
    const FlowDoc back = parse_latex_document(write_latex_flow(FlowDoc{long_list, {}, {}, {}, {}, {}, {}}));
    ASSERT_EQ(back.blocks.size(), 31u);  // the item that carries the first level, then the thirty
    EXPECT_EQ(back.blocks[1].para()->list_level, 1);
    EXPECT_EQ(flow::para_text(*back.blocks[1].para()), "n");
    const std::string seven = body_of_blocks({item("x", ListKind::Bullet, 7)});
    std::size_t opened = 0;
    for (std::size_t at = seven.find("\\begin{itemize}"); at != std::string::npos; at = seven.find("\\begin{itemize}", at + 1))
        ++opened;
    EXPECT_EQ(opened, 4u);
}

TEST(latex_writer, run_wrappers)
{
    SpanStyle all;
    all.bold = true;
    all.italic = true;
    all.color = doc::Rgb{255, 0, 16};
    EXPECT_EQ(body_of_blocks({para_of("x", all)}), "\\textcolor[HTML]{FF0010}{\\textit{\\textbf{x}}}");
    SpanStyle black;
    black.color = doc::Rgb{0, 0, 0};
    EXPECT_EQ(body_of_blocks({para_of("x", black)}), "x");
    SpanStyle sized;
    sized.size = 11;
    EXPECT_EQ(body_of_blocks({para_of("x", sized)}), "{\\fontsize{11}{13.2}\\selectfont x}");
    EXPECT_EQ(body_of_blocks({para_of(" x", sized)}), "{\\fontsize{11}{13.2}\\selectfont{} x}");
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
    EXPECT_NE(file.find("\\usepackage[normalem]{ulem}"), std::string::npos);
    EXPECT_EQ(body_of(file), "\\sout{\\uline{u}}");

    struct LinkCase {
        std::string_view target;
        std::string_view body;
    };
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

FlowCell cell_of(std::string_view text)
{
    FlowCell cell;
    cell.blocks.emplace_back(para_of(text));
    return cell;
}

TEST(latex_writer, tables)
{
    FlowTable table;
    table.widths = {100, 200, 300};
    table.rows.push_back(FlowRow{{cell_of("a"), cell_of("b"), cell_of("c")}});
    // A table of the body breaks across pages; one inside a cell is a tabular.
    EXPECT_EQ(body_of_blocks({table}),
              "\\begin{longtable}[l]{|p{45.5pt}|p{103pt}|p{160.5pt}|}\n\\hline\na & b & c \\\\\n\\hline\n"
              "\\end{longtable}");

    FlowTable spans;
    FlowCell wide = cell_of("w");
    wide.col_span = 5;
    FlowCell tall = cell_of("t");
    tall.row_span = 2000;
    tall.shading = doc::Rgb{0xAB, 0xCD, 0xEF};
    FlowCell first = cell_of("f");
    spans.rows.push_back(FlowRow{{first, wide}});
    spans.rows.push_back(FlowRow{{tall, cell_of("x"), cell_of("y")}});
    FlowCell covered;
    covered.merged = true;
    spans.rows.push_back(FlowRow{{covered, cell_of("p"), cell_of("q")}});
    FlowDoc doc;
    doc.blocks.emplace_back(spans);
    const std::string file = write_latex_flow(doc);
    EXPECT_NE(file.find("\\usepackage[table]{xcolor}\n\\usepackage{multirow}\n"), std::string::npos);
    const std::string body = body_of(file);
    // Six equal columns of 57.5 points: the span's width is five of them less the padding.
    EXPECT_NE(body.find("f & \\multicolumn{5}{p{275.5pt}|}{w} \\\\"), std::string::npos) << body;
    EXPECT_NE(body.find("\\cellcolor[HTML]{ABCDEF}\\multirow{1000}{=}{t} & x & y \\\\"), std::string::npos) << body;
    EXPECT_NE(body.find("\n & p & q \\\\"), std::string::npos) << body;

    // A display equation and a code paragraph inside a cell stay inline.
    FlowTable inner;
    FlowCell mixed;
    FlowPara eq;
    eq.inlines.push_back({FlowInline::Equation{"x", true}});
    mixed.blocks.emplace_back(eq);
    mixed.blocks.emplace_back(kind_of("a b", ParaKind::Code));
    mixed.blocks.emplace_back(kind_of("H", ParaKind::Heading, 1));
    inner.rows.push_back(FlowRow{{mixed}});
    EXPECT_EQ(body_of_blocks({inner}),
              "\\begin{longtable}[l]{|p{333pt}|}\n\\hline\n$x$\\par\n\\texttt{a~b}\\par\n\\textbf{H} \\\\\n\\hline\n"
              "\\end{longtable}");
}

TEST(latex_writer, deep_tables_degrade_to_text)
{
    FlowTable table;
    table.rows.push_back(FlowRow{{cell_of("core")}});
    for (int i = 0; i < 9; ++i) {
        FlowTable outer;
        FlowCell cell;
        cell.blocks.emplace_back(table);
        outer.rows.push_back(FlowRow{{cell}});
        table = outer;
    }
    const std::string body = body_of_blocks({table});
    std::size_t tabulars = 0;
    for (std::size_t at = body.find("\\begin{tabular}"); at != std::string::npos; at = body.find("\\begin{tabular}", at + 1))
        ++tabulars;
    EXPECT_EQ(tabulars, 8u);
    EXPECT_TRUE(body.starts_with("\\begin{longtable}")) << body;
    EXPECT_NE(body.find("core"), std::string::npos);
}

// Text that pdflatex's fonts cannot set makes a source for a Unicode engine, with fonts named for
// the scripts it holds; everything else keeps the pdflatex preamble.
TEST(latex_writer, scripts_choose_the_engine_and_fonts)
{
    struct Case {
        std::string_view text;
        std::optional<bool> rtl;
        bool unicode;
        std::string_view babel;  // the babel line, empty for none
        std::vector<std::string_view> languages;
        std::string_view body;
    };
    const Case cases[] = {
        {"caf\u00E9 \u2013 \u201Cq\u201D\u2026 \u20AC", {}, false, "", {}, "caf\u00E9 \u2013 \u201Cq\u201D\u2026 \u20AC"},
        {"\u041F\u0440\u0438\u0432\u0435\u0442", {}, true, "\\usepackage[english]{babel}", {},
         "\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"x\u0302\u2002y", {}, true, "\\usepackage[english]{babel}", {}, "x\u0302\u2002y"},
        {"Hi \u4E16\u754C\u3002 ok", {}, true, "\\usepackage[english]{babel}", {"chinese"},
         "Hi \\foreignlanguage{chinese}{\u4E16\u754C\u3002} ok"},
        {"see \u05E9\u05DC\u05D5\u05DD here", {}, true, "\\usepackage[english, bidi=default]{babel}", {"hebrew"},
         "see \\foreignlanguage{hebrew}{\u05E9\u05DC\u05D5\u05DD} here"},
        // A paragraph that starts right to left is set so; its left-to-right words are English,
        // and the names of the commands the escaping writes are no words.
        {"\u0646\u0635 WRC-12 \u0647\u0646\u0627 % <", {}, true, "\\usepackage[english, bidi=default]{babel}", {"arabic"},
         "\\begin{otherlanguage}{arabic}\n\u0646\u0635 \\foreignlanguage{english}{WRC}-12 \u0647\u0646\u0627 \\% "
         "\\textless{}\n\\end{otherlanguage}"},
        {"Word \u0646\u0635", true, true, "\\usepackage[english, bidi=default]{babel}", {"arabic"},
         "\\begin{otherlanguage}{arabic}\n\\foreignlanguage{english}{Word} \u0646\u0635\n\\end{otherlanguage}"},
        {"\u0646\u0635 x", false, true, "\\usepackage[english, bidi=default]{babel}", {"arabic"},
         "\\foreignlanguage{arabic}{\u0646\u0635} x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FlowPara para = para_of(c.text);
        para.rtl = c.rtl;
        FlowDoc doc;
        doc.blocks.emplace_back(para);
        const std::string file = write_latex_flow(doc);
        EXPECT_EQ(file.find("\n% !TEX program = xelatex\n") != std::string::npos, c.unicode) << file;
        EXPECT_EQ(file.find("\\babelfont{rm}{Noto Serif}\n") != std::string::npos, c.unicode) << file;
        if (!c.babel.empty()) {
            EXPECT_NE(file.find("\n" + std::string(c.babel) + "\n"), std::string::npos) << file;
        }
        std::size_t provided = 0;
        for (std::size_t at = file.find("\\babelprovide"); at != std::string::npos; at = file.find("\\babelprovide", at + 1))
            ++provided;
        EXPECT_EQ(provided, c.languages.size()) << file;
        for (const auto language : c.languages)
            EXPECT_NE(file.find("\\babelprovide[import]{" + std::string(language) + "}\n\\babelfont"), std::string::npos)
                << file;
        EXPECT_EQ(body_of(file), c.body);
    }
}

TEST(latex_writer, right_to_left_paragraphs_in_cells_have_groups_of_their_own)
{
    FlowCell cell;
    cell.blocks.emplace_back(para_of("\u0623"));
    cell.blocks.emplace_back(para_of("\u0628"));
    FlowTable table;
    table.rows.push_back(FlowRow{{cell}});
    FlowDoc doc;
    doc.blocks.emplace_back(table);
    const std::string file = write_latex_flow(doc);
    EXPECT_NE(body_of(file).find("{\\begin{otherlanguage}{arabic}\n\u0623\n\\end{otherlanguage}\\par}\n"
                                 "{\\begin{otherlanguage}{arabic}\n\u0628\n\\end{otherlanguage}\\par} \\\\"),
              std::string::npos)
        << file;
    const FlowDoc back = parse_latex_document(file);
    ASSERT_EQ(back.blocks.size(), 1u);
    const auto& blocks = back.blocks[0].table()->rows.at(0).cells.at(0).blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(flow::para_text(*blocks[1].para()), "\u0628");
    EXPECT_EQ(blocks[1].para()->rtl, true);
}

// What we write reads back to the same structure.
TEST(latex_writer, reads_back)
{
    FlowDoc doc;
    doc.blocks.emplace_back(kind_of("Heading & more", ParaKind::Heading, 1));
    SpanStyle bold;
    bold.bold = true;
    FlowPara mixed = para_of("plain {x} 100% $5 ~ \\ ^_# ");
    flow::push_text_run(mixed.inlines, "bold", bold);
    mixed.inlines.push_back({FlowInline::Equation{"(a+b)/(c+d)", false}});
    doc.blocks.emplace_back(mixed);
    doc.blocks.emplace_back(item("one", ListKind::Bullet, 0));
    doc.blocks.emplace_back(item("two", ListKind::Ordered, 1));
    doc.blocks.emplace_back(kind_of("quoted", ParaKind::Quote));
    doc.blocks.emplace_back(kind_of("code  line", ParaKind::Code));
    FlowPara display;
    display.inlines.push_back({FlowInline::Equation{"\u2211_(i=1)^n i^2", true}});
    doc.blocks.emplace_back(display);
    FlowTable table;
    FlowCell wide = cell_of("w");
    wide.col_span = 2;
    // A line break in a cell must not end the table row, also inside a coloured run.
    SpanStyle blue;
    blue.color = doc::Rgb{0, 0, 255};
    FlowCell broken;
    broken.blocks.emplace_back(para_of("b\nc", blue));
    table.rows.push_back(FlowRow{{cell_of("a"), broken}});
    table.rows.push_back(FlowRow{{wide}});
    doc.blocks.emplace_back(table);

    const FlowDoc back = parse_latex_document(write_latex_flow(doc));
    ASSERT_EQ(back.blocks.size(), doc.blocks.size());
    for (std::size_t i = 0; i < doc.blocks.size(); ++i) {
        SCOPED_TRACE(i);
        if (const FlowPara* para = doc.blocks[i].para()) {
            const FlowPara* again = back.blocks[i].para();
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->kind, para->kind);
            EXPECT_EQ(again->list, para->list);
            EXPECT_EQ(again->list_level, para->list_level);
            EXPECT_EQ(flow::para_text(*again), base::trim_whitespace(flow::para_text(*para)));
        } else {
            const FlowTable* again = back.blocks[i].table();
            ASSERT_NE(again, nullptr);
            ASSERT_EQ(again->rows.size(), 2u);
            EXPECT_EQ(again->rows[0].cells.size(), 2u);
            EXPECT_EQ(again->rows[1].cells.at(0).col_span, 2u);
            EXPECT_EQ(flow::blocks_plain_text(again->rows[0].cells.at(1).blocks), "b\nc");
        }
    }
    const auto& eq = std::get<FlowInline::Equation>(back.blocks[6].para()->inlines.at(0).value);
    EXPECT_TRUE(eq.display);
    EXPECT_TRUE(back.blocks[1].para()->inlines.size() >= 2);
}

}
}
