// The Font and Paragraph dialogs in the window's own frames, driven through the control channel:
// opened by their ribbon launchers and by name, each control set at the rectangle the frame reports
// for it, OK applying one undo step, Cancel and Escape changing nothing, mixed effects left alone,
// hostile typed values refused, the previews redrawn, and the Arabic interface mirrored. Screenshots
// are kept in the test output for a reader to look at.

#include "display_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialogs_fixtures;

// Opens the dialog twice: from the ribbon, to show that Escape drops a change, and by name, to set
// many controls and apply them with one OK. A table ties each control to the format.state key it
// must change, and the same table is walked three times: to set the controls, to check the values,
// and to check that a single undo takes all of them back.
TEST_F(DialogsInWindow, FontDialogOpensByLauncherAndNameAndAppliesEachControlAsOneStep)
{
    start_with("Hello world");
    const std::size_t before = undo_depth();
    click("launcher:Font");
    ASSERT_EQ(open_dialog_kind(), "font");
    keep_screenshot("font");
    const json::Value reported = control_state_snapshot(app->state);
    EXPECT_EQ(reported.get("dialog")->get("dialog")->str(), "font");
    // The snapshot is taken before the click, so it shows the effect off; the later "false" then
    // means that the click was dropped and not that it had no state to change.
    EXPECT_EQ(reported.get("dialog")->get("bold")->to_compact(), "false");
    click("dialog:font.bold");
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)") << "Escape closes";
    EXPECT_EQ(format_value("bold"), "false") << "and changes nothing";
    EXPECT_EQ(undo_depth(), before);

    run("ui.dialog", json::Value::object({{"name", "font"}}));
    ASSERT_EQ(open_dialog_kind(), "font");
    // One row for each control. The expected value is compact JSON, which is why a size typed as
    // 18 is compared with "18.0".
    struct Step {
        std::string_view control;
        std::string_view typed;  // typed into the control after the click, when not empty
        std::string_view key;    // of format.state
        std::string_view expected;
    };
    // Only the size is typed; the rest are switched by one click, so each row relies on its effect
    // being off in new text.
    const Step steps[] = {
        {"dialog:font.bold", "", "bold", "true"},
        {"dialog:font.italic", "", "italic", "true"},
        {"dialog:font.underline", "", "underline", "true"},
        {"dialog:font.strike", "", "strike", "true"},
        {"dialog:font.small_caps", "", "smallCaps", "true"},
        {"dialog:font.hidden", "", "hidden", "true"},
        {"dialog:font.sup", "", "superscript", "true"},
        {"dialog:font.size", "18", "size", "18.0"},
    };
    // All the controls are set before Enter is pressed, since the test asks for one step over the
    // whole set.
    for (const Step& s : steps) {
        click(s.control);
        if (!s.typed.empty())
            type(s.typed);
    }
    click("dialog:font.color");
    // The entries of an open colour list have their own identifiers, made of the control's name
    // and the colour.
    click("dialog:font.color.C00000");
    keep_screenshot("font-edited");
    key("Enter");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    for (const Step& s : steps)
        EXPECT_EQ(format_value(s.key), s.expected) << s.control;
    // A string value keeps its quotes in compact JSON, so they are part of the expected text.
    EXPECT_EQ(format_value("color"), R"("C00000")");
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    // This works because new text has none of these values: the effects are off and the size is
    // not 18.
    for (const Step& s : steps)
        EXPECT_NE(format_value(s.key), s.expected) << s.control << " is undone with the rest";

    // Cancel, after changes, changes nothing either.
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    click("dialog:font.italic");
    control("ui.click", json::Value::object({{"x", 0}, {"y", 0}}));
    key("Escape");
    EXPECT_EQ(format_value("italic"), "false");
}

// Makes one word bold and selects both, so the dialog opens with an effect that is neither on nor
// off. Only italic is touched before OK, and then each word is read by itself: italic must have
// reached both, and bold must still differ between them.
TEST_F(DialogsInWindow, FontDialogShowsMixedBoldAndLeavesIt)
{
    start_with("bold plain");
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "bold"}})));
    ASSERT_TRUE(engine::execute(app->state.session, "format.bold", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    const json::Value reported = control_state_snapshot(app->state);
    // The list holds the one effect that differs; one that is the same in both words must not
    // appear in it.
    EXPECT_EQ(reported.get("dialog")->get("mixed")->to_compact(), R"(["bold"])");
    keep_screenshot("font-mixed");
    click("dialog:font.italic");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    // The words are selected one at a time, because a reading over both could not show that each
    // kept its own bold.
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "bold"}})));
    EXPECT_EQ(format_value("bold"), "true");
    EXPECT_EQ(format_value("italic"), "true");
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "plain"}})));
    EXPECT_EQ(format_value("bold"), "false") << "the mixed effect was left alone";
    EXPECT_EQ(format_value("italic"), "true");
}

