// Find and Replace, Tabs, Page Setup and Borders and Shading in the window's own frames, driven
// through the control channel: each control set at the rectangle the frame reports for it, OK applying
// one undo step, bad values refused.

#include "display_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialogs_fixtures;

// Runs one dialog through its Replace, Find and Go To tabs without closing it, so each part starts
// from what the part before left: the two words replaced first are the ones searched for next. The
// undo depth is compared with the same starting value throughout, which shows that Replace All is
// the only thing here that adds a step.
TEST_F(DialogsInWindow, FindAndReplaceRunsItsCommandsAndGoToRefusesBadPages)
{
    start_with("cat and cat");
    // start_with leaves the whole text selected, so the caret is moved to the start before the
    // dialog opens. The depth is read after this command, so any step the setup records is not
    // counted.
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docStart", json::Value::object()));
    const std::size_t before = undo_depth();
    run("edit.findReplace", json::Value::object({{"tab", "replace"}}));
    ASSERT_EQ(open_dialog_kind(), "find");
    EXPECT_EQ(dialog_name(*app->state.dialog), "replace");
    // No field is clicked first: the text must land in the search field because it has the focus
    // when the dialog opens.
    type("cat");
    click("dialog:replace_with");
    type("dog");
    keep_screenshot("replace");
    click("dialog:find.button.Replace All");
    ASSERT_EQ(open_dialog_kind(), "find");
    const json::Value reported = control_state_snapshot(app->state);
    // "cat and cat" holds the word twice, hence 2 replacements. The message is read from the
    // control channel's snapshot, as a driver outside the window would see it.
    EXPECT_EQ(reported.get("dialog")->get("message")->str(), "All done. We made 2 replacements.");
    EXPECT_EQ(undo_depth(), before + 1) << "Replace All is one undo step";
    auto inspected = engine::execute(app->state.session, "document.inspect", json::Value::object());
    ASSERT_TRUE(inspected);
    // The message alone would not prove the edit, so the document's own content is searched as
    // well.
    EXPECT_NE(inspected->to_compact().find("dog and dog"), std::string::npos);

    click("dialog:find.tab.find");
    EXPECT_EQ(control_state_snapshot(app->state).get("dialog")->get("message")->str(), "") << "a tab change clears it";
    click("dialog:find_what");
    // The new word has to take the place of whatever the field held: "catdog" would match nothing,
    // and the count of 2 comes from the two words that Replace All wrote.
    type("dog");
    key("Enter");
    EXPECT_EQ(control_state_snapshot(app->state).get("dialog")->get("message")->str(), "Match 1 of 2");

    click("dialog:find.tab.goTo");
    EXPECT_EQ(dialog_name(*app->state.dialog), "goto");
    // Each entry breaks the page syntax in its own way: a number below the first page, letters, an
    // exponent, digits with a trailing letter, and two signs in a row. All of them must give the
    // same message.
    for (std::string_view typed : {"0", "abc", "1e9", "12a", "+-2"}) {
        SCOPED_TRACE(typed);
        click("dialog:goto.target");
        type(typed);
        key("Enter");
        EXPECT_EQ(control_state_snapshot(app->state).get("dialog")->get("message")->str(),
                  "Type a page number, or +2 / -1.");
    }
    click("dialog:goto.target");
    // "-5" is well formed as a relative step, unlike the entries above, but the document is too
    // short to go back five pages. Only the dialog staying open is checked here, not the wording
    // of a message.
    type("-5");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "find") << "a page step out of the document leaves the dialog open";
    keep_screenshot("goto");
    click("dialog:goto.bookmark");
    keep_screenshot("goto-bookmarks");
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    // Still one step above the start: searching, the refused page numbers and the failed page step
    // added nothing to the undo history.
    EXPECT_EQ(undo_depth(), before + 1);

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "replace"}}));
    keep_screenshot("replace-ar");
    const std::optional<WidgetRecord> find_tab = widget("dialog:find.tab.find");
    const std::optional<WidgetRecord> goto_tab = widget("dialog:find.tab.goTo");
    // Both records must exist before their rectangles are read, since widget returns an optional.
    // In the mirrored layout the first tab has the larger x.
    ASSERT_TRUE(find_tab && goto_tab);
    EXPECT_GT(find_tab->rect.min.x, goto_tab->rect.min.x) << "the tabs read from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

