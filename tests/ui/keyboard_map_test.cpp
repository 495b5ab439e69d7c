#include "ui/keyboard_map.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/app_state.h"
#include "ui/canvas.h"
#include "ui/keymap.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

TEST(Keymap, NormalisesChordTexts)
{
    struct Case {
        std::string_view text;
        std::optional<std::string> chord;
    };
    const Case cases[] = {
        {"ctrl+shift+a", "Ctrl+Shift+A"},
        {"Shift+Ctrl+A", "Ctrl+Shift+A"},
        {"  CTRL+SHIFT+a  ", "Ctrl+Shift+A"},
        {"mod+alt+space", "Mod+Alt+Space"},
        {"Shift+Alt+Mod+v", "Mod+Alt+Shift+V"},
        {"Ctrl++", "Ctrl++"},
        {"++", "+"},
        {"+", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl++A", "Ctrl+A"},
        {"Cmd+A", std::nullopt},
        {"f12", "F12"},
        {"F024", "F24"},
        {"F25", std::nullopt},
        {"F0", std::nullopt},
        {"F1x", std::nullopt},
        {"f", "F"},
        {"F+3", std::nullopt},
        {"pageup", "PageUp"},
        {"Mod+\u00df", "Mod+SS"},
        {"Mod+\u00e9", "Mod+\u00c9"},
        {"Mod+\u00a0", std::nullopt},
        {"Alt+\t", std::nullopt},
        {" ctrl+A", "Ctrl+A"},
        {"Alt+ ctrl+A", std::nullopt},  // a piece is not trimmed
        {std::string_view("Mod+Alt+Shift+PageDown+Mod+Alt+Shift+PageDown+X"), std::nullopt},  // 49 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalize_chord(c.text), c.chord);
    }
}

TEST(Keymap, CustomBindingsComeBeforeRemovedAndDefaultChords)
{
    const engine::CommandTable table = engine::command_table_new();
    auto id_of = [&](const Keymap& keymap, std::string_view chord) {
        const engine::CommandSpec* spec = lookup_command_shortcut(keymap, table, chord);
        return spec ? std::string(spec->id) : std::string();
    };
    Keymap keymap;
    EXPECT_EQ(id_of(keymap, "Mod+B"), "format.bold");
    EXPECT_EQ(id_of(keymap, "shift+alt+mod+s"), "styles.pane") << "the stored chord is normalised too";
    keymap.assigned["Mod+Shift+B"] = "format.bold";
    keymap.assigned["Mod+I"] = "no.suchCommand";
    keymap.removed.insert("Mod+B");
    EXPECT_EQ(id_of(keymap, "Mod+B"), "") << "switched off";
    EXPECT_EQ(id_of(keymap, "Mod+Shift+B"), "format.bold");
    EXPECT_EQ(id_of(keymap, "Mod+I"), "format.italic") << "a binding to an unknown command falls through";
    EXPECT_EQ(id_of(keymap, "Mod+"), "");

    const auto stored = json::Value::object(
        {{"assigned", json::Value::object({{"ctrl+shift+b", "format.bold"},
                                           {"Mod+J", ""},
                                           {"Nope+J", "format.italic"},
                                           {"Mod+K", 5}})},
         {"removed", json::Value::array({"mod+b", "Mod+", 7})}});
    const Keymap read = read_keymap(stored);
    EXPECT_EQ(read.assigned, (std::map<std::string, std::string>{{"Ctrl+Shift+B", "format.bold"}}));
    EXPECT_EQ(read.removed, (std::set<std::string>{"Mod+B"}));
    EXPECT_EQ(read_keymap(json::Value("keys")), Keymap{});

    // Only the first entries are read, in the stored object's key order.
    json::Object assigned;
    for (char32_t i = 0; i < 3000; ++i)
        assigned.set("Mod+" + base::utf8::encode(U'\u4e00' + i), "format.bold");
    const json::Value many = json::Value::object({{"assigned", json::Value(std::move(assigned))}});
    const Keymap first = read_keymap(many);
    EXPECT_EQ(first.assigned.size(), kMaxKeymapEntries);
    EXPECT_TRUE(first.assigned.contains("Mod+" + base::utf8::encode(U'\u4e00' + 1999)));
}

TEST(KeyboardMap, ChordTextsAsTheKeymapStoresThem)
{
    Modifiers ctrl;
    ctrl.ctrl = ctrl.command = true;
    Modifiers ctrl_alt_shift = ctrl;
    ctrl_alt_shift.alt = ctrl_alt_shift.shift = true;
    Modifiers shift;
    shift.shift = true;
    // A system with a separate command key: Ctrl is a modifier of its own there.
    Modifiers mac;
    mac.command = mac.mac_command = mac.ctrl = true;
    struct Case {
        Modifiers modifiers;
        std::string key;
        bool write_shift;
        std::string chord;
    };
    const Case cases[] = {
        {ctrl, "KeyS", true, "Mod+S"},
        {ctrl_alt_shift, "KeyS", true, "Mod+Alt+Shift+S"},
        {ctrl_alt_shift, "KeyS", false, "Mod+Alt+S"},
        {shift, "F3", true, "Shift+F3"},
        {{}, "F11", true, "F11"},
        {ctrl, "Plus", true, "Mod+="},
        {mac, "KeyS", true, "Mod+Ctrl+S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        const auto name = key_name(Key{c.key});
        ASSERT_TRUE(name);
        EXPECT_EQ(chord_text(c.modifiers, *name, c.write_shift), c.chord);
    }
    for (std::string_view unnamed : {"Slash", "Copy", "F13", "ShiftLeft", "Backtick", "Colon"})
        EXPECT_FALSE(key_name(Key{std::string(unnamed)})) << unnamed;
}

// Commands the tests watch: each records its id and parameters and answers as the real one would.
struct Call {
    std::string id;
    json::Value params;
    friend bool operator==(const Call&, const Call&) = default;
};
std::vector<Call> g_calls;

struct Stub {
    std::string_view id;
    std::string_view shortcut;
};
constexpr std::array<Stub, 21> kStubs = {{
    {"edit.copy", "Mod+C / Mod+Insert"}, {"edit.cut", "Mod+X"},          {"edit.paste", "Mod+V / Shift+Insert"},
    {"edit.pasteSpecial", "Mod+Alt+V"},  {"edit.pasteText", "Mod+Shift+Alt+V"}, {"ui.dialog", ""},
    {"tools.search", "Alt+Q"},           {"select.collapse", "Escape"},   {"select.range", ""},
    {"insert.closeHeader", ""},          {"view.fullScreen", "F11"},      {"view.printLayout", "Mod+Alt+P"},
    {"text.overtype", ""},               {"draw.select", ""},             {"equation.type", ""},
    {"equation.move", ""},               {"equation.exit", ""},           {"equation.enter", ""},
    {"review.tashkeelOpen", "Mod+Alt+K"}, {"para.ltr", ""},               {"para.rtl", ""},
}};

template <std::size_t N>
engine::Result<json::Value> stub(engine::Session&, const json::Value& params)
{
    g_calls.push_back(Call{std::string(kStubs[N].id), params});
    if (kStubs[N].id == "review.tashkeelOpen")
        return tl::make_unexpected(engine::CommandError::failed("no diacritics model is installed"));
    if (kStubs[N].id == "edit.cut")
        return json::Value::object({{"text", "cut text"}, {"html", "<p>cut text</p>"}});
    return json::Value::object();
}

template <std::size_t... N>
std::vector<engine::CommandSpec> stub_specs(std::index_sequence<N...>)
{
    return {engine::CommandSpec{kStubs[N].id, kStubs[N].id, "Tests", kStubs[N].shortcut, "{}", nullptr, &stub<N>}...};
}

std::shared_ptr<const engine::CommandTable> watched_table()
{
    std::vector<engine::CommandSpec> specs = engine::command_table_new().specs;
    for (const engine::CommandSpec& spec : stub_specs(std::make_index_sequence<kStubs.size()>()))
        specs.push_back(spec);
    return std::make_shared<const engine::CommandTable>(engine::build_command_index(std::move(specs)));
}

std::vector<std::string> g_clipboard;
bool clipboard_up = true;

// A focused canvas over a document of one paragraph, "Hello world", the caret at its end.
AppState focused_state()
{
    AppState state{engine::session_with_commands(doc::new_document(), watched_table())};
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "Hello world"}})));
    state.canvas.clipboard.available = [] { return clipboard_up; };
    state.canvas.clipboard.put_text_html = [](std::string_view text, std::string_view) {
        g_clipboard.emplace_back(text);
        return true;
    };
    state.canvas_focus_request = true;
    canvas_update(state, Rect{{0, 100}, {1014, 800}}, {}, 0);
    g_calls.clear();
    g_clipboard.clear();
    clipboard_up = true;
    return state;
}

