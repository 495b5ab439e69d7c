/*
 * Checks the commands that change how a table looks and how large it is, by id and JSON
 * parameters. Most cases use a 2 x 2 table, run one command and inspect the table found at block 1
 * afterwards. The last test instead keeps one session through several calls, because it deals with
 * a query, a refusal and a measuring callback that is set from outside the session. Many expected
 * numbers are limits or shares of the available width, not the values passed in.
 */
#include "table_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace table_commands_fixtures;

TEST(TableFormatting, PropertiesByIdWithUndo)
{
    const Texts two = {{"a", "b"}, {"c", "d"}};
    // The arguments are name, texts, selection, id, parameters, check and an optional shape. The
    // shape stands last but runs before the command, as it prepares the table.
    const CommandCase cases[] = {
        table_case("shading the selected cells", two, cells(0, 0, 0, 1), "table.shading",
                   obj({{"color", "#FF8000"}}),
                   [](const Session& s) {
                       // The selection covers both cells of row 0. The hex pairs FF, 80 and 00
                       // become 255, 128 and 0, and row 1 must stay without shading.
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
                       // The outer sides are set to an explicit None and not left unset, and the
                       // inner lines become Single. The requested width of 10 is cut to 6.
                       const auto& b = *table_in(s).props.borders;
                       EXPECT_EQ(b.top->style, doc::BorderStyle::None);
                       EXPECT_EQ(b.between->style, doc::BorderStyle::Single);
                       EXPECT_EQ(b.inside_v->width, 6.0f);
                       // The shape gave this cell an empty Borders value, so the check needs the
                       // value itself to be gone, not merely to have no sides.
                       EXPECT_FALSE(table_in(s).rows[0].cells[0].props.borders);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.borders = doc::Borders{}; }),
        table_case("an unknown kind keeps the sides", two, in_cell(0, 0), "table.borders",
                   obj({{"kind", "diagonal"}}),
                   [](const Session& s) { EXPECT_EQ(*table_in(s).props.borders, doc::Borders{}); }),
        table_case("cell alignment sets both alignments", two, in_cell(1, 1), "table.cellAlign",
                   obj({{"value", "bottomRight"}}),
                   [](const Session& s) {
                       // One word sets two things in different places: the vertical part goes on
                       // the cell, the horizontal part on the paragraph inside it.
                       const auto& cell = table_in(s).rows[1].cells[1];
                       EXPECT_EQ(cell.props.valign, doc::ContentVAlign::Bottom);
                       EXPECT_EQ(cell.blocks[0]->paragraph()->props().align, doc::ParaAlign::Right);
                   }),
        table_case("text direction cycles from up to horizontal", two, in_cell(0, 0), "table.textDirection", obj({}),
                   [](const Session& s) {
                       // With no value the command moves to the next direction, and Up wraps round
                       // to Horizontal.
                       EXPECT_EQ(table_in(s).rows[0].cells[0].props.textDirection, doc::TextDirection::Horizontal);
                   },
                   [](doc::Table& t) { t.rows[0].cells[0].props.textDirection = doc::TextDirection::Up; }),
        table_case("tbRl is down", two, in_cell(0, 0), "table.textDirection", obj({{"value", "tbRl"}}),
                   [](const Session& s) {
                       // An explicit value sets the direction outright, whatever step the cycle
                       // would take next.
                       EXPECT_EQ(table_in(s).rows[0].cells[0].props.textDirection, doc::TextDirection::Down);
                   }),
        table_case("alt text: a blank title clears, a long text is cut", two, in_cell(0, 0), "table.altText",
                   obj({{"title", "   "}, {"text", std::string(12000, 'x')}}),
                   [](const Session& s) {
                       // The title of three spaces removes the old caption that the shape put
                       // there. The description is cut from 12000 characters to 10000 and not
                       // refused.
                       EXPECT_FALSE(table_in(s).props.caption);
                       EXPECT_EQ(std::string_view(*table_in(s).props.description).size(), 10000U);
                   },
                   [](doc::Table& t) { t.props.caption = doc::OptStr("old"); }),
        table_case("only the given look flags change", two, in_cell(0, 0), "table.look",
                   obj({{"totalRow", true}, {"headerRow", 3}}),
                   [](const Session& s) {
                       // The total row flag is switched on by a real boolean. The number 3 given
                       // for headerRow leaves that flag on.
                       EXPECT_TRUE(table_in(s).props.look.totalRow);
                       EXPECT_TRUE(table_in(s).props.look.headerRow);
                   }),
        table_case("repeat header toggles the caret row", two, in_cell(1, 0), "table.repeatHeader", obj({}),
                   [](const Session& s) { EXPECT_TRUE(table_in(s).rows[1].props.header); }),
        table_case("right to left turns the table and its paragraphs", two, in_cell(0, 0), "table.rtl", obj({}),
                   [](const Session& s) {
                       // The caret is in the first cell, but the paragraph checked is in the last
                       // one: the command turns the whole table, not just the selected cell.
                       EXPECT_TRUE(table_in(s).props.bidiVisual);
                       EXPECT_EQ(table_in(s).rows[1].cells[1].blocks[0]->paragraph()->props().bidi, true);
                   }),
        table_case("the border painter forwards to borders", two, in_cell(0, 0), "table.borderPainter", obj({}),
                   [](const Session& s) {
                       // Without parameters the outer left side becomes a single line of half a
                       // point.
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
    // make_table defaults to 400 points, so these two columns start at 200 each. In the checks
    // below 200 means untouched or evenly shared.
    const Texts two = {{"a", "b"}, {"c", "d"}};
    const CommandCase cases[] = {
        table_case("fitting to the window fills the text width", two, in_cell(0, 0), "table.autofit",
                   obj({{"mode", "elsewhere"}}),
                   [](const Session& s) {
                       // The mode "elsewhere" is not a known word and is treated as fitting to the
                       // window. The text width is 468, so each of the two columns gets 234, and
                       // the cell widths must follow the grid.
                       const auto& t = table_in(s);
                       EXPECT_EQ(t.props.widthPct, 100.0f);
                       EXPECT_EQ(t.grid, (std::vector<float>{234, 234}));
                       EXPECT_EQ(t.rows[1].cells[1].props.width, 234.0f);
                   }),
        table_case("fixed only sets the flag", two, in_cell(0, 0), "table.autofit", obj({{"mode", "fixed"}}),
                   [](const Session& s) {
                       // Only the flag changes; the columns keep the widths they had.
                       EXPECT_TRUE(table_in(s).props.fixed);
                       EXPECT_EQ(table_in(s).grid, (std::vector<float>{200, 200}));
                   }),
        table_case("equal rows take the tallest height", two, in_cell(0, 0), "table.distributeRows", obj({}),
                   [](const Session& s) {
                       // Both rows take the larger of 20 and 30, so no row shrinks below its
                       // earlier height.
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
                       // The requested 2 is raised to the minimum of 6 and the other column keeps
                       // its 200. The preferred width of 400 is dropped, as the columns now add up
                       // to 206.
                       EXPECT_EQ(table_in(s).grid, (std::vector<float>{200, 6}));
                       EXPECT_FALSE(table_in(s).props.width);
                   },
                   [](doc::Table& t) { t.props.width = 400; }),
        table_case("row height with the exact rule", two, cells(0, 0, 1, 0), "table.rowHeight",
                   obj({{"height", 0}, {"rule", "exact"}}),
                   [](const Session& s) {
                       // The selection runs down the first column through both rows, so each row
                       // is changed. A height of 0 is raised to 1.
                       for (const auto& row : table_in(s).rows) {
                           EXPECT_EQ(row.props.height, 1.0f);
                           EXPECT_EQ(row.props.heightRule, doc::HeightRule::Exact);
                       }
                   }),
        table_case("properties: width null and 50 percent, breaking rows", two, in_cell(0, 0), "table.properties",
                   obj({{"width", json::Value()}, {"widthPct", 50}, {"allowBreak", false}, {"valign", "center"}}),
                   [](const Session& s) {
                       // A JSON null removes the width of 300 set by the shape, whereas a key that
                       // is left out changes nothing. allowBreak is stored the other way round:
                       // false becomes cantSplit true.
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
    // With no parameters the same id that sets properties elsewhere answers with the current ones,
    // here for the caret's cell in column 1.
    auto answer = execute(session, "table.properties", obj({}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get("columnWidth")->as_f64(), 200.0);
    EXPECT_TRUE(answer->get("row")->is_object());
    EXPECT_TRUE(answer->get("cell")->is_object());
    EXPECT_EQ(answer->get("style")->as_string(), "TableGrid");
    EXPECT_EQ(session.undo_stack.size(), 1U);  // the query's step changes nothing

    // Fitting to contents needs measured columns, so it is refused as long as no measuring
    // callback is set. This check has to come before the callback is installed.
    auto fit = execute(session, "table.autofit", obj({{"mode", "contents"}}));
    ASSERT_FALSE(fit);
    EXPECT_EQ(fit.error().message(), "not available: fitting to contents needs the page layout");

    // A stand-in measure: column 0 needs 50 to 400 pt, column 1 needs 50 to 100 pt; 468 pt are there.
    set_table_measure([](const doc::Document&, const doc::Table&) {
        // Each pair is the narrowest and the widest useful width of one column.
        return std::vector<ColumnMeasure>{{50, 400}, {50, 100}};
    });
    ASSERT_TRUE(execute(session, "table.autofit", obj({{"mode", "contents"}})));
    // The callback belongs to no session, so it would stay in force for later tests unless it is
    // removed here.
    set_table_measure(nullptr);
    const auto& grid = table_in(session).grid;
    ASSERT_EQ(grid.size(), 2U);
    // The minimums take 100 of 468 and leave 368. That is shared by how far each column can still
    // grow, 350 and 50 out of 400, which adds 322 and 46 and gives 372 and 96.
    EXPECT_NEAR(grid[0], 50 + 368 * 350.0f / 400, 0.01);
    EXPECT_NEAR(grid[1], 50 + 368 * 50.0f / 400, 0.01);
    EXPECT_EQ(table_in(session).rows[0].cells[1].props.width, grid[1]);
    // The widest widths add up to 50, which fits in 100, so each column gets its maximum and the
    // rest is left unused.
    EXPECT_EQ(fit_column_widths({{10, 20}, {10, 30}}, 100), (std::vector<float>{20, 30}));
    // The minimums add up to 120, more than the 100 available. The columns keep them and the table
    // grows too wide.
    EXPECT_EQ(fit_column_widths({{60, 70}, {60, 80}}, 100), (std::vector<float>{60, 60}));
}

}
}
