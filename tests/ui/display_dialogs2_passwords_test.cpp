// The password dialogs in the window's own frames: wrong passwords refused each time and never shown,
// reported or logged; the prompt as a hosted dialog; Encrypt with Password and the recovery question.

#include "display_dialogs2_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace dialogs2_fixtures;

// The tests drive the password dialogs with typed text, keys and clicks on named widgets, then
// check both the dialog state and the session behind it. For the prompt tests a separate engine
// session first saves an encrypted file, and open_document_or_ask then leaves a waiting
// password_prompt in the app state instead of an opened document. settle() follows a state change
// made from outside, so that the interface has caught up before the next input or check. Tests
// that type a password end by searching everything_reported() for it, which is why the passwords
// are distinctive strings.
TEST_F(PasswordsInWindow, WrongPasswordsAreRefusedEachTimeAndNoneIsShownReportedOrLogged)
{
    ASSERT_TRUE(logs) << "another logger was installed first";
    const std::string locked = (settings / "locked.docx").string();
    {
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "Locked words"}})));
        // The inner scope ends this session before the window opens the file, so the password can
        // reach the window only by being typed.
        ASSERT_TRUE(engine::execute(session, "file.save", json::Value::object({{"path", locked}, {"password", "Right-Pw-7"}})));
    }
    const auto asked = open_document_or_ask(app->state, json::Value::object({{"path", locked}}));
    ASSERT_TRUE(asked);
    ASSERT_TRUE(app->state.password_prompt);
    (void)settle();
    // The prompt names the file without its folder, although the open was given the full path.
    EXPECT_EQ(app->state.password_prompt->name, "locked.docx");
    // Three wrong tries: each is refused with the same hint, empties the field and leaves the
    // prompt open for the next one; nothing locks the document.
    for (std::string_view wrong : {"guess-One-1", "guess-Two-2", "right-pw-7"}) {
        // No click comes before the typing, so each round also proves that the field has the focus
        // again after a refusal. The last try, right-pw-7, differs from the real Right-Pw-7 only
        // in case, so a comparison that ignored case would fail the test.
        type(wrong);
        // This has to be an ASSERT: if the text never arrived, Enter would act on an empty field
        // and the refusal checks below would say nothing about wrong passwords.
        ASSERT_STREQ(app->state.password_prompt->typed.data(), std::string(wrong).c_str()) << "the field has the keyboard";
        keep_screenshot(settle(), "dialog-password-typed");
        key("Enter");
        ASSERT_TRUE(app->state.password_prompt) << wrong;
        EXPECT_EQ(app->state.password_prompt->message, kWrongPasswordText) << wrong;
        EXPECT_EQ(app->state.password_prompt->typed[0], '\0') << "the field is emptied after " << wrong;
        // The window may have one tab from the start; a second one would mean that a refused file
        // was opened anyway.
        EXPECT_EQ(app->state.workspace.tab_order.size() <= 1, true);
    }
    keep_screenshot(settle(), "dialog-password-wrong");
    // OK with nothing typed does nothing.
    click("password.ok");
    EXPECT_TRUE(app->state.password_prompt);
    // The right password must still work after three refusals. It is confirmed with the button
    // here, while the loop used Enter, so both ways are covered.
    type("Right-Pw-7");
    click("password.ok");
    EXPECT_FALSE(app->state.password_prompt);
    // The text is read from the window's own session, so a match shows that the file was decrypted
    // and opened there and not merely that the prompt closed.
    auto text = engine::execute(app->state.session, "document.text", json::Value::object());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->get("text")->str(), "Locked words");
    // Collected only after the successful open, so the search covers the accepted password as well
    // as the refused ones.
    const std::string reported = everything_reported();
    for (std::string_view secret : {"guess-One-1", "guess-Two-2", "right-pw-7", "Right-Pw-7"})
        EXPECT_EQ(reported.find(secret), std::string::npos) << secret << " reached a report, a log or a file";
}

