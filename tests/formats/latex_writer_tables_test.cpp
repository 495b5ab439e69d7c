/*
 * Checks how tables are written: the column widths, the choice between tabular and longtable,
 * spans, shading, paragraphs inside cells and deep nesting. The columns share a text width of 345
 * points, and each gives up 12 of them for padding. Packages are looked for in the whole file and
 * rows in its body. The last test also reads a table back, to show that paragraphs in one cell
 * stay apart.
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

TEST(latex_writer, tables)
{
    FlowTable table;
    // The widths are proportions, not points. The first is 100/600 of 345, which is 57.5, less 12
    // gives 45.5. The others are 115 - 12 = 103 and 172.5 - 12 = 160.5.
    table.widths = {100, 200, 300};
    table.rows.push_back(FlowRow{{cell_of("a"), cell_of("b"), cell_of("c")}});
    // A table that fits on a page is a tabular, and no package is loaded for it.
    EXPECT_EQ(body_of_blocks({table}),
              "\\noindent\\begin{tabular}{|p{45.5pt}|p{103pt}|p{160.5pt}|}\n\\hline\na & b & c \\\\\n\\hline\n"
              "\\end{tabular}");
    FlowDoc plain;
    plain.blocks.emplace_back(table);
    EXPECT_EQ(write_latex_flow(plain).find("\\usepackage{longtable}"), std::string::npos);

    // A tabular does not break across pages, so one taller than a page would lose the rows past its
    // foot: a table of the body that long breaks between its rows; inside a cell it cannot.
    for (const bool by_rows : {true, false}) {
        SCOPED_TRACE(by_rows ? "many rows" : "a few tall rows");
        FlowTable tall;
        // Height can come from many rows or from wrapping. Three rows of 2000 characters in a
        // column of 160.5 points run past a page just as sixty short rows do.
        const std::string long_text(2000, 'x');
        for (int r = 0; r < (by_rows ? 60 : 3); ++r)
            tall.rows.push_back(FlowRow{{cell_of(by_rows ? "row" : long_text), cell_of("b")}});
        FlowDoc tall_doc;
        tall_doc.blocks.emplace_back(tall);
        const std::string tall_file = write_latex_flow(tall_doc);
        EXPECT_NE(tall_file.find("\\usepackage{longtable}\n"), std::string::npos);
        EXPECT_TRUE(body_of(tall_file).starts_with("\\begin{longtable}[l]{|p{160.5pt}|p{160.5pt}|}\n\\hline\n"));
        EXPECT_TRUE(body_of(tall_file).ends_with("\\end{longtable}"));
        FlowTable outer;
        FlowCell holder;
        holder.blocks.emplace_back(tall);
        outer.rows.push_back(FlowRow{{holder}});
        // The table holding it is as tall, and breaks; the one in its cell is a tabular.
        const std::string nested = body_of_blocks({outer});
        // A single column takes the full width, 345 - 12 = 333 points.
        EXPECT_TRUE(nested.starts_with("\\begin{longtable}[l]{|p{333pt}|}\n\\hline\n\\noindent\\begin{tabular}{|"))
            << nested.substr(0, 200);
        // Starting at 20 skips the name in the opening command. The next one found must also be
        // the last, the closing command, so no second longtable is nested inside.
        EXPECT_EQ(nested.find("longtable", 20), nested.rfind("longtable"));
    }

    // No widths are given, so the grid comes from the widest row: one cell and a span of five make
    // six columns.
    FlowTable spans;
    FlowCell wide = cell_of("w");
    wide.col_span = 5;
    FlowCell tall = cell_of("t");
    // A row span is capped at 1000 in the output, however many rows the table really has.
    tall.row_span = 2000;
    tall.shading = doc::Rgb{0xAB, 0xCD, 0xEF};
    FlowCell first = cell_of("f");
    spans.rows.push_back(FlowRow{{first, wide}});
    spans.rows.push_back(FlowRow{{tall, cell_of("x"), cell_of("y")}});
    // A merged cell holds the place under the row span. It is written as an empty first cell,
    // which keeps p and q in their own columns.
    FlowCell covered;
    covered.merged = true;
    spans.rows.push_back(FlowRow{{covered, cell_of("p"), cell_of("q")}});
    FlowDoc doc;
    doc.blocks.emplace_back(spans);
    const std::string file = write_latex_flow(doc);
    // The table option of xcolor is what provides \cellcolor.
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
    // A heading in a cell turns into bold text. The paragraphs are separated by \par, and the last
    // one ends with the row instead.
    mixed.blocks.emplace_back(kind_of("H", ParaKind::Heading, 1));
    inner.rows.push_back(FlowRow{{mixed}});
    EXPECT_EQ(body_of_blocks({inner}),
              "\\noindent\\begin{tabular}{|p{333pt}|}\n\\hline\n$x$\\par\n\\texttt{a~b}\\par\n\\textbf{H} \\\\\n\\hline\n"
              "\\end{tabular}");
}

TEST(latex_writer, deep_tables_degrade_to_text)
{
    FlowTable table;
    table.rows.push_back(FlowRow{{cell_of("core")}});
    // Nine wrappings around the core table make ten levels.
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
    // Nine levels are written as tabulars. The tenth and innermost gives just its text, so "core"
    // is still found.
    EXPECT_EQ(tabulars, 9u);
    EXPECT_TRUE(body.starts_with("\\noindent\\begin{tabular}")) << body;
    EXPECT_NE(body.find("core"), std::string::npos);
}

TEST(latex_writer, right_to_left_paragraphs_in_cells_have_groups_of_their_own)
{
    FlowCell cell;
    // Neither paragraph has a direction set, so the Arabic letters alone have to bring about the
    // right-to-left form.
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
    // Reading back must find two paragraphs in the one cell and restore the direction from the
    // language environment.
    const FlowDoc back = parse_latex_document(file);
    ASSERT_EQ(back.blocks.size(), 1u);
    const auto& blocks = back.blocks[0].table()->rows.at(0).cells.at(0).blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(flow::para_text(*blocks[1].para()), "\u0628");
    EXPECT_EQ(blocks[1].para()->rtl, true);
}

}
}
