// The customisation and password dialogs in the window's own frames, driven through the control
// channel with a settings folder that a restart keeps: the ribbon arranged in Customize Ribbon (a
// new tab with a group of three commands, a hidden tab, a rename) and a key added in Customize
// Keyboard are in the settings file in their saved forms, come back after a restart, work there,
// and go out to a file and back in; a protected document's password is asked for, refused when
// wrong as often as it is wrong, and never shown, reported or logged; Encrypt with Password and the
// recovery question send their commands. Screenshots are kept in the test output.

#include "chrome_window_fixtures.h"

#include "base/log.h"
#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/protection.h"
#include "engine/options.h"
#include "ui/frame/app_state.h"
#include "ui/dialogs/protect/restrict_pane.h"
#include "ui/frame/open_prompt.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

class CustomizeInWindow : public ChromeWindow {
protected:
    // The ribbon's buttons open these dialogs and show what they change: the classic layout has the ribbon.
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
    std::string message() const
    {
        const json::Value* m = app->state.dialog ? app->state.dialog->memory.get("message") : nullptr;
        return m && m->is_string() ? std::string(m->str()) : std::string();
    }
    std::string kept(std::string_view key) const
    {
        const json::Value* v = app->state.ui.kept.get(key);
        return v ? v->to_compact() : std::string("(none)");
    }
    bool enabled(std::string_view id) const
    {
        const auto w = widget(id);
        EXPECT_TRUE(w) << id;
        return w && w->enabled;
    }
    void chord(std::string_view key, bool ctrl, bool alt, bool shift)
    {
        control("ui.key", json::Value::object({{"key", std::string(key)}, {"ctrl", ctrl}, {"alt", alt}, {"shift", shift}}));
        (void)settle();
    }
    // The field's text replaced by `text`.
    void retype(std::string_view field, std::string_view text)
    {
        click(field);
        control("ui.key", json::Value::object({{"key", "KeyA"}, {"ctrl", true}}));
        key("Backspace");
        type(text);
    }
    // The first `count` commands the list shows now, in its order.
    std::vector<std::string> listed(std::string_view list, std::size_t count) const
    {
        std::vector<std::string> ids;
        const std::string prefix = "dialog:" + std::string(list) + ":";
        for (const WidgetRecord& w : app->state.widgets) {
            if (w.id.rfind(prefix, 0) == 0 && ids.size() < count)
                ids.push_back(w.id.substr(prefix.size()));
        }
        return ids;
    }
    // Turns the wheel over the list until the row shows; false when it never does.
    bool scroll_to(std::string_view list, std::string_view key)
    {
        const std::string row = "dialog:" + std::string(list) + ":" + std::string(key);
        for (int turn = 0; turn < 60 && !widget(row); ++turn) {
            const auto first = listed(list, 1);
            if (first.empty())
                return false;
            const auto w = widget("dialog:" + std::string(list) + ":" + first[0]);
            control("ui.wheel", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                     {"y", w->rect.max.y + 4},
                                                     {"dy", -1},
                                                     {"unit", "line"}}));
            (void)settle();
        }
        return widget(row).has_value();
    }
    std::string dialog_to_json_text() const
    {
        return app->state.dialog ? app->state.dialog->form.to_compact() : std::string();
    }
    std::string settings_file() const
    {
        std::ifstream in(settings / "ui.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(CustomizeInWindow, RibbonAndKeysCustomisedInTheDialogsSurviveARestartAndAFile)
{
    const std::size_t undo_before = app->state.session.undo_stack.size();
    // The launcher: File › Options › Advanced › Customize….
    open_options("advanced");
    click("options:tools.customizeRibbon");
    ASSERT_EQ(open_dialog(), "customizeRibbon");
    app->state.chrome.options.open = false;
    (void)settle();
    keep_screenshot(settle(), "dialog-customize-ribbon-fresh");
    // A fresh profile: built-in tabs only, nothing to reset, nothing to add to.
    EXPECT_FALSE(enabled("dialog:rb.reset"));
    EXPECT_FALSE(enabled("dialog:rb.add")) << "a built-in tab takes no command";
    EXPECT_FALSE(enabled("dialog:rb.remove"));
    EXPECT_FALSE(enabled("dialog:rb.rename"));
    EXPECT_TRUE(widget("dialog:rb_tree.check:Insert")->checked);

    // Control → effect, each through one request to the customisation command.
    click("dialog:rb.newTab");
    EXPECT_EQ(form_member("selected"), R"({"group":"New Group","tab":"New Tab"})");
    click("dialog:rb_categories:Home");
    EXPECT_EQ(form_member("category"), "Home");
    const std::vector<std::string> three = listed("rb_commands", 3);
    ASSERT_EQ(three.size(), 3u);
    for (const std::string& id : three) {
        click("dialog:rb_commands:" + id);
        EXPECT_EQ(form_member("command"), id);
        ASSERT_TRUE(enabled("dialog:rb.add"));
        click("dialog:rb.add");
        EXPECT_EQ(message(), "");
    }
    EXPECT_EQ(form_member("selected"), json::Value::object({{"tab", "New Tab"}, {"group", "New Group"}, {"command", three[2]}}).to_compact());
    click("dialog:rb_tree.check:Insert");
    EXPECT_FALSE(widget("dialog:rb_tree.check:Insert")->checked);
    EXPECT_FALSE(widget("tab:Insert").has_value()) << "the ribbon hides the tab at once";
    // Hostile and refused names keep the dialog open with the customisation's own text.
    click("dialog:rb_tree:New Tab");
    ASSERT_TRUE(enabled("dialog:rb.rename"));
    click("dialog:rb.rename");
    retype("dialog:rb.renameField", "   ");
    click("dialog:rb.renameOk");
    EXPECT_NE(message().find("the new name is empty"), std::string::npos) << message();
    EXPECT_EQ(form_member("renaming"), "null");
    click("dialog:rb.rename");
    retype("dialog:rb.renameField", "My Tools");
    key("Enter");
    EXPECT_EQ(message(), "");
    EXPECT_EQ(form_member("selected"), R"({"tab":"My Tools"})");
    EXPECT_TRUE(widget("tab:My Tools").has_value());
    EXPECT_TRUE(enabled("dialog:rb.reset"));
    keep_screenshot(settle(), "dialog-customize-ribbon-built");

    // The toolbar page: add the first chosen command, move it up.
    click("dialog:rb.page.quickAccess");
    EXPECT_EQ(form_member("page"), "quickAccess");
    click("dialog:rb_commands:" + three[0]);
    click("dialog:qat.add");
    EXPECT_EQ(form_member("qatSelected"), three[0]);
    EXPECT_FALSE(enabled("dialog:qat.add")) << "a command on the toolbar cannot be added twice";
    click("dialog:qat.up");
    keep_screenshot(settle(), "dialog-customize-qat");
    click("dialog:rb.close");
    EXPECT_EQ(open_dialog(), "(none)");

    // Customize Keyboard, by name: Bold gets Ctrl+Alt+Shift+K.
    run("ui.dialog", json::Value::object({{"name", "customizeKeyboard"}}));
    ASSERT_EQ(open_dialog(), "customizeKeyboard");
    (void)settle();
    click("dialog:kb_categories:Home");
    EXPECT_EQ(form_member("category"), "Home");
    ASSERT_TRUE(scroll_to("kb_commands", "format.bold"));
    click("dialog:kb_commands:format.bold");
    EXPECT_FALSE(enabled("dialog:kb.assign")) << "nothing captured yet";
    EXPECT_FALSE(enabled("dialog:kb.reset")) << "no custom key yet";
    chord("KeyA", false, false, false);
    EXPECT_EQ(form_member("pressed"), "") << "a plain letter is no shortcut";
    chord("KeyB", true, false, false);
    EXPECT_EQ(form_member("pressed"), "Mod+B");
    EXPECT_FALSE(enabled("dialog:kb.assign")) << "Ctrl+B already runs Bold";
    chord("KeyK", true, true, true);
    EXPECT_EQ(form_member("pressed"), "Mod+Alt+Shift+K");
    EXPECT_TRUE(widget("dialog:kb.status").has_value());
    keep_screenshot(settle(), "dialog-customize-keyboard-captured");
    click("dialog:kb.assign");
    EXPECT_EQ(form_member("current"), "Mod+Alt+Shift+K");
    EXPECT_EQ(form_member("pressed"), "");
    EXPECT_TRUE(enabled("dialog:kb.reset"));
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)") << "Escape in the capture field closes the dialog";

    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before) << "customising takes no undo step";
    EXPECT_FALSE(app->state.session.modified);
    const std::string ribbon = kept("ribbon");
    const std::string keyboard = kept("keyboard");
    EXPECT_NE(ribbon.find(R"("name":"My Tools")"), std::string::npos) << ribbon;
    EXPECT_NE(ribbon.find(R"("hidden":true,"name":"Insert")"), std::string::npos) << ribbon;
    EXPECT_EQ(keyboard, R"({"assigned":{"Mod+Alt+Shift+K":"format.bold"},"removed":[]})");

    restart();
    EXPECT_EQ(kept("ribbon"), ribbon);
    EXPECT_EQ(kept("keyboard"), keyboard);
    const std::string file = settings_file();
    EXPECT_NE(file.find("\"keyboard\""), std::string::npos);
    EXPECT_NE(file.find("My Tools"), std::string::npos);
    EXPECT_TRUE(widget("tab:My Tools").has_value());
    EXPECT_FALSE(widget("tab:Insert").has_value());
    // The key works in the document after the restart.
    control("ui.focus");
    type("Hello");
    run("select.all");
    chord("KeyK", true, true, true);
    auto format = engine::execute(app->state.session, "format.state", json::Value::object());
    ASSERT_TRUE(format);
    EXPECT_EQ(format->get("bold")->to_compact(), "true");

    // Export through the dialog's file row, reset everything, import it back.
    const std::string exported = (settings / "my-customisation.json").string();
    run("ui.dialog", json::Value::object({{"name", "customizeRibbon"}}));
    (void)settle();
    retype("dialog:rb.file", exported);
    click("dialog:rb.export");
    EXPECT_EQ(message(), "");
    ASSERT_TRUE(fs::exists(exported));
    click("dialog:rb.reset");
    keep_screenshot(settle(), "dialog-customize-ribbon-reset-question");
    click("dialog:rb.resetYes");
    EXPECT_EQ(form_member("selected"), R"({"tab":"Home"})");
    EXPECT_TRUE(widget("tab:Insert").has_value());
    EXPECT_FALSE(widget("tab:My Tools").has_value());
    run("tools.customizeKeyboard", json::Value::object({{"reset", true}}));
    EXPECT_EQ(kept("keyboard"), R"({"assigned":{},"removed":[]})");
    retype("dialog:rb.file", (settings / "nowhere.json").string());
    click("dialog:rb.import");
    EXPECT_NE(message().find("nowhere.json"), std::string::npos) << message();
    retype("dialog:rb.file", exported);
    click("dialog:rb.import");
    EXPECT_EQ(message(), "");
    EXPECT_EQ(kept("ribbon").find(R"("qat")") != std::string::npos, true);
    EXPECT_NE(kept("ribbon").find("My Tools"), std::string::npos);
    EXPECT_EQ(kept("keyboard"), keyboard);
    EXPECT_TRUE(widget("tab:My Tools").has_value());
}

