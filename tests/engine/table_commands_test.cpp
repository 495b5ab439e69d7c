// The table commands by id with JSON parameters: structure, formatting, sizes, sort, conversion,
// formulas, insertion and table styles, each checked against the document, the selection and undo.

#include "command_cases.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/table.h"
#include "engine/cmd/table_access.h"
#include "engine/cmd/table_formula.h"
#include "engine/cmd/table_styles.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using testing::CommandCase;
using testing::run_command_case;
using Texts = std::vector<std::vector<std::string>>;

doc::Table make_table(const Texts& texts, float width = 400)
{
    std::size_t columns = 1;
    for (const auto& row : texts)
        columns = std::max(columns, row.size());
    doc::Table table = doc::new_table(texts.size(), columns, width);
    for (std::size_t r = 0; r < texts.size(); ++r) {
        table.rows[r].cells.resize(texts[r].size());
        for (std::size_t c = 0; c < texts[r].size(); ++c) {
            auto& cell = table.rows[r].cells[c];
            cell.blocks.clear();
            cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(texts[r][c], {}))));
        }
    }
    return table;
}

// "before", the table as block 1, "after".
std::function<void(doc::Document&)> with_table(Texts texts, std::function<void(doc::Table&)> shape = {})
{
    return [texts = std::move(texts), shape = std::move(shape)](doc::Document& document) {
        doc::Table table = make_table(texts);
        if (shape)
            shape(table);
        MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(table))));
    };
}

doc::Pos cell_pos(std::uint32_t row, std::uint32_t cell, std::uint64_t off = 0, std::uint32_t para = 0)
{
    return doc::Pos{doc::StoryRef::body(), {1, row, cell, para}, off};
}
Selection in_cell(std::uint32_t row, std::uint32_t cell) { return selection_caret(cell_pos(row, cell)); }
Selection cells(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2)
{
    return Selection{cell_pos(r1, c1), cell_pos(r2, c2)};
}

const doc::Table& table_in(const Session& session, doc::BlockPath path = {1})
{
    const auto* table = doc::table_at(session.document, doc::StoryRef::body(), path);
    EXPECT_NE(table, nullptr);
    static const doc::Table kNone;
    return table ? *table : kNone;
}

Texts texts_of(const doc::Table& table)
{
    Texts out;
    for (const auto& row : table.rows) {
        out.emplace_back();
        for (const auto& cell : row.cells)
            out.back().push_back(cell_text(cell));
    }
    return out;
}

const std::vector<std::string> kAround = {"before", "", "after"};

CommandCase table_case(std::string name, Texts texts, Selection selection, std::string id, json::Value params,
                       std::function<void(const Session&)> check, std::function<void(doc::Table&)> shape = {})
{
    CommandCase c;
    c.name = std::move(name);
    c.text = "before\nafter";
    c.prepare = with_table(std::move(texts), std::move(shape));
    c.exact_selection = selection;
    c.id = std::move(id);
    c.params = std::move(params);
    c.paragraphs = kAround;
    c.check = std::move(check);
    return c;
}

json::Value obj(std::initializer_list<std::pair<std::string_view, json::Value>> members)
{
    return json::Value::object(members);
}

Session table_session(Texts texts, Selection selection, std::function<void(doc::Table&)> shape = {})
{
    auto document = doc::document_from_plain_text("before\nafter");
    with_table(std::move(texts), std::move(shape))(document);
    auto session = session_new(std::move(document));
    session.selection = selection;
    return session;
}

TEST(TableStructure, EditsByIdWithUndo)
{
    const Texts two = {{"a", "b"}, {"c", "d"}};
    const Texts three = {{"a"}, {"b"}, {"c"}};
    const CommandCase cases[] = {
        table_case("a row above copies the caret row's cells, caret in the new row", two, in_cell(1, 1),
                   "table.insertRowAbove", obj({}),
                   [](const Session& s) {
                       EXPECT_EQ(texts_of(table_in(s)), (Texts{{"a", "b"}, {"", ""}, {"c", "d"}}));
                       EXPECT_EQ(s.selection, in_cell(1, 1));
                   }),
        table_case("as many rows as the selection covers", three, cells(0, 0, 1, 0), "table.insertRowBelow", obj({}),
                   [](const Session& s) { EXPECT_EQ(texts_of(table_in(s)).size(), 5U); }),
        table_case("below a merge's first row the copy starts nothing; a continuing cell continues",
                   {{"a", "b"}, {"c", "d"}}, in_cell(0, 1), "table.insertRowBelow", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       EXPECT_EQ(t.rows[1].cells[1].props.vmerge, doc::VMerge::None);
                       EXPECT_EQ(t.rows[2].cells[1].props.vmerge, doc::VMerge::Continue);
                   },
                   [](doc::Table& t) {
                       t.rows[0].cells[1].props.vmerge = doc::VMerge::Restart;
                       t.rows[1].cells[1].props.vmerge = doc::VMerge::Continue;
                   }),
        table_case("a column right keeps the total width", two, in_cell(0, 0), "table.insertColumnRight", obj({}),
                   [](const Session& s) {
                       const auto& grid = table_in(s).grid;
                       ASSERT_EQ(grid.size(), 3U);
                       for (float w : grid)
                           EXPECT_NEAR(w, 400.0f / 3, 0.01);
                       EXPECT_EQ(s.selection, in_cell(0, 1));
                   }),
        table_case("the new column takes its right neighbour's width before the scaling", two, in_cell(0, 0),
                   "table.insertColumnRight", obj({}),
                   [](const Session& s) {
                       const auto& grid = table_in(s).grid;
                       ASSERT_EQ(grid.size(), 3U);
                       EXPECT_NEAR(grid[0], 100 * 400.0f / 700, 0.01);
                       EXPECT_NEAR(grid[1], 300 * 400.0f / 700, 0.01);
                   },
                   [](doc::Table& t) { t.grid = {100, 300}; }),
        table_case("a cell spanning the new column widens", {{"wide"}, {"x", "y", "z"}}, in_cell(1, 0),
                   "table.insertColumnRight", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       EXPECT_EQ(t.rows[0].cells.size(), 1U);
                       EXPECT_EQ(t.rows[0].cells[0].props.span, 4U);
                       EXPECT_EQ(t.rows[1].cells.size(), 4U);
                   },
                   [](doc::Table& t) {
                       t.grid = {100, 100, 100};
                       t.rows[0].cells[0].props.span = 3;
                   }),
        table_case("deleting one row of three", three, in_cell(1, 0), "table.deleteRow", obj({}),
                   [](const Session& s) {
                       EXPECT_EQ(texts_of(table_in(s)), (Texts{{"a"}, {"c"}}));
                       EXPECT_EQ(s.selection, in_cell(1, 0));
                   }),
        table_case("deleting a column a merged cell spans only narrows it", {{"wide"}, {"x", "y"}}, in_cell(1, 1),
                   "table.deleteColumn", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       EXPECT_EQ(texts_of(t), (Texts{{"wide"}, {"x"}}));
                       EXPECT_EQ(t.rows[0].cells[0].props.span, 1U);
                       EXPECT_EQ(t.grid.size(), 1U);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.span = 2; }),
        table_case("the caret cell goes, the row gets shorter", two, in_cell(0, 1), "table.deleteCells", obj({}),
                   [](const Session& s) {
                       EXPECT_EQ(texts_of(table_in(s)), (Texts{{"a"}, {"c", "d"}}));
                       EXPECT_EQ(s.selection, in_cell(0, 0));
                   }),
        table_case("two cells side by side merge", {{"a", "b", ""}}, cells(0, 0, 0, 2), "table.merge", obj({}),
                   [](const Session& s) {
                       const auto& cell = table_in(s).rows[0].cells[0];
                       EXPECT_EQ(table_in(s).rows[0].cells.size(), 1U);
                       EXPECT_EQ(cell.props.span, 3U);
                       EXPECT_EQ(cell_text(cell), "a\nb");
                       EXPECT_EQ(cell.props.vmerge, doc::VMerge::None);
                   }),
        table_case("a 2 x 2 block merges down and across", two, cells(0, 0, 1, 1), "table.merge", obj({}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       EXPECT_EQ(texts_of(t), (Texts{{"a\nb\nc\nd"}, {""}}));
                       EXPECT_EQ(t.rows[0].cells[0].props.vmerge, doc::VMerge::Restart);
                       EXPECT_EQ(t.rows[1].cells[0].props.vmerge, doc::VMerge::Continue);
                       EXPECT_EQ(t.rows[1].cells[0].props.span, 2U);
                   }),
        table_case("a cell of span 1 splits its grid column", {{"a", "b"}, {"c", "d"}}, in_cell(0, 0), "table.split",
                   obj({{"columns", 3}}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       ASSERT_EQ(t.grid.size(), 4U);
                       EXPECT_NEAR(t.grid[0], 100.0f / 3, 0.01);
                       EXPECT_EQ(t.rows[0].cells.size(), 4U);
                       EXPECT_EQ(t.rows[1].cells[0].props.span, 3U);
                   },
                   [](doc::Table& t) { t.grid = {100, 100}; }),
        table_case("a bad column count splits in two", two, in_cell(0, 0), "table.split", obj({{"columns", "x"}}),
                   [](const Session& s) { EXPECT_EQ(table_in(s).rows[0].cells.size(), 3U); }),
        table_case("select column takes both columns of a span-2 cell", {{"wide"}, {"x", "y"}}, in_cell(0, 0),
                   "table.selectColumn", obj({}),
                   [](const Session& s) {
                       const auto range = cell_selection(s);
                       ASSERT_TRUE(range);
                       EXPECT_EQ(range->first_col, 0U);
                       EXPECT_EQ(range->last_col, 1U);
                       EXPECT_EQ(range->last_row, 1U);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.span = 2; }),
    };
    for (const auto& c : cases)
        run_command_case(c);
}

