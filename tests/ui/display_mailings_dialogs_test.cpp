// The mail merge dialogs in the window's own frames, driven with the pointer: a recipient list typed
// from Select Recipients › Type a New List, edited again with a filter and sort, a workbook of three
// sheets answered through Select Table, a merge field inserted as one undo step, Find Recipient's
// refusal kept in the dialog, a rule, Check for Errors, and the Arabic interface mirrored; then
// Envelopes and Labels, Insert Hyperlink to an address and to a heading, and the properties of a drop-
// down list content control, and the Organizer reached from Templates and Add-ins. Screenshots are
// kept in the test output.

#include "display_mailings_dialogs_fixtures.h"
#include "ui/dialogs/file_dialogs.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace mailings_dialogs_fixtures;

// Runs the OK button into each of its refusals before letting it succeed. A refusal keeps the
// dialog open with a message in the form, so the user corrects the same entries.
TEST_F(MailingsDialogsInWindow, TypedListLoadsOnOkAfterItsChecks)
{
    click("tab:Mailings");
    click("mailings.recipients");
    click("menu:mailings.recipients:Type a New List\u2026");
    ASSERT_EQ(open_dialog(), "recipientList");
    EXPECT_EQ(form_member("fields"), R"(["First Name","Last Name","Address","City"])");
    EXPECT_TRUE(widget("dialog:rl.removeField.0")->enabled) << "four fields can lose one";
    keep_screenshot(settle(), "dialog-recipient-list-new");

    // The new list has fields but nothing typed in its cells, and an empty row does not count as a
    // recipient.
    click("dialog:rl.ok");
    EXPECT_EQ(open_dialog(), "recipientList");
    EXPECT_EQ(form_member("message"), "Type at least one recipient.");

    // The higher index goes first. Removing 2 takes out Address and leaves Last Name at 1; the
    // other way round, index 2 would by then be City.
    click("dialog:rl.removeField.2");
    click("dialog:rl.removeField.1");
    EXPECT_EQ(form_member("fields"), R"(["First Name","City"])");
    // Cells are addressed as row, then column, both counted from zero: 0.1 is the city of the
    // first recipient.
    fill("rl.cell.0.0", "Rana");
    fill("rl.cell.0.1", "Oran");
    click("dialog:rl.newEntry");
    fill("rl.cell.1.0", "Omar");
    fill("rl.cell.1.1", "Fez");
    click("dialog:rl.addField");
    // A new field adds an empty value to the rows already typed, so each row stays as long as the
    // list of fields.
    EXPECT_EQ(form_member("rows"), R"([["Rana","Oran",""],["Omar","Fez",""]])");
    // Written in lower case on purpose: it still clashes with "City", so field names are compared
    // without regard to case.
    fill("rl.field.2", "city");
    click("dialog:rl.ok");
    EXPECT_EQ(form_member("message"), "Field names must be different.");
    // Removing the clashing field takes its empty column along, which clears the reason for the
    // refusal.
    click("dialog:rl.removeField.2");
    // A third row is added and removed again, so the loaded list has to hold exactly the two typed
    // recipients.
    click("dialog:rl.newEntry");
    click("dialog:rl.removeRow.2");
    keep_screenshot(settle(), "dialog-recipient-list-typed");
    click("dialog:rl.ok");
    ASSERT_EQ(open_dialog(), "(none)") << form_member("message");
    EXPECT_EQ(merge().fields, (std::vector<std::string>{"First Name", "City"}));
    ASSERT_EQ(merge().records.size(), 2u);
    EXPECT_EQ(merge().records[1][0], "Omar");

    // Cancel leaves the loaded list alone.
    click("mailings.editRecipients");
    ASSERT_EQ(open_dialog(), "recipientList");
    click("dialog:rl.removeRow.0");
    click("dialog:rl.cancel");
    // The row was removed only in the dialog's form. The session's list changes on OK, so both
    // rows are still there after Cancel.
    EXPECT_EQ(merge().rows.size(), 2u);
}

