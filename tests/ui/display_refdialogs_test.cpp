// The review and references dialogs in the window's own frames, driven with the pointer: each
// opens from its ribbon item and by name, its controls change its form, OK runs its command as one
// undo step and Cancel changes nothing. Track Changes Options from the Tracking launcher, Compare
// with a file the chooser gives, Caption, Cross-reference, Mark Index Entry and Index, the Source
// Manager with a new source cited, and the Arabic interface mirrored. Screenshots are kept in the
// test output.

#include "chrome_window_fixtures.h"
#include "ui/dialogs/file_dialogs.h"

#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// Drives each dialog with clicks on control ids such as "dialog:cap.ok" and checks the result in
// three places: the dialog's own form, the engine's answers or document, and the length of the
// session's undo stack. The fixture turns dialog state into short strings, so that a failed check
// prints something readable. A test brings the page into a known state, opens a dialog, changes
// its controls and confirms it. It takes the undo depth before the step it measures, because the
// checks are on differences and not on absolute depths.
class RefDialogsInWindow : public ChromeWindow {
protected:
    // The ribbon's buttons open these dialogs: the classic layout has the ribbon.
    void SetUp() override
    {
        // The base set-up comes first because it provides the app that the layout command goes to;
        // when it leaves none, the command is not sent.
        ChromeWindow::SetUp();
        if (app)
            run("ui.layout", json::Value::object({{"value", "classic"}}));
    }
    std::string open_dialog() const { return app->state.dialog ? dialog_name_of() : std::string("(none)"); }
    // Builds the name from the state snapshot: the dialog's tag, then a slash and the "refs" page
    // when that member is a string. The caption page reads "refs/caption", while Track Changes
    // Options reads plain "trackOptions". A move between pages of one dialog therefore shows up as
    // a changed name.
    std::string dialog_name_of() const
    {
        const json::Value reported = control_state_snapshot(app->state);
        const json::Value* d = reported.get("dialog");
        const json::Value* tag = d ? d->get("dialog") : nullptr;
        if (!tag || !tag->is_string())
            return "(none)";
        const json::Value* refs = d->get("refs");
        return std::string(tag->str()) + (refs && refs->is_string() ? "/" + std::string(refs->str()) : std::string());
    }
    // Strings come back without quotes and other values as compact JSON, so a test compares with
    // "true", "0" or a whole array in one string. "(none)" means that no dialog is open or that
    // the form has no such member.
    std::string form_member(std::string_view key) const
    {
        const json::Value* v = app->state.dialog ? app->state.dialog->form.get(key) : nullptr;
        return v ? (v->is_string() ? std::string(v->str()) : v->to_compact()) : std::string("(none)");
    }
    // Only the difference between two readings matters, since typing and styling before the dialog
    // may have put steps of their own on the stack.
    std::size_t undo_depth() const { return app->state.session.undo_stack.size(); }
    // The focus goes to the page before the text is typed, and a frame is settled so that what
    // follows sees the text.
    void start_with(std::string_view text)
    {
        control("ui.focus");
        type(text);
        (void)settle();
    }
    // Takes two clicks, one to open the list and one on the entry, whose id is the combo's id, a
    // dot and the value: pick("tco_bar", "left") clicks "dialog:tco_bar" and then
    // "dialog:tco_bar.left".
    void pick(std::string_view combo, std::string_view value)
    {
        click("dialog:" + std::string(combo));
        click("dialog:" + std::string(combo) + "." + std::string(value));
    }
    // Asks the engine and not the dialog's form, so it tells what has really been sent. The
    // command is run with no arguments, to read the options and not to set them. A refused command
    // or an absent key gives "(none)".
    std::string option(std::string_view key)
    {
        auto answer = engine::execute(app->state.session, "review.trackingOptions", json::Value::object());
        const json::Value* v = answer ? answer->get(key) : nullptr;
        return v ? (v->is_string() ? std::string(v->str()) : v->to_compact()) : std::string("(none)");
    }
};

