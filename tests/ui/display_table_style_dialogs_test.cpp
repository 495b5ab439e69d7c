// The Table Properties, Insert Table and style dialogs in the window's own frames, driven through
// the control channel: opened by their ribbon items, pane buttons and by name, each control set at
// the rectangle the frame reports for it, OK one undo step, Cancel and Escape changing nothing,
// hostile typed values refused or held to their ranges, and the Arabic interface mirrored.
// Screenshots are kept in the test output for a reader to look at.

#include "display_fixtures.h"

#include "doc/story.h"
#include "doc/styles/table_style.h"
#include "engine/cmd/table/table_access.h"
#include "engine/executor.h"
#include "engine/undo.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/dialogs/table/insert_table.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>


namespace calvera::ui {
namespace {

using namespace display_fixtures;
class TableStyleDialogsInWindow : public DialogInProcess {
protected:
    // A number field takes typing after a double click; a click on a label first keeps an earlier
    // click from pairing with the first of the two.
    void type_number(std::string_view away, std::string_view id, std::string_view text)
    {
        click(away);
        click(id, 2);
        type(text);
        key("Tab");
    }
    // Replaces the text of a text field, which selects all it holds when clicked.
    void replace_text(std::string_view id, std::string_view text)
    {
        click(id);
        type(text);
    }
    const json::Value& form() const { return app->state.dialog->form; }
    double table_form_number(std::string_view key) const
    {
        return *app->state.dialog->form.get("form")->get(key)->as_f64();
    }
    const doc::Table* caret_table() const
    {
        const std::optional<engine::TableCaret> caret = engine::table_caret(app->state.session);
        return caret ? doc::table_at(app->state.session.document, caret->story, caret->table) : nullptr;
    }
    const doc::Style* style(std::string_view id) const
    {
        for (const doc::Style& s : app->state.session.document.styles->styles)
            if (s.id == id)
                return &s;
        return nullptr;
    }
    void start_in_table()
    {
        control("ui.focus");
        type("Before the table");
        ASSERT_TRUE(
            engine::execute(app->state.session, "insert.table", json::Value::object({ { "rows", 3 }, { "cols", 3 } })));
        ASSERT_TRUE(caret_table()) << "the caret stands in the new table";
        (void)settle();
    }
    float x_of(std::string_view id)
    {
        const std::optional<WidgetRecord> w = widget(id);
        EXPECT_TRUE(w) << id;
        return w ? w->rect.min.x : 0.0f;
    }
};

TEST_F(TableStyleDialogsInWindow, TablePropertiesOpensByItsItemAndNameAndAppliesItsControlsAsOneStep)
{
    control("ui.focus");
    type("No table here");
    run("ui.dialog", json::Value::object({ { "name", "tableProperties" } }));
    EXPECT_EQ(open_dialog_kind(), "(none)") << "outside a table the dialog does not open";

    start_in_table();
    const std::size_t before = undo_depth();
    click("tab:Table Layout");
    click("table.properties");
    ASSERT_EQ(open_dialog_kind(), "tableProperties");
    keep_screenshot("table-properties");
    const json::Value reported = control_state_snapshot(app->state);
    EXPECT_EQ(reported.get("dialog")->get("dialog")->str(), "tableProperties");
    EXPECT_EQ(reported.get("dialog")->get("form")->get("align")->str(), "left");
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
    click("dialog:tp.cellWidthOn");
    EXPECT_FALSE(widget("dialog:tp.indent")->enabled) << "a centred table has no indent";
    EXPECT_FALSE(widget("dialog:tp.cellWidth")->enabled);
    click("dialog:tp.rule");
    click("dialog:tp.rule.exact");
    // The indent is greyed while the table is centred; it takes no typing then.
    const double indent = table_form_number("indent");
    type_number("dialog:tp.section.table", "dialog:tp.indent", "2");
    EXPECT_DOUBLE_EQ(table_form_number("indent"), indent);
    type_number("dialog:tp.section.table", "dialog:tp.rowHeight", "0.5");
    keep_screenshot("table-properties-edited");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    const doc::Table* table = caret_table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->props.align, doc::ParaAlign::Center);
    EXPECT_TRUE(table->props.bidiVisual);
    const std::optional<engine::TableCaret> caret = engine::table_caret(app->state.session);
    const doc::Row& row = table->rows[caret->row];
    EXPECT_TRUE(row.props.header);
    EXPECT_TRUE(row.props.cantSplit);
    EXPECT_EQ(row.props.heightRule, doc::HeightRule::Exact);
    ASSERT_TRUE(row.props.height);
    EXPECT_NEAR(*row.props.height, 36, 0.01) << "half an inch";
    EXPECT_EQ(row.cells[caret->cell].props.valign, doc::ContentVAlign::Bottom);
    EXPECT_FALSE(row.cells[caret->cell].props.width) << "the cell's preferred width was turned off";
    EXPECT_TRUE(row.cells[caret->cell == 0 ? 1 : 0].props.width) << "only the caret's cell";

    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    table = caret_table();
    ASSERT_TRUE(table);
    EXPECT_FALSE(table->props.align) << "one undo takes back every control";
    EXPECT_FALSE(table->rows[caret->row].props.header);
    EXPECT_FALSE(table->props.bidiVisual);
}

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
    const Case cases[] = {
        { "dialog:tp.width", "width", "-5", 0.1 },
        { "dialog:tp.width", "width", "1e9", 22 },
        { "dialog:tp.width", "width", "abc", 22 },
        { "dialog:tp.indent", "indent", "-50", -11 },
        { "dialog:tp.indent", "indent", "1e9", 22 },
        { "dialog:tp.columnWidth", "columnWidth", "0", 0.1 },
        { "dialog:tp.columnWidth", "columnWidth", std::string_view("9999999999999999999999999999999999999999"), 22 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::string(c.typed));
        type_number("dialog:tp.section.table", c.field, c.typed);
        ASSERT_EQ(open_dialog_kind(), "tableProperties");
        EXPECT_NEAR(table_form_number(c.key), c.expected, 0.001);
    }
    type_number("dialog:tp.section.table", "dialog:tp.width", std::string(10000, '9'));
    EXPECT_NEAR(table_form_number("width"), 22, 0.001);
    keep_screenshot("table-properties-ranges");
    click("dialog:tp.widthOn");
    key("Escape");
    EXPECT_EQ(undo_depth(), before) << "nothing was applied";
}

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
    std::optional<std::string> entry;
    for (const WidgetRecord& w : app->state.widgets)
        if (w.id.starts_with("menu:insert.table:"))
            entry = w.id;
    ASSERT_TRUE(entry);
    click(*entry);
    ASSERT_EQ(open_dialog_kind(), "insertTable");
    EXPECT_EQ(form().get("rows")->u64(), 2U);
    EXPECT_EQ(form().get("cols")->u64(), 5U);
    for (const auto& [typed, cols] : std::initializer_list<std::pair<std::string_view, std::uint64_t>> {
             { "-5", 1 }, { "1e9", 19 }, { "abc", 19 }, { "99999", 63 }, { "4", 4 } }) {
        SCOPED_TRACE(typed);
        type_number("dialog:it.section", "dialog:it.cols", typed);
        EXPECT_EQ(form().get("cols")->u64(), cols);
    }
    keep_screenshot("insert-table");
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

