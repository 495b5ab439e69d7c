#include "formats/latex/latex_reader.h"

#include "formats/flow/flow_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

using flow::FlowBlock;
using flow::FlowDoc;
using flow::FlowInline;
using flow::FlowPara;
using flow::FlowSpan;
using flow::ListKind;
using flow::ParaKind;
using Kind = LatexTokenKind;

std::vector<std::string> paragraph_texts(const FlowDoc& doc)
{
    std::vector<std::string> out;
    for (const auto& block : doc.blocks)
        if (const FlowPara* para = block.para())
            out.push_back(flow::para_text(*para));
    return out;
}

std::vector<std::string> texts_of(std::string_view source) { return paragraph_texts(parse_latex_document(source)); }

const FlowPara& only_para(const FlowDoc& doc)
{
    EXPECT_EQ(doc.blocks.size(), 1u);
    static const FlowPara empty;
    return doc.blocks.empty() || !doc.blocks[0].para() ? empty : *doc.blocks[0].para();
}

std::vector<const FlowSpan*> spans_of(const FlowPara& para)
{
    std::vector<const FlowSpan*> out;
    for (const auto& item : para.inlines)
        if (const auto* span = std::get_if<FlowSpan>(&item.value))
            out.push_back(span);
    return out;
}

// The span with exactly this text; a failure lists the spans there are.
const FlowSpan& span_with(const FlowPara& para, std::string_view text)
{
    std::string seen;
    for (const FlowSpan* span : spans_of(para)) {
        if (span->text == text)
            return *span;
        seen += "[" + span->text + "]";
    }
    ADD_FAILURE() << "no span \"" << text << "\" among " << seen;
    static const FlowSpan none;
    return none;
}

using Texts = std::vector<std::string>;

struct TextCase {
    std::string_view source;
    Texts paragraphs;
};

TEST(latex_reader, tokenizer)
{
    auto tokens = tokenize_latex("a  b\\foo  \n  c%x\n  d \\% e \\\\$x$$$y$$\\(z\\)\\[w\\]~&{}");
    const std::vector<LatexToken> expected{
        {Kind::Text, "a b", false},     {Kind::Command, "foo", false}, {Kind::Text, "cd ", false},
        {Kind::Command, "%", false},   {Kind::Text, " e ", false},    {Kind::Command, "\\", false},
        {Kind::Math, "x", false},      {Kind::Math, "y", true},       {Kind::Math, "z", false},
        {Kind::Math, "w", true},       {Kind::Tie, "", false},        {Kind::AlignTab, "", false},
        {Kind::BeginGroup, "", false}, {Kind::EndGroup, "", false},
    };
    EXPECT_EQ(tokens, expected);

    // A star directly after a control word belongs to it; a lone backslash at the end gives nothing.
    EXPECT_EQ(tokenize_latex("\\section*{A}\\"),
              (std::vector<LatexToken>{{Kind::Command, "section*", false}, {Kind::BeginGroup, "", false},
                                       {Kind::Text, "A", false}, {Kind::EndGroup, "", false}}));
    EXPECT_EQ(tokenize_latex("\\verb|{x}| \\verb a"),
              (std::vector<LatexToken>{{Kind::Verb, "{x}", false}, {Kind::Text, " a", false}}));
    EXPECT_EQ(tokenize_latex("\\begin{verbatim}[opts]\n x\n\\end{verbatim}"),
              (std::vector<LatexToken>{{Kind::VerbatimEnv, " x\n", false}}));
    EXPECT_EQ(tokenize_latex("\\begin{comment}\nhidden\n\\end{comment}"), std::vector<LatexToken>{});
    EXPECT_EQ(tokenize_latex("\\begin{equation}x\\end{equation}\\begin{math}y\\end{math}"),
              (std::vector<LatexToken>{{Kind::Math, "x", true}, {Kind::Math, "y", false}}));
    const std::string long_name(65, 'n');
    EXPECT_EQ(tokenize_latex("\\begin{" + long_name + "}")[0], (LatexToken{Kind::Command, "begin", false}));
    EXPECT_EQ(tokenize_latex("\\begin { itemize }\\end{itemize}"),
              (std::vector<LatexToken>{{Kind::Begin, "itemize", false}, {Kind::End, "itemize", false}}));
    EXPECT_EQ(tokenize_latex("a\r\n\r\nb"),
              (std::vector<LatexToken>{{Kind::Text, "a", false}, {Kind::ParBreak, "", false}, {Kind::Text, "b", false}}));
    EXPECT_EQ(tokenize_latex("$unclosed"), (std::vector<LatexToken>{{Kind::Math, "unclosed", false}}));
}

