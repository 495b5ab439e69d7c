// The Table Properties and Insert Table dialogs in the window's own frames, driven through the
// control channel: opened by their ribbon items, pane buttons and by name, each control set at the
// rectangle the frame reports for it, OK one undo step, Cancel and Escape changing nothing, hostile
// typed values refused or held to their ranges, and the Arabic interface mirrored. Screenshots are
// kept in the test output for a reader to look at.

#include "display_table_style_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace table_style_dialogs_fixtures;

// The dialog is opened in turn outside a table, to be cancelled, to be confirmed unchanged and to
// be confirmed with edits. Each outcome is read from two places: open_dialog_kind for the window,
// and undo_depth with caret_table for the document.
TEST_F(TableStyleDialogsInWindow, TablePropertiesOpensByItsItemAndNameAndAppliesItsControlsAsOneStep)
{
    control("ui.focus");
    type("No table here");
    run("ui.dialog", json::Value::object({ { "name", "tableProperties" } }));
    EXPECT_EQ(open_dialog_kind(), "(none)") << "outside a table the dialog does not open";

    start_in_table();
    // Taken after the table is in place, so whatever setting it up recorded is not counted. The
    // later checks compare against this one depth.
    const std::size_t before = undo_depth();
    click("tab:Table Layout");
    click("table.properties");
    ASSERT_EQ(open_dialog_kind(), "tableProperties");
    keep_screenshot("table-properties");
    const json::Value reported = control_state_snapshot(app->state);
    // The snapshot nests two levels: the outer "dialog" is the open dialog's record, which holds
    // its kind under "dialog" and its control values under "form".
    EXPECT_EQ(reported.get("dialog")->get("dialog")->str(), "tableProperties");
    EXPECT_EQ(reported.get("dialog")->get("form")->get("align")->str(), "left");
    // Two controls are changed before Escape, so a dialog that wrote to the document straight away
    // would show up in the alignment or the undo depth.
    click("dialog:tp.align.center");
    click("dialog:tp.headerRow");
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)") << "Escape closes";
    EXPECT_FALSE(caret_table()->props.align) << "and changes nothing";
    EXPECT_EQ(undo_depth(), before);

    // OK with nothing changed runs nothing.
    run("ui.dialog", json::Value::object({ { "name", "tableProperties" } }));
    key("Enter");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before);

    run("ui.dialog", json::Value::object({ { "name", "tableProperties" } }));
    ASSERT_EQ(open_dialog_kind(), "tableProperties");
    for (std::string_view id : { "dialog:tp.align.center", "dialog:tp.rtl", "dialog:tp.rowHeightOn",
             "dialog:tp.allowBreak", "dialog:tp.headerRow", "dialog:tp.valign.bottom" })
        click(id);
    // The new table's cells have their widths; the box turns that off.
    ASSERT_TRUE(app->state.dialog->form.get("form")->get("cellWidthOn")->boolean());
    // A click flips the box, so the assertion above that it is on is what makes this click mean
    // off. The same box governs whether the cell width field is enabled.
    click("dialog:tp.cellWidthOn");
    EXPECT_FALSE(widget("dialog:tp.indent")->enabled) << "a centred table has no indent";
    EXPECT_FALSE(widget("dialog:tp.cellWidth")->enabled);
    // The rule is a drop-down: this click opens its list and the next one picks the entry, whose
    // id extends the drop-down's own.
    click("dialog:tp.rule");
    click("dialog:tp.rule.exact");
    // The indent is greyed while the table is centred; it takes no typing then.
    const double indent = table_form_number("indent");
    type_number("dialog:tp.section.table", "dialog:tp.indent", "2");
    EXPECT_DOUBLE_EQ(table_form_number("indent"), indent);
    // Typed in inches but stored in points: 0.5 × 72 gives the 36 expected of the row below.
    type_number("dialog:tp.section.table", "dialog:tp.rowHeight", "0.5");
    keep_screenshot("table-properties-edited");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    const doc::Table* table = caret_table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->props.align, doc::ParaAlign::Center);
    EXPECT_TRUE(table->props.bidiVisual);
    // The caret's row and cell are kept as plain indices, so they can still address the same row
    // after the undo further down.
    const std::optional<engine::TableCaret> caret = engine::table_caret(app->state.session);
    const doc::Row& row = table->rows[caret->row];
    EXPECT_TRUE(row.props.header);
    EXPECT_TRUE(row.props.cantSplit);
    EXPECT_EQ(row.props.heightRule, doc::HeightRule::Exact);
    ASSERT_TRUE(row.props.height);
    EXPECT_NEAR(*row.props.height, 36, 0.01) << "half an inch";
    EXPECT_EQ(row.cells[caret->cell].props.valign, doc::ContentVAlign::Bottom);
    EXPECT_FALSE(row.cells[caret->cell].props.width) << "the cell's preferred width was turned off";
    // Looks at a neighbour of the caret's cell: cell 1 when the caret is in cell 0, otherwise cell
    // 0. The table therefore needs at least two columns.
    EXPECT_TRUE(row.cells[caret->cell == 0 ? 1 : 0].props.width) << "only the caret's cell";

    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    // The table is looked up again because the undo changes the document, and a pointer taken
    // before it may no longer refer to the live table.
    table = caret_table();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->props.align) << "one undo takes back every control";
    EXPECT_FALSE(table->rows[caret->row].props.header);
    EXPECT_FALSE(table->props.bidiVisual);
}

