/*
 * Checks the frame of a written file and how whole paragraphs turn into LaTeX: titles, headings,
 * rules, alignment, page breaks, quotes and code. The first test pins the complete file, so that
 * the others can look at the body or at single preamble lines. Adjacent quotes and adjacent code
 * paragraphs are given together, because each such group shares one environment.
 */
#include "formats/latex/latex_writer.h"

#include "latex_writer_fixtures.h"

#include "formats/flow/flow_model.h"
#include "base/utf8.h"
#include "formats/latex/latex_reader.h"
#include "formats/product_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace calvera::formats::latex {
namespace {

using namespace latex_writer_fixtures;

TEST(latex_writer, empty_document_is_the_bare_frame)
{
    FlowDoc doc;
    // An empty paragraph adds nothing, so the blank lines before and after the body meet and leave
    // three empty lines.
    doc.blocks.emplace_back(FlowPara{});
    EXPECT_EQ(write_latex_flow(doc),
              "% Written by Norvel Calvera (" + std::string(product_page()) + ").\n"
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
    // The document's title is trimmed, escaped and used for the PDF metadata, while the printed
    // title comes from the paragraphs below.
    doc.title = "  A & B ";
    doc.keywords = "k";
    // A title without text is passed over. The first one with text fills \title and brings in
    // \maketitle, and a later one is set as large centred text.
    doc.blocks.emplace_back(kind_of("", ParaKind::Title));
    doc.blocks.emplace_back(kind_of("Real", ParaKind::Title));
    doc.blocks.emplace_back(kind_of("Second", ParaKind::Title));
    const std::string file = write_latex_flow(doc);
    EXPECT_NE(file.find("\\hypersetup{pdftitle={A \\& B}, pdfkeywords={k}}\n"), std::string::npos);
    // An empty \date keeps LaTeX from printing the current day.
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
    // Heading levels outside the range fall to the nearest command, 0 to \section and 9 to
    // \subparagraph. A line break in a heading becomes a space. An empty paragraph with a page
    // break still writes the break.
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
    // The blank quote in the middle neither ends the environment nor adds a paragraph of its own.
    EXPECT_EQ(body_of_blocks({kind_of("q1", ParaKind::Quote), kind_of(" ", ParaKind::Quote), kind_of("q2", ParaKind::Quote)}),
              "\\begin{quote}\nq1\n\nq2\n\\end{quote}");
    // The exact closing command would end the environment early, so a space is put inside it. The
    // control character goes, the tab stays, and the empty second paragraph becomes an empty line.
    EXPECT_EQ(body_of_blocks({kind_of("x \\end{verbatim}\u0001\ty", ParaKind::Code), kind_of("", ParaKind::Code)}),
              "\\begin{verbatim}\nx \\end {verbatim}\ty\n\n\\end{verbatim}");
    EXPECT_EQ(body_of_blocks({kind_of("a;\nb;", ParaKind::Code)}), "\\begin{verbatim}\na;\nb;\n\\end{verbatim}");
}

}
}
