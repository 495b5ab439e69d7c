#pragma once

// What the keyboard map tests share, for the files that hold them by subject.

#include "ui/canvas/keyboard_map.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/keymap.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace calvera::ui {
namespace keyboard_map_fixtures {

// Commands the tests watch: each records its id and parameters and answers as the real one would.
struct Call {
    std::string id;
    json::Value params;
    friend bool operator==(const Call&, const Call&) = default;
};

inline std::vector<Call> g_calls;

struct Stub {
    std::string_view id;
    std::string_view shortcut;
};

inline constexpr std::array<Stub, 21> kStubs = {{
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
    // The diacritics dialog fails here, as it does without its model, and says so.
    return {engine::CommandSpec{kStubs[N].id, kStubs[N].id, "Tests", kStubs[N].shortcut, "{}", nullptr, &stub<N>, false,
                                engine::CommandTraits{.reports_refusal = kStubs[N].id == "review.tashkeelOpen"}}...};
}

std::shared_ptr<const engine::CommandTable> watched_table();
inline std::vector<std::string> g_clipboard;
inline bool clipboard_up = true;

// A focused canvas over a document of one paragraph, "Hello world", the caret at its end.
AppState focused_state();

KeyEvent key(std::string name, bool pressed = true, std::string_view mods = "");
ClipboardEvent paste(std::string text, std::string_view mods = "c");
json::Value none();
void run_frame(AppState& state, const std::vector<InputEvent>& events);

}
}
