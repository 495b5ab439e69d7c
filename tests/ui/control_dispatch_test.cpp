/*
 * Checks how pointer, wheel and key requests turn into InputEvents, and how the queue is then cut
 * into batches. The dispatcher appends events to the state's queue, and take_queue empties it
 * after each request, so that counts and indexes refer to that request alone. The batch test needs
 * no dispatcher and works on a queue built by hand.
 */
#include "control_dispatch_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::ui {
namespace {

using namespace control_dispatch_fixtures;

// Counts presses and releases alike, so one click counts as two.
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
    // The number is the button events expected, two for each click. A count of 7 is cut to three
    // clicks and gives 6; 0, -1 and 2.5 each give a single click. Fractional and negative
    // coordinates are accepted.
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
    // Index 1 is the press, since a pointer move comes first.
    const auto right = std::get<PointerButtonEvent>(d.take_queue()[1]);
    EXPECT_EQ(right.button, PointerButton::Secondary);
    // "cmd" sets both modifiers, ctrl as well as command.
    EXPECT_TRUE(right.modifiers.ctrl && right.modifiers.command);

    // The number is the moves expected along the way. Without "steps" there are 8; 0 is raised to
    // 1 and 1000 is cut to 100, while a negative value is not raised but falls back to 8.
    const std::vector<std::pair<std::string, std::size_t>> drags = {
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20})", 8}, {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": 0})", 1},
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": 1000})", 100},
        {R"({"x": 0, "y": 0, "toX": 10, "toY": 20, "steps": -5})", 8},
    };
    for (const auto& [p, moves] : drags) {
        EXPECT_EQ(d.call("ui.drag", params(p)), queued) << p;
        const auto events = d.take_queue();
        // Three events come on top of the steps, so the default drag makes 11.
        ASSERT_EQ(events.size(), moves + 3) << p;
        // However many steps there are, the last move lands exactly on the target before the
        // button is released.
        EXPECT_EQ(std::get<PointerMoved>(events[events.size() - 2]).pos, (Point2{10, 20})) << p;
        EXPECT_FALSE(std::get<PointerButtonEvent>(events.back()).pressed);
    }

    // Neither "linex" nor "End" is recognised, and instead of an error they fall back to points
    // and a move; the absent "dx" counts as 0.
    EXPECT_EQ(d.call("ui.wheel", params(R"({"x": 1, "y": 1, "unit": "linex", "phase": "End", "dy": 3})")), queued);
    const auto wheel = std::get<WheelEvent>(d.take_queue()[1]);
    EXPECT_EQ(wheel.unit, WheelUnit::Point);
    EXPECT_EQ(wheel.phase, WheelPhase::Move);
    EXPECT_EQ(wheel.delta, (Point2{0, 3}));
}

TEST(ControlDispatch, KeyNamesAndAliases)
{
    // Names such as "enter" and "RETURN" are found whatever their case, but "keya" is not, so
    // letter keys need their exact spelling. nullopt marks a name that has to be refused.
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
    // The release carries the modifier too, not just the press.
    EXPECT_TRUE(std::get<KeyEvent>(events[1]).modifiers.shift);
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
    // take_input_batch removes what it takes from the queue, so the loop ends once everything has
    // been handed out.
    while (!queue.empty())
        sizes.push_back(take_input_batch(queue).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 2, 3, 1}));
}

}
}
