// Envelopes and labels, hyperlinks, content control properties and the Organizer in the window's own
// frames, driven with the pointer.

#include "display_mailings_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace mailings_dialogs_fixtures;

// Follows the enabled state of the buttons through both dialogs: what the form still lacks greys
// the button that would need it, and filling it in or choosing another source brings the button
// back.
TEST_F(MailingsDialogsInWindow, EnvelopeAddedToTheDocumentAndLabelsOnANewOne)
{
    // The document takes the focus first, so that the typed text lands on the page.
    control("ui.focus");
    type("Letter text");
    (void)settle();
    click("tab:Mailings");
    click("mailings.envelopes");
    ASSERT_EQ(open_dialog(), "envelopes");
    EXPECT_FALSE(widget("dialog:env.add")->enabled) << "no delivery address yet";
    // Three spaces make the field non-empty, yet the button has to stay greyed: an address counts
    // only if it holds something other than blanks.
    fill("env.delivery", "   ");
    EXPECT_FALSE(widget("dialog:env.new")->enabled) << "blanks are no address";
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");

    click("mailings.envelopes");
    fill("env.delivery", "Rana Haddad");
    fill("env.return", "Omar Saleh");
    // The return address has already been typed; leaving it out greys the field all the same.
    click("dialog:env.omit");
    EXPECT_FALSE(widget("dialog:env.return")->enabled);
    // The entries of the list are addressed by number, so the drawn name and measurements are
    // checked to show that entry 3 is the DL size.
    pick("env_size", "3");
    EXPECT_TRUE(drew("DL   110 × 220 mm"));
    keep_screenshot(settle(), "dialog-envelopes");
    // Taken after the letter text and the form are filled in, so the difference is what the Add
    // button alone did.
    const std::size_t before = undo_depth();
    click("dialog:env.add");
    // If the dialog stays open, the last notice is printed as the reason. The check for an empty
    // list is needed because back() on one is undefined.
    EXPECT_EQ(open_dialog(), "(none)") << (app->state.notices.empty() ? "" : app->state.notices.back());
    EXPECT_EQ(undo_depth(), before + 1) << "the envelope is one undo step";

    // The list is loaded before the Labels dialog opens, since the choice of one label per
    // recipient is expected only with a list.
    load_list();
    click("mailings.labels");
    ASSERT_EQ(open_dialog(), "labels");
    EXPECT_TRUE(widget("dialog:lab.perRecipient")) << "a list is loaded";
    click("dialog:lab.perRecipient");
    EXPECT_FALSE(widget("dialog:lab.text")->enabled) << "the text comes from the recipients";
    EXPECT_TRUE(widget("dialog:lab.ok")->enabled);
    pick("label_product", "3");
    // A single label takes its text from the field again. The field is enabled but still empty, so
    // OK goes from enabled to greyed until something is typed.
    click("dialog:lab.single");
    EXPECT_TRUE(widget("dialog:lab.text")->enabled);
    EXPECT_FALSE(widget("dialog:lab.ok")->enabled) << "a single label needs its text";
    fill("lab.text", "Lina");
    keep_screenshot(settle(), "dialog-labels");
    click("dialog:lab.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
}

// Covers both kinds of target in one document. The heading made at the start serves later as the
// place to link to, and each link has to add exactly one undo step.
TEST_F(MailingsDialogsInWindow, HyperlinkToAnAddressAndToAHeading)
{
    control("ui.focus");
    type("Rivers");
    (void)settle();
    // The style applies to the paragraph at the caret, so it is set while the caret is still in
    // "Rivers". This is what makes the paragraph appear as heading 0 in the dialog.
    ASSERT_TRUE(engine::execute(app->state.session, "para.style", json::Value::object({{"style", "Heading 1"}})));
    // The caret moves to a new paragraph, which keeps the links out of the heading's own text.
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
    // No text has been typed into this dialog, so the display text follows the chosen place: first
    // the top of the document, then the heading that replaces it.
    click("dialog:lnk.top");
    EXPECT_EQ(form_member("text"), "Top of the Document");
    click("dialog:lnk.heading.0");
    EXPECT_EQ(form_member("text"), "Rivers");
    keep_screenshot(settle(), "dialog-hyperlink-place");
    click("dialog:lnk.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    // Counted from before the first link, so the two links together make two steps.
    EXPECT_EQ(undo_depth(), before + 2);

    click("insert.link");
    fill("lnk.url", "https://example.org");
    click("dialog:lnk.cancel");
    EXPECT_EQ(undo_depth(), before + 2) << "Cancel inserts nothing";
    // The interface changes language before the dialog opens. The dialog is then opened by
    // command, which needs no ribbon tab or button.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "link"}}));
    (void)settle();
    click("dialog:lnk.place");
    const auto address = widget("dialog:lnk.address");
    const auto here = widget("dialog:lnk.place");
    ASSERT_TRUE(address && here);
    // The left edge of the address choice is compared with the right edge of the place choice; the
    // two may touch but not overlap.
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
    // With no content control at the caret the button leaves a notice and opens no dialog, so both
    // are checked.
    click("developer.properties");
    EXPECT_EQ(open_dialog(), "(none)") << "no control at the caret";
    ASSERT_FALSE(app->state.notices.empty());
    EXPECT_EQ(app->state.notices.back(), "Put the caret in a content control first.");

    control("ui.focus");
    // The control is inserted at the caret, where the Properties button then finds it. Its three
    // entries are the starting point for the edits below.
    ASSERT_TRUE(engine::execute(app->state.session, "developer.dropDown",
                                *json::parse(R"({"title":"City","items":["Oran","Fez","Tunis"]})")));
    (void)settle();
    click("developer.properties");
    ASSERT_EQ(open_dialog(), "control");
    EXPECT_TRUE(drew("Content Control Properties"));
    EXPECT_EQ(form_member("title"), "City");
    fill("cc.tag", "city");
    click("dialog:cc.lockDelete");
    // Removing entry 0 turns Oran, Fez, Tunis into Fez, Tunis. The added row therefore has index
    // 2, which is why the display text goes to cc.display.2.
    click("dialog:cc.remove.0");
    click("dialog:cc.add");
    fill("cc.display.2", "Rabat");
    keep_screenshot(settle(), "dialog-content-control-properties");
    // Taken once the form is filled in, so the count shows what OK adds for the tag, the lock and
    // the entries together.
    const std::size_t before = undo_depth();
    click("dialog:cc.ok");
    ASSERT_EQ(open_dialog(), "(none)") << (app->state.notices.empty() ? "" : app->state.notices.back());
    EXPECT_EQ(undo_depth(), before + 1) << "the whole form is one undo step";
    // The result is read back from the engine and not from the form, which proves that the values
    // reached the document.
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

// The style has to exist in the file but not in the open document, or there would be nothing to
// copy. The first steps arrange that: create it, save it to house.docx, move the session to
// working.docx, and delete it there.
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
    // Asks the engine again at each call, so the answer reflects the document at that moment. An
    // empty string means that no style has that name; the id is returned as a copy because the
    // answer it comes from is local.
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
    // Rows of the other file are addressed by the style's name, rows of this document by its id.
    // That is why the id is looked up after copying.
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
    // form_member() prints a JSON null as "null", while "(none)" would mean that the member or the
    // dialog is missing. The member is thus still there, but holds no name being edited.
    EXPECT_EQ(form_member("rename"), "null") << "the box closes";
    // The id is the same as after the copy: renaming changes the name alone, so whatever refers to
    // the style by id still finds it.
    EXPECT_EQ(style_id("Aardvark Memo"), copied) << form_member("message");
    // One step for the copy and one for the rename.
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
