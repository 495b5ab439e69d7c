/*
 * Checks the LaTeX reader from its tokens up to the finished document. The first test compares
 * token sequences exactly, the next ones compare paragraph texts and the title frame. The last
 * test feeds malformed or endlessly nested sources and asks only that parsing ends. Lists,
 * environments and tables are left aside here except as such input.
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

TEST(latex_reader, tokenizer)
{
    // A control word swallows the white space behind it, line end included, but a control symbol
    // does not: " e " keeps its space after \%. A comment takes its line end and the next line's
    // indentation with it, so "c" and "d" join. The flag in the third place marks display math.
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
    // A space is not accepted as the delimiter of \verb, so the second one yields no verbatim
    // token and its "a" is ordinary text.
    EXPECT_EQ(tokenize_latex("\\verb|{x}| \\verb a"),
              (std::vector<LatexToken>{{Kind::Verb, "{x}", false}, {Kind::Text, " a", false}}));
    // The options and the first line end are left out, but the indentation and the last line end
    // belong to the content.
    EXPECT_EQ(tokenize_latex("\\begin{verbatim}[opts]\n x\n\\end{verbatim}"),
              (std::vector<LatexToken>{{Kind::VerbatimEnv, " x\n", false}}));
    EXPECT_EQ(tokenize_latex("\\begin{comment}\nhidden\n\\end{comment}"), std::vector<LatexToken>{});
    EXPECT_EQ(tokenize_latex("\\begin{equation}x\\end{equation}\\begin{math}y\\end{math}"),
              (std::vector<LatexToken>{{Kind::Math, "x", true}, {Kind::Math, "y", false}}));
    // A name of 65 letters is too long for an environment, so \begin falls back to an ordinary
    // command.
    const std::string long_name(65, 'n');
    EXPECT_EQ(tokenize_latex("\\begin{" + long_name + "}")[0], (LatexToken{Kind::Command, "begin", false}));
    EXPECT_EQ(tokenize_latex("\\begin { itemize }\\end{itemize}"),
              (std::vector<LatexToken>{{Kind::Begin, "itemize", false}, {Kind::End, "itemize", false}}));
    EXPECT_EQ(tokenize_latex("a\r\n\r\nb"),
              (std::vector<LatexToken>{{Kind::Text, "a", false}, {Kind::ParBreak, "", false}, {Kind::Text, "b", false}}));
    // Without a closing dollar sign the math runs to the end of the input.
    EXPECT_EQ(tokenize_latex("$unclosed"), (std::vector<LatexToken>{{Kind::Math, "unclosed", false}}));
}

TEST(latex_reader, paragraphs_and_spacing)
{
    // The line end behind \relax is swallowed, so two of them leave a mere space between "a" and
    // "b" and it takes three to part them. Macros are not expanded: \foo{arg} leaves its argument
    // as text, and the self-referring \a leaves nothing. Accents give a composed letter where one
    // exists, otherwise a combining mark behind the letter, as for \'{x}. Notes, references and
    // pictures come out as readable text.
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
    // The title set last wins, even when it comes after \begin{document}. \maketitle yields two
    // blocks, title and centred author, ahead of the text; what follows \end{document} is not
    // read.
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

TEST(latex_reader, hostile_input_ends)
{
    // These are long runs of unmatched braces, thousands of unclosed lists and tables, a macro
    // that calls itself, and constructs cut off where their argument should begin. Unbounded
    // recursion or a read past the end would show up here.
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
        // The content is left open on purpose. The document is also destroyed in each round, so
        // tearing down a deeply nested result is exercised as well.
        const FlowDoc doc = parse_latex_document(source);
        (void)doc;
    }
    SUCCEED();
}

}
}
