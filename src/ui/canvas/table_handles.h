#pragma once

// Tables under the pointer on the canvas: the move handle past a table's top-left corner, the
// insert buttons beside its row and column borders, the selection areas above columns, left of
// rows and along cells' left edges, and the borders themselves, which resize the table when
// dragged. Which zone a page point lies in is the engine's decision (its table hit tests); this
// side converts points, keeps the drag across frames, paints and sends the commands, which repeat
// the hit test from the same parameters.

#include "engine/cmd/table/table_pointer.h"
#include "ui/shell/input.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>

namespace calvera::ui {

struct AppState;

// Borders and zones are within this many screen points of the pointer.
inline constexpr float kTableReachPixels = 4;

enum class TableHandleKind : std::uint8_t { MoveHandle, InsertRow, InsertColumn, SelectColumn, SelectRow, SelectCell };

// A table zone under a screen point: the page, the page point, the reach in points and the zone.
struct TableHover {
    std::size_t page = 0;
    Point2 point;
    float reach = 0;
    float scale = 1;
    TableHandleKind kind = TableHandleKind::MoveHandle;
    engine::TableZoneHit hit;
};

struct TableHandleDrag {
    TableHandleKind kind = TableHandleKind::MoveHandle;
    engine::TableDragGeometry table;
    std::size_t page = 0;
    Point2 press;    // page points
    Point2 current;
    Point2 last_sent;
    float reach = 0;
};

struct TableBorderDrag {
    engine::BorderHit hit;
    std::size_t page = 0;
    Point2 press;  // page points
    Point2 current;
    float reach = 0;
    bool from_ruler = false;
};

[[nodiscard]] TableHandleKind table_handle_kind(const engine::TableZone& zone);
// The zone under the screen point among the tables of the caret's story.
[[nodiscard]] std::optional<TableHover> table_hover_target(const AppState& state, Point2 pointer);
// The border or resize handle within reach of the screen point.
[[nodiscard]] std::optional<std::pair<TableHover, engine::BorderHit>> table_border_target(const AppState& state,
                                                                                         Point2 pointer);
// Whether a table tool may start or show anything now: the Select tool, no other drag running.
[[nodiscard]] bool table_tools_free(const AppState& state);

// The resize mode a border drag sends: 2 with Ctrl, else 1 with Shift xor a drag from a ruler.
[[nodiscard]] std::uint8_t border_resize_mode(const TableBorderDrag& drag, const Modifiers& keys);

// A press (pointer event) on a table zone or border, the following moves and the release. True
// when the event was the table tools'.
bool table_tools_event(AppState& state, const Rect& area, const InputEvent& event, bool double_press);

// A border drag started from a ruler marker at a page point.
bool table_resize_from_ruler(AppState& state, std::size_t page, Point2 point);

}
