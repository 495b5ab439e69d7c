#include "control_dispatch_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::ui {
namespace {

using namespace control_dispatch_fixtures;

// The state reply's view: every key of the record, nested ones included (objects keep their keys
// sorted, so the record's own order is not what is compared).
TEST(ControlDispatch, TheStateReplyWritesTheWholeView)
{
    Dispatcher d;
    auto view = [&] {
        const json::Value report = d.call("ui.inspect");
        const json::Value* written = report.get("result") ? report.get("result")->get("view") : nullptr;
        return written ? *written : json::Value();
    };
    std::vector<std::string_view> keys = {
        "zoom", "mode", "readMode", "focusMode", "marks", "ruler", "gridlines", "tableGridlines", "navPane",
        "stylesPane", "styleInspector", "commentsPane", "clipboardPane", "smartArtPane", "accessibilityPane",
        "altTextPane", "multiPage", "singleColumn", "fit", "webWidth", "darkMode", "showMarkup", "trackChangesPane",
        "proofing", "numeral", "hideInk", "draw", "fieldCodes", "hideWhiteSpace", "outline", "designMode",
        "fullScreen"};
    std::sort(keys.begin(), keys.end());
    const json::Value fresh = view();
    ASSERT_TRUE(fresh.as_object()) << fresh.to_compact();
    std::vector<std::string_view> written;
    for (const auto& [key, value] : *fresh.as_object())
        written.push_back(key);
    EXPECT_EQ(written, keys);

    struct Expect {
        std::string_view key;
        std::string_view compact;
    };
    const Expect fresh_values[] = {
        {"zoom", "1.0"},          {"mode", R"("print")"},    {"ruler", "true"},           {"tableGridlines", "true"},
        {"multiPage", "false"},   {"singleColumn", "false"}, {"fit", R"("")"},            {"webWidth", "800.0"},
        {"showMarkup", "true"},   {"proofing", "true"},      {"numeral", R"("arabic")"},  {"marks", "false"},
        {"outline", R"({"collapsed":[],"firstLineOnly":false,"hideFormatting":false,"showLevel":0})"},
    };
    for (const Expect& e : fresh_values)
        EXPECT_EQ(fresh.get(e.key)->to_compact(), e.compact) << e.key;
    const json::Value* draw = fresh.get("draw");
    ASSERT_TRUE(draw && draw->as_object());
    std::vector<std::string_view> draw_keys;
    for (const auto& [key, value] : *draw->as_object())
        draw_keys.push_back(key);
    EXPECT_EQ(draw_keys, (std::vector<std::string_view>{"highlighter", "inkToShape", "mode", "pen", "pencil", "pens"}));
    EXPECT_EQ(draw->get("mode")->to_compact(), R"("select")");

    // Fitting the page width shows one column; a plain percentage clears the fit again.
    ASSERT_EQ(d.call("engine.execute", params(R"({"command": "view.zoom", "params": {"value": "pageWidth"}})"))
                  .get("ok")->as_bool(),
              true);
    const json::Value fitted = view();
    EXPECT_EQ(fitted.get("fit")->to_compact(), R"("pageWidth")");
    EXPECT_EQ(fitted.get("singleColumn")->to_compact(), "true");
    EXPECT_EQ(fitted.get("multiPage")->to_compact(), "false");
    ASSERT_EQ(d.call("engine.execute", params(R"({"command": "view.zoom", "params": {"value": 150}})"))
                  .get("ok")->as_bool(),
              true);
    EXPECT_EQ(view().get("zoom")->to_compact(), "1.5");
    EXPECT_EQ(view().get("fit")->to_compact(), R"("")");
}

TEST(ControlDispatch, ScreenshotsAreAnsweredByTheirOwnCapture)
{
    AppState state{engine::session_new(doc::new_document())};
    auto channel = base::chan::unbounded<ControlRequest>();
    state.requests = std::move(channel.receiver);
    auto first = base::chan::unbounded<json::Value>();
    auto second = base::chan::unbounded<json::Value>();
    (void)channel.sender.send(ControlRequest{"ui.screenshot", json::Value::object(), first.sender});
    (void)channel.sender.send(ControlRequest{"ui.screenshot", json::Value::object(), second.sender});
    first.sender.reset();
    second.sender.reset();

    const double t0 = 1'000'000;
    handle_control_requests(state, t0);
    ASSERT_EQ(state.pending_screenshot_replies.size(), 2u);
    bool soon = false;
    EXPECT_TRUE(advance_screenshots(state, t0 + 200, {}, soon).empty());  // frame 1
    EXPECT_TRUE(advance_screenshots(state, t0 + 200, {}, soon).empty());  // frame 2
    EXPECT_EQ(advance_screenshots(state, t0 + 200, {}, soon), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_TRUE(soon);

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

    const std::string missing = (std::filesystem::temp_directory_path() / "no-such-folder-calvera" / "a.png").string();
    const json::Value failed = screenshot_reply(frame, missing);
    EXPECT_TRUE(failed.get("error")->as_string()->starts_with(missing + ": "));
}

}
}
