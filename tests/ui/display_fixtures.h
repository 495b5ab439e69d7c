#pragma once

// What the window tests share, for the files that hold them by subject.

#include "json/value.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace display_fixtures {

// The pixel at (x, y) of the frame is `rgb`, each channel within `tolerance`.
void expect_near(const CapturedFrame& frame, int x, int y, std::array<int, 3> rgb, int tolerance);
// Writes the frame as a PNG under the build's test-output/ui_display folder, for a look after the run.
void keep_screenshot(const CapturedFrame& frame, const std::string& name);
// The same as "{name}.png" in `folder` of the build tree ("tests/ui/ribbon-screenshots").
void keep_screenshot_in(const CapturedFrame& frame, std::string_view folder, std::string_view name);
[[nodiscard]] inline Point2 centre(const Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

// The window's own frames in process: the ribbon's widget records say where each button is drawn.
class RibbonInProcess : public ::testing::Test {
protected:
    // Out of line, in window_lifetimes_fixtures.cpp: inline, every test file would compile the
    // window's and the display's own construction and destruction again.
    RibbonInProcess();
    ~RibbonInProcess() override;
    void SetUp() override;
    void TearDown() override;

    void control(std::string_view method, json::Value params = json::Value::object());
    // Frames until the queued input is used, and one more that draws the outcome.
    CapturedFrame settle();
    std::optional<WidgetRecord> widget(std::string_view id) const;
    bool bold_at_selection() const;
    // Frames until `done` holds, or about ten seconds: work of other threads answers in its own time.
    template <typename Done>
    CapturedFrame settle_until(Done done)
    {
        CapturedFrame frame = settle();
        for (int i = 0; i < 400 && !done(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            frame = settle();
        }
        return frame;
    }
    // A left click at the middle of the drawn widget, and the frame that shows its outcome; fails
    // the test when the widget is not drawn or greyed.
    CapturedFrame click_widget(std::string_view id);

    testing::VirtualDisplay xvfb;
    std::unique_ptr<FrameHost> host;
    std::unique_ptr<DesktopApp> app;
};

// A dialog driven as a user would: clicks, keys and typing through the control channel at the
// rectangles the frame records, and the open dialog's form and messages read back.
class DialogInProcess : public RibbonInProcess {
protected:
    void SetUp() override;

    // `count` clicks at the middle of the drawn widget (two make a double click); fails the test
    // when it is not drawn.
    void click(std::string_view id, int count = 1);
    // Clicks far from any control first, so that two clicks in a row are never one double click.
    void click_alone(std::string_view id);
    void hover(std::string_view id);
    void key(std::string_view name, bool ctrl = false);
    void type(std::string_view text);
    // Replaces a text field's contents: a click, everything selected and deleted, the new text.
    void retype(std::string_view id, std::string_view text);
    // A command through the channel's executor, as a script would send it.
    void run(std::string_view id, json::Value params = json::Value::object());
    void tab(std::string_view name);

    // The open dialog's short name ("(none)" when none is open), or its kind, which names one
    // form that several dialogs share.
    [[nodiscard]] std::string open_dialog() const;
    [[nodiscard]] std::string open_dialog_kind() const;
    [[nodiscard]] const json::Value* form(std::string_view key) const;
    // The message line of the open dialog, empty when none is shown.
    [[nodiscard]] std::string message() const;
    [[nodiscard]] std::string document_text();
    [[nodiscard]] std::size_t undo_depth() const;
    // The RGB bytes of a recorded widget's rectangle, row by row.
    [[nodiscard]] std::vector<std::uint8_t> pixels_of(const CapturedFrame& frame, std::string_view id);
    // "dialog-{name}.png" in the test output, after the frames that glyph images take to fill in.
    void keep_screenshot(std::string_view name);
};

}
}
