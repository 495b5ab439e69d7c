/*
 * Drives the canvas with made-up input and checks how it scrolls, which keys it takes and what
 * ends up in the document. Each test passes a list of events and a time in milliseconds to
 * `canvas_update`, one call standing for one frame, then reads the canvas state or asks the engine
 * for the document. The state carries over between frames, so focus, pointer position and a wheel
 * glide begun in one frame act in the next. The times passed have to keep rising.
 */
#include "ui/canvas/canvas.h"

#include "canvas_fixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

// Frames 16 ms apart from `ms` on until a wheel notch has glided all the way; the time reached.
double glide_out(AppState& state, double ms)
{
    // At most 200 frames, 3.2 seconds of canvas time, so a glide that never settles ends in a
    // failed expectation and not in an endless loop.
    for (int i = 0; i < 200 && scroll_in_motion(state.canvas->wheel_scroll); ++i)
        canvas_update(state, kArea, {}, ms += 16);
    return ms;
}

TEST(CanvasScroll, WheelStepsWithTheZoomAndOnlyOverTheCanvas)
{
    struct Case {
        float zoom;
        float step;
    };
    // The step stays between three quarters and twice the 56 of full size: zooms 4 and 9 both give
    // 112, and a quarter gives 42. A zoom that is not a number counts as 1.
    const Case cases[] = {{1, 56}, {4, 112}, {9, 112}, {0.25f, 42}, {std::nanf(""), 56}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        // The function takes screen points per page point, not the zoom, so the zoom is converted
        // first.
        EXPECT_NEAR(wheel_line_step(c.zoom * kPointsPerPagePoint), c.step, 1e-3f);
    }

    AppState state = state_with_paragraphs(30);
    canvas_update(state, kArea, {}, 0);
    // Leaves far more room than the 168 points scrolled below, so the end of the document cannot
    // cut the glide short.
    ASSERT_GT(state.canvas->max_scroll.y, 1000);
    // Over the ribbon the wheel is not the canvas's.
    const std::vector<InputEvent> over_ribbon = {PointerMoved{{500, 50}}, wheel_lines(-3)};
    // The move comes before the wheel because the pointer's place decides who gets the turn. At
    // height 50 it is above the canvas, which starts at 100.
    canvas_update(state, kArea, over_ribbon, 16);
    EXPECT_EQ(state.canvas->scroll_offset.y, 0);
    const std::vector<InputEvent> over_pages = {PointerMoved{{500, 400}}, wheel_lines(-3)};
    canvas_update(state, kArea, over_pages, 32);
    // The notches glide: part of the way in the first frame, all of it soon after.
    EXPECT_GT(state.canvas->scroll_offset.y, 0);
    EXPECT_LT(state.canvas->scroll_offset.y, 3 * 56);
    double ms = glide_out(state, 32);
    EXPECT_NEAR(state.canvas->scroll_offset.y, 3 * 56, 1e-2f);
    // No pointer move is needed, as the pointer is still over the pages. Ten lines up are 560
    // points against the 168 scrolled, so the view has to stop at the top.
    const std::vector<InputEvent> back = {wheel_lines(10)};
    canvas_update(state, kArea, back, ms += 16);
    (void)glide_out(state, ms);
    EXPECT_EQ(state.canvas->scroll_offset.y, 0) << "never above the content";
}

KeyEvent key_event(std::string name, bool pressed, bool ctrl = false, bool shift = false, bool alt = false)
{
    KeyEvent event{Key{std::move(name)}, pressed, false, {}};
    event.modifiers.ctrl = ctrl;
    event.modifiers.command = ctrl;
    event.modifiers.shift = shift;
    event.modifiers.alt = alt;
    return event;
}

// A refused command or a missing field gives an empty string, which fails the caller's comparison
// instead of dereferencing nothing.
std::string document_text(AppState& state)
{
    auto text = engine::execute(state.session, "document.text", json::Value::object());
    return text && text->get("text") ? std::string(text->get("text")->str()) : std::string();
}

