/*
 * Runs the desktop application inside the test process on a virtual X display and drives it with
 * synthetic input. Clicks, text, keys and wheel turns go through the control dispatcher, and
 * frames are then run until the queued input is used. Tests read the results from the widget
 * records and drawn texts those frames leave behind. The host outlives each application built on
 * it, because the application is given the host's waker; a restart replaces only the application
 * and keeps the window and settings folder.
 */
#include "chrome_window_fixtures.h"

#include "base/env.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/control_server.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace calvera::ui {

namespace fs = std::filesystem;

void ChromeWindow::SetUp()
{
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    // DISPLAY has to be set before the host is created, since that is when the window picks its
    // display.
    ASSERT_TRUE(base::env::set("DISPLAY", xvfb.display()));
    auto created = FrameHost::create(std::nullopt);
    if (!created)
        GTEST_SKIP() << "no window with OpenGL 3.3 on the virtual display: " << created.error();
    host = std::move(*created);
    // The process id keeps test processes running side by side out of each other's settings, and
    // clearing the folder first drops leftovers from an earlier process with the same id.
    settings = fs::temp_directory_path() / ("calvera-chrome-" + std::to_string(::getpid()));
    fs::remove_all(settings);
    fs::create_directories(settings);
    start();
}

void ChromeWindow::start()
{
    app = create_app(LaunchOptions{.start_screen = start_screen}, AppContext{settings.string(), host->waker()});
    // The splash is waited out by running frames, with a 60 s limit so that a stuck start fails
    // the test instead of hanging it.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!app->splash.finished && std::chrono::steady_clock::now() < give_up) {
        (void)host->run_frame_and_capture(*app);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(app->splash.finished);
    (void)settle();
}

void ChromeWindow::restart()
{
    // Settings must be written while the old application still exists; the new one then reads the
    // same folder.
    save_on_exit(*app);
    app.reset();
    start();
}

void ChromeWindow::TearDown()
{
    app.reset();
    host.reset();
    (void)base::env::unset("DISPLAY");
    // The path is still empty when SetUp skipped early, as TearDown runs after a skip too.
    if (!settings.empty())
        fs::remove_all(settings);
}

void ChromeWindow::control(std::string_view method, json::Value params)
{
    // An outcome without an immediate JSON reply ends this helper, while a reply whose "ok" is not
    // true is recorded as a failure and the test goes on.
    const ControlOutcome outcome = control_dispatch(app->state, ControlRequest{std::string(method), std::move(params), {}});
    const auto* reply = std::get_if<json::Value>(&outcome.value);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply->get("ok"), json::Value(true)) << method << ": " << reply->to_compact();
}

// Calls the command directly, bypassing the control methods, and runs no frames, so callers settle
// before looking at the window. A failed command is recorded and yields a default value.
json::Value ChromeWindow::run(std::string_view command, json::Value params)
{
    auto result = dispatch_command(app->state, command, params);
    EXPECT_TRUE(result) << command << ": " << (result ? "" : result.error());
    return result ? *result : json::Value();
}

CapturedFrame ChromeWindow::settle()
{
    // Draining stops after 200 frames even if input remains. Three more frames follow, so that the
    // layout catches up with the last input, and the final one is returned.
    for (int i = 0; i < 200 && !app->state.control_input_queue.empty(); ++i)
        (void)host->run_frame_and_capture(*app);
    (void)host->run_frame_and_capture(*app);
    (void)host->run_frame_and_capture(*app);
    return host->run_frame_and_capture(*app);
}

// Returns a copy of the first record with this id, so it keeps the old position once later frames
// move the widget.
std::optional<WidgetRecord> ChromeWindow::widget(std::string_view id) const
{
    for (const WidgetRecord& w : app->state.widgets) {
        if (w.id == id)
            return w;
    }
    return std::nullopt;
}

void ChromeWindow::reveal(std::string_view id)
{
    // A long page scrolls: the wheel turns over the widget until it is inside the window. The
    // toolkit takes the wheel in notches of about five lines each, so a turn is one notch: a
    // larger one throws the page from one end to the other and jumps over a widget that shows at
    // neither end.
    const CapturedFrame frame = settle();
    // Leaves a margin of 40 at the bottom: in a window 800 high, a widget ending at 760 or lower
    // still counts as hidden.
    const float bottom = static_cast<float>(frame.height) - 40;
    float step = -1;
    for (int turn = 0; turn < 120; ++turn) {
        const auto w = widget(id);
        // Only an Options control can be scrolled back down into view; the rows above the page
        // (the title row, the ribbon) are always where they are.
        const bool above = w && id.starts_with("options:") && w->rect.min.y < 90;
        // A missing widget also ends the search quietly; click reports it afterwards.
        if (!w || (w->rect.max.y < bottom && !above))
            return;
        const bool below = w->rect.max.y >= bottom;
        // The pointer takes the widget's x but the window's middle height, because the widget
        // itself may lie outside the window.
        control("ui.wheel", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                 {"y", static_cast<float>(frame.height) / 2},
                                                 {"dy", below ? step : -step}}));
        (void)settle();
        const auto after = widget(id);
        if (!after || (after->rect.min.y == w->rect.min.y && turn > 0))
            return;  // the page cannot move further
        // The first turn tells which way the wheel moves the page.
        if (turn == 0 && (below ? after->rect.min.y > w->rect.min.y : after->rect.min.y < w->rect.min.y))
            step = -step;
    }
}

void ChromeWindow::click(std::string_view id)
{
    reveal(id);
    // Looked up only after revealing, since scrolling changes the rect whose centre is clicked.
    const auto w = widget(id);
    ASSERT_TRUE(w) << "no widget " << id;
    control("ui.click", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                             {"y", (w->rect.min.y + w->rect.max.y) / 2}}));
    (void)settle();
}

void ChromeWindow::type(std::string_view text)
{
    control("ui.text", json::Value::object({{"text", std::string(text)}}));
    (void)settle();
}

void ChromeWindow::key(std::string_view name)
{
    control("ui.key", json::Value::object({{"key", std::string(name)}}));
    (void)settle();
}

std::vector<std::string> ChromeWindow::drawn() const { return last_drawn_texts(); }

// Matches a whole drawn text exactly; a part of a longer text does not count.
bool ChromeWindow::drew(std::string_view text) const
{
    const std::vector<std::string> texts = drawn();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Writes under the build folder, so the image survives TearDown; a later one with the same name
// replaces it.
void ChromeWindow::keep_screenshot(const CapturedFrame& frame, std::string_view name) const
{
    const fs::path dir = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display";
    fs::create_directories(dir);
    render::Pixmap pixmap;
    pixmap.width = frame.width;
    pixmap.height = frame.height;
    pixmap.data = frame.rgba;
    const std::vector<std::uint8_t> png = render::encode_png(pixmap);
    std::ofstream(dir / (std::string(name) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

void ChromeWindow::open_options(std::string_view pane)
{
    run("ui.options", json::Value::object({{"pane", std::string(pane)}}));
    (void)settle();
}

}
