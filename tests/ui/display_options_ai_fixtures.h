/*
 * Gives each test of the AI options page a window whose secrets and settings are kept apart from
 * the user's own. Before the window starts, the process-wide secret store and the XDG_CONFIG_HOME
 * variable are replaced, and both are put back after it has closed. The helpers act on the page
 * through its widgets, read its live state or the settings file, and wait for background work by
 * letting the window settle repeatedly.
 */
#pragma once

// What the tests of File › Options › AI on a virtual display share: the window with a private secret
// service, a stand-in provider and the page's drafts read back.

#include "chrome_window_fixtures.h"

#include "ai-config/agents_panel.h"
#include "ai-config/key_vault.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "ui/filetab/options_ai.h"
#include "doc/paragraph.h"
#include "ui/frame/app_state.h"
#include "ui/panes/agents_pane.h"
#include "ui/shell/control_dispatch.h"
#include "ui/i18n/i18n.h"
#include "ui/state/ai_profile_records.h"
#include "ui/state/interface_settings.h"

#include "norvel/ai-config/private_secret_service.h"
#include "support/ai_provider.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace calvera::ui {
namespace options_ai_fixtures {

namespace fs = std::filesystem;
using testing_support::AiProviderStandIn;
using testing_support::ScriptedReply;

constexpr std::string_view kKey = "sk-calvera-window-test-5f3a9c1e7b2d";
constexpr std::string_view kReplyPath = "/v1/chat/completions";

class AiOptionsPage : public ChromeWindow {
protected:
    void SetUp() override
    {
        std::string why;
        // Fetched before anything is replaced, so a skipped test leaves the store and the
        // environment as they were.
        keyring = ai::testing_keyring::PrivateSecretService::get(why);
        if (!keyring)
            GTEST_SKIP() << "no private secret service: " << why;
        saved_store = ai::installed_secret_store();
        ai::install_secret_store(keyring->store());
        saved_home = base::env::get("XDG_CONFIG_HOME");
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", config_home.path()));
        ChromeWindow::SetUp();
    }
    void TearDown() override
    {
        ChromeWindow::TearDown();
        // A null keyring means the setup was skipped before it replaced anything, so there is
        // nothing to put back.
        if (!keyring)
            return;
        ai::install_secret_store(saved_store);
        // A variable that was absent is removed again, not left behind as an empty value.
        if (saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }

    ai::AiAgentsPanelState& panel() { return ai_settings_page(app->state).panel; }
    // With a temporary folder /tmp/x this gives /tmp/x/Norvel/AI. Tests seed and read the settings
    // here.
    std::string root() const { return (fs::path(config_home.path()) / "Norvel" / "AI").string(); }
    std::string config_text() const
    {
        // A file that cannot be opened yields an empty string, not a failure.
        std::ifstream in(fs::path(root()) / "config.json", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void replace_field(std::string_view id, std::string_view text)
    {
        click(id);
        key("End");
        // Clears at most 40 characters from the end, so a longer text would keep its beginning.
        for (int i = 0; i < 40; ++i)
            key("Backspace");
        type(text);
        key("Enter");
    }
    void wait_for_test()
    {
        // The deadline turns stuck work into a failed assertion instead of a hang. That assertion
        // leaves only this helper, and the calling test runs on.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        (void)settle();
        while (ai_settings_busy(app->state) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)settle();
        }
        (void)settle();
        ASSERT_FALSE(ai_settings_busy(app->state));
    }
    void open_section(std::string_view id)
    {
        const auto section = widget(id);
        ASSERT_TRUE(section) << id;
        // Clicked only while unchecked, so a section that is already open stays open. The widget
        // is then looked up afresh to see the new state.
        if (!section->checked)
            click(id);
        ASSERT_TRUE(widget(id)->checked) << id;
    }
    bool agents_open() const { return app->state.dialog && app->state.dialog->kind == kAgentsDialog; }
    std::string agents_form(std::string_view key) const
    {
        // A closed dialog, a missing key and a value that is not a string all give an empty
        // string.
        const json::Value* v = agents_open() ? app->state.dialog->form.get(key) : nullptr;
        return v && v->is_string() ? std::string(v->str()) : std::string();
    }
    void wait_for_agents()
    {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        (void)settle();
        while (agents_task_running(app->state) && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            (void)settle();
        }
        (void)settle();
        ASSERT_FALSE(agents_task_running(app->state));
    }
    bool drew_containing(std::string_view part) const
    {
        // The part must lie within a single drawn string; text split across two is not found.
        for (const std::string& t : drawn())
            if (t.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Not owned here, and null when the setup was skipped.
    ai::testing_keyring::PrivateSecretService* keyring = nullptr;
    std::shared_ptr<ai::SecretStore> saved_store;
    testing_support::TempFolder config_home;
    // Empty when the variable was not set before the test.
    std::optional<std::string> saved_home;
};

}
}