TEST(TableStructure, EditsThatChangeTheBlocks)
{
    CommandCase split_table = table_case("split above the caret row", {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}},
                                         in_cell(2, 0), "table.splitTable", obj({}), [](const Session& s) {
                                             EXPECT_EQ(table_in(s, {1}).rows.size(), 2U);
                                             EXPECT_EQ(table_in(s, {3}).rows.size(), 3U);
                                             EXPECT_EQ(table_in(s, {3}).grid, table_in(s, {1}).grid);
                                             EXPECT_EQ(s.selection, selection_caret(doc::body_pos(2, 0)));
                                         });
    split_table.paragraphs = {"before", "", "", "", "after"};
    run_command_case(split_table);

    CommandCase delete_all_rows = table_case("every row selected deletes the table", {{"a"}, {"b"}}, cells(0, 0, 1, 0),
                                             "table.deleteRow", obj({}), {});
    delete_all_rows.paragraphs = {"before", "after"};
    delete_all_rows.after = testing::caret_at(1, 0);
    run_command_case(delete_all_rows);

    CommandCase one_column = table_case("a one-column table goes as a whole", {{"a"}, {"b"}}, in_cell(0, 0),
                                        "table.deleteColumn", obj({}), {});
    one_column.paragraphs = {"before", "after"};
    run_command_case(one_column);

    auto session = table_session({{"a"}}, in_cell(0, 0));
    auto refused = execute(session, "table.splitTable", obj({}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "can't split at the first row");
    auto single = execute(session, "table.merge", obj({}));
    ASSERT_FALSE(single);
    EXPECT_EQ(single.error().message(), "select two or more cells to merge");
}

TEST(TableStructure, NestedTablesEditTheInnerOne)
{
    auto document = doc::document_from_plain_text("before\nafter");
    doc::Table outer = make_table({{"x", ""}});
    outer.rows[0].cells[1].blocks.push_back(doc::share_block(doc::Block(make_table({{"i"}}))));
    MUST(doc::insert_block_at(document, doc::StoryRef::body(), {1}, doc::Block(std::move(outer))));
    auto session = session_new(std::move(document));
    const doc::Pos inner{doc::StoryRef::body(), {1, 0, 1, 1, 0, 0, 0}, 0};
    session.selection = selection_caret(inner);
    ASSERT_TRUE(execute(session, "table.insertRowBelow", obj({})));
    EXPECT_EQ(table_in(session, {1, 0, 1, 1}).rows.size(), 2U);
    EXPECT_EQ(table_in(session, {1}).rows.size(), 1U);

    // Select-all widens step by step: the inner cell, the inner table, the outer cell, the outer row
    // (here the whole outer table), then the story.
    session.selection = selection_caret(inner);
    ASSERT_TRUE(select_all_in_table(session));
    EXPECT_EQ(cell_selection(session)->last_row, 0U);
    ASSERT_TRUE(select_all_in_table(session));
    EXPECT_EQ(cell_selection(session)->table, (doc::BlockPath{1, 0, 1, 1}));
    EXPECT_EQ(cell_selection(session)->last_row, 1U);
    ASSERT_TRUE(select_all_in_table(session));
    EXPECT_EQ(cell_selection(session)->table, (doc::BlockPath{1}));
    EXPECT_EQ(cell_selection(session)->first_col, 1U);
    ASSERT_TRUE(select_all_in_table(session));
    EXPECT_EQ(cell_selection(session)->first_col, 0U);
    EXPECT_FALSE(select_all_in_table(session));
}