TEST_F(PasswordsInWindow, TheWrongPasswordHintIsTranslatedAndOtherFailuresKeepTheTypedText)
{
    const std::string locked = (settings / "locked.docx").string();
    {
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "file.save", json::Value::object({{"path", locked}, {"password", "pw"}})));
    }
    run("ui.language", json::Value::object({{"value", "ar"}}));
    ASSERT_TRUE(open_document_or_ask(app->state, json::Value::object({{"path", locked}})));
    (void)settle();
    type("nope");
    key("Enter");
    ASSERT_TRUE(app->state.password_prompt);
    EXPECT_EQ(app->state.password_prompt->message, std::string(tr(kWrongPasswordText)));
    // Without this check the line above would also pass if tr() simply returned the English text.
    EXPECT_NE(app->state.password_prompt->message, kWrongPasswordText) << "the hint is in Arabic";
    keep_screenshot(settle(), "dialog-password-arabic");
    // The file goes away: the next try says why and keeps what was typed.
    std::filesystem::remove(locked);
    type("pw");
    key("Enter");
    ASSERT_TRUE(app->state.password_prompt);
    EXPECT_NE(app->state.password_prompt->message.find("locked.docx"), std::string::npos)
        << app->state.password_prompt->message;
    // The password was right and only the file was missing, so the field is kept, unlike after a
    // wrong password.
    EXPECT_STREQ(app->state.password_prompt->typed.data(), "pw");
    key("Escape");
    EXPECT_FALSE(app->state.password_prompt) << "Escape cancels";
}

// The prompt is the dialog host's window: it holds the dialog slot, centred in the window, and when
// another dialog takes the slot (or its title bar closes it) the open is given up and the typed
// password wiped, never left waiting behind a window that is gone.
TEST_F(PasswordsInWindow, ThePromptIsAHostedDialogAndGivingItUpCancelsTheOpen)
{
    const std::string locked = (settings / "locked.docx").string();
    {
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "file.save", json::Value::object({{"path", locked}, {"password", "pw"}})));
    }
    // Counted before the open, because the check at the end is that the number is unchanged, not
    // that it is zero.
    const std::size_t tabs_before = app->state.workspace.tab_order.size();
    ASSERT_TRUE(open_document_or_ask(app->state, json::Value::object({{"path", locked}})));
    (void)settle();
    // Two pieces of state must exist together: the dialog slot, which shows the window, and
    // password_prompt, which holds the waiting open and the typed text.
    ASSERT_TRUE(app->state.dialog && app->state.password_prompt);
    EXPECT_EQ(app->state.dialog->kind, kPasswordDialog);
    const auto field = widget("password.field");
    ASSERT_TRUE(field);
    const float middle = static_cast<float>(settle().width) / 2;
    EXPECT_LT(field->rect.min.x, middle);
    // The 200 units of slack allow for a field that is off centre inside its dialog. In a window
    // 1280 wide the middle is 640, so the field must begin left of 640 and end right of 440.
    EXPECT_GT(field->rect.max.x + 200, middle) << "the host centres the prompt";
    type("typed-so-far");
    ASSERT_STREQ(app->state.password_prompt->typed.data(), "typed-so-far");

    // Overwriting the slot directly runs no Cancel or Escape path, so the prompt has to notice by
    // itself, in the following frames, that it has lost its place.
    app->state.dialog = Dialog{"wordCount"};
    (void)settle();
    EXPECT_FALSE(app->state.password_prompt) << "the open is given up";
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, "wordCount");
    EXPECT_EQ(app->state.workspace.tab_order.size(), tabs_before) << "nothing opened";
    EXPECT_EQ(everything_reported().find("typed-so-far"), std::string::npos);
}

