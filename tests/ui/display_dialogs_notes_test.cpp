// The Bookmark, Columns, Footnote and Paste Special dialogs in the window's own frames, driven through
// the control channel: each applies as one undo step and refuses what does not fit.

#include "display_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialogs_fixtures;

// Takes one bookmark through its whole life: two refused names, an accepted one, a jump to it and
// its deletion. The refused names are typed into the same open dialog, so each new name must
// replace the one before. The dialog closes after a successful add but stays open after Go To and
// Delete, which is why their results are read from its form.
TEST_F(DialogsInWindow, BookmarkDialogAddsGoesToAndDeletes)
{
    start_with("one two");
    // The word is selected so that the bookmark has a place away from the document start, which
    // the jump below relies on.
    ASSERT_TRUE(engine::execute(app->state.session, "select.text", json::Value::object({{"text", "two"}})));
    run("ui.dialog", json::Value::object({{"name", "bookmark"}}));
    ASSERT_EQ(open_dialog_kind(), "bookmark");
    // Enter with a name the document would refuse does nothing; Add with it shows why.
    click("dialog:bookmark.name");
    // The name fails only by its leading digit. Enter must stay silent about it, while the Add
    // button gives the reason.
    type("9lives");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "bookmark");
    EXPECT_EQ(message(), "");
    click("dialog:bookmark.Add");
    ASSERT_EQ(open_dialog_kind(), "bookmark");
    EXPECT_NE(message().find("bookmark names start with a letter"), std::string::npos) << message();
    click("dialog:bookmark.name");
    // Made only of letters, so it passes the rule on the first character and can fail only by its
    // length.
    type(std::string(10000, 'n'));
    click("dialog:bookmark.Add");
    ASSERT_EQ(open_dialog_kind(), "bookmark") << "a 10,000-character name is refused too";
    EXPECT_NE(message().find("at most 40 characters"), std::string::npos);
    keep_screenshot("bookmark-refused");
    click("dialog:bookmark.name");
    type("Second");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");

    // The caret is taken away from the bookmark first; otherwise Go To could do nothing and the
    // position check would still pass.
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docStart", json::Value::object()));
    run("ui.dialog", json::Value::object({{"name", "bookmark"}}));
    click("dialog:bookmark.list.Second");
    keep_screenshot("bookmark");
    click("dialog:bookmark.Go To");
    EXPECT_EQ(message(), "") << "the bookmark was found";
    // In "one two" the first word and the space fill offsets 0 to 3 and "two" runs from 4 to 7, so
    // a focus beyond 4 lies past the start of the bookmarked word.
    EXPECT_GT(app->state.session.selection.focus.off, 4U) << "the caret went to it, past \"One \"";
    click("dialog:bookmark.Delete");
    // Delete leaves the dialog open with its name field emptied and the row gone from the list,
    // and the form records that a deletion took place.
    EXPECT_TRUE(app->state.dialog->form.get("deleted")->boolean());
    EXPECT_EQ(app->state.dialog->form.get("name")->str(), "");
    EXPECT_FALSE(widget("dialog:bookmark.list.Second"));
    key("Escape");
    EXPECT_EQ(open_dialog_kind(), "(none)");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "bookmark"}}));
    keep_screenshot("bookmark-ar");
    const std::optional<WidgetRecord> add = widget("dialog:bookmark.Add");
    const std::optional<WidgetRecord> go = widget("dialog:bookmark.Go To");
    ASSERT_TRUE(add && go);
    EXPECT_GT(add->rect.min.x, go->rect.min.x);
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