// Separates the whole list from what is merged: the filter and the sort shape the records, and
// clearing them brings back all three. The dialog shows the effect while it is open, but the
// session takes it on OK.
TEST_F(MailingsDialogsInWindow, FilterAndSortCountTheMergedRowsAndApplyOnOk)
{
    load_list();
    click("tab:Mailings");
    click("mailings.editRecipients");
    ASSERT_EQ(open_dialog(), "recipientList");
    EXPECT_FALSE(widget("dialog:rl.count")) << "no filter, no count";
    click("dialog:rl.filterSort");
    EXPECT_TRUE(widget("dialog:rl.filterSort")->checked);
    click("dialog:rl.addCondition");
    // The numbers in these ids count the conditions from zero, so the join of the first one would
    // be rf_join0.
    EXPECT_FALSE(widget("dialog:rf_join0")) << "the first condition has no And/Or";
    pick("rf_field0", "City");
    fill("rf_value0", "Oran");
    ASSERT_TRUE(widget("dialog:rl.count"));
    // Rana and Lina live in Oran and Omar in Fez, so the condition keeps two of the three.
    EXPECT_TRUE(drew("2 of 3 recipients will be merged."));
    click("dialog:rl.addCondition");
    // This second condition serves only to show that the value is greyed for an operator without
    // one. It is removed again, so a single rule remains for the result.
    pick("rf_op1", "blank");
    EXPECT_FALSE(widget("dialog:rf_value1")->enabled) << "Is blank takes no value";
    click("dialog:rf_remove1");
    EXPECT_FALSE(widget("dialog:rf_op1"));
    EXPECT_FALSE(widget("dialog:rs_dir0")->enabled) << "no sort field, no direction";
    pick("rs_field0", "First Name");
    pick("rs_dir0", "descending");
    // The row numbers refer to the unfiltered list: index 1 is Omar, who keeps his row and is
    // merely greyed.
    EXPECT_EQ(widget("dialog:rl.number.1")->enabled, false) << "Omar of Fez is not merged";
    keep_screenshot(settle(), "dialog-recipient-list-filter");
    click("dialog:rl.ok");
    ASSERT_EQ(open_dialog(), "(none)") << form_member("message");
    // Omar is filtered out before the order is checked; descending by first name then puts Rana
    // ahead of Lina.
    ASSERT_EQ(merge().records.size(), 2u);
    EXPECT_EQ(merge().records[0][0], "Rana") << "Rana before Lina, descending";
    EXPECT_EQ(merge().records[1][0], "Lina");

    click("mailings.editRecipients");
    // Compared as compact JSON with its keys sorted. The sort has three places, and the two unused
    // ones appear with an empty field name and not as missing entries.
    EXPECT_EQ(form_member("filter"),
              R"({"open":true,"rules":[{"field":"City","op":"equal","or":false,"value":"Oran"}],)"
              R"("sort":[{"descending":true,"field":"First Name"},{"descending":false,"field":""},{"descending":false,"field":""}]})")
        << "the dialog opens on the list's filter";
    click("dialog:rl.clearAll");
    click("dialog:rl.ok");
    EXPECT_EQ(merge().records.size(), 3u) << "a cleared filter merges everyone";
}

