/*
 * Drives table.draw and table.eraser with points on a laid-out page and checks the table edits
 * that follow. The helpers build a letter page with a known table, lay it out, and read cell boxes
 * back, so that strokes and clicks can be placed relative to real borders. Execution then goes
 * through the same command entry as elsewhere, and the checks look at the document, the caret, the
 * undo label or the refusal text. Boxes describe the layout at the moment they were read, so a
 * test that changes the table reads them again before aiming at a border that may have moved.
 */
#include "engine/cmd/table/table_draw.h"

#include "doc/construct.h"
#include "doc/edit/table_edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "fonts/resolve.h"
#include "layout/page_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using doc::body_pos;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, and here
// that has to be the test itself. Cell heights and text positions depend on the face, so the tests
// that aim at laid-out cells can't run without it.
#define REQUIRE_SERIF()                                          \
    if (!fonts::family_installed("Liberation Serif"))            \
        GTEST_SKIP() << "the test faces are not installed"

doc::Paragraph text_paragraph(std::string_view text)
{
    doc::CharProps props;
    props.font = doc::OptStr("Liberation Serif");
    props.size = 12;
    doc::Paragraph paragraph = doc::paragraph_from_text(std::string(text), props);
    // The paragraph mark gets the same font and size as the text, so a paragraph made from an
    // empty string carries them too.
    paragraph.edit().mark() = props;
    return paragraph;
}

// A letter page with a paragraph, a table of rows x columns cells 100 pt wide (each cell naming
// itself, "r0c1"), and a paragraph after it.
doc::Document with_table(std::size_t rows, std::size_t columns)
{
    doc::Document document = doc::new_document();
    // 612 less two margins of 72 leaves a text width of 468, the number expected for a rectangle
    // drawn wider than the text.
    document.lastSection.pageW = 612;
    document.lastSection.pageH = 792;
    document.lastSection.marginLeft = 72;
    document.lastSection.marginRight = 72;
    document.lastSection.gutter = 0;
    // Emptying the body first fixes the block indexes: "Before the table" is 0, the table is 1 and
    // "After the table" is 2.
    document.body.clear();
    document.body.push_back(doc::share_block(doc::Block(text_paragraph("Before the table"))));
    // With zero rows there is no table at all, and the body is just the two paragraphs.
    if (rows > 0) {
        // The total width grows with the column count, which keeps each column at 100 pt.
        doc::Table table = doc::new_table(rows, columns, 100.0F * static_cast<float>(columns));
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < columns; ++c)
                table.rows[r].cells[c].blocks = {doc::share_block(doc::Block(
                    text_paragraph("r" + std::to_string(r) + "c" + std::to_string(c))))};
        document.body.push_back(doc::share_block(doc::Block(std::move(table))));
    }
    document.body.push_back(doc::share_block(doc::Block(text_paragraph("After the table"))));
    return document;
}

// The caret starts in the first paragraph, outside the table, so a caret found in a cell
// afterwards was put there by the command.
Session session_of(doc::Document document)
{
    auto session = session_new(std::move(document));
    session.selection = selection_caret(body_pos(0, 0));
    return session;
}

// The laid-out box of a cell of the body's table at block 1.
layout::Rect cell_rect(Session& session, std::uint64_t row, std::uint64_t cell)
{
    const auto laid = session_layout(session);
    // Only the first page is searched, which is also the page that strokes and clicks name.
    for (const auto& item : laid->pages[0].body) {
        if (const auto* box = item.get_if<layout::CellBox>(); box && box->row == row && box->cell == cell)
            return box->rect;
    }
    // ADD_FAILURE marks the test as failed but doesn't stop it, so an empty rectangle is returned
    // for the caller to go on with.
    ADD_FAILURE() << "no cell " << row << "," << cell;
    return {};
}

// A drag on the first page from (x0, y0) to (x1, y1), in page coordinates and not relative to the
// text area.
json::Value stroke(float x0, float y0, float x1, float y1)
{
    return json::Value::object({{"page", 0}, {"x0", x0}, {"y0", y0}, {"x1", x1}, {"y1", y1}});
}

// The block must hold a table, since the pointer is dereferenced unchecked. The reference points
// into the session's document, so fetch it again after a command that edits.
const doc::Table& table_at(const Session& session, std::uint32_t block)
{
    return *session.document.body[block]->table();
}

// An empty stack gives an empty string, so a missing undo step shows up as a label mismatch.
std::string last_undo_label(const Session& session)
{
    return session.undo_stack.empty() ? std::string() : session.undo_stack.back()->label;
}