// Drives the column count both by preset and by typing, applies two columns with a separator, then
// reopens the dialog to see that it reads the section and not its own earlier form. A last change
// followed by Escape must not reach the section.
TEST_F(DialogsInWindow, ColumnsDialogSetsTheColumnsInOneStep)
{
    start_with("Text in columns");
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "columns"}}));
    // The kind is the general "insert", so it does not tell which dialog is open; dialog_name
    // does.
    ASSERT_EQ(open_dialog_kind(), "insert");
    EXPECT_EQ(dialog_name(*app->state.dialog), "columns");
    const std::vector<std::uint8_t> one = pixels_of(settle(), "dialog:columns.preview");
    click("dialog:columns.preset.three");
    EXPECT_NE(one, pixels_of(settle(), "dialog:columns.preview")) << "the miniature page shows three columns";
    // Typed counts are held to 1 .. 12; a text is no number.
    for (const auto& [typed, count] : std::initializer_list<std::pair<std::string_view, std::uint64_t>>{
             {"1e9", 12}, {"-5", 1}, {"abc", 1}}) {
        SCOPED_TRACE(typed);
        // The click on the preview separates the double click from the clicks of the round before.
        click("dialog:columns.preview");
        click("dialog:columns.count", 2);
        type(typed);
        key("Tab");
        EXPECT_EQ(app->state.dialog->form.get("count")->u64(), count);
    }
    // The loop leaves a count of 1, so the preset is what brings the form to the two columns
    // checked after OK.
    click("dialog:columns.preset.two");
    click("dialog:columns.separator");
    keep_screenshot("columns");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    const doc::SectionProps section = engine::section_at_caret(app->state.session);
    EXPECT_EQ(section.columns.count, 2U);
    EXPECT_TRUE(section.columns.separator);
    EXPECT_EQ(undo_depth(), before + 1);

    run("ui.dialog", json::Value::object({{"name", "columns"}}));
    EXPECT_EQ(app->state.dialog->form.get("count")->u64(), 2U) << "read back from the section";
    click("dialog:columns.preset.one");
    key("Escape");
    // The form had gone to one column before Escape, so a section still at 2 shows that the choice
    // was dropped.
    EXPECT_EQ(engine::section_at_caret(app->state.session).columns.count, 2U);

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "columns"}}));
    keep_screenshot("columns-ar");
    const std::optional<WidgetRecord> first = widget("dialog:columns.preset.one");
    const std::optional<WidgetRecord> last = widget("dialog:columns.preset.right");
    ASSERT_TRUE(first && last);
    EXPECT_GT(first->rect.min.x, last->rect.min.x) << "the presets read from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

