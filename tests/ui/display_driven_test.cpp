// Tests that open the window on a virtual display: the whole program driven through its control
// channel.

#include "display_driven_fixtures.h"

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

using namespace display_driven_fixtures;
using testing::free_port;

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Width and height from a PNG's header.
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const std::vector<std::uint8_t>& png)
{
    // The header needs 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk type, then 4 each
    // for width and height. A few bytes of the signature and of "IHDR" are sampled, and the size
    // test comes first so that no index runs past the end.
    if (png.size() < 24 || png[0] != 0x89 || png[1] != 'P' || png[12] != 'I' || png[15] != 'R')
        return std::nullopt;
    // PNG stores its numbers with the high byte first: 00 00 05 A0 is 5 * 256 + 160 = 1440. Each
    // byte is widened to 32 unsigned bits before its shift, since a plain byte would become a
    // signed int and a high one would reach the sign bit at 24.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(png[at]) << 24) | (std::uint32_t(png[at + 1]) << 16) | (std::uint32_t(png[at + 2]) << 8) |
               std::uint32_t(png[at + 3]);
    };
    return std::pair{be32(16), be32(20)};
}

// The steps depend on their order: the clean title and flag are read before the insertion, the
// pictures are taken while the program runs, and the saved window state is read only after it has
// ended.
TEST_F(DrivenDesktop, ServesTheControlChannel)
{
    json::Value report = call(R"({"id": 2, "method": "ui.inspect"})");
    const json::Value* result = report.get("result");
    ASSERT_TRUE(result) << report.to_compact();
    // The reply is compared as compact text, so the sizes have to come out as decimals, "1440.0"
    // and not "1440".
    EXPECT_EQ(result->get("window")->to_compact(), "[1440.0,920.0]");
    EXPECT_EQ(result->get("title")->as_string(), "Document1");
    EXPECT_EQ(result->get("dirty")->as_bool(), false);

    // Right-to-left letters, a dash outside ASCII and Latin letters in one string show that the
    // text passes through JSON both ways unchanged.
    const std::string text = "مرحبا بالعالم — Hello";
    json::Value insert = json::Value::object(
        {{"id", 3}, {"method", "engine.execute"},
         {"params", json::Value::object({{"command", "text.insert"}, {"params", json::Value::object({{"text", text}})}})}});
    EXPECT_EQ(call(insert.to_compact()).get("ok")->as_bool(), true);
    EXPECT_EQ(call(R"({"id": 4, "method": "document.text"})").get("result")->get("text")->as_string(), text);
    EXPECT_EQ(call(R"({"id": 5, "method": "ui.inspect"})").get("result")->get("dirty")->as_bool(), true);
    // A bad request gets an error that carries its own id, and the channel stays usable: the
    // requests with ids 7 to 11 follow on it.
    EXPECT_EQ(call(R"({"id": 6, "method": "ui.key", "params": {"key": "Hyper"}})").to_compact(),
              R"({"error":"bad parameters: unknown key","id":6,"ok":false})");
    EXPECT_EQ(call(R"({"id": 7, "method": "ui.click", "params": {"x": 5}})").to_compact(),
              R"({"error":"bad parameters: missing x/y","id":7,"ok":false})");

    const json::Value shot = call(R"({"id": 8, "method": "ui.screenshot"})");
    // Only the first 200 characters go into the failure message, since a reply may hold a whole
    // picture in base64.
    ASSERT_TRUE(shot.get("result")) << shot.to_compact().substr(0, 200);
    auto png = formats::flow::base64_decode_lenient(*shot.get("result")->get("png")->as_string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png_size(*png), (std::pair<std::uint32_t, std::uint32_t>{1440, 920}));

    const std::string shot_path = (home / "shot.png").string();
    // Given a path, the program writes the picture there and repeats the path in its reply. The
    // path is spliced into the JSON unescaped, so it must hold no quote or backslash.
    const json::Value saved = call(R"({"id": 9, "method": "ui.screenshot", "params": {"path": ")" + shot_path + "\"}}");
    EXPECT_EQ(saved.get("result")->get("path")->as_string(), shot_path);
    const std::string file = testing::read_whole(shot_path);
    EXPECT_EQ(png_size(std::vector<std::uint8_t>(file.begin(), file.end())),
              (std::pair<std::uint32_t, std::uint32_t>{1440, 920}));

    // The inserted words are unsaved: quitting asks first, and not saving them lets the window close.
    EXPECT_EQ(call(R"({"id": 10, "method": "app.quit"})").to_compact(),
              R"({"id":10,"ok":true,"result":{"pending":"saveChanges"}})");
    // "dontSave" finishes the quit and answers done true, whereas a cancelled quit answers done
    // false.
    EXPECT_EQ(call(R"({"id": 11, "method": "ui.saveChanges", "params": {"answer": "dontSave"}})").to_compact(),
              R"({"id":11,"ok":true,"result":{"done":true}})");
    auto ended = child->wait(std::chrono::seconds(30));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->status, 0) << ended->err;
    EXPECT_FALSE(fs::exists(key_file));
    // The window's size is kept in the user's state file, which is read here after the process has
    // ended.
    auto state = read_ui_state_file((home / "calvera").string());
    ASSERT_TRUE(state && state->window);
    EXPECT_EQ(state->window->width, 1440);
    EXPECT_EQ(state->window->height, 920);
}

