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

TEST(TableFlow, FloatingTableHorizontalPosition)
{
    doc::SectionProps section;
    section.pageW = 612;
    section.marginLeft = section.marginRight = 72;
    section.gutter = 0;
    PageFlow flow;
    flow.section = &section;
    struct Case {
        doc::AnchorRel rel;
        std::optional<doc::AnchorAlign> align;
        float offset;
        std::uint32_t page;
        float shift;
        float x;
    };
    const Case cases[] = {
        {doc::AnchorRel::Page, doc::AnchorAlign::Center, 0, 1, 0, 206},
        {doc::AnchorRel::Margin, doc::AnchorAlign::Inside, 0, 1, 0, 72},
        {doc::AnchorRel::Margin, doc::AnchorAlign::Inside, 0, 2, 0, 340},
        {doc::AnchorRel::Margin, doc::AnchorAlign::Outside, 0, 1, 0, 340},
        {doc::AnchorRel::Page, doc::AnchorAlign::End, 0, 1, 0, 412},
        {doc::AnchorRel::Margin, std::nullopt, 30, 1, 5.4F, 96.6F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        flow.page_number = c.page;
        doc::TableFloat placement;
        placement.hRel = c.rel;
        placement.hAlign = c.align;
        placement.x = c.offset;
        EXPECT_NEAR(table_float_x(flow, placement, false, 200, c.shift), c.x, 0.001);
    }
}

TEST(TableFlow, FloatingTableKeepsClearOfFrames)
{
    doc::TableFloat placement;
    placement.dist = {0, 10, 0, 0};
    const Rect frames[] = {{0, 0, 100, 50}, {0, 55, 100, 20}};
    // Grown by its 10 pt top distance the table meets the first frame, then the second.
    const Rect moved = avoid_occupied_rects(Rect{20, 40, 50, 30}, placement, frames, 0, 0);
    EXPECT_NEAR(moved.y, 85, 0.001);
    placement.overlap = true;
    EXPECT_NEAR(avoid_occupied_rects(Rect{20, 40, 50, 30}, placement, frames, 0, 0).y, 40, 0.001);
}

TEST(TableFlow, FloatingTableLeavesTheCursorAndTheTextMovesClear)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    doc::Table table;
    table.props.fixed = true;
    table.grid = {200};
    doc::TableFloat placement;
    placement.hRel = doc::AnchorRel::Page;
    placement.vRel = doc::AnchorRel::Page;
    placement.hAlign = doc::AnchorAlign::Center;
    placement.y = 300;
    table.props.placement = placement;
    table.rows.push_back(row_of(1, 2));
    add(document, std::move(table));
    add(document, lines_block(1, "after"));
    const DocLayout layout = lay_out(document);
    ASSERT_EQ(layout.pages.size(), 1U);
    const auto table_runs = row_runs(layout.pages[0], 0, 0);
    ASSERT_EQ(table_runs.size(), 1U);
    EXPECT_NEAR(table_runs[0]->origin.y, 300, 0.01);
    // The paragraph after the table starts at the body top: a floating table takes no room in the flow.
    const auto after = runs(layout.pages[0].body).back();
    EXPECT_EQ(after->path, (doc::BlockPath{1}));
    EXPECT_NEAR(after->origin.y, 72, 0.01);
}

TEST(TableFlow, ParagraphStartsBelowAFloatingTableThatLeavesNoRoomBeside)
{
    REQUIRE_FACE();
    struct Case {
        float table_width;
        float expected_y;  // of the paragraph after the table
    };
    const Case cases[] = {
        {468, 72 + 24},  // the whole text width: the text would be drawn over the table
        {460, 72 + 24},  // 8 pt left on one side is no room for text
        {200, 72},       // room enough beside it: the paragraph keeps its place
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table_width);
        doc::Document document = letter();
        doc::Table table;
        table.props.fixed = true;
        table.grid = {c.table_width};
        doc::TableFloat placement;
        placement.hRel = doc::AnchorRel::Margin;
        placement.vRel = doc::AnchorRel::Page;
        placement.y = 72;
        table.props.placement = placement;
        table.rows.push_back(row_of(1, 2));
        add(document, std::move(table));
        add(document, lines_block(1, "after"));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        const auto table_runs = row_runs(layout.pages[0], 0, 0);
        ASSERT_EQ(table_runs.size(), 1U);
        EXPECT_NEAR(table_runs[0]->origin.y, 72, 0.01);
        const auto after = runs(layout.pages[0].body).back();
        EXPECT_EQ(after->path, (doc::BlockPath{1}));
        EXPECT_NEAR(after->origin.y, c.expected_y, 0.01);
    }
}

doc::Table floating_table(float width, doc::TableFloat placement)
{
    doc::Table table;
    table.props.fixed = true;
    table.grid = {width};
    table.props.placement = placement;
    table.rows.push_back(row_of(1, 2));
    return table;
}

// The right edge of the widest line of a run.
float run_right(const LineRun& run)
{
    float right = 0;
    for (std::size_t l = run.first_line; l < run.end_line; ++l)
        right = std::max(right, run.origin.x + run.para->lines[l].positions.back());
    return right;
}

