// The window driven by hand: real key and pointer events through the X server's test extension, the
// program's state through its control channel, and what the display shows read from the virtual
// display's own screen file.

#include "display_window_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace window_fixtures;

TEST_F(WindowByHand, TypingRightAfterLaunchGoesIntoTheDocument)
{
    // No click first: the document the window opens with has the keyboard.
    ASSERT_TRUE(input->type("Hello"));
    const json::Value typed =
        poll_until([&] { return request("document.text"); },
                   [](const json::Value& r) { return r.get("result") && *r.get("result")->get("text") == json::Value("Hello"); });
    EXPECT_EQ(*typed.get("result")->get("text"), json::Value("Hello")) << typed.to_compact();
    EXPECT_EQ(*inspect().get("focused"), json::Value(true));
}

TEST_F(WindowByHand, ASizeChosenFromTheListGoesToTheSelectionAndTheListShowsAtOnce)
{
    run("text.insert", json::Value::object({{"text", "Hello world"}}));
    run("caret.docStart");
    run("caret.docEnd", json::Value::object({{"extend", true}}));
    use_the_ribbon();
    wait_for_the_workspace();
    const auto size_box = widget("format.size");
    ASSERT_TRUE(size_box);
    const auto [ox, oy] = window_origin();
    const float arrow_x = size_box->x1 - 7, arrow_y = size_box->cy();
    // The menu opens at the click and runs right and down from it.
    const auto before = testing::read_screen(screen_folder);
    ASSERT_TRUE(before) << "the virtual display keeps no screen file";
    ASSERT_TRUE(input->click(*window, arrow_x, arrow_y));
    // Nothing moves after the click: the list must show all the same.
    std::this_thread::sleep_for(milliseconds(800));
    const auto after = testing::read_screen(screen_folder);
    ASSERT_TRUE(after);
    std::size_t changed = 0;
    for (int y = static_cast<int>(arrow_y) + 14; y < static_cast<int>(arrow_y) + 60; ++y) {
        for (int x = static_cast<int>(arrow_x) + 6; x < static_cast<int>(arrow_x) + 40; ++x)
            changed += before->at(ox + x, oy + y) != after->at(ox + x, oy + y);
    }
    EXPECT_GT(changed, 200u) << "the size list was not drawn until the pointer moved";
    keep_screenshot("size-list-open.png");

    // An entry that lies over the page: a click there picks the size and leaves the page alone.
    const json::Value state = inspect(true);
    const float canvas_top = number(state.get("canvasRect")->at(1));
    std::optional<std::pair<std::string, WidgetBox>> entry;
    const json::Value* list = state.get("widgets");
    for (std::size_t i = 0; list && list->at(i) && !entry; ++i) {
        const std::string id(list->at(i)->get("id")->as_string().value_or(""));
        if (!id.starts_with("format.size:"))
            continue;
        const json::Value* r = list->at(i)->get("rect");
        const WidgetBox box{number(r->at(0)), number(r->at(1)), number(r->at(0)) + number(r->at(2)),
                            number(r->at(1)) + number(r->at(3))};
        if (box.y0 > canvas_top + 4 && box.y1 < arrow_y + 300)
            entry = {id.substr(std::string("format.size:").size()), box};
    }
    ASSERT_TRUE(entry) << "no entry of the list lies over the page";
    ASSERT_TRUE(input->click(*window, entry->second.x0 + 12, entry->second.cy()));
    const double wanted = std::stod(entry->first);
    const json::Value format = poll_until([&] { return run("format.state"); }, [&](const json::Value& r) {
        const json::Value* size = r.get("result") ? r.get("result")->get("size") : nullptr;
        return size && size->as_f64() && std::abs(*size->as_f64() - wanted) < 0.01;
    });
    const json::Value* size = format.get("result") ? format.get("result")->get("size") : nullptr;
    ASSERT_TRUE(size && size->as_f64()) << format.to_compact();
    EXPECT_NEAR(*size->as_f64(), wanted, 0.01);
    const json::Value selection = request("document.selection");
    EXPECT_NE(*selection.get("result")->get("anchor"), *selection.get("result")->get("focus"))
        << "the click went through the list to the page";
}
TEST_F(WindowByHand, AKeyThatProtectionRefusesSaysWhy)
{
    run("text.insert", json::Value::object({{"text", "Fixed"}}));
    const json::Value protect = run("file.protect", json::Value::object({{"mode", "readOnly"}}));
    ASSERT_EQ(*protect.get("ok"), json::Value(true)) << protect.to_compact();
    ASSERT_TRUE(input->type("x"));
    const json::Value refused = wait_for([](const json::Value& r) { return r.get("notice") && r.get("notice")->is_string(); });
    ASSERT_TRUE(refused.get("notice") && refused.get("notice")->is_string()) << "the refused key vanished";
    // The executor's own reason, which names the command it refused.
    EXPECT_NE(refused.get("notice")->str().find("text.insert: "), std::string::npos) << refused.get("notice")->str();
    EXPECT_EQ(text(), "Fixed");
}