TEST_F(CustomizeInWindow, ArabicInterfaceMirrorsBothDialogs)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "customizeRibbon"}}));
    (void)settle();
    ASSERT_EQ(open_dialog(), "customizeRibbon");
    keep_screenshot(settle(), "dialog-customize-ribbon-arabic");
    const auto chooser = widget("dialog:rb_categories:Home");
    const auto tree = widget("dialog:rb_tree:Home");
    ASSERT_TRUE(chooser.has_value());
    ASSERT_TRUE(tree.has_value());
    EXPECT_GT(chooser->rect.min.x, tree->rect.max.x) << "the command chooser stands at the right";
    const auto add = widget("dialog:rb.add");
    ASSERT_TRUE(add);
    EXPECT_GT(add->rect.min.x, tree->rect.max.x) << "the transfer buttons sit between chooser and tree";
    keep_screenshot(settle(), "dialog-customize-ribbon-arabic");
    click("dialog:rb.close");
    run("ui.dialog", json::Value::object({{"name", "customizeKeyboard"}}));
    (void)settle();
    const auto categories = widget("dialog:kb_categories:Home");
    const auto capture = widget("dialog:kb.capture");
    ASSERT_TRUE(categories && capture);
    const auto commands = listed("kb_commands", 1);
    ASSERT_FALSE(commands.empty());
    EXPECT_GT(categories->rect.min.x, widget("dialog:kb_commands:" + commands[0])->rect.max.x)
        << "the categories stand at the right of the commands";
    keep_screenshot(settle(), "dialog-customize-keyboard-arabic");
}