// A missing or non-numeric value becomes NaN, for which every ordering comparison is false. A
// check of a caret or page position then fails, and a poll goes on, where a zero could have passed
// by chance.
float number(const json::Value* value)
{
    return value && value->as_f64() ? static_cast<float>(*value->as_f64()) : std::nanf("");
}

// A resize far past what the renderer can draw is narrowed, not obeyed: the program answers, keeps
// drawing, and a size within bounds afterwards is taken as asked.
TEST_F(DrivenDesktop, AResizePastTheRenderersLimitsIsNarrowedAndTheWindowKeepsDrawing)
{
    // Error replies and reports without two numeric sizes give nullopt, so the poll below can try
    // this on whatever comes back.
    auto window_of = [](const json::Value& report) -> std::optional<std::pair<double, double>> {
        const json::Value* result = report.get("result");
        const json::Value* window = result ? result->get("window") : nullptr;
        if (!window || !window->at(0) || !window->at(1) || !window->at(0)->as_f64() || !window->at(1)->as_f64())
            return std::nullopt;
        return std::pair{*window->at(0)->as_f64(), *window->at(1)->as_f64()};
    };
    // An ok reply only says that the request was taken, so the size is polled from ui.inspect
    // until done accepts it. For that, done must be false for the size the window had before, or
    // the poll would end on the old one.
    auto resized_to = [&](double width, double height, const std::function<bool(double, double)>& done) {
        const json::Value reply =
            request("ui.resize", json::Value::object({{"width", width}, {"height", height}}));
        EXPECT_TRUE(reply.get("ok") && reply.get("ok")->as_bool() == true) << reply.to_compact();
        const json::Value report = poll_until([&] { return request("ui.inspect"); }, [&](const json::Value& r) {
            auto w = window_of(r);
            return w && done(w->first, w->second);
        });
        return window_of(report);
    };

    // The narrowed size is not fixed in advance, so the poll waits for growth in both directions
    // from 1440 by 920. A window that took 32767 as asked would then fail the bound of 16384.
    auto huge = resized_to(32767, 32767, [](double w, double h) { return w > 1440 && h > 920; });
    ASSERT_TRUE(huge);
    EXPECT_LE(huge->first, 16384);
    EXPECT_LE(huge->second, 16384);

    // Below the window's least size the least size is taken.
    auto tiny = resized_to(100, 50, [](double w, double h) { return w < 1440 && h < 920; });
    ASSERT_TRUE(tiny);
    // Both sides are raised to their own least value: 100 becomes 760 and 50 becomes 480.
    EXPECT_EQ(*tiny, (std::pair<double, double>{760, 480}));

    auto plain = resized_to(1000, 700, [](double w, double h) { return w == 1000 && h == 700; });
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (std::pair<double, double>{1000, 700}));
    // The picture must have the new size too, which shows that drawing followed the window through
    // all three resizes.
    const json::Value shot = request("ui.screenshot");
    ASSERT_TRUE(shot.get("result")) << shot.to_compact().substr(0, 200);
    auto png = formats::flow::base64_decode_lenient(*shot.get("result")->get("png")->as_string());
    ASSERT_TRUE(png);
    EXPECT_EQ(png_size(*png), (std::pair<std::uint32_t, std::uint32_t>{1000, 700}));
}

