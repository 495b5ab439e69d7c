/*
 * Checks that the window's geometry and the other interface settings survive the way from JSON
 * text to a UiState and back to ui.json on disk. The parsing tests hand text straight to
 * load_ui_state and compare the record or its rewritten text. The saving tests work in temporary
 * folders and look at what is left after a success, a refusal or a kill. Two rules run through
 * them: text that is not one JSON value is an error while a value of the wrong shape is merely
 * dropped, and a save replaces the whole file or leaves the old one.
 */
#include "ui/state/ui_state.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// The name joins the process id with a counter, so folders of parallel test processes and several
// folders within one process do not collide.
class TempFolder {
public:
    TempFolder() : m_path(fs::temp_directory_path() / ("calvera-ui-" + std::to_string(::getpid()) + "-" + std::to_string(s_n++)))
    {
        fs::create_directories(m_path);
    }
    // Write permission is given back first, since a folder left read-only could not be emptied.
    // The error_code overloads report failures without throwing, which a destructor must not do.
    ~TempFolder()
    {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, ec);
        fs::remove_all(m_path, ec);
    }
    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    static inline int s_n = 0;
    fs::path m_path;
};

TEST(UiStateFile, ReadsTheWindowAndKeepsEverythingElse)
{
    // The kept count covers the top-level keys other than the window, which are carried along.
    struct Case {
        std::string text;
        std::optional<WindowGeometry> window;
        std::size_t kept;
    };
    // One bad member discards the whole window but not its neighbours: a width of "wide" gives no
    // window and still keeps "tab". Unknown members inside the window are ignored. The positional
    // form lists position, width, height, maximized and monitor in that order.
    const std::vector<Case> cases = {
        {R"({"window": {"position": [10, 20], "width": 1000, "height": 700, "maximized": true, "monitor": null}, "theme": "dark"})",
         WindowGeometry{Point2{10, 20}, 1000, 700, true, std::nullopt}, 1},
        {R"({"window": null, "recent": ["a.docx"], "editing": {"units": "cm"}})", std::nullopt, 2},
        {R"({"window": {"width": "wide"}, "tab": "Home"})", std::nullopt, 1},
        {R"({"window": {"position": [1, 2, 3], "width": 900, "height": 600}})", std::nullopt, 0},
        {R"({"window": {"width": 900, "height": 600, "extra": 1}})", WindowGeometry{std::nullopt, 900, 600, false, std::nullopt}, 0},
        {R"({"window": [null, 800, 500, false, [1920, 1080]]})", WindowGeometry{std::nullopt, 800, 500, false, Point2{1920, 1080}}, 0},
        {R"([1, 2])", std::nullopt, 0},
        {R"({"window": {"width": 900, "height": 600}} )", WindowGeometry{std::nullopt, 900, 600, false, std::nullopt}, 0},
    };
    for (const Case& c : cases) {
        auto state = load_ui_state(c.text);
        ASSERT_TRUE(state) << c.text;
        EXPECT_EQ(state->window, c.window) << c.text;
        EXPECT_EQ(state->kept.size(), c.kept) << c.text;
    }
    EXPECT_FALSE(load_ui_state("{\"window\": "));
    // Text after the value is an error, while the trailing space in the last row above is
    // accepted.
    EXPECT_FALSE(load_ui_state("{} x"));
}

TEST(UiStateFile, WritesAndReadsBack)
{
    // The keys are given out of order on purpose, so that the check of the written text also
    // proves the sorting.
    UiState state = *load_ui_state(R"({"zeta": [1, {"b": 2}], "author": "Ann \"A\"", "window": null})");
    // Both -5 and 8.5 are exact in binary floating point, so the comparison after the round trip
    // can ask for equality.
    state.window = WindowGeometry{Point2{-5, 8.5f}, 1440, 920, false, Point2{1920, 1080}};
    const std::string text = ui_state_text(state);
    // The first 40 characters run exactly to the brace that opens the window: "author" has moved
    // ahead of "zeta" and its inner quotes are escaped.
    EXPECT_EQ(text.substr(0, 40), "{\n  \"author\": \"Ann \\\"A\\\"\",\n  \"window\": {");
    EXPECT_NE(text.find("\"position\": [\n      -5.0,\n      8.5\n    ],\n    \"width\": 1440.0,"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(load_ui_state(text), state);

    const json::Value tree = ui_state_to_json(state);
    EXPECT_EQ(tree.get("window")->get("width")->as_f64(), 1440.0);
    EXPECT_TRUE(tree.get("zeta")->is_array());
}

TEST(UiStateFile, SavingReplacesTheFileAndAFailureKeepsTheOldOne)
{
    TempFolder dir;
    // This subfolder does not exist yet, so the first save also has to create it.
    const std::string folder = (dir.path() / "calvera").string();
    UiState state;
    state.window = WindowGeometry{std::nullopt, 1440, 920, false, std::nullopt};
    ASSERT_TRUE(save_ui_state(folder, state));
    EXPECT_EQ(read_ui_state_file(folder), state);

    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root: the read-only folder case needs an ordinary user";
    // Without write permission no entry can be added to or renamed in the folder, yet ui.json
    // itself could still be overwritten. The save must therefore fail, which one writing straight
    // into the old file would not.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    UiState other = state;
    other.window->width = 800;
    EXPECT_FALSE(save_ui_state(folder, other));
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(read_ui_state_file(folder), state);
    // Any other name here would be a temporary file that a save failed to clear away.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "ui.json");
}

TEST(UiStateFile, AFailedRenameLeavesNothingBehind)
{
    UiState state;
    // A rename over a folder fails for every user, root included.
    {
        TempFolder blocked;
        // The target is a folder with something in it, so the new file cannot take its place.
        fs::create_directories(blocked.path() / "ui.json" / "inside");
        EXPECT_FALSE(save_ui_state(blocked.path().string(), state));
        EXPECT_TRUE(fs::is_directory(blocked.path() / "ui.json" / "inside"));
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(blocked.path())) {
            (void)entry;
            ++entries;
        }
        // Only the blocking folder remains, so the failed save has removed its own temporary file.
        EXPECT_EQ(entries, 1u);
    }
}

