// The window's chrome on a virtual display: the status bar reports the caret's page of the pages
// the layout made, the word count the Word Count command gives and the caret's language, and its
// view buttons and zoom slider change the view when clicked with the pointer.

#include "display_driven_fixtures.h"

#include "json/value.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace display_driven_fixtures;
namespace fs = std::filesystem;

// Drives the window through named requests and judges it by the reports that come back. Engine
// commands build the document and read its state, while clicks, pointer moves and typed text go to
// the window itself, aimed at widget rectangles it reported earlier. Since a request's effect may
// show up only in a later frame, the tests poll until a text, widget or state appears and then
// check that same report. Screenshots are kept under the build folder's test output for people to
// look at; nothing here compares them.
fs::path shots_folder()
{
    const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_display";
    fs::create_directories(folder);
    return folder;
}

// A widget's rectangle as left, top, width and height, with y growing downwards. The centre is
// where the tests click: x = 10 and w = 40 give cx() = 30.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    [[nodiscard]] float cx() const { return x + w / 2; }
    [[nodiscard]] float cy() const { return y + h / 2; }
};

// The helpers come in two shapes: inspect() and request() give the whole reply, with the answer
// under "result", while run() gives the answer itself. has_text() and widget() take a whole
// inspect() reply, so several checks can be made on one and the same frame.
class ChromeDesktop : public DrivenDesktop {
protected:
    // Texts and widgets are asked for together, so what is drawn and where it stands come from one
    // report.
    json::Value inspect()
    {
        return request("ui.inspect", json::Value::object({{"texts", true}, {"widgets", true}}));
    }

    // A reply without "result" fails the test but does not end it, and the caller gets an empty
    // value back. Check a field with ASSERT_TRUE before dereferencing it.
    json::Value run(std::string_view command, json::Value params = json::Value::object())
    {
        const json::Value reply =
            request("engine.execute", json::Value::object({{"command", std::string(command)}, {"params", std::move(params)}}));
        EXPECT_TRUE(reply.get("result")) << command << ": " << reply.to_compact().substr(0, 300);
        return reply.get("result") ? *reply.get("result") : json::Value();
    }

    // Matches a whole drawn text, not a part of one: "Page 3" is not found where "Page 3 of 12" is
    // drawn. A reply without texts counts as not found, so a poll can simply go on.
    static bool has_text(const json::Value& report, std::string_view text)
    {
        const json::Value* texts = report.get("result") ? report.get("result")->get("texts") : nullptr;
        if (!texts || !texts->is_array())
            return false;
        const auto& all = *texts->as_array();
        return std::any_of(all.begin(), all.end(), [&](const json::Value& t) { return t.is_string() && t.str() == text; });
    }

    // Gives the first widget with this id, or nothing when the reply has no widgets or none by
    // that name, so it can serve as a polling condition too.
    static std::optional<Box> widget(const json::Value& report, std::string_view id)
    {
        const json::Value* widgets = report.get("result") ? report.get("result")->get("widgets") : nullptr;
        if (!widgets || !widgets->is_array())
            return std::nullopt;
        for (const json::Value& w : *widgets->as_array()) {
            if (w.get("id") && w.get("id")->is_string() && w.get("id")->str() == id) {
                const json::Value* r = w.get("rect");
                auto at = [&](std::size_t i) { return static_cast<float>(r->at(i)->as_f64().value_or(0)); };
                return Box{at(0), at(1), at(2), at(3)};
            }
        }
        return std::nullopt;
    }

    // Waits for a frame that drew `text`.
    json::Value until_drawn(const std::string& text)
    {
        // Callers check the returned report again with has_text() instead of relying on the wait
        // having met its condition.
        return poll_until([&] { return inspect(); }, [&](const json::Value& r) { return has_text(r, text); });
    }

