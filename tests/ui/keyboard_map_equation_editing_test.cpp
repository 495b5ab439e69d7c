#include "ui/canvas/canvas.h"
#include "ui/canvas/keyboard_map.h"

#include "keyboard_map_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace keyboard_map_fixtures;

TEST(KeyboardMap, EquationEditingKeys)
{
    AppState state = focused_state();
    const std::vector<InputEvent> events = {TextEvent{"x"}, key("Tab"), key("Tab", true, "s"), key("Tab", true, "c"),
                                            key("Escape"), paste("y")};
    // The equation being edited is made up, so each event gets a frame of its own with it open.
    for (const InputEvent& event : events) {
        state.session.equation_edit = engine::EquationEdit{};
        run_frame(state, {event});
    }
    // Six events leave five calls: typing and pasting both arrive as equation.type, Tab and
    // Shift+Tab differ in dir, and Ctrl+Tab leaves no entry. The whole list is compared, so order
    // and stray calls count too.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"equation.type", json::Value::object({{"text", "x"}})},
                                          {"equation.move", json::Value::object({{"dir", "next"}})},
                                          {"equation.move", json::Value::object({{"dir", "prev"}})},
                                          {"equation.exit", none()},
                                          {"equation.type", json::Value::object({{"text", "y"}})}}))
        << "Ctrl+Tab is a chord";
}

// Reads the text back through the real command; a failed command or a result without "text" gives
// an empty string, which the comparisons with "Hello world" then catch.
std::string document_text(AppState& state)
{
    auto text = engine::execute(state.session, "document.text", none());
    return text && text->get("text") ? std::string(text->get("text")->str()) : std::string();
}

TEST(KeyboardMap, CompositionShowsUntilItCommits)
{
    AppState state = focused_state();
    run_frame(state, {CompositionEvent{CompositionPhase::Update, "ni"}});
    EXPECT_EQ(state.canvas->keyboard.composition_text, "ni");
    EXPECT_EQ(document_text(state), "Hello world") << "nothing is typed while composing";
    // Update and commit share a frame: the pending "nih" must not reach the document, where just
    // the committed character is added.
    run_frame(state, {CompositionEvent{CompositionPhase::Update, "nih"}, CompositionEvent{CompositionPhase::Commit, "\u4f60"}});
    EXPECT_EQ(state.canvas->keyboard.composition_text, "");
    EXPECT_EQ(document_text(state), "Hello world\u4f60");
    // Position and generation must both match, so a typing caret left over from before the
    // commit's edit fails here.
    EXPECT_EQ(state.canvas->typing_caret, (TypingCaret{state.session.selection.focus, state.session.generation}));
    // A composition given up types nothing.
    run_frame(state, {CompositionEvent{CompositionPhase::Update, "x"}, CompositionEvent{CompositionPhase::Update, ""}});
    EXPECT_EQ(state.canvas->keyboard.composition_text, "");
    EXPECT_EQ(document_text(state), "Hello world\u4f60");
}

TEST(KeyboardMap, DeletingWhereTypingStoppedGoesOnWithTheTypingRun)
{
    AppState state = focused_state();
    run_frame(state, {TextEvent{"ab"}, key("Backspace")});
    ASSERT_EQ(document_text(state), "Hello worlda");
    EXPECT_EQ(state.canvas->typing_caret->pos, state.session.selection.focus);
    // Copied by value, so the comparison below is with the caret as it was before the next frame.
    const TypingCaret kept = *state.canvas->typing_caret;
    // After the caret moved away, a deletion no longer belongs to the run.
    run_frame(state, {key("ArrowLeft"), key("Backspace")});
    EXPECT_EQ(state.canvas->typing_caret, kept);
}

TEST(KeyboardMap, CustomChordsTakeEffectOnTheNextPress)
{
    AppState state = focused_state();
    // Selects back over "world", so the bold command has a range to act on and format.state one to
    // read.
    ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    // A failed command or a missing or non-boolean "bold" also reads as false, so the closing
    // EXPECT_TRUE is what proves the query works.
    auto bold = [&] {
        auto format = engine::execute(state.session, "format.state", none());
        const json::Value* b = format ? format->get("bold") : nullptr;
        return b && b->is_bool() && b->boolean();
    };
    // The keymap is edited in place between frames, with no rebuilding step before the next press.
    state.keymap.removed.insert("Mod+B");
    state.keymap.assigned["Mod+Shift+Y"] = "format.bold";
    run_frame(state, {key("KeyB", true, "c")});
    EXPECT_FALSE(bold());
    run_frame(state, {key("KeyY", true, "cs")});
    EXPECT_TRUE(bold());
}

TEST(KeyboardMap, FailedKeysAreSilentButTheDiacriticsDialog)
{
    AppState state = focused_state();
    run_frame(state, {key("KeyK", true, "ca")});
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(state.status_notice, std::optional<std::string>("no diacritics model is installed"));
    AppState other = focused_state();
    run_frame(other, {key("KeyP", true, "ca"), key("KeyE", true, "ca")});  // one runs, one is unbound
    EXPECT_FALSE(other.status_notice);
}

TEST(KeyboardMap, UnfocusedShortcuts)
{
    AppState state = focused_state();
    state.canvas->has_focus = false;
    state.session.view.fullScreen = true;
    // With a range selected, Escape could also mean select.collapse, which the table binds to the
    // same key; the expected list shows that full screen wins.
    ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    run_frame(state, {key("KeyQ", true, "a"), key("KeyQ"), key("Escape"), paste("z")});
    EXPECT_TRUE(state.chrome.search.open) << "Alt+Q opens the command search";
    EXPECT_EQ(g_calls, (std::vector<Call>{{"view.fullScreen", json::Value::object({{"value", false}})}}))
        << "full screen is left whatever the selection; a paste goes to what has the keyboard";
}

TEST(KeyboardMap, KeyPressesThatStandForTheClipboard)
{
    struct Case {
        KeyEvent key;
        std::optional<ClipboardAction> action;
    };
    const Case cases[] = {
        {key("KeyC", true, "c"), ClipboardAction::Copy},   {key("Insert", true, "c"), ClipboardAction::Copy},
        {key("Copy"), ClipboardAction::Copy},              {key("KeyX", true, "c"), ClipboardAction::Cut},
        {key("KeyV", true, "c"), ClipboardAction::Paste},  {key("Insert", true, "s"), ClipboardAction::Paste},
        {key("Paste"), ClipboardAction::Paste},            {key("KeyV", false, "c"), std::nullopt},
        {key("KeyV", true, "ca"), std::nullopt},           {key("KeyV"), std::nullopt},
        {key("Delete", true, "s"), std::nullopt},
    };
    // The refusals cover a key release, an added Alt, a bare letter and Shift+Delete.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.key.name);
        EXPECT_EQ(clipboard_action(c.key), c.action);
    }
}

}
}