// Each paragraph ends in "|", which makes paragraph counts visible: an empty paragraph gives "|",
// and a cell with two gives "r0c0|r0c1|". Blocks other than paragraphs are skipped.
std::vector<std::string> cell_texts(const doc::Row& row)
{
    std::vector<std::string> out;
    for (const auto& cell : row.cells) {
        std::string text;
        for (const auto& block : cell.blocks)
            if (const auto* p = block->paragraph())
                text += std::string(p->text()) + "|";
        out.push_back(text);
    }
    return out;
}

TEST(TableDraw, ARectangleOutsideTablesBecomesAOneCellTable)
{
    REQUIRE_SERIF();
    struct Case {
        std::string name;
        float dx, w, h;  // start dx right of the margin, on the first line
        float width, indent, height;
        // When set, the first paragraph is cut in two around the table, giving four blocks with
        // the table at index 1. Otherwise the table goes in front of the whole paragraph, giving
        // three blocks with the table at index 0.
        bool split;  // the start falls inside the text
    };
    // In the first case a drawn width of 12 comes out as 18, and the offset of 0.5 leaves no
    // indent. In the last, 40 + 900 runs past the 468 pt text, so the width becomes 468 and the
    // indent 0.
    const Case cases[] = {
        {"a small square at the margin", 0.5F, 12, 12, 18, 0, 12, false},
        {"an indented rectangle in the text", 40, 100, 30, 100, 40, 30, true},
        {"wider than the text: the text width, the indent cut", 40, 900, 20, 468, 0, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = session_of(with_table(0, 0));
        const auto laid = session_layout(session);
        const float left = laid->pages[0].body_rect.x;
        // Six points below the top of the text area lies within the first line of 12 pt text.
        const float y = laid->pages[0].body_rect.y + 6;
        const auto result = execute(session, "table.draw", stroke(left + c.dx, y, left + c.dx + c.w, y + c.h));
        ASSERT_TRUE(result) << result.error().message();
        const std::uint32_t at = c.split ? 1 : 0;
        ASSERT_NE(session.document.body[at]->table(), nullptr);
        const doc::Table& table = table_at(session, at);
        ASSERT_EQ(table.rows.size(), 1U);
        ASSERT_EQ(table.rows[0].cells.size(), 1U);
        EXPECT_NEAR(*table.props.width, c.width, 0.01);
        // An indent of zero may be stored as no value at all, and both are accepted.
        EXPECT_NEAR(table.props.indent.value_or(0), c.indent, 0.01);
        EXPECT_NEAR(*table.rows[0].props.height, c.height, 0.01);
        EXPECT_EQ(table.rows[0].props.heightRule, doc::HeightRule::AtLeast);
        EXPECT_EQ(session.document.body.size(), c.split ? 4U : 3U);
        // The path reads block, row, cell, block within the cell, so the caret stands at the start
        // of the new table's only cell.
        EXPECT_EQ(session.selection, selection_caret(doc::Pos{doc::StoryRef{}, {at, 0, 0, 0}, 0}));
        EXPECT_EQ(last_undo_label(session), "Draw Table");
        // A single undo has to take back both the table and the cut in the paragraph, leaving the
        // two original blocks with the first one whole.
        ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()));
        EXPECT_EQ(session.document.body.size(), 2U);
        EXPECT_EQ(session.document.body[0]->paragraph()->text(), "Before the table");
    }
}

