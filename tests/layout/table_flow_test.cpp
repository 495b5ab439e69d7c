/*
 * Checks how tables break across pages: header rows that repeat, rows that split or move whole,
 * and a header that must not be parted from the first body row. The tests fill a page to a known
 * height with 12 pt lines, add a table that does not fit in the rest, and read from the line runs
 * which rows landed where.
 */
#include "layout/table_flow.h"

#include "table_flow_fixtures.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"
#include "layout/position_geometry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace table_flow_fixtures;

TEST(TableFlow, HeaderRowsRepeatOnEveryPage)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    doc::Table table;
    doc::RowProps header;
    header.header = true;
    table.rows.push_back(row_of(3, 1, header));
    // With the header taking one of the 54 places, pages hold 53, 53 and 44 body rows.
    for (int r = 0; r < 150; ++r)
        table.rows.push_back(row_of(3, 1));
    add(document, std::move(table));
    const DocLayout layout = lay_out(document);
    // 54 rows of 12 pt per 648 pt page, one of them the header: 150 body rows take three pages.
    ASSERT_EQ(layout.pages.size(), 3U);
    // Collects row indices over all pages. A set is needed because the three cells of a row give
    // one run each; 150 entries mean that no body row was lost at a page break.
    std::set<std::uint32_t> body_rows;
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        SCOPED_TRACE(p);
        const auto body = runs(layout.pages[p].body);
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(body.front()->path, (doc::BlockPath{0, 0, 0, 0}));
        EXPECT_NEAR(body.front()->origin.y, 72, 0.01);
        for (const auto* run : body) {
            if (run->path[1] != 0)
                body_rows.insert(run->path[1]);
        }
        // The repeated header keeps row index 0 on later pages, so the same lookup finds its three
        // cells there.
        EXPECT_EQ(row_runs(layout.pages[p], 0, 0).size(), 3U);
    }
    EXPECT_EQ(body_rows.size(), 150U);
}

TEST(TableFlow, RowsSplitOrMoveWhole)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        bool cant_split;
        bool exact;
        bool split;  // lines of the row on page one
    };
    const Case cases[] = {
        {"divisible", false, false, true},
        {"cantSplit", true, false, false},
        {"exact height", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = letter();
        add(document, lines_block(40, "filler"));  // 480 pt: 168 pt are left
        doc::Table table;
        doc::RowProps props;
        props.cantSplit = c.cant_split;
        // 300 pt is just the height of 25 lines of 12 pt. The row is as tall as in the other
        // cases, and only the height rule can change the outcome.
        if (c.exact) {
            props.heightRule = doc::HeightRule::Exact;
            props.height = 300;
        }
        // At 300 pt the row is too tall for the 168 pt left but fits on a fresh page, so moving it
        // whole is possible.
        table.rows.push_back(row_of(2, 25, props));
        add(document, std::move(table));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 2U);
        const auto first = row_runs(layout.pages[0], 1, 0);
        const auto second = row_runs(layout.pages[1], 1, 0);
        ASSERT_FALSE(second.empty());
        if (c.split) {
            // One run for each of the two cells: both columns must be cut, not just the first.
            ASSERT_EQ(first.size(), 2U);
            // 14 of the 25 lines fit in 168 pt; the other 11 continue at the next page's top, 2 pt
            // below the cut as the row splitter leaves them.
            EXPECT_EQ(first[0]->end_line - first[0]->first_line + second[0]->end_line - second[0]->first_line, 25U);
            EXPECT_EQ(first[0]->end_line, 14U);
            EXPECT_NEAR(second[0]->origin.y, 74, 0.01);
        } else {
            // A row that moves whole leaves nothing behind and starts at the body top, without the
            // 2 pt offset of a continued row.
            EXPECT_TRUE(first.empty());
            EXPECT_NEAR(second[0]->origin.y, 72, 0.01);
        }
    }
}

TEST(TableFlow, FirstBodyRowThatCannotFollowItsHeaderMovesTheTable)
{
    REQUIRE_FACE();
    for (const bool cant_split : {true, false}) {
        SCOPED_TRACE(cant_split);
        doc::Document document = letter();
        // The 12 pt header leaves 36 pt of the 48, room for three of the body row's five lines. If
        // the row may split, it starts below the header on page one; if not, header and row both
        // go to page two.
        add(document, lines_block(50, "filler"));  // 48 pt are left
        doc::Table table;
        doc::RowProps header;
        header.header = true;
        table.rows.push_back(row_of(2, 1, header));
        doc::RowProps body;
        body.cantSplit = cant_split;
        table.rows.push_back(row_of(2, 5, body));
        add(document, std::move(table));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 2U);
        // The header may stay on page one only when part of the body row can stay with it.
        EXPECT_EQ(row_runs(layout.pages[0], 1, 0).empty(), cant_split);
        // The header row is on top of page two in both cases: moved there, or repeated.
        const auto second = row_runs(layout.pages[1], 1, 0);
        ASSERT_FALSE(second.empty());
        EXPECT_NEAR(second[0]->origin.y, 72, 0.01);
    }
}

}
}
