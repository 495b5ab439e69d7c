// The Line Numbers dialog in the window's own frames, driven through the control channel: opened
// from the Layout tab's Line Numbers menu and the menu bar's Format menu, greyed while the
// numbering is off, OK as one undo step, Escape changing nothing, and the Arabic interface
// mirrored. Screenshots are kept in the test output.

#include "display_fixtures.h"

#include "engine/cmd/page/page.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Two views of the same setting are kept apart here: the section held by the session, and the
// widget as the window drew it. The tests can therefore tell a change that still lives only in the
// open dialog from one that has reached the document.
class LineNumbersInWindow : public DialogInProcess {
protected:
    // The order matters: the tab shows the button, the button opens the menu, and the menu holds
    // the entry. Nothing is asserted here, so a caller checks open_dialog() itself.
    void open_from_ribbon()
    {
        tab("Layout");
        click("layout.lineNumbers");
        click("menu:ui.dialog:Line Numbering Options\u2026");
    }

    // Empty while the section at the caret is not numbered. The answer follows the caret, so a
    // test that moves it into another section reads that section instead.
    std::optional<doc::LineNumbers> numbering() const
    {
        return engine::section_at_caret(app->state.session).lineNumbers;
    }

    // A widget that is not drawn records a failure as well as giving false. Without that,
    // EXPECT_FALSE(enabled(id)) would pass for a misspelt or missing id.
    bool enabled(std::string_view id) const
    {
        const std::optional<WidgetRecord> w = widget(id);
        EXPECT_TRUE(w) << id << " is drawn";
        return w && w->enabled;
    }
};

TEST_F(LineNumbersInWindow, TheRibbonsOptionsSetTheSectionsNumberingInOneStep)
{
    run("text.insert", json::Value::object({{"text", "one\ntwo\nthree\nfour\nfive\nsix"}}));
    // Taken after the text is inserted, so the later counts of before + 1 and before + 2 measure
    // the dialog alone.
    const std::size_t before = undo_depth();
    tab("Layout");
    click("layout.lineNumbers");
    ASSERT_TRUE(enabled("menu:ui.dialog:Line Numbering Options\u2026")) << "the options close the menu's choices";
    keep_screenshot("line-numbers-menu");
    click("menu:ui.dialog:Line Numbering Options\u2026");
    ASSERT_EQ(open_dialog(), "lineNumbers") << "Line Numbering Options… opens it";
    EXPECT_FALSE(form("on")->boolean()) << "the document numbers no lines yet";
    // Off, the body is greyed: none of it takes input.
    for (const char* id : {"dialog:lnum.start", "dialog:lnum.auto", "dialog:lnum.distance", "dialog:lnum.countBy",
                           "dialog:lnum.restartPage", "dialog:lnum.restartSection", "dialog:lnum.continuous"})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled("dialog:lnum.on"));
    keep_screenshot("line-numbers-off");

    // Escape applies nothing, whatever was changed.
    click("dialog:lnum.on");
    EXPECT_TRUE(form("on")->boolean());
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before);
    EXPECT_FALSE(numbering());

    open_from_ribbon();
    ASSERT_EQ(open_dialog(), "lineNumbers");
    click("dialog:lnum.on");
    EXPECT_TRUE(enabled("dialog:lnum.start")) << "ticking the box wakes the body";
    EXPECT_FALSE(enabled("dialog:lnum.distance")) << "the distance stays greyed while Auto is ticked";
    click("dialog:lnum.continuous");
    EXPECT_EQ(form("restart")->str(), "continuous");
    click("dialog:lnum.restartPage");
    EXPECT_EQ(form("restart")->str(), "restartPage") << "the choices are one set";
    // The old content of the field is cleared before typing, so the value becomes 5 and not a
    // longer number with 5 added to it.
    click("dialog:lnum.countBy", 2);
    key("KeyA", true);
    key("Backspace");
    type("5");
    keep_screenshot("line-numbers");
    key("Enter");  // takes the typed number and confirms
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the numbering is one undo step";
    ASSERT_TRUE(numbering());
    // The 5 is what was typed into countBy, and Page is the last restart choice clicked, which
    // replaced the continuous chosen just before it.
    EXPECT_EQ(*numbering(), (doc::LineNumbers{5, 1, 0, doc::LineNumberRestart::Page}));
    keep_screenshot("line-numbers-applied");

    // It opens again on what the section holds; turning the box off removes the numbering.
    open_from_ribbon();
    EXPECT_TRUE(form("on")->boolean());
    EXPECT_EQ(form("countBy")->u64(), 5u);
    // The dialog opened with the box ticked, so this same click now unticks it.
    click("dialog:lnum.on");
    click_alone("dialog:lnum.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_FALSE(numbering());
    // Applying the numbering was the first step and removing it is the second; the dialog left
    // with Escape added none.
    EXPECT_EQ(undo_depth(), before + 2);
    // Only the removal is undone, so the section returns to its state at before + 1, with 5 and
    // Page intact.
    run("edit.undo");
    EXPECT_EQ(*numbering(), (doc::LineNumbers{5, 1, 0, doc::LineNumberRestart::Page})) << "one undo brings it back";
}

TEST_F(LineNumbersInWindow, TheFormatMenuOpensItAndArabicMirrorsIt)
{
    // The menu bar is clicked next, so the layout is switched and a settled frame drawn first.
    ASSERT_TRUE(dispatch_command(app->state, "ui.layout", json::Value::object({{"value", "menu"}})));
    (void)settle();
    click("menubar:Format");
    // The id of a menu entry ends in its label, so the label goes through tr() like the drawn one.
    click("menu:ui.dialog:" + std::string(tr("Line Numbers\u2026")));
    ASSERT_EQ(open_dialog(), "lineNumbers") << "Format › Line Numbers… opens it";
    click("dialog:lnum.on");
    click("dialog:lnum.auto");
    EXPECT_TRUE(enabled("dialog:lnum.distance")) << "unticking Auto wakes the distance";

    // True when a ends at or before the point where b begins, so touching edges pass and
    // overlapping ones do not. As in enabled(), a missing widget records a failure and gives
    // false.
    const auto left_of = [this](std::string_view a, std::string_view b) {
        const std::optional<WidgetRecord> wa = widget(a), wb = widget(b);
        EXPECT_TRUE(wa && wb) << a << " " << b;
        return wa && wb && wa->rect.max.x <= wb->rect.min.x;
    };
    EXPECT_TRUE(left_of("dialog:lnum.auto", "dialog:lnum.distance")) << "Auto reads first, at the left";
    // The language changes while the dialog is open. The same pair of widgets is then compared
    // with the arguments swapped, which shows that the open dialog is laid out anew.
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    keep_screenshot("line-numbers-ar");
    EXPECT_TRUE(left_of("dialog:lnum.distance", "dialog:lnum.auto")) << "in Arabic Auto reads first, at the right";
    EXPECT_TRUE(left_of("dialog:lnum.cancel", "dialog:lnum.ok")) << "OK reads first, at the right";
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "en"}})));
    (void)settle();
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}