TEST(TableDraw, RefusesWhatItCannotDraw)
{
    REQUIRE_SERIF();
    auto session = session_of(with_table(1, 2));
    const auto laid = session_layout(session);
    const float left = laid->pages[0].body_rect.x;
    const float top = laid->pages[0].body_rect.y;
    const layout::Rect cell = cell_rect(session, 0, 0);
    struct Case {
        std::string name;
        json::Value params;
        CommandErrorKind kind;
        std::string text;
    };
    const std::string bad_stroke =
        "draw a rectangle (at least 12 pt each way) outside a table, or a straight horizontal or vertical line "
        "across table cells";
    // The numbers sit close to the limits. Page 2.7 is cut to 2 before the lookup, hence "no page
    // 2". The low rectangle is 12.9 - 1 = 11.9 pt high, just under 12. The short line is 5 pt
    // long, and the drifting one moves 25 pt sideways over 100 pt. The last stroke is straight and
    // long enough but runs exactly along the shared border, so it lies inside neither cell and
    // gets a message of its own.
    const Case cases[] = {
        {"no page", json::Value::object({{"x0", 1}, {"y0", 1}, {"x1", 2}, {"y1", 2}}), CommandErrorKind::BadParams,
         "`page` (number) is required"},
        {"a negative page", json::Value::object({{"page", -1}, {"x0", 1}, {"y0", 1}, {"x1", 2}, {"y1", 2}}),
         CommandErrorKind::BadParams, "`page` (number) is required"},
        {"a page past the last", json::Value::object({{"page", 2.7}, {"x0", 1}, {"y0", 1}, {"x1", 2}, {"y1", 2}}),
         CommandErrorKind::BadParams, "no page 2"},
        {"a missing coordinate", json::Value::object({{"page", 0}, {"x0", 1}, {"y0", 1}, {"x1", 2}}),
         CommandErrorKind::BadParams, "`y1` (number) is required"},
        {"too low a rectangle", stroke(left + 10, top + 1, left + 50, top + 12.9F), CommandErrorKind::Failed,
         bad_stroke},
        {"a short line in a cell", stroke(cell.x + 20, cell.y + 2, cell.x + 25, cell.y + 2), CommandErrorKind::Failed,
         bad_stroke},
        {"a line drifting too far", stroke(cell.x + 20, cell.y, cell.x + 45, cell.y + 100), CommandErrorKind::Failed,
         bad_stroke},
        {"on the border between the cells", stroke(cell.x + cell.w, cell.y, cell.x + cell.w, cell.y + cell.h),
         CommandErrorKind::Failed, "the line doesn't cross a table cell"},
    };
    // The cases share one session, so each refusal must leave the body as it was, or the next case
    // would start from a different document.
    const auto before = session.document.body;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = execute(session, "table.draw", c.params);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), c.kind);
        // text() is the bare sentence. The kind is compared separately and isn't part of it,
        // whereas message() puts "bad parameters: " in front for that kind.
        EXPECT_EQ(result.error().text(), c.text);
        EXPECT_EQ(session.document.body, before);
    }
}

