#pragma once

// What the File tab's tests on a virtual display share: the program at 1440 px with a data folder of
// its own, driven through its control channel, and its widget records read back.

#include "display_driven_fixtures.h"

#include "json/value.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace calvera::ui {
namespace file_tab_fixtures {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

inline fs::path shots_folder()
{
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_file_tab";
    fs::create_directories(folder);
    return folder;
}

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool enabled = false;
    bool checked = false;
    [[nodiscard]] float cx() const { return x + w / 2; }
    [[nodiscard]] float cy() const { return y + h / 2; }
};

inline std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline int run_quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class FileTabDesktop : public DrivenDesktop {
protected:
    std::vector<std::pair<std::string, std::string>> more_env() override;
    virtual std::vector<std::string> dialog_answers() { return {}; }

    void SetUp() override;
    void TearDown() override;

    json::Value inspect() { return request("ui.inspect", json::Value::object({{"texts", true}, {"widgets", true}})); }

    json::Value run(std::string_view command, json::Value params = json::Value::object());
    json::Value file_tab();
    void show_page(std::string_view page);
    static bool has_text(const json::Value& report, std::string_view text);
    static std::optional<Box> widget(const json::Value& report, std::string_view id);

    // Waits for a frame that drew the widget, and returns it.
    std::optional<Box> until_widget(std::string_view id);
    json::Value until_drawn(const std::string& text);
    void click(const Box& b);

    // A menu is laid out, unseen, in the frame that opens it: its entries answer from the next ones.
    static void settle_popup() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

    // Opens the menu under `trigger` and picks `entry`, again when the pick did not take (a click that
    // came while the menu was still being laid out), until `done` holds for the drawn page.
    template <typename Done>
    json::Value pick_from_menu(std::string_view trigger, std::string_view entry, Done done)
    {
        json::Value page;
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!click_widget(trigger))
                continue;
            settle_popup();
            if (!click_widget(entry))
                continue;
            page = poll_until([&] { return inspect(); }, done);
            if (done(page))
                break;
        }
        return page;
    }

    // Wheels the page back until the widget stands below the title bar.
    void scroll_back_to(std::string_view id);

    // Wheels the page until the widget stands above the status bar.
    void scroll_to(std::string_view id);
    bool click_widget(std::string_view id);
    std::string keep_screenshot(const std::string& name);
    std::size_t open_documents();
    bool file_tab_open();

    // Ends the program as a user would, so it writes its settings, and starts it again on the
    // same settings folder; or kills it, as a crash would.
    void restart(bool crash = false);
    void save_document(std::string_view template_name, const fs::path& path);

    // Saves a document of each built-in template under its name in the home folder and waits
    // until Recent work lists them all.
    void save_recent_documents(std::initializer_list<const char*> names);
};

inline std::vector<std::string> selected_keys(const json::Value& recent)
{
    std::vector<std::string> keys;
    if (const json::Value* selected = recent.get("selected"); selected && selected->is_array()) {
        for (const json::Value& k : *selected->as_array())
            keys.emplace_back(k.str());
    }
    return keys;
}

}
}
