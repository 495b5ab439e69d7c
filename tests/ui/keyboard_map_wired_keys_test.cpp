/*
 * Feeds input events to whole frames and checks which commands they end in, for the keys that are
 * wired directly rather than found by chord. Each test builds an AppState with focused_state(),
 * puts it into the situation it needs, passes the events to run_frame() and compares the calls
 * recorded in g_calls or the canvas state. That record is global and the tests do not clear it
 * themselves, so they count on the fixtures to start it empty. Events in one list belong to the
 * same frame and their order matters, above all for pastes and for modifier keys pressed alone.
 */
#include "ui/canvas/canvas.h"
#include "ui/canvas/keyboard_map.h"

#include "keyboard_map_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace keyboard_map_fixtures;

TEST(KeyboardMap, WiredKeysAndPasteFallbacks)
{
    struct Case {
        std::string name;
        std::function<void(AppState&)> setup;
        std::vector<InputEvent> events;
        std::vector<Call> calls;
    };
    // Extending the caret one word left is what makes the selection. An ASSERT in here leaves only
    // the lambda, so a failure is recorded but the calling case still goes on.
    auto select_word = [](AppState& state) {
        ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    };
    auto full_screen = [](AppState& state) { state.session.view.fullScreen = true; };
    // Escape has an order of precedence that these cases fix: a drag ends first and uses the key
    // up, then a selection collapses, and only without one does full screen end. For pastes, a
    // paste event with text runs the command with that text, and the release of V that follows
    // adds nothing. An empty paste event runs nothing itself; the release then runs the command
    // without text. The modifiers choose the command: Alt gives paste special, Alt with Shift
    // plain text, and Ctrl with Shift an ordinary paste.
    const std::vector<Case> cases = {
        {"Shift+Delete cuts the selection", select_word, {key("Delete", true, "s")}, {{"edit.cut", none()}}},
        {"Shift+Delete without a selection does nothing", {}, {key("Delete", true, "s")}, {}},
        {"Escape in full screen leaves it", full_screen, {key("Escape")},
         {{"view.fullScreen", json::Value::object({{"value", false}})}}},
        {"Escape in full screen with a selection collapses it", [&](AppState& s) { full_screen(s); select_word(s); },
         {key("Escape")}, {{"select.collapse", none()}}},
        {"Escape with a pen goes back to selecting", [](AppState& s) { s.session.view.draw.mode = "pen"; },
         {key("Escape")}, {{"draw.select", none()}}},
        {"Escape ends a drag and nothing else", [](AppState& s) { s.canvas->dragging = true; }, {key("Escape")}, {}},
        {"Insert switches overtype when the options let it",
         [](AppState& s) { s.session.options.insertKeyOvertype = true; }, {key("Insert")}, {{"text.overtype", none()}}},
        {"Insert does nothing by default", {}, {key("Insert")}, {}},
        {"a paste with text pastes it", {}, {paste("pasted"), key("KeyV", false, "c")},
         {{"edit.paste", json::Value::object({{"text", "pasted"}})}}},
        {"Ctrl+V with only a picture pastes on the release", {}, {paste(""), key("KeyV", false, "c")},
         {{"edit.paste", none()}}},
        {"the Paste key with only a picture", {}, {key("Paste", false)}, {{"edit.paste", none()}}},
        {"Ctrl+Alt+V with only a picture", {}, {paste("", "ca"), key("KeyV", false, "ca")},
         {{"edit.pasteSpecial", none()}}},
        {"Alt with a paste is paste special", {}, {paste("x", "ca")},
         {{"edit.pasteSpecial", json::Value::object({{"text", "x"}})}}},
        {"Alt and Shift with a paste is plain text", {}, {paste("x", "cas")},
         {{"edit.pasteText", json::Value::object({{"text", "x"}})}}},
        {"no clipboard, no fallback", [](AppState&) { clipboard_up = false; }, {key("KeyV", false, "c")}, {}},
        {"a plain V typed is no paste", {}, {key("KeyV"), TextEvent{"v"}, key("KeyV", false)}, {}},
        {"copy and cut requests",
         {},
         {ClipboardEvent{ClipboardAction::Copy, "", key("KeyC", true, "c")},
          ClipboardEvent{ClipboardAction::Cut, "", key("KeyX", true, "c")}},
         {{"edit.copy", none()}, {"edit.cut", none()}}},
        {"a paste between Ctrl and Shift is no direction switch", {},
         {key("ControlRight", true, "c"), key("ShiftLeft", true, "cs"), paste("p", "cs"), key("ShiftLeft", false, "c")},
         {{"edit.paste", json::Value::object({{"text", "p"}})}}},
        {"Ctrl and the left Shift alone", {},
         {key("ControlRight", true, "c"), key("ShiftLeft", true, "cs"), key("ShiftLeft", false, "c")},
         {{"para.ltr", none()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = focused_state();
        // An empty setup is an empty std::function, and calling one throws. The setup has to run
        // after focused_state(), as it changes the state made there.
        if (c.setup)
            c.setup(state);
        run_frame(state, c.events);
        EXPECT_EQ(g_calls, c.calls);
    }
    // Alt+Q opens the command search itself, not its chord's command.
    AppState searching = focused_state();
    run_frame(searching, {key("KeyQ", true, "a")});
    EXPECT_TRUE(searching.chrome.search.open);
    // The chord must not also run a command through the keymap in the same frame.
    EXPECT_TRUE(g_calls.empty());
}

TEST(KeyboardMap, ShiftDeletePutsTheCutOnTheClipboardAndShiftF10OpensTheMenuBelowTheCaret)
{
    AppState state = focused_state();
    ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    // Both keys go into one frame, so the menu has to be placed by the caret as it stands after
    // the cut.
    run_frame(state, {key("Delete", true, "s"), key("F10", true, "s")});
    EXPECT_EQ(g_clipboard, std::vector<std::string>{"cut text"});
    // The caret is optional and is dereferenced below, so the test stops here without one.
    ASSERT_TRUE(state.canvas->caret);
    EXPECT_FALSE(state.canvas->context_menu_request) << "taken by the frame";
    // The anchor is the lower end of the caret: its top point moved down by the caret's length.
    EXPECT_EQ(state.canvas->context_menu_anchor,
              (Point2{state.canvas->caret->top.x, state.canvas->caret->top.y + state.canvas->caret->length}));

    AppState ctrl = focused_state();
    run_frame(ctrl, {key("F10", true, "cs")});
    EXPECT_FALSE(ctrl.canvas->context_menu_anchor) << "Ctrl+Shift+F10 is a chord";
}

TEST(KeyboardMap, EscapeInAHeaderGoesBackToTheBody)
{
    AppState state = focused_state();
    const std::uint32_t header = doc::add_part_or_zero(state.session.document, doc::PartKind::Header, {});
    // Zero is no usable part id, and a position built on it would not be in a header.
    ASSERT_NE(header, 0u);
    const doc::Pos in_header{doc::StoryRef::part(header), {0}, 0};
    // Both ends are the same position, so there is no selection for Escape to collapse and the key
    // is left to close the header.
    state.session.selection = engine::Selection{in_header, in_header};
    run_frame(state, {key("Escape")});
    EXPECT_EQ(g_calls, (std::vector<Call>{{"insert.closeHeader", none()}}));
}

TEST(KeyboardMap, ReadModeTakesOnlyPagingAndEscape)
{
    AppState state = focused_state();
    // Enough paragraphs for more than one page; the stride below is measured between the first
    // two.
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(engine::execute(state.session, "text.newParagraph", none()));
    state.session.view.readMode = true;
    // A frame without events lays the pages out in read mode, which fills the placement read next.
    run_frame(state, {});
    ASSERT_GT(state.canvas->placement.rects.size(), 1u);
    const std::string before = [&] {
        auto text = engine::execute(state.session, "document.text", none());
        return std::string(text->get("text")->str());
    }();
    // Paging is measured from the origin, so the scroll position is set first and a frame is run
    // to apply it.
    state.canvas->scroll_request = Point2{0, 0};
    run_frame(state, {});
    // The distance from one page's left edge to the next includes the gap between them, so it is
    // the full step of one page turn.
    const float stride = state.canvas->placement.rects[1].min.x - state.canvas->placement.rects[0].min.x;
    // PageDown and two right arrows make three steps. The typed letter and Ctrl+B sit between them
    // to show that they neither page nor change the text.
    run_frame(state, {key("PageDown"), TextEvent{"x"}, key("KeyB", true, "c"), key("ArrowRight"), key("ArrowRight")});
    EXPECT_FLOAT_EQ(state.canvas->scroll_offset.x, 3 * stride) << "three pages on";
    EXPECT_EQ(engine::execute(state.session, "document.text", none())->get("text")->str(), before);
    // Four PageUps are one more than the three pages moved in the frame before, and the offset has
    // to end at exactly 0, not below it.
    run_frame(state, {key("ArrowRight", true, "s"), key("PageUp"), key("PageUp"), key("PageUp"), key("PageUp")});
    EXPECT_EQ(state.canvas->scroll_offset.x, 0) << "never before the first page";
    run_frame(state, {key("Escape")});
    EXPECT_EQ(g_calls, (std::vector<Call>{{"view.printLayout", none()}}));
}

}
}
