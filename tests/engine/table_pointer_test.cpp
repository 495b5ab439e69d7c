// Tables under the pointer: the geometry read off the laid-out cells, and the commands that select,
// insert, move, fit and resize through a point on the page.

#include "engine/cmd/table/table_pointer.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace calvera::engine {
namespace {

json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// A body of one paragraph, then a table of `rows` by `cols` with the caret in its first cell.
Session table_session(int rows, int cols)
{
    // The paragraph becomes block 0. Moving to its end and starting a new paragraph puts the table
    // at block 1, the place the_table looks in.
    auto session = session_new(doc::document_from_plain_text("Before the table"));
    MUST(execute(session, "caret.docEnd", json::Value::object()));
    MUST(execute(session, "text.newParagraph", json::Value::object()));
    MUST(execute(session, "insert.table",
                 json::Value::object({{"rows", json::Value(static_cast<std::uint64_t>(rows))},
                                      {"cols", json::Value(static_cast<std::uint64_t>(cols))}})));
    return session;
}

// A snapshot of the only table on the first page, in page coordinates. It doesn't follow later
// edits, so read it again after a command that changes the table. The count is checked with EXPECT
// because ASSERT can't be used in a function that returns a value.
TableDragGeometry geometry_of(Session& session)
{
    const auto layout = session_layout(session);
    const auto tables = tables_on_page(layout->pages[0], session.document);
    EXPECT_EQ(tables.size(), 1u);
    return tables.empty() ? TableDragGeometry{} : tables.front();
}

// Refers to the table inside the session's document. Tests that compare before and after copy the
// grid out, since the next command may replace the table.
const doc::Table& the_table(const Session& session)
{
    const doc::Table* table = doc::table_at(session.document, doc::StoryRef::body(), doc::BlockPath{1});
    EXPECT_NE(table, nullptr);
    return *table;
}

// `more` is raw JSON text placed after the coordinates: 1, 2 and "toX": 5 give {"page": 0, "x":
// 1.000000, "y": 2.000000, "toX": 5}. Quotes around its keys are up to the caller.
std::string fmt_point(double x, double y, std::string_view more)
{
    std::string text = "{\"page\": 0, \"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y);
    if (!more.empty())
        text += ", " + std::string(more);
    return text + "}";
}

json::Value at(double x, double y, std::string_view more = "")
{
    return params_of(fmt_point(x, y, more));
}

// A command that unexpectedly succeeds gives "(succeeded)", so the comparison fails with a
// readable text. Unlike text(), message() includes the "bad parameters: " prefix.
std::string refusal(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    return result ? "(succeeded)" : result.error().message();
}

TEST(TableDragGeometry, BordersAndBandsComeFromTheLaidOutCells)
{
    auto session = table_session(3, 2);
    const TableDragGeometry geometry = geometry_of(session);
    // Two columns have three borders, counting both outer edges, so columns[0] is the table's left
    // edge.
    ASSERT_EQ(geometry.columns.size(), 3u);
    ASSERT_EQ(geometry.rows.size(), 3u);
    EXPECT_TRUE(geometry.endsHere);
    EXPECT_LT(geometry.columns[0], geometry.columns[1]);
    EXPECT_LT(geometry.columns[1], geometry.columns[2]);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(geometry.rows[r].row, r);
        // These are indexes into geometry.columns, not positions. Without merged cells every row
        // touches all three borders.
        EXPECT_EQ(geometry.rows[r].borders, (std::vector<std::uint32_t>{0, 1, 2}));
        if (r > 0) {
            // The row bands follow one another down the page without overlapping, apart from float
            // rounding.
            EXPECT_LE(geometry.rows[r - 1].bottom, geometry.rows[r].top + 0.01f);
        }
    }
}