// Tries bad sizes and then an over-long font name in one open dialog. Unlike the number fields of
// the Paragraph dialog, which pull a value into their range, the size here is kept as typed and
// refused by OK with a message.
TEST_F(DialogsInWindow, FontDialogRefusesHostileValuesWithItsMessage)
{
    start_with("Hello");
    // Saved as text, so the final check needs no knowledge of the default size.
    const std::string size = format_value("size");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    for (std::string_view typed : {"-5", "1e9", "abc"}) {
        SCOPED_TRACE(typed);
        click("dialog:font.size");
        type(typed);
        key("Enter");
        ASSERT_EQ(open_dialog_kind(), "font") << "the dialog stays open";
        EXPECT_EQ(message(), "The size must be a number between 1 and 1638.");
    }
    keep_screenshot("font-refused");
    click("dialog:font.size");
    // A valid size replaces the last bad one, so that the font name is the only thing left to
    // refuse and its message is the one shown.
    type("12");
    click("dialog:font.font");
    type(std::string(10000, 'x'));
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "font");
    EXPECT_EQ(message(), "The font name is too long.");
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    // The valid 12 must not have been applied either: one refused field holds back the whole form.
    EXPECT_EQ(format_value("size"), size);
    EXPECT_EQ(undo_depth(), before) << "nothing was applied";
}

// Compares the pixels of the sample before and after a change, which shows that it is redrawn but
// not that it is drawn correctly. Each picture is taken after settle, so that the change has
// reached the frame.
TEST_F(DialogsInWindow, PreviewsFollowTheControls)
{
    start_with("Hello");
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    const std::vector<std::uint8_t> plain = pixels_of(settle(), "dialog:font.preview");
    click("dialog:font.bold");
    const std::vector<std::uint8_t> bold = pixels_of(settle(), "dialog:font.preview");
    EXPECT_NE(plain, bold);
    click("dialog:font.size");
    type("40");
    // Compared with the bold picture and not the plain one, so the difference has to come from the
    // size.
    EXPECT_NE(bold, pixels_of(settle(), "dialog:font.preview"));
    key("Escape");

    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    ASSERT_EQ(open_dialog_kind(), "paragraph");
    // The alignment is changed to centre below, so this first picture shows the sample with its
    // starting alignment.
    const std::vector<std::uint8_t> left = pixels_of(settle(), "dialog:para.preview");
    click("dialog:para.align");
    click("dialog:para.align.center");
    EXPECT_NE(left, pixels_of(settle(), "dialog:para.preview"));
    key("Escape");
}

// Sets controls on all three pages of the dialog and applies them with one OK, then reopens it to
// try the limits of a number field, and last checks Escape. The later parts use the paragraph as
// the first left it, with Keep with next already on.
TEST_F(DialogsInWindow, ParagraphDialogSetsItsControlsAsOneStep)
{
    start_with("Hello");
    const std::size_t before = undo_depth();
    click("launcher:Paragraph");
    ASSERT_EQ(open_dialog_kind(), "paragraph");
    keep_screenshot("paragraph");
    // A control is clicked at the rectangle the frame reports, so its page has to be showing
    // first. The same holds for each page change below.
    click("dialog:para.page1");
    click("dialog:para.keepNext");
    click("dialog:para.pageBreakBefore");
    keep_screenshot("paragraph-breaks");
    click("dialog:para.page2");
    // This option starts out on, so one click turns it off; the table below therefore expects
    // "false" for it alone.
    click("dialog:para.kinsoku");
    keep_screenshot("paragraph-asian");
    click("dialog:para.page0");
    click("dialog:para.align");
    click("dialog:para.align.center");
    click("dialog:para.contextualSpacing");
    // Uses the fixture's helper, since the field takes typing only after a double click.
    type_number("dialog:para.spaceBefore", "12");
    key("Enter");
    EXPECT_EQ(open_dialog_kind(), "(none)");
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"align", R"("center")"}, {"spaceBefore", "12.0"}, {"keepNext", "true"}, {"pageBreakBefore", "true"},
        {"contextualSpacing", "true"}, {"kinsoku", "false"},
    };
    for (const auto& [key_name, value] : expected)
        EXPECT_EQ(resolved(key_name), value) << key_name;
    // The choices made on all three pages arrive together as one step.
    EXPECT_EQ(undo_depth(), before + 1);

    // Typed numbers are held to the field's range; text is no number.
    for (const auto& [typed, applied] : std::initializer_list<std::pair<std::string_view, std::string_view>>{
             {"-5", "0.0"}, {"1e9", "1584.0"}, {"abc", "1584.0"}}) {
        SCOPED_TRACE(typed);
        run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
        type_number("dialog:para.spaceAfter", typed);
        key("Enter");
        EXPECT_EQ(open_dialog_kind(), "(none)");
        EXPECT_EQ(resolved("spaceAfter"), applied);
    }

    // Escape after changes leaves the paragraph as it was.
    const std::size_t settled = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    click("dialog:para.page1");
    // Keep with next was applied earlier, so this click turns it off in the form; "true"
    // afterwards shows that Escape dropped it.
    click("dialog:para.keepNext");
    key("Escape");
    EXPECT_EQ(resolved("keepNext"), "true");
    EXPECT_EQ(undo_depth(), settled);
}