    void keep_screenshot(const std::string& name)
    {
        const std::string path = (shots_folder() / (name + ".png")).string();
        EXPECT_TRUE(request("ui.screenshot", json::Value::object({{"path", path}})).get("result"));
    }
};

TEST_F(ChromeDesktop, StatusBarShowsTheCaretsPageTheWordCountAndTheLanguage)
{
    // Twelve pages, four words on each.
    for (int page = 1; page <= 12; ++page) {
        run("text.insert", json::Value::object({{"text", "Words on page " + std::to_string(page)}}));
        // Eleven breaks make twelve pages; a break after the last text would add a thirteenth page
        // and change the total in the status bar.
        if (page < 12)
            run("insert.pageBreak");
    }
    // The caret into the third page's text.
    run("edit.findNext", json::Value::object({{"text", "page 3"}}));
    // Leaves a caret in place of the found range, so the page and word count are read with nothing
    // selected. "page 3" is unambiguous because the numbers stop at 12.
    run("select.collapse");
    const json::Value report = until_drawn("Page 3 of 12");
    EXPECT_TRUE(has_text(report, "Page 3 of 12")) << report.get("result")->get("texts")->to_compact().substr(0, 800);

    const json::Value counted = run("review.wordCount", json::Value::object({{"includeTextBoxes", false}}));
    ASSERT_TRUE(counted.get("words")) << counted.to_compact();
    // Twelve times the four words of "Words on page N"; the page breaks add none.
    EXPECT_EQ(*counted.get("words")->as_u64(), 48u);
    // The expected text is built from the command's own answer, so the bar and the command have to
    // agree on the number.
    const std::string words = std::to_string(*counted.get("words")->as_u64()) + " words";
    const json::Value collapsed = until_drawn(words);
    EXPECT_TRUE(has_text(collapsed, words)) << collapsed.get("result")->get("texts")->to_compact().substr(0, 800);
    EXPECT_TRUE(has_text(collapsed, "English (United States)"));
    EXPECT_TRUE(has_text(collapsed, "Spelling: on"));
    keep_screenshot("status-bar-12-pages");
}

TEST_F(ChromeDesktop, ClickingTheViewButtonsAndTheZoomSliderChangesTheView)
{
    run("text.insert", json::Value::object({{"text", "Some text"}}));
    // The boxes from this one report are used for the clicks that follow, across the view changes,
    // so the test relies on these widgets keeping their places.
    const json::Value report = until_drawn("100%");
    const auto web = widget(report, "view.webLayout");
    const auto read = widget(report, "view.readMode");
    const auto print = widget(report, "view.printLayout");
    const auto slider = widget(report, "status.zoomSlider");
    ASSERT_TRUE(web && read && print && slider);

    // Clicks, then polls the view state until its compact JSON contains the expected piece, which
    // must therefore be written without spaces. The whole state is returned, so the caller can
    // look for a different field than the one waited for.
    auto mode_after_click = [&](const Box& box, std::string_view expected) {
        request("ui.click", json::Value::object({{"x", box.cx()}, {"y", box.cy()}}));
        const json::Value state = poll_until([&] { return request("engine.execute", json::Value::object({{"command", "view.state"}})); },
                                             [&](const json::Value& r) {
                                                 return r.get("result") && r.get("result")->to_compact().find(expected) != std::string::npos;
                                             });
        return state.get("result") ? state.get("result")->to_compact() : state.to_compact();
    };
    EXPECT_NE(mode_after_click(*web, R"("mode":"web")").find(R"("mode":"web")"), std::string::npos);
    EXPECT_NE(mode_after_click(*read, R"("readMode":true)").find(R"("readMode":true)"), std::string::npos);
    // Waits for read mode to end, then checks in that same state that the layout is print.
    EXPECT_NE(mode_after_click(*print, R"("readMode":false)").find(R"("mode":"print")"), std::string::npos);

    // Three quarters along the track is past 100 %; the start of the track is the smallest zoom.
    request("ui.click", json::Value::object({{"x", slider->x + slider->w * 0.75f}, {"y", slider->cy()}}));
    const json::Value zoomed = poll_until([&] { return run("view.state"); }, [](const json::Value& r) {
        // A zoom that is not a number counts as 1, which is not past 1.5, so the poll goes on.
        return r.get("zoom") && r.get("zoom")->as_f64().value_or(1) > 1.5;
    });
    ASSERT_TRUE(zoomed.get("zoom")) << zoomed.to_compact();
    const double zoom = zoomed.get("zoom")->as_f64().value_or(0);
    EXPECT_GT(zoom, 1.5);
    EXPECT_LT(zoom, 5.0);
    // Rounded to the nearest whole percent, as the bar has to show it: a zoom of 1.756 gives
    // "176%".
    const std::string percent = std::to_string(std::lround(zoom * 100)) + "%";
    EXPECT_TRUE(has_text(until_drawn(percent), percent));
    keep_screenshot("status-bar-zoomed");

    // The percentage itself goes back to 100 %.
    const auto percent_box = widget(inspect(), "status.zoom");
    // The box comes from a fresh inspection, taken after the zoom changed the text drawn there.
    ASSERT_TRUE(percent_box);
    request("ui.click", json::Value::object({{"x", percent_box->cx()}, {"y", percent_box->cy()}}));
    const json::Value back = poll_until([&] { return run("view.state"); }, [](const json::Value& r) {
        return r.get("zoom") && std::abs(r.get("zoom")->as_f64().value_or(0) - 1.0) < 1e-6;
    });
    EXPECT_NEAR(back.get("zoom")->as_f64().value_or(0), 1.0, 1e-6) << back.to_compact();
}