TEST(MoveBorder, NeighbourShiftAndProportionalModes)
{
    const struct {
        BorderModifier modifier;
        std::vector<float> widths;
        float dx;
        std::vector<float> expected;
    } cases[] = {
        {BorderModifier::None, {100, 50}, 60, {144, 6}},      // the neighbour stops at 6 pt
        {BorderModifier::Shift, {100, 50}, 60, {160, 50}},    // the table grows
        {BorderModifier::Ctrl, {100, 50, 50}, 30, {130, 35, 35}},
        {BorderModifier::None, {100, 50}, -200, {6, 144}},
        {BorderModifier::None, {100}, 2000, {1584}},          // the last column alone, capped
    };
    // Border 0 is the one right of the first column. Plain mode trades width with the neighbour
    // until one reaches 6: of the 60 asked for, only 44 can move, giving 144 and 6, and -200 stops
    // at 6 and 144. Shift leaves the neighbour alone. Ctrl takes the 30 from all columns to the
    // right in proportion, so 50 and 50 become 35 and 35. A last column has no neighbour to trade
    // with, and 100 + 2000 is capped at 1584.
    for (const auto& c : cases) {
        // move_border changes the widths in place, so it works on a copy of the case's list.
        std::vector<float> widths = c.widths;
        EXPECT_TRUE(move_border(widths, 0, c.modifier, c.dx));
        ASSERT_EQ(widths.size(), c.expected.size());
        for (std::size_t i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 0.01) << i;
    }
    std::vector<float> widths{10, 10};
    // Two columns have the indexes 0 and 1, so index 2 names no border and the call reports that
    // nothing moved.
    EXPECT_FALSE(move_border(widths, 2, BorderModifier::None, 5));
}

TEST(TableResizeDrag, AColumnBorderMovesAndTheTableKeepsItsWidth)
{
    auto session = table_session(2, 3);
    const TableDragGeometry geometry = geometry_of(session);
    const float border = geometry.columns[1];
    // Halfway down the row, away from the row borders, so that the point can only mean the column
    // border.
    const float y = (geometry.rows[0].top + geometry.rows[0].bottom) / 2;
    const auto before = the_table(session).grid;
    MUST(execute(session, "table.resizeDrag", at(border, y, "\"toX\": " + std::to_string(border + 20) +
                                                               ", \"toY\": " + std::to_string(y))));
    const auto after = the_table(session).grid;
    ASSERT_EQ(after.size(), 3u);
    // The 20 pt gained by the first column come out of the second, and the third is not involved.
    EXPECT_NEAR(after[0], before[0] + 20, 0.05);
    EXPECT_NEAR(after[1], before[1] - 20, 0.05);
    EXPECT_NEAR(after[2], before[2], 0.05);
    const TableDragGeometry moved = geometry_of(session);
    // The layout is compared as well as the grid: the dragged border must be where it was dropped,
    // and the right edge of the table must not have moved.
    EXPECT_NEAR(moved.columns[1], border + 20, 0.5);
    EXPECT_NEAR(moved.columns.back(), geometry.columns.back(), 0.5);

    // One drag is one undo step, and it brings back the exact widths.
    MUST(execute(session, "edit.undo", json::Value::object()));
    EXPECT_EQ(the_table(session).grid, before);
}

TEST(TableResizeDrag, ARowBorderSetsAnAtLeastHeight)
{
    auto session = table_session(2, 2);
    const TableDragGeometry geometry = geometry_of(session);
    // The middle of the first column, so that the point meets the row's lower border and no column
    // border.
    const float x = (geometry.columns[0] + geometry.columns[1]) / 2;
    const float bottom = geometry.rows[0].bottom;
    MUST(execute(session, "table.resizeDrag",
                 at(x, bottom, "\"toX\": " + std::to_string(x) + ", \"toY\": " + std::to_string(bottom + 30))));
    const doc::RowProps& props = the_table(session).rows[0].props;
    EXPECT_EQ(props.heightRule, doc::HeightRule::AtLeast);
    ASSERT_TRUE(props.height);
    const TableDragGeometry taller = geometry_of(session);
    // The row as laid out grows by the 30 pt dragged, measured as a difference so that the font's
    // line height doesn't matter.
    EXPECT_NEAR(taller.rows[0].bottom - taller.rows[0].top, geometry.rows[0].bottom - geometry.rows[0].top + 30, 0.5);

    // A drop far above the page would mean a negative height. The command still succeeds, and the
    // row keeps its at-least rule.
    MUST(execute(session, "table.resizeDrag",
                 at(x, taller.rows[0].bottom, "\"toX\": " + std::to_string(x) + ", \"toY\": -500")));
    EXPECT_EQ(the_table(session).rows[0].props.heightRule, doc::HeightRule::AtLeast);
}

