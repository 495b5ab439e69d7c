/*
 * Checks how tabular environments become tables of rows and cells, and how their column
 * specifications are counted. The first test parses whole tables and looks at spans, merged cells,
 * shading, widths and nesting. The second calls the specification parser alone, with ordinary,
 * malformed and oversized input.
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

TEST(latex_reader, tables)
{
    {
        // The \hline commands and the last row end must not produce a row, so two remain. Columns
        // of the kinds l, c and r carry no width, which leaves the list empty.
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
        // A span is not limited by the three declared columns but by a fixed bound: 100 becomes
        // 63.
        const FlowDoc doc = parse_latex_document(
            "\\begin{tabular}{ccc}\\multicolumn{3}{c}{wide}\\\\ \\multicolumn{100}{c}{x}\\\\ a&b&c\\end{tabular}");
        const auto* table = doc.blocks.at(0).table();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rows[0].cells.size(), 1u);
        EXPECT_EQ(table->rows[0].cells[0].col_span, 3u);
        EXPECT_EQ(table->rows[1].cells[0].col_span, 63u);
    }
    {
        // The cell below the \multirow stays in its row and is marked as merged, so cells keep
        // their column positions. Two rows are covered, hence the third begins with an ordinary
        // cell.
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
        // The inner table lies in the first cell, and "& x" behind it still belongs to the outer
        // row. If the inner end closed both, the second cell would be missing.
        EXPECT_NE(table->rows[0].cells[0].blocks.at(0).table(), nullptr);
        EXPECT_EQ(paragraph_texts(doc), Texts{"after"});
    }
}

TEST(latex_reader, column_specs)
{
    // The widths member is the number of widths expected, not a measure.
    struct SpecCase {
        std::string_view spec;
        std::size_t columns;
        std::size_t widths;
    };
    // Widths are all or nothing: one l between two p columns empties the list, though three
    // columns are counted. The @, !, > and < parts take an argument but add no column, and p with
    // an unreadable width still counts as one. A repetition is cut to 64, so 1000 gives 64 columns
    // and no widths, while 60 keeps both.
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
    // One level builds "*{64}{c}"; each further level wraps that once more and multiplies the
    // columns by 64.
    auto nested = [](int levels) {
        std::string spec;
        for (int i = 0; i < levels; ++i)
            spec += "*{64}{";
        spec += "c";
        for (int i = 0; i < levels; ++i)
            spec += "}";
        return spec;
    };
    // Three levels give 262144 columns: the limit of 64 holds for each repetition, not for their
    // product.
    EXPECT_EQ(parse_column_spec(nested(3), 0).columns, 64u * 64u * 64u);
    // Beyond the nesting bound a repetition is not expanded at all.
    EXPECT_EQ(parse_column_spec(nested(100), 0).columns, 0u);
}

}
}