TEST_F(ChromeDesktop, TheStatusBarMirrorsInTheArabicInterface)
{
    run("text.insert", json::Value::object({{"text", "Some text"}}));
    request("engine.execute",
            json::Value::object({{"command", "ui.language"}, {"params", json::Value::object({{"value", "ar"}})}}));
    // The boxes are compared only once a frame has the page item to the right of the slider; an
    // earlier frame may still have the left-to-right order.
    const json::Value report = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const auto page = widget(r, "status.page");
        const auto slider = widget(r, "status.zoomSlider");
        return page && slider && page->x > slider->x;
    });
    const auto page = widget(report, "status.page");
    const auto slider = widget(report, "status.zoomSlider");
    ASSERT_TRUE(page && slider);
    // The page item stands at the right, the zoom slider at the left.
    EXPECT_GT(page->x, slider->x);
    // And its texts come from the Arabic catalogue.
    const json::Value drawn = until_drawn("الصفحة 1 من 1");
    EXPECT_TRUE(has_text(drawn, "الصفحة 1 من 1"));
    // The two words are those of "Some text".
    EXPECT_TRUE(has_text(drawn, "2 كلمة"));
    // The interface's language changes how the text's language is named, not the language itself:
    // the text is still English.
    EXPECT_TRUE(has_text(drawn, "الإنجليزية (الولايات المتحدة)"));
    EXPECT_TRUE(has_text(drawn, "التدقيق الإملائي: تشغيل"));
    keep_screenshot("status-bar-ar");
}