TEST(TableStructure, DeletionUnderTrackedChanges)
{
    auto session = table_session({{"a", "b"}}, in_cell(0, 0));
    session.document.settings.make_mut().trackChanges = true;
    const auto tables_before = session.document.body.size();
    ASSERT_TRUE(execute(session, "table.deleteTable", obj({})));
    EXPECT_EQ(session.document.body.size(), tables_before);
    for (const auto& cell : table_in(session).rows[0].cells)
        for (const auto& run : cell.blocks[0]->paragraph()->runs())
            EXPECT_TRUE(run.props->del);
    const auto document = session.document;
    auto again = execute(session, "table.deleteTable", obj({}));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message(),
              "The table's text is already marked deleted; accept or reject the change first.");
    EXPECT_EQ(session.document, document);

    auto empty = table_session({{"", ""}}, in_cell(0, 0));
    empty.document.settings.make_mut().trackChanges = true;
    ASSERT_TRUE(execute(empty, "table.deleteTable", obj({})));
    EXPECT_EQ(testing::body_paragraphs(empty), (std::vector<std::string>{"before", "after"}));
}

TEST(TableStructure, SelectedCellsFollowTheSelection)
{
    auto session = table_session({{"a", "b", "c"}, {"d", "e", "f"}}, cells(0, 2, 1, 0));
    EXPECT_EQ(selected_table_cells(session),
              (std::vector<CellIndex>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    session.selection = Selection{cell_pos(0, 0), doc::body_pos(2, 0)};
    EXPECT_TRUE(selected_table_cells(session).empty());
    ASSERT_TRUE(select_cell_rect(session, doc::StoryRef::body(), {1}, 5, 2, 0, 0));
    EXPECT_EQ(cell_selection(session)->first_row, 1U);
    EXPECT_EQ(cell_selection(session)->last_row, 1U);
}

TEST(TableFormatting, PropertiesByIdWithUndo)
{
    const Texts two = {{"a", "b"}, {"c", "d"}};
    const CommandCase cases[] = {
        table_case("shading the selected cells", two, cells(0, 0, 0, 1), "table.shading",
                   obj({{"color", "#FF8000"}}),
                   [](const Session& s) {
                       const auto& row = table_in(s).rows[0];
                       EXPECT_EQ(row.cells[0].props.shading, (doc::Rgb{255, 128, 0}));
                       EXPECT_EQ(row.cells[1].props.shading, (doc::Rgb{255, 128, 0}));
                       EXPECT_FALSE(table_in(s).rows[1].cells[0].props.shading);
                   }),
        table_case("a colour word clears the shading", two, in_cell(0, 0), "table.shading", obj({{"color", "red"}}),
                   [](const Session& s) { EXPECT_FALSE(table_in(s).rows[0].cells[0].props.shading); },
                   [](doc::Table& t) { t.rows[0].cells[0].props.shading = doc::Rgb{1, 2, 3}; }),
        table_case("inside borders make the outer sides explicit none and clear cell borders", two, in_cell(0, 0),
                   "table.borders", obj({{"kind", "inside"}, {"width", 10}}),
                   [](const Session& s) {
                       const auto& b = *table_in(s).props.borders;
                       EXPECT_EQ(b.top->style, doc::BorderStyle::None);
                       EXPECT_EQ(b.between->style, doc::BorderStyle::Single);
                       EXPECT_EQ(b.inside_v->width, 6.0f);
                       EXPECT_FALSE(table_in(s).rows[0].cells[0].props.borders);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.borders = doc::Borders{}; }),
        table_case("an unknown kind keeps the sides", two, in_cell(0, 0), "table.borders",
                   obj({{"kind", "diagonal"}}),
                   [](const Session& s) { EXPECT_EQ(*table_in(s).props.borders, doc::Borders{}); }),
        table_case("cell alignment sets both alignments", two, in_cell(1, 1), "table.cellAlign",
                   obj({{"value", "bottomRight"}}),
                   [](const Session& s) {
                       const auto& cell = table_in(s).rows[1].cells[1];
                       EXPECT_EQ(cell.props.valign, doc::ContentVAlign::Bottom);
                       EXPECT_EQ(cell.blocks[0]->paragraph()->props().align, doc::ParaAlign::Right);
                   }),
        table_case("text direction cycles from up to horizontal", two, in_cell(0, 0), "table.textDirection", obj({}),
                   [](const Session& s) {
                       EXPECT_EQ(table_in(s).rows[0].cells[0].props.textDirection, doc::TextDirection::Horizontal);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.textDirection = doc::TextDirection::Up; }),
        table_case("tbRl is down", two, in_cell(0, 0), "table.textDirection", obj({{"value", "tbRl"}}),
                   [](const Session& s) {
                       EXPECT_EQ(table_in(s).rows[0].cells[0].props.textDirection, doc::TextDirection::Down);
                   }),
        table_case("alt text: a blank title clears, a long text is cut", two, in_cell(0, 0), "table.altText",
                   obj({{"title", "   "}, {"text", std::string(12000, 'x')}}),
                   [](const Session& s) {
                       EXPECT_FALSE(table_in(s).props.caption);
                       EXPECT_EQ(std::string_view(*table_in(s).props.description).size(), 10000U);
                   },
                   [](doc::Table& t) { t.props.caption = doc::OptStr("old"); }),
        table_case("only the given look flags change", two, in_cell(0, 0), "table.look",
                   obj({{"totalRow", true}, {"headerRow", 3}}),
                   [](const Session& s) {
                       EXPECT_TRUE(table_in(s).props.look.totalRow);
                       EXPECT_TRUE(table_in(s).props.look.headerRow);
                   }),
        table_case("repeat header toggles the caret row", two, in_cell(1, 0), "table.repeatHeader", obj({}),
                   [](const Session& s) { EXPECT_TRUE(table_in(s).rows[1].props.header); }),
        table_case("right to left turns the table and its paragraphs", two, in_cell(0, 0), "table.rtl", obj({}),
                   [](const Session& s) {
                       EXPECT_TRUE(table_in(s).props.bidiVisual);
                       EXPECT_EQ(table_in(s).rows[1].cells[1].blocks[0]->paragraph()->props().bidi, true);
                   }),
        table_case("the border painter forwards to borders", two, in_cell(0, 0), "table.borderPainter", obj({}),
                   [](const Session& s) {
                       const auto& b = *table_in(s).props.borders;
                       EXPECT_EQ(b.left->style, doc::BorderStyle::Single);
                       EXPECT_EQ(b.left->width, 0.5f);
                   }),
    };
    for (const auto& c : cases)
        run_command_case(c);
}

TEST(TableSizes, SizesByIdWithUndo)
{
    const Texts two = {{"a", "b"}, {"c", "d"}};
    const CommandCase cases[] = {
        table_case("fitting to the window fills the text width", two, in_cell(0, 0), "table.autofit",
                   obj({{"mode", "elsewhere"}}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       EXPECT_EQ(t.props.widthPct, 100.0f);
                       EXPECT_EQ(t.grid, (std::vector<float>{234, 234}));
                       EXPECT_EQ(t.rows[1].cells[1].props.width, 234.0f);
                   }),
        table_case("fixed only sets the flag", two, in_cell(0, 0), "table.autofit", obj({{"mode", "fixed"}}),
                   [](const Session& s) {
                       EXPECT_TRUE(table_in(s).props.fixed);
                       EXPECT_EQ(table_in(s).grid, (std::vector<float>{200, 200}));
                   }),
        table_case("equal rows take the tallest height", two, in_cell(0, 0), "table.distributeRows", obj({}),
                   [](const Session& s) {
                       EXPECT_EQ(table_in(s).rows[0].props.height, 30.0f);
                       EXPECT_EQ(table_in(s).rows[1].props.height, 30.0f);
                   },
                   [](doc::Table& t) {
                       t.rows[0].props.height = 20;
                       t.rows[1].props.height = 30;
                   }),
        table_case("rows without height get 18 pt", two, in_cell(0, 0), "table.distributeRows", obj({}),
                   [](const Session& s) { EXPECT_EQ(table_in(s).rows[1].props.height, 18.0f); }),
        table_case("equal columns", two, in_cell(0, 0), "table.distributeColumns", obj({}),
                   [](const Session& s) { EXPECT_EQ(table_in(s).grid, (std::vector<float>{200, 200})); },
                   [](doc::Table& t) { t.grid = {100, 300}; }),
        table_case("column width is clamped and clears the preferred width", two, in_cell(0, 1), "table.columnWidth",
                   obj({{"width", 2}}),
                   [](const Session& s) {
                       EXPECT_EQ(table_in(s).grid, (std::vector<float>{200, 6}));
                       EXPECT_FALSE(table_in(s).props.width);
                   },
                   [](doc::Table& t) { t.props.width = 400; }),
        table_case("row height with the exact rule", two, cells(0, 0, 1, 0), "table.rowHeight",
                   obj({{"height", 0}, {"rule", "exact"}}),
                   [](const Session& s) {
                       for (const auto& row : table_in(s).rows) {
                           EXPECT_EQ(row.props.height, 1.0f);
                           EXPECT_EQ(row.props.heightRule, doc::HeightRule::Exact);
                       }
                   }),
        table_case("properties: width null and 50 percent, breaking rows", two, in_cell(0, 0), "table.properties",
                   obj({{"width", json::Value()}, {"widthPct", 50}, {"allowBreak", false}, {"valign", "center"}}),
                   [](const Session& s) {
                       const auto& t = table_in(s);
                       EXPECT_FALSE(t.props.width);
                       EXPECT_EQ(t.props.widthPct, 50.0f);
                       EXPECT_TRUE(t.rows[0].props.cantSplit);
                       EXPECT_EQ(t.rows[0].cells[0].props.valign, doc::ContentVAlign::Center);
                   },
                   [](doc::Table& t) { t.props.width = 300; }),
        table_case("a rule alone on a row without height changes nothing", two, in_cell(0, 0), "table.properties",
                   obj({{"rowHeightRule", "exact"}}),
                   [](const Session& s) { EXPECT_EQ(table_in(s).rows[0].props.heightRule, doc::HeightRule::Auto); }),
    };
    for (const auto& c : cases)
        run_command_case(c);
}

TEST(TableSizes, PropertiesQueryAndFittingToContents)
{
    auto session = table_session({{"a", "b"}}, in_cell(0, 1));
    auto answer = execute(session, "table.properties", obj({}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get("columnWidth")->as_f64(), 200.0);
    EXPECT_TRUE(answer->get("row")->is_object());
    EXPECT_TRUE(answer->get("cell")->is_object());
    EXPECT_EQ(answer->get("style")->as_string(), "TableGrid");
    EXPECT_EQ(session.undo_stack.size(), 1U);  // the query's step changes nothing

    auto fit = execute(session, "table.autofit", obj({{"mode", "contents"}}));
    ASSERT_FALSE(fit);
    EXPECT_EQ(fit.error().message(), "not available: fitting to contents needs the page layout");

    // A stand-in measure: column 0 needs 50 to 400 pt, column 1 needs 50 to 100 pt; 468 pt are there.
    set_table_measure([](const doc::Document&, const doc::Table&) {
        return std::vector<ColumnMeasure>{{50, 400}, {50, 100}};
    });
    ASSERT_TRUE(execute(session, "table.autofit", obj({{"mode", "contents"}})));
    set_table_measure(nullptr);
    const auto& grid = table_in(session).grid;
    ASSERT_EQ(grid.size(), 2U);
    EXPECT_NEAR(grid[0], 50 + 368 * 350.0f / 400, 0.01);
    EXPECT_NEAR(grid[1], 50 + 368 * 50.0f / 400, 0.01);
    EXPECT_EQ(table_in(session).rows[0].cells[1].props.width, grid[1]);
    EXPECT_EQ(fit_column_widths({{10, 20}, {10, 30}}, 100), (std::vector<float>{20, 30}));
    EXPECT_EQ(fit_column_widths({{60, 70}, {60, 80}}, 100), (std::vector<float>{60, 60}));
}

TEST(TableSort, NumbersBeforeTextsStableBothWays)
{
    const Texts column = {{"Head"}, {"10"}, {"9"}, {"apple"}, {"Banana"}, {"2.5"}, {"-3"}, {"\u22124"}, {"12%"},
                          {"NaN"}, {""}};
    auto first_column = [](const Session& s) {
        std::vector<std::string> out;
        for (const auto& row : texts_of(table_in(s)))
            out.push_back(row.empty() ? "<none>" : row[0]);
        return out;
    };
    run_command_case(table_case("ascending with the first row as header", column, in_cell(0, 0), "table.sort",
                                obj({{"header", true}}), [&](const Session& s) {
                                    EXPECT_EQ(first_column(s),
                                              (std::vector<std::string>{"Head", "\u22124", "-3", "2.5", "9", "10",
                                                                        "12%", "", "apple", "Banana", "NaN"}));
                                }));
    run_command_case(table_case("descending, the header flag keeps the first row", column, in_cell(1, 0),
                                "table.sort", obj({{"descending", true}}),
                                [&](const Session& s) {
                                    EXPECT_EQ(first_column(s),
                                              (std::vector<std::string>{"Head", "NaN", "Banana", "apple", "", "12%",
                                                                        "10", "9", "2.5", "-3", "\u22124"}));
                                },
                                [](doc::Table& t) { t.rows[0].props.header = true; }));
    run_command_case(table_case("equal keys keep their order; column 1.9 is column 1", {{"x", "1"}, {"y", "1"}, {"z", "0"}},
                                in_cell(0, 0), "table.sort", obj({{"column", 1.9}}), [](const Session& s) {
                                    EXPECT_EQ(texts_of(table_in(s)), (Texts{{"z", "0"}, {"x", "1"}, {"y", "1"}}));
                                }));
    EXPECT_EQ(parse_cell_number("2,5", "de-DE"), 2.5);
    EXPECT_EQ(parse_cell_number("1 234", "fr-FR"), 1234);
    EXPECT_EQ(parse_cell_number("1,234.5", "en-US"), 1234.5);
    EXPECT_FALSE(parse_cell_number("inf", "en-US"));
}

// Each row's vertical-merge states, one letter a cell: R starts a merge, C continues one, - neither.
std::vector<std::string> merge_states(const doc::Table& table)
{
    std::vector<std::string> out;
    for (const auto& row : table.rows) {
        std::string states;
        for (const auto& cell : row.cells)
            states += cell.props.vmerge == doc::VMerge::Restart ? 'R' : cell.props.vmerge == doc::VMerge::Continue ? 'C' : '-';
        out.push_back(states);
    }
    return out;
}

// A continuing cell needs a cell above it, at the same grid column, that takes part in a merge.
void expect_merges_headed(const doc::Table& table)
{
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            if (table.rows[r].cells[c].props.vmerge != doc::VMerge::Continue)
                continue;
            SCOPED_TRACE(::testing::Message() << "row " << r << " cell " << c);
            ASSERT_GT(r, 0U);
            const std::size_t column = doc::cell_grid_column(table, r, c);
            bool headed = false;
            for (std::size_t k = 0; k < table.rows[r - 1].cells.size(); ++k)
                headed = headed || (doc::cell_grid_column(table, r - 1, k) == column &&
                                    table.rows[r - 1].cells[k].props.vmerge != doc::VMerge::None);
            EXPECT_TRUE(headed);
        }
}

void merge_down(doc::Table& t, std::size_t cell, std::size_t first_row, std::size_t last_row)
{
    t.rows[first_row].cells[cell].props.vmerge = doc::VMerge::Restart;
    for (std::size_t r = first_row + 1; r <= last_row; ++r)
        t.rows[r].cells[cell].props.vmerge = doc::VMerge::Continue;
}

TEST(TableStructure, SortAndCellDeletionKeepVerticalMergesHeaded)
{
    struct Case {
        std::string name;
        Texts texts;
        std::function<void(doc::Table&)> shape;
        Selection selection;
        std::string id;
        json::Value params;
        Texts after;
        std::vector<std::string> states;
    };
    const Texts three = {{"c", "m"}, {"b", ""}, {"a", "z"}};
    const Case cases[] = {
        {"rows of a merge sort as one group, by the key of their first row", three,
         [](doc::Table& t) { merge_down(t, 1, 0, 1); }, in_cell(0, 0), "table.sort", obj({}),
         {{"a", "z"}, {"c", "m"}, {"b", ""}}, {"--", "-R", "-C"}},
        {"descending, the group keeps its inner order", {{"b", "m"}, {"a", ""}, {"c", "z"}},
         [](doc::Table& t) { merge_down(t, 1, 0, 1); }, in_cell(0, 0), "table.sort", obj({{"descending", true}}),
         {{"c", "z"}, {"b", "m"}, {"a", ""}}, {"--", "-R", "-C"}},
        {"a merge the header starts ends at the header when its rows sort away",
         {{"H", "m"}, {"b", ""}, {"a", "z"}}, [](doc::Table& t) { merge_down(t, 1, 0, 1); }, in_cell(0, 0),
         "table.sort", obj({{"header", true}}), {{"H", "m"}, {"a", "z"}, {"b", ""}}, {"--", "--", "--"}},
        {"deleting a merge's first cell makes the next one its start", three,
         [](doc::Table& t) { merge_down(t, 1, 0, 2); }, in_cell(0, 1), "table.deleteCells", obj({}),
         {{"c"}, {"b", ""}, {"a", "z"}}, {"-", "-R", "-C"}},
        {"cells moved left out of a merge no longer continue it", three,
         [](doc::Table& t) { merge_down(t, 1, 0, 2); }, in_cell(1, 0), "table.deleteCells", obj({}),
         {{"c", "m"}, {""}, {"a", "z"}}, {"--", "-", "--"}},
        {"a merge below the deleted cell starts again under it", {{"x", "y"}, {"c", "m"}, {"b", ""}, {"a", ""}},
         [](doc::Table& t) { merge_down(t, 1, 1, 3); }, in_cell(1, 1), "table.deleteCells", obj({}),
         {{"x", "y"}, {"c"}, {"b", ""}, {"a", ""}}, {"--", "-", "-R", "-C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = table_session(c.texts, c.selection, c.shape);
        const auto before = session.document;
        ASSERT_TRUE(execute(session, c.id, c.params)) << c.id;
        const auto& table = table_in(session);
        EXPECT_EQ(texts_of(table), c.after);
        EXPECT_EQ(merge_states(table), c.states);
        expect_merges_headed(table);
        ASSERT_TRUE(execute(session, "edit.undo", obj({})));
        EXPECT_EQ(session.document, before);
    }
}

TEST(TableConversion, TablesAndTextBothWays)
{
    CommandCase to_text = table_case("rows become tab-separated paragraphs", {{"a", "b"}, {"c", "d"}}, in_cell(1, 1),
                                     "table.toText", obj({}), {});
    to_text.paragraphs = {"before", "a\tb", "c\td", "after"};
    to_text.after = testing::caret_at(1, 0);
    run_command_case(to_text);

    CommandCase by_paragraph = to_text;
    by_paragraph.name = "every cell a paragraph";
    by_paragraph.params = obj({{"separator", "paragraph"}});
    by_paragraph.paragraphs = {"before", "a", "b", "c", "d", "after"};
    run_command_case(by_paragraph);

    CommandCase from_text;
    from_text.name = "three paragraphs make a 3 x 3 table, pieces trimmed";
    from_text.text = "1\n2 \t 3\n4\t5\t6\nend";
    from_text.selection = {0, 0, 2, 1};
    from_text.id = "table.fromText";
    from_text.paragraphs = {"", "end"};
    from_text.check = [](const Session& s) {
        EXPECT_EQ(texts_of(table_in(s, {0})), (Texts{{"1", "", ""}, {"2", "3", ""}, {"4", "5", "6"}}));
        EXPECT_EQ(s.selection, selection_caret(doc::Pos{doc::StoryRef::body(), {0, 0, 0, 0}, 0}));
    };
    run_command_case(from_text);

    auto session = session_new(doc::document_from_plain_text(std::string(64, ',')));
    auto wide = execute(session, "table.fromText", obj({{"separator", "comma"}}));
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error().message(), "a table can have at most 63 columns");
    // More paragraphs than a table can have rows are refused rather than cut off.
    std::string many;
    for (int i = 0; i <= 32767; ++i)
        many += "p\n";
    auto tall = session_new(doc::document_from_plain_text(many));
    tall.selection = Selection{doc::body_pos(0, 0), doc::body_pos(32767, 1)};
    auto refused = execute(tall, "table.fromText", obj({}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "a table can have at most 32767 rows");

    auto mixed = table_session({{"a"}}, Selection{doc::body_pos(0, 0), cell_pos(0, 0)});
    auto across = execute(mixed, "table.fromText", obj({}));
    ASSERT_FALSE(across);
    EXPECT_EQ(across.error().message(), "select paragraphs to convert");
}

struct FormulaCase {
    Texts cells;
    std::size_t row;
    std::size_t cell;
    std::string formula;
    std::string expected;  // the result, or the error text
};

TEST(TableFormula, EvaluatesAndRefuses)
{
    const Texts column = {{"1"}, {"2"}, {"x"}, {"4"}, {""}};
    const Texts grid = {{"1", "2", "3"}, {"4", "5", "6"}, {"(12)", "$1,234", ""}};
    const FormulaCase cases[] = {
        {column, 4, 0, "=SUM(ABOVE)", "4"},
        {{{"Total"}, {"5"}, {"6"}, {""}, {""}}, 4, 0, "=SUM(ABOVE)", "11"},
        {grid, 2, 2, "=sum(a1:b2)", "12"},
        {grid, 2, 2, "=A3+B3", "1222"},
        {grid, 1, 2, "=SUM(LEFT)", "9"},
        {grid, 0, 0, "=10/3", "3.33"},
        {grid, 0, 0, "=2*3", "6"},
        {grid, 0, 0, "=2^3^2", "512"},
        {grid, 0, 0, "=-2^2", "4"},
        {grid, 0, 0, "=SIGN(0)", "1"},
        {grid, 0, 0, "=INT(-2.5)", "-3"},
        {grid, 0, 0, "=ROUND(2.5,0)", "3"},
        {grid, 0, 0, "=ROUND(1234.5678,-2)", "1200"},
        {grid, 0, 0, "=IF(1<2, 7, 1/0)", "7"},
        {grid, 0, 0, "=DEFINED(Z9)", "0"},
        {grid, 0, 0, "=MOD(-7,3)", "2"},
        {grid, 0, 0, "=10/3 \\# 0.0", "3.3"},
        {grid, 0, 0, "=1234567.891 \\# #,##0.00", "1,234,567.89"},
        {grid, 0, 0, "=0.25 \\# 0%", "25%"},
        {grid, 0, 0, "=0.5 \\# #.##", ".5"},
        {grid, 0, 0, "=-1234.5 \\# \"$#,##0.00;($#,##0.00)\"", "($1,234.50)"},
        {grid, 0, 0, "=A1:B2", "syntax error: a range or ABOVE/LEFT/RIGHT/BELOW needs a function, such as SUM"},
        {grid, 0, 0, "=A1:B2+1", "syntax error: a range can only be used inside a function"},
        {grid, 0, 0, "=B0", "syntax error: `B0` isn't a cell reference or a function"},
        {grid, 0, 0, "=BL1", "syntax error: `BL1` isn't a cell reference or a function"},
        {grid, 0, 0, "=1<2<3", "syntax error: unexpected text after the formula"},
        {grid, 0, 0, "=1.2.3", "syntax error: `1.2.3` isn't a number"},
        {grid, 0, 0, "=1 & 2", "syntax error: `&` isn't part of a formula"},
        {grid, 0, 0, "=(1", "syntax error: a `(` is missing its `)`"},
        {grid, 0, 0, "=1/0", "division by zero"},
        {grid, 0, 0, "=MOD(5,0)", "division by zero"},
        {grid, 0, 0, "=(-8)^(1/3)", "the result is not a number"},
        {grid, 0, 0, "=SUM()", "syntax error: SUM() needs an argument"},
        {grid, 0, 0, "=TRUE(1)", "TRUE takes no arguments"},
        {grid, 0, 0, "=FOO(1)", "unknown formula function `FOO`"},
        {grid, 0, 0, "=C3", "C3 doesn't hold a number"},
        {grid, 0, 0, "=" + std::string(600, '1'), "syntax error: the formula is longer than 512 characters"},
        {grid, 0, 0, "=" + std::string(33, '(') + "1" + std::string(33, ')'),
         "syntax error: the formula is nested too deeply"},
    };
    const auto styles = doc::empty_style_sheet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula.substr(0, 40));
        const auto result = table_formula_eval(make_table(c.cells), styles, "en-US", c.row, c.cell, c.formula);
        EXPECT_EQ(result ? *result : result.error().message(), c.expected);
    }

    // A merged cell inside a range counts once per grid column it covers.
    doc::Table merged = make_table({{"5", ""}, {"", ""}});
    merged.rows[0].cells.resize(1);
    merged.rows[0].cells[0].props.span = 2;
    EXPECT_EQ(*table_formula_eval(merged, styles, std::nullopt, 1, 0, "=SUM(A1:B1)"), "10");

    // Ranges over a large table run out of lookups instead of time.
    Texts large(100, std::vector<std::string>(63, "1"));
    std::string heavy = "=SUM(A1:BK100";
    for (int i = 0; i < 16; ++i)
        heavy += ",A1:BK100";
    heavy += ")";
    const auto budget = table_formula_eval(make_table(large), styles, std::nullopt, 0, 0, heavy);
    ASSERT_FALSE(budget);
    EXPECT_EQ(budget.error().message(),
              "Formula too complex");
}

TEST(TableFormula, CommandInsertsTheField)
{
    auto session = table_session({{"3", "4"}, {"", ""}}, in_cell(1, 0));
    auto answer = execute(session, "table.formula", obj({{"formula", "sum"}}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, obj({{"formula", "=SUM(ABOVE)"}, {"result", "3"}}));
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 1, 0, 0});
    ASSERT_EQ(paragraph->objects().size(), 1U);
    EXPECT_EQ(session.selection, selection_caret(cell_pos(1, 0, 3)));

    session.selection = in_cell(0, 1);
    answer = execute(session, "table.formula", obj({{"formula", "=a1*2 \\# 0.00"}}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, obj({{"formula", "=A1*2 \\# 0.00"}, {"result", "6.00"}}));
    session.selection = in_cell(0, 1);
    answer = execute(session, "table.formula", obj({{"formula", "SUM"}}));
    EXPECT_EQ(answer->get("formula")->as_string(), "=SUM(LEFT)");

    const auto before = session.document;
    auto bad = execute(session, "table.formula", obj({{"formula", "=1/0"}}));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "division by zero");
    EXPECT_EQ(session.document, before);
}

TEST(TableFormula, FieldUpdateComputesFormulasOverTheirTable)
{
    auto session = table_session({{"3", "4"}, {"", ""}}, in_cell(1, 0));
    ASSERT_TRUE(execute(session, "table.formula", obj({{"formula", "sum"}})));
    session.selection = in_cell(0, 0);
    ASSERT_TRUE(execute(session, "text.insert", obj({{"text", "1"}})));
    ASSERT_TRUE(execute(session, "references.updateFields", obj({})));
    const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 1, 0, 0});
    ASSERT_NE(paragraph, nullptr);
    ASSERT_EQ(paragraph->objects().size(), 1U);
    const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph->objects()[0].value);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->result, "13");

    // A formula the evaluator refuses keeps the result it had.
    auto edited = session.document;
    auto writable = doc::paragraph_mut_at(edited, doc::StoryRef::body(), {1, 1, 0, 0});
    ASSERT_TRUE(writable);
    {
        auto edit = (*writable)->edit();
        std::get<doc::InlineObject::Field>(edit.objects()[0].value).instr = "=1/0";
    }
    session.document = edited;
    ASSERT_TRUE(execute(session, "references.updateFields", obj({})));
    paragraph = doc::paragraph_at(session.document, doc::StoryRef::body(), {1, 1, 0, 0});
    EXPECT_EQ(std::get<doc::InlineObject::Field>(paragraph->objects()[0].value).result, "13");
}