TEST(latex_reader, paragraphs_and_spacing)
{
    const TextCase cases[] = {
        {"one  two\nthree", {"one two three"}},
        {"one\n\ntwo", {"one", "two"}},
        {"one\r\n\r\ntwo", {"one", "two"}},
        {"one\r\rtwo", {"one two"}},
        {"\\relax\n\nnext", {"next"}},
        {"a\\relax\n\nb", {"a b"}},
        {"a\\relax\n\n\nb", {"a", "b"}},
        {"50\\% done % rest\nnext", {"50% done next"}},
        {"a\\\nb", {"ab"}},
        {"x\\par y", {"x", "y"}},
        {"a\\\\b", {"a\nb"}},
        {" \t \n\n", {}},
        {"a~b", {"a\u00A0b"}},
        {"a---b--c ``q'' `s'", {"a\u2014b\u2013c \u201Cq\u201D \u2018s'"}},
        {"\\documentclass{article}\\usepackage[utf8]{inputenc}Body", {"Body"}},
        {"\\newcommand{\\foo}[1]{X #1 Y}\\foo{arg} tail", {"arg tail"}},
        {"\\def\\a{\\a\\a}\\a done", {"done"}},
        {"\\unknown[opt]{kept}", {"kept"}},
        {"\\'ecole \\'{\\i} \\'{x} \\'{} \\c c", {"\u00E9cole \u00ED x\u0301 \u0301 \u00E7"}},
        {"\\\"o \\v{s}\\H{o} \\r a", {"\u00F6 \u0161\u0151 \u00E5"}},
        {"\\ss{} \\LaTeX\\ and \\textbf{\\S}", {"\u00DF LaTeX and \u00A7"}},
        {"\\cite{a, b} \\cite[p.~4]{c}", {"[a,  b] [c]"}},
        {"see \\ref{sec:one}", {"see sec:one"}},
        {"\\includegraphics[width=3cm]{fig.png}", {"[Picture: fig.png]"}},
        {"\\footnote{note} after", {"(note) after"}},
        {"\\url{http://a.org/x} \\href{http://b.org}{label}", {"http://a.org/x label"}},
        {"\\input{secret} \\include{other}", {""}},
    };
    for (const auto& c : cases) {
        Texts got = texts_of(c.source);
        // The last case reads no file and leaves no text behind.
        if (c.paragraphs == Texts{""})
            EXPECT_TRUE(got.empty()) << c.source;
        else
            EXPECT_EQ(got, c.paragraphs) << c.source;
    }
}

TEST(latex_reader, document_frame_title_and_author)
{
    const FlowDoc doc = parse_latex_document(
        "\\documentclass{article}\\title{First}\\author{A. \\and B.}\\begin{document}\\title{Later}\\maketitle "
        "Text\\end{document} ignored");
    ASSERT_EQ(doc.blocks.size(), 3u);
    EXPECT_EQ(doc.title, "Later");
    EXPECT_EQ(doc.author, "A. B.");
    EXPECT_EQ(doc.blocks[0].para()->kind, ParaKind::Title);
    EXPECT_EQ(flow::para_text(*doc.blocks[0].para()), "Later");
    EXPECT_EQ(doc.blocks[1].para()->align, doc::ParaAlign::Center);
    EXPECT_EQ(paragraph_texts(doc).back(), "Text");
}