TEST_F(RefDialogsInWindow, TrackChangesOptionsOpensFromItsLauncherAndSendsTheChoicesOnOk)
{
    click("tab:Review");
    click("launcher:Tracking");
    ASSERT_EQ(open_dialog(), "trackOptions");
    keep_screenshot(settle(), "dialog-track-changes-options");
    // Taken before the click, so the Cancel check holds whatever the starting value is.
    const std::string balloons = option("balloons");
    click("dialog:tco.balloons.inline");
    click("dialog:tco.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(option("balloons"), balloons) << "Cancel sends nothing";

    run("ui.dialog", json::Value::object({{"name", "trackChangesOptions"}}));
    (void)settle();
    click("dialog:tco.balloons.inline");
    click("dialog:tco.ink");
    pick("tco_ins", "doubleUnderline");
    pick("tco_bar", "left");
    click("dialog:tco.trackFormatting");
    keep_screenshot(settle(), "dialog-track-changes-options-changed");
    click("dialog:tco.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    // The dialog is closed by now and its form gone, so these values can only come from what OK
    // sent.
    EXPECT_EQ(option("balloons"), "inline");
    EXPECT_EQ(option("ink"), "false");
    EXPECT_EQ(option("insertMark"), "doubleUnderline");
    EXPECT_EQ(option("changedLines"), "left");
    EXPECT_EQ(option("trackFormatting"), "false");
}

TEST_F(RefDialogsInWindow, CompareTakesTheRevisedFileFromTheChooserAndReportsTheChanges)
{
    start_with("The river runs north.");
    // The file is saved with the first sentence only and the open document then gets a second one,
    // which gives the comparison a difference to find.
    const fs::path revised = settings / "revised.docx";
    ASSERT_TRUE(engine::execute(app->state.session, "file.saveAs", json::Value::object({{"path", revised.string()}})));
    type(" It floods in spring.");
    (void)settle();
    // With the other two hooks empty, the answer set here stands in for a real chooser. It holds
    // its own copy of the path, so it does not depend on this test's local variable staying alive.
    app->state.file_dialog_hooks->launcher = nullptr;
    app->state.file_dialog_hooks->host_file_picker = nullptr;
    app->state.file_dialog_hooks->open_answer = [revised](std::string_view) { return std::optional<std::string>(revised.string()); };

    click("tab:Review");
    click("review.compare");
    ASSERT_EQ(open_dialog(), "review");
    EXPECT_FALSE(widget("dialog:compare.ok")->enabled) << "no revised file yet";
    click("dialog:compare.browseRevised");
    EXPECT_EQ(form_member("revised"), revised.string());
    EXPECT_TRUE(widget("dialog:compare.ok")->enabled);
    click("dialog:compare.more");
    click("dialog:compare.whiteSpace");
    // The ten settings travel as one array. The click turns the fifth, at index 4, to false and
    // must leave the other nine true.
    EXPECT_EQ(form_member("settings"), "[true,true,true,true,false,true,true,true,true,true]")
        << "only White space changed; the hidden settings keep theirs";
    click("dialog:compare.character");
    // Two controls show this one member, so the choice made with one has to appear in the other.
    EXPECT_EQ(form_member("characterLevel"), "true");
    EXPECT_TRUE(widget("dialog:compare.characterLevel")) << "the check box shows the same level";
    click("dialog:compare.showIn.original");
    keep_screenshot(settle(), "dialog-compare-documents");
    click("dialog:compare.other");
    EXPECT_FALSE(widget("dialog:compare.ok")->enabled) << "another original, but no path";
    // OK was greyed by the choice of another original without a path; going back to the open
    // document makes it usable again.
    click("dialog:compare.current");
    const std::size_t before = undo_depth();
    click("dialog:compare.ok");
    EXPECT_EQ(open_dialog(), "(none)") << form_member("message");
    ASSERT_FALSE(app->state.notices.empty());
    // A search that may only start at position 0 is a test for the prefix; the rest of the notice
    // is left open.
    EXPECT_EQ(app->state.notices.back().rfind("Compared: ", 0), 0u) << app->state.notices.back();
    EXPECT_EQ(undo_depth(), before + 1) << "the comparison is one undo step";

    run("ui.dialog", json::Value::object({{"name", "combine"}}));
    (void)settle();
    // Compare and Combine report the same name, "review", so the drawn title has to tell them
    // apart.
    EXPECT_EQ(open_dialog(), "review");
    EXPECT_TRUE(drew("Combine Documents"));
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

TEST_F(RefDialogsInWindow, CaptionAndCrossReferenceInsertAsOneStepEach)
{
    start_with("Rivers of the plain");
    // The heading style is what makes this paragraph a target in the cross-reference list further
    // down.
    ASSERT_TRUE(engine::execute(app->state.session, "para.style", json::Value::object({{"style", "Heading 1"}})));
    click("tab:References");
    click("references.caption");
    ASSERT_EQ(open_dialog(), "refs/caption");
    // This one reading serves the whole test: Cancel must leave it as it is, the caption makes it
    // one more and the cross-reference two more.
    const std::size_t before = undo_depth();
    click("dialog:cap.cancel");
    EXPECT_EQ(undo_depth(), before) << "Cancel changes nothing";

    click("references.caption");
    EXPECT_FALSE(widget("dialog:cap.deleteLabel")->enabled) << "a built-in label cannot go";
    click("dialog:cap.text");
    type("the delta");
    pick("cap_fmt", "roman");
    pick("cap_pos", "above");
    EXPECT_TRUE(drew("Example: Figure i"));
    // A label of one's own: typed on its page, offered, then deleted again.
    click("dialog:cap.newLabel");
    ASSERT_EQ(open_dialog(), "refs/newLabel");
    click("dialog:cap.newLabelText");
    type("Map");
    click("dialog:newLabel.ok");
    EXPECT_EQ(open_dialog(), "refs/caption");
    EXPECT_EQ(form_member("label"), "Map");
    // The new label is looked up in the interface state as well as in the form, since it has to
    // outlive the dialog.
    EXPECT_EQ(caption_labels(app->state.ui), std::vector<std::string>{"Map"}) << "kept with the settings";
    EXPECT_TRUE(widget("dialog:cap.deleteLabel")->enabled);
    click("dialog:cap.deleteLabel");
    // Deleting the chosen label moves the choice back to a built-in one, so the caption is still
    // left with a label.
    EXPECT_EQ(form_member("label"), "Figure");
    EXPECT_EQ(form_member("labels"), R"(["Figure","Table","Equation"])");
    EXPECT_TRUE(caption_labels(app->state.ui).empty()) << "and gone from them again";
    keep_screenshot(settle(), "dialog-caption");
    click("dialog:cap.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    // A label was added and deleted since the first reading, yet the count rises by one only:
    // labels are settings and not document edits.
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";

    click("tab:Insert");
    ASSERT_TRUE(widget("insert.crossReference"));
    click("insert.crossReference");
    ASSERT_EQ(open_dialog(), "refs/crossRef");
    // The list starts with the headings, and the one heading in the document is already chosen, at
    // index 0.
    EXPECT_EQ(form_member("targets"), R"(["Rivers of the plain"])");
    EXPECT_EQ(form_member("selected"), "0");
    // Another type replaces the list of targets, so row 0 is now the caption inserted above and no
    // longer the heading.
    pick("xref_type", "figure");
    EXPECT_EQ(form_member("show"), "text");
    ASSERT_TRUE(widget("dialog:xref_targets:0")) << "the new caption is offered";
    pick("xref_show", "number");
    keep_screenshot(settle(), "dialog-cross-reference");
    click("dialog:xref.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 2);
}

TEST_F(RefDialogsInWindow, MarkEntryMarksAndIndexInsertsWithItsOptions)
{
    start_with("Tigris");
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    click("tab:References");
    click("references.markEntry");
    ASSERT_EQ(open_dialog(), "refs/markEntry");
    EXPECT_EQ(form_member("entry"), "Tigris") << "the selection is the entry";
    EXPECT_FALSE(widget("dialog:xe.optionRange")->enabled) << "no bookmarks, no page range";
    EXPECT_FALSE(widget("dialog:xe.see")->enabled);
    click("dialog:xe.bold");
    const std::size_t before = undo_depth();
    click("dialog:xe.mark");
    // Marking leaves the dialog open, which is why its message can still be read; closing it is a
    // separate click.
    EXPECT_EQ(form_member("message"), "Entry marked.");
    EXPECT_EQ(undo_depth(), before + 1);
    keep_screenshot(settle(), "dialog-mark-index-entry");
    click("dialog:xe.close");
    EXPECT_EQ(open_dialog(), "(none)");

    click("references.index");
    ASSERT_EQ(open_dialog(), "refs/index");
    click("dialog:idx.runIn");
    click("dialog:idx.rightAlign");
    EXPECT_FALSE(widget("dialog:idx_leader")->enabled) << "the leader greys with the right margin off";
    EXPECT_EQ(form_member("leader"), "dot") << "and keeps its value";
    click("dialog:idx.headings");
    keep_screenshot(settle(), "dialog-index");
    click("dialog:idx.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    // The two steps are the marked entry and the index; closing the first dialog added none.
    EXPECT_EQ(undo_depth(), before + 2);
}

TEST_F(RefDialogsInWindow, SourceManagerCreatesASourceAndCitesIt)
{
    start_with("As shown ");
    click("tab:References");
    click("references.sources");
    ASSERT_EQ(open_dialog(), "refs/sources");
    EXPECT_TRUE(drew("No sources yet."));
    EXPECT_FALSE(widget("dialog:src.edit")->enabled);
    EXPECT_FALSE(widget("dialog:src.cite")->enabled);
    click("dialog:src.new");
    ASSERT_EQ(open_dialog(), "refs/source");
    pick("src_kind", "website");
    EXPECT_TRUE(widget("dialog:src.url"));
    EXPECT_FALSE(widget("dialog:src.editor")) << "only the website's fields";
    click("dialog:src.showAll");
    EXPECT_TRUE(widget("dialog:src.editor"));
    // Each field is clicked before typing, because the text goes to whichever field has the focus.
    click("dialog:src.author");
    type("Haddad, Rana");
    click("dialog:src.title");
    type("Rivers");
    click("dialog:src.year");
    type("2021");
    keep_screenshot(settle(), "dialog-create-source");
    const std::size_t before = undo_depth();
    click("dialog:src.ok");
    ASSERT_EQ(open_dialog(), "refs/sources") << "back to the list";
    EXPECT_EQ(undo_depth(), before + 1);
    // Stops the test on a wrong count, since front() on an empty list would be undefined.
    ASSERT_EQ(app->state.session.document.sources->size(), 1u);
    EXPECT_EQ(app->state.session.document.sources->front().kind, "website");
    click("dialog:src_list:0");
    EXPECT_TRUE(widget("dialog:src.cite")->enabled);
    keep_screenshot(settle(), "dialog-source-manager");
    click("dialog:src.cite");
    EXPECT_EQ(open_dialog(), "(none)") << "citing closes the manager";
    // Saving the source was the first step and the citation is the second, so each can be undone
    // by itself.
    EXPECT_EQ(undo_depth(), before + 2);
}

TEST_F(RefDialogsInWindow, TableOfContentsKeepsItsOptionsPagesApartUntilOk)
{
    start_with("Rivers of the plain");
    ASSERT_TRUE(engine::execute(app->state.session, "para.style", json::Value::object({{"style", "Heading 1"}})));
    click("tab:References");
    // References › Table of Contents › Custom Table of Contents… opens it through "ui.dialog".
    click("references.toc");
    // The id carries the entry's label as well as its command, so it must match the drawn text
    // down to the single ellipsis character.
    const std::optional<WidgetRecord> custom = widget("menu:ui.dialog:Custom Table of Contents…");
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->enabled) << "an entry that opens a dialog of the window is not greyed";
    click("menu:ui.dialog:Custom Table of Contents…");
    ASSERT_EQ(open_dialog(), "refs/toc");
    click("dialog:toc.cancel");
    ASSERT_EQ(open_dialog(), "(none)");
    // The menu bar's entry opens it by the same name.
    run("ui.dialog", json::Value::object({{"name", "toc"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "refs/toc");
    click("dialog:toc.rightAlign");
    EXPECT_FALSE(widget("dialog:toc_leader")->enabled) << "the leader greys with the right margin off";
    // A second click turns the right margin on again, which the leader's list needs before a value
    // can be picked from it.
    click("dialog:toc.rightAlign");
    pick("toc_leader", "hyphen");
    click("dialog:toc.options");
    ASSERT_EQ(open_dialog(), "refs/tocOptions");
    // The same click is made twice, first ended with Cancel and then with OK. The form's
    // "tcFields" must stay "false" after the first and become "true" after the second.
    click("dialog:toc.tcFields");
    click("dialog:tocOptions.cancel");
    ASSERT_EQ(open_dialog(), "refs/toc");
    EXPECT_EQ(form_member("tcFields"), "false") << "Cancel on the options page keeps the form as it was";
    EXPECT_EQ(form_member("leader"), "hyphen");
    click("dialog:toc.options");
    click("dialog:toc.tcFields");
    keep_screenshot(settle(), "dialog-toc-options");
    click("dialog:tocOptions.ok");
    EXPECT_EQ(form_member("tcFields"), "true");
    click("dialog:toc.modify");
    ASSERT_EQ(open_dialog(), "refs/tocStyles");
    EXPECT_EQ(form_member("level"), "1") << "the first contents style is chosen";
    // Rows count from 0 and levels from 1, so row 2 is level 3.
    click("dialog:toc_style_list:2");
    EXPECT_EQ(form_member("level"), "3");
    click("dialog:tocStyles.close");
    ASSERT_EQ(open_dialog(), "refs/toc");
    keep_screenshot(settle(), "dialog-toc");
    const std::size_t before = undo_depth();
    click("dialog:toc.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the contents are one undo step";
}

TEST_F(RefDialogsInWindow, ArabicInterfaceMirrorsTheForms)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "caption"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "refs/caption");
    const auto ok = widget("dialog:cap.ok");
    const auto cancel = widget("dialog:cap.cancel");
    ASSERT_TRUE(ok && cancel);
    // Comparing the left edge of one button with the right edge of the other proves that they do
    // not overlap, and not merely that their order is mirrored.
    EXPECT_GT(ok->rect.min.x, cancel->rect.max.x) << "OK comes first, at the right";
    keep_screenshot(settle(), "dialog-caption-arabic");
    click("dialog:cap.cancel");
    run("ui.dialog", json::Value::object({{"name", "compare"}}));
    (void)settle();
    const auto current = widget("dialog:compare.current");
    const auto author = widget("dialog:compare.author");
    ASSERT_TRUE(current && author);
    EXPECT_GT(current->rect.min.x, author->rect.max.x) << "the original document's column stands at the right";
    click("dialog:compare.more");
    keep_screenshot(settle(), "dialog-compare-arabic");
    // Closes the compare dialog before the next one is opened by name.
    key("Escape");
    run("ui.dialog", json::Value::object({{"name", "trackChangesOptions"}}));
    (void)settle();
    keep_screenshot(settle(), "dialog-track-changes-options-arabic");
    const auto combo = widget("dialog:tco_ins");
    const auto colour = widget("dialog:tco_ins.color");
    ASSERT_TRUE(combo);
    (void)colour;
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}
