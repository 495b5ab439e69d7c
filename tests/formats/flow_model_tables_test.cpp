/*
 * Checks how tables in the flow model are turned into plain text and how row spans are spread over
 * the rows below. The span tests build rows by hand, let expand_row_spans change them in place,
 * and then read the merged flags or the cell counts.
 */
#include "formats/flow/flow_model.h"

#include "flow_model_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using namespace flow_model_fixtures;

TEST(BlocksPlainText, OneLinePerBlockAndCellsJoinedBySpaces)
{
    FlowTable table;
    FlowCell two_lines = text_cell("c");
    FlowPara second;
    push_text_run(second.inlines, "d", SpanStyle{});
    two_lines.blocks.push_back(FlowBlock(std::move(second)));
    table.rows = {FlowRow{{text_cell("a"), text_cell("b")}}, FlowRow{{two_lines}}};
    FlowPara para;
    push_text_run(para.inlines, "p", SpanStyle{});
    const std::vector<FlowBlock> blocks = {FlowBlock(std::move(para)), FlowBlock(table)};
    // Cells are joined by a space even across rows, which gives "a b c"; the line break before "d"
    // comes from the second block inside the last cell.
    EXPECT_EQ(blocks_plain_text(blocks), "p\na b c\nd");
    EXPECT_EQ(table_cell_texts(table.rows), (std::vector<std::string>{"a", "b", "c\nd"}));
    EXPECT_EQ(blocks_plain_text({}), "");
}

TEST(ExpandRowSpans, InsertsPlaceholdersWithinBounds)
{
    struct Case {
        std::string_view name;
        std::uint32_t row_span;
        std::size_t rows;
        std::vector<std::vector<bool>> merged;
    };
    // A span of 3 puts one merged cell in front of "x" in each of the two rows below. A span of 5
    // over two rows stops at the last row and adds none.
    const Case cases[] = {
        {"three rows", 3, 3, {{false, false}, {true, false}, {true, false}}},
        {"past the end", 5, 2, {{false, false}, {true, false}}},
        {"span of one", 1, 2, {{false, false}, {false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        std::vector<FlowRow> rows(c.rows);
        rows[0].cells = {text_cell("a"), text_cell("b")};
        rows[0].cells[0].row_span = c.row_span;
        rows[0].cells[0].col_span = 2;
        for (std::size_t r = 1; r < c.rows; ++r)
            rows[r].cells = {text_cell("x")};
        expand_row_spans(rows);
        EXPECT_EQ(merged_map(rows), c.merged);
        // Only then does the second row open with a placeholder, which takes over the column span
        // of 2 but none of the content.
        if (c.rows > 1 && c.row_span > 1) {
            EXPECT_EQ(rows[1].cells[0].col_span, 2u);
            EXPECT_TRUE(rows[1].cells[0].blocks.empty());
        }
    }
}

TEST(ExpandRowSpans, CapsTheSpanAtOneThousandRows)
{
    std::vector<FlowRow> rows(1200);
    rows[0].cells = {text_cell("a")};
    rows[0].cells[0].row_span = 5000;
    expand_row_spans(rows);
    // The cell's own row counts towards the cap: row 0 and placeholders in rows 1 to 999 make
    // 1000.
    EXPECT_EQ(rows[999].cells.size(), 1u);
    EXPECT_TRUE(rows[1000].cells.empty());
}

TEST(ExpandRowSpans, LeavesFullRowsAlone)
{
    std::vector<FlowRow> rows(2);
    rows[0].cells = {text_cell("a")};
    rows[0].cells[0].row_span = 2;
    // One more cell would make 65; the row gets no placeholder although the span reaches it.
    rows[1].cells.resize(64);
    expand_row_spans(rows);
    EXPECT_EQ(rows[1].cells.size(), 64u);
}

}
}
