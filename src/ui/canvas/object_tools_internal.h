#pragma once

// What the canvas's object, crop and table tools share among their own files.

#include "json/value.h"
#include "ui/canvas/object_handles.h"
#include "ui/shell/input.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

// An object's character, U+FFFC, in UTF-8.
inline constexpr std::uint64_t kObjectCharBytes = 3;

// The page rectangle on the screen: the page's origin plus the rectangle at the page's scale.
[[nodiscard]] FrameRect screen_frame(const AppState& state, std::size_t page, const FrameRect& rect);

// A tool's command, sent as the canvas's gestures are; with `notify` its error becomes the status
// notice. The layout is refreshed after a command that ran.
bool tool_send(AppState& state, std::string_view id, const json::Value& params, bool notify);
void show_tool_notice(AppState& state, std::string text);

// The middle-button scrolling's share of an event, before every other tool's.
bool autoscroll_event(AppState& state, const Rect& area, const InputEvent& event);

// The crop tool's share of an event; `press` is a primary press over the canvas.
bool crop_event(AppState& state, const InputEvent& event, bool press);
[[nodiscard]] std::optional<ToolCursor> crop_cursor(const AppState& state, Point2 pointer);
[[nodiscard]] std::optional<ToolCursor> table_tools_cursor(const AppState& state);

// A connector end's drag: a press within reach of an end of the selected connector starts it,
// moves carry the end on the connector's page, the release sends "shape.connect".
bool connector_end_event(AppState& state, const InputEvent& event, bool press);
// The selected connector's two ends, page points on its page: start then end.
struct ConnectorEnds {
    ObjectHit hit;
    Point2 start;
    Point2 end;
};
[[nodiscard]] std::optional<ConnectorEnds> selected_connector_ends(const AppState& state);

// What the painter shows of crop mode: the whole picture and its shown part, screen points.
struct CropOverlay {
    FrameRect whole;
    FrameRect shown;
    bool dragging = false;
};
[[nodiscard]] std::optional<CropOverlay> crop_overlay(const AppState& state);

}
