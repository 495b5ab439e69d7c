/*
 * Checks how the characters in a document decide the preamble and the language switches in the
 * body, and then that written documents can be read again. Text within the reach of pdflatex keeps
 * the short preamble, while other text brings in a Unicode engine, babel and fonts. The first test
 * walks through a table of such texts. The second builds one document of mixed blocks, writes it,
 * parses the result and compares the two block by block.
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

// Text that pdflatex's fonts cannot set makes a source for a Unicode engine, with fonts named for
// the scripts it holds; everything else keeps the pdflatex preamble.
TEST(latex_writer, scripts_choose_the_engine_and_fonts)
{
    // With no rtl value the direction follows from the text, and a set value overrides that. The
    // unicode flag governs the checks for the engine line and the main font together.
    struct Case {
        std::string_view text;
        std::optional<bool> rtl;
        bool unicode;
        std::string_view babel;  // the babel line, empty for none
        std::vector<std::string_view> languages;
        std::string_view body;
    };
    // Accented Latin letters, dashes, quotes and the euro sign stay with pdflatex, but a combining
    // accent or an en space is enough to leave it. Cyrillic needs the Unicode engine and yet no
    // language switch. Chinese, Hebrew and Arabic runs are wrapped, with the spaces at their edges
    // left outside. The last two rows show that a set direction decides which of the two languages
    // is wrapped.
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
        // Comparing with the flag tests both ways, so a row for pdflatex fails if either line
        // appears.
        EXPECT_EQ(file.find("\n% !TEX program = xelatex\n") != std::string::npos, c.unicode) << file;
        EXPECT_EQ(file.find("\\babelfont{rm}{Noto Serif}\n") != std::string::npos, c.unicode) << file;
        if (!c.babel.empty()) {
            // The line breaks on both sides force a match of the whole line, so the bidi option
            // can be neither missing nor added.
            EXPECT_NE(file.find("\n" + std::string(c.babel) + "\n"), std::string::npos) << file;
        }
        // The count catches a language that was provided without need, which the search by name
        // below would not notice.
        std::size_t provided = 0;
        for (std::size_t at = file.find("\\babelprovide"); at != std::string::npos; at = file.find("\\babelprovide", at + 1))
            ++provided;
        EXPECT_EQ(provided, c.languages.size()) << file;
        // The font line has to follow its language directly.
        for (const auto language : c.languages)
            EXPECT_NE(file.find("\\babelprovide[import]{" + std::string(language) + "}\n\\babelfont"), std::string::npos)
                << file;
        EXPECT_EQ(body_of(file), c.body);
    }
}

// What we write reads back to the same structure.
TEST(latex_writer, reads_back)
{
    FlowDoc doc;
    doc.blocks.emplace_back(kind_of("Heading & more", ParaKind::Heading, 1));
    SpanStyle bold;
    bold.bold = true;
    // This puts the characters that need escaping into one run, along with a closing space, to
    // show that they come back as plain text.
    FlowPara mixed = para_of("plain {x} 100% $5 ~ \\ ^_# ");
    flow::push_text_run(mixed.inlines, "bold", bold);
    mixed.inlines.push_back({FlowInline::Equation{"(a+b)/(c+d)", false}});
    doc.blocks.emplace_back(mixed);
    doc.blocks.emplace_back(item("one", ListKind::Bullet, 0));
    // The bullet item before it supplies the outer level, so no empty carrier item is written and
    // the block counts still agree.
    doc.blocks.emplace_back(item("two", ListKind::Ordered, 1));
    doc.blocks.emplace_back(kind_of("quoted", ParaKind::Quote));
    // The two spaces must survive, which they do because verbatim text keeps its spacing.
    doc.blocks.emplace_back(kind_of("code  line", ParaKind::Code));
    FlowPara display;
    display.inlines.push_back({FlowInline::Equation{"\u2211_(i=1)^n i^2", true}});
    doc.blocks.emplace_back(display);
    FlowTable table;
    FlowCell wide = cell_of("w");
    // The span covers both columns of the first row, so the rows stay equally wide.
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
    // The loop pairs blocks by index, so a differing count has to end the test here.
    ASSERT_EQ(back.blocks.size(), doc.blocks.size());
    for (std::size_t i = 0; i < doc.blocks.size(); ++i) {
        SCOPED_TRACE(i);
        if (const FlowPara* para = doc.blocks[i].para()) {
            const FlowPara* again = back.blocks[i].para();
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->kind, para->kind);
            EXPECT_EQ(again->list, para->list);
            EXPECT_EQ(again->list_level, para->list_level);
            // Spaces at the edges of a paragraph are not kept on reading, so the original is
            // trimmed before the comparison.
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
    // Block 6 is the display equation, which has to come back as one and not as inline
    // mathematics.
    const auto& eq = std::get<FlowInline::Equation>(back.blocks[6].para()->inlines.at(0).value);
    EXPECT_TRUE(eq.display);
    EXPECT_TRUE(back.blocks[1].para()->inlines.size() >= 2);
}

}
}