KeyEvent key(std::string name, bool pressed = true, std::string_view mods = "")
{
    KeyEvent event{Key{std::move(name)}, pressed, false, {}};
    event.modifiers.ctrl = event.modifiers.command = mods.find('c') != std::string_view::npos;
    event.modifiers.shift = mods.find('s') != std::string_view::npos;
    event.modifiers.alt = mods.find('a') != std::string_view::npos;
    return event;
}

ClipboardEvent paste(std::string text, std::string_view mods = "c")
{
    return ClipboardEvent{ClipboardAction::Paste, std::move(text), key("KeyV", true, mods)};
}

json::Value none() { return json::Value::object(); }

void run_frame(AppState& state, const std::vector<InputEvent>& events)
{
    canvas_update(state, Rect{{0, 100}, {1014, 800}}, events, 16);
}

TEST(KeyboardMap, WiredKeysAndPasteFallbacks)
{
    struct Case {
        std::string name;
        std::function<void(AppState&)> setup;
        std::vector<InputEvent> events;
        std::vector<Call> calls;
    };
    auto select_word = [](AppState& state) {
        ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    };
    auto full_screen = [](AppState& state) { state.session.view.fullScreen = true; };
    const std::vector<Case> cases = {
        {"Alt+Q opens the command search, not its chord's command", {}, {key("KeyQ", true, "a")},
         {{"ui.dialog", json::Value::object({{"name", "commands"}})}}},
        {"Shift+Delete cuts the selection", select_word, {key("Delete", true, "s")}, {{"edit.cut", none()}}},
        {"Shift+Delete without a selection does nothing", {}, {key("Delete", true, "s")}, {}},
        {"Escape in full screen leaves it", full_screen, {key("Escape")},
         {{"view.fullScreen", json::Value::object({{"value", false}})}}},
        {"Escape in full screen with a selection collapses it", [&](AppState& s) { full_screen(s); select_word(s); },
         {key("Escape")}, {{"select.collapse", none()}}},
        {"Escape with a pen goes back to selecting", [](AppState& s) { s.session.view.draw.mode = "pen"; },
         {key("Escape")}, {{"draw.select", none()}}},
        {"Escape ends a drag and nothing else", [](AppState& s) { s.canvas.dragging = true; }, {key("Escape")}, {}},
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
        if (c.setup)
            c.setup(state);
        run_frame(state, c.events);
        EXPECT_EQ(g_calls, c.calls);
    }
}

