#include "control_dispatch_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::ui {
namespace {

using namespace control_dispatch_fixtures;

std::size_t count_buttons(const std::vector<InputEvent>& events)
{
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const InputEvent& e) {
        return std::holds_alternative<PointerButtonEvent>(e);
    }));
}

TEST(ControlDispatch, PointerInputIsQueued)
{
    Dispatcher d;
    const json::Value queued = *json::parse(R"({"ok": true, "result": {"queued": true}})");
    const std::vector<std::pair<std::string, std::size_t>> clicks = {
        {R"({"x": 1, "y": 2})", 2}, {R"({"x": 1, "y": 2, "count": 0})", 2}, {R"({"x": 1, "y": 2, "count": 7})", 6},
        {R"({"x": 1, "y": 2, "count": -1})", 2}, {R"({"x": 1, "y": 2, "count": 2.5})", 2},
        {R"({"x": 1.5, "y": -2, "count": 2})", 4},
    };
    for (const auto& [p, buttons] : clicks) {
        EXPECT_EQ(d.call("ui.click", params(p)), queued) << p;
        const auto events = d.take_queue();
        EXPECT_TRUE(std::holds_alternative<PointerMoved>(events.front())) << p;
        EXPECT_EQ(count_buttons(events), buttons) << p;
    }

    EXPECT_EQ(d.call("ui.click", params(R"({"x": 3, "y": 4, "button": "right", "cmd": true})")), queued);
    const auto right = std::get<PointerButtonEvent>(d.take_queue()[1]);
    EXPECT_EQ(right.button, PointerButton::Secondary);
    EXPECT_TRUE(right.modifiers.ctrl && right.modifiers.command);

    const std::vector<std::pair<std::string, std::size_t>> drags = {
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20})", 8}, {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": 0})", 1},
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": 1000})", 100},
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": -5})", 8},
    };
    for (const auto& [p, moves] : drags) {
        EXPECT_EQ(d.call("ui.drag", params(p)), queued) << p;
        const auto events = d.take_queue();
        ASSERT_EQ(events.size(), moves + 3) << p;
        EXPECT_EQ(std::get<PointerMoved>(events[events.size() - 2]).pos, (Point2{10, 20})) << p;
        EXPECT_FALSE(std::get<PointerButtonEvent>(events.back()).pressed);
    }

    EXPECT_EQ(d.call("ui.wheel", params(R"({"x": 1, "y": 1, "unit": "linex", "phase": "End", "dy": 3})")), queued);
    const auto wheel = std::get<WheelEvent>(d.take_queue()[1]);
    EXPECT_EQ(wheel.unit, WheelUnit::Point);
    EXPECT_EQ(wheel.phase, WheelPhase::Move);
    EXPECT_EQ(wheel.delta, (Point2{0, 3}));
}

TEST(ControlDispatch, ParameterErrors)
{
    Dispatcher d;
    auto error = [](std::string_view text) { return json::Value::object({{"ok", false}, {"error", text}}); };
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"ui.move", R"({"x": 1})", "missing x/y"},
        {"ui.click", R"({"x": "1", "y": 2})", "missing x/y"},
        {"ui.press", R"([1, 2])", "missing x/y"},
        {"ui.wheel", R"(null)", "missing x/y"},
        {"ui.drag", R"({"x": 1, "y": 2, "toX": 3})", "missing x/y/toX/toY"},
        {"ui.resize", R"({"width": 100})", "missing width/height"},
        {"ui.text", R"({"text": 5})", "missing text"},
        {"ui.key", R"({"key": "nope"})", "unknown key"},
        {"ui.key", R"({})", "unknown key"},
        {"ui.clickText", R"({"x": 1, "y": 2})", "page not on screen"},
        {"ui.clickText", R"({"page": 0})", "missing x/y"},
        {"engine.execute", R"({"id": 5})", "missing `command`"},
        {"command", R"("text.insert")", "missing `command`"},
    };
    for (const auto& [method, p, text] : cases) {
        EXPECT_EQ(d.call(method, params(p)), error(text)) << method << " " << p;
        EXPECT_TRUE(d.state.control_input_queue.empty()) << method;
    }
}

