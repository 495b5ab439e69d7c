#include "keyboard_map_fixtures.h"
#include "ui/canvas/canvas.h"

namespace calvera::ui {
namespace keyboard_map_fixtures {

std::shared_ptr<const engine::CommandTable> watched_table()
{
    std::vector<engine::CommandSpec> specs = engine::command_table_new().specs;
    for (const engine::CommandSpec& spec : stub_specs(std::make_index_sequence<kStubs.size()>()))
        specs.push_back(spec);
    return std::make_shared<const engine::CommandTable>(engine::build_command_index(std::move(specs)));
}

AppState focused_state()
{
    AppState state{engine::session_with_commands(doc::new_document(), watched_table())};
    // EXPECT rather than ASSERT, since GoogleTest's fatal assertions cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(engine::execute(state.session, "text.insert", json::Value::object({{"text", "Hello world"}})));
    // Only the stand-ins: no reader or writer of the system clipboard.
    state.canvas->clipboard = ClipboardHooks{};
    state.canvas->clipboard.available = [] { return clipboard_up; };
    state.canvas->clipboard.put_text_html = [](std::string_view text, std::string_view) {
        g_clipboard.emplace_back(text);
        return true;
    };
    state.canvas_focus_request = true;
    canvas_update(state, Rect{{0, 100}, {1014, 800}}, {}, 0);
    // Cleared after the focusing frame, so nothing recorded during setup shows up in a test's
    // list.
    g_calls.clear();
    g_clipboard.clear();
    clipboard_up = true;
    return state;
}

KeyEvent key(std::string name, bool pressed, std::string_view mods)
{
    KeyEvent event{Key{std::move(name)}, pressed, false, {}};
    // "c" sets both ctrl and command, so "cs" gives ctrl, command and shift.
    event.modifiers.ctrl = event.modifiers.command = mods.find('c') != std::string_view::npos;
    event.modifiers.shift = mods.find('s') != std::string_view::npos;
    event.modifiers.alt = mods.find('a') != std::string_view::npos;
    return event;
}

ClipboardEvent paste(std::string text, std::string_view mods)
{
    return ClipboardEvent{ClipboardAction::Paste, std::move(text), key("KeyV", true, mods)};
}

json::Value none() { return json::Value::object(); }

void run_frame(AppState& state, const std::vector<InputEvent>& events)
{
    canvas_update(state, Rect{{0, 100}, {1014, 800}}, events, 16);
}

}
}