TEST(CanvasKeys, CtrlWithOneShiftKeySwitchesTheParagraphDirection)
{
    // Right Shift asks for right-to-left and left Shift for left-to-right. The switch waits for
    // Shift to be released with Ctrl still down, since until then another key or a click can turn
    // the chord into something else.
    const std::vector<InputEvent> right_shift = {key_event("ControlLeft", true, true),
                                                 key_event("ShiftRight", true, true, true),
                                                 key_event("ShiftRight", false, true)};
    const std::vector<InputEvent> left_shift = {key_event("ControlRight", true, true),
                                                key_event("ShiftLeft", true, true, true),
                                                key_event("ShiftLeft", false, true)};
    std::vector<InputEvent> with_letter = right_shift;
    // Index 2 is just before Shift's release, so the letter falls inside the chord.
    with_letter.insert(with_letter.begin() + 2, key_event("KeyA", true, true, true));
    std::vector<InputEvent> with_click = right_shift;
    with_click.insert(with_click.begin() + 2, PointerButtonEvent{{5, 5}, PointerButton::Primary, true, {}});
    std::vector<InputEvent> with_alt = right_shift;
    with_alt[1] = key_event("ShiftRight", true, true, true, true);
    // Ends with right Shift let go while the left one is still held. Taken for a single Shift,
    // that release would turn the paragraph right-to-left.
    const std::vector<InputEvent> both_shifts = {key_event("ControlLeft", true, true),
                                                 key_event("ShiftLeft", true, true, true),
                                                 key_event("ShiftRight", true, true, true),
                                                 key_event("ShiftRight", false, true, true)};
    struct Case {
        std::string name;
        bool start_rtl;
        std::vector<InputEvent> events;
        bool rtl;
    };
    // Each paragraph starts in the direction opposite to the one its chord asks for, so a switch,
    // wanted or not, always shows.
    const std::vector<Case> cases = {
        {"Ctrl and right Shift", false, right_shift, true},
        {"Ctrl and left Shift", true, left_shift, false},
        {"a letter between", false, with_letter, false},
        {"a click between", false, with_click, false},
        {"Alt held", false, with_alt, false},
        {"both Shift keys", false, both_shifts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppState state = state_with_paragraphs(1);
        if (c.start_rtl) {
            ASSERT_TRUE(engine::execute(state.session, "para.rtl", json::Value::object()));
        }
        // The request is met by the empty frame that follows, so the canvas already has the
        // keyboard when the chord arrives.
        state.canvas_focus_request = true;
        canvas_update(state, kArea, {}, 0);
        canvas_update(state, kArea, c.events, 16);
        EXPECT_EQ(caret_paragraph_state(state.session).rtl, c.rtl);
    }
}

// Alt with 0233 types é, whose character code is 233. The system may send its own text for the
// same keys, so the canvas has to keep one character and drop the rest.
TEST(CanvasKeys, AltDigitsTypeACharacterCodeOnce)
{
    AppState state{engine::session_new(doc::new_document())};
    state.canvas_focus_request = true;
    canvas_update(state, kArea, {}, 0);
    std::vector<InputEvent> events;
    for (char digit : std::string("0233")) {
        events.push_back(key_event(std::string("Digit") + digit, true, false, false, true));
        events.push_back(TextEvent{std::string(1, digit)});  // what the system sends as well
        events.push_back(key_event(std::string("Digit") + digit, false, false, false, true));
    }
    // Letting Alt go ends the code and types the character. The é that follows is the system's
    // copy of it and must not be typed again.
    events.push_back(key_event("AltLeft", false));
    events.push_back(TextEvent{"\u00e9"});
    canvas_update(state, kArea, events, 16);
    EXPECT_EQ(document_text(state), "\u00e9");
    // The note of what was typed is gone once the copy has been dropped, so a real é typed later
    // is not swallowed.
    EXPECT_FALSE(state.canvas->keyboard.typed_code_text);

    // A ninth digit is dropped.
    std::vector<InputEvent> long_code;
    // Nine digits ending in 659, of which the first eight are kept, so the code reads 65. Alt is
    // not released, which leaves the digits waiting to be looked at.
    for (char digit : std::string("000000659"))
        long_code.push_back(key_event(std::string("Digit") + digit, true, false, false, true));
    canvas_update(state, kArea, long_code, 32);
    EXPECT_EQ(state.canvas->keyboard.alt_code_digits, "00000065");
    const std::vector<InputEvent> other_key = {key_event("Escape", true)};
    canvas_update(state, kArea, other_key, 48);
    EXPECT_EQ(state.canvas->keyboard.alt_code_digits, "") << "any other key drops the code";
    EXPECT_EQ(document_text(state), "\u00e9");

    // Shift+Backspace deletes backwards; control characters are not typed; an Alt chord does not
    // type its letter too.
    const std::vector<InputEvent> more = {TextEvent{"a"}, key_event("Backspace", true, false, true), TextEvent{"\x07"},
                                          key_event("ArrowLeft", true, false, false, true), TextEvent{"x"},
                                          TextEvent{"y"}};
    canvas_update(state, kArea, more, 64);
    EXPECT_EQ(document_text(state), "y\u00e9");

    // Nothing reaches the document while the save-changes prompt asks about it.
    state.close.prompt = SaveChangesPrompt{};
    // Holding back just one of the two would show: Backspace alone would take the y, and the text
    // alone would leave a z.
    const std::vector<InputEvent> held = {TextEvent{"z"}, key_event("Backspace", true)};
    canvas_update(state, kArea, held, 80);
    EXPECT_EQ(document_text(state), "y\u00e9");
    state.close.prompt.reset();
    canvas_update(state, kArea, held, 96);
    EXPECT_EQ(document_text(state), "y\u00e9") << "typed, then taken back";
}

TEST(CanvasKeys, WithoutTheFocusOnlyChordsAndFunctionKeysRun)
{
    AppState state = state_with_paragraphs(1);
    // Selects the first letter, which gives bold something to act on. It also shows whether a
    // plain arrow key got through, as that would collapse the selection.
    ASSERT_TRUE(engine::execute(state.session, "caret.right", json::Value::object({{"extend", true}})));
    canvas_update(state, kArea, {}, 0);
    ASSERT_FALSE(state.canvas->has_focus);
    // A failed command, or a value that is missing or not a boolean, counts as not bold.
    auto bold = [&] {
        auto format = engine::execute(state.session, "format.state", json::Value::object());
        const json::Value* b = format ? format->get("bold") : nullptr;
        return b && b->is_bool() && b->boolean();
    };
    const std::vector<InputEvent> letter = {key_event("KeyB", true), key_event("ArrowRight", true)};
    canvas_update(state, kArea, letter, 16);
    EXPECT_FALSE(bold());
    EXPECT_FALSE(state.session.selection.collapsed()) << "a plain key does not move the caret";

    state.canvas->widget_has_keyboard = true;
    const std::vector<InputEvent> chord = {key_event("KeyB", true, true)};
    canvas_update(state, kArea, chord, 32);
    EXPECT_FALSE(bold()) << "a text field has the keyboard";

    state.canvas->widget_has_keyboard = false;
    // The chord refused a frame earlier now runs, so the text field was all that stopped it.
    // Running it does not give the canvas the focus.
    canvas_update(state, kArea, chord, 48);
    EXPECT_TRUE(bold());
    EXPECT_FALSE(state.canvas->has_focus);

    // A press on the pages gives the canvas the keyboard, one elsewhere takes it away again unless
    // what was pressed asks to give it back, as the ribbon's buttons do.
    const Point2 on_page{500, 300}, on_ribbon{500, 50};
    auto press = [](Point2 at) {
        return std::vector<InputEvent>{PointerButtonEvent{at, PointerButton::Primary, true, {}},
                                       PointerButtonEvent{at, PointerButton::Primary, false, {}}};
    };
    canvas_update(state, kArea, press(on_page), 1000);
    EXPECT_TRUE(state.canvas->has_focus);
    canvas_update(state, kArea, press(on_ribbon), 2000);
    EXPECT_FALSE(state.canvas->has_focus);
    canvas_update(state, kArea, press(on_page), 3000);
    // Set before the frame that holds the press, so the request wins over the loss of focus the
    // press would cause.
    state.canvas_focus_request = true;
    canvas_update(state, kArea, press(on_ribbon), 4000);
    EXPECT_TRUE(state.canvas->has_focus);
    // A widget with the keyboard takes the focus away even in a frame without events.
    state.canvas->widget_has_keyboard = true;
    canvas_update(state, kArea, {}, 5000);
    EXPECT_FALSE(state.canvas->has_focus) << "the font box has the keyboard";
}

// Shift turns the wheel sideways over a page wider than the view; a turn the device reports as
// endless moves nothing instead of sending the view back to its start.
TEST(CanvasKeys, ShiftWheelScrollsSidewaysAndAnEndlessTurnIsIgnored)
{
    AppState state = state_with_paragraphs(30);
    // At this zoom the page is wider than the view. Without that there would be no room to scroll
    // sideways and nothing to measure.
    ASSERT_TRUE(engine::execute(state.session, "view.zoom", json::Value::object({{"value", 400}})));
    canvas_update(state, kArea, {}, 0);
    ASSERT_GT(state.canvas->max_scroll.x, 100);
    const std::vector<InputEvent> down = {PointerMoved{{500, 400}}, wheel_lines(-3)};
    canvas_update(state, kArea, down, 16);
    double ms = glide_out(state, 16);
    const Point2 before = state.canvas->scroll_offset;
    // The view has to be away from the top, or a jump back to the start would go unnoticed.
    ASSERT_GT(before.y, 0);

    WheelEvent sideways = wheel_lines(-1);
    // The turn itself is still vertical; Shift alone sends it sideways, and the height must stay
    // exactly where it was.
    sideways.modifiers.shift = true;
    canvas_update(state, kArea, std::vector<InputEvent>{sideways}, ms += 16);
    ms = glide_out(state, ms);
    EXPECT_GT(state.canvas->scroll_offset.x, before.x);
    EXPECT_EQ(state.canvas->scroll_offset.y, before.y);

    const Point2 placed = state.canvas->scroll_offset;
    // One turn is infinite downwards and the other is not a number sideways, so both axes meet a
    // value that cannot be added. An offset spoiled by the second would also fail below, as such a
    // value never equals anything.
    WheelEvent endless = wheel_lines(std::numeric_limits<float>::infinity());
    WheelEvent unread = wheel_lines(0);
    unread.delta.x = std::numeric_limits<float>::quiet_NaN();
    canvas_update(state, kArea, std::vector<InputEvent>{endless, unread}, ms += 16);
    (void)glide_out(state, ms);
    EXPECT_EQ(state.canvas->scroll_offset.x, placed.x);
    EXPECT_EQ(state.canvas->scroll_offset.y, placed.y);
}

}
}