TEST_F(DrivenDesktop, TypesArabicAndLatinAndPlacesTheCaretByClicks)
{
    // This lambda hides the fixture's request() for the rest of the test and numbers its messages
    // itself; the first one gets id 11.
    int id = 10;
    auto request = [&](std::string_view method, json::Value params = json::Value::object()) {
        return send(json::Value::object({{"id", ++id}, {"method", method}, {"params", std::move(params)}}));
    };
    const std::string arabic = "مرحبا بالعالم";
    // The page's picture below is the printed page, which has no spelling marks.
    request("engine.execute", json::Value::object({{"command", "review.proofing"},
                                                   {"params", json::Value::object({{"value", false}})}}));
    EXPECT_EQ(*request("ui.focus").get("ok"), json::Value(true));
    request("ui.text", json::Value::object({{"text", arabic}}));
    request("ui.key", json::Value::object({{"key", "Enter"}}));
    request("ui.text", json::Value::object({{"text", "Hello"}}));
    // Enter starts a second paragraph, and document.text joins paragraphs with a newline, so the
    // expected text is the Arabic line, "\n" and "Hello". Typed input is taken by later frames,
    // hence the poll.
    const json::Value text = poll_until([&] { return request("document.text"); },
                                        [&](const json::Value& r) {
                                            return r.get("result") &&
                                                   *r.get("result")->get("text") == json::Value(arabic + "\nHello");
                                        });
    ASSERT_EQ(*text.get("result")->get("text"), json::Value(arabic + "\nHello")) << text.to_compact();

    // The canvas has the keyboard, and the caret stands on the first page.
    const json::Value inspected = poll_until([&] { return request("ui.inspect"); }, [](const json::Value& r) {
        // The caret can be null in a report, so the poll waits for one that has it before its
        // position is used.
        return r.get("result") && r.get("result")->get("caret") && !r.get("result")->get("caret")->is_null();
    });
    const json::Value* state = inspected.get("result");
    ASSERT_TRUE(state);
    EXPECT_EQ(*state->get("focused"), json::Value(true));
    const json::Value* caret = state->get("caret");
    ASSERT_TRUE(caret && caret->is_object()) << state->to_compact().substr(0, 400);
    const json::Value* page = state->get("pages")->at(0);
    ASSERT_TRUE(page);
    // A page is given as left, top, width and height in window coordinates, the same ones in which
    // the caret is reported and clicks are sent.
    const float left = number(page->at(0)), top = number(page->at(1));
    const float width = number(page->at(2)), height = number(page->at(3));
    const float caret_x = number(caret->get("x")), caret_y = number(caret->get("y"));
    const float length = number(caret->get("h"));
    EXPECT_EQ(caret->as_object()->size(), 3u) << caret->to_compact();
    EXPECT_GT(caret_x, left);
    EXPECT_LT(caret_x, left + width);
    EXPECT_GT(caret_y, top);
    EXPECT_LT(caret_y + length, top + height);
    // A Letter page at 100 %: 816 points wide on screen.
    EXPECT_NEAR(width, 612 * 4.0f / 3.0f, 0.5f);

    // A click inside "Hello" puts the caret in the second paragraph, one on the line above in the first.
    // The click is taken by a later frame: wait for the caret to move.
    auto focus_after_click = [&](float x, float y) {
        // The old focus is copied before the click, because the reply it sits in is gone after
        // this statement. The poll compares against it, so each click must move the caret; one
        // that lands on the same place would never end the wait early.
        const json::Value before = *request("document.selection").get("result")->get("focus");
        request("ui.click", json::Value::object({{"x", x}, {"y", y}}));
        const json::Value selection = poll_until([&] { return request("document.selection"); },
                                                 [&](const json::Value& r) {
                                                     return r.get("result") && *r.get("result")->get("focus") != before;
                                                 });
        return *selection.get("result")->get("focus");
    };
    // The caret stands behind the last typed letter, so 12 to its left is inside "Hello", and half
    // its height down is the middle of the line.
    const json::Value second = focus_after_click(caret_x - 12, caret_y + length / 2);
    EXPECT_EQ(second.get("path")->to_compact(), "[1]") << second.to_compact();
    // The caret began at offset 5, the end of the five letters, so a smaller offset shows that it
    // moved into the word.
    EXPECT_LT(*second.get("off")->as_u64(), 5u);
    // Both clicks are reckoned from the caret's first position, not from where the last click put
    // it. With a top of 300 and a height of 20, the first click is at 310 in the second line and
    // this one at 290 in the line above.
    const json::Value first = focus_after_click(caret_x - 12, caret_y - length / 2);
    EXPECT_EQ(first.get("path")->to_compact(), "[0]") << first.to_compact();

    // The page on screen is the picture of the page at the canvas scale, apart from the caret.
    const json::Value rendered = request("ui.render", json::Value::object({{"page", 1}}));
    ASSERT_TRUE(rendered.get("result")) << rendered.to_compact().substr(0, 300);
    // The picture arrives as base64 of a PNG and is decoded to plain pixels, as is the screenshot
    // below, so that the two can be compared byte by byte.
    const auto picture = render::decode_pixmap(*formats::flow::base64_decode_lenient(
        *rendered.get("result")->get("png")->as_string()));
    const json::Value shot = request("ui.screenshot");
    ASSERT_TRUE(shot.get("result"));
    const auto screen = render::decode_pixmap(*formats::flow::base64_decode_lenient(
        *shot.get("result")->get("png")->as_string()));
    ASSERT_TRUE(picture && screen);
    const json::Value after = request("ui.inspect");
    const json::Value* now_caret = after.get("result")->get("caret");
    // Without a caret the column is put at -100: every screen column is then at least 100 away, so
    // none is left out of the comparison.
    const float cx = now_caret->is_object() ? number(now_caret->get("x")) : -100;
    // The status bar below the canvas covers the page's foot.
    const json::Value* canvas_rect = after.get("result")->get("canvasRect");
    const int canvas_bottom = static_cast<int>(number(canvas_rect->at(1)) + number(canvas_rect->at(3)));
    // The page's corner is rounded to whole pixels to line the two pictures up. It may lie outside
    // the window, which is why the loops test each screen row and column before reading.
    const int ox = static_cast<int>(std::lround(left)), oy = static_cast<int>(std::lround(top));
    // Counting the compared pixels matters as much as counting the differing ones: with no overlap
    // at all, the difference would be zero as well.
    std::size_t compared = 0, differing = 0;
    for (std::uint32_t y = 0; y < picture->height; ++y) {
        const int sy = oy + static_cast<int>(y);
        if (sy < 0 || sy >= static_cast<int>(screen->height) || sy >= canvas_bottom)
            continue;
        for (std::uint32_t x = 0; x < picture->width; ++x) {
            // Columns within 3 pixels of the caret are skipped over the whole height of the page:
            // for a caret at 500 these are 497 to 503.
            const int sx = ox + static_cast<int>(x);
            if (sx < 0 || sx >= static_cast<int>(screen->width) || std::abs(static_cast<float>(sx) - cx) <= 3)
                continue;
            // Both pictures hold 4 bytes a pixel in rows without padding. In a page 816 wide,
            // pixel 2 of row 1 starts at (816 + 2) * 4 = 3272.
            const std::size_t a = (static_cast<std::size_t>(y) * picture->width + x) * 4;
            const std::size_t b = (static_cast<std::size_t>(sy) * screen->width + static_cast<std::size_t>(sx)) * 4;
            ++compared;
            // Only the three colour bytes are compared, not the fourth. The break counts a pixel
            // once even when several of its colours differ.
            for (int c = 0; c < 3; ++c) {
                if (picture->data[a + static_cast<std::size_t>(c)] != screen->data[b + static_cast<std::size_t>(c)]) {
                    ++differing;
                    break;
                }
            }
        }
    }
    // The overlap must exceed 480000 pixels, which is roughly 590 rows of a page 816 wide.
    EXPECT_GT(compared, 600u * 800u);
    // No tolerance is given, so anything drawn on the screen page but not on the printed one fails
    // here. That is why the proofing marks were switched off at the start.
    EXPECT_EQ(differing, 0u) << "of " << compared;

    // A zoom of 150 % draws the pages half as wide again.
    request("engine.execute", json::Value::object({{"command", "view.zoom"},
                                                   {"params", json::Value::object({{"value", 150}})}}));
    // The zoom shows up in a later frame. The width is expected to go from 816 to 1224, and the
    // poll accepts it within 1.
    const json::Value zoomed = poll_until([&] { return request("ui.inspect"); }, [&](const json::Value& r) {
        return r.get("result") && std::abs(number(r.get("result")->get("pages")->at(0)->at(2)) - width * 1.5f) < 1;
    });
    EXPECT_NEAR(number(zoomed.get("result")->get("pages")->at(0)->at(2)), width * 1.5f, 1) << zoomed.to_compact().substr(0, 300);
}

}
}