TEST_F(ChromeDesktop, TheTitleNamesTheDocumentAndSaysWhenItHasUnsavedChanges)
{
    // The name is drawn as the user's own text, the state after it as the interface's.
    const json::Value fresh = until_drawn(" \u2014 Not saved");
    // The state is drawn as a text of its own that begins with a space and a dash, and the exact
    // match needs both.
    EXPECT_TRUE(has_text(fresh, " \u2014 Not saved")) << fresh.get("result")->get("texts")->to_compact().substr(0, 600);
    EXPECT_TRUE(has_text(fresh, "Document1")) << fresh.get("result")->get("texts")->to_compact().substr(0, 600);
    // Typed text goes where the keyboard focus is, so the focus is set first.
    EXPECT_EQ(*request("ui.focus").get("ok"), json::Value(true));
    request("ui.text", json::Value::object({{"text", "Typed"}}));
    const json::Value edited = until_drawn(" \u2014 Edited");
    EXPECT_TRUE(has_text(edited, " \u2014 Edited"));
    EXPECT_TRUE(has_text(edited, "Document1"));
    // In the title strip above the options bar, centred on the window.
    const auto title = widget(edited, "title");
    const auto bar = widget(edited, "nv_ws_opt_badge");
    const auto strip = widget(edited, "title.drag");
    ASSERT_TRUE(title && bar && strip);
    // With y growing downwards, the title's bottom edge must not reach below the bar's top edge.
    EXPECT_LE(title->y + title->h, bar->y);
    EXPECT_NEAR(title->cx(), strip->cx(), 1);
    keep_screenshot("title-edited");
}

TEST_F(ChromeDesktop, TheUndoHistoryUndoesToTheChosenStep)
{
    // Three steps: a paragraph, a page break and another paragraph.
    run("text.insert", json::Value::object({{"text", "First"}}));
    run("insert.pageBreak");
    run("text.insert", json::Value::object({{"text", "Second"}}));
    const json::Value history = run("edit.undoHistory");
    ASSERT_TRUE(history.get("depth")) << history.to_compact();
    // The depth is read, not taken to be three, so the later check counts down from whatever the
    // history really holds.
    const std::uint64_t depth = *history.get("depth")->as_u64();
    ASSERT_GE(depth, 3u) << history.to_compact();

    // The arrow is clicked only after a frame reports it enabled; until then, or while it is not
    // listed at all, the poll goes on.
    const json::Value report = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        const json::Value* widgets = r.get("result") ? r.get("result")->get("widgets") : nullptr;
        if (!widgets)
            return false;
        for (const json::Value& w : *widgets->as_array())
            if (w.get("id")->str() == "qat_undo_list")
                return *w.get("enabled") == json::Value(true);
        return false;
    });
    const auto arrow = widget(report, "qat_undo_list");
    ASSERT_TRUE(arrow);
    request("ui.click", json::Value::object({{"x", arrow->cx()}, {"y", arrow->cy()}}));
    // Rows count from 0 with the newest step first, so row 1 stands for undoing two steps.
    const json::Value open = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return widget(r, "qat_undo_row:1").has_value();
    });
    const auto row = widget(open, "qat_undo_row:1");
    ASSERT_TRUE(row) << "the list did not open";
    // The pointer over the second row takes the two newest steps.
    request("ui.move", json::Value::object({{"x", row->cx()}, {"y", row->cy()}}));
    const json::Value hovered = until_drawn("Undo 2 Actions");
    EXPECT_TRUE(has_text(hovered, "Undo 2 Actions")) << hovered.get("result")->get("texts")->to_compact().substr(0, 900);
    keep_screenshot("undo-history-open");

    request("ui.click", json::Value::object({{"x", row->cx()}, {"y", row->cy()}}));
    const json::Value after = poll_until([&] { return run("edit.undoHistory"); }, [&](const json::Value& r) {
        // Choosing row 1 takes two steps off: a depth of 3 becomes 1.
        return r.get("depth") && *r.get("depth")->as_u64() == depth - 2;
    });
    EXPECT_EQ(*after.get("depth")->as_u64(), depth - 2) << after.to_compact();
    const json::Value text = request("document.text");
    // The second paragraph and the page break are both gone, leaving the text of the oldest step.
    EXPECT_EQ(text.get("result")->get("text")->str(), "First") << text.to_compact();
    // The list closed with the choice.
    const json::Value closed = poll_until([&] { return inspect(); }, [&](const json::Value& r) {
        return !widget(r, "qat_undo_row:0").has_value();
    });
    EXPECT_FALSE(widget(closed, "qat_undo_row:0").has_value());
}

}
}