TEST_F(WindowByHand, AForcedQuitEndsAtOnceAndTakesTheKeyFile)
{
    ASSERT_TRUE(input->type("unsaved"));
    poll_until([&] { return request("document.text"); },
               [](const json::Value& r) { return r.get("result") && *r.get("result")->get("text") == json::Value("unsaved"); });
    const json::Value reply = request("app.quit", json::Value::object({{"force", true}}));
    EXPECT_EQ(*reply.get("ok"), json::Value(true)) << reply.to_compact();
    const auto ended = child->wait(std::chrono::seconds(10));
    ASSERT_TRUE(ended) << "still running 10 s after a forced quit";
    EXPECT_EQ(ended->status, 0) << ended->err;
    EXPECT_FALSE(fs::exists(key_file));
}

// Pages longer than the window scroll by the bar: its thumb drags the view, a press beside the
// thumb turns a view's length.
TEST_F(WindowByHand, TheScrollBarDragsAndPagesThroughTheDocument)
{
    std::string long_text;
    for (int i = 0; i < 150; ++i)
        long_text += "Line " + std::to_string(i) + " of a document that runs over several pages.\n";
    run("text.insert", json::Value::object({{"text", long_text}}));
    run("caret.docStart");
    wait_for_the_workspace();
    const json::Value start = wait_for([](const json::Value& r) { return r.get("pages") && r.get("pages")->at(2); });
    const float first_top = number(start.get("pages")->at(0)->at(1));
    const auto track = widget("scroll.vertical");
    const auto thumb = widget("scroll.vertical.thumb");
    ASSERT_TRUE(track && thumb) << "no vertical scroll bar";
    EXPECT_FALSE(widget("scroll.horizontal")) << "the page fits across: no horizontal bar";
    EXPECT_LT(thumb->y1 - thumb->y0, (track->y1 - track->y0) / 2);
    keep_screenshot("canvas-scroll-bar-top.png");

    // A press under the thumb moves the view down by about its height.
    const float view_height = number(start.get("canvasRect")->at(3));
    ASSERT_TRUE(input->click(*window, track->cx(), track->y1 - 10));
    const json::Value paged = wait_for([&](const json::Value& r) {
        return r.get("pages") && number(r.get("pages")->at(0)->at(1)) < first_top - 10;
    });
    const float moved = first_top - number(paged.get("pages")->at(0)->at(1));
    EXPECT_GT(moved, view_height * 0.5f);
    EXPECT_LT(moved, view_height * 1.01f);
    const json::Value caret_before = request("document.selection").get("result")->get("focus") ? *request("document.selection").get("result")->get("focus") : json::Value();

    // Dragging the thumb to the bottom of the track shows the end of the document.
    const auto thumb_now = widget("scroll.vertical.thumb");
    ASSERT_TRUE(thumb_now);
    ASSERT_TRUE(input->move(*window, thumb_now->cx(), thumb_now->cy()));
    ASSERT_TRUE(input->run({"mousedown", "1"}));
    for (int step = 1; step <= 8; ++step)
        ASSERT_TRUE(input->move(*window, thumb_now->cx(), thumb_now->cy() + (track->y1 - thumb_now->cy()) * step / 8 + 40));
    ASSERT_TRUE(input->run({"mouseup", "1"}));
    const json::Value end = wait_for([&](const json::Value& r) {
        const json::Value* pages = r.get("pages");
        std::size_t n = 0;
        while (pages && pages->at(n))
            ++n;
        return n > 0 && number(pages->at(n - 1)->at(1)) + number(pages->at(n - 1)->at(3)) <
                            number(r.get("canvasRect")->at(1)) + number(r.get("canvasRect")->at(3));
    });
    const json::Value* pages = end.get("pages");
    std::size_t n = 0;
    while (pages && pages->at(n))
        ++n;
    ASSERT_GT(n, 0u);
    EXPECT_LT(number(pages->at(n - 1)->at(1)) + number(pages->at(n - 1)->at(3)),
              number(end.get("canvasRect")->at(1)) + number(end.get("canvasRect")->at(3)))
        << "the end of the last page is not in view";
    // Neither the press nor the drag moved the caret.
    EXPECT_EQ(*request("document.selection").get("result")->get("focus"), caret_before);
    keep_screenshot("canvas-scroll-bar-end.png");
}

