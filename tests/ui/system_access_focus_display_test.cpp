// The window as a screen reader follows it: the caret through the text, and the focus as it moves
// between the controls and the document.

#include "system_access_fixtures.h"

#include "json/value.h"
#include "system_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using system_access_fixtures::collect;
using system_access_fixtures::kPython;
using system_access_fixtures::kReader;
using system_access_fixtures::name_of;
using system_access_fixtures::role_of;
using system_access_fixtures::text_of;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

TEST_F(SystemAccess, FollowsTheCaretAndTheFocus)
{
    Instance program(xvfb.display(), scratch / "home", {{"DBUS_SESSION_BUS_ADDRESS", address}});
    ASSERT_EQ(program.start(), "");
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "One two three"}}))));
    ASSERT_TRUE(ok(program.call("ui.focus")));
    ASSERT_FALSE(tree_until([](const json::Value& t) { return of_role(t, "paragraph").size() == 1; }).is_null());

    // The reader listens while the caret moves and the keyboard goes to the font box and back.
    // In a folder of its own: the tree reader writes its answers where the test runs it.
    fs::create_directories(scratch / "events");
    testing::Child events({kPython, kReader, "events", "120", (scratch / "events" / "stop").string()}, env(),
                          (scratch / "events").string());
    ASSERT_TRUE(events.started());
    const fs::path out = scratch / "events" / "child.out";
    const json::Value ready = poll_until(
        [&] { return json::Value(testing::read_whole(out.string()).find("ready") != std::string::npos); },
        [](const json::Value& v) { return v.as_bool() == true; });
    ASSERT_EQ(ready.as_bool(), true) << events.err_so_far();

    // Each move is drawn before the next, as a reader pressing keys would see them.
    const auto caret_at = [&](std::int64_t offset) {
        return !tree_until([&](const json::Value& t) {
                    std::vector<const json::Value*> found;
                    collect(t, [&](const json::Value& n) { return n.get("caret") && *n.get("caret")->as_i64() == offset; },
                            found);
                    return found.size() == 1;
                }).is_null();
    };
    // The font box is the ribbon's, which the classic layout has.
    ASSERT_TRUE(ok(program.call("ui.layout", json::Value::object({{"value", "classic"}}))));
    ASSERT_TRUE(ok(program.command("caret.docStart")));
    ASSERT_TRUE(caret_at(0));
    ASSERT_TRUE(ok(program.command("caret.wordRight")));
    ASSERT_TRUE(caret_at(4));
    const json::Value inspected = program.call("ui.inspect", json::Value::object({{"widgets", true}}));
    const json::Value* widgets = inspected.get("result") ? inspected.get("result")->get("widgets") : nullptr;
    ASSERT_TRUE(widgets && widgets->is_array());
    const json::Value* font_box = nullptr;
    for (const json::Value& w : *widgets->as_array()) {
        if (w.get("id")->str() == "format.font")
            font_box = &w;
    }
    ASSERT_NE(font_box, nullptr);
    const json::Array& rect = *font_box->get("rect")->as_array();
    ASSERT_TRUE(ok(program.call("ui.click", json::Value::object({{"x", *rect[0].as_f64() + 20},
                                                                  {"y", *rect[1].as_f64() + *rect[3].as_f64() / 2}}))));
    std::this_thread::sleep_for(milliseconds(800));
    keep_screenshot(program, "access-font-box-focused.png");
    // A click on the page below the text gives the keyboard back to the document.
    const json::Value* canvas = inspected.get("result")->get("canvasRect");
    ASSERT_TRUE(canvas && canvas->is_array());
    const json::Array& area = *canvas->as_array();
    ASSERT_TRUE(ok(program.call("ui.click", json::Value::object({{"x", *area[0].as_f64() + *area[2].as_f64() / 2},
                                                                  {"y", *area[1].as_f64() + *area[3].as_f64() / 2}}))));

    // The program takes the keyboard back in the frame after the click.
    const json::Value back = poll_until(
        [&] {
            const json::Value state = program.call("ui.inspect");
            return state.get("result") ? *state.get("result")->get("focused") : json::Value();
        },
        [](const json::Value& v) { return v.as_bool() == true; });
    ASSERT_EQ(back.as_bool(), true);
    // The reader hears the focus come back a moment later; then it is told to stop listening.
    (void)poll_until(
        [&] { return json::Value(testing::read_whole(out.string()).find("\"document frame\"") != std::string::npos); },
        [](const json::Value& v) { return v.as_bool() == true; });
    std::ofstream(scratch / "events" / "stop") << "stop";
    const std::optional<testing::ProcessResult> heard = events.wait(std::chrono::seconds(30));
    ASSERT_TRUE(heard.has_value());
    std::vector<json::Value> lines;
    std::size_t at = 0;
    while (at < heard->out.size()) {
        const std::size_t end = std::min(heard->out.find('\n', at), heard->out.size());
        if (auto line = json::parse(std::string_view(heard->out).substr(at, end - at)))
            lines.push_back(std::move(*line));
        at = end + 1;
    }
    // The caret went to the start, then past the first word: "One " is four characters.
    std::vector<std::int64_t> caret_offsets;
    for (const json::Value& line : lines) {
        if (line.get("type")->str() == "object:text-caret-moved") {
            EXPECT_EQ(text_of(line), "One two three\n");
            caret_offsets.push_back(*line.get("detail1")->as_i64());
        }
    }
    const auto start = std::ranges::find(caret_offsets, 0);
    ASSERT_NE(start, caret_offsets.end()) << heard->out << heard->err;
    EXPECT_EQ(start + 1 != caret_offsets.end() ? *(start + 1) : -1, 4) << heard->out;
    // The focus went to the font box and came back to the document.
    std::vector<std::string> focused;
    for (const json::Value& line : lines) {
        if (line.get("type")->str().starts_with("object:state-changed:focused") && *line.get("detail1")->as_i64() == 1)
            focused.push_back(role_of(line) + ":" + name_of(line));
    }
    EXPECT_EQ(focused, (std::vector<std::string>{"entry:Font", "document frame:Document1"})) << heard->out;
}

}
}