TEST(latex_reader, character_scopes)
{
    {
        const FlowDoc doc = parse_latex_document("{\\bfseries bold} plain \\textit{it} \\textbf word rest");
        const FlowPara& para = only_para(doc);
        EXPECT_TRUE(span_with(para, "bold").style.bold);
        EXPECT_FALSE(span_with(para, " plain ").style.bold);
        EXPECT_TRUE(span_with(para, "it").style.italic);
        EXPECT_TRUE(span_with(para, "word").style.bold);
        EXPECT_FALSE(span_with(para, " rest").style.bold);
    }
    {
        const FlowDoc doc = parse_latex_document("\\emph{a \\emph{b}} {\\Large big {\\normalsize n}}");
        const FlowPara& para = only_para(doc);
        EXPECT_TRUE(span_with(para, "a ").style.italic);
        EXPECT_FALSE(span_with(para, "b ").style.italic);
        EXPECT_EQ(span_with(para, "big ").style.size, 14.4f);
        EXPECT_EQ(span_with(para, "n").style.size, std::nullopt);
    }
    {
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
    EXPECT_EQ(display.linear, "a/b");
    EXPECT_TRUE(display.display);
    EXPECT_EQ(flow::para_text(*doc.blocks[2].para()), "After");
}

TEST(latex_reader, headings)
{
    struct HeadingCase {
        std::string_view source;
        std::vector<std::uint8_t> levels;
    };
    const HeadingCase cases[] = {
        {"\\section{A}\\subsection*{B}\\paragraph{C}", {1, 2, 4}},
        {"\\chapter{A}\\section{B}", {1, 2}},
        {"\\part{P}\\chapter{A}\\section{B}\\subparagraph{S}", {1, 2, 3, 6}},
        {"\\section[short]{Long}", {1}},
    };
    for (const auto& c : cases) {
        const FlowDoc doc = parse_latex_document(c.source);
        std::vector<std::uint8_t> levels;
        for (const auto& block : doc.blocks) {
            EXPECT_EQ(block.para()->kind, ParaKind::Heading) << c.source;
            levels.push_back(block.para()->heading_level);
        }
        EXPECT_EQ(levels, c.levels) << c.source;
    }
    EXPECT_EQ(texts_of("\\section[short]{Long}"), Texts{"Long"});
    const FlowDoc bib = parse_latex_document("\\chapter{C}\\begin{thebibliography}{9}\\bibitem{k} Entry\\end{thebibliography}");
    ASSERT_EQ(bib.blocks.size(), 3u);
    EXPECT_EQ(bib.blocks[1].para()->heading_level, 2);
    EXPECT_EQ(flow::para_text(*bib.blocks[2].para()), "[k] Entry");
}

TEST(latex_reader, lists)
{
    std::string nested = "\\begin{enumerate}\\item one\\begin{itemize}\\item inner\\end{itemize}\\item two\\end{enumerate}";
    const FlowDoc doc = parse_latex_document(nested);
    ASSERT_EQ(doc.blocks.size(), 3u);
    EXPECT_EQ(doc.blocks[0].para()->list, ListKind::Ordered);
    EXPECT_EQ(doc.blocks[0].para()->list_level, 0);
    EXPECT_EQ(doc.blocks[1].para()->list, ListKind::Bullet);
    EXPECT_EQ(doc.blocks[1].para()->list_level, 1);
    EXPECT_EQ(doc.blocks[2].para()->list_level, 0);

    std::string deep;
    for (int i = 0; i < 10; ++i)
        deep += "\\begin{itemize}";
    deep += "\\item x";
    const FlowDoc ten = parse_latex_document(deep);
    ASSERT_EQ(ten.blocks.size(), 1u);
    EXPECT_EQ(ten.blocks[0].para()->list_level, 8);

    const FlowDoc labelled = parse_latex_document("\\begin{description}\\item[Term] text \\item\\end{description}");
    ASSERT_EQ(labelled.blocks.size(), 2u);
    EXPECT_TRUE(span_with(*labelled.blocks[0].para(), "Term ").style.bold);
    // An empty item still stands.
    EXPECT_EQ(labelled.blocks[1].para()->list, ListKind::Bullet);
}

TEST(latex_reader, environments)
{
    {
        const FlowDoc doc = parse_latex_document("\\begin{center}mid \\bfseries b\\end{center} after");
        ASSERT_EQ(doc.blocks.size(), 2u);
        EXPECT_EQ(doc.blocks[0].para()->align, doc::ParaAlign::Center);
        // Paragraph scope: the declaration outlives the environment.
        EXPECT_TRUE(spans_of(*doc.blocks[1].para())[0]->style.bold);
        EXPECT_EQ(doc.blocks[1].para()->align, std::nullopt);
    }
    {
        const FlowDoc doc = parse_latex_document("\\begin{figure}\\bfseries in\\caption{Cap}\\end{figure} after");
        ASSERT_EQ(doc.blocks.size(), 3u);
        EXPECT_EQ(doc.blocks[1].para()->align, doc::ParaAlign::Center);
        EXPECT_TRUE(spans_of(*doc.blocks[1].para())[0]->style.italic);
        EXPECT_FALSE(spans_of(*doc.blocks[2].para())[0]->style.bold);
    }
    {
        const FlowDoc doc = parse_latex_document("\\begin{proof}Done.\\end{proof}\\begin{theorem}[T]All.\\end{theorem}");
        ASSERT_EQ(doc.blocks.size(), 2u);
        EXPECT_TRUE(span_with(*doc.blocks[0].para(), "Proof. ").style.italic);
        EXPECT_TRUE(span_with(*doc.blocks[1].para(), "Theorem. ").style.bold);
        EXPECT_EQ(flow::para_text(*doc.blocks[0].para()), "Proof. Done.");
    }
    {
        const FlowDoc doc = parse_latex_document("\\begin{quote}q1\n\nq2\\end{quote}\\begin{abstract}abs\\end{abstract}");
        ASSERT_EQ(doc.blocks.size(), 4u);
        EXPECT_EQ(doc.blocks[0].para()->kind, ParaKind::Quote);
        EXPECT_EQ(doc.blocks[1].para()->kind, ParaKind::Quote);
        EXPECT_EQ(flow::para_text(*doc.blocks[2].para()), "Abstract");
        EXPECT_EQ(doc.blocks[3].para()->kind, ParaKind::Quote);
    }
    EXPECT_EQ(texts_of("before \\begin{unknownenv}inside\\end{unknownenv} after"), Texts{"before inside after"});
    {
        const FlowDoc doc = parse_latex_document("\\begin{verbatim}\na {b}\n\n  c\n\\end{verbatim}");
        ASSERT_EQ(doc.blocks.size(), 3u);
        for (const auto& block : doc.blocks) {
            EXPECT_EQ(block.para()->kind, ParaKind::Code);
            EXPECT_EQ(block.para()->inlines.size(), 1u);
        }
        EXPECT_EQ(paragraph_texts(doc), (Texts{"a {b}", "", "  c"}));
    }
    {
        const FlowDoc doc = parse_latex_document("x\\hrule y\\rule{2cm}{1pt}\\rule{\\linewidth}{1pt}\\newpage z");
        std::vector<ParaKind> kinds;
        for (const auto& block : doc.blocks)
            kinds.push_back(block.para()->kind);
        EXPECT_EQ(kinds, (std::vector<ParaKind>{ParaKind::Normal, ParaKind::Rule, ParaKind::Normal, ParaKind::Rule,
                                                ParaKind::Normal}));
        EXPECT_TRUE(doc.blocks.back().para()->page_break_before);
    }
    {
        // A language environment sets the direction of its paragraphs when the language runs right
        // to left, and gives no text of its own; the starred form changes no direction.
        const FlowDoc doc = parse_latex_document(
            "\\begin{otherlanguage}{arabic}\n\u0646\u0635 \\foreignlanguage{english}{WRC}\n\n"
            "\\begin{otherlanguage}{english}in\\end{otherlanguage}\\end{otherlanguage}\n\n"
            "\\begin{otherlanguage*}{hebrew}x\\end{otherlanguage*} after");
        ASSERT_EQ(paragraph_texts(doc), (Texts{"\u0646\u0635 WRC", "in", "x", "after"}));
        EXPECT_EQ(doc.blocks[0].para()->rtl, true);
        EXPECT_EQ(doc.blocks[1].para()->rtl, false);
        EXPECT_EQ(doc.blocks[2].para()->rtl, std::nullopt);
        EXPECT_EQ(doc.blocks[3].para()->rtl, std::nullopt);
    }
}

TEST(latex_reader, tables)
{
    {
        const FlowDoc doc = parse_latex_document(
            "\\begin{tabular}{|l|c|r|}\\hline a & b & c \\\\ \\hline d & \\textbf{e} & f \\\\ \\hline\\end{tabular}");
        ASSERT_EQ(doc.blocks.size(), 1u);
        const auto* table = doc.blocks[0].table();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rows.size(), 2u);
        EXPECT_EQ(table->rows[0].cells.size(), 3u);
        EXPECT_EQ(flow::blocks_plain_text(table->rows[1].cells[1].blocks), "e");
        EXPECT_TRUE(table->widths.empty());
    }
    {
        const FlowDoc doc = parse_latex_document(
            "\\begin{tabular}{ccc}\\multicolumn{3}{c}{wide}\\\\ \\multicolumn{100}{c}{x}\\\\ a&b&c\\end{tabular}");
        const auto* table = doc.blocks.at(0).table();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows[0].cells.size(), 1u);
        EXPECT_EQ(table->rows[0].cells[0].col_span, 3u);
        EXPECT_EQ(table->rows[1].cells[0].col_span, 63u);
    }
    {
        const FlowDoc doc = parse_latex_document(
            "\\begin{tabular}{ll}\\multirow{2}{*}{tall} & a \\\\ & b \\\\ \\cellcolor[HTML]{FF0000} c & d\\end{tabular}");
        const auto* table = doc.blocks.at(0).table();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rows.size(), 3u);
        EXPECT_EQ(table->rows[0].cells[0].row_span, 2u);
        EXPECT_TRUE(table->rows[1].cells[0].merged);
        EXPECT_FALSE(table->rows[2].cells[0].merged);
        EXPECT_EQ(table->rows[2].cells[0].shading, (doc::Rgb{255, 0, 0}));
    }
    {
        const FlowDoc doc = parse_latex_document("\\begin{tabular}{p{3cm}p{3cm}p{3cm}}a&b&c\\end{tabular}");
        const auto* table = doc.blocks.at(0).table();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->widths.size(), 3u);
        EXPECT_NEAR(table->widths[0], 97.35, 0.01);
    }
    {
        // An unterminated table takes the rest; nested tables end at their own end.
        const FlowDoc doc = parse_latex_document(
            "\\begin{tabular}{l}\\begin{tabular}{l}in\\end{tabular} & x\\end{tabular} after");
        const auto* table = doc.blocks.at(0).table();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rows.size(), 1u);
        ASSERT_EQ(table->rows[0].cells.size(), 2u);
        EXPECT_NE(table->rows[0].cells[0].blocks.at(0).table(), nullptr);
        EXPECT_EQ(paragraph_texts(doc), Texts{"after"});
    }
}

