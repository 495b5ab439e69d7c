// The mail merge dialogs in the window's own frames, driven with the pointer: a recipient list
// typed from Select Recipients › Type a New List, edited again with a filter and sort, a workbook
// of three sheets answered through Select Table, a merge field inserted as one undo step, Find
// Recipient's refusal kept in the dialog, a rule, Check for Errors, and the Arabic interface
// mirrored; then Envelopes and Labels, Insert Hyperlink to an address and to a heading, and the
// properties of a drop-down list content control, and the Organizer reached from Templates and
// Add-ins.
// Screenshots are kept in the test output.

#include "chrome_window_fixtures.h"
#include "engine/mailings_fixtures.h"

#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

class MailingsDialogsInWindow : public ChromeWindow {
protected:
    // The ribbon's buttons open these dialogs: the classic layout has the ribbon.
    void SetUp() override
    {
        ChromeWindow::SetUp();
        if (app)
            run("ui.layout", json::Value::object({{"value", "classic"}}));
    }
    std::string open_dialog() const { return app->state.dialog ? app->state.dialog->kind : std::string("(none)"); }
    std::string form_member(std::string_view key) const
    {
        const json::Value* v = app->state.dialog ? app->state.dialog->form.get(key) : nullptr;
        return v ? (v->is_string() ? std::string(v->str()) : v->to_compact()) : std::string("(none)");
    }
    std::size_t undo_depth() const { return app->state.session.undo_stack.size(); }
    const engine::MailMerge& merge() const { return app->state.session.mail_merge; }
    void fill(std::string_view id, std::string_view text)
    {
        click("dialog:" + std::string(id));
        type(text);
    }
    void pick(std::string_view combo, std::string_view value)
    {
        click("dialog:" + std::string(combo));
        click("dialog:" + std::string(combo) + "." + std::string(value));
    }
    void load_list()
    {
        ASSERT_TRUE(engine::execute(app->state.session, "mailings.recipients",
                                    *json::parse(R"({"fields":["First Name","City"],)"
                                                 R"("rows":[["Rana","Oran"],["Omar","Fez"],["Lina","Oran"]]})")));
    }
};

TEST_F(MailingsDialogsInWindow, TypedListLoadsOnOkAfterItsChecks)
{
    click("tab:Mailings");
    click("mailings.recipients");
    click("menu:mailings.recipients:Type a New List\u2026");
    ASSERT_EQ(open_dialog(), "recipientList");
    EXPECT_EQ(form_member("fields"), R"(["First Name","Last Name","Address","City"])");
    EXPECT_TRUE(widget("dialog:rl.removeField.0")->enabled) << "four fields can lose one";
    keep_screenshot(settle(), "dialog-recipient-list-new");

    click("dialog:rl.ok");
    EXPECT_EQ(open_dialog(), "recipientList");
    EXPECT_EQ(form_member("message"), "Type at least one recipient.");

    click("dialog:rl.removeField.2");
    click("dialog:rl.removeField.1");
    EXPECT_EQ(form_member("fields"), R"(["First Name","City"])");
    fill("rl.cell.0.0", "Rana");
    fill("rl.cell.0.1", "Oran");
    click("dialog:rl.newEntry");
    fill("rl.cell.1.0", "Omar");
    fill("rl.cell.1.1", "Fez");
    click("dialog:rl.addField");
    EXPECT_EQ(form_member("rows"), R"([["Rana","Oran",""],["Omar","Fez",""]])");
    fill("rl.field.2", "city");
    click("dialog:rl.ok");
    EXPECT_EQ(form_member("message"), "Field names must be different.");
    click("dialog:rl.removeField.2");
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
    EXPECT_EQ(merge().rows.size(), 2u);
}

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
    EXPECT_FALSE(widget("dialog:rf_join0")) << "the first condition has no And/Or";
    pick("rf_field0", "City");
    fill("rf_value0", "Oran");
    ASSERT_TRUE(widget("dialog:rl.count"));
    EXPECT_TRUE(drew("2 of 3 recipients will be merged."));
    click("dialog:rl.addCondition");
    pick("rf_op1", "blank");
    EXPECT_FALSE(widget("dialog:rf_value1")->enabled) << "Is blank takes no value";
    click("dialog:rf_remove1");
    EXPECT_FALSE(widget("dialog:rf_op1"));
    EXPECT_FALSE(widget("dialog:rs_dir0")->enabled) << "no sort field, no direction";
    pick("rs_field0", "First Name");
    pick("rs_dir0", "descending");
    EXPECT_EQ(widget("dialog:rl.number.1")->enabled, false) << "Omar of Fez is not merged";
    keep_screenshot(settle(), "dialog-recipient-list-filter");
    click("dialog:rl.ok");
    ASSERT_EQ(open_dialog(), "(none)") << form_member("message");
    ASSERT_EQ(merge().records.size(), 2u);
    EXPECT_EQ(merge().records[0][0], "Rana") << "Rana before Lina, descending";
    EXPECT_EQ(merge().records[1][0], "Lina");

    click("mailings.editRecipients");
    EXPECT_EQ(form_member("filter"),
              R"({"open":true,"rules":[{"field":"City","op":"equal","or":false,"value":"Oran"}],)"
              R"("sort":[{"descending":true,"field":"First Name"},{"descending":false,"field":""},{"descending":false,"field":""}]})")
        << "the dialog opens on the list's filter";
    click("dialog:rl.clearAll");
    click("dialog:rl.ok");
    EXPECT_EQ(merge().records.size(), 3u) << "a cleared filter merges everyone";
}