// Enters the Tabs dialog from the Paragraph dialog, which costs one undo step for the paragraph
// settings, then edits two stops and applies them as a second step. The tabs text read after OK is
// kept as the reference for the later Escape check.
TEST_F(DialogsInWindow, TabsOpenFromTheParagraphDialogAndApplyOnOk)
{
    start_with("a\tb");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    click("dialog:para.page1");
    click("dialog:para.keepNext");
    click("dialog:para.tabs");
    ASSERT_EQ(open_dialog_kind(), "tabs") << "Tabs… applies the paragraph and opens the Tabs dialog";
    EXPECT_EQ(resolved("keepNext"), "true");
    // The first of two steps: the button has already applied Keep with next, so cancelling the
    // Tabs dialog from here would not take that back.
    EXPECT_EQ(undo_depth(), before + 1);
    click("dialog:tabs.new");
    click("dialog:tabs.new");
    // Row 1 is given the alignment and row 0 the typed positions, so the checks after OK cover an
    // edit made in each row.
    click("dialog:tabs.align.1");
    click("dialog:tabs.align.1.center");
    keep_screenshot("tabs");
    // Typed positions are held to 22 inches either side; a text is no number.
    for (const auto& [typed, points] : std::initializer_list<std::pair<std::string_view, double>>{
             {"1e9", 1584}, {"abc", 1584}, {"-5", -360}}) {
        SCOPED_TRACE(typed);
        // A click on another control keeps the click of an earlier round from pairing with the
        // first of the double click that follows.
        click("dialog:tabs.default");
        click("dialog:tabs.pos.0", 2);
        type(typed);
        // Tab leaves the field, and the form is read only after that.
        key("Tab");
        bool found = false;
        // The stops are searched by value with a small tolerance, so the check does not depend on
        // which place in the list the edited stop has.
        for (const json::Value& stop : *app->state.dialog->form.get("form")->get("stops")->as_array())
            found = found || std::abs(*stop.get("pos")->as_f64() - points) < 0.01;
        EXPECT_TRUE(found) << app->state.dialog->form.to_compact();
    }
    key("Enter");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before + 2) << "OK is one more step";
    // The alignment comes from row 1 and -360 from the last round of typing, so both edits must
    // have reached the paragraph.
    const std::string tabs = resolved("tabs");
    EXPECT_NE(tabs.find("center"), std::string::npos) << tabs;
    EXPECT_NE(tabs.find("-360"), std::string::npos) << tabs;

    run("ui.dialog", json::Value::object({{"name", "tabs"}}));
    // Clearing the list changes only the dialog's form; the paragraph must still give exactly the
    // text saved above.
    click("dialog:tabs.clearAll");
    key("Escape");
    EXPECT_EQ(resolved("tabs"), tabs) << "Escape sends nothing";

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "tabs"}}));
    keep_screenshot("tabs-ar");
    const std::optional<WidgetRecord> pos = widget("dialog:tabs.pos.0");
    const std::optional<WidgetRecord> remove = widget("dialog:tabs.remove.0");
    ASSERT_TRUE(pos && remove);
    EXPECT_GT(pos->rect.min.x, remove->rect.min.x) << "the row reads from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