// All the values are typed into one dialog that stays open, so each case starts from what the one
// before it left in the form. Nothing is confirmed, which is why the undo depth must end where it
// began.
TEST_F(TableStyleDialogsInWindow, TablePropertiesHoldsTypedLengthsToTheirRanges)
{
    start_in_table();
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({ { "name", "tableProperties" } }));
    ASSERT_EQ(open_dialog_kind(), "tableProperties");
    click("dialog:tp.widthOn");
    // Inches: widths 0.1 to 22, the indent -11 to 22.
    struct Case {
        std::string_view field;
        std::string_view key;
        std::string_view typed;
        double expected;
    };
    // The order matters. "abc" is no number and leaves the field alone, so its expected 22 is the
    // value the 1e9 case before it was held to. By contrast 1e9 is read as a number and brought
    // down to the upper limit, as -50 is brought up to -11 for the indent.
    const Case cases[] = {
        { "dialog:tp.width", "width", "-5", 0.1 },
        { "dialog:tp.width", "width", "1e9", 22 },
        { "dialog:tp.width", "width", "abc", 22 },
        { "dialog:tp.indent", "indent", "-50", -11 },
        { "dialog:tp.indent", "indent", "1e9", 22 },
        { "dialog:tp.columnWidth", "columnWidth", "0", 0.1 },
        { "dialog:tp.columnWidth", "columnWidth", std::string_view("9999999999999999999999999999999999999999"), 22 },
    };
    // The trace names the field and the typed text, so a failing case can be told from the others.
    // The dialog is asserted open each time because the form can't be read once it has closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::string(c.typed));
        type_number("dialog:tp.section.table", c.field, c.typed);
        ASSERT_EQ(open_dialog_kind(), "tableProperties");
        EXPECT_NEAR(table_form_number(c.key), c.expected, 0.001);
    }
    // Ten thousand nines are far past the largest double, about 1.8e308. The form must still hold
    // 22, not infinity or a value that is not a number.
    type_number("dialog:tp.section.table", "dialog:tp.width", std::string(10000, '9'));
    EXPECT_NEAR(table_form_number("width"), 22, 0.001);
    keep_screenshot("table-properties-ranges");
    click("dialog:tp.widthOn");
    key("Escape");
    EXPECT_EQ(undo_depth(), before) << "nothing was applied";
}

// Picker ids give the row first and the column second, while the caption gives columns first:
// tablePicker:2,3 reads "3×2 Table" and inserts two rows of three cells.
TEST_F(TableStyleDialogsInWindow, TheTableDropdownPicksASizeAndItsEntryOpensInsertTable)
{
    control("ui.focus");
    type("Text");
    const std::size_t before = undo_depth();
    click("tab:Insert");
    click("insert.table");
    ASSERT_TRUE(widget("tablePicker:1,1")) << "the dropdown shows the grid";
    EXPECT_TRUE(widget("tablePicker:8,10")) << "up to ten columns by eight rows";
    EXPECT_FALSE(widget("tablePicker:9,1"));
    EXPECT_EQ(table_picker_last_caption(), "Insert Table");
    hover("tablePicker:2,3");
    EXPECT_EQ(table_picker_last_caption(), "3×2 Table");
    // The highlight covers the block from the first cell to the hovered one, so 1,1 is checked
    // along with 2,3 while 3,3 lies outside it.
    EXPECT_TRUE(widget("tablePicker:2,3")->checked) << "the hovered size is highlighted";
    EXPECT_TRUE(widget("tablePicker:1,1")->checked);
    EXPECT_FALSE(widget("tablePicker:3,3")->checked);
    keep_screenshot("table-picker");
    click("tablePicker:2,3");
    EXPECT_FALSE(widget("tablePicker:1,1")) << "the dropdown closed";
    const doc::Table* table = caret_table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows.size(), 2U);
    EXPECT_EQ(table->rows.front().cells.size(), 3U);
    EXPECT_EQ(undo_depth(), before + 1);

    // The dropdown's entry opens the dialog, whose typed counts are held to the command's limits.
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_FALSE(caret_table());
    (void)settle();
    click("tab:Insert");
    click("insert.table");
    // The entry's id ends in text this search does not need to know, so it is found by its prefix
    // in the widgets of the latest frame. The id is copied, since the next click draws new frames.
    std::optional<std::string> entry;
    for (const WidgetRecord& w : app->state.widgets)
        if (w.id.starts_with("menu:insert.table:"))
            entry = w.id;
    ASSERT_TRUE(entry);
    click(*entry);
    ASSERT_EQ(open_dialog_kind(), "insertTable");
    EXPECT_EQ(form().get("rows")->u64(), 2U);
    EXPECT_EQ(form().get("cols")->u64(), 5U);
    // Each count builds on the last. Here 1e9 becomes 19, unlike in the length fields, because the
    // count field leaves out the letter; "abc" then keeps that 19, 99999 is held to 63, and -5 is
    // raised to 1.
    for (const auto& [typed, cols] : std::initializer_list<std::pair<std::string_view, std::uint64_t>> {
             { "-5", 1 }, { "1e9", 19 }, { "abc", 19 }, { "99999", 63 }, { "4", 4 } }) {
        SCOPED_TRACE(typed);
        type_number("dialog:it.section", "dialog:it.cols", typed);
        EXPECT_EQ(form().get("cols")->u64(), cols);
    }
    keep_screenshot("insert-table");
    // A new baseline, needed because the dropdown's table has been inserted and undone since the
    // first one. It serves both the Escape and the confirmed insertion below.
    const std::size_t depth = undo_depth();
    key("Escape");
    EXPECT_EQ(undo_depth(), depth) << "Escape inserts nothing";
    run("ui.dialog", json::Value::object({ { "name", "insertTable" } }));
    type_number("dialog:it.section", "dialog:it.cols", "4");
    type_number("dialog:it.section", "dialog:it.rows", "3");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), depth + 1);
    table = caret_table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows.size(), 3U);
    EXPECT_EQ(table->rows.front().cells.size(), 4U);
}

}
}
