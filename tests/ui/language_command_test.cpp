/*
 * Checks the "ui.language" command from the request to the saved settings. Two values are followed
 * throughout: the setting, which may be "auto", and the language in use, which is a real code even
 * then. The command changes both in AppState, ui_settings_snapshot() carries the setting into the
 * saved state, and chosen_interface_language() turns that back into a language at the next start.
 * A refused value must leave both untouched.
 */
#include "ui/frame/language_command.h"

#include "doc/construct.h"
#include "ui/frame/desktop_app.h"
#include "ui/i18n/i18n.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// Reads the setting from the JSON that would be saved, so a setting that is changed but not stored
// is noticed. "(none)" matches no language code and makes a missing entry plain in a failure.
std::string setting_of(const AppState& state)
{
    const json::Value saved = ui_state_to_json(ui_settings_snapshot(state));
    const json::Value* language = saved.get("language");
    return language && language->is_string() ? std::string(language->str()) : std::string("(none)");
}

TEST(LanguageCommand, ChangesTheSettingAndTheLanguageInUse)
{
    AppState state{engine::session_new(doc::new_document())};
    struct Case {
        json::Value value;
        std::string setting;
        std::string effective;
    };
    // The answer to "auto" depends on the machine, so it is asked for here instead of being
    // written into the table.
    const std::string system(system_interface_language().code);
    // Setting and effective language differ only in the "AUTO" row, unless the setting is a code.
    // The rows share one state, so each must replace the language of the row before, and the last
    // leaves "en" for the report below.
    const Case cases[] = {
        {json::Value("ar"), "ar", "ar"},
        {json::Value("ZH-Hant"), "zh-hant", "zh-hant"},  // codes match ignoring case, kept in their own spelling
        {json::Value("pt-BR"), "pt-br", "pt-br"},
        {json::Value("AUTO"), "auto", system},
        {json::Value("en"), "en", "en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.to_compact());
        const TabResult result = dispatch_command(state, "ui.language", json::Value::object({{"value", c.value}}));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result->get("language")->str(), c.setting);
        EXPECT_EQ(result->get("effective")->str(), c.effective);
        EXPECT_EQ(state.interface_language, c.effective);
        EXPECT_EQ(setting_of(state), c.setting);
    }

    // Without a value the command only reports, and lists every language in chooser order.
    const TabResult asked = dispatch_command(state, "ui.language", json::Value::object());
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->get("language")->str(), "en");
    const json::Array& available = *asked->get("available")->as_array();
    ASSERT_EQ(available.size(), interface_languages().size());
    EXPECT_EQ(available.front().to_compact(), R"({"code":"en","name":"English"})");
    EXPECT_EQ(available.back().to_compact(), R"({"code":"ar","name":"العربية"})");
    // For a command name that is not its own the function gives an empty result.
    EXPECT_FALSE(language_command(state, "ui.languages", json::Value::object()));
}

TEST(LanguageCommand, RefusesWhatNamesNoLanguageAndKeepsTheSetting)
{
    AppState state{engine::session_new(doc::new_document())};
    // A first choice of French gives the refusals something to keep.
    ASSERT_TRUE(dispatch_command(state, "ui.language", json::Value::object({{"value", "fr"}})));
    const std::string codes = "en, zh-hans, zh-hant, ja, ko, uk, es, pt-br, sr, sr-latn, pl, cs, et, de, ru, tr, it, "
                              "hu, fr, bg, vi, sv, hr, ar";
    struct Case {
        json::Value value;
        std::string shown;
    };
    const Case cases[] = {
        {json::Value("xx"), "xx"},
        {json::Value("pt_BR"), "pt_BR"},  // a locale name is not a language code
        {json::Value(""), ""},
        {json::Value("auto "), "auto "},
        {json::Value(7), "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.to_compact());
        const TabResult result = dispatch_command(state, "ui.language", json::Value::object({{"value", c.value}}));
        ASSERT_FALSE(result);
        // The message repeats the value as it was sent: a string without quotes and with its
        // trailing space, the number 7 as its digits. It then lists the codes in a fixed order, so
        // adding a language means changing the list above too.
        EXPECT_EQ(result.error(), "unknown language `" + c.shown + "`; use auto or one of " + codes);
        EXPECT_EQ(state.interface_language, "fr");
        EXPECT_EQ(setting_of(state), "fr");
    }
}

// The choice is written with the other settings at exit and picked again at the next start.
TEST(LanguageCommand, TheSavedSettingChoosesTheLanguageAtTheNextStart)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("calvera-language-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    AppState state{engine::session_new(doc::new_document())};
    ASSERT_TRUE(dispatch_command(state, "ui.language", json::Value::object({{"value", "de"}})));
    ASSERT_TRUE(save_ui_state(folder.string(), ui_settings_snapshot(state)));
    const std::optional<UiState> read = read_ui_state_file(folder.string());
    // The folder is removed before the result is asserted, so a failed read does not leave it
    // behind.
    fs::remove_all(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(chosen_interface_language(*read).code, "de");
}

}
}