// Every line the program logs, at every level, for the password tests to search.
class LogCapture final : public base::log::Logger {
public:
    [[nodiscard]] bool enabled(base::log::Level, std::string_view) const override { return true; }
    void write(base::log::Level, std::string_view target, std::string_view message) override
    {
        const std::lock_guard lock(m_mutex);
        m_text += std::string(target) + ": " + std::string(message) + "\n";
    }
    std::string text() const
    {
        const std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

class PasswordsInWindow : public CustomizeInWindow {
protected:
    void SetUp() override
    {
        CustomizeInWindow::SetUp();
        static const std::shared_ptr<LogCapture> capture = std::make_shared<LogCapture>();
        static const bool installed = base::log::install_logger(capture);
        logs = installed ? capture : nullptr;
    }
    std::string everything_reported()
    {
        return control_state_snapshot(app->state).to_compact() + "\n" + (logs ? logs->text() : std::string()) + "\n" +
               settings_file() + "\n" + ui_state_text(ui_settings_snapshot(app->state));
    }
    std::shared_ptr<LogCapture> logs;
};

TEST_F(PasswordsInWindow, WrongPasswordsAreRefusedEachTimeAndNoneIsShownReportedOrLogged)
{
    ASSERT_TRUE(logs) << "another logger was installed first";
    const std::string locked = (settings / "locked.docx").string();
    {
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "Locked words"}})));
        ASSERT_TRUE(engine::execute(session, "file.save", json::Value::object({{"path", locked}, {"password", "Right-Pw-7"}})));
    }
    const auto asked = open_document_or_ask(app->state, json::Value::object({{"path", locked}}));
    ASSERT_TRUE(asked);
    ASSERT_TRUE(app->state.password_prompt);
    (void)settle();
    EXPECT_EQ(app->state.password_prompt->name, "locked.docx");
    // Three wrong tries: each is refused with the same hint, empties the field and leaves the
    // prompt open for the next one; nothing locks the document.
    for (std::string_view wrong : {"guess-One-1", "guess-Two-2", "right-pw-7"}) {
        type(wrong);
        ASSERT_STREQ(app->state.password_prompt->typed.data(), std::string(wrong).c_str()) << "the field has the keyboard";
        keep_screenshot(settle(), "dialog-password-typed");
        key("Enter");
        ASSERT_TRUE(app->state.password_prompt) << wrong;
        EXPECT_EQ(app->state.password_prompt->message, kWrongPasswordText) << wrong;
        EXPECT_EQ(app->state.password_prompt->typed[0], '\0') << "the field is emptied after " << wrong;
        EXPECT_EQ(app->state.workspace.tab_order.size() <= 1, true);
    }
    keep_screenshot(settle(), "dialog-password-wrong");
    // OK with nothing typed does nothing.
    click("password.ok");
    EXPECT_TRUE(app->state.password_prompt);
    type("Right-Pw-7");
    click("password.ok");
    EXPECT_FALSE(app->state.password_prompt);
    auto text = engine::execute(app->state.session, "document.text", json::Value::object());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->get("text")->str(), "Locked words");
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
    EXPECT_NE(app->state.password_prompt->message, kWrongPasswordText) << "the hint is in Arabic";
    keep_screenshot(settle(), "dialog-password-arabic");
    // The file goes away: the next try says why and keeps what was typed.
    std::filesystem::remove(locked);
    type("pw");
    key("Enter");
    ASSERT_TRUE(app->state.password_prompt);
    EXPECT_NE(app->state.password_prompt->message.find("locked.docx"), std::string::npos)
        << app->state.password_prompt->message;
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
    const std::size_t tabs_before = app->state.workspace.tab_order.size();
    ASSERT_TRUE(open_document_or_ask(app->state, json::Value::object({{"path", locked}})));
    (void)settle();
    ASSERT_TRUE(app->state.dialog && app->state.password_prompt);
    EXPECT_EQ(app->state.dialog->kind, kPasswordDialog);
    const auto field = widget("password.field");
    ASSERT_TRUE(field);
    const float middle = static_cast<float>(settle().width) / 2;
    EXPECT_LT(field->rect.min.x, middle);
    EXPECT_GT(field->rect.max.x + 200, middle) << "the host centres the prompt";
    type("typed-so-far");
    ASSERT_STREQ(app->state.password_prompt->typed.data(), "typed-so-far");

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
    type("Alpha-9 ");
    click("dialog:encrypt.ok");
    ASSERT_EQ(open_dialog(), "encryptPassword") << "a trailing space is another password";
    EXPECT_EQ(form_member("message"), "The passwords don't match.");
    EXPECT_EQ(app->state.dialog->memory.get("confirmation")->str(), "");
    EXPECT_EQ(app->state.dialog->memory.get("password")->str(), "Alpha-9");
    EXPECT_EQ(dialog_to_json_text().find("Alpha"), std::string::npos) << "the form never carries the password";
    keep_screenshot(settle(), "dialog-encrypt-mismatch");
    click("dialog:encrypt.confirmation");
    type("Alpha-9");
    click("dialog:encrypt.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(app->state.status_notice.value_or(""), "The document will be saved with a password. Save it to protect it.");
    const std::string saved = (settings / "secret.docx").string();
    run("file.save", json::Value::object({{"path", saved}}));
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
    click("dialog:encrypt.ok");
    EXPECT_EQ(app->state.status_notice.value_or(""), "The password is removed. Save the document to keep the change.");
    run("file.save", json::Value::object({{"path", saved}}));
    engine::Session again = engine::session_new(doc::new_document());
    EXPECT_TRUE(engine::execute(again, "file.open", json::Value::object({{"path", saved}})));
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before) << "the password is no edit of the document";
    EXPECT_EQ(everything_reported().find("Alpha-9"), std::string::npos);
}

