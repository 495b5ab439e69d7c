/*
 * Checks how block paths lead into tables: in a right-to-left table, where cell order and screen
 * order differ, and in tables nested inside cells. Both tests lay out a Letter page from the
 * shared fixtures and then read cell boxes or line runs back from the pages.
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

TEST(TableFlow, RightToLeftTableAndHitTestingIntoCells)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    doc::Table table;
    table.props.bidiVisual = true;
    table.props.fixed = true;
    table.grid = {100, 200};
    table.rows.push_back(row_of(2, 2));
    add(document, std::move(table));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 1U);
    std::vector<CellBox> boxes;
    for (const auto& item : layout.pages[0].body) {
        if (const auto* box = item.get_if<CellBox>())
            boxes.push_back(*box);
    }
    ASSERT_EQ(boxes.size(), 2U);
    // The table sits at the right of the 468 pt column; its first cell is its right-hand 100 pt.
    EXPECT_EQ(boxes[0].path, (doc::BlockPath{0, 0, 0}));
    // The column ends at 72 + 468 = 540, so the 300 pt table starts at 240. Cell 0, 100 pt wide,
    // takes 440 to 540 and cell 1 takes 240 to 440.
    EXPECT_NEAR(boxes[0].rect.x, 72 + 168 + 200, 0.01);
    EXPECT_NEAR(boxes[1].rect.x, 72 + 168, 0.01);

    // The point is 20 pt into cell 1 and at y 90, within its second line, which spans 84 to 96.
    // The path found still counts the left-hand cell as cell 1.
    const auto hit = hit_test_page(layout, 0, doc::StoryRef::body(), boxes[1].rect.x + 20, 72 + 18);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->path, (doc::BlockPath{0, 0, 1, 0}));
}

TEST(TableFlow, NineNestedLevelsLayOutAndTheTenthIsDropped)
{
    REQUIRE_FACE();
    doc::Table inner;
    inner.rows.push_back(row_of(1, 1));
    // `inner` starts as level one and is wrapped nine times, which makes ten levels.
    for (int level = 2; level <= 10; ++level) {
        doc::Table outer;
        doc::Row row = row_of(1, 1);
        // The cell keeps its own line before the nested table, so each level that is laid out
        // leaves a run with its depth in the path.
        row.cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
        outer.rows.push_back(std::move(row));
        inner = std::move(outer);
    }
    doc::Document document = letter();
    add(document, std::move(inner));
    const DocLayout layout = lay_out(document);
    std::size_t deepest = 0;
    for (const auto& page : layout.pages) {
        for (const auto* run : runs(page.body))
            deepest = std::max(deepest, run->path.size());
    }
    // Every level adds row, cell and block to the path of its paragraphs.
    EXPECT_EQ(deepest, 1U + 3U * 9U);
}

}
}
