// The window driven by hand: the keys of Save, Open and Save As ask where, opening says why a file did
// not open and asks for a password, and an Arabic locale turns the interface right to left.

#include "display_window_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace window_fixtures;

// The keys of Save, Open and Save As open the file dialogs; Save of a document without a file is
// Save As.
class WindowWithDialogs : public WindowByHand {
protected:
    void SetUp() override
    {
        // The dialogs' answers, in the order the keys ask.
        const fs::path scratch = fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid()));
        env = {{std::string(kScriptedFileDialogsVariable),
                "path:" + (scratch / "first.docx").string() + "\npath:" + (scratch / "note.txt").string() +
                    "\npath:" + (scratch / "copy.docx").string() + "\n"}};
        WindowByHand::SetUp();
    }
};

TEST_F(WindowWithDialogs, SaveOpenAndSaveAsKeysAskWhere)
{
    {
        std::ofstream note(home / "note.txt");
        note << "Opened text";
    }
    ASSERT_TRUE(input->type("abc"));
    poll_until([&] { return request("document.text"); },
               [](const json::Value& r) { return r.get("result") && *r.get("result")->get("text") == json::Value("abc"); });
    ASSERT_TRUE(input->key("ctrl+s"));
    wait_for([&](const json::Value&) { return fs::exists(home / "first.docx"); });
    EXPECT_TRUE(fs::exists(home / "first.docx")) << "Ctrl+S on a new document saved nothing";
    EXPECT_EQ(inspect().get("title")->as_string(), "first.docx");

    ASSERT_TRUE(input->key("ctrl+o"));
    const json::Value opened = poll_until([&] { return request("document.text"); }, [](const json::Value& r) {
        return r.get("result") && *r.get("result")->get("text") == json::Value("Opened text");
    });
    EXPECT_EQ(*opened.get("result")->get("text"), json::Value("Opened text"));

    ASSERT_TRUE(input->key("F12"));
    wait_for([&](const json::Value&) { return fs::exists(home / "copy.docx"); });
    EXPECT_TRUE(fs::exists(home / "copy.docx")) << "F12 saved nothing";
}

// Opening says why a file did not open, and a document protected with a password asks for it.
class WindowOpening : public WindowByHand {
protected:
    void SetUp() override
    {
        const fs::path scratch = fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid()));
        env = {{std::string(kScriptedFileDialogsVariable),
                "path:" + (scratch / "broken.docx").string() + "\npath:" + (scratch / "locked.docx").string() + "\n"}};
        WindowByHand::SetUp();
    }
};

TEST_F(WindowOpening, ABrokenFileSaysWhyAndAProtectedOneAsksForItsPassword)
{
    {
        std::ofstream broken(home / "broken.docx", std::ios::binary);
        broken << "PK\x03\x04 this is no zip archive";
    }
    {
        engine::Session session = engine::session_new(doc::new_document());
        ASSERT_TRUE(engine::execute(session, "text.insert", json::Value::object({{"text", "Locked words"}})));
        auto saved = engine::execute(session, "file.save",
                                     json::Value::object({{"path", (home / "locked.docx").string()}, {"password", "secret"}}));
        ASSERT_TRUE(saved) << saved.error().message();
    }
    // What the command-line program says about the broken file.
    const testing::ProcessResult cli =
        testing::run_process({CALVERA_CLI_PATH, "text", (home / "broken.docx").string()}, testing::current_environment(),
                             home.string());
    ASSERT_NE(cli.status, 0);
    std::string cli_error = cli.err;
    while (!cli_error.empty() && (cli_error.back() == '\n' || cli_error.back() == '.'))
        cli_error.pop_back();
    // The program's name leads the line; the reason follows it.
    if (const std::size_t colon = cli_error.find(": "); cli_error.starts_with("calvera-cli") && colon != std::string::npos)
        cli_error.erase(0, colon + 2);

    ASSERT_TRUE(input->key("ctrl+o"));
    const json::Value refused = wait_for([](const json::Value& r) { return r.get("notice") && r.get("notice")->is_string(); });
    ASSERT_TRUE(refused.get("notice") && refused.get("notice")->is_string()) << refused.to_compact().substr(0, 300);
    EXPECT_NE(refused.get("notice")->str().find(cli_error), std::string::npos)
        << "notice: " << refused.get("notice")->str() << "\ncli: " << cli_error;
    EXPECT_EQ(inspect().get("title")->as_string(), "Document1") << "the broken file took the window";

    ASSERT_TRUE(input->key("ctrl+o"));
    const json::Value asking = wait_for([](const json::Value& r) {
        return r.get("dialog") && r.get("dialog")->is_object() && *r.get("dialog")->get("dialog") == json::Value("password");
    });
    ASSERT_TRUE(asking.get("dialog") && asking.get("dialog")->is_object()) << asking.to_compact().substr(0, 300);
    EXPECT_EQ(*asking.get("dialog")->get("name"), json::Value("locked.docx"));
    EXPECT_EQ(*asking.get("dialog")->get("message"), json::Value(""));
    EXPECT_EQ(asking.get("dialog")->to_compact().find("secret"), std::string::npos);
    wait_for_the_workspace();
    keep_screenshot("password-prompt.png");

    // The field has the keyboard: a wrong password is typed and entered.
    ASSERT_TRUE(input->type("guess"));
    ASSERT_TRUE(input->key("Return"));
    const json::Value wrong = wait_for([](const json::Value& r) {
        return r.get("dialog") && r.get("dialog")->is_object() && r.get("dialog")->get("message") &&
               *r.get("dialog")->get("message") != json::Value("");
    });
    EXPECT_EQ(*wrong.get("dialog")->get("message"), json::Value(std::string(kWrongPasswordText)))
        << wrong.to_compact().substr(0, 300);

    // The person reads the message; the emptied field takes the keyboard again meanwhile.
    std::this_thread::sleep_for(milliseconds(500));
    // The field was emptied: the right password alone opens the document.
    ASSERT_TRUE(input->type("secret"));
    const auto ok = widget("password.ok");
    ASSERT_TRUE(ok);
    ASSERT_TRUE(input->click(*window, ok->cx(), ok->cy()));
    const json::Value opened = wait_for([](const json::Value& r) { return r.get("dialog") && r.get("dialog")->is_null(); });
    EXPECT_TRUE(opened.get("dialog")->is_null()) << opened.get("dialog")->to_compact();
    EXPECT_EQ(text(), "Locked words");
    EXPECT_EQ(inspect().get("title")->as_string(), "locked.docx");
}
// With an Arabic locale and no language chosen, the interface is Arabic, and its layout runs
// right to left: the first tab of the ribbon stands at the right.
class WindowInArabic : public WindowByHand {
protected:
    void SetUp() override
    {
        env = {{"LC_ALL", "ar_EG.UTF-8"}, {"LANGUAGE", ""}, {"LC_MESSAGES", ""}, {"LANG", "ar_EG.UTF-8"}};
        WindowByHand::SetUp();
    }
};

TEST_F(WindowInArabic, TheInterfaceFollowsTheLocale)
{
    use_the_ribbon();
    wait_for_the_workspace();
    const auto home_tab = widget("tab:Home");
    const auto insert_tab = widget("tab:Insert");
    ASSERT_TRUE(home_tab && insert_tab);
    const float width = number(inspect().get("window")->at(0));
    EXPECT_GT(home_tab->x0, width / 2) << "the tab row does not run right to left";
    EXPECT_LT(insert_tab->x1, home_tab->x0);
    keep_screenshot("arabic-locale.png");
}

}
}
