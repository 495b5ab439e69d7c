#pragma once

// What the File tab's tests on a virtual display share: the program at 1440 px with a data folder of
// its own, driven through its control channel, and its widget records read back.

#include "display_driven_fixtures.h"
#include "picture_compare.h"

#include "json/value.h"
#include "render/picture.h"
#include "test_paths.h"
#include "ui/frame/desktop_app.h"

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

#include <signal.h>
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
    std::vector<std::pair<std::string, std::string>> more_env() override
    {
        std::string answers;
        for (const std::string& a : dialog_answers())
            answers += (answers.empty() ? "" : "\n") + a;
        // The gallery keeps its favourites in the data folder: the test's own, not the user's.
        std::vector<std::pair<std::string, std::string>> env = {{"XDG_DATA_HOME", (home / "data").string()}};
        if (!answers.empty())
            env.emplace_back(std::string(kScriptedFileDialogsVariable), answers);
        return env;
    }
    virtual std::vector<std::string> dialog_answers() { return {}; }

    void SetUp() override
    {
        DrivenDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        request("ui.resize", json::Value::object({{"width", 1440}, {"height", 900}}));
        poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
            const json::Value* w = r.get("result") ? r.get("result")->get("window") : nullptr;
            return w && w->at(0) && w->at(0)->as_f64() == 1440.0;
        });
    }

    void TearDown() override
    {
        // What the program said before a failure is the first thing to read.
        if (HasFailure() && !home.empty()) {
            const std::string said = testing::read_whole((home / "child.err").string());
            std::cerr << said.substr(said.size() > 6000 ? said.size() - 6000 : 0) << "\n";
        }
        DrivenDesktop::TearDown();
    }

    json::Value inspect() { return request("ui.inspect", json::Value::object({{"texts", true}, {"widgets", true}})); }

    json::Value run(std::string_view command, json::Value params = json::Value::object())
    {
        const json::Value reply = request("engine.execute",
                                          json::Value::object({{"command", std::string(command)}, {"params", std::move(params)}}));
        EXPECT_TRUE(reply.get("result")) << command << ": " << reply.to_compact().substr(0, 300);
        return reply.get("result") ? *reply.get("result") : json::Value();
    }

    json::Value file_tab()
    {
        const json::Value recent = run("ui.recent");
        return recent.get("fileTab") ? *recent.get("fileTab") : json::Value();
    }

    void show_page(std::string_view page)
    {
        run("ui.backstage", json::Value::object({{"value", true}, {"page", std::string(page)}}));
    }

    static bool has_text(const json::Value& report, std::string_view text)
    {
        const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
        if (!texts || !texts->is_array())
            return false;
        const auto& all = *texts->as_array();
        return std::any_of(all.begin(), all.end(), [&](const json::Value& t) { return t.is_string() && t.str() == text; });
    }

    static std::optional<Box> widget(const json::Value& report, std::string_view id)
    {
        const json::Value* widgets = report.get("result") ? report.get("result")->get("widgets") : nullptr;
        if (!widgets || !widgets->is_array())
            return std::nullopt;
        for (const json::Value& w : *widgets->as_array()) {
            if (w.get("id") && w.get("id")->is_string() && w.get("id")->str() == id) {
                const json::Value* r = w.get("rect");
                auto at = [&](std::size_t i) { return static_cast<float>(r->at(i)->as_f64().value_or(0)); };
                return Box{at(0), at(1), at(2), at(3), *w.get("enabled") == json::Value(true),
                           w.get("checked") && *w.get("checked") == json::Value(true)};
            }
        }
        return std::nullopt;
    }

    // Waits for a frame that drew the widget, and returns it.
    std::optional<Box> until_widget(std::string_view id)
    {
        return widget(poll_until([&] { return inspect(); }, [&](const json::Value& r) { return widget(r, id).has_value(); }),
                      id);
    }

    json::Value until_drawn(const std::string& text)
    {
        return poll_until([&] { return inspect(); }, [&](const json::Value& r) { return has_text(r, text); });
    }

    void click(const Box& b)
    {
        request("ui.click", json::Value::object({{"x", b.cx()}, {"y", b.cy()}}));
    }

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
    void scroll_back_to(std::string_view id)
    {
        for (int turn = 0; turn < 20; ++turn) {
            const auto b = until_widget(id);
            if (!b || b->y > 60)
                return;
            request("ui.wheel", json::Value::object({{"x", b->cx()}, {"y", 450}, {"dy", 120}}));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    }

    // Wheels the page until the widget stands above the status bar.
    void scroll_to(std::string_view id)
    {
        for (int turn = 0; turn < 20; ++turn) {
            const auto b = until_widget(id);
            if (!b || b->y + b->h < 840)
                return;
            request("ui.wheel", json::Value::object({{"x", b->cx()}, {"y", 450}, {"dy", -120}}));
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        }
    }

    bool click_widget(std::string_view id)
    {
        const auto b = until_widget(id);
        if (!b)
            return false;
        click(*b);
        return true;
    }

    std::string keep_screenshot(const std::string& name)
    {
        const std::string path = (shots_folder() / (name + ".png")).string();
        EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", path}})).get("result")) << name;
        return path;
    }

    std::size_t open_documents()
    {
        const json::Value tabs = run("ui.documents");
        const json::Value* docs = tabs.get("documents");
        return docs && docs->is_array() ? docs->as_array()->size() : 0;
    }

    bool file_tab_open()
    {
        const json::Value tab = file_tab();
        return tab.get("open") && *tab.get("open") == json::Value(true);
    }

    // Ends the program as a user would, so it writes its settings, and starts it again on the
    // same settings folder; or kills it, as a crash would.
    void restart(bool crash = false)
    {
        if (crash) {
            client.reset();
            ::kill(child->pid(), SIGKILL);
        } else {
            request("app.quit", json::Value::object({{"force", true}}));
        }
        ASSERT_TRUE(child->wait(std::chrono::seconds(30)));
        client.reset();
        child.reset();
        auto env = testing::current_environment();
        env = testing::with_env(env, "DISPLAY", xvfb.display());
        env = testing::with_env(env, "XDG_CONFIG_HOME", home.string());
        env = testing::with_env(env, "LC_ALL", "en_US.UTF-8");
        port = testing::free_port();
        child.emplace(std::vector<std::string>{kBinary, "--control", std::to_string(port)}, env, home.string());
        ASSERT_TRUE(child->started());
        key_file = home / "calvera" / ("control-key.local-" + std::to_string(port));
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
            ASSERT_FALSE(child->wait(milliseconds(50))) << "calvera ended early";
            ASSERT_LT(std::chrono::steady_clock::now(), give_up);
        }
        client.emplace(port);
        ASSERT_TRUE(client->connected());
        const std::string key = testing::read_whole(key_file.string());
        call(R"({"id": 1, "method": "auth", "params": {"key": ")" + key + "\"}}");
        request("ui.resize", json::Value::object({{"width", 1440}, {"height", 900}}));
    }

    void save_document(std::string_view template_name, const fs::path& path)
    {
        run("file.new", json::Value::object({{"template", std::string(template_name)}}));
        run("file.saveAs", json::Value::object({{"path", path.string()}}));
    }

    // Saves a document of each built-in template under its name in the home folder and waits
    // until Recent work lists them all.
    void save_recent_documents(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            save_document(name, home / (std::string(name) + ".docx"));
        poll_until([&] { return run("ui.recent"); }, [&](const json::Value& r) {
            return r.get("entries") && r.get("entries")->as_array()->size() == names.size();
        });
    }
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
