/*
 * Runs the application's own window on a virtual display and gives tests a way to act on it and
 * read the result. Input goes through control_dispatch into the app state, settle() draws frames
 * until the input queue is empty, and the outcome is then read from widget records, dialog state,
 * engine replies or captured pixels. The dialog fixture builds its gestures on the ribbon
 * fixture's control() and settle(), and both share one host and app that SetUp creates. Widget
 * positions come from drawn frames, so a change has to be settled before a widget is looked up
 * again.
 */
#include "display_fixtures.h"

#include "base/env.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "engine/executor.h"
#include "ui/dialogs/dialog_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/control_server.h"

#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace calvera::ui {
namespace display_fixtures {

namespace {

// A fatal assertion here leaves only this function, so the calling test carries on with a recorded
// failure.
void write_png(const CapturedFrame& frame, const std::filesystem::path& folder, const std::string& file)
{
    std::filesystem::create_directories(folder);
    render::Pixmap pixmap;
    pixmap.width = frame.width;
    pixmap.height = frame.height;
    pixmap.data = frame.rgba;
    const std::vector<std::uint8_t> png = render::encode_png(pixmap);
    ASSERT_FALSE(png.empty()) << file;
    std::ofstream(folder / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

}

// The name must bring its own extension, whereas keep_screenshot_in adds ".png" itself.
void keep_screenshot(const CapturedFrame& frame, const std::string& name)
{
    write_png(frame, std::filesystem::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display", name);
}

void keep_screenshot_in(const CapturedFrame& frame, std::string_view folder, std::string_view name)
{
    write_png(frame, std::filesystem::path(CALVERA_BINARY_DIR) / folder, std::string(name) + ".png");
}

using std::chrono::milliseconds;

void expect_near(const CapturedFrame& frame, int x, int y, std::array<int, 3> rgb, int tolerance)
{
    // Rows are packed at four bytes a pixel: in a frame 1440 wide, pixel (10, 2) starts at (2 *
    // 1440 + 10) * 4 = 11560. x has to be below the width, since a larger one would land in the
    // next row. Alpha is not compared.
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
    ASSERT_LT(at + 2, frame.rgba.size());
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(frame.rgba[at + static_cast<std::size_t>(c)], rgb[static_cast<std::size_t>(c)], tolerance)
            << "pixel (" << x << ", " << y << ") channel " << c;
}

void RibbonInProcess::SetUp()
{
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    // DISPLAY has to be set before the host is created, because the window opens on the display it
    // names.
    ASSERT_TRUE(base::env::set("DISPLAY", xvfb.display()));
    auto created = FrameHost::create(std::nullopt);
    if (!created)
        GTEST_SKIP() << "no window with OpenGL 3.3 on the virtual display: " << created.error();
    host = std::move(*created);
    app = create_app(LaunchOptions{.start_screen = StartScreen::Never}, AppContext{std::nullopt, host->waker()});
    // The splash is bounded by the clock, not by a frame count, as the time a frame takes varies
    // with the machine and build.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!app->splash.finished && std::chrono::steady_clock::now() < give_up) {
        (void)host->run_frame_and_capture(*app);
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_TRUE(app->splash.finished);
    // The ribbon is the classic layout's; the workspace layout has its options bar and tool rail
    // in its place.
    ASSERT_TRUE(dispatch_command(app->state, "ui.layout", json::Value::object({{"value", "classic"}})));
    (void)host->run_frame_and_capture(*app);
}

void RibbonInProcess::TearDown()
{
    // The app goes first because it was created with the host's waker. Both pointers are still
    // null after a skipped SetUp, where these resets do nothing.
    app.reset();
    host.reset();
    (void)base::env::unset("DISPLAY");
}

void RibbonInProcess::control(std::string_view method, json::Value params)
{
    const ControlOutcome outcome = control_dispatch(app->state, ControlRequest{std::string(method), std::move(params), {}});
    // Only an immediate reply is accepted; any other kind of outcome fails the test.
    const auto* reply = std::get_if<json::Value>(&outcome.value);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply->get("ok"), json::Value(true)) << method << ": " << reply->to_compact();
}

CapturedFrame RibbonInProcess::settle()
{
    // The cap keeps a queue that never empties from hanging the test; no failure is recorded here
    // when it is reached. Two frames always follow the loop, so a queue emptied in three frames
    // costs five, and an empty one costs two.
    for (int i = 0; i < 200 && !app->state.control_input_queue.empty(); ++i)
        (void)host->run_frame_and_capture(*app);
    (void)host->run_frame_and_capture(*app);
    return host->run_frame_and_capture(*app);
}

CapturedFrame RibbonInProcess::click_widget(std::string_view id)
{
    const auto target = widget(id);
    // A function that returns a frame cannot use the fatal ASSERT macros, so a missing widget is
    // recorded and a settled frame is still returned.
    EXPECT_TRUE(target) << id << " is not drawn";
    if (!target)
        return settle();
    EXPECT_TRUE(target->enabled) << id << " is greyed";
    control("ui.click", json::Value::object({{"x", centre(target->rect).x}, {"y", centre(target->rect).y}}));
    return settle();
}

std::optional<WidgetRecord> RibbonInProcess::widget(std::string_view id) const
{
    // The first record with the id wins, and it is returned as a copy, so it keeps the old
    // rectangle when later frames move the widget.
    for (const WidgetRecord& w : app->state.widgets) {
        if (w.id == id)
            return w;
    }
    return std::nullopt;
}

bool RibbonInProcess::bold_at_selection() const
{
    // Asks the engine, not the picture; an error or a reply without a boolean reads as not bold.
    auto state = engine::execute(app->state.session, "format.state", json::Value::object());
    const json::Value* bold = state ? state->get("bold") : nullptr;
    return bold && bold->is_bool() && bold->boolean();
}

void DialogInProcess::SetUp()
{
    // A skip inside the base SetUp returns only from the base, so the code below still runs and
    // must check host.
    RibbonInProcess::SetUp();
    // Frames of a sanitised build can take longer than a double click's usual interval; the two
    // clicks the channel sends are one double click whatever the frames cost.
    if (host)
        ImGui::GetIO().MouseDoubleClickTime = 2.0f;
}

void DialogInProcess::click(std::string_view id, int count)
{
    const std::optional<WidgetRecord> w = widget(id);
    ASSERT_TRUE(w) << "no widget " << id;
    control("ui.click", json::Value::object({{"x", centre(w->rect).x}, {"y", centre(w->rect).y}, {"count", count}}));
    (void)settle();
}

void DialogInProcess::click_alone(std::string_view id)
{
    // The distance between this corner and the widget breaks the click sequence, which the two
    // second double click time would otherwise join.
    control("ui.click", json::Value::object({{"x", 2}, {"y", 2}}));
    (void)settle();
    click(id);
}

void DialogInProcess::hover(std::string_view id)
{
    const std::optional<WidgetRecord> w = widget(id);
    ASSERT_TRUE(w) << "no widget " << id;
    control("ui.move", json::Value::object({{"x", centre(w->rect).x}, {"y", centre(w->rect).y}}));
    (void)settle();
    (void)settle();
}

void DialogInProcess::key(std::string_view name, bool ctrl)
{
    control("ui.key", json::Value::object({{"key", name}, {"ctrl", ctrl}}));
    (void)settle();
}

void DialogInProcess::type(std::string_view text)
{
    control("ui.text", json::Value::object({{"text", text}}));
    (void)settle();
}

void DialogInProcess::retype(std::string_view id, std::string_view text)
{
    // The click gives the field focus, which the select-all and the typing after it depend on.
    click(id);
    key("KeyA", true);
    key("Backspace");
    type(text);
}

void DialogInProcess::run(std::string_view id, json::Value params)
{
    control("engine.execute", json::Value::object({{"command", id}, {"params", std::move(params)}}));
    (void)settle();
}

void DialogInProcess::tab(std::string_view name)
{
    control("ui.tab", json::Value::object({{"tab", name}}));
    (void)settle();
}

std::string DialogInProcess::open_dialog() const
{
    return app->state.dialog ? dialog_name(*app->state.dialog) : std::string("(none)");
}

std::string DialogInProcess::open_dialog_kind() const
{
    return app->state.dialog ? app->state.dialog->kind : std::string("(none)");
}

const json::Value* DialogInProcess::form(std::string_view key) const
{
    // The pointer refers into the open dialog's own form, so read it before anything closes or
    // changes the dialog.
    return app->state.dialog ? app->state.dialog->form.get(key) : nullptr;
}

std::string DialogInProcess::message() const
{
    const json::Value* m = app->state.dialog ? app->state.dialog->memory.get("message") : nullptr;
    return m && m->is_string() ? std::string(m->str()) : std::string();
}

std::string DialogInProcess::document_text()
{
    auto text = engine::execute(app->state.session, "document.text", json::Value::object());
    const json::Value* t = text ? text->get("text") : nullptr;
    // A reply without a text string comes back whole in compact form, so a failed comparison shows
    // it; an engine error gives an empty string.
    return t && t->is_string() ? std::string(t->str()) : (text ? text->to_compact() : std::string());
}

std::size_t DialogInProcess::undo_depth() const
{
    return app->state.session.undo_stack.size();
}

std::vector<std::uint8_t> DialogInProcess::pixels_of(const CapturedFrame& frame, std::string_view id)
{
    std::vector<std::uint8_t> out;
    const std::optional<WidgetRecord> w = widget(id);
    EXPECT_TRUE(w) << id;
    if (!w)
        return out;
    // Edges are truncated and the far one is left out: x from 10.6 to 14.2 covers columns 10 to
    // 13. The frame should be the latest one, since widget() reads the current records.
    for (int y = static_cast<int>(w->rect.min.y); y < static_cast<int>(w->rect.max.y); ++y)
        for (int x = static_cast<int>(w->rect.min.x); x < static_cast<int>(w->rect.max.x); ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
            if (at + 3 < frame.rgba.size())
                out.insert(out.end(), frame.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                           frame.rgba.begin() + static_cast<std::ptrdiff_t>(at + 3));
        }
    return out;
}

void DialogInProcess::keep_screenshot(std::string_view name)
{
    // Each settle() draws at least two frames, so the picture kept is at least the 26th.
    for (int i = 0; i < 12; ++i)
        (void)settle();
    display_fixtures::keep_screenshot(settle(), "dialog-" + std::string(name) + ".png");
}

}
}