// In a header and in a table cell a floating table stands at its anchors and takes no room; the
// paragraph after it starts where the table would have, beside it.
TEST(TableFlow, FloatingTableInAHeaderOrCellStandsAtItsAnchors)
{
    REQUIRE_FACE();
    const std::string words = "words beside the floating table wrap on the side left free for them";
    {
        SCOPED_TRACE("header");
        doc::Document document = letter();
        doc::TableFloat placement;
        placement.hRel = doc::AnchorRel::Page;
        placement.hAlign = doc::AnchorAlign::End;
        placement.vRel = doc::AnchorRel::Page;
        placement.y = 20;
        placement.dist = {9, 0, 0, 0};
        doc::Part part;
        part.kind = doc::PartKind::Header;
        part.blocks.push_back(doc::share_block(doc::Block(floating_table(200, placement))));
        part.blocks.push_back(lines_block(1, words));
        document.parts.make_mut().insert_or_assign(7, std::move(part));
        document.lastSection.headers.primary = 7;
        add(document, lines_block(1, "body"));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        std::vector<const LineRun*> in_table;
        const LineRun* after = nullptr;
        for (const auto* run : runs(layout.pages[0].header)) {
            if (run->path.size() > 1)
                in_table.push_back(run);
            else if (run->path == doc::BlockPath{1})
                after = run;
        }
        ASSERT_EQ(in_table.size(), 1U);
        ASSERT_TRUE(after);
        EXPECT_GE(in_table[0]->origin.x, 412);  // the cell's text inside the table at the page's right edge
        EXPECT_LT(in_table[0]->origin.x, 430);
        EXPECT_GE(in_table[0]->origin.y, 20);
        EXPECT_LT(in_table[0]->origin.y, 30);
        EXPECT_NEAR(after->origin.y, 36, 0.01) << "the header's text starts at its top, not below the table";
        EXPECT_LE(run_right(*after), 412 - 9 + 0.01) << "lines beside the table end before it and its distance";
    }
    {
        SCOPED_TRACE("cell");
        doc::Document document = letter();
        doc::TableFloat placement;
        placement.hRel = doc::AnchorRel::Column;
        placement.x = 0;
        placement.vRel = doc::AnchorRel::Column;
        placement.y = 0;
        doc::Table outer;
        outer.props.fixed = true;
        outer.grid = {400};
        doc::BlockList blocks;
        blocks.push_back(doc::share_block(doc::Block(floating_table(150, placement))));
        blocks.push_back(lines_block(1, words));
        doc::Row row = row_of(1, 1);
        row.cells[0].blocks = std::move(blocks);
        outer.rows.push_back(std::move(row));
        add(document, std::move(outer));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 1U);
        const LineRun* nested = nullptr;
        const LineRun* after = nullptr;
        for (const auto* run : runs(layout.pages[0].body)) {
            if (run->path.size() > 4)
                nested = run;
            else if (run->path == doc::BlockPath{0, 0, 0, 1})
                after = run;
        }
        ASSERT_TRUE(nested);
        ASSERT_TRUE(after);
        EXPECT_NEAR(nested->origin.y - after->origin.y, 0, 2) << "the paragraph is not pushed below the table";
        // The nested table's cell text starts a cell margin inside the table's left edge.
        const float table_right = nested->origin.x - 5.4F + 150;
        const auto& first = after->para->lines[after->first_line];
        EXPECT_GE(after->origin.x + first.positions.front(), table_right - 0.01)
            << "the cell's lines start right of the nested table";
    }
}

TEST(TableFlow, FloatingTableMeetsTheTextOnlyWhereItsCharactersAre)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        const char* text;
        bool rtl;
        float x;           // of the table on the page
        std::size_t page;  // where the table lands
    };
    // A 640 pt table floats over the band of the page's first line. Where it covers characters of
    // the line it is counted from below the line, no longer fits and moves to the next page.
    const Case cases[] = {
        {"beside the text", "short", false, 300, 0},
        {"over the text", "short", false, 80, 1},
        // The first letter of a right-to-left line is its rightmost one, ending at the margin.
        {"over the first letter of a right-to-left line", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true,
         539, 1},
        {"left of a right-to-left line", "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", true, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = letter();
        doc::Paragraph paragraph = doc::paragraph_from_text(c.text, text_props());
        {
            auto e = paragraph.edit();
            e.mark() = text_props();
            e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
            e.props().spaceBefore = 0;
            e.props().spaceAfter = 0;
            e.props().bidi = c.rtl;
        }
        add(document, doc::share_block(doc::Block(std::move(paragraph))));
        doc::Table table;
        table.props.fixed = true;
        table.grid = {50};
        doc::TableFloat placement;
        placement.hRel = doc::AnchorRel::Page;
        placement.vRel = doc::AnchorRel::Page;
        placement.x = c.x;
        placement.y = 72;
        table.props.placement = placement;
        doc::RowProps props;
        props.heightRule = doc::HeightRule::Exact;
        props.height = 640;
        table.rows.push_back(row_of(1, 1, props));
        add(document, std::move(table));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), c.page + 1);
        EXPECT_EQ(row_runs(layout.pages[c.page], 1, 0).size(), 1U);
        EXPECT_NEAR(row_runs(layout.pages[c.page], 1, 0)[0]->origin.x, c.x, 10);
    }
}

}
}