// Opens the dialog from the ribbon, checks that the sample page follows the orientation, then
// works only on the left margin: limits first, then a refusal, then a value that applies. The
// refusal depends on the margin the loop leaves behind.
TEST_F(DialogsInWindow, PageSetupOpensByLauncherAndRefusesMarginsThatDoNotFit)
{
    start_with("Hello");
    // The typed values below are read as inches, so the unit is set here instead of relying on the
    // default.
    run("file.options", json::Value::object({{"units", "inches"}}));
    click("tab:Layout");
    click("launcher:Page Setup");
    ASSERT_EQ(open_dialog_kind(), "pageSetup");
    // Taken after the options command and the opening of the dialog, so the later check counts
    // only what OK adds.
    const std::size_t before = undo_depth();
    keep_screenshot("page-setup");
    const std::vector<std::uint8_t> portrait = pixels_of(settle(), "dialog:ps.preview");
    click("dialog:ps.orientation.1");
    EXPECT_NE(portrait, pixels_of(settle(), "dialog:ps.preview")) << "the sample page turns";
    // Portrait is put back, so the margin checks and the final OK work on the page as it was.
    click("dialog:ps.orientation.0");

    // Typed margins are held to 0 .. 22 inches; a text is no number; margins wider than the page
    // are refused with the message, and nothing changes.
    for (const auto& [typed, shown] : std::initializer_list<std::pair<std::string_view, double>>{
             {"-5", 0}, {"abc", 0}, {"1e9", 22}}) {
        SCOPED_TRACE(typed);
        click("dialog:ps.preview");
        click("dialog:ps.left", 2);
        type(typed);
        key("Tab");
        EXPECT_NEAR(*app->state.dialog->form.get("left")->as_f64(), shown, 1e-3);
    }
    // A left margin of 22 inches passes the field's own limit but leaves no room on the page, so
    // the refusal comes from OK and not from the field.
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "pageSetup");
    EXPECT_EQ(app->state.dialog->form.get("message")->str(),
              "The margins don't fit on a page this size; make the margins smaller first.");
    keep_screenshot("page-setup-refused");
    click("dialog:ps.preview");
    click("dialog:ps.left", 2);
    type("1.5");
    key("Tab");
    click("dialog:ps.valign");
    click("dialog:ps.valign.center");
    click("dialog:ps.grid.1");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    const doc::SectionProps section = engine::section_at_caret(app->state.session);
    // The form works in inches here and the section in points: 1.5 × 72 = 108.
    EXPECT_NEAR(section.marginLeft, 108, 0.01);
    EXPECT_EQ(section.valign, doc::PageVAlign::Center);
    // One step for margin, alignment and grid together; the refused OK before it added none.
    EXPECT_EQ(undo_depth(), before + 1);

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "pageSetup"}}));
    keep_screenshot("page-setup-ar");
    const std::optional<WidgetRecord> portrait_radio = widget("dialog:ps.orientation.0");
    const std::optional<WidgetRecord> landscape_radio = widget("dialog:ps.orientation.1");
    ASSERT_TRUE(portrait_radio && landscape_radio);
    EXPECT_GT(portrait_radio->rect.min.x, landscape_radio->rect.min.x);
    key("Escape");
    EXPECT_EQ(undo_depth(), before + 1);
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

// Changes the paragraph border on one page of the dialog and the fill on another, then presses OK
// once, so a single undo step has to carry both. The second half opens the same dialog by its
// other name to reach the page border.
TEST_F(DialogsInWindow, BordersAndShadingApplyTogetherAsOneStep)
{
    start_with("Framed");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "borders"}}));
    ASSERT_EQ(open_dialog_kind(), "borders");
    // The sample is captured before any setting is chosen, since the comparison needs the picture
    // without a box.
    const std::vector<std::uint8_t> plain = pixels_of(settle(), "dialog:borders.para.preview");
    click("dialog:borders.para.setting.box");
    EXPECT_NE(plain, pixels_of(settle(), "dialog:borders.para.preview")) << "the sample takes the box";
    click("dialog:borders.para.style");
    click("dialog:borders.para.style.dashed");
    click("dialog:borders.para.width");
    click("dialog:borders.para.width.1.5");
    keep_screenshot("borders");
    // The fill control belongs to another page of the dialog, so that page is brought up first;
    // the border choices made before the switch must survive it.
    click("dialog:borders.page2");
    click("dialog:borders.fill");
    click("dialog:borders.fill.FFFF00");
    keep_screenshot("shading");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "borders and shading undo together";
    const std::string borders = resolved("borders");
    EXPECT_NE(borders.find("dashed"), std::string::npos) << borders;
    EXPECT_NE(borders.find("1.5"), std::string::npos) << borders;
    // The picked fill FFFF00 has FF in red and green, which is 255 in decimal, so that number is
    // looked for in the resolved shading.
    EXPECT_NE(resolved("shading").find("255"), std::string::npos) << resolved("shading");

    run("ui.dialog", json::Value::object({{"name", "pageBorders"}}));
    // The name pageBorders leads to the same form with its second page, index 1, already chosen.
    EXPECT_EQ(app->state.dialog->form.get("form")->get("tab")->u64(), 1U);
    click("dialog:borders.page.setting.shadow");
    keep_screenshot("page-border");
    key("Escape");
    EXPECT_EQ(undo_depth(), before + 1) << "Escape changes nothing";

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "borders"}}));
    keep_screenshot("borders-ar");
    const std::optional<WidgetRecord> setting = widget("dialog:borders.para.setting.box");
    const std::optional<WidgetRecord> preview = widget("dialog:borders.para.preview");
    ASSERT_TRUE(setting && preview);
    // In English order the setting column would come first from the left; mirrored, it must have
    // the larger x of the two.
    EXPECT_GT(setting->rect.min.x, preview->rect.min.x) << "the setting column at the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

}
}