TEST(latex_reader, column_specs)
{
    struct SpecCase {
        std::string_view spec;
        std::size_t columns;
        std::size_t widths;
    };
    const SpecCase cases[] = {
        {"|l|c|r|", 3, 0},
        {"p{3cm}p{3cm}p{3cm}", 3, 3},
        {"p{3cm}lp{3cm}", 3, 0},
        {"*{4}{c}", 4, 0},
        {"*{2}{p{1in}}", 2, 2},
        {"@{}l>{\\bfseries}c<{x}!{y}r@{}", 3, 0},
        {"p{bad}", 1, 0},
        {"*{1000}{p{1pt}}", 64, 0},
        {"*{60}{p{1pt}}", 60, 60},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const ColumnSpec spec = parse_column_spec(c.spec, 0);
        EXPECT_EQ(spec.columns, c.columns) << c.spec;
        EXPECT_EQ(spec.widths.size(), c.widths) << c.spec;
    }
    auto nested = [](int levels) {
        std::string spec;
        for (int i = 0; i < levels; ++i)
            spec += "*{64}{";
        spec += "c";
        for (int i = 0; i < levels; ++i)
            spec += "}";
        return spec;
    };
    EXPECT_EQ(parse_column_spec(nested(3), 0).columns, 64u * 64u * 64u);
    // Beyond the nesting bound a repetition is not expanded at all.
    EXPECT_EQ(parse_column_spec(nested(100), 0).columns, 0u);
}