TEST(KeyboardMap, ShiftDeletePutsTheCutOnTheClipboardAndShiftF10OpensTheMenuBelowTheCaret)
{
    AppState state = focused_state();
    ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    run_frame(state, {key("Delete", true, "s"), key("F10", true, "s")});
    EXPECT_EQ(g_clipboard, std::vector<std::string>{"cut text"});
    ASSERT_TRUE(state.canvas.caret);
    EXPECT_FALSE(state.canvas.context_menu_request) << "taken by the frame";
    EXPECT_EQ(state.canvas.context_menu_anchor,
              (Point2{state.canvas.caret->top.x, state.canvas.caret->top.y + state.canvas.caret->length}));

    AppState ctrl = focused_state();
    run_frame(ctrl, {key("F10", true, "cs")});
    EXPECT_FALSE(ctrl.canvas.context_menu_anchor) << "Ctrl+Shift+F10 is a chord";
}

TEST(KeyboardMap, EscapeInAHeaderGoesBackToTheBody)
{
    AppState state = focused_state();
    const std::uint32_t header = doc::add_part_or_zero(state.session.document, doc::PartKind::Header, {});
    ASSERT_NE(header, 0u);
    const doc::Pos in_header{doc::StoryRef::part(header), {0}, 0};
    state.session.selection = engine::Selection{in_header, in_header};
    run_frame(state, {key("Escape")});
    EXPECT_EQ(g_calls, (std::vector<Call>{{"insert.closeHeader", none()}}));
}