TEST(TableDraw, AVerticalLineSplitsTheCellsItCrosses)
{
    REQUIRE_SERIF();
    auto session = session_of(with_table(2, 2));
    const layout::Rect top = cell_rect(session, 0, 0);
    const layout::Rect bottom = cell_rect(session, 1, 0);
    // 40 pt into a column of 100. The stroke drifts by 3 pt on its way down and still has to count
    // as vertical.
    const float x = top.x + top.w * 0.4F;
    const auto result = execute(session, "table.draw", stroke(x, top.y + 1, x + 3, bottom.y + bottom.h - 1));
    ASSERT_TRUE(result) << result.error().message();
    const doc::Table& table = table_at(session, 1);
    ASSERT_EQ(table.grid.size(), 3U);
    // Only the sum of the two pieces is pinned down, not the exact place of the cut within the
    // drifting stroke. The column to the right must keep its 100.
    EXPECT_NEAR(table.grid[0] + table.grid[1], 100, 0.01);
    EXPECT_NEAR(table.grid[2], 100, 0.01);
    for (const auto& row : table.rows) {
        ASSERT_EQ(row.cells.size(), 3U);
        EXPECT_EQ(row.cells[2].props.span, 1U);
        // Each cell's own width has to agree with its grid column, as the two are stored
        // separately.
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(*row.cells[c].props.width, table.grid[c], 0.01);
    }
    // The text stays in the left piece, and the new cell on the right gets one empty paragraph.
    // The caret goes into that new cell, in the topmost row crossed.
    EXPECT_EQ(cell_texts(table.rows[0]), (std::vector<std::string>{"r0c0|", "|", "r0c1|"}));
    EXPECT_EQ(session.selection, selection_caret(doc::Pos{doc::StoryRef{}, {1, 0, 1, 0}, 0}));
    EXPECT_EQ(last_undo_label(session), "Draw Table");

    // Only the top row: the cell below grows over the new column.
    auto once = session_of(with_table(2, 2));
    const layout::Rect only = cell_rect(once, 0, 1);
    // The stroke stays 1 pt inside the top row at both ends, so row 1 isn't crossed. The grid
    // still gains a line, and the cell below must span 2 to keep covering the same width.
    ASSERT_TRUE(execute(once, "table.draw", stroke(only.x + 50, only.y + 1, only.x + 50, only.y + only.h - 1)));
    const doc::Table& split = table_at(once, 1);
    ASSERT_EQ(split.grid.size(), 3U);
    EXPECT_EQ(split.rows[0].cells.size(), 3U);
    ASSERT_EQ(split.rows[1].cells.size(), 2U);
    EXPECT_EQ(split.rows[1].cells[1].props.span, 2U);
    // The cell below spans the grid line: a line there splits it on that line.
    const layout::Rect lower = cell_rect(once, 1, 1);
    // The existing grid line is at 50 and this stroke is at 51. It has to snap to that line, or
    // the grid would gain a fourth column about 1 pt wide.
    ASSERT_TRUE(execute(once, "table.draw", stroke(only.x + 51, lower.y + 1, only.x + 51, lower.y + lower.h - 1)));
    EXPECT_EQ(table_at(once, 1).grid.size(), 3U);
    EXPECT_EQ(table_at(once, 1).rows[1].cells.size(), 3U);

    // A table of 63 grid columns takes no new one.
    auto full = session_of(with_table(1, 63));
    // A cut in the first of 63 columns would need a 64th, so the command is refused even though
    // the stroke itself is valid.
    const layout::Rect first = cell_rect(full, 0, 0);
    const float mid = first.x + first.w / 2;
    const auto refused = execute(full, "table.draw", stroke(mid, first.y + 1, mid, first.y + first.h - 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "a table can't have more than 63 columns");
}

TEST(TableDraw, AHorizontalLineAddsARowUnderTheCrossedCells)
{
    REQUIRE_SERIF();
    auto session = session_of(with_table(1, 3));
    const layout::Rect a = cell_rect(session, 0, 0);
    const layout::Rect b = cell_rect(session, 0, 1);
    // Halfway down the row. The stroke runs from 2 pt inside the first cell to 2 pt inside the far
    // edge of the second, so the third isn't crossed.
    const float y = a.y + a.h / 2;
    ASSERT_TRUE(execute(session, "table.draw", stroke(a.x + 2, y, b.x + b.w - 2, y)));
    const doc::Table& table = table_at(session, 1);
    ASSERT_EQ(table.rows.size(), 2U);
    const auto& upper = table.rows[0].cells;
    const auto& lower = table.rows[1].cells;
    ASSERT_EQ(lower.size(), 3U);
    // The crossed cells become separate upper and lower cells with no merge marks. The third cell
    // must still look like one cell, so it is continued into the new row by Restart above and
    // Continue below.
    EXPECT_EQ(upper[0].props.vmerge, doc::VMerge::None);
    EXPECT_EQ(lower[0].props.vmerge, doc::VMerge::None);
    EXPECT_EQ(lower[1].props.vmerge, doc::VMerge::None);
    EXPECT_EQ(upper[2].props.vmerge, doc::VMerge::Restart);
    EXPECT_EQ(lower[2].props.vmerge, doc::VMerge::Continue);
    EXPECT_EQ(table.rows[0].props.heightRule, doc::HeightRule::AtLeast);
    // Each row gets half the old height, so the table as a whole doesn't grow.
    EXPECT_NEAR(*table.rows[0].props.height, a.h / 2, 0.01);
    EXPECT_NEAR(*table.rows[1].props.height, a.h / 2, 0.01);
    // The caret goes below the line, into the first cell of the new row.
    EXPECT_EQ(session.selection, selection_caret(doc::Pos{doc::StoryRef{}, {1, 1, 0, 0}, 0}));

    // A line through the merged column cannot split it across rows.
    const layout::Rect merged = cell_rect(session, 0, 2);
    const auto refused = execute(session, "table.draw",
                                 stroke(merged.x + 2, merged.y + 4, merged.x + merged.w - 2, merged.y + 4));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(),
              "splitting a vertically merged cell across rows isn't supported; erase its merge first");
}

json::Value click(float x, float y) { return json::Value::object({{"page", 0}, {"x", x}, {"y", y}}); }