// Opens the dialog again and again over one document and compares each result with the format and
// undo depth saved at the start. It covers cancelling, refused start numbers, a footnote inserted
// with its settings, an endnote, and a conversion. The two lambdas read the document through
// commands, so the checks do not rely on the dialog's own form.
TEST_F(DialogsInWindow, FootnoteDialogAppliesInsertsAndRefusesBadStartNumbers)
{
    start_with("Notes here");
    // The text is still selected after start_with; moving the caret to its end gives the note a
    // single place to go.
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docEnd", json::Value::object()));
    // Gives one option as compact JSON, so words come back with their quotes and numbers without,
    // or "(none)" when the command fails or the key is missing.
    const auto setting = [&](std::string_view kind, std::string_view key) {
        // The command records a step even when it only answers; the checkpoint takes it back.
        engine::Checkpoint saved = engine::checkpoint(app->state.session);
        auto answer = engine::execute(app->state.session, "references.noteOptions", json::Value::object());
        // Without this each call would raise the undo depth, and the depth checks around the calls
        // would fail.
        engine::restore_checkpoint(app->state.session, std::move(saved));
        const json::Value* v = answer ? answer->get(kind) : nullptr;
        v = v ? v->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    };
    // Counts by asking for one index after another until there is none, and gives 0 when the
    // command fails. No checkpoint is needed here: the depth checks that follow these calls expect
    // no step from the listing.
    const auto note_count = [&] {
        auto listed = engine::execute(app->state.session, "references.notes", json::Value::object());
        std::size_t n = 0;
        while (listed && listed->at(n))
            ++n;
        return n;
    };
    // The starting format is saved instead of written out as a fixed name, so the checks below ask
    // only whether it came back.
    const std::string plain_format = setting("footnote", "format");
    const std::size_t start_depth = undo_depth();

    click("tab:References");
    click("launcher:Footnotes");
    ASSERT_EQ(open_dialog_kind(), "noteOptions");
    EXPECT_EQ(undo_depth(), start_depth) << "opening reads without a step";
    keep_screenshot("notes");
    // Cancel and Escape leave the document as it was, whatever was chosen.
    click("dialog:notes.numFmt");
    // A format is chosen before Cancel and the endnote kind before Escape, so both ways out have
    // something to discard.
    click("dialog:notes.numFmt.upperRoman");
    click("dialog:notes.cancel");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    ASSERT_EQ(open_dialog_kind(), "noteOptions");
    click("dialog:notes.kind.endnote");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(undo_depth(), start_depth);
    EXPECT_EQ(setting("footnote", "format"), plain_format);

    // Typed start numbers outside 1 .. 32767 are refused with the reason and nothing applied.
    for (const std::string& typed : {std::string("-5"), std::string("1e9"), std::string("abc"), std::string("0"),
                                     std::string(10000, '7')}) {
        // The trace is cut to 12 characters so that a failure does not print the 10,000 digits.
        SCOPED_TRACE(typed.substr(0, 12));
        // Escape ends each round, so the dialog is opened afresh and no refused text carries over
        // to the next.
        run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
        // A click on another field first, so that it cannot count as part of the double click on
        // the number.
        click("dialog:notes.mark");
        click("dialog:notes.numStart", 2);
        type(typed);
        click("dialog:notes.apply");
        ASSERT_EQ(open_dialog_kind(), "noteOptions");
        EXPECT_EQ(message(), "The start number must be a whole number between 1 and 32767.");
        if (typed == "-5")
            keep_screenshot("notes-refused");
        key("Escape");
        EXPECT_EQ(note_count(), 0U);
    }
    EXPECT_EQ(undo_depth(), start_depth);

    // Each control, then Insert Footnote: the settings and the note are one undo step.
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    click("dialog:notes.footPos");
    click("dialog:notes.footPos.beneathText");
    click("dialog:notes.numFmt");
    click("dialog:notes.numFmt.upperRoman");
    click("dialog:notes.mark");
    click("dialog:notes.numStart", 2);
    type("4");
    click("dialog:notes.numRestart");
    click("dialog:notes.numRestart.eachPage");
    // Read when the controls are set but nothing is applied yet, so the difference covers the
    // insert button alone.
    const std::size_t depth = undo_depth();
    click("dialog:notes.insert");
    ASSERT_EQ(open_dialog_kind(), "(none)") << message();
    EXPECT_EQ(undo_depth(), depth + 1);
    EXPECT_EQ(note_count(), 1U);
    EXPECT_EQ(setting("footnote", "position"), "\"beneathText\"");
    EXPECT_EQ(setting("footnote", "format"), "\"upperRoman\"");
    EXPECT_EQ(setting("footnote", "start"), "4");
    EXPECT_EQ(setting("footnote", "restart"), "\"eachPage\"");
    // One undo has to take away both the note and the settings; if they were two steps, the format
    // or the count would still differ here.
    run("edit.undo");
    EXPECT_EQ(note_count(), 0U);
    EXPECT_EQ(setting("footnote", "format"), plain_format);
    EXPECT_EQ(undo_depth(), start_depth);

    // With endnotes chosen the dialog inserts an endnote; Apply alone sets the endnote format.
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    // The kind is chosen before the number format, so that the format goes to the endnotes and not
    // to the footnotes.
    click("dialog:notes.kind.endnote");
    click("dialog:notes.numFmt");
    click("dialog:notes.numFmt.lowerLetter");
    keep_screenshot("notes-endnote");
    click("dialog:notes.insert");
    ASSERT_EQ(open_dialog_kind(), "(none)") << message();
    EXPECT_EQ(setting("endnote", "format"), "\"lowerLetter\"");
    auto listed = engine::execute(app->state.session, "references.notes", json::Value::object());
    ASSERT_TRUE(listed && listed->at(0));
    EXPECT_EQ(listed->at(0)->get("kind")->str(), "endnote");
    // A conversion from the Convert menu runs at once and stays when the dialog is cancelled.
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    // The note inserted above is the one converted, so this part needs the endnote still in the
    // document.
    click("dialog:notes.convert");
    click("dialog:notes.convert.footnote");
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    // The earlier list was taken before the conversion, so the command is run again.
    listed = engine::execute(app->state.session, "references.notes", json::Value::object());
    ASSERT_TRUE(listed && listed->at(0));
    EXPECT_EQ(listed->at(0)->get("kind")->str(), "footnote");

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("ui.dialog", json::Value::object({{"name", "noteOptions"}}));
    keep_screenshot("notes-ar");
    const std::optional<WidgetRecord> cancel = widget("dialog:notes.cancel");
    const std::optional<WidgetRecord> insert = widget("dialog:notes.insert");
    ASSERT_TRUE(cancel && insert);
    EXPECT_GT(cancel->rect.min.x, insert->rect.min.x) << "the button row reads from the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

// Offers a clip with different words in its text and HTML forms, so the body shows which form was
// pasted. Asking for the dialog records an undo step of its own, so each depth is read after the
// dialog opens. The last part opens the dialog by name with no clip, where OK has nothing to
// paste.
TEST_F(DialogsInWindow, PasteSpecialPastesTheChosenFormatAsOneStep)
{
    start_with("Start ");
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docEnd", json::Value::object()));
    // Accepts an answer that is either an object with a "text" member or the string itself, and
    // gives "(none)" for anything else, so a failed command shows up as a wrong text and not as a
    // crash.
    const auto body_text = [&] {
        auto text = engine::execute(app->state.session, "document.text", json::Value::object());
        const json::Value* t = text && text->is_object() ? text->get("text") : text ? &*text : nullptr;
        return t && t->is_string() ? std::string(t->str()) : std::string("(none)");
    };
    const std::string original = body_text();
    const json::Value clip = json::Value::object({{"text", "plain"}, {"html", "<p><b>bold</b></p>"}});
    run("edit.pasteSpecial", clip);
    ASSERT_EQ(open_dialog_kind(), "pasteSpecial");
    // Read with the dialog already open, so the step recorded by asking for it is left out of the
    // comparison.
    const std::size_t before = undo_depth();
    key("Escape");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(body_text(), original);
    EXPECT_EQ(undo_depth(), before);

    run("edit.pasteSpecial", clip);
    click("dialog:paste.text");
    keep_screenshot("paste-special");
    // The paste command's asking for the dialog records a step of its own; OK adds one.
    const std::size_t asked = undo_depth();
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    // The caret was put at the end, so the result is "Start " followed by "plain"; the word "bold"
    // would mean that the HTML form was used.
    EXPECT_EQ(body_text(), original + "plain");
    EXPECT_EQ(undo_depth(), asked + 1);
    // Undoing the paste alone brings the text back; the step from asking for the dialog lies below
    // it.
    run("edit.undo");
    EXPECT_EQ(body_text(), original);

    run("ui.dialog", json::Value::object({{"name", "pasteSpecial"}}));
    ASSERT_EQ(open_dialog_kind(), "pasteSpecial");
    keep_screenshot("paste-special-empty");
    key("Enter");
    ASSERT_EQ(open_dialog_kind(), "(none)");
    EXPECT_EQ(body_text(), original) << "with nothing on offer OK only closes";

    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    run("edit.pasteSpecial", clip);
    keep_screenshot("paste-special-ar");
    const std::optional<WidgetRecord> html = widget("dialog:paste.html");
    // The dialog itself is checked too, since the command must have opened it again under the
    // Arabic interface.
    ASSERT_TRUE(html && app->state.dialog);
    // This compares with a fixed x and not with a neighbouring control, so it depends on the width
    // of the window and the place of the dialog in it.
    EXPECT_GT(html->rect.min.x, 600.0f) << "the choices sit at the right";
    key("Escape");
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
}

}
}