TEST(KeyboardMap, ReadModeTakesOnlyPagingAndEscape)
{
    AppState state = focused_state();
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(engine::execute(state.session, "text.newParagraph", none()));
    state.session.view.readMode = true;
    run_frame(state, {});
    ASSERT_GT(state.canvas.placement.rects.size(), 1u);
    const std::string before = [&] {
        auto text = engine::execute(state.session, "document.text", none());
        return std::string(text->get("text")->str());
    }();
    state.canvas.scroll_request = Point2{0, 0};
    run_frame(state, {});
    const float stride = state.canvas.placement.rects[1].min.x - state.canvas.placement.rects[0].min.x;
    run_frame(state, {key("PageDown"), TextEvent{"x"}, key("KeyB", true, "c"), key("ArrowRight"), key("ArrowRight")});
    EXPECT_FLOAT_EQ(state.canvas.scroll_offset.x, 3 * stride) << "three pages on";
    EXPECT_EQ(engine::execute(state.session, "document.text", none())->get("text")->str(), before);
    run_frame(state, {key("ArrowRight", true, "s"), key("PageUp"), key("PageUp"), key("PageUp"), key("PageUp")});
    EXPECT_EQ(state.canvas.scroll_offset.x, 0) << "never before the first page";
    run_frame(state, {key("Escape")});
    EXPECT_EQ(g_calls, (std::vector<Call>{{"view.printLayout", none()}}));
}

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
    EXPECT_EQ(g_calls, (std::vector<Call>{{"equation.type", json::Value::object({{"text", "x"}})},
                                          {"equation.move", json::Value::object({{"dir", "next"}})},
                                          {"equation.move", json::Value::object({{"dir", "prev"}})},
                                          {"equation.exit", none()},
                                          {"equation.type", json::Value::object({{"text", "y"}})}}))
        << "Ctrl+Tab is a chord";
}

std::string document_text(AppState& state)
{
    auto text = engine::execute(state.session, "document.text", none());
    return text && text->get("text") ? std::string(text->get("text")->str()) : std::string();
}

TEST(KeyboardMap, CompositionShowsUntilItCommits)
{
    AppState state = focused_state();
    run_frame(state, {CompositionEvent{CompositionPhase::Update, "ni"}});
    EXPECT_EQ(state.canvas.keyboard.composition_text, "ni");
    EXPECT_EQ(document_text(state), "Hello world") << "nothing is typed while composing";
    run_frame(state, {CompositionEvent{CompositionPhase::Update, "nih"}, CompositionEvent{CompositionPhase::Commit, "\u4f60"}});
    EXPECT_EQ(state.canvas.keyboard.composition_text, "");
    EXPECT_EQ(document_text(state), "Hello world\u4f60");
    EXPECT_EQ(state.canvas.typing_caret, (TypingCaret{state.session.selection.focus, state.session.generation}));
    // A composition given up types nothing.
    run_frame(state, {CompositionEvent{CompositionPhase::Update, "x"}, CompositionEvent{CompositionPhase::Update, ""}});
    EXPECT_EQ(state.canvas.keyboard.composition_text, "");
    EXPECT_EQ(document_text(state), "Hello world\u4f60");
}

TEST(KeyboardMap, DeletingWhereTypingStoppedGoesOnWithTheTypingRun)
{
    AppState state = focused_state();
    run_frame(state, {TextEvent{"ab"}, key("Backspace")});
    ASSERT_EQ(document_text(state), "Hello worlda");
    EXPECT_EQ(state.canvas.typing_caret->pos, state.session.selection.focus);
    const TypingCaret kept = *state.canvas.typing_caret;
    // After the caret moved away, a deletion no longer belongs to the run.
    run_frame(state, {key("ArrowLeft"), key("Backspace")});
    EXPECT_EQ(state.canvas.typing_caret, kept);
}

TEST(KeyboardMap, CustomChordsTakeEffectOnTheNextPress)
{
    AppState state = focused_state();
    ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    auto bold = [&] {
        auto format = engine::execute(state.session, "format.state", none());
        const json::Value* b = format ? format->get("bold") : nullptr;
        return b && b->is_bool() && b->boolean();
    };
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
    state.canvas.has_focus = false;
    state.session.view.fullScreen = true;
    ASSERT_TRUE(engine::execute(state.session, "caret.wordLeft", json::Value::object({{"extend", true}})));
    run_frame(state, {key("KeyQ", true, "a"), key("KeyQ"), key("Escape"), paste("z")});
    EXPECT_EQ(g_calls, (std::vector<Call>{{"ui.dialog", json::Value::object({{"name", "commands"}})},
                                          {"view.fullScreen", json::Value::object({{"value", false}})}}))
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.key.name);
        EXPECT_EQ(clipboard_action(c.key), c.action);
    }
}

}
}
