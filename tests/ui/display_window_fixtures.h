#pragma once

// What the tests of the window driven by hand share: the program on a virtual display that keeps its
// screen in a file, with real key and pointer events through the X server's test extension.

#include "display_driven_fixtures.h"
#include "test_paths.h"
#include "x_input.h"

#include "engine/executor.h"
#include "engine/session.h"
#include "doc/construct.h"
#include "ui/chrome/title_bar.h"
#include "ui/frame/desktop_app.h"
#include "ui/frame/open_prompt.h"
#include "ui/theme/palette.h"
#include "ui/ribbon/ribbon.h"
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace window_fixtures {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Screenshots a person looks at: kept with the build's test output.
inline fs::path shots_folder()
{
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display";
    fs::create_directories(folder);
    return folder;
}

inline std::string new_screen_folder()
{
    static std::atomic<int> counter{0};
    const fs::path folder =
        fs::temp_directory_path() / ("calvera-screen-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

inline float number(const json::Value* value)
{
    return value && value->as_f64() ? static_cast<float>(*value->as_f64()) : std::nanf("");
}

struct WidgetBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};

// The folder of the display's screen file, made before the display starts.
struct ScreenFolder {
    ScreenFolder() : screen_folder(new_screen_folder()) {}
    ~ScreenFolder() { fs::remove_all(screen_folder); }
    std::string screen_folder;
};

class WindowByHand : protected ScreenFolder, public DrivenDesktop {
protected:
    WindowByHand() : DrivenDesktop(screen_folder) {}

    void SetUp() override
    {
        DrivenDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        input.emplace(xvfb.display(), home.string());
        if (!input->available())
            GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
        window = input->window_of(child->pid());
        ASSERT_TRUE(window) << "the program's window was not found on the display";
        ASSERT_TRUE(input->focus(*window));
    }

    std::vector<std::pair<std::string, std::string>> more_env() override { return env; }

    json::Value inspect(bool widgets = false)
    {
        const json::Value reply = request("ui.inspect", json::Value::object({{"widgets", widgets}}));
        const json::Value* result = reply.get("result");
        return result ? *result : json::Value();
    }

    std::optional<WidgetBox> widget(std::string_view id)
    {
        const json::Value state = inspect(true);
        const json::Value* list = state.get("widgets");
        for (std::size_t i = 0; list && list->at(i); ++i) {
            const json::Value* w = list->at(i);
            if (w->get("id") && w->get("id")->is_string() && w->get("id")->str() == id) {
                const json::Value* r = w->get("rect");
                const float x = number(r->at(0)), y = number(r->at(1));
                return WidgetBox{x, y, x + number(r->at(2)), y + number(r->at(3))};
            }
        }
        return std::nullopt;
    }

    json::Value run(std::string_view command, json::Value params = json::Value::object())
    {
        return request("engine.execute", json::Value::object({{"command", command}, {"params", std::move(params)}}));
    }

    std::string text()
    {
        const json::Value reply = request("document.text");
        const json::Value* result = reply.get("result");
        return result && result->get("text") ? std::string(result->get("text")->as_string().value_or("")) : "";
    }

    // Waits for what `check` looks for in the state report, and gives the last report.
    json::Value wait_for(const std::function<bool(const json::Value&)>& check)
    {
        return poll_until([&] { return inspect(); }, check);
    }

    // The splash fades over the workspace for a moment after the control channel opens; pointer
    // input reaches the workspace once it is gone.
    void wait_for_the_workspace() { std::this_thread::sleep_for(milliseconds(1500)); }

    // The ribbon is the classic layout's; the workspace layout has its options bar and tool rail.
    void use_the_ribbon() { run("ui.layout", json::Value::object({{"value", "classic"}})); }

    // The window's top-left corner on the screen.
    std::pair<int, int> window_origin()
    {
        const auto shell = input->run({"getwindowgeometry", "--shell", *window});
        int x = 0, y = 0;
        if (shell) {
            std::istringstream lines(*shell);
            std::string line;
            while (std::getline(lines, line)) {
                if (line.starts_with("X="))
                    x = std::stoi(line.substr(2));
                else if (line.starts_with("Y="))
                    y = std::stoi(line.substr(2));
            }
        }
        return {x, y};
    }

    void keep_screenshot(const std::string& name)
    {
        const std::string path = (shots_folder() / name).string();
        const json::Value saved = request("ui.screenshot", json::Value::object({{"path", path}}));
        EXPECT_TRUE(saved.get("result")) << saved.to_compact();
    }

    std::vector<std::pair<std::string, std::string>> env;
    std::optional<testing::XInput> input;
    std::optional<std::string> window;
};

}
}
