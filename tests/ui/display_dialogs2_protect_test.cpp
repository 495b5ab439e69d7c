// AutoCorrect's list edited in its dialog and Restrict Editing started and stopped from its pane, in
// the window's own frames.

#include "display_dialogs2_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialogs2_fixtures;

// Two features are driven by clicks and typing in real frames, with the results read back from the
// session. In the AutoCorrect test, list entries and exceptions reach the session options at once,
// while the switches wait in the dialog until OK. The Restrict Editing test takes one document
// through limits, an exception, a password start, a refused and an accepted stop, a lock without a
// password and an unsupported verifier. Each stage builds on the state left by the one before, so
// the steps cannot be freely reordered. Both tests finish in Arabic to check the mirrored layout.
TEST_F(CustomizeInWindow, AutoCorrectEditsTheListAtOnceAndSendsTheSwitchesOnOk)
{
    // A copy, not a reference: the checks after Cancel and OK need the old values while the
    // session's own options change.
    const engine::AutoCorrectPrefs before = app->state.session.options.autocorrect;
    // The launcher: File › Options › Proofing › AutoCorrect Options….
    open_options("proofing");
    click("options:tools.autocorrect");
    ASSERT_EQ(open_dialog(), "autoCorrect");
    // The Options page is closed by hand, so the dialog must stay open without the page that
    // launched it.
    app->state.chrome.options.open = false;
    (void)settle();
    keep_screenshot(settle(), "dialog-autocorrect");
    EXPECT_FALSE(enabled("dialog:ac.add")) << "an empty Replace greys Add";
    EXPECT_FALSE(enabled("dialog:ac.delete"));
    // A new entry: typed, added, found by its start, typed again as Replace.
    click("dialog:ac.from");
    type("teh2");
    click("dialog:ac.to");
    type("the second");
    ASSERT_TRUE(enabled("dialog:ac.add"));
    click("dialog:ac.add");
    EXPECT_EQ(form_member("message"), "");
    EXPECT_EQ(form_member("from"), "");
    // A reference to the live list, so it shows the session's state without the dialog having been
    // confirmed.
    const auto& entries = app->state.session.options.autocorrect.entries;
    ASSERT_FALSE(entries.empty()) << "the list edit reached the session at once";
    click("dialog:ac.from");
    type("teh2");
    ASSERT_TRUE(widget("dialog:ac_list:teh2"));
    click("dialog:ac_list:teh2");
    // Choosing the row fills in the stored replacement. The form then equals an existing entry, so
    // Add has nothing to do while Delete has something to remove.
    EXPECT_EQ(form_member("to"), "the second");
    EXPECT_FALSE(enabled("dialog:ac.add")) << "the same from and to is there already";
    EXPECT_TRUE(enabled("dialog:ac.delete"));
    // Exceptions: shown on request, an abbreviation in capitals found in lower case.
    click("dialog:ac.exceptions");
    EXPECT_EQ(form_member("showExceptions"), "true");
    click("dialog:ac.exception");
    type("ZZAPPROX.");
    click("dialog:ac.exceptionAdd");
    EXPECT_EQ(form_member("message"), "") << form_member("message");
    const auto& exceptions = app->state.session.options.autocorrect.exceptions;
    // The search is exact: ZZAPPROX. must be stored as zzapprox. with its full stop kept.
    EXPECT_NE(std::find(exceptions.begin(), exceptions.end(), "zzapprox."), exceptions.end());
    // A hostile exception is refused with the command's text and kept in the field.
    click("dialog:ac.exception");
    type("two words");
    click("dialog:ac.exceptionAdd");
    EXPECT_NE(form_member("message").find("an exception is one abbreviation"), std::string::npos) << form_member("message");
    // A refused exception stays in the field so that it can be corrected, whereas an accepted list
    // entry empties its field.
    EXPECT_EQ(form_member("exception"), "two words");
    // Switches stay in the form until OK; Cancel drops them but keeps the list edits.
    click("dialog:ac.capDays");
    // Tabs are numbered from 0, and the dashes switch is on the second one. Changing tabs must not
    // lose the capDays change waiting from the first.
    click("dialog:ac.tab1");
    click("dialog:ac.dashes");
    keep_screenshot(settle(), "dialog-autocorrect-autoformat");
    EXPECT_EQ(app->state.session.options.autocorrect.capDays, before.capDays);
    click("dialog:ac.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(app->state.session.options.autocorrect.capDays, before.capDays);
    EXPECT_EQ(app->state.session.options.autocorrect.dashes, before.dashes);
    EXPECT_FALSE(app->state.session.options.autocorrect.entries.empty());
    // Again, with OK: the two switches reach the session together.
    run("ui.dialog", json::Value::object({{"name", "autoCorrect"}}));
    (void)settle();
    // The dialog must start again from the session's values. If the change dropped by Cancel had
    // survived, this click would turn capDays back to its old value and the check against
    // !before.capDays would fail.
    click("dialog:ac.capDays");
    click("dialog:ac.tab1");
    click("dialog:ac.dashes");
    click("dialog:ac.tab2");
    click("dialog:ac.mathFilter");
    // The typed text is one backslash followed by alph, an unfinished name that must already find
    // alpha. The row's id carries no backslash.
    type("\\alph");
    EXPECT_TRUE(widget("dialog:ac_math:alpha").has_value());
    keep_screenshot(settle(), "dialog-autocorrect-math");
    click("dialog:ac.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    // Comparing with the negated old value keeps the test independent of the default setting.
    EXPECT_EQ(app->state.session.options.autocorrect.capDays, !before.capDays);
    EXPECT_EQ(app->state.session.options.autocorrect.dashes, !before.dashes);
    EXPECT_FALSE(app->state.session.modified) << "AutoCorrect settings are no edit of the document";

    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "autoCorrect"}}));
    (void)settle();
    const auto first = widget("dialog:ac.tab0");
    const auto last = widget("dialog:ac.tab2");
    ASSERT_TRUE(first && last);
    // Comparing the left edge of the first tab with the right edge of the last rules out overlap
    // as well as the wrong order.
    EXPECT_GT(first->rect.min.x, last->rect.max.x) << "the tabs read from the right";
    keep_screenshot(settle(), "dialog-autocorrect-arabic");
}