// A workbook with several sheets cannot be loaded until one is chosen. The test follows that
// choice through OK, then repeats it with a file that disappears while the dialog is open.
TEST_F(MailingsDialogsInWindow, WorkbookOfSeveralSheetsAsksWhichOne)
{
    const fs::path book = settings / "people.ods";
    {
        const engine::testing::Table table{{"Name", "City"}, {"Rana", "Oran"}, {"Omar", "Fez"}};
        const std::vector<std::uint8_t> bytes = engine::testing::ods_of(table, {"Staff", "Clients", "Suppliers"});
        // Written in binary because the workbook is not text. The temporary stream closes at the
        // end of the statement, so the file is complete before the dialog reads it.
        std::ofstream(book, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    }
    // The other ways of asking for a file are taken out, and the hook below answers with the
    // workbook's path. It captures the path by value, so the answer does not depend on a local
    // variable of the test.
    app->state.file_dialog_hooks->launcher = nullptr;
    app->state.file_dialog_hooks->host_file_picker = nullptr;
    app->state.file_dialog_hooks->open_answer = [book](std::string_view) { return std::optional<std::string>(book.string()); };
    click("tab:Mailings");
    click("mailings.recipients");
    click("menu:ui.openRecipientList:Use an Existing List\u2026");
    ASSERT_EQ(open_dialog(), "selectTable") << "three sheets: which one holds the recipients";
    EXPECT_EQ(form_member("sheets"), R"(["Staff","Clients","Suppliers"])");
    EXPECT_TRUE(merge().fields.empty()) << "nothing is loaded before the choice";
    keep_screenshot(settle(), "dialog-select-table");
    click("dialog:st.sheet.2");
    EXPECT_EQ(form_member("selected"), "2");
    // The box starts ticked, so this click says that the first row is no header.
    click("dialog:st.headers");
    click("dialog:st.ok");
    ASSERT_EQ(open_dialog(), "(none)") << form_member("message");
    EXPECT_EQ(merge().fields, (std::vector<std::string>{"Column 1", "Column 2"})) << "no header row";
    // The row "Name", "City" now counts as data beside Rana and Omar, which makes three rows; the
    // fields get numbered names instead.
    EXPECT_EQ(merge().rows.size(), 3u);

    // A double click chooses and confirms at once; a workbook gone meanwhile keeps the dialog open.
    click("mailings.recipients");
    click("menu:ui.openRecipientList:Use an Existing List\u2026");
    ASSERT_EQ(open_dialog(), "selectTable");
    // Removed after the dialog has listed the sheets, so the choice itself is still possible and
    // only the reading of the file fails.
    fs::remove(book);
    const auto first = widget("dialog:st.sheet.0");
    ASSERT_TRUE(first);
    // The click is sent to the middle of the row with a count of 2, so that it arrives as one
    // double click and not as two separate ones.
    control("ui.click", json::Value::object({{"x", (first->rect.min.x + first->rect.max.x) / 2},
                                             {"y", (first->rect.min.y + first->rect.max.y) / 2},
                                             {"count", 2}}));
    (void)settle();
    EXPECT_EQ(open_dialog(), "selectTable");
    // Only the presence of a message is checked, not its wording.
    EXPECT_NE(form_member("message"), "");
    click("dialog:st.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
}

// Takes one document and one list through four dialogs. The depth of the undo stack is read again
// before the rule, so that each insertion is measured by itself.
TEST_F(MailingsDialogsInWindow, MergeFieldFindRuleAndCheckForErrors)
{
    control("ui.focus");
    type("Dear ");
    (void)settle();
    load_list();
    click("tab:Mailings");
    click("mailings.insertField");
    ASSERT_EQ(open_dialog(), "insertMergeField");
    // The choices are addressed by the name of the column, here the second field of the loaded
    // list.
    click("dialog:merge_fields.City");
    EXPECT_EQ(form_member("field"), "City");
    keep_screenshot(settle(), "dialog-insert-merge-field");
    const std::size_t before = undo_depth();
    click("dialog:imf.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the field is one undo step";

    run("ui.dialog", json::Value::object({{"name", "insertMergeField"}}));
    (void)settle();
    // A name outside the list can be typed as well; here it is dropped with the dialog and leaves
    // no undo step.
    fill("imf.field", "Phone");
    click("dialog:imf.cancel");
    EXPECT_EQ(undo_depth(), before + 1) << "Cancel inserts nothing";

    ASSERT_TRUE(engine::execute(app->state.session, "mailings.preview", json::Value::object({{"value", true}})));
    click("mailings.findRecipient");
    ASSERT_EQ(open_dialog(), "findRecipient");
    EXPECT_FALSE(widget("dialog:fr.ok")->enabled);
    // No recipient contains this text, so the dialog has to stay open with its message and let the
    // user try another.
    fill("fr.text", "nowhere");
    click("dialog:fr.ok");
    EXPECT_EQ(open_dialog(), "findRecipient");
    EXPECT_EQ(form_member("message"), "no matching recipient");
    keep_screenshot(settle(), "dialog-find-recipient");
    key("Escape");
    run("ui.dialog", json::Value::object({{"name", "findRecipient"}}));
    (void)settle();
    // Written in lower case, it still finds "Lina", so the search ignores case.
    fill("fr.text", "lina");
    click("dialog:fr.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    // The position counts from zero: Rana is 0, Omar 1 and Lina 2.
    EXPECT_EQ(merge().current, 2u);

    click("mailings.rules");
    click("menu:mailings.rules:Skip Record If\u2026");
    ASSERT_EQ(open_dialog(), "mergeRule");
    EXPECT_TRUE(drew("Skip Record If"));
    EXPECT_FALSE(widget("dialog:mr.then")) << "Skip Record If has no then and else";
    pick("mr.field", "City");
    fill("mr.value", "Fez");
    keep_screenshot(settle(), "dialog-skip-record-if");
    // A new starting point, so the single step counted below belongs to the rule and to nothing
    // done since the merge field.
    const std::size_t rule_before = undo_depth();
    click("dialog:mr.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), rule_before + 1);

    // The engine accepts a field that the list does not have. "Phone" is neither "First Name" nor
    // "City", so the check has one unknown field to report.
    ASSERT_TRUE(engine::execute(app->state.session, "mailings.insertField", json::Value::object({{"field", "Phone"}})));
    click("mailings.checkErrors");
    ASSERT_EQ(open_dialog(), "checkErrors");
    EXPECT_TRUE(widget("dialog:ce.unknown.Phone"));
    EXPECT_TRUE(drew("Recipients: 3"));
    keep_screenshot(settle(), "dialog-check-for-errors");
    click("dialog:ce.ok");
    EXPECT_EQ(open_dialog(), "(none)");
}

// No list is loaded, so the dialog has no columns to offer. The field is then a plain text box,
// filled by typing, where the test with a list picks from a combo.
TEST_F(MailingsDialogsInWindow, ARuleWithoutARecipientListTakesATypedField)
{
    run("ui.dialog", json::Value::object({{"name", "ruleIf"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "mergeRule");
    ASSERT_TRUE(widget("dialog:mr.then")) << "If…Then…Else has its two texts";
    fill("mr.field", "Region");
    EXPECT_EQ(form_member("field"), "Region") << "with no columns to choose from, the field is typed";
    // This is the id the entry would have in a combo's open list; its absence shows that no such
    // list is drawn.
    EXPECT_FALSE(widget("dialog:mr.field.Region"));
}

// Checks the order from right to left at three levels: the columns of the list, the buttons, and
// the parts of a filter condition. Each comparison demands a gap between the two widgets, so
// neither overlapping nor touching ones pass.
TEST_F(MailingsDialogsInWindow, ArabicInterfaceMirrorsTheRecipientList)
{
    // The list is loaded first, so the dialog opens with real records and has cells to compare.
    load_list();
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "recipientList"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "recipientList");
    const auto number = widget("dialog:rl.number.0");
    const auto first = widget("dialog:rl.cell.0.0");
    const auto second = widget("dialog:rl.cell.0.1");
    ASSERT_TRUE(number && first && second);
    EXPECT_GT(number->rect.min.x, first->rect.max.x) << "the record number stands at the right";
    EXPECT_GT(first->rect.min.x, second->rect.max.x) << "the first field is the rightmost";
    const auto ok = widget("dialog:rl.ok");
    const auto cancel = widget("dialog:rl.cancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_GT(ok->rect.min.x, cancel->rect.max.x);
    // The filter part is closed at first; its first condition has to be added before its widgets
    // can be looked up.
    click("dialog:rl.filterSort");
    click("dialog:rl.addCondition");
    const auto field = widget("dialog:rf_field0");
    const auto op = widget("dialog:rf_op0");
    ASSERT_TRUE(field && op);
    EXPECT_GT(field->rect.min.x, op->rect.max.x) << "the condition reads from the right";
    keep_screenshot(settle(), "dialog-recipient-list-arabic");
    key("Escape");
    // The second dialog has no positions checked. It is drawn for the screenshot, and closing it
    // with Escape is what the last check covers.
    run("ui.dialog", json::Value::object({{"name", "checkErrors"}}));
    (void)settle();
    keep_screenshot(settle(), "dialog-check-for-errors-arabic");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}