TEST(TableResizeDrag, Refusals)
{
    auto session = table_session(2, 2);
    // A page given as a string is not a number, and 1e39 is beyond the range of a float, so both
    // are reported as if the value were absent. The last case has valid parameters, and only then
    // does it matter that the point near the page corner touches no table.
    const struct {
        std::string params;
        std::string message;
    } cases[] = {
        {R"({"page": -1, "x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: `page` (number) is required"},
        {R"({"page": "0", "x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: `page` (number) is required"},
        {R"({"page": 0, "x": 1e39, "y": 1, "toX": 1, "toY": 1})", "bad parameters: `x` (number) is required"},
        {R"({"page": 0, "x": 1, "y": 1, "toX": 1})", "bad parameters: `toY` (number) is required"},
        {R"({"page": 5, "x": 1, "y": 1, "toX": 1, "toY": 1})", "bad parameters: no page 5"},
        {R"({"page": 0, "x": 1, "y": 1, "toX": 5, "toY": 1})", "there's no table border or resize handle there"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(session, "table.resizeDrag", params_of(c.params)), c.message) << c.params;
}

TEST(TableSelectAt, StripsSelectColumnsRowsAndCells)
{
    auto session = table_session(3, 3);
    const TableDragGeometry g = geometry_of(session);
    const float mid_col1 = (g.columns[1] + g.columns[2]) / 2;
    const float mid_row1 = (g.rows[1].top + g.rows[1].bottom) / 2;
    // Gives first row, last row, first column, last column, with both ends included. It reads the
    // session's current selection, so it is called after each command.
    auto range = [&] {
        EXPECT_TRUE(session.cell_selection && session.cell_selection->range);
        const TableRange& r = *session.cell_selection->range;
        return std::array<std::uint32_t, 4>{r.first_row, r.last_row, r.first_col, r.last_col};
    };
    // Just above the table, over the middle of a column, lies the strip that selects the column
    // through all three rows.
    MUST(execute(session, "table.selectAt", at(mid_col1, g.rows[0].top - 4)));
    EXPECT_EQ(range(), (std::array<std::uint32_t, 4>{0, 2, 1, 1}));
    // Left of the table, beside the middle of a row, lies the matching strip for rows.
    MUST(execute(session, "table.selectAt", at(g.columns[0] - 10, mid_row1)));
    EXPECT_EQ(range(), (std::array<std::uint32_t, 4>{1, 1, 0, 2}));
    // Just inside a cell's left edge the point selects that one cell, whereas 30 pt in, as in the
    // last refusal below, there is nothing to select.
    MUST(execute(session, "table.selectAt", at(g.columns[1] + 4.5, mid_row1)));
    EXPECT_EQ(range(), (std::array<std::uint32_t, 4>{1, 1, 1, 1}));
    // The corner up and left of the table selects all of it.
    MUST(execute(session, "table.selectAt", at(g.columns[0] - 6, g.rows[0].top - 6)));
    EXPECT_EQ(range(), (std::array<std::uint32_t, 4>{0, 2, 0, 2}));
    // A column strip dragged left of the table takes every column from the first.
    MUST(execute(session, "table.selectAt",
                 at(mid_col1, g.rows[0].top - 4, "\"toX\": " + std::to_string(g.columns[0] - 30) + ", \"toY\": 0")));
    EXPECT_EQ(range(), (std::array<std::uint32_t, 4>{0, 2, 0, 1}));

    // Above a border between columns, not above the middle of one, the same margin holds an insert
    // button, and selecting there is refused.
    EXPECT_EQ(refusal(session, "table.selectAt", at(g.columns[1], g.rows[0].top - 10)),
              "there's an insert button there, not a selection area");
    EXPECT_EQ(refusal(session, "table.selectAt", at(g.columns[1] + 30, g.rows[1].top + 8)),
              "there's no table selection area or button there");
}

TEST(TableInsertAt, ButtonsAddARowOrAColumnAndSelectIt)
{
    auto session = table_session(2, 2);
    TableDragGeometry g = geometry_of(session);
    // Left of the table and 1 pt below the end of row 0, the button sits on the border between the
    // rows. The new row takes index 1 and becomes the selection.
    MUST(execute(session, "table.insertAt", at(g.columns[0] - 10, g.rows[0].bottom + 1)));
    ASSERT_EQ(the_table(session).rows.size(), 3u);
    ASSERT_TRUE(session.cell_selection && session.cell_selection->range);
    EXPECT_EQ(session.cell_selection->range->first_row, 1u);
    EXPECT_EQ(session.cell_selection->range->last_row, 1u);

    // The added row has changed the layout, so the geometry is read again before aiming at the
    // next button.
    g = geometry_of(session);
    // The button above the right edge appends a column after the last, so the selected column is
    // index 2.
    MUST(execute(session, "table.insertAt", at(g.columns.back() + 2, g.rows[0].top - 10)));
    EXPECT_EQ(the_table(session).rows[0].cells.size(), 3u);
    EXPECT_EQ(session.cell_selection->range->first_col, 2u);
    // The reverse of the refusal in selectAt: beside the middle of a row there is a selection
    // strip and no button.
    EXPECT_EQ(refusal(session, "table.insertAt", at(g.columns[0] - 10, (g.rows[0].top + g.rows[0].bottom) / 2)),
              "there's a selection area there, not an insert button");
}

TEST(TableMoveDrag, TheTableFloatsWhereItIsDropped)
{
    auto session = table_session(2, 2);
    const TableDragGeometry g = geometry_of(session);
    // The handle is the corner spot that selects the whole table when used with table.selectAt.
    const float hx = g.columns[0] - 6, hy = g.rows[0].top - 6;
    MUST(execute(session, "table.moveDrag",
                 at(hx, hy, "\"toX\": " + std::to_string(hx + 40) + ", \"toY\": " + std::to_string(hy + 60))));
    const doc::TableProps& props = the_table(session).props;
    // A placement is what makes the table float, so it must exist before its fields are read.
    ASSERT_TRUE(props.placement);
    EXPECT_EQ(props.placement->dist, (std::array<float, 4>{9, 0, 9, 0}));
    EXPECT_EQ(props.placement->vRel, doc::AnchorRel::Paragraph);
    const TableDragGeometry moved = geometry_of(session);
    // The table moves by the drag distance, 40 right and 60 down, and not to the drop point
    // itself, since the handle was gripped 6 pt outside the corner.
    EXPECT_NEAR(moved.columns[0], g.columns[0] + 40, 1.0);
    EXPECT_NEAR(moved.rows[0].top, g.rows[0].top + 60, 1.0);

    // A drag of nothing gives no floating placement.
    auto still = table_session(2, 2);
    const TableDragGeometry s = geometry_of(still);
    // The start and the drop are the same point. The command succeeds, but the table must stay in
    // the flow of the text.
    MUST(execute(still, "table.moveDrag",
                 at(s.columns[0] - 6, s.rows[0].top - 6,
                    "\"toX\": " + std::to_string(s.columns[0] - 6) + ", \"toY\": " + std::to_string(s.rows[0].top - 6))));
    EXPECT_FALSE(the_table(still).props.placement);
}

TEST(TableFitColumn, TheColumnFitsItsContentAndTheOthersKeepTheirWidths)
{
    auto session = table_session(1, 3);
    // The caret is still in the first cell after the table was inserted, so the first column holds
    // the only text.
    MUST(execute(session, "text.insert", params_of(R"({"text": "ab"})")));
    const TableDragGeometry g = geometry_of(session);
    const auto before = the_table(session).grid;
    const float y = (g.rows[0].top + g.rows[0].bottom) / 2;
    MUST(execute(session, "table.fitColumn", at(g.columns[1], y)));
    const auto after = the_table(session).grid;
    // Fitting narrows the column left of the border. The others keep their widths, so the table as
    // a whole gets narrower, unlike a plain drag of an inner border.
    EXPECT_LT(after[0], before[0]);
    EXPECT_NEAR(after[1], before[1], 0.05);
    EXPECT_NEAR(after[2], before[2], 0.05);
    // The left edge is a column border, but there is no column before it to fit.
    EXPECT_EQ(refusal(session, "table.fitColumn", at(g.columns[0], y)), "there's no column left of that border");
    // The middle of a column on the row's lower edge is a row border, which this command doesn't
    // accept.
    EXPECT_EQ(refusal(session, "table.fitColumn", at((g.columns[0] + g.columns[1]) / 2, g.rows[0].bottom)),
              "there's no column border there");
}

}
}