// The page lies on the sunken canvas with its outline and shadow; the ribbon's icons and captions
// as they are drawn. The screenshots are kept for a person to look at.
TEST_F(WindowByHand, ThePageHasItsFrameOnTheCanvas)
{
    wait_for_the_workspace();
    const json::Value state = wait_for([](const json::Value& r) { return r.get("pages") && r.get("pages")->at(0); });
    const json::Value* page = state.get("pages")->at(0);
    const int left = static_cast<int>(std::lround(number(page->at(0))));
    const int top = static_cast<int>(std::lround(number(page->at(1))));
    const int right = static_cast<int>(std::lround(number(page->at(0)) + number(page->at(2))));
    const auto [ox, oy] = window_origin();
    keep_screenshot("page-frame.png");
    // The ribbon's letter icons and group captions are in the same picture, for a person to see.
    const auto screen = testing::read_screen(screen_folder);
    ASSERT_TRUE(screen);
    const UiPalette palette = ui_palette(false);
    auto rgb = [](std::uint32_t c) {
        return std::array<int, 3>{static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                  static_cast<int>((c >> 16) & 0xFF)};
    };
    auto near = [](std::array<int, 3> a, std::array<int, 3> b) {
        return std::abs(a[0] - b[0]) <= 3 && std::abs(a[1] - b[1]) <= 3 && std::abs(a[2] - b[2]) <= 3;
    };
    const int y = top + 200;
    // Outside the page the canvas's backdrop; the outline just outside the page's edge; the
    // shadow past the right edge; inside, the white page.
    EXPECT_TRUE(near(screen->at(ox + left - 12, oy + y), rgb(palette.sunken)));
    EXPECT_TRUE(near(screen->at(ox + left - 1, oy + y), rgb(palette.border_strong)));
    EXPECT_TRUE(near(screen->at(ox + right, oy + y), rgb(palette.border_strong)));
    const std::array<int, 3> shadow = screen->at(ox + right + 1, oy + y);
    const std::array<int, 3> backdrop = rgb(palette.sunken);
    EXPECT_LT(shadow[0], backdrop[0] - 5) << "no shadow right of the page";
    EXPECT_TRUE(near(screen->at(ox + left + 3, oy + y), {255, 255, 255}));
}


// The group captions as drawn on the screen: their darkest ink stands 4.5:1 against the ribbon.
TEST_F(WindowByHand, TheRibbonCaptionsReadOnScreen)
{
    use_the_ribbon();
    wait_for_the_workspace();
    (void)inspect();
    std::this_thread::sleep_for(milliseconds(200));
    const auto [ox, oy] = window_origin();
    const auto screen = testing::read_screen(screen_folder);
    ASSERT_TRUE(screen);
    const int line = static_cast<int>(kTitleStripHeight + kTabRowHeight + kGroupCaptionY);
    std::uint32_t darkest = 0xFFFFFFFFu;
    int darkest_sum = 3 * 255 + 1;
    for (int y = line - 6; y <= line + 6; ++y) {
        for (int x = 0; x < 700; ++x) {
            const auto p = screen->at(ox + x, oy + y);
            if (p[0] + p[1] + p[2] < darkest_sum) {
                darkest_sum = p[0] + p[1] + p[2];
                darkest = 0xFF000000u | static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                          (static_cast<std::uint32_t>(p[2]) << 16);
            }
        }
    }
    EXPECT_GE(contrast_ratio(darkest, ribbon_fill(false)), 4.5) << "the captions are too pale to read";
}

}
}