TEST_F(PasswordsInWindow, EncryptWithPasswordChecksTheConfirmationAndSetsOrRemovesThePassword)
{
    const std::size_t undo_before = app->state.session.undo_stack.size();
    // By the command that needs it, as the File tab's Protect Document runs it.
    run("ui.dialog", json::Value::object({{"name", "encryptPassword"}}));
    ASSERT_EQ(open_dialog(), "encryptPassword");
    (void)settle();
    type("Alpha-9");
    click("dialog:encrypt.confirmation");
    // The confirmation has eight characters against seven, so this fails if either box is trimmed
    // before the comparison.
    type("Alpha-9 ");
    click("dialog:encrypt.ok");
    ASSERT_EQ(open_dialog(), "encryptPassword") << "a trailing space is another password";
    EXPECT_EQ(form_member("message"), "The passwords don't match.");
    EXPECT_EQ(app->state.dialog->memory.get("confirmation")->str(), "");
    // Only the confirmation is emptied, so the user retypes one box. Both passwords are read from
    // the dialog's memory, apart from the form, and the JSON check below depends on that
    // separation.
    EXPECT_EQ(app->state.dialog->memory.get("password")->str(), "Alpha-9");
    EXPECT_EQ(dialog_to_json_text().find("Alpha"), std::string::npos) << "the form never carries the password";
    keep_screenshot(settle(), "dialog-encrypt-mismatch");
    click("dialog:encrypt.confirmation");
    type("Alpha-9");
    click("dialog:encrypt.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(app->state.status_notice.value_or(""), "The document will be saved with a password. Save it to protect it.");
    const std::string saved = (settings / "secret.docx").string();
    // No password is passed to the save, so the encryption can come only from what the dialog left
    // in the session.
    run("file.save", json::Value::object({{"path", saved}}));
    // A fresh session cannot fall back on a password that the window's session still holds.
    engine::Session reader = engine::session_new(doc::new_document());
    auto refused = engine::execute(reader, "file.open", json::Value::object({{"path", saved}}));
    EXPECT_FALSE(refused) << "the saved file needs the password";
    EXPECT_TRUE(engine::execute(reader, "file.open", json::Value::object({{"path", saved}, {"password", "Alpha-9"}})));
    // Two empty boxes remove it; Cancel changes nothing.
    run("ui.dialog", json::Value::object({{"name", "encryptPassword"}}));
    (void)settle();
    click("dialog:encrypt.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    run("ui.dialog", json::Value::object({{"name", "encryptPassword"}}));
    (void)settle();
    // Nothing was typed since the dialog opened, so OK sends two empty boxes. This also needs the
    // dialog to open blank and not filled with the current password.
    click("dialog:encrypt.ok");
    EXPECT_EQ(app->state.status_notice.value_or(""), "The password is removed. Save the document to keep the change.");
    run("file.save", json::Value::object({{"path", saved}}));
    engine::Session again = engine::session_new(doc::new_document());
    EXPECT_TRUE(engine::execute(again, "file.open", json::Value::object({{"path", saved}})));
    // The count spans both setting and removing the password, so neither may add an undo step.
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before) << "the password is no edit of the document";
    EXPECT_EQ(everything_reported().find("Alpha-9"), std::string::npos);
}

TEST_F(PasswordsInWindow, TheRecoveryQuestionAnswersThroughItsCommand)
{
    // The question is raised by queueing a request in the session, not by opening the dialog
    // directly; the frames run by settle() pick it up.
    app->state.session.interface_requests.push_back(
        json::Value::object({{"open", "discardRecovery"}, {"id", "no-such-copy"}, {"name", "Report.docx"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "discardRecovery");
    EXPECT_EQ(form_member("name"), "Report.docx");
    keep_screenshot(settle(), "dialog-discard-recovery");
    // Escape is Cancel: the copy stays and the question closes.
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    app->state.session.interface_requests.push_back(
        json::Value::object({{"open", "discardRecovery"}, {"id", ""}, {"name", "Report.docx"}}));
    (void)settle();
    // The empty id is what makes the discard command fail.
    click("dialog:recovery.discard");
    EXPECT_EQ(open_dialog(), "discardRecovery") << "a refused discard keeps the question open";
    EXPECT_FALSE(app->state.status_notice.value_or("").empty());
}

}
}