TEST(TableEraser, MergesSideBySideCellsAndHidesOtherBorders)
{
    REQUIRE_SERIF();
    auto session = session_of(with_table(1, 3));
    const layout::Rect a = cell_rect(session, 0, 0);
    // The reach around a border is bounded from both sides here: 4.5 pt away misses, and 3 pt
    // away, tried next, hits.
    const auto far = execute(session, "table.eraser", click(a.x + a.w + 4.5F, a.y + a.h / 2));
    ASSERT_FALSE(far);
    EXPECT_EQ(far.error().text(), "there's no border between two cells there");
    ASSERT_TRUE(execute(session, "table.eraser", click(a.x + a.w + 3, a.y + a.h / 2)));
    const doc::Table& table = table_at(session, 1);
    ASSERT_EQ(table.rows[0].cells.size(), 2U);
    EXPECT_EQ(table.rows[0].cells[0].props.span, 2U);
    // The merged cell takes the width of both, 100 + 100, along with a span of 2, and the
    // paragraphs of the right cell follow those of the left.
    EXPECT_NEAR(*table.rows[0].cells[0].props.width, 200, 0.01);
    EXPECT_EQ(cell_texts(table.rows[0])[0], "r0c0|r0c1|");
    EXPECT_EQ(session.selection, selection_caret(doc::Pos{doc::StoryRef{}, {1, 0, 0, 0}, 0}));
    EXPECT_EQ(last_undo_label(session), "Eraser");

    // Cells that do not make one rectangle keep apart: the border between them is hidden.
    auto uneven = session_of(with_table(2, 2));
    {
        // make_mut gives write access to the shared block. The marks are set directly before any
        // layout is read, so the boxes below already show the merged column.
        auto& t = *uneven.document.body[1].make_mut().table();
        t.rows[0].cells[0].props.vmerge = doc::VMerge::Restart;
        t.rows[1].cells[0].props.vmerge = doc::VMerge::Continue;
    }
    const layout::Rect left = cell_rect(uneven, 0, 0);
    // The left cell is two rows tall and the right cell only one, so together they form no
    // rectangle. The click is in the first row, but the border is hidden along the whole left
    // cell, which is why both rows are checked.
    ASSERT_TRUE(execute(uneven, "table.eraser", click(left.x + left.w, left.y + 2)));
    const doc::Table& hidden = table_at(uneven, 1);
    ASSERT_EQ(hidden.rows[0].cells.size(), 2U);
    for (const auto& row : hidden.rows) {
        ASSERT_TRUE(row.cells[0].props.borders);
        // The shared edge is stored twice, as the right border of one cell and the left border of
        // its neighbour, and both must be None for the line to disappear.
        EXPECT_EQ(row.cells[0].props.borders->right->style, doc::BorderStyle::None);
        ASSERT_TRUE(row.cells[1].props.borders);
        EXPECT_EQ(row.cells[1].props.borders->left->style, doc::BorderStyle::None);
    }
}

TEST(TableEraser, MergesCellsAboveEachOther)
{
    REQUIRE_SERIF();
    auto session = session_of(with_table(2, 1));
    {
        // The upper cell holds only an empty paragraph.
        auto& t = *session.document.body[1].make_mut().table();
        t.rows[0].cells[0].blocks = {doc::share_block(doc::Block(text_paragraph("")))};
    }
    const layout::Rect upper = cell_rect(session, 0, 0);
    // In the middle of the width and 1 pt above the lower edge, so the nearest border is the one
    // between the rows.
    const json::Value at = click(upper.x + upper.w / 2, upper.y + upper.h - 1);
    ASSERT_TRUE(execute(session, "table.eraser", at));
    const doc::Table& table = table_at(session, 1);
    EXPECT_EQ(table.rows[0].cells[0].props.vmerge, doc::VMerge::Restart);
    EXPECT_EQ(table.rows[1].cells[0].props.vmerge, doc::VMerge::Continue);
    // The empty paragraph of the upper cell is dropped instead of staying as a blank line before
    // "r1c0". The lower cell gives up its text but keeps one empty paragraph.
    EXPECT_EQ(cell_texts(table.rows[0])[0], "r1c0|");
    EXPECT_EQ(cell_texts(table.rows[1])[0], "|");
    EXPECT_EQ(last_undo_label(session), "Eraser");
    // The merged cell is laid out as one box: there is no border left to erase.
    const auto again = execute(session, "table.eraser", at);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().text(), "there's no border between two cells there");
}

// Without any point the command asks the interface to take up the pen or the eraser, and changes
// nothing; a point given by halves is still refused.
TEST(TableDraw, WithoutAPointTheToolIsTakenUp)
{
    // No font check is needed, since the commands here get no point that has to match laid-out
    // text.
    auto session = session_of(with_table(1, 1));
    const auto before = session.document.body;
    for (const auto& [id, tool] : {std::pair<std::string_view, std::string_view>{"table.draw", "tableDraw"},
                                   std::pair<std::string_view, std::string_view>{"table.eraser", "tableEraser"}}) {
        SCOPED_TRACE(std::string(id));
        ASSERT_TRUE(execute(session, id, json::Value::object()));
        // back() on an empty list is undefined, so this has to stop the test first. The second
        // command adds its request behind the first, and only the newest is compared.
        ASSERT_FALSE(session.interface_requests.empty());
        EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"tool", json::Value(tool)}}));
    }
    EXPECT_EQ(session.document.body, before);
    // One coordinate is enough to count as giving a point, and the ordinary parameter check then
    // asks for the page first.
    const auto half = execute(session, "table.eraser", json::Value::object({{"x", 10}}));
    ASSERT_FALSE(half);
    EXPECT_EQ(half.error().text(), "`page` (number) is required");
}

}
}
