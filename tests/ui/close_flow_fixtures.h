#pragma once

// What the close flow tests share, for the files that hold them by subject.

#include "ui/dialogs/file_dialogs.h"
#include "ui/frame/close_flow.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/dialogs/close_dialog.h"
#include "ui/shell/control_dispatch.h"
#include "ui/frame/document_tabs.h"
#include "ui/dialogs/revision_names.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>

namespace calvera::ui {
namespace close_flow_fixtures {

namespace fs = std::filesystem;
inline constexpr std::int64_t kNow = 1'700'000'000'000;

class TempFolder {
public:
    explicit TempFolder(std::string_view tag)
    {
        static int serial = 0;
        m_path = fs::temp_directory_path() /
                 ("calvera-" + std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// The answers the file dialogs give, in order; "hold" keeps a dialog open until the test answers.
struct ScriptedLauncher {
    std::deque<FileDialogReply> answers;
    std::vector<FileDialogRequest> requests;
    std::optional<base::chan::Sender<FileDialogReply>> held;
    bool hold_next = false;
};

void install_launcher(AppState& state, const std::shared_ptr<ScriptedLauncher>& script);
std::string text_of(const engine::Session& session);
std::string text_of_file(const std::string& path);

struct Desk {
    AppState state;
    std::shared_ptr<ScriptedLauncher> dialogs = std::make_shared<ScriptedLauncher>();

    Desk();

    // A new tab, with `text` typed into it and saved at `path` first when one is given; `dirty`
    // types more after the save.
    std::uint64_t open(std::string_view text, std::optional<std::string> path = std::nullopt, bool dirty = true);
    json::Value run(std::string_view id, json::Value params = json::Value::object());
    bool is_open(std::uint64_t tab) const;
};

json::Value answer(std::string_view text);

}
}
