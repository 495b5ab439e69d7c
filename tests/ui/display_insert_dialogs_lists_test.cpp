// The multilevel list dialog in the window's own frames: it defines the levels as one undo step.

#include "display_insert_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace insert_dialogs_window_fixtures;

// Takes the multilevel list dialog from its menu through edits of levels 1 and 2 to the list
// stored in the document. Each control is clicked or retyped and its effect read at once from the
// open dialog's form; after OK the same values are read back with list.get, which shows that they
// reached the document. Later openings check that Escape drops an edit, that a moved caret blocks
// OK, and that the Arabic layout is mirrored. The undo depth is compared throughout, as only the
// one OK may add a step.
TEST_F(InsertDialogsInWindow, MultilevelListDialogDefinesTheLevelsAsOneStep)
{
    start_with("First");
    click("para.multilevel/arrow");
    click("menu:list.define:Define New Multilevel List\u2026");
    ASSERT_EQ(open_dialog(), "defineList") << "the Multilevel List menu opens the dialog";
    keep_screenshot("multilevel");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    auto state = engine::execute(app->state.session, "format.state", json::Value::object());

    // Taken after the first opening was escaped, so the later comparisons count only what follows.
    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    ASSERT_EQ(open_dialog(), "defineList");
    // Indexes count from 0, so level(0, ...) is level 1. The value comes back as compact JSON,
    // which is why expected strings carry their own quotes while true and numbers do not; a
    // missing form, level or key reads as (none) instead of a null dereference.
    const auto level = [&](std::size_t i, std::string_view key) {
        const json::Value* levels = form("levels");
        const json::Value* l = levels ? levels->at(i) : nullptr;
        const json::Value* v = l ? l->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    };
    EXPECT_FALSE(widget("dialog:mll.include")) << "level 1 has no levels above";
    // The first click opens the drop-down and the second picks from it; the other drop-downs here
    // work the same way.
    click("dialog:mll.style");
    click("dialog:mll.style.upperRoman");
    EXPECT_EQ(level(0, "format"), "\"upperRoman\"");
    retype("dialog:mll.text", "(%1)");
    EXPECT_EQ(level(0, "text"), "\"(%1)\"");
    click("dialog:mll.bold");
    EXPECT_EQ(level(0, "bold"), "true");
    click("dialog:mll.align.center");
    EXPECT_EQ(level(0, "align"), "\"center\"");
    click("dialog:mll.follow");
    click("dialog:mll.follow.space");
    EXPECT_EQ(level(0, "follow"), "\"space\"");
    // Typed start values are whole numbers held to 0 .. 32767; anything else is refused on OK
    // with the message, and the last good value stays.
    const auto message = [&] {
        const json::Value* m = app->state.dialog ? app->state.dialog->memory.get("message") : nullptr;
        return m && m->is_string() ? std::string(m->str()) : std::string();
    };
    // The order of the rows matters: 1e9 and abc expect 32767 only because 99999 was held to that
    // just before. The closing 7 is a good value that clears the message and is the start found in
    // the document later.
    for (const auto& [typed, start, refused] : std::initializer_list<std::tuple<std::string_view, std::string_view, bool>>{
             {"-5", "0", false}, {"99999", "32767", false}, {"1e9", "32767", true}, {"abc", "32767", true}, {"7", "7", false}}) {
        SCOPED_TRACE(typed);
        retype("dialog:mll.start", typed);
        EXPECT_EQ(level(0, "start"), start);
        // Enter is pressed only for the refused rows, since with a good value it would accept the
        // dialog and close it.
        if (refused) {
            key("Enter");
            ASSERT_EQ(open_dialog(), "defineList");
            EXPECT_EQ(message(), "The start value must be a whole number from 0 to 32767.");
        }
    }
    EXPECT_EQ(message(), "") << "mended, the message goes";
    // Level 2 is index 1 in the form, and the edits from here to OK belong to it.
    click_alone("dialog:mll.level.2");
    EXPECT_EQ(form("level")->u64(), 1U);
    click("dialog:mll.link");
    click("dialog:mll.link.Heading2");
    EXPECT_EQ(level(1, "style"), "\"Heading2\"");
    click("dialog:mll.restart");
    EXPECT_EQ(level(1, "restart"), "false");
    click("dialog:mll.include");
    click("dialog:mll.include.1");
    // Including level 1 puts its number's placeholder, %1, into the text of level 2.
    EXPECT_NE(level(1, "text").find("%1"), std::string::npos);
    // A font name the list would cut is refused with the message.
    retype("dialog:mll.font", std::string(10000, 'f'));
    key("Enter");
    ASSERT_EQ(open_dialog(), "defineList");
    EXPECT_EQ(app->state.dialog->memory.get("message")->str(), "The font name is too long.");
    keep_screenshot("multilevel-refused");
    retype("dialog:mll.font", "Amiri");
    keep_screenshot("multilevel-edited");
    key("Enter");
    ASSERT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    auto defined = engine::execute(app->state.session, "list.get", json::Value::object());
    ASSERT_TRUE(defined) << defined.error().message();
    // This points into the result held by defined, so it is good only as long as defined lives.
    const json::Value* first = defined->get("levels")->at(0);
    EXPECT_EQ(first->get("format")->str(), "upperRoman");
    EXPECT_EQ(first->get("text")->str(), "(%1)");
    EXPECT_EQ(first->get("start")->u64(), 7U);
    EXPECT_TRUE(first->get("bold")->boolean());
    EXPECT_EQ(first->get("align")->str(), "center");
    EXPECT_EQ(first->get("follow")->str(), "space");
    EXPECT_EQ(defined->get("levels")->at(1)->get("font")->str(), "Amiri");
    EXPECT_EQ(defined->get("levels")->at(1)->get("style")->str(), "Heading2");
    EXPECT_EQ(defined->get("levels")->at(1)->get("restartAfter")->to_compact(), "0") << "restart unticked: never";

    // Opened again, it reads the caret's list; Cancel changes nothing.
    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    EXPECT_EQ(level(0, "format"), "\"upperRoman\"");
    // The tick changes only the dialog's form, so after Escape the document's list must still say
    // false.
    click("dialog:mll.italic");
    key("Escape");
    EXPECT_FALSE(engine::execute(app->state.session, "list.get", json::Value::object())->get("levels")->at(0)->get("italic")->boolean());
    EXPECT_EQ(undo_depth(), before + 1);

    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    // The caret stood after the typed text when the dialog opened; moving it to the start makes
    // the dialog's target out of date.
    run("caret.docStart");
    key("Enter");
    ASSERT_EQ(open_dialog(), "defineList") << "the caret moved behind the dialog";
    EXPECT_EQ(app->state.dialog->memory.get("message")->str(), "The document or selection changed. Reopen this form.");
    EXPECT_EQ(undo_depth(), before + 1);
    key("Escape");

    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    arabic(true);
    keep_screenshot("multilevel-ar");
    const std::optional<WidgetRecord> picker = widget("dialog:mll.level.1");
    const std::optional<WidgetRecord> preview = widget("dialog:mll.preview");
    ASSERT_TRUE(picker && preview);
    EXPECT_GT(picker->rect.min.x, preview->rect.min.x) << "the level picker stands at the right";
    key("Escape");
    arabic(false);
    (void)state;
}

}
}
