/*
 * Checks how sectioning commands, lists and environments become blocks of the flow document. The
 * document is one flat sequence, so nesting shows only in paragraph properties such as list level,
 * kind, alignment and direction. Each test parses a short source, asserts the number of blocks
 * where it then indexes them, and reads those properties. Spans are inspected where a style must
 * begin or end at a certain place.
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

TEST(latex_reader, headings)
{
    struct HeadingCase {
        std::string_view source;
        std::vector<std::uint8_t> levels;
    };
    // Levels depend on which commands the document uses: \section is 1 alone, 2 beside \chapter
    // and 3 when \part is there too. Counted on from there, \subparagraph would be 7 but is held
    // at 6.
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
            // para() is dereferenced unchecked, which holds as long as no case contains a table.
            EXPECT_EQ(block.para()->kind, ParaKind::Heading) << c.source;
            levels.push_back(block.para()->heading_level);
        }
        EXPECT_EQ(levels, c.levels) << c.source;
    }
    EXPECT_EQ(texts_of("\\section[short]{Long}"), Texts{"Long"});
    // The bibliography brings its own heading, placed one level below the chapter, so the entry is
    // the third block. The width argument "9" leaves no text.
    const FlowDoc bib = parse_latex_document("\\chapter{C}\\begin{thebibliography}{9}\\bibitem{k} Entry\\end{thebibliography}");
    ASSERT_EQ(bib.blocks.size(), 3u);
    EXPECT_EQ(bib.blocks[1].para()->heading_level, 2);
    EXPECT_EQ(flow::para_text(*bib.blocks[2].para()), "[k] Entry");
}

TEST(latex_reader, lists)
{
    // The inner list does not end the outer one: the levels run 0, 1, 0 and the last item belongs
    // to the enumeration again.
    std::string nested = "\\begin{enumerate}\\item one\\begin{itemize}\\item inner\\end{itemize}\\item two\\end{enumerate}";
    const FlowDoc doc = parse_latex_document(nested);
    ASSERT_EQ(doc.blocks.size(), 3u);
    EXPECT_EQ(doc.blocks[0].para()->list, ListKind::Ordered);
    EXPECT_EQ(doc.blocks[0].para()->list_level, 0);
    EXPECT_EQ(doc.blocks[1].para()->list, ListKind::Bullet);
    EXPECT_EQ(doc.blocks[1].para()->list_level, 1);
    EXPECT_EQ(doc.blocks[2].para()->list_level, 0);

    // Levels count from zero, so the tenth list would be level 9; 8 is the deepest one given. None
    // of the lists is closed, and the item must still come out.
    std::string deep;
    for (int i = 0; i < 10; ++i)
        deep += "\\begin{itemize}";
    deep += "\\item x";
    const FlowDoc ten = parse_latex_document(deep);
    ASSERT_EQ(ten.blocks.size(), 1u);
    EXPECT_EQ(ten.blocks[0].para()->list_level, 8);

    const FlowDoc labelled = parse_latex_document("\\begin{description}\\item[Term] text \\item\\end{description}");
    ASSERT_EQ(labelled.blocks.size(), 2u);
    // The label is a span of its own, with the space that separates it from the text inside the
    // bold part.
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
        // A figure limits the declaration, unlike the center environment above: \bfseries does not
        // reach the text behind it. The caption becomes a separate paragraph, centred and italic.
        const FlowDoc doc = parse_latex_document("\\begin{figure}\\bfseries in\\caption{Cap}\\end{figure} after");
        ASSERT_EQ(doc.blocks.size(), 3u);
        EXPECT_EQ(doc.blocks[1].para()->align, doc::ParaAlign::Center);
        EXPECT_TRUE(spans_of(*doc.blocks[1].para())[0]->style.italic);
        EXPECT_FALSE(spans_of(*doc.blocks[2].para())[0]->style.bold);
    }
    {
        // The opening word is supplied by the reader as a span of its own, so its style does not
        // spread to the body.
        const FlowDoc doc = parse_latex_document("\\begin{proof}Done.\\end{proof}\\begin{theorem}[T]All.\\end{theorem}");
        ASSERT_EQ(doc.blocks.size(), 2u);
        EXPECT_TRUE(span_with(*doc.blocks[0].para(), "Proof. ").style.italic);
        EXPECT_TRUE(span_with(*doc.blocks[1].para(), "Theorem. ").style.bold);
        EXPECT_EQ(flow::para_text(*doc.blocks[0].para()), "Proof. Done.");
    }
    {
        // A blank line splits the quotation into two paragraphs that both keep the kind. The
        // abstract gives a title line followed by its body, which makes four blocks.
        const FlowDoc doc = parse_latex_document("\\begin{quote}q1\n\nq2\\end{quote}\\begin{abstract}abs\\end{abstract}");
        ASSERT_EQ(doc.blocks.size(), 4u);
        EXPECT_EQ(doc.blocks[0].para()->kind, ParaKind::Quote);
        EXPECT_EQ(doc.blocks[1].para()->kind, ParaKind::Quote);
        EXPECT_EQ(flow::para_text(*doc.blocks[2].para()), "Abstract");
        EXPECT_EQ(doc.blocks[3].para()->kind, ParaKind::Quote);
    }
    // The marks of an unknown environment vanish without starting a new paragraph.
    EXPECT_EQ(texts_of("before \\begin{unknownenv}inside\\end{unknownenv} after"), Texts{"before inside after"});
    {
        // Each verbatim line is a paragraph. The blank line must keep its one empty inline, and
        // the indentation of "  c" must survive; the line ends next to the environment's marks add
        // no paragraphs.
        const FlowDoc doc = parse_latex_document("\\begin{verbatim}\na {b}\n\n  c\n\\end{verbatim}");
        ASSERT_EQ(doc.blocks.size(), 3u);
        for (const auto& block : doc.blocks) {
            EXPECT_EQ(block.para()->kind, ParaKind::Code);
            EXPECT_EQ(block.para()->inlines.size(), 1u);
        }
        EXPECT_EQ(paragraph_texts(doc), (Texts{"a {b}", "", "  c"}));
    }
    {
        // Only \hrule and the rule as wide as the line become Rule paragraphs; the 2cm one does
        // not break up the text of "y". \newpage adds no block but sets a flag on the next
        // paragraph.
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
        // The direction has three states. English inside Arabic needs an explicit false, while
        // paragraphs that no language environment governs stay unset. The English word within the
        // first paragraph does not turn it around.
        EXPECT_EQ(doc.blocks[0].para()->rtl, true);
        EXPECT_EQ(doc.blocks[1].para()->rtl, false);
        EXPECT_EQ(doc.blocks[2].para()->rtl, std::nullopt);
        EXPECT_EQ(doc.blocks[3].para()->rtl, std::nullopt);
    }
}

}
}