TEST_F(TableStyleDialogsInWindow, ManageStylesLeadsToNewAndModifyAndBack)
{
    control("ui.focus");
    type("Styled text");
    run("view.stylesPane", json::Value::object({ { "value", true } }));
    click("styles.manage");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");
    EXPECT_EQ(form().get("selected")->str(), "Normal") << "the caret's style is selected";
    keep_screenshot("manage-styles");
    ASSERT_TRUE(widget("dialog:manage.list.Normal"));
    EXPECT_FALSE(widget("dialog:manage.delete")->enabled) << "a built-in style can't be deleted";

    // New Style… from Manage Styles: Cancel returns with nothing selected.
    click("dialog:manage.new");
    ASSERT_EQ(open_dialog_kind(), "newStyle");
    EXPECT_EQ(form().get("name")->str(), "Style1");
    EXPECT_EQ(form().get("based_on")->str(), style("Normal")->name);
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");

    const std::size_t before = undo_depth();
    click("dialog:manage.preview"); // so that the next click is no double click
    click("dialog:manage.new");
    replace_text("dialog:ns.name", std::string(10000, 'n'));
    click("dialog:ns.basedOn");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "newStyle");
    EXPECT_EQ(message(), "The style name is too long.");
    replace_text("dialog:ns.name", "Memo");
    keep_screenshot("new-style");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "manageStyles") << "back to Manage Styles";
    ASSERT_TRUE(style("Memo"));
    EXPECT_EQ(form().get("selected")->str(), "Memo") << "with the new style selected";
    EXPECT_EQ(undo_depth(), before + 1);

    // Modify… : hostile sizes are refused, then the edit is one step.
    (void)settle();
    click("dialog:manage.modify");
    ASSERT_EQ(open_dialog_kind(), "modifyStyle");
    EXPECT_EQ(form().get("id")->str(), "Memo");
    for (std::string_view typed : { "-5", "1e9", "abc" }) {
        SCOPED_TRACE(typed);
        replace_text("dialog:ms.size", typed);
        key("Enter");
        ASSERT_EQ(open_dialog_kind(), "modifyStyle");
        EXPECT_EQ(message(), "The size must be a number between 1 and 1638.");
    }
    keep_screenshot("modify-style-refused");
    replace_text("dialog:ms.size", "14");
    click("dialog:ms.bold");
    EXPECT_TRUE(form().get("bold")->boolean()) << "Bold is a check box bound to the form";
    EXPECT_TRUE(widget("dialog:ms.bold")->checked);
    EXPECT_FALSE(widget("dialog:ms.italic")->checked);
    replace_text("dialog:ms.font", std::string(10000, 'f'));
    key("Enter");
    EXPECT_EQ(message(), "The font name is too long.");
    replace_text("dialog:ms.font", "DejaVu Serif");
    const std::size_t modify_before = undo_depth();
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");
    EXPECT_EQ(undo_depth(), modify_before + 1) << "OK is one undo step";
    const doc::Style* memo = style("Memo");
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->chr.size, std::optional(14.0f));
    EXPECT_EQ(memo->chr.bold, std::optional(true));
    EXPECT_EQ(std::string(memo->chr.font.view()), "DejaVu Serif");
    const std::string description(app->state.dialog->memory.get("description")->str());
    EXPECT_NE(description.find("14 pt"), std::string::npos) << description;

    // Cancel in Modify Style changes nothing.
    click("dialog:manage.modify");
    click("dialog:ms.italic");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");
    EXPECT_NE(style("Memo")->chr.italic, std::optional(true));

    // A double click on a row opens Modify Style for it, table styles included; Escape comes back.
    click("dialog:manage.preview");
    ASSERT_TRUE(widget("dialog:manage.list.TableGrid"));
    click("dialog:manage.list.TableGrid");
    EXPECT_FALSE(widget("dialog:manage.modify")->enabled) << "Modify… is off for a table style";
    EXPECT_FALSE(widget("dialog:manage.gallery")) << "a table style has no gallery box";
    click("dialog:manage.preview");
    click("dialog:manage.list.TableGrid", 2);
    ASSERT_EQ(open_dialog_kind(), "modifyStyle");
    EXPECT_EQ(form().get("id")->str(), "TableGrid");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");
    EXPECT_EQ(form().get("selected")->str(), "TableGrid");
    click("dialog:manage.preview");
    click("dialog:manage.list.Memo");

    // Hiding, then deleting the custom style.
    click("dialog:manage.hidden");
    EXPECT_TRUE(style("Memo")->hidden);
    ASSERT_TRUE(widget("dialog:manage.delete")->enabled);
    click("dialog:manage.delete");
    EXPECT_FALSE(style("Memo"));
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");
}

