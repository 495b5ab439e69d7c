/*
 * Checks the lookups that table layout makes before it places anything: the table's left edge, the
 * margins of a cell, the column where each cell starts and the list level of a paragraph. The
 * tests call these functions directly on small hand-built tables and documents, and no rows are
 * laid out. Several tests change one table or paragraph step by step, so later expectations depend
 * on the settings made earlier.
 */
#include "layout/table/table_grid.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::layout {
namespace {

using test::cell;
using test::kNoMargins;
using test::row;

TEST(TableGrid, LeftEdge)
{
    test::TableFixture f;
    doc::Table table;
    table.props.fixed = true;
    table.grid = {300};
    table.rows.push_back(row({cell("")}));
    // In mode 14 the table moves left by the default left cell margin of 5.4, which puts the cell
    // text at 0.
    f.document.settings.make_mut().compatMode = 14;
    EXPECT_FLOAT_EQ(table_grid(f.state, table, nullptr, 500, 1, {}).x, -5.4F);

    // In mode 15 the margin no longer counts; the edge moves in by half of the 1-wide left border.
    f.document.settings.make_mut().compatMode = 15;
    doc::Borders borders;
    borders.left = test::single_border(1);
    table.props.borders = borders;
    EXPECT_FLOAT_EQ(table_grid(f.state, table, nullptr, 500, 1, {}).x, 0.5F);

    // Centering gives (500 - 300) / 2 = 100, so the indent of 40 plays no part.
    table.props.indent = 40;
    table.props.align = doc::ParaAlign::Center;
    EXPECT_FLOAT_EQ(table_grid(f.state, table, nullptr, 500, 1, {}).x, 100);
    table.props.align = doc::ParaAlign::Right;
    // In a right-to-left table Right means the physical left edge, and Left measures the indent
    // from the right: 500 - 300 - 40 = 160.
    table.props.bidiVisual = true;
    EXPECT_FLOAT_EQ(table_grid(f.state, table, nullptr, 500, 1, {}).x, 0);
    table.props.align = doc::ParaAlign::Left;
    EXPECT_FLOAT_EQ(table_grid(f.state, table, nullptr, 500, 1, {}).x, 500 - 300 - 40);
}

TEST(TableGrid, CellMarginsFallBack)
{
    doc::Document document = doc::new_document();
    doc::Table table;
    // The second value is the left margin, as the 8 from first_cell_left_margin shows below.
    table.props.cellMargins = std::array<float, 4>{1, 2, 3, 4};
    doc::CellProps own;
    own.margins = std::array<float, 4>{9, 8, 7, 6};
    table.rows.push_back(row({cell("", own), cell("")}));
    EXPECT_EQ(cell_margins(document, table, 0, 0), (CellMargins{9, 8, 7, 6}));
    EXPECT_EQ(cell_margins(document, table, 0, 1), (CellMargins{1, 2, 3, 4}));
    // Row 5 does not exist, so the lookup falls back to the table's margins instead of failing.
    EXPECT_EQ(cell_margins(document, table, 5, 0), (CellMargins{1, 2, 3, 4}));
    EXPECT_EQ(first_cell_left_margin(document, table), 8);
    table.props.cellMargins.reset();
    EXPECT_EQ(cell_margins(document, table, 0, 1), kDefaultCellMargins);
}

// The column argument is both input and output: it enters as the first free column and leaves just
// past the row. A span of 0 counts as 1, so spans 0, 2 and 1 start at 0, 1 and 3 and end at 4.
TEST(TableGrid, RowCellStartColumns)
{
    doc::CellProps two;
    two.span = 2;
    doc::CellProps wide;
    wide.span = 100;
    doc::CellProps zero;
    zero.span = 0;
    doc::CellProps merged;
    merged.vmerge = doc::VMerge::Continue;
    std::uint64_t column = 0;
    const std::vector<doc::Cell> cells{cell("", zero), cell("", two), cell("")};
    EXPECT_EQ(row_cell_start_columns(cells, column), (std::vector<std::uint64_t>{0, 1, 3}));
    EXPECT_EQ(column, 4u);

    column = 0;
    // The continued merge takes column 0 but gets no entry in the result. The span of 100 is cut
    // to 63, so the next cell starts at 1 + 63 = 64.
    const std::vector<doc::Cell> with_merge{cell("", merged), cell("", wide), cell("")};
    EXPECT_EQ(row_cell_start_columns(with_merge, column), (std::vector<std::uint64_t>{1, 64}));
    EXPECT_EQ(column, 65u);

    column = 7;
    EXPECT_TRUE(row_cell_start_columns({}, column).empty());
    EXPECT_EQ(column, 7u);
}

TEST(TableGrid, ParagraphListLevel)
{
    doc::Document document = doc::new_document();
    auto& numbering = document.numbering.make_mut();
    doc::AbstractNum abstract;
    abstract.id = 3;
    abstract.levels.resize(2);
    abstract.levels[1].text = "%2)";
    numbering.abstracts.push_back(abstract);
    doc::Num num;
    num.id = 5;
    num.abstractId = 3;
    doc::Level override_level;
    override_level.text = "override";
    // The override replaces level 0 of this num, while level 1 still comes from the abstract
    // definition it refers to.
    num.levelOverrides.emplace_back(0, override_level);
    numbering.nums.push_back(num);

    doc::Paragraph paragraph = doc::paragraph_from_text("item", {});
    EXPECT_FALSE(paragraph_list_level(document, paragraph));
    paragraph.edit().props().numbering = doc::NumRef{5, 1};
    ASSERT_TRUE(paragraph_list_level(document, paragraph));
    EXPECT_EQ(paragraph_list_level(document, paragraph)->text, "%2)");
    paragraph.edit().props().numbering = doc::NumRef{5, 0};
    EXPECT_EQ(paragraph_list_level(document, paragraph)->text, "override");
    // The abstract definition has two levels, so level 4 finds nothing; neither does num id 0
    // below.
    paragraph.edit().props().numbering = doc::NumRef{5, 4};
    EXPECT_FALSE(paragraph_list_level(document, paragraph));
    paragraph.edit().props().numbering = doc::NumRef{0, 0};
    EXPECT_FALSE(paragraph_list_level(document, paragraph));
}

}
}