TEST(TableInsertion, NewTablesAndQuickTables)
{
    CommandCase plain;
    plain.name = "a 2 x 2 grid table in the middle of a paragraph";
    plain.text = "Hello";
    plain.selection = testing::caret_at(0, 2);
    plain.id = "insert.table";
    plain.paragraphs = {"He", "", "llo"};
    plain.check = [](const Session& s) {
        const auto& t = table_in(s, {1});
        EXPECT_EQ(texts_of(t), (Texts{{"", ""}, {"", ""}}));
        EXPECT_EQ(std::string_view(*t.props.style), "TableGrid");
        EXPECT_EQ(s.selection, selection_caret(doc::Pos{doc::StoryRef::body(), {1, 0, 0, 0}, 0}));
    };
    run_command_case(plain);

    CommandCase clamped = plain;
    clamped.name = "rows and columns are clamped";
    clamped.selection = testing::caret_at(0, 0);
    clamped.params = obj({{"rows", 0}, {"cols", 100}});
    clamped.paragraphs = {"", "Hello"};
    clamped.check = [](const Session& s) {
        const auto& t = table_in(s, {0});
        EXPECT_EQ(t.rows.size(), 1U);
        EXPECT_EQ(t.rows[0].cells.size(), 63U);
    };
    run_command_case(clamped);

    auto session = session_new(doc::document_from_plain_text("x"));
    auto answer = execute(session, "insert.table", obj({{"cols", 3}, {"rows", 2.9}}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, obj({{"table", json::Value::array({json::Value(0)})}}));
    EXPECT_EQ(table_in(session, {0}).grid, (std::vector<float>{156, 156, 156}));
    EXPECT_EQ(table_in(session, {0}).rows.size(), 2U);
    auto unknown = execute(session, "insert.table", obj({{"style", "Nope"}}));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message(), "bad parameters: no table style `Nope`");

    CommandCase quick;
    quick.name = "the tabular list, whatever the kind's letter case";
    quick.text = "Hello";
    quick.id = "table.quick";
    quick.params = obj({{"kind", "Calendar"}});
    quick.paragraphs = {"", "", "Hello"};
    quick.check = [](const Session& s) {
        const auto& t = table_in(s, {1});
        EXPECT_EQ(t.rows.size(), 7U);
        EXPECT_EQ(t.grid, (std::vector<float>{234, 234}));
        EXPECT_EQ(texts_of(t)[6], (std::vector<std::string>{"Pencils", "2"}));
        EXPECT_TRUE(t.rows[0].props.header);
    };
    run_command_case(quick);
}