TEST_F(PasswordsInWindow, TheRecoveryQuestionAnswersThroughItsCommand)
{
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
    click("dialog:recovery.discard");
    EXPECT_EQ(open_dialog(), "discardRecovery") << "a refused discard keeps the question open";
    EXPECT_FALSE(app->state.status_notice.value_or("").empty());
}

TEST_F(CustomizeInWindow, AutoCorrectEditsTheListAtOnceAndSendsTheSwitchesOnOk)
{
    const engine::AutoCorrectPrefs before = app->state.session.options.autocorrect;
    // The launcher: File › Options › Proofing › AutoCorrect Options….
    open_options("proofing");
    click("options:tools.autocorrect");
    ASSERT_EQ(open_dialog(), "autoCorrect");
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
    const auto& entries = app->state.session.options.autocorrect.entries;
    ASSERT_FALSE(entries.empty()) << "the list edit reached the session at once";
    click("dialog:ac.from");
    type("teh2");
    ASSERT_TRUE(widget("dialog:ac_list:teh2"));
    click("dialog:ac_list:teh2");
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
    EXPECT_NE(std::find(exceptions.begin(), exceptions.end(), "zzapprox."), exceptions.end());
    // A hostile exception is refused with the command's text and kept in the field.
    click("dialog:ac.exception");
    type("two words");
    click("dialog:ac.exceptionAdd");
    EXPECT_NE(form_member("message").find("an exception is one abbreviation"), std::string::npos) << form_member("message");
    EXPECT_EQ(form_member("exception"), "two words");
    // Switches stay in the form until OK; Cancel drops them but keeps the list edits.
    click("dialog:ac.capDays");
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
    click("dialog:ac.capDays");
    click("dialog:ac.tab1");
    click("dialog:ac.dashes");
    click("dialog:ac.tab2");
    click("dialog:ac.mathFilter");
    type("\\alph");
    EXPECT_TRUE(widget("dialog:ac_math:alpha").has_value());
    keep_screenshot(settle(), "dialog-autocorrect-math");
    click("dialog:ac.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(app->state.session.options.autocorrect.capDays, !before.capDays);
    EXPECT_EQ(app->state.session.options.autocorrect.dashes, !before.dashes);
    EXPECT_FALSE(app->state.session.modified) << "AutoCorrect settings are no edit of the document";

    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("ui.dialog", json::Value::object({{"name", "autoCorrect"}}));
    (void)settle();
    const auto first = widget("dialog:ac.tab0");
    const auto last = widget("dialog:ac.tab2");
    ASSERT_TRUE(first && last);
    EXPECT_GT(first->rect.min.x, last->rect.max.x) << "the tabs read from the right";
    keep_screenshot(settle(), "dialog-autocorrect-arabic");
}

TEST_F(PasswordsInWindow, RestrictEditingStartsAndStopsProtectionFromItsPane)
{
    control("ui.focus");
    type("Hello world");
    run("select.all");
    const std::size_t undo_before = app->state.session.undo_stack.size();
    // The launcher: the Review tab's Restrict Editing opens the pane, not a window.
    click("tab:Review");
    ASSERT_TRUE(widget("review.restrict")) << "the ribbon shows Restrict Editing";
    click("review.restrict");
    EXPECT_TRUE(restrict_pane_open(app->state));
    EXPECT_EQ(open_dialog(), "(none)");
    ASSERT_TRUE(widget("pane:restrict_pane"));
    EXPECT_FALSE(enabled("dialog:restrict.start")) << "nothing to enforce yet";
    EXPECT_FALSE(enabled("dialog:restrict_mode")) << "the kind is greyed until editing is limited";
    // Control → effect.
    click("dialog:restrict.limitEditing");
    EXPECT_TRUE(restrict_pane_state(app->state).limit_editing);
    EXPECT_TRUE(enabled("dialog:restrict.start"));
    click("dialog:restrict_mode");
    click("dialog:restrict_mode:trackedChanges");
    EXPECT_EQ(restrict_pane_state(app->state).mode_index, 1u);
    EXPECT_FALSE(widget("dialog:restrict.everyone").has_value()) << "tracked changes take no exceptions";
    click("dialog:restrict_mode");
    click("dialog:restrict_mode:comments");
    ASSERT_TRUE(widget("dialog:restrict.everyone"));
    click("dialog:restrict.everyone");
    EXPECT_EQ(engine::permission_ranges(app->state.session.document).size(), 1u) << "the selection is open to everyone";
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
    EXPECT_FALSE(app->state.session.document.settings->protection);
    keep_screenshot(settle(), "pane-restrict-mismatch");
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
    const json::Value params = restrict_start_params(app->state, restrict_pane_state(app->state));
    EXPECT_EQ(params.get("mode")->str(), "none");
    EXPECT_EQ(params.get("lockedStyles")->as_array()->size(), restrict_style_list(app->state).size());
    click("dialog:restrict.all");
    EXPECT_EQ(restrict_start_params(app->state, restrict_pane_state(app->state)).get("lockedStyles")->to_compact(), "[]");
    click("dialog:restrict.none");
    click("dialog:restrict.start");
    click("dialog:restrict.ok");
    ASSERT_TRUE(app->state.session.document.settings->protection);
    EXPECT_EQ(app->state.session.document.settings->protection.view(), "none");
    click("dialog:restrict.stop");
    EXPECT_FALSE(app->state.session.document.settings->protection) << "no password, no prompt";
    EXPECT_EQ(everything_reported().find("Pane-Pw-1"), std::string::npos);

    // A verifier of a kind the program cannot check is refused as such, whatever is typed.
    {
        auto& settings = app->state.session.document.settings.make_mut();
        settings.protection = base::OptStr("readOnly");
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
    EXPECT_TRUE(app->state.session.document.settings->protection);
    app->state.session.document.settings.make_mut().protection.reset();
    (void)settle();

    run("ui.language", json::Value::object({{"value", "ar"}}));
    (void)settle();
    const auto pane = widget("pane:restrict_pane");
    ASSERT_TRUE(pane);
    EXPECT_LT(pane->rect.max.x, 700) << "the pane stands at the left in Arabic";
    keep_screenshot(settle(), "pane-restrict-arabic");
    click("pane:restrict_pane.close");
    EXPECT_FALSE(restrict_pane_open(app->state));
}

TEST_F(CustomizeInWindow, ZoomAndCustomWatermarkEndInOneCommand)
{
    // The View tab's Zoom opens the dialog on the zoom now.
    click("tab:View");
    ASSERT_TRUE(widget("view.zoom"));
    click("view.zoom");
    ASSERT_EQ(open_dialog(), "zoom");
    EXPECT_EQ(form_member("percent"), "100.0");
    keep_screenshot(settle(), "dialog-zoom");
    click("dialog:zoom.preset200");
    EXPECT_EQ(form_member("percent"), "200.0");
    click("dialog:zoom.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_FLOAT_EQ(app->state.session.view.zoom, 1.0f) << "Cancel sends nothing";
    run("ui.dialog", json::Value::object({{"name", "zoom"}}));
    (void)settle();
    click("dialog:zoom.preset75");
    click("dialog:zoom.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_NEAR(app->state.session.view.zoom, 0.75f, 1e-4);
    // A hostile percentage from the control channel is held to the slider's range on OK.
    run("ui.dialog", json::Value::object({{"name", "zoom"}}));
    app->state.dialog->form.set("percent", 1e9);
    (void)settle();
    EXPECT_EQ(form_member("percent"), "500.0");
    click("dialog:zoom.pageWidth");
    EXPECT_EQ(open_dialog(), "(none)") << "a fit mode runs at once and closes";

    const std::size_t undo_before = app->state.session.undo_stack.size();
    run("ui.dialog", json::Value::object({{"name", "watermark"}}));
    ASSERT_EQ(open_dialog(), "watermark");
    (void)settle();
    click("dialog:watermark.text");
    type("SECRET");
    click("dialog:watermark.horizontal");
    EXPECT_EQ(form_member("diagonal"), "false");
    keep_screenshot(settle(), "dialog-watermark");
    click("dialog:watermark.cancel");
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before) << "Cancel changes nothing";
    run("ui.dialog", json::Value::object({{"name", "watermark"}}));
    (void)settle();
    click("dialog:watermark.text");
    type("SECRET");
    click("dialog:watermark.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "OK is one undo step";
    EXPECT_TRUE(app->state.session.modified);
}

TEST_F(CustomizeInWindow, CustomizeKeyboardOpensFromOptionsAndRecordsChordsOverIt)
{
    open_options("advanced");
    click("options:tools.customizeKeyboard");
    ASSERT_EQ(open_dialog(), "customizeKeyboard");
    chord("F7", false, true, false);
    EXPECT_EQ(form_member("pressed"), "Alt+F7") << "the chord reaches the capture field over the Options page";
    chord("F5", false, false, false);
    EXPECT_EQ(form_member("pressed"), "F5") << "a function key alone is a shortcut";
    chord("Tab", false, false, false);
    EXPECT_EQ(form_member("pressed"), "F5") << "Tab is no shortcut";
    EXPECT_TRUE(app->state.chrome.options.open) << "no key reached the Options page";
    keep_screenshot(settle(), "dialog-customize-keyboard-over-options");
    click("dialog:kb.close");
    EXPECT_EQ(open_dialog(), "(none)");
}

}
}
