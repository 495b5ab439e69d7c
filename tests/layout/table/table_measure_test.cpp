/*
 * Checks the measuring of column contents and the sharing of a width between columns, without a
 * fixture or a cache. measure_table turns a table into a minimum and a maximum width per column,
 * margins included, and fit_column_widths takes such pairs and chooses widths for a target. The
 * tests cover the limits of both steps as well as ordinary words and spans.
 */
#include "layout/table/table_measure.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::layout {
namespace {

using test::cell;
using test::row;

// The document is built once and shared by the tests, which is possible because it is const.
std::vector<ContentWidths> measure(const doc::Table& table)
{
    static const doc::Document document = doc::new_document();
    return measure_table(document, table, test::stub_paragraph);
}

TEST(MeasureTable, ColumnCountAndEmptyCells)
{
    doc::Table table;
    table.grid = {50, 50, 50};
    // A column without content is 12 wide plus the default margins of 5.4 on each side, which
    // makes 22.8.
    EXPECT_EQ(measure(table), std::vector<ContentWidths>(3, ContentWidths{22.8F, 22.8F}));
    table.grid.assign(70, 10);
    // The grid has 70 columns, but at most 63 are measured.
    EXPECT_EQ(measure(table).size(), 63u);

    doc::Table cells;
    cells.props.cellMargins = std::array<float, 4>{0, 1, 0, 2};
    cells.grid = {10, 10, 10, 10};
    doc::CellProps cont;
    cont.vmerge = doc::VMerge::Continue;
    doc::CellProps down;
    down.textDirection = doc::TextDirection::Down;
    doc::Cell empty;
    // None of these cells adds width: a continued merge, turned text, no blocks and empty text.
    // Each column stays at 12 plus the margins 1 and 2.
    cells.rows.push_back(row({cell("xxxxxxxxxxxxxxxxxxxxxxxx", cont), cell("xxxxxxxxxxxxxxxxxxxxxxx", down), empty,
                              cell("")}));
    for (const auto& e : measure(cells))
        EXPECT_EQ(e, (ContentWidths{15, 15}));
}

TEST(MeasureTable, WordsSpansAndCaps)
{
    doc::Table table;
    table.props.cellMargins = test::kNoMargins;
    table.grid = {10, 10};
    table.rows.push_back(row({cell("xxxxxxxxxxxxxxxxxxxx xxxxxxxxxxxxxxxxxxxxxxxxx"), cell("w2000")}));
    const auto extents = measure(table);
    // The longest word, 25, is the minimum, and both words on one line, 20 + 25, are the maximum.
    // The single cluster of 2000 is cut to 1584 in both.
    EXPECT_EQ(extents[0], (ContentWidths{25, 45}));
    EXPECT_EQ(extents[1], (ContentWidths{1584, 1584}));

    doc::Table spans;
    spans.props.cellMargins = test::kNoMargins;
    spans.grid = {10, 10};
    doc::CellProps two;
    two.span = 2;
    doc::CellProps beyond;
    beyond.span = 5;
    spans.rows.push_back(row({cell(std::string(20, 'x')), cell(std::string(30, 'x'))}));
    spans.rows.push_back(row({cell(std::string(100, 'x'), two)}));
    // The last cell starts at column 2, past the two grid columns, so its 500 must not widen them.
    spans.rows.push_back(row({cell("", two), cell(std::string(500, 'x'), beyond)}));
    const auto spanned = measure(spans);
    EXPECT_EQ(spanned[0].min, 45);
    EXPECT_EQ(spanned[1].min, 55);
}

// The first 4000 paragraphs use up the budget, so the 50-wide one in the last row is not measured.
// The 2-wide cells are then raised to 12.
TEST(MeasureTable, ParagraphBudget)
{
    doc::Table table;
    table.props.cellMargins = test::kNoMargins;
    table.grid = {10};
    for (int i = 0; i < 4000; ++i)
        table.rows.push_back(row({cell("xx")}));
    table.rows.push_back(row({cell(std::string(50, 'x'))}));
    EXPECT_EQ(measure(table)[0], (ContentWidths{12, 12}));
}

TEST(FitColumnWidths, SharesTheTarget)
{
    const std::vector<ContentWidths> extents{{10, 100}, {10, 300}};
    struct Case {
        float target;
        std::vector<float> widths;
    };
    // Above the sum of the maximums the columns stop at their maximum. Below the sum of the
    // minimums, or for a target that is not a number, they get their minimum.
    const Case cases[] = {{210, {55, 155}}, {500, {100, 300}}, {15, {10, 10}}, {NAN, {10, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(fit_column_widths(extents, c.target), c.widths);
    }
    EXPECT_TRUE(fit_column_widths({}, 100).empty());
    const std::vector<ContentWidths> dirty{{NAN, 5000}, {30, 10}};
    // The target is cut to 1584 as well; after the second column's fixed 30, the first gets 1554.
    EXPECT_EQ(fit_column_widths(dirty, 5000), (std::vector<float>{1554, 30}));  // cleaned to (0, 1584), (30, 30)
}

}
}