// Builds two paragraphs with different alignment and selects both, then changes only widow
// control. Reading each paragraph by its index shows the new setting in both and the old alignment
// in each.
TEST_F(DialogsInWindow, ParagraphDialogLeavesMixedAlignmentAlone)
{
    start_with("one");
    // start_with leaves "one" selected; going to the end first keeps it from being replaced by the
    // new paragraph.
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docEnd", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "text.newParagraph", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "text.insert", json::Value::object({{"text", "two"}})));
    // Only the second paragraph is justified, as the caret is in it and the selection over both is
    // made afterwards.
    ASSERT_TRUE(engine::execute(app->state.session, "para.justify", json::Value::object()));
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    const json::Value reported = control_state_snapshot(app->state);
    EXPECT_EQ(reported.get("dialog")->get("mixed")->to_compact(), R"(["align"])");
    keep_screenshot("paragraph-mixed");
    click("dialog:para.page1");
    // One click turns the setting off, so "false" in both paragraphs is the change that was
    // applied.
    click("dialog:para.widowControl");
    key("Enter");
    EXPECT_EQ(resolved("align", 0), R"("left")");
    EXPECT_EQ(resolved("widowControl", 0), "false");
    EXPECT_EQ(resolved("align", 1), R"("justify")");
    EXPECT_EQ(resolved("widowControl", 1), "false");
}

// Checks the order of the controls by their left edges, first in English as a baseline and then in
// Arabic, where each pair must be the other way round. It also asks the translation table for some
// dialog texts, since a missing translation would give back the English.
TEST_F(DialogsInWindow, ArabicInterfaceMirrorsTheDialogs)
{
    start_with("Hello");
    // A missing control fails the test here and gives 0, so the comparison can go on without
    // reading an empty record.
    const auto x_of = [&](std::string_view id) {
        const std::optional<WidgetRecord> w = widget(id);
        EXPECT_TRUE(w) << id;
        return w ? w->rect.min.x : 0.0f;
    };
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    (void)settle();
    // The English order is checked first; without it, the reversed order below could be the normal
    // one.
    EXPECT_LT(x_of("dialog:font.bold"), x_of("dialog:font.italic"));
    key("Escape");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    run("ui.dialog", json::Value::object({{"name", "font"}}));
    (void)settle();
    keep_screenshot("font-ar");
    EXPECT_GT(x_of("dialog:font.bold"), x_of("dialog:font.italic")) << "the first of a pair at the right";
    EXPECT_NE(tr("Effects"), "Effects");
    EXPECT_NE(tr("Font:"), "Font:");
    key("Escape");
    run("ui.dialog", json::Value::object({{"name", "paragraph"}}));
    (void)settle();
    keep_screenshot("paragraph-ar");
    // In the mirrored row the right-to-left choice stands to the right of the left-to-right one.
    EXPECT_GT(x_of("dialog:para.rtl"), x_of("dialog:para.ltr"));
    EXPECT_GT(x_of("dialog:para.page0"), x_of("dialog:para.page1")) << "the pages read from the right";
    EXPECT_NE(tr("Indents and Spacing"), "Indents and Spacing");
    key("Escape");
    // The language is set back because tr is called without any window state, so the choice is not
    // confined to this test's window.
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

}
}