TEST_F(TableStyleDialogsInWindow, ArabicInterfaceMirrorsTheTableAndStyleDialogs)
{
    start_in_table();
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({ { "value", "ar" } })));
    (void)settle();
    run("ui.dialog", json::Value::object({ { "name", "tableProperties" } }));
    ASSERT_EQ(open_dialog_kind(), "tableProperties");
    (void)settle();
    keep_screenshot("table-properties-ar");
    EXPECT_GT(x_of("dialog:tp.align.left"), x_of("dialog:tp.align.right")) << "the choices read from the right";
    EXPECT_GT(x_of("dialog:tp.valign.top"), x_of("dialog:tp.valign.bottom"));
    EXPECT_NE(tr("Vertical alignment:"), "Vertical alignment:");
    EXPECT_NE(tr("Allow row to break across pages"), "Allow row to break across pages");
    key("Escape");

    run("ui.dialog", json::Value::object({ { "name", "manageStyles" } }));
    (void)settle();
    keep_screenshot("manage-styles-ar");
    EXPECT_GT(x_of("dialog:manage.modify"), x_of("dialog:manage.delete"));
    EXPECT_NE(tr("Show in the Styles gallery"), "Show in the Styles gallery");
    key("Escape");
    run("ui.dialog", json::Value::object({ { "name", "modifyStyle" } }));
    (void)settle();
    keep_screenshot("modify-style-ar");
    EXPECT_GT(x_of("dialog:ms.bold"), x_of("dialog:ms.italic"));
    key("Escape");
    click("tab:Insert");
    click("insert.table");
    hover("tablePicker:2,3");
    EXPECT_EQ(table_picker_last_caption(),
        tr_fill(tr("{cols}×{rows} Table"),
            std::array<FillArgument, 2> { FillArgument { "cols", "3" }, FillArgument { "rows", "2" } }));
    EXPECT_GT(x_of("tablePicker:1,1"), x_of("tablePicker:1,2")) << "the first column at the right";
    keep_screenshot("table-picker-ar");
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({ { "value", "en" } })));
}

