// Manage Styles in the window's own frames: new and modified styles, and the Arabic interface
// mirroring the table and style dialogs.

#include "display_table_style_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace table_style_dialogs_fixtures;

// Walks through Manage Styles and the dialogs it opens, checking the form of the open dialog, the
// document's styles and the undo depth at each stage. New Style and Modify Style return to Manage
// Styles on Enter as well as on Escape, so the style selected there carries the test from one
// stage to the next. Refused input leaves the dialog open with a message, and the test then
// corrects the field and goes on. The second test opens the table and style dialogs and the table
// picker in Arabic and compares the positions of their widgets.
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
    // Normal is selected at this point, so the button is there but disabled; it is enabled later
    // for the custom style.
    EXPECT_FALSE(widget("dialog:manage.delete")->enabled) << "a built-in style can't be deleted";

    // New Style… from Manage Styles: Cancel returns with nothing selected.
    click("dialog:manage.new");
    ASSERT_EQ(open_dialog_kind(), "newStyle");
    EXPECT_EQ(form().get("name")->str(), "Style1");
    // The form holds the name of the base style and not its id, so the expected value is read from
    // the style.
    EXPECT_EQ(form().get("based_on")->str(), style("Normal")->name);
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");

    const std::size_t before = undo_depth();
    click("dialog:manage.preview"); // so that the next click is no double click
    click("dialog:manage.new");
    // Ten thousand letters go far beyond what a style name may hold; the dialog has to refuse them
    // and stay open.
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
    // Only the accepted Enter adds a step; the refused name before it adds none.
    EXPECT_EQ(undo_depth(), before + 1);

    // Modify… : hostile sizes are refused, then the edit is one step.
    (void)settle();
    // The new style is still selected, so Modify opens on it without a click in the list.
    click("dialog:manage.modify");
    ASSERT_EQ(open_dialog_kind(), "modifyStyle");
    EXPECT_EQ(form().get("id")->str(), "Memo");
    for (std::string_view typed : { "-5", "1e9", "abc" }) {
        SCOPED_TRACE(typed);
        replace_text("dialog:ms.size", typed);
        // Enter is pressed straight from the size field, so the typed value has to be checked
        // without leaving the field first.
        key("Enter");
        ASSERT_EQ(open_dialog_kind(), "modifyStyle");
        EXPECT_EQ(message(), "The size must be a number between 1 and 1638.");
    }
    keep_screenshot("modify-style-refused");
    replace_text("dialog:ms.size", "14");
    click("dialog:ms.bold");
    // The form and the drawn check box are tested separately, as either could change without the
    // other; Italic shows that only the clicked box did.
    EXPECT_TRUE(form().get("bold")->boolean()) << "Bold is a check box bound to the form";
    EXPECT_TRUE(widget("dialog:ms.bold")->checked);
    EXPECT_FALSE(widget("dialog:ms.italic")->checked);
    // The size and Bold set above have to survive this refusal, since both are checked in the
    // saved style without being entered again.
    replace_text("dialog:ms.font", std::string(10000, 'f'));
    key("Enter");
    EXPECT_EQ(message(), "The font name is too long.");
    replace_text("dialog:ms.font", "DejaVu Serif");
    // Taken after the refused attempts and just before the accepted one, so the difference counts
    // this Enter alone.
    const std::size_t modify_before = undo_depth();
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");
    EXPECT_EQ(undo_depth(), modify_before + 1) << "OK is one undo step";
    const doc::Style* memo = style("Memo");
    ASSERT_TRUE(memo);
    EXPECT_EQ(memo->chr.size, std::optional(14.0f));
    EXPECT_EQ(memo->chr.bold, std::optional(true));
    EXPECT_EQ(std::string(memo->chr.font.view()), "DejaVu Serif");
    // The description comes from the dialog's memory and not from its form. Manage Styles is open
    // again with the modified style selected, so its text has to show the new size.
    const std::string description(app->state.dialog->memory.get("description")->str());
    EXPECT_NE(description.find("14 pt"), std::string::npos) << description;

    // Cancel in Modify Style changes nothing.
    click("dialog:manage.modify");
    click("dialog:ms.italic");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");
    // An unset italic passes as well as one set to false; only an explicit true would show that
    // the cancelled click was kept.
    EXPECT_NE(style("Memo")->chr.italic, std::optional(true));

    // A double click on a row opens Modify Style for it, table styles included; Escape comes back.
    click("dialog:manage.preview");
    ASSERT_TRUE(widget("dialog:manage.list.TableGrid"));
    // A single click only selects the row, while the double click further down opens the dialog.
    click("dialog:manage.list.TableGrid");
    EXPECT_FALSE(widget("dialog:manage.modify")->enabled) << "Modify… is off for a table style";
    EXPECT_FALSE(widget("dialog:manage.gallery")) << "a table style has no gallery box";
    click("dialog:manage.preview");
    // The double click opens Modify Style even though the button for it is disabled for a table
    // style.
    click("dialog:manage.list.TableGrid", 2);
    ASSERT_EQ(open_dialog_kind(), "modifyStyle");
    EXPECT_EQ(form().get("id")->str(), "TableGrid");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "manageStyles");
    EXPECT_EQ(form().get("selected")->str(), "TableGrid");
    click("dialog:manage.preview");
    // The table style is still selected, so the custom one has to be picked again before the next
    // clicks hide and delete it.
    click("dialog:manage.list.Memo");

    // Hiding, then deleting the custom style.
    click("dialog:manage.hidden");
    // The change is in the document at once, while Manage Styles is still open and without an OK.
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
    // The left edges are compared, so in the mirrored dialog the choice named left stands further
    // right than the one named right.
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
    // The dialog is opened by name here and not from Manage Styles, so one Escape is enough to
    // leave it.
    run("ui.dialog", json::Value::object({ { "name", "modifyStyle" } }));
    (void)settle();
    keep_screenshot("modify-style-ar");
    EXPECT_GT(x_of("dialog:ms.bold"), x_of("dialog:ms.italic"));
    key("Escape");
    click("tab:Insert");
    click("insert.table");
    // The id gives the row first and the column second, so "2,3" means two rows and three columns,
    // while the caption puts the columns first: 3×2.
    hover("tablePicker:2,3");
    // The placeholders are filled by name, so the expected caption is right even if the Arabic
    // text puts them in another order.
    EXPECT_EQ(table_picker_last_caption(),
        tr_fill(tr("{cols}×{rows} Table"),
            std::array<FillArgument, 2> { FillArgument { "cols", "3" }, FillArgument { "rows", "2" } }));
    EXPECT_GT(x_of("tablePicker:1,1"), x_of("tablePicker:1,2")) << "the first column at the right";
    keep_screenshot("table-picker-ar");
    key("Escape");
    // English is put back because tr reads a language kept outside this window's state, which
    // would otherwise reach later tests.
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({ { "value", "en" } })));
}

}
}
