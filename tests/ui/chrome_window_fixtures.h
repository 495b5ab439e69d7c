#pragma once

// The window in process with a settings folder of its own, which a restart keeps: the Options and
// command search tests change a setting, start the program again and look for the effect.

#include "json/value.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

class ChromeWindow : public ::testing::Test {
protected:
    // Out of line, in window_lifetimes_fixtures.cpp: inline, every test file would compile the
    // window's and the display's own construction and destruction again.
    ChromeWindow();
    ~ChromeWindow() override;
    void SetUp() override;
    void TearDown() override;

    // Settings written as at exit, the program gone, and started again on the same folder.
    void restart();
    void control(std::string_view method, json::Value params = json::Value::object());
    json::Value run(std::string_view command, json::Value params = json::Value::object());
    CapturedFrame settle();
    [[nodiscard]] std::optional<WidgetRecord> widget(std::string_view id) const;
    // A click at the middle of the widget drawn under `id` (it must be there), then frames until
    // the click is used.
    void click(std::string_view id);
    // Scrolls a long page with the wheel until the widget under `id` is inside the window.
    void reveal(std::string_view id);
    void type(std::string_view text);
    void key(std::string_view name);
    [[nodiscard]] std::vector<std::string> drawn() const;
    [[nodiscard]] bool drew(std::string_view text) const;
    void keep_screenshot(const CapturedFrame& frame, std::string_view name) const;
    // Opens File › Options on `pane`.
    void open_options(std::string_view pane);

    testing::VirtualDisplay xvfb;
    std::unique_ptr<FrameHost> host;
    std::unique_ptr<DesktopApp> app;
    std::filesystem::path settings;
    // The window opens on its document unless a test asks for the start the user's setting gives.
    StartScreen start_screen = StartScreen::Never;

private:
    void start();
};

}
