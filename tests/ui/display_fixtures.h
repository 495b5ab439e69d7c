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

namespace calvera::ui {
namespace display_fixtures {

// The pixel at (x, y) of the frame is `rgb`, each channel within `tolerance`.
void expect_near(const CapturedFrame& frame, int x, int y, std::array<int, 3> rgb, int tolerance);
// Writes the frame as a PNG under the build's test-output/ui_display folder, for a look after the run.
void keep_screenshot(const CapturedFrame& frame, const std::string& name);
[[nodiscard]] inline Point2 centre(const Rect& r) { return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; }

// The window's own frames in process: the ribbon's widget records say where each button is drawn.
class RibbonInProcess : public ::testing::Test {
protected:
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

}
}