TEST_F(TableStyleDialogsInWindow, TableStyleDialogEditsARegionWithALivePreviewAndSavesInOneStep)
{
    start_in_table();
    run("ui.dialog", json::Value::object({ { "name", "modifyTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle") << "the new table's own style";
    EXPECT_EQ(form().get("id")->str(), std::string(caret_table()->props.style.view()));
    key("Escape");

    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({ { "name", "newTableStyle" }, { "part", "bandedRows" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    EXPECT_EQ(dialog_name(*app->state.dialog), "newTableStyle");
    EXPECT_EQ(form().get("region")->u64(), 5U) << "opened on Odd Banded Rows";
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before) << "Escape makes nothing";

    run("ui.dialog", json::Value::object({ { "name", "newTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    replace_text("dialog:ts.name", "Ledger");
    click("dialog:ts.region");
    click("dialog:ts.region.firstRow");
    EXPECT_EQ(form().get("region")->u64(), 1U);
    const std::vector<std::uint8_t> plain = pixels_of(settle(), "dialog:ts.preview");
    click("dialog:ts.fill");
    click("dialog:ts.fill.C00000");
    const std::vector<std::uint8_t> filled = pixels_of(settle(), "dialog:ts.preview");
    EXPECT_NE(plain, filled) << "the sample shows the header's fill";
    click("dialog:ts.B");
    click("dialog:ts.align.center");
    EXPECT_TRUE(widget("dialog:ts.align.center")->checked);
    click("dialog:ts.penWidth");
    click("dialog:ts.penWidth.3");
    click("dialog:ts.borders");
    click("dialog:ts.borders.bottom");
    EXPECT_NE(filled, pixels_of(settle(), "dialog:ts.preview")) << "and its thick bottom border";
    // Hostile sizes keep the dialog open with the reason.
    for (std::string_view typed : { "-5", "1e9", "abc" }) {
        SCOPED_TRACE(typed);
        replace_text("dialog:ts.size", typed);
        click("dialog:ts.preview");
        key("Enter");
        ASSERT_EQ(open_dialog_kind(), "tableStyle");
        EXPECT_EQ(message(), "The size must be a number between 1 and 1638.");
    }
    replace_text("dialog:ts.size", "12");
    click("dialog:ts.preview");
    keep_screenshot("table-style");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)") << message();
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    const doc::Style* ledger = style("Ledger");
    ASSERT_TRUE(ledger);
    ASSERT_TRUE(ledger->table);
    const doc::PartFormat header = doc::table_style_region_props(*ledger->table, doc::TableRegion::FirstRow);
    EXPECT_EQ(header.fill, std::optional(doc::Rgb { 0xC0, 0, 0 }));
    EXPECT_EQ(header.align, std::optional(doc::ParaAlign::Center));
    EXPECT_EQ(header.vAlign, std::optional(doc::ContentVAlign::Center));
    ASSERT_TRUE(header.borders && header.borders->bottom);
    EXPECT_FLOAT_EQ(header.borders->bottom->width, 3);
    EXPECT_EQ(caret_table()->props.style.view(), "Ledger") << "the new style is applied to the table";

    // Modify Table Style reads it back; Cancel leaves it.
    run("ui.dialog", json::Value::object({ { "name", "modifyTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    EXPECT_EQ(dialog_name(*app->state.dialog), "modifyTableStyle");
    EXPECT_EQ(form().get("regions")->as_array()->at(1).get("fill")->str(), "C00000");
    click("dialog:ts.region");
    click("dialog:ts.region.firstRow");
    click("dialog:ts.fill");
    click("dialog:ts.fill.none");
    click("dialog:ts.preview");
    click("dialog:ts.preview");
    key("Escape");
    EXPECT_EQ(doc::table_style_region_props(*style("Ledger")->table, doc::TableRegion::FirstRow).fill,
        std::optional(doc::Rgb { 0xC0, 0, 0 }));

    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    EXPECT_FALSE(style("Ledger")) << "one undo takes the new style back";
}

TEST_F(TableStyleDialogsInWindow, TableStyleDialogOpensFromTheRibbonAndMirrorsInArabic)
{
    start_in_table();
    click("tab:Table Design");
    click("table.style");
    std::optional<std::string> entry;
    for (const WidgetRecord& w : app->state.widgets)
        if (w.id.starts_with("menu:table.newStyle:"))
            entry = w.id;
    ASSERT_TRUE(entry) << "the Table Design tab offers New Table Style";
    click(*entry);
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    EXPECT_EQ(dialog_name(*app->state.dialog), "newTableStyle");
    key("Escape");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({ { "value", "ar" } })));
    (void)settle();
    run("ui.dialog", json::Value::object({ { "name", "newTableStyle" } }));
    ASSERT_EQ(open_dialog_kind(), "tableStyle");
    (void)settle();
    keep_screenshot("table-style-ar");
    EXPECT_GT(x_of("dialog:ts.B"), x_of("dialog:ts.U")) << "the toggles read from the right";
    EXPECT_GT(x_of("dialog:ts.align.topLeft"), x_of("dialog:ts.align.topRight"));
    EXPECT_NE(tr("Apply formatting to:"), "Apply formatting to:");
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({ { "value", "en" } })));
}

}
}