TEST(ControlDispatch, KeyNamesAndAliases)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Enter", "Enter"}, {"enter", "Enter"}, {"RETURN", "Enter"}, {"altgr", "AltLeft"}, {"AltRight", "AltRight"},
        {"Esc", "Escape"}, {"KeyA", "KeyA"}, {"keya", std::nullopt}, {"F5", "F5"}, {"F0", std::nullopt},
        {"Digit1", "Digit1"}, {"up", "ArrowUp"}, {"", std::nullopt},
    };
    for (const auto& [name, key] : cases) {
        auto found = resolve_key_name(name);
        EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, key) << name;
    }
    Dispatcher d;
    (void)d.call("ui.key", params(R"({"key": "Tab", "shift": true})"));
    const auto events = d.take_queue();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(std::get<KeyEvent>(events[0]).pressed);
    EXPECT_TRUE(std::get<KeyEvent>(events[1]).modifiers.shift);
}

TEST(ControlDispatch, CommandsReachTheSession)
{
    Dispatcher d;
    EXPECT_EQ(d.call("ui.inspect", json::Value(3)).get("result")->get("dirty")->as_bool(), false);
    const json::Value inserted =
        d.call("engine.execute", params(R"({"command": "text.insert", "params": {"text": "مرحبا Hello"}})"));
    EXPECT_EQ(inserted.get("ok")->as_bool(), true) << inserted.to_compact();
    EXPECT_EQ(d.call("document.text").get("result")->get("text")->as_string(), "مرحبا Hello");
    const json::Value report = d.call("ui.inspect").get("result") ? *d.call("ui.inspect").get("result") : json::Value();
    EXPECT_EQ(report.get("dirty")->as_bool(), true);
    EXPECT_EQ(report.get("title")->as_string(), "Document1");
    EXPECT_TRUE(report.get("canvasRect")->is_null());
    EXPECT_EQ(report.get("window")->to_compact(), "[1440.0,920.0]");
    EXPECT_EQ(report.get("view")->get("mode")->as_string(), "print");

    // The unsaved-changes guard reads "force" from the params the command gets.
    const std::string guard =
        "the document has unsaved changes: save it first, or pass {\"force\": true} to discard them and close";
    EXPECT_EQ(d.call("file.close").get("error")->as_string(), guard);
    EXPECT_EQ(d.call("file.close", params(R"({"force": "yes"})")).get("error")->as_string(), guard);
    EXPECT_EQ(d.call("command", params(R"({"command": "file.close", "force": true})")).get("error")->as_string(), guard);

    const json::Value listed = d.call("engine.commands", params(R"({"search": "TEXT.INS"})"));
    ASSERT_TRUE(listed.get("result")->as_array());
    EXPECT_FALSE(listed.get("result")->as_array()->empty());
    for (const json::Value& record : *listed.get("result")->as_array())
        EXPECT_TRUE(record.get("enabled")->is_bool());

    // Quitting with unsaved words asks about them before the window may close.
    EXPECT_EQ(d.call("app.quit", json::Value(1)).get("result")->to_compact(), R"({"pending":"saveChanges"})");
    EXPECT_FALSE(d.state.close.may_close_window);
    EXPECT_EQ(d.call("ui.saveChanges", params(R"({"answer": "dontSave"})")).get("result")->to_compact(),
              R"({"done":true})");
    EXPECT_TRUE(d.state.close.may_close_window);
}

TEST(ControlDispatch, InputBatchesKeepPressAndReleaseApart)
{
    std::vector<InputEvent> queue = {
        PointerMoved{{1, 1}},
        PointerButtonEvent{{1, 1}, PointerButton::Primary, true, {}},
        PointerButtonEvent{{1, 1}, PointerButton::Primary, false, {}},
        TextEvent{"a"},
        KeyEvent{Key{"Enter"}, true, false, {}},
        KeyEvent{Key{"Enter"}, false, false, {}},
        TextEvent{"b"},
    };
    std::vector<std::size_t> sizes;
    while (!queue.empty())
        sizes.push_back(take_input_batch(queue).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 2, 3, 1}));
}

}
}