TEST(TableInsertion, CellMargins)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    ASSERT_TRUE(execute(session, "table.cellMargins", obj({{"left", 144}})));
    EXPECT_EQ(table_in(session).props.cellMargins, (std::array<float, 4>{0, 144, 0, 5.4f}));
    for (const auto& params : {obj({{"left", 144.01}}), obj({{"left", -1}}), obj({{"top", 10}, {"right", "x"}})}) {
        auto refused = execute(session, "table.cellMargins", params);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find("must be a number from 0 to 144 points"), std::string::npos);
    }
    EXPECT_EQ(table_in(session).props.cellMargins, (std::array<float, 4>{0, 144, 0, 5.4f}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    EXPECT_EQ(execute(session, "table.cellMargins", obj({})).error().message(), "not available: not in a table");
}

doc::Style table_style(std::string id, std::string name, std::optional<std::string> based = std::nullopt)
{
    doc::Style style;
    style.id = std::move(id);
    style.name = std::move(name);
    style.kind = doc::StyleKind::Table;
    if (based)
        style.basedOn = doc::OptStr(*based);
    return style;
}

TEST(TableStyles, NewModifyDeleteAndApply)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    auto& styles = session.document.styles.make_mut();
    doc::upsert_style(styles, table_style("TableGrid", "Table Grid"));

    auto made = execute(session, "table.newStyle",
                        obj({{"name", "  Blue  "}, {"headerRow", obj({{"bold", true}})}, {"firstRow", obj({{"bold", false}})},
                             {"bandSize", 0}}));
    ASSERT_TRUE(made) << made.error().message();
    const std::string id(*made->get("id")->as_string());
    const auto* blue = doc::style_by_exact_id(*session.document.styles, id);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->name, "Blue");
    EXPECT_EQ(std::string_view(*blue->basedOn), "TableGrid");
    EXPECT_EQ(blue->table->headerChr.bold, false);  // the alias first, the canonical name second
    EXPECT_EQ(blue->table->bandSize, 1U);
    EXPECT_EQ(std::string_view(*table_in(session).props.style), id);

    auto twice = execute(session, "table.newStyle", obj({{"name", "blue"}}));
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message(), "a style named `blue` already exists");

    ASSERT_TRUE(execute(session, "table.modifyStyle",
                        obj({{"part", "headerRow"}, {"fill", "00FF00"}, {"borders", json::Value::array(
                             {obj({{"edges", "all"}}), obj({{"edges", "insideV"}, {"style", "NONE"}})})}})));
    blue = doc::style_by_exact_id(*session.document.styles, id);
    EXPECT_EQ(blue->table->headerFill, (doc::Rgb{0, 255, 0}));
    EXPECT_EQ(blue->table->headerBorders->top->style, doc::BorderStyle::Single);
    EXPECT_EQ(blue->table->headerBorders->inside_v->style, doc::BorderStyle::None);

    const struct {
        json::Value params;
        std::string message;
    } refusals[] = {
        {obj({{"bold", true}}),
         "bad parameters: `bold` is a part field: give `part`, or put it in a part (`wholeTable`, `headerRow`\u2026)"},
        {obj({{"part", "header Row"}}), "bad parameters: no table style part `header Row`"},
        {obj({{"parts", json::Value::array({obj({{"part", "lastRow"}}), json::Value(3)})}}),
         "bad parameters: each of `parts` names its `part`"},
        {obj({{"wholeTable", obj({{"borders", "yes"}})}}),
         "bad parameters: `borders` is true, false, null or {\"edges\", \"style\", \"width\", \"color\"}"},
        {obj({{"wholeTable", obj({{"font", 3}})}}), "bad parameters: `font` is a name or null"},
        {obj({{"wholeTable", obj({{"align", "Center"}})}}), "bad parameters: unknown alignment `Center`"},
        {obj({{"wholeTable", obj({{"underline", "squiggle"}})}}), "bad parameters: unknown underline squiggle"},
        {obj({{"basedOn", id}}), "bad parameters: a style can't be based on itself"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        const auto document = session.document;
        auto refused = execute(session, "table.modifyStyle", r.params);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), r.message);
        EXPECT_EQ(session.document, document);
    }

    // A child keeps its look when its base goes; tables that used the base take TableGrid.
    doc::upsert_style(session.document.styles.make_mut(), table_style("Child", "Child", id));
    auto deleted = execute(session, "table.deleteStyle", obj({}));
    ASSERT_TRUE(deleted) << deleted.error().message();
    EXPECT_EQ(*deleted, obj({{"deleted", id}, {"rebased", json::Value::array({json::Value("Child")})}, {"tables", 1}}));
    const auto* child = doc::style_by_exact_id(*session.document.styles, "Child");
    EXPECT_EQ(std::string_view(*child->basedOn), "TableGrid");
    EXPECT_EQ(child->table->headerFill, (doc::Rgb{0, 255, 0}));
    EXPECT_EQ(std::string_view(*table_in(session).props.style), "TableGrid");
    // The style commands delete a table style the same way.
    doc::upsert_style(session.document.styles.make_mut(), table_style("Green", "Green"));
    auto through_styles = execute(session, "styles.delete", obj({{"style", "Green"}}));
    ASSERT_TRUE(through_styles) << through_styles.error().message();
    EXPECT_EQ(doc::style_by_exact_id(*session.document.styles, "Green"), nullptr);
    auto builtin = execute(session, "table.deleteStyle", obj({{"style", "TableGrid"}}));
    ASSERT_FALSE(builtin);
    EXPECT_EQ(builtin.error().message(), "`Table Grid` is a built-in table style and can't be deleted");

    EXPECT_EQ(region_by_name("HEADERROW"), doc::TableRegion::FirstRow);
    EXPECT_FALSE(region_by_name("bottomRightCellX"));
    EXPECT_TRUE(is_default_table_style(table_style("x", "NORMAL TABLE")));
    EXPECT_FALSE(is_default_table_style(table_style("x", "table grid 2")));
    const auto preview = table_style_preview(session, obj({{"headerRow", obj({{"bold", true}})}}));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->parts.headerChr.bold, true);
    EXPECT_EQ(doc::style_by_id(*session.document.styles, "\x01preview"), nullptr);
    EXPECT_FALSE(table_style_preview(session, obj({{"bold", true}})));
}

