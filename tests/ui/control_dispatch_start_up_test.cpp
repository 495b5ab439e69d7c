#include "ui/shell/control_dispatch.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/recovery/session_recovery.h"
#include "engine/samples.h"
#include "proof/personal_dictionary.h"
#include "ui/filetab/file_tab.h"
#include "ui/frame/desktop_app.h"
#include "ui/frame/document_tabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace {

// The start-up folder worker creates "fonts" and "recovery" in the settings folder on its own
// thread; a test removes the folder only after it is done.
namespace {
void wait_for_start_up_folders(const DesktopApp& app)
{
    for (int i = 0; i < 500; ++i) {
        if (app.progress->snapshot().steps[static_cast<std::size_t>(StartupStepIndex::UserFolders)].done)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
}

// A plain start opens on the File tab's home page while the setting is on; a document to open, the
// sample, a control port, the setting off, or a caller that asks for the document, each opens the
// document instead.
TEST(DesktopApp, OpensOnTheStartScreenOnlyForAPlainStart)
{
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-start-screen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string notes = (dir / "notes.txt").string();
    std::ofstream(notes) << "a note\n";
    const std::string folder_on = (dir / "on").string(), folder_off = (dir / "off").string();
    std::filesystem::create_directories(folder_on);
    std::filesystem::create_directories(folder_off);
    std::ofstream(dir / "off" / "ui.json") << R"({"startScreen":false})";
    struct Case {
        const char* name;
        LaunchOptions options;
        std::string folder;
        bool file_tab;
        bool baseline;  // the start document's revision is kept as the untouched state
    };
    LaunchOptions with_file, with_sample, with_port, never;
    with_file.files = {notes};
    with_sample.sample = true;
    with_port.control_port = 1;  // never listened on: the server fails and the program goes on
    never.start_screen = StartScreen::Never;
    std::vector<Case> cases;
    cases.push_back({"plain", LaunchOptions{}, folder_on, true, true});
    cases.push_back({"setting off", LaunchOptions{}, folder_off, false, false});
    cases.push_back({"a file", with_file, folder_on, false, true});
    cases.push_back({"the sample", with_sample, folder_on, false, false});
    cases.push_back({"a control port", with_port, folder_on, false, false});
    cases.push_back({"asked for the document", never, folder_on, false, false});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = create_app(std::move(c.options), AppContext{c.folder, [] {}});
        EXPECT_EQ(app->state.backstage, c.file_tab);
        if (c.file_tab) {
            EXPECT_EQ(filetab::file_tab_page(app->state), "home");
        }
        EXPECT_FALSE(app->state.session.modified);
        EXPECT_EQ(app->unchanged_baseline.has_value(), c.baseline);
        wait_for_start_up_folders(*app);
    }
    std::filesystem::remove_all(dir);
}

// At exit the last recovery copy is asked of the document that holds the user's work: a tab while
// the blank start document stands untouched, the start document itself once it was written in.
TEST(DesktopApp, TheExitCheckpointSkipsTheUntouchedStartDocument)
{
    AppState state{engine::session_new(doc::new_document())};
    state.workspace.start_placeholder = state.session.generation;
    const std::uint64_t baseline = state.session.revision;
    // The first tab has nothing unsaved, so only the second has anything at risk.
    ASSERT_TRUE(add_background_tab(state, engine::session_new(doc::document_from_plain_text("saved"))));
    engine::Session locked = engine::session_new(doc::document_from_plain_text("kept"));
    ASSERT_TRUE(engine::execute(locked, "text.insert", json::Value::object({{"text", "changed "}})));
    ASSERT_TRUE(locked.modified);
    locked.password = engine::SecretText("secret");
    ASSERT_TRUE(add_background_tab(state, std::move(locked)));

    struct Case {
        const char* name;
        std::optional<std::uint64_t> baseline;
        bool touched;
        std::optional<std::string_view> notice;
    };
    const Case cases[] = {
        {"untouched: the first changed tab's", baseline, false, engine::kPasswordNotKeptNotice},
        {"no baseline, the active document saved: nothing at risk", std::nullopt, false, std::nullopt},
        {"written in: the active document's", baseline, true, engine::kRecoveryUnavailableNotice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.touched) {
            ASSERT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "a"}})));
        }
        const std::optional<std::string> expected =
            c.notice ? std::optional<std::string>(std::string(*c.notice)) : std::nullopt;
        EXPECT_EQ(exit_checkpoint_notice(state, c.baseline), expected);
    }
}

// Start-up loads the settings folder's personal dictionary, and the session saves every change of
// it back to that file; without a settings folder there is no file to load or save.
TEST(DesktopApp, LoadsThePersonalDictionaryAndSavesItsChanges)
{
    proof::detail::clear_dictionary_sets();
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-dictionary-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "custom-dictionary.txt").string();
    std::ofstream(path) << "Zeta\nalpha\n";

    {
        auto app = create_app(LaunchOptions{}, AppContext{dir.string(), [] {}});
        EXPECT_TRUE(proof::user_dictionary_contains("zeta"));
        const auto settings = engine::execute(
            app->state.session, "file.options",
            json::Value::object({{"addWords", json::Value::array({"Beta"})}, {"removeWords", json::Value::array({"alpha"})}}));
        ASSERT_TRUE(settings) << settings.error().message();
        EXPECT_EQ(settings->get("dictionaryPath")->as_string(), path);
        std::ifstream in(path);
        const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(saved, "beta\nzeta\n");
        wait_for_start_up_folders(*app);
    }
    {
        auto app = create_app(LaunchOptions{}, AppContext{std::nullopt, [] {}});
        const auto settings = engine::execute(app->state.session, "file.options",
                                              json::Value::object({{"addWords", json::Value::array({"gamma"})}}));
        ASSERT_TRUE(settings);
        EXPECT_TRUE(settings->get("dictionaryPath")->is_null());
        EXPECT_TRUE(proof::user_dictionary_contains("gamma"));
    }
    proof::detail::clear_dictionary_sets();
    std::filesystem::remove_all(dir);
}

// The user's own shortcuts come back from "ui.json" at start-up.
TEST(DesktopApp, TakesTheSavedKeyboardCustomisation)
{
    const auto dir = std::filesystem::temp_directory_path() / ("calvera-keymap-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ui.json") << R"({"keyboard":{"assigned":{"ctrl+j":"format.bold"},"removed":["Mod+B"]}})";
    auto app = create_app(LaunchOptions{}, AppContext{dir.string(), [] {}});
    EXPECT_EQ(app->state.keymap.assigned, (std::map<std::string, std::string>{{"Ctrl+J", "format.bold"}}));
    EXPECT_EQ(app->state.keymap.removed, std::set<std::string>{"Mod+B"});
    wait_for_start_up_folders(*app);
    std::filesystem::remove_all(dir);
}

}
}