// Files as other versions, hands and accidents leave them: each setting is taken over on its own,
// and only a value of the wrong shape falls back to its default.
TEST(UiStateFile, ReadsOldDamagedAndUnknownSettingsTolerantly)
{
    struct Case {
        const char* what;
        const char* stored;
        const char* want;  // the record written back, compact
    };
    // Each value is judged alone: an accent of 5 is dropped while the language beside it stays.
    // Names match by case, so "Paper" is not "paper". The window is written even when absent, as
    // null.
    const Case cases[] = {
        {"an older build's window as a positional array", R"({"theme":"dark","window":[[10,20],800,600,true]})",
         R"({"theme":"dark","window":{"position":[10.0,20.0],"width":800.0,"height":600.0,"maximized":true,"monitor":null}})"},
        {"one bad value among good ones", R"({"accent":5,"colorTheme":"paper","language":"ar","theme":"system"})",
         R"({"colorTheme":"paper","language":"ar","theme":"system","window":null})"},
        {"an accent this build does not have", R"({"accent":"violet","colorTheme":"Paper"})", R"({"window":null})"},
        {"keys of a newer build ride along", R"({"ribbon":{"collapsed":true,"tabs":[1,2]},"zzz":null})",
         R"({"ribbon":{"collapsed":true,"tabs":[1,2]},"window":null,"zzz":null})"},
        {"a window member of the wrong type", R"({"language":"fr","window":{"width":"wide","height":600}})",
         R"({"language":"fr","window":null})"},
        {"a root that is not an object", R"([1,2,3])", R"({"window":null})"},
        {"the only key of the wrong type", R"({"theme":3})", R"({"window":null})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = load_ui_state(c.stored);
        ASSERT_TRUE(read);
        // Key order of the record's own writer: the kept keys in byte order with the window among them.
        std::string text = ui_state_text(*read);
        std::string compact;
        // Spaces and line feeds are dropped outside strings only. The flag flips at each quote, so
        // the rows must not contain escaped quotes.
        bool in_string = false;
        for (char ch : text) {
            if (ch == '"')
                in_string = !in_string;
            if (in_string || (ch != ' ' && ch != '\n'))
                compact += ch;
        }
        EXPECT_EQ(compact, c.want);
    }
    EXPECT_FALSE(load_ui_state("{\"theme\": \"dark\""));  // cut short: not one JSON value
}

// A save that dies at any moment leaves one whole settings file, the old or the new, never a
// piece of one.
TEST(UiStateFile, ASaveKilledMidwayLeavesAWholeFile)
{
    TempFolder dir;
    const std::string folder = dir.path().string();
    UiState a, b;
    // The values are large so that a kill is likely to land during a write, and they differ in
    // letter and length so that a mixture equals neither.
    a.kept.set("note", json::Value(std::string(200000, 'a')));
    b.kept.set("note", json::Value(std::string(300000, 'b')));
    // Saved before the first fork, so a whole file exists even if the child dies before finishing
    // anything.
    ASSERT_TRUE(save_ui_state(folder, a));
    for (int round = 0; round < 3; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot return into the test framework or
            // delete the folder its parent still uses.
            for (int i = 0;; ++i)
                (void)save_ui_state(folder, i % 2 ? a : b);
        }
        // The rounds wait 40, 65 and 90 milliseconds, which moves the kill to different points of
        // the save.
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 25 * round));
        ::kill(child, SIGKILL);
        // The child is reaped before the file is read, so no writer is active any more.
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto read = read_ui_state_file(folder);
        ASSERT_TRUE(read) << "round " << round;
        EXPECT_TRUE(*read == a || *read == b) << "round " << round;
    }
}

}
}