TEST(TableStyles, ReferencesAndRepointing)
{
    doc::StyleSheet sheet = doc::empty_style_sheet();
    doc::Style paragraph;
    paragraph.id = "Plain";
    paragraph.name = "Plain";
    doc::upsert_style(sheet, paragraph);
    doc::upsert_style(sheet, table_style("Other", "Plain"));
    doc::upsert_style(sheet, table_style("Grid2", "Other"));
    EXPECT_EQ(table_style_by_ref(sheet, "Other"), "Other");  // the id wins over another style's name
    EXPECT_EQ(table_style_by_ref(sheet, "plain"), "Other");  // a paragraph style is never taken
    EXPECT_FALSE(table_style_by_ref(sheet, "Nothing"));

    // An outer table whose cell holds a table using the style, beside a table that does not.
    doc::Table inner = make_table({{"i"}});
    inner.props.style = doc::OptStr("Grid2");
    doc::Table outer = make_table({{"o"}});
    outer.props.style = doc::OptStr("Keep");
    outer.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(inner))));
    doc::BlockList blocks = {doc::share_block(doc::Block(std::move(outer))),
                             doc::share_block(doc::Block(make_table({{"s"}})))};
    const doc::BlockList undo_copy = blocks;
    EXPECT_EQ(replace_table_style_refs(blocks, "Grid2", std::string("Other"), 0), 1U);
    EXPECT_FALSE(blocks[0].shares_with(undo_copy[0]));
    EXPECT_TRUE(blocks[1].shares_with(undo_copy[1]));
    const auto& moved = *blocks[0]->table()->rows[0].cells[0].blocks[1]->table();
    EXPECT_EQ(std::string_view(*moved.props.style), "Other");
    EXPECT_EQ(std::string_view(*undo_copy[0]->table()->rows[0].cells[0].blocks[1]->table()->props.style), "Grid2");

    // Below 32 levels a table is judged by its own style only.
    doc::Table deep = make_table({{"d"}});
    deep.props.style = doc::OptStr("Grid2");
    for (int level = 0; level < 33; ++level) {
        doc::Table wrap = make_table({{""}});
        wrap.rows[0].cells[0].blocks.push_back(doc::share_block(doc::Block(std::move(deep))));
        deep = std::move(wrap);
    }
    EXPECT_FALSE(table_uses_style(deep, "Grid2", 0));
}

