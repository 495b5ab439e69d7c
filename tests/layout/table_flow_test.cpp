#include "layout/table_flow.h"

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

constexpr std::string_view kFace = "Liberation Serif";

#define REQUIRE_FACE()                                                                                     \
    do {                                                                                                   \
        if (!fonts::family_installed(kFace))                                                               \
            GTEST_SKIP() << "Liberation Serif is not installed";                                           \
    } while (false)

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr(kFace);
    props.size = 12;
    return props;
}

// `lines` lines of exactly 12 pt, kept in one paragraph by line breaks.
doc::SharedBlock lines_block(int lines, std::string_view word = "line")
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += '\n';
        text += std::string(word) + " " + std::to_string(i + 1);
    }
    doc::Paragraph paragraph = doc::paragraph_from_text(text, text_props());
    auto e = paragraph.edit();
    e.mark() = text_props();
    e.props().lineSpacing = doc::LineSpacing{doc::LineRule::Exactly, 12};
    e.props().spaceBefore = 0;
    e.props().spaceAfter = 0;
    e.props().widowControl = false;
    return doc::share_block(doc::Block(std::move(paragraph)));
}

doc::Cell cell_of(int lines)
{
    doc::Cell cell;
    cell.blocks.push_back(lines_block(lines));
    return cell;
}

doc::Row row_of(std::size_t cells, int lines, doc::RowProps props = {})
{
    doc::Row row;
    row.props = std::move(props);
    for (std::size_t c = 0; c < cells; ++c)
        row.cells.push_back(cell_of(lines));
    return row;
}

doc::Document letter()
{
    doc::Document document = doc::new_document();
    auto& section = document.lastSection;
    section.pageW = 612;
    section.pageH = 792;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 72;
    section.gutter = 0;
    document.body.clear();
    return document;
}

void add(doc::Document& document, doc::SharedBlock block) { document.body.push_back(std::move(block)); }

void add(doc::Document& document, doc::Table table)
{
    document.body.push_back(doc::share_block(doc::Block(std::move(table))));
}

DocLayout lay_out(const doc::Document& document)
{
    LayoutContext context;
    DocLayout layout;
    layout_document(layout, document, context, print_layout_options(NumeralMode::Arabic));
    return layout;
}

std::vector<const LineRun*> runs(const std::vector<PageItem>& items)
{
    std::vector<const LineRun*> out;
    for (const auto& item : items) {
        if (const auto* run = item.get_if<LineRun>())
            out.push_back(run);
    }
    return out;
}

// Line runs of the table at body block `block`, row `row`, on one page.
std::vector<const LineRun*> row_runs(const LayoutPage& page, std::uint32_t block, std::uint32_t row)
{
    std::vector<const LineRun*> out;
    for (const auto* run : runs(page.body)) {
        if (run->path.size() >= 3 && run->path[0] == block && run->path[1] == row)
            out.push_back(run);
    }
    return out;
}

TEST(TableFlow, HeaderRowsRepeatOnEveryPage)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    doc::Table table;
    doc::RowProps header;
    header.header = true;
    table.rows.push_back(row_of(3, 1, header));
    for (int r = 0; r < 150; ++r)
        table.rows.push_back(row_of(3, 1));
    add(document, std::move(table));
    const DocLayout layout = lay_out(document);
    // 54 rows of 12 pt per 648 pt page, one of them the header: 150 body rows take three pages.
    ASSERT_EQ(layout.pages.size(), 3U);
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
        if (c.exact) {
            props.heightRule = doc::HeightRule::Exact;
            props.height = 300;
        }
        table.rows.push_back(row_of(2, 25, props));
        add(document, std::move(table));
        const DocLayout layout = lay_out(document);
        ASSERT_EQ(layout.pages.size(), 2U);
        const auto first = row_runs(layout.pages[0], 1, 0);
        const auto second = row_runs(layout.pages[1], 1, 0);
        ASSERT_FALSE(second.empty());
        if (c.split) {
            ASSERT_EQ(first.size(), 2U);
            // 14 of the 25 lines fit in 168 pt; the other 11 continue at the next page's top, 2 pt
            // below the cut as the row splitter leaves them.
            EXPECT_EQ(first[0]->end_line - first[0]->first_line + second[0]->end_line - second[0]->first_line, 25U);
            EXPECT_EQ(first[0]->end_line, 14U);
            EXPECT_NEAR(second[0]->origin.y, 74, 0.01);
        } else {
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
        EXPECT_EQ(row_runs(layout.pages[0], 1, 0).empty(), cant_split);
        // The header row is on top of page two in both cases: moved there, or repeated.
        const auto second = row_runs(layout.pages[1], 1, 0);
        ASSERT_FALSE(second.empty());
        EXPECT_NEAR(second[0]->origin.y, 72, 0.01);
    }
}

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
    EXPECT_NEAR(boxes[0].rect.x, 72 + 168 + 200, 0.01);
    EXPECT_NEAR(boxes[1].rect.x, 72 + 168, 0.01);

    const auto hit = hit_test_page(layout, 0, doc::StoryRef::body(), boxes[1].rect.x + 20, 72 + 18);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->path, (doc::BlockPath{0, 0, 1, 0}));
}

TEST(TableFlow, NineNestedLevelsLayOutAndTheTenthIsDropped)
{
    REQUIRE_FACE();
    doc::Table inner;
    inner.rows.push_back(row_of(1, 1));
    for (int level = 2; level <= 10; ++level) {
        doc::Table outer;
        doc::Row row = row_of(1, 1);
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
