#pragma once

// The table pen and eraser on the pages. The ribbon's Draw Table and Eraser buttons (the commands
// "table.draw" and "table.eraser" without a page) switch the tool; while it is on the canvas hands
// the pointer to it. A pen stroke becomes "table.draw" and an eraser click "table.eraser", both in
// page points, and the engine decides what the stroke does to the document.

#include "json/value.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

struct ImDrawList;

namespace calvera::ui {

struct AppState;
struct ThemePalette;

enum class TableToolMode : std::uint8_t { Draw, Eraser, Off };

struct TableToolDrag {
    bool active = false;
    std::size_t page = 0;
    Point2 start;  // page points
    Point2 end;
};

struct TableToolState {
    TableToolMode mode = TableToolMode::Off;
    TableToolDrag drag;
};

// A pen stroke shorter than this (page points) both ways is a click, and draws nothing.
inline constexpr float kTablePenMinMove = 2;

// "table.draw" and "table.eraser" when their parameters are not an object holding "page": switches
// the tool and answers {"tool": id or null}. None for every other command, which goes on to the
// engine.
[[nodiscard]] std::optional<tl::expected<json::Value, std::string>> table_tool_command(AppState& state,
                                                                                      std::string_view id,
                                                                                      const json::Value& params);

// One input event offered before the canvas's other tools: while the tool is on it takes the
// pointer over the canvas area and Escape, which turns it off. True when the event was taken.
bool table_tool_event(AppState& state, const Rect& area, const InputEvent& event);

// Over the painted pages while the tool is on: the border the eraser would take, the pen's
// stroke as it would be drawn, and the tool's icon beside the pointer.
void paint_table_tool(const AppState& state, ImDrawList* list, const ThemePalette& palette);

}