TEST_F(PasswordsInWindow, RestrictEditingStartsAndStopsProtectionFromItsPane)
{
    control("ui.focus");
    type("Hello world");
    // The Everyone exception further down applies to the selection, so there has to be one before
    // the pane is used.
    run("select.all");
    // Taken after the typing, so that only steps made from the pane are counted.
    const std::size_t undo_before = app->state.session.undo_stack.size();
    // The launcher: the Review tab's Restrict Editing opens the pane, not a window.
    click("tab:Review");
    ASSERT_TRUE(widget("review.restrict")) << "the ribbon shows Restrict Editing";
    click("review.restrict");
    EXPECT_TRUE(restrict_pane_open(app->state));
    EXPECT_EQ(open_dialog(), "(none)");
    ASSERT_TRUE(widget("pane:restrict_pane"));
    // Controls inside the pane use the dialog: prefix too, although no dialog is open; only the
    // pane itself and its close button are named with pane:.
    EXPECT_FALSE(enabled("dialog:restrict.start")) << "nothing to enforce yet";
    EXPECT_FALSE(enabled("dialog:restrict_mode")) << "the kind is greyed until editing is limited";
    // Control → effect.
    click("dialog:restrict.limitEditing");
    EXPECT_TRUE(restrict_pane_state(app->state).limit_editing);
    EXPECT_TRUE(enabled("dialog:restrict.start"));
    click("dialog:restrict_mode");
    click("dialog:restrict_mode:trackedChanges");
    EXPECT_EQ(restrict_pane_state(app->state).mode_index, 1u);
    // The box is absent for this kind, not merely greyed, so the test checks that there is no
    // widget.
    EXPECT_FALSE(widget("dialog:restrict.everyone").has_value()) << "tracked changes take no exceptions";
    click("dialog:restrict_mode");
    click("dialog:restrict_mode:comments");
    ASSERT_TRUE(widget("dialog:restrict.everyone"));
    click("dialog:restrict.everyone");
    EXPECT_EQ(engine::permission_ranges(app->state.session.document).size(), 1u) << "the selection is open to everyone";
    // A second baseline separates the exception's undo step from the one that starting protection
    // adds.
    const std::size_t undo_at_start = app->state.session.undo_stack.size();
    EXPECT_EQ(undo_at_start, undo_before + 1) << "the exception is one step";
    click("dialog:restrict.start");
    ASSERT_TRUE(widget("dialog:restrict.password"));
    click("dialog:restrict.password");
    type("Pane-Pw-1");
    click("dialog:restrict.confirm");
    type("Pane-Pw-2");
    click("dialog:restrict.ok");
    EXPECT_EQ(restrict_pane_state(app->state).message, "The passwords don't match.");
    EXPECT_EQ(restrict_pane_state(app->state).confirm, "");
    EXPECT_EQ(restrict_pane_state(app->state).password, "Pane-Pw-1");
    // A mismatch must stop before the document is touched, so protection is still unset here.
    EXPECT_FALSE(app->state.session.document.settings->protection);
    keep_screenshot(settle(), "pane-restrict-mismatch");
    // Only the confirmation is typed again, which works because the first box kept Pane-Pw-1.
    click("dialog:restrict.confirm");
    type("Pane-Pw-1");
    click("dialog:restrict.ok");
    ASSERT_TRUE(app->state.session.document.settings->protection);
    EXPECT_EQ(app->state.session.document.settings->protection.view(), "comments");
    EXPECT_EQ(restrict_pane_state(app->state).password, "") << "the password is wiped after use";
    EXPECT_FALSE(restrict_pane_state(app->state).prompt_open);
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_at_start + 1) << "starting is one undo step";
    EXPECT_TRUE(widget("dialog:restrict.next").has_value()) << "the Everyone region can be edited";
    keep_screenshot(settle(), "pane-restrict-protected");
    // Stopping asks for the password; a wrong one says so.
    click("dialog:restrict.stop");
    ASSERT_TRUE(restrict_pane_state(app->state).prompt_open);
    EXPECT_FALSE(widget("dialog:restrict.confirm").has_value()) << "stopping asks for one password";
    click("dialog:restrict.password");
    type("wrong-one");
    click("dialog:restrict.ok");
    EXPECT_NE(restrict_pane_state(app->state).message.find("the password is incorrect"), std::string::npos)
        << restrict_pane_state(app->state).message;
    EXPECT_TRUE(app->state.session.document.settings->protection);
    // The right password is typed without clearing the field first, so nothing of wrong-one may be
    // left in it.
    click("dialog:restrict.password");
    type("Pane-Pw-1");
    click("dialog:restrict.ok");
    EXPECT_FALSE(app->state.session.document.settings->protection);
    EXPECT_EQ(restrict_pane_state(app->state).message, "");

    // Formatting alone, every style locked, no password: stopping asks for nothing.
    click("dialog:restrict.limitEditing");
    click("dialog:restrict.limitFormatting");
    click("dialog:restrict.settings");
    click("dialog:restrict.none");
    // The parameters are built directly from the pane's state to check them before anything is
    // sent. Locking every style must list as many names as the pane offers, and allowing all of
    // them must give an empty list.
    const json::Value params = restrict_start_params(app->state, restrict_pane_state(app->state));
    EXPECT_EQ(params.get("mode")->str(), "none");
    EXPECT_EQ(params.get("lockedStyles")->as_array()->size(), restrict_style_list(app->state).size());
    click("dialog:restrict.all");
    EXPECT_EQ(restrict_start_params(app->state, restrict_pane_state(app->state)).get("lockedStyles")->to_compact(), "[]");
    click("dialog:restrict.none");
    click("dialog:restrict.start");
    // Both password boxes are left empty, which starts protection without a password.
    click("dialog:restrict.ok");
    ASSERT_TRUE(app->state.session.document.settings->protection);
    // Here "none" is a stored kind of protection, with formatting limited and editing not; it
    // differs from protection being unset, which the ASSERT above rules out.
    EXPECT_EQ(app->state.session.document.settings->protection.view(), "none");
    click("dialog:restrict.stop");
    EXPECT_FALSE(app->state.session.document.settings->protection) << "no password, no prompt";
    EXPECT_EQ(everything_reported().find("Pane-Pw-1"), std::string::npos);

    // A verifier of a kind the program cannot check is refused as such, whatever is typed.
    {
        // The verifier is planted straight into the document settings, past the pane. The inner
        // scope keeps this reference from being used after later frames have run.
        auto& settings = app->state.session.document.settings.make_mut();
        settings.protection = base::OptStr("readOnly");
        // The refusal has to come from the algorithm name alone, so the hash value need not match
        // anything.
        settings.protectHash = {{"w:algorithmName", "MD2"}, {"w:hashValue", "AAAA"}};
    }
    (void)settle();
    click("dialog:restrict.stop");
    ASSERT_TRUE(restrict_pane_state(app->state).prompt_open);
    click("dialog:restrict.password");
    type("anything");
    click("dialog:restrict.ok");
    EXPECT_EQ(restrict_pane_state(app->state).message, "This password type isn't supported.");
    EXPECT_EQ(restrict_pane_state(app->state).password, "") << "the password is wiped after use";
    // A verifier that cannot be checked must not count as a match, so the document stays
    // protected.
    EXPECT_TRUE(app->state.session.document.settings->protection);
    // Protection is cleared by hand, because the pane has just refused to stop it.
    app->state.session.document.settings.make_mut().protection.reset();
    (void)settle();

    run("ui.language", json::Value::object({{"value", "ar"}}));
    (void)settle();
    const auto pane = widget("pane:restrict_pane");
    ASSERT_TRUE(pane);
    // With the right edge below 700 the pane cannot be standing at the right side of a wider
    // window.
    EXPECT_LT(pane->rect.max.x, 700) << "the pane stands at the left in Arabic";
    keep_screenshot(settle(), "pane-restrict-arabic");
    click("pane:restrict_pane.close");
    EXPECT_FALSE(restrict_pane_open(app->state));
}

}
}
