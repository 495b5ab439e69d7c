/*
 * Plays the interface loop by hand: two screenshot requests arrive through the channel,
 * advance_screenshots is stepped with invented times and frames, and each reply is read from its
 * request's own channel. Time is passed in as a number, so the timeout is tested without waiting.
 */
#include "control_dispatch_fixtures.h"
#include "ui/frame/pending_screenshot.h"
#include "ui/shell/control_server.h"

#include "doc/construct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace control_dispatch_fixtures;

TEST(ControlDispatch, ScreenshotsAreAnsweredByTheirOwnCapture)
{
    AppState state{engine::session_new(doc::new_document())};
    auto channel = base::chan::unbounded<ControlRequest>();
    state.requests = std::make_unique<base::chan::Receiver<ControlRequest>>(std::move(channel.receiver));
    auto first = base::chan::unbounded<json::Value>();
    auto second = base::chan::unbounded<json::Value>();
    (void)channel.sender.send(ControlRequest{"ui.screenshot", json::Value::object(), first.sender});
    (void)channel.sender.send(ControlRequest{"ui.screenshot", json::Value::object(), second.sender});
    // The test drops its own senders, leaving the copies inside the queued requests as the only
    // way to answer.
    first.sender.reset();
    second.sender.reset();

    const double t0 = 1'000'000;
    handle_control_requests(state, t0);
    ASSERT_EQ(state.pending_screenshot_replies.size(), 2u);
    bool soon = false;
    // The time is the same in all three calls, so it is the number of frames gone by that releases
    // both captures on the third.
    EXPECT_TRUE(advance_screenshots(state, t0 + 200, {}, soon).empty());  // frame 1
    EXPECT_TRUE(advance_screenshots(state, t0 + 200, {}, soon).empty());  // frame 2
    EXPECT_EQ(advance_screenshots(state, t0 + 200, {}, soon), (std::vector<std::uint64_t>{1, 2}));
    // This flag stays true while a reply is outstanding and is false at the end, when both
    // requests have been answered.
    EXPECT_TRUE(soon);

    // The frame carries capture id 2, so it answers the second request although the first still
    // waits. The image is 2 by 1: two pixels of four bytes, eight in all.
    CapturedFrame frame{2, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    (void)advance_screenshots(state, t0 + 220, {frame}, soon);
    auto answered = second.receiver.try_recv();
    ASSERT_EQ(answered.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(answered.value->get("result")->get("width")->as_u64(), 2u);
    EXPECT_TRUE(answered.value->get("result")->get("png")->is_string());
    EXPECT_EQ(first.receiver.try_recv().status, base::chan::RecvStatus::Empty);

    (void)advance_screenshots(state, t0 + 8000, {}, soon);
    auto expired = first.receiver.try_recv();
    ASSERT_EQ(expired.status, base::chan::RecvStatus::Ok);
    EXPECT_EQ(expired.value->get("error")->as_string(), "no frame was presented (window hidden?); use ui.render");
    EXPECT_FALSE(soon);

    // The parent folder does not exist, so writing the picture fails and the error starts with the
    // path.
    const std::string missing = (std::filesystem::temp_directory_path() / "no-such-folder-calvera" / "a.png").string();
    const json::Value failed = screenshot_reply(frame, missing);
    EXPECT_TRUE(failed.get("error")->as_string()->starts_with(missing + ": "));
}

}
}
