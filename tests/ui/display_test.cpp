// Tests that open the window on a virtual display: the first frame's pixels in process.

#include "display_fixtures.h"

#include "base/env.h"
#include "control_client.h"
#include "formats/flow/pictures.h"
#include "json/value.h"
#include "render/picture.h"
#include "test_process.h"
#include "ui/system/clipboard.h"
#include "ui/shell/control_dispatch.h"
#include "engine/cmd/file/export.h"
#include "engine/executor.h"
#include "ui/frame/desktop_app.h"
#include "ui/shell/frame_host.h"
#include "ui/state/ui_state.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
using testing::free_port;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

TEST(Desktop, FirstFrameShowsTheSplash)
{
    testing::VirtualDisplay xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    ASSERT_TRUE(base::env::set("DISPLAY", xvfb.display()));
    auto host = FrameHost::create(std::nullopt);
    if (!host)
        GTEST_SKIP() << "no window with OpenGL 3.3 on the virtual display: " << host.error();
    auto app = create_app(LaunchOptions{.start_screen = StartScreen::Never}, AppContext{std::nullopt, (*host)->waker()});
    const CapturedFrame frame = (*host)->run_frame_and_capture(*app);
    ASSERT_EQ(frame.width, 1440u);
    ASSERT_EQ(frame.height, 920u);
    expect_near(frame, 288, 92, {44, 56, 61}, 2);  // the background's focus
    expect_near(frame, 469, 863, {245, 158, 11}, 3);  // the bar's first column: amber
    expect_near(frame, 1439, 919, {6, 182, 212}, 3);  // the bottom line ends in cyan
    expect_near(frame, 757, 256, {246, 241, 227}, 3);  // the picture's page
    expect_near(frame, 714, 155, {44, 56, 61}, 3);     // and its heading line

    // The system clipboard's plain text, both ways.
    ASSERT_TRUE(open_clipboard());
    ASSERT_TRUE(set_clipboard_text("نص Text"));
    EXPECT_EQ(clipboard_text(), "نص Text");
    host->reset();
    (void)base::env::unset("DISPLAY");
}

}
}
