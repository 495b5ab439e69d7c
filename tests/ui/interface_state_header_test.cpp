// Most of the interface's units include the application state's header, so whatever it reaches is
// parsed again in each of them. The canvas, the workers' channels and threads, the file dialogs,
// the close flow's functions and the printing are held behind pointers for that reason; a member
// taken back by value would quietly bring them all back.

#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

const stdfs::path kRoot = CALVERA_SOURCE_DIR;

struct Reached {
    std::set<std::string> project;   // as included: "ui/canvas/canvas.h"
    std::set<std::string> standard;  // the angle includes of the project headers reached
};

// The headers `header` reaches through quoted includes, resolved against the include roots.
Reached reached_from(const std::string& header)
{
    Reached out;
    std::vector<std::string> pending{header};
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        stdfs::path file;
        for (const char* root : {"src", "norvel"})
            if (stdfs::exists(kRoot / root / name))
                file = kRoot / root / name;
        if (file.empty())
            continue;
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        for (std::string line; std::getline(text, line);) {
            if (line.starts_with("#include \"")) {
                const std::string included = line.substr(10, line.find('"', 10) - 10);
                if (out.project.insert(included).second)
                    pending.push_back(included);
            } else if (line.starts_with("#include <")) {
                out.standard.insert(line.substr(10, line.find('>', 10) - 10));
            }
        }
    }
    return out;
}

TEST(InterfaceStateHeader, ReachesNoneOfTheHeadersOfItsMembersHeldBehindPointers)
{
    ASSERT_TRUE(stdfs::exists(kRoot / "src/ui/frame/app_state.h"));
    // The walk follows includes: the canvas reaches the layout it draws.
    EXPECT_TRUE(reached_from("ui/canvas/canvas.h").project.contains("layout/doc_layout.h"));

    const Reached state = reached_from("ui/frame/app_state.h");
    EXPECT_TRUE(state.project.contains("engine/session.h"));
    for (const char* heavy : {"ui/canvas/canvas.h", "layout/doc_layout.h", "base/chan.h", "ui/dialogs/file_dialogs.h",
                              "ui/dialogs/file_dialog_runner.h", "ui/frame/close_flow.h", "ui/frame/recovery_preview.h",
                              "ui/frame/version_history.h", "ui/shell/control_server.h", "ui/system/desktop_theme.h",
                              "ui/system/print_panel.h", "ocr/ocr_job.h"})
        EXPECT_FALSE(state.project.contains(heavy)) << heavy;
    for (const char* heavy : {"chrono", "thread", "condition_variable", "mutex", "sstream"})
        EXPECT_FALSE(state.standard.contains(heavy)) << "<" << heavy << ">";
}

}
