// Tests that open the window on a virtual display: the first frame's pixels in process, and the
// whole program driven through its control channel.

#include "base/env.h"
#include "control_client.h"
#include "formats/flow/pictures.h"
#include "json/value.h"
#include "test_process.h"
#include "ui/clipboard.h"
#include "ui/frame_host.h"
#include "ui/ui_state.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace calvera::ui {
namespace {

using testing::free_port;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

const std::string kBinary = std::string(CALVERA_BINARY_DIR) + "/apps/scribova/calvera";

// Width and height from a PNG's header.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const std::vector<std::uint8_t>& png)
{
    if (png.size() < 24 || png[0] != 0x89 || png[1] != 'P' || png[12] != 'I' || png[15] != 'R')
        return std::nullopt;
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(png[at]) << 24) | (std::uint32_t(png[at + 1]) << 16) | (std::uint32_t(png[at + 2]) << 8) |
               std::uint32_t(png[at + 3]);
    };
    return std::pair{be32(16), be32(20)};
}

void expect_near(const CapturedFrame& frame, int x, int y, std::array<int, 3> rgb, int tolerance)
{
    const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
    ASSERT_LT(at + 2, frame.rgba.size());
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(frame.rgba[at + static_cast<std::size_t>(c)], rgb[static_cast<std::size_t>(c)], tolerance)
            << "pixel (" << x << ", " << y << ") channel " << c;
}

TEST(Desktop, FirstFrameShowsTheSplash)
{
    testing::VirtualDisplay xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    ASSERT_TRUE(base::env::set("DISPLAY", xvfb.display()));
    auto host = FrameHost::create(std::nullopt);
    if (!host)
        GTEST_SKIP() << "no window with OpenGL 3.3 on the virtual display: " << host.error();
    auto app = create_app(LaunchOptions{}, AppContext{std::nullopt, (*host)->waker()});
    const CapturedFrame frame = (*host)->run_frame_and_capture(*app);
    ASSERT_EQ(frame.width, 1440u);
    ASSERT_EQ(frame.height, 920u);
    expect_near(frame, 288, 92, {44, 56, 61}, 2);  // the background's focus
    expect_near(frame, 469, 863, {245, 158, 11}, 3);  // the bar's first column: amber
    expect_near(frame, 1439, 919, {6, 182, 212}, 3);  // the bottom line ends in cyan

    // The system clipboard's plain text, both ways.
    ASSERT_TRUE(open_clipboard());
    ASSERT_TRUE(set_clipboard_text("نص Text"));
    EXPECT_EQ(clipboard_text(), "نص Text");
    host->reset();
    (void)base::env::unset("DISPLAY");
}

TEST(Desktop, DrivenThroughTheControlChannel)
{
    testing::VirtualDisplay xvfb;
    if (xvfb.display().empty())
        GTEST_SKIP() << "no virtual display: " << xvfb.problem();
    const fs::path home = fs::temp_directory_path() / ("calvera-e2e-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    const std::uint16_t port = free_port();
    auto env = testing::current_environment();
    env = testing::with_env(env, "DISPLAY", xvfb.display());
    env = testing::with_env(env, "XDG_CONFIG_HOME", home.string());
    testing::Child child({kBinary, "--control", std::to_string(port)}, env, home.string());
    ASSERT_TRUE(child.started());

    const fs::path key_file = home / "calvera" / ("control-key.local-" + std::to_string(port));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(key_file) || fs::file_size(key_file) < 64) {
        if (auto ended = child.wait(milliseconds(50))) {
            if (ended->err.find("Error: ") != std::string::npos)
                GTEST_SKIP() << "the program cannot open a window here: " << ended->err;
            FAIL() << "calvera ended early with " << ended->status << ": " << ended->err;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << child.err_so_far();
    }
    const std::string key = testing::read_whole(key_file.string());

    testing::RawClient client(port);
    ASSERT_TRUE(client.connected());
    auto call = [&](std::string_view line) {
        auto reply = client.call(line);
        EXPECT_TRUE(reply) << line;
        auto parsed = json::parse(reply.value_or("null"));
        EXPECT_TRUE(parsed) << *reply;
        return parsed ? *parsed : json::Value();
    };
    EXPECT_EQ(call(R"({"id": 1, "method": "auth", "params": {"key": ")" + key + "\"}}").to_compact(),
              R"({"id":1,"ok":true,"result":{}})");

    json::Value report = call(R"({"id": 2, "method": "ui.inspect"})");
    const json::Value* result = report.get("result");
    ASSERT_TRUE(result) << report.to_compact();
    EXPECT_EQ(result->get("window")->to_compact(), "[1440.0,920.0]");
    EXPECT_EQ(result->get("title")->as_string(), "Document1");
    EXPECT_EQ(result->get("dirty")->as_bool(), false);
    EXPECT_TRUE(result->get("canvasRect")->is_null());

    const std::string text = "مرحبا بالعالم — Hello";
    json::Value insert = json::Value::object(
        {{"id", 3}, {"method", "engine.execute"},
         {"params", json::Value::object({{"command", "text.insert"}, {"params", json::Value::object({{"text", text}})}})}});
    EXPECT_EQ(call(insert.to_compact()).get("ok")->as_bool(), true);
    EXPECT_EQ(call(R"({"id": 4, "method": "document.text"})").get("result")->get("text")->as_string(), text);
    EXPECT_EQ(call(R"({"id": 5, "method": "ui.inspect"})").get("result")->get("dirty")->as_bool(), true);
    EXPECT_EQ(call(R"({"id": 6, "method": "ui.key", "params": {"key": "Hyper"}})").to_compact(),
              R"({"error":"unknown key","id":6,"ok":false})");
    EXPECT_EQ(call(R"({"id": 7, "method": "ui.click", "params": {"x": 5}})").to_compact(),
              R"({"error":"missing x/y","id":7,"ok":false})");

    const json::Value shot = call(R"({"id": 8, "method": "ui.screenshot"})");
    ASSERT_TRUE(shot.get("result")) << shot.to_compact().substr(0, 200);
    auto png = formats::flow::base64_decode_lenient(*shot.get("result")->get("png")->as_string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png_size(*png), (std::pair<std::uint32_t, std::uint32_t>{1440, 920}));

    const std::string shot_path = (home / "shot.png").string();
    const json::Value saved = call(R"({"id": 9, "method": "ui.screenshot", "params": {"path": ")" + shot_path + "\"}}");
    EXPECT_EQ(saved.get("result")->get("path")->as_string(), shot_path);
    const std::string file = testing::read_whole(shot_path);
    EXPECT_EQ(png_size(std::vector<std::uint8_t>(file.begin(), file.end())),
              (std::pair<std::uint32_t, std::uint32_t>{1440, 920}));

    EXPECT_EQ(call(R"({"id": 10, "method": "app.quit"})").to_compact(), R"({"id":10,"ok":true,"result":{}})");
    auto ended = child.wait(std::chrono::seconds(30));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->err;
    EXPECT_FALSE(fs::exists(key_file));
    auto state = read_ui_state_file((home / "calvera").string());
    ASSERT_TRUE(state && state->window);
    EXPECT_EQ(state->window->width, 1440);
    EXPECT_EQ(state->window->height, 920);
    fs::remove_all(home);
}

}
}