TEST_F(MailingsDialogsInWindow, WorkbookOfSeveralSheetsAsksWhichOne)
{
    const fs::path book = settings / "people.ods";
    {
        const engine::testing::Table table{{"Name", "City"}, {"Rana", "Oran"}, {"Omar", "Fez"}};
        const std::vector<std::uint8_t> bytes = engine::testing::ods_of(table, {"Staff", "Clients", "Suppliers"});
        std::ofstream(book, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    }
    app->state.file_dialog_hooks.launcher = nullptr;
    app->state.file_dialog_hooks.host_file_picker = nullptr;
    app->state.file_dialog_hooks.open_answer = [book](std::string_view) { return std::optional<std::string>(book.string()); };
    click("tab:Mailings");
    click("mailings.recipients");
    click("menu:ui.openRecipientList:Use an Existing List\u2026");
    ASSERT_EQ(open_dialog(), "selectTable") << "three sheets: which one holds the recipients";
    EXPECT_EQ(form_member("sheets"), R"(["Staff","Clients","Suppliers"])");
    EXPECT_TRUE(merge().fields.empty()) << "nothing is loaded before the choice";
    keep_screenshot(settle(), "dialog-select-table");
    click("dialog:st.sheet.2");
    EXPECT_EQ(form_member("selected"), "2");
    click("dialog:st.headers");
    click("dialog:st.ok");
    ASSERT_EQ(open_dialog(), "(none)") << form_member("message");
    EXPECT_EQ(merge().fields, (std::vector<std::string>{"Column 1", "Column 2"})) << "no header row";
    EXPECT_EQ(merge().rows.size(), 3u);

    // A double click chooses and confirms at once; a workbook gone meanwhile keeps the dialog open.
    click("mailings.recipients");
    click("menu:ui.openRecipientList:Use an Existing List\u2026");
    ASSERT_EQ(open_dialog(), "selectTable");
    fs::remove(book);
    const auto first = widget("dialog:st.sheet.0");
    ASSERT_TRUE(first);
    control("ui.click", json::Value::object({{"x", (first->rect.min.x + first->rect.max.x) / 2},
                                             {"y", (first->rect.min.y + first->rect.max.y) / 2},
                                             {"count", 2}}));
    (void)settle();
    EXPECT_EQ(open_dialog(), "selectTable");
    EXPECT_NE(form_member("message"), "");
    click("dialog:st.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
}

TEST_F(MailingsDialogsInWindow, MergeFieldFindRuleAndCheckForErrors)
{
    control("ui.focus");
    type("Dear ");
    (void)settle();
    load_list();
    click("tab:Mailings");
    click("mailings.insertField");
    ASSERT_EQ(open_dialog(), "insertMergeField");
    click("dialog:merge_fields.City");
    EXPECT_EQ(form_member("field"), "City");
    keep_screenshot(settle(), "dialog-insert-merge-field");
    const std::size_t before = undo_depth();
    click("dialog:imf.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the field is one undo step";

    run("ui.dialog", json::Value::object({{"name", "insertMergeField"}}));
    (void)settle();
    fill("imf.field", "Phone");
    click("dialog:imf.cancel");
    EXPECT_EQ(undo_depth(), before + 1) << "Cancel inserts nothing";

    ASSERT_TRUE(engine::execute(app->state.session, "mailings.preview", json::Value::object({{"value", true}})));
    click("mailings.findRecipient");
    ASSERT_EQ(open_dialog(), "findRecipient");
    EXPECT_FALSE(widget("dialog:fr.ok")->enabled);
    fill("fr.text", "nowhere");
    click("dialog:fr.ok");
    EXPECT_EQ(open_dialog(), "findRecipient");
    EXPECT_EQ(form_member("message"), "no matching recipient");
    keep_screenshot(settle(), "dialog-find-recipient");
    key("Escape");
    run("ui.dialog", json::Value::object({{"name", "findRecipient"}}));
    (void)settle();
    fill("fr.text", "lina");
    click("dialog:fr.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(merge().current, 2u);

    click("mailings.rules");
    click("menu:mailings.rules:Skip Record If\u2026");
    ASSERT_EQ(open_dialog(), "mergeRule");
    EXPECT_TRUE(drew("Skip Record If"));
    EXPECT_FALSE(widget("dialog:mr.then")) << "Skip Record If has no then and else";
    pick("mr.field", "City");
    fill("mr.value", "Fez");
    keep_screenshot(settle(), "dialog-skip-record-if");
    const std::size_t rule_before = undo_depth();
    click("dialog:mr.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), rule_before + 1);

    ASSERT_TRUE(engine::execute(app->state.session, "mailings.insertField", json::Value::object({{"field", "Phone"}})));
    click("mailings.checkErrors");
    ASSERT_EQ(open_dialog(), "checkErrors");
    EXPECT_TRUE(widget("dialog:ce.unknown.Phone"));
    EXPECT_TRUE(drew("Recipients: 3"));
    keep_screenshot(settle(), "dialog-check-for-errors");
    click("dialog:ce.ok");
    EXPECT_EQ(open_dialog(), "(none)");
}

TEST_F(MailingsDialogsInWindow, ARuleWithoutARecipientListTakesATypedField)
{
    run("ui.dialog", json::Value::object({{"name", "ruleIf"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "mergeRule");
    ASSERT_TRUE(widget("dialog:mr.then")) << "If…Then…Else has its two texts";
    fill("mr.field", "Region");
    EXPECT_EQ(form_member("field"), "Region") << "with no columns to choose from, the field is typed";
    EXPECT_FALSE(widget("dialog:mr.field.Region"));
}

TEST_F(MailingsDialogsInWindow, ArabicInterfaceMirrorsTheRecipientList)
{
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
    click("dialog:rl.filterSort");
    click("dialog:rl.addCondition");
    const auto field = widget("dialog:rf_field0");
    const auto op = widget("dialog:rf_op0");
    ASSERT_TRUE(field && op);
    EXPECT_GT(field->rect.min.x, op->rect.max.x) << "the condition reads from the right";
    keep_screenshot(settle(), "dialog-recipient-list-arabic");
    key("Escape");
    run("ui.dialog", json::Value::object({{"name", "checkErrors"}}));
    (void)settle();
    keep_screenshot(settle(), "dialog-check-for-errors-arabic");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

TEST_F(MailingsDialogsInWindow, EnvelopeAddedToTheDocumentAndLabelsOnANewOne)
{
    control("ui.focus");
    type("Letter text");
    (void)settle();
    click("tab:Mailings");
    click("mailings.envelopes");
    ASSERT_EQ(open_dialog(), "envelopes");
    EXPECT_FALSE(widget("dialog:env.add")->enabled) << "no delivery address yet";
    fill("env.delivery", "   ");
    EXPECT_FALSE(widget("dialog:env.new")->enabled) << "blanks are no address";
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");

    click("mailings.envelopes");
    fill("env.delivery", "Rana Haddad");
    fill("env.return", "Omar Saleh");
    click("dialog:env.omit");
    EXPECT_FALSE(widget("dialog:env.return")->enabled);
    pick("env_size", "3");
    EXPECT_TRUE(drew("DL   110 × 220 mm"));
    keep_screenshot(settle(), "dialog-envelopes");
    const std::size_t before = undo_depth();
    click("dialog:env.add");
    EXPECT_EQ(open_dialog(), "(none)") << (app->state.notices.empty() ? "" : app->state.notices.back());
    EXPECT_EQ(undo_depth(), before + 1) << "the envelope is one undo step";

    load_list();
    click("mailings.labels");
    ASSERT_EQ(open_dialog(), "labels");
    EXPECT_TRUE(widget("dialog:lab.perRecipient")) << "a list is loaded";
    click("dialog:lab.perRecipient");
    EXPECT_FALSE(widget("dialog:lab.text")->enabled) << "the text comes from the recipients";
    EXPECT_TRUE(widget("dialog:lab.ok")->enabled);
    pick("label_product", "3");
    click("dialog:lab.single");
    EXPECT_TRUE(widget("dialog:lab.text")->enabled);
    EXPECT_FALSE(widget("dialog:lab.ok")->enabled) << "a single label needs its text";
    fill("lab.text", "Lina");
    keep_screenshot(settle(), "dialog-labels");
    click("dialog:lab.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
}

TEST_F(MailingsDialogsInWindow, HyperlinkToAnAddressAndToAHeading)
{
    control("ui.focus");
    type("Rivers");
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "para.style", json::Value::object({{"style", "Heading 1"}})));
    key("End");
    key("Enter");
    type("See ");
    (void)settle();
    click("tab:Insert");
    click("insert.link");
    ASSERT_EQ(open_dialog(), "link");
    EXPECT_TRUE(drew("Insert Hyperlink"));
    fill("lnk.text", "the atlas");
    fill("lnk.url", "https://example.org/atlas");
    keep_screenshot(settle(), "dialog-hyperlink-address");
    const std::size_t before = undo_depth();
    click("dialog:lnk.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the link is one undo step";

    click("insert.link");
    click("dialog:lnk.place");
    EXPECT_FALSE(widget("dialog:lnk.url")) << "a place needs no address";
    EXPECT_FALSE(widget("dialog:lnk.ok")->enabled) << "no place chosen yet";
    click("dialog:lnk.top");
    EXPECT_EQ(form_member("text"), "Top of the Document");
    click("dialog:lnk.heading.0");
    EXPECT_EQ(form_member("text"), "Rivers");
    keep_screenshot(settle(), "dialog-hyperlink-place");
    click("dialog:lnk.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 2);

    click("insert.link");
    fill("lnk.url", "https://example.org");
    click("dialog:lnk.cancel");
    EXPECT_EQ(undo_depth(), before + 2) << "Cancel inserts nothing";
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "link"}}));
    (void)settle();
    click("dialog:lnk.place");
    const auto address = widget("dialog:lnk.address");
    const auto here = widget("dialog:lnk.place");
    ASSERT_TRUE(address && here);
    EXPECT_GE(address->rect.min.x, here->rect.max.x) << "the first choice at the right";
    keep_screenshot(settle(), "dialog-hyperlink-arabic");
    key("Escape");
}

TEST_F(MailingsDialogsInWindow, ContentControlPropertiesEditADropDownListAsOneStep)
{
    // The Developer tab shows once asked for the document.
    const TabResult shown =
        dispatch_command(app->state, "tools.customizeRibbon", json::Value::object({{"show", "Developer"}}));
    ASSERT_TRUE(shown) << shown.error();
    (void)settle();
    click("tab:Developer");
    click("developer.properties");
    EXPECT_EQ(open_dialog(), "(none)") << "no control at the caret";
    ASSERT_FALSE(app->state.notices.empty());
    EXPECT_EQ(app->state.notices.back(), "Put the caret in a content control first.");

    control("ui.focus");
    ASSERT_TRUE(engine::execute(app->state.session, "developer.dropDown",
                                *json::parse(R"({"title":"City","items":["Oran","Fez","Tunis"]})")));
    (void)settle();
    click("developer.properties");
    ASSERT_EQ(open_dialog(), "control");
    EXPECT_TRUE(drew("Content Control Properties"));
    EXPECT_EQ(form_member("title"), "City");
    fill("cc.tag", "city");
    click("dialog:cc.lockDelete");
    click("dialog:cc.remove.0");
    click("dialog:cc.add");
    fill("cc.display.2", "Rabat");
    keep_screenshot(settle(), "dialog-content-control-properties");
    const std::size_t before = undo_depth();
    click("dialog:cc.ok");
    ASSERT_EQ(open_dialog(), "(none)") << (app->state.notices.empty() ? "" : app->state.notices.back());
    EXPECT_EQ(undo_depth(), before + 1) << "the whole form is one undo step";
    const auto control = engine::execute(app->state.session, "developer.control", json::Value::object());
    ASSERT_TRUE(control);
    EXPECT_EQ(control->get("tag")->str(), "city");
    EXPECT_EQ(control->get("lockDelete")->to_compact(), "true");
    const json::Array& items = *control->get("items")->as_array();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].get("display")->str(), "Fez") << "the first entry removed, the others moved up";
    EXPECT_EQ(items[2].get("display")->str(), "Rabat");

    click("developer.properties");
    fill("cc.title", "Town");
    click("dialog:cc.cancel");
    EXPECT_EQ(engine::execute(app->state.session, "developer.control", json::Value::object())->get("title")->str(), "City")
        << "Cancel changes nothing";
}

TEST_F(MailingsDialogsInWindow, OrganizerCopiesAndRenamesAStyleAndReturnsToTemplates)
{
    const fs::path house = settings / "house.docx";
    ASSERT_TRUE(engine::execute(app->state.session, "styles.create", json::Value::object({{"name", "Aardvark Note"}})));
    ASSERT_TRUE(engine::execute(app->state.session, "file.saveAs", json::Value::object({{"path", house.string()}})));
    // The session goes on under another name, so that AutoSave cannot write the style's removal
    // into the file the Organizer reads.
    ASSERT_TRUE(engine::execute(app->state.session, "file.saveAs",
                                json::Value::object({{"path", (settings / "working.docx").string()}})));
    ASSERT_TRUE(engine::execute(app->state.session, "styles.delete", json::Value::object({{"style", "Aardvark Note"}})));
    const auto style_id = [&](std::string_view name) {
        const auto answer = engine::execute(app->state.session, "styles.organizer", json::Value::object());
        for (const json::Value& s : *answer->get("document")->as_array())
            if (s.get("name")->str() == name)
                return std::string(s.get("id")->str());
        return std::string();
    };
    ASSERT_EQ(style_id("Aardvark Note"), "");
    // The name sorts first, so its row shows at the top of both lists.

    click("tab:View");
    click("tools.templates");
    ASSERT_EQ(open_dialog(), "templates");
    fill("tpl.path", house.string());
    click("dialog:tpl.organizer");
    ASSERT_EQ(open_dialog(), "organizer");
    EXPECT_EQ(form_member("message"), "");
    EXPECT_FALSE(widget("dialog:org.copy")->enabled) << "nothing chosen in the other file";
    click("dialog:org.theirs:Aardvark Note");
    const std::size_t before = undo_depth();
    click("dialog:org.copy");
    EXPECT_EQ(form_member("message"), "");
    const std::string copied = style_id("Aardvark Note");
    ASSERT_NE(copied, "") << "the style came over";
    EXPECT_EQ(undo_depth(), before + 1);
    click("dialog:org.mine:" + copied);
    EXPECT_TRUE(widget("dialog:org.rename")->enabled) << "a style of the document's own";
    click("dialog:org.rename");
    EXPECT_EQ(form_member("rename"), "Aardvark Note");
    fill("org.name", "Aardvark Memo");
    keep_screenshot(settle(), "dialog-organizer");
    click("dialog:org.renameOk");
    EXPECT_EQ(form_member("rename"), "null") << "the box closes";
    EXPECT_EQ(style_id("Aardvark Memo"), copied) << form_member("message");
    EXPECT_EQ(undo_depth(), before + 2);
    click("dialog:org.close");
    ASSERT_EQ(open_dialog(), "templates") << "back to Templates and Add-ins";
    EXPECT_EQ(form_member("path"), house.string()) << "with the path typed there";
    click("dialog:tpl.cancel");
    EXPECT_EQ(open_dialog(), "(none)");

    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "organizer"}}));
    (void)settle();
    const auto mine = widget("dialog:org.copy");
    const auto browse = widget("dialog:org.browse");
    ASSERT_TRUE(mine && browse);
    EXPECT_GT(mine->rect.min.x, browse->rect.max.x) << "this document's column at the right";
    keep_screenshot(settle(), "dialog-organizer-arabic");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}