TEST(latex_reader, colours_and_sizes)
{
    EXPECT_EQ(parse_latex_colour(std::nullopt, " blue!40!white"), (doc::Rgb{0, 0, 255}));
    EXPECT_EQ(parse_latex_colour("gray", "0.5"), (doc::Rgb{128, 128, 128}));
    EXPECT_EQ(parse_latex_colour("RGB", "300, -2, 7.9"), (doc::Rgb{255, 0, 7}));
    EXPECT_EQ(parse_latex_colour("rgb", "1,0.5"), std::nullopt);
    EXPECT_EQ(parse_latex_colour("HTML", "zzzzzz"), std::nullopt);
    EXPECT_EQ(parse_latex_colour(std::nullopt, "chartreuse"), std::nullopt);
    EXPECT_EQ(font_size_for_name("LARGE"), 17.28f);
    EXPECT_EQ(font_size_for_name("normalsize"), 0.0f);
    EXPECT_EQ(font_size_for_name("enormous"), std::nullopt);
    const FlowDoc doc = parse_latex_document("{\\fontsize{11pt}{13pt}\\selectfont a}{\\fontsize{5000}{1}b}");
    const FlowPara& para = only_para(doc);
    EXPECT_EQ(span_with(para, "a").style.size, 11.0f);
    EXPECT_EQ(span_with(para, "b").style.size, std::nullopt);
}

TEST(latex_reader, hostile_input_ends)
{
    const std::string sources[] = {
        std::string(100000, '{'),
        std::string(100000, '}'),
        [] {
            std::string s;
            for (int i = 0; i < 5000; ++i)
                s += "\\begin{itemize}\\textbf{";
            return s;
        }(),
        [] {
            std::string s;
            for (int i = 0; i < 3000; ++i)
                s += "\\begin{tabular}{c}";
            return s;
        }(),
        "\\def\\a{\\a\\a}\\a",
        "\\verb",
        "\\begin{verbatim}",
        "\\'",
        "\\item[",
    };
    for (const auto& source : sources) {
        const FlowDoc doc = parse_latex_document(source);
        (void)doc;
    }
    SUCCEED();
}

}
}