TEST(TableStyles, ApplyingAStyleByNameOrId)
{
    auto session = table_session({{"a"}}, in_cell(0, 0));
    doc::upsert_style(session.document.styles.make_mut(), table_style("Fancy1", "Fancy"));
    ASSERT_TRUE(execute(session, "table.style", obj({{"style", "fancy"}})));
    EXPECT_EQ(std::string_view(*table_in(session).props.style), "Fancy1");
    EXPECT_EQ(execute(session, "table.style", obj({{"style", "Normal"}})).error().message(),
              "bad parameters: no table style `Normal`");
}

TEST(TableCommands, OutsideATableOnlyInsertionRuns)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    for (const auto& spec : table_commands()) {
        SCOPED_TRACE(std::string(spec.id));
        if (spec.availability == need_table_at_caret) {
            auto refused = execute(session, spec.id, obj({}));
            ASSERT_FALSE(refused);
            EXPECT_EQ(refused.error().message(), "not available: " + std::string(spec.id) + ": the cursor isn't in a table");
        }
    }
    std::size_t selecting = 0;
    for (const auto& spec : table_commands())
        selecting += spec.changes_document ? 0 : 1;
    EXPECT_EQ(selecting, 4U);
}

TEST(TableAccess, GridSpanComputations)
{
    doc::Table table = make_table({{"a", "b", "c"}, {"d", "e"}});
    table.rows[0].cells[1].props.span = 2;
    table.rows[1].cells[0].props.span = 2;
    table.rows[1].cells[1].props.span = 2;
    EXPECT_EQ(cells_grid_start(table, {{0, 2}, {1, 1}}, 99), 2U);
    EXPECT_EQ(cells_grid_end(table, table, {{0, 2}, {1, 1}}, 0), 4U);
    EXPECT_EQ(cells_grid_start(table, {{1, 0}}, 99), 0U);
    table.rows[0].cells[0].props.span = 200;
    EXPECT_EQ(cells_grid_end(table, table, {{0, 0}}, 0), 63U);
    EXPECT_EQ(prefixed_paths({3, 1, 3}, {7}), (std::vector<doc::BlockPath>{{1, 7}, {3, 7}}));
}

}
}
