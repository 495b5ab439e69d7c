/*
 * Lets the pointer resize, select, move and extend tables on the canvas by turning presses and
 * drags into table commands. A press is converted to page points and tested against the borders
 * first and the handles second; a hit starts a border drag or a handle drag, or sends an insert at
 * once. The drag lives in the canvas's object state, and while it is there table_tools_event hands
 * it each event before looking for a new press. Selection drags send commands as the pointer
 * moves, while resizing and moving a table wait for the release. Drags keep their page and points
 * in page coordinates, and end when the caret's story is no longer the table's.
 */
#include "ui/canvas/table_handles.h"

#include "engine/cmd/routines.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"

#include <cmath>

namespace calvera::ui {

namespace {

// A move of the handle or a border shorter than this on both axes is a click.
constexpr float kClickSlop = 0.5f;

json::Value number(float v) { return engine::finite_or_null(static_cast<double>(v)); }

// Only the point and the reach go to the command, not the hit found here, so the reach must be the
// one that belongs to that press.
json::Value press_params(std::size_t page, Point2 at, float reach)
{
    return json::Value::object({{"page", page}, {"x", number(at.x)}, {"y", number(at.y)}, {"reach", number(reach)}});
}

// The press stays in x and y, and the pointer's present place goes into toX and toY.
json::Value drag_params(std::size_t page, Point2 from, Point2 to, float reach)
{
    json::Value params = press_params(page, from, reach);
    params.set("toX", number(to.x));
    params.set("toY", number(to.y));
    return params;
}

bool same_story(const doc::StoryRef& a, const doc::StoryRef& b) { return a == b; }

// These kinds send their selection during the drag, which is why Escape and the release treat them
// differently from the move handle.
bool is_selection_kind(TableHandleKind kind)
{
    return kind == TableHandleKind::SelectColumn || kind == TableHandleKind::SelectRow ||
           kind == TableHandleKind::SelectCell;
}

// The pointer in the page's points, when the page and its scale are sound.
std::optional<Point2> on_page(const AppState& state, std::size_t page, Point2 pointer)
{
    // The page is the caller's, not the one under the pointer, so a drag that leaves its page
    // still gets coordinates, negative or past the edge. With the page's corner at (100, 50) and
    // scale 1.5, the pointer (250, 200) gives (100, 100).
    if (page >= state.page_screen_rects.size())
        return std::nullopt;
    const float s = page_screen_scale(state.page_screen_rects, state.canvas->pages, page, state.canvas->scale);
    if (!std::isfinite(s) || !(s > 0))
        return std::nullopt;
    const Rect& r = state.page_screen_rects[page];
    return Point2{(pointer.x - r.min.x) / s, (pointer.y - r.min.y) / s};
}

struct PagePoint {
    std::size_t page = 0;
    Point2 point;
    float scale = 1;
};

// Unlike on_page, this finds the page under the pointer, so it serves hovering and new presses
// rather than drags in progress.
std::optional<PagePoint> page_point(const AppState& state, Point2 pointer)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.layout)
        return std::nullopt;
    const auto hit = canvas_hit_page(state.page_screen_rects, canvas.pages, canvas.scale, pointer.x, pointer.y);
    // The screen's page list and the layout are separate, so the index is checked against the
    // layout before the engine looks that page up.
    if (!hit || hit->page >= canvas.layout->pages.size())
        return std::nullopt;
    const float s = page_screen_scale(state.page_screen_rects, canvas.pages, hit->page, canvas.scale);
    if (!std::isfinite(s) || !(s > 0))
        return std::nullopt;
    return PagePoint{hit->page, hit->point, s};
}

void report(AppState& state, std::string_view id, const json::Value& params)
{
    (void)tool_send(state, id, params, true);
}

// Needs border_drag to be set. Returns true when the event is used up; false leaves it to the
// caller, as with other keys, other buttons and further presses during the drag.
bool border_drag_event(AppState& state, const InputEvent& event, bool double_press)
{
    CanvasObjects& tools = state.canvas->objects;
    TableBorderDrag& drag = *tools.border_drag;
    // Once the caret is in another story the drag is dropped without a command, and the event that
    // revealed it is used up whatever its type.
    if (!same_story(state.session.selection.focus.story, drag.hit.table.story)) {
        tools.border_drag.reset();
        return true;
    }
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (!key->pressed || key->key.name != "Escape")
            return false;
        tools.border_drag.reset();
        return true;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        state.canvas->pointer = move->pos;
        // When the page cannot be converted, the last good point stays.
        if (auto at = on_page(state, drag.page, move->pos))
            drag.current = *at;
        return true;
    }
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    if (!button || button->button != PointerButton::Primary || button->pressed)
        return false;
    if (auto at = on_page(state, drag.page, button->pos))
        drag.current = *at;
    // Copied first because `drag` refers into the optional that the reset empties. The reset also
    // comes before the command, so the drag is already over when the command is sent.
    const TableBorderDrag done = drag;
    tools.border_drag.reset();
    // Compares only the end points: a drag that goes away and comes back to within half a point of
    // the press counts as a click.
    const bool still = std::abs(done.current.x - done.press.x) < kClickSlop &&
                       std::abs(done.current.y - done.press.y) < kClickSlop;
    if (still) {
        // A click on a border changes nothing, except that a double press on a column border fits
        // the column.
        if (done.hit.kind == engine::BorderHit::Kind::Column && double_press)
            report(state, "table.fitColumn", press_params(done.page, done.press, done.reach));
        return true;
    }
    // Reads the modifiers held at the release, not those at the press. At most one of the two
    // flags is true, and mode 0 sends both false.
    const std::uint8_t mode = border_resize_mode(done, button->modifiers);
    json::Value params = drag_params(done.page, done.press, done.current, done.reach);
    params.set("shift", mode == 1);
    params.set("ctrl", mode == 2);
    report(state, "table.resizeDrag", params);
    return true;
}

// Needs table_drag to be set, and returns true for a used event as border_drag_event does.
bool handle_drag_event(AppState& state, const InputEvent& event, bool double_press)
{
    CanvasObjects& tools = state.canvas->objects;
    TableHandleDrag& drag = *tools.table_drag;
    if (!same_story(state.session.selection.focus.story, drag.table.story)) {
        tools.table_drag.reset();
        return true;
    }
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        // Escape cancels only a move, which has sent nothing yet. A selection drag has already
        // sent its changes, so the key is passed on and the drag continues.
        if (!key->pressed || key->key.name != "Escape" || drag.kind != TableHandleKind::MoveHandle)
            return false;
        tools.table_drag.reset();
        return true;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        state.canvas->pointer = move->pos;
        if (auto at = on_page(state, drag.page, move->pos))
            drag.current = *at;
        // Sends only when the point differs from the last one sent, so repeated moves at one place
        // cost no command. The press point stays the start of the range, so the drag can grow and
        // shrink around it.
        if (is_selection_kind(drag.kind) &&
            (drag.current.x != drag.last_sent.x || drag.current.y != drag.last_sent.y)) {
            drag.last_sent = drag.current;
            // The selection follows the pointer; a point between areas simply selects nothing new.
            (void)tool_send(state, "table.selectAt", drag_params(drag.page, drag.press, drag.current, drag.reach),
                            false);
        }
        return true;
    }
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    if (!button || button->button != PointerButton::Primary || button->pressed)
        return false;
    if (auto at = on_page(state, drag.page, button->pos))
        drag.current = *at;
    const TableHandleDrag done = drag;
    tools.table_drag.reset();
    // The selection was sent at the press and during the moves, so the release sends nothing more,
    // except that a double press on the cell handle selects the row.
    if (is_selection_kind(done.kind)) {
        if (done.kind == TableHandleKind::SelectCell && double_press)
            report(state, "table.selectRow", json::Value::object());
        return true;
    }
    const bool moved = std::abs(done.current.x - done.press.x) >= kClickSlop ||
                       std::abs(done.current.y - done.press.y) >= kClickSlop;
    // Only a table directly in the body, with a path of one step, can be moved. A nested table, or
    // one in another story, gets table.selectAt even after a real drag, and so does a plain click
    // on the handle.
    const bool top_level = done.table.story.is_body() && done.table.path.size() == 1;
    report(state, moved && top_level ? "table.moveDrag" : "table.selectAt",
           drag_params(done.page, done.press, done.current, done.reach));
    return true;
}

ToolCursor border_cursor(engine::BorderHit::Kind kind)
{
    switch (kind) {
    case engine::BorderHit::Kind::Column:
        return ToolCursor::ResizeEW;
    case engine::BorderHit::Kind::Row:
        return ToolCursor::ResizeNS;
    case engine::BorderHit::Kind::Handle:
        break;
    }
    return ToolCursor::ResizeNWSE;
}

// The three selection kinds fall through to Hidden; inserting keeps the arrow.
ToolCursor zone_cursor(TableHandleKind kind)
{
    switch (kind) {
    case TableHandleKind::MoveHandle:
        return ToolCursor::Move;
    case TableHandleKind::InsertRow:
    case TableHandleKind::InsertColumn:
        return ToolCursor::Arrow;
    default:
        break;
    }
    return ToolCursor::Hidden;
}

}

TableHandleKind table_handle_kind(const engine::TableZone& zone)
{
    // The cast relies on the enumerators standing in the same order as the variant's alternatives;
    // a change to one needs the same change to the other.
    return static_cast<TableHandleKind>(zone.value.index());
}

// Guards new presses and hover cursors, so that a table tool starts only in select mode and while
// no other canvas drag is under way.
bool table_tools_free(const AppState& state)
{
    const CanvasState& canvas = *state.canvas;
    return state.session.view.draw.mode == "select" && !canvas.objects.drag && !canvas.dragging &&
           !canvas.objects.table_drag && !canvas.objects.border_drag && !canvas.objects.crop.drag;
}

std::optional<TableHover> table_hover_target(const AppState& state, Point2 pointer)
{
    const auto at = page_point(state, pointer);
    if (!at)
        return std::nullopt;
    // Keeps the reach constant on screen whatever the zoom: at scale 2 it covers half as many page
    // points as at scale 1.
    const float reach = kTableReachPixels / at->scale;
    auto hit = engine::table_zone_at(*state.canvas->layout, state.session.document, state.session.selection.focus.story,
                                     at->page, at->point.x, at->point.y, reach);
    if (!hit)
        return std::nullopt;
    // Read before the hit is moved into the result on the next line.
    const TableHandleKind kind = table_handle_kind(hit->zone);
    return TableHover{at->page, at->point, reach, at->scale, kind, *std::move(hit)};
}

std::optional<std::pair<TableHover, engine::BorderHit>> table_border_target(const AppState& state, Point2 pointer)
{
    const auto at = page_point(state, pointer);
    if (!at)
        return std::nullopt;
    const float reach = kTableReachPixels / at->scale;
    auto hit = engine::table_border_hits(*state.canvas->layout, state.session.document,
                                         state.session.selection.focus.story, at->page, at->point.x, at->point.y, reach);
    if (!hit)
        return std::nullopt;
    // The kind and hit stay at their defaults here, since the border hit is returned beside them.
    // Callers should use only the page, point, reach and scale.
    TableHover hover;
    hover.page = at->page;
    hover.point = at->point;
    hover.reach = reach;
    hover.scale = at->scale;
    return std::pair{hover, *std::move(hit)};
}

// Returns 2 for Ctrl or Command, which win over Shift, and otherwise 1 or 0. A drag from the ruler
// reverses Shift: without it the mode is 1 and with it 0, while on the canvas Shift gives 1.
std::uint8_t border_resize_mode(const TableBorderDrag& drag, const Modifiers& keys)
{
    if (keys.ctrl || keys.command)
        return 2;
    return keys.shift != drag.from_ruler ? 1 : 0;
}

bool table_tools_event(AppState& state, const Rect& area, const InputEvent& event, bool double_press)
{
    CanvasObjects& tools = state.canvas->objects;
    // A drag in progress comes before the area test below, so it still follows the pointer and
    // gets its release outside the canvas.
    if (tools.border_drag)
        return border_drag_event(state, event, double_press);
    if (tools.table_drag)
        return handle_drag_event(state, event, double_press);
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    if (!button || !button->pressed || button->button != PointerButton::Primary)
        return false;
    if (button->pos.x < area.min.x || button->pos.x > area.max.x || button->pos.y < area.min.y ||
        button->pos.y > area.max.y || !table_tools_free(state))
        return false;
    // Borders win where a point is within reach of both a border and a handle. table_tools_cursor
    // asks in the same order, so the cursor shown matches what a press will do.
    if (auto border = table_border_target(state, button->pos)) {
        const TableHover& at = border->first;
        tools.border_drag = TableBorderDrag{std::move(border->second), at.page, at.point, at.point, at.reach, false};
        state.canvas->pointer = button->pos;
        state.canvas->has_focus = true;
        return true;
    }
    auto hover = table_hover_target(state, button->pos);
    if (!hover)
        return false;
    state.canvas->pointer = button->pos;
    state.canvas->has_focus = true;
    switch (hover->kind) {
    // Inserting happens at the press and starts no drag, so the matching release finds nothing
    // here and returns false.
    case TableHandleKind::InsertRow:
    case TableHandleKind::InsertColumn:
        report(state, "table.insertAt", press_params(hover->page, hover->point, hover->reach));
        return true;
    case TableHandleKind::SelectColumn:
    case TableHandleKind::SelectRow:
    case TableHandleKind::SelectCell:
        // Selects at the press, then goes on to start the drag that extends the selection.
        report(state, "table.selectAt", press_params(hover->page, hover->point, hover->reach));
        break;
    case TableHandleKind::MoveHandle:
        break;
    }
    // Press, current and last sent point all start at the press, so the first table.selectAt of
    // the drag waits for real movement. The move handle has sent nothing so far.
    tools.table_drag = TableHandleDrag{hover->kind,   std::move(hover->hit.table), hover->page, hover->point,
                                       hover->point, hover->point,                hover->reach};
    return true;
}

// Starts a border drag for a press made on the ruler; table_tools_event then carries it on like
// one begun on the canvas. Returns false, changing nothing, when another object or table drag is
// active or no border is found.
bool table_resize_from_ruler(AppState& state, std::size_t page, Point2 point)
{
    CanvasState& canvas = *state.canvas;
    if (!canvas.layout || state.session.view.draw.mode != "select" || canvas.objects.drag || canvas.objects.table_drag)
        return false;
    // Looks within one page point only, as the caller passes a point meant to lie on the border.
    // The drag itself stores the usual screen-based reach, computed below for the command sent at
    // the release.
    auto hit = engine::table_border_hits(*canvas.layout, state.session.document, state.session.selection.focus.story,
                                         page, point.x, point.y, 1);
    if (!hit)
        return false;
    const float s = page_screen_scale(state.page_screen_rects, canvas.pages, page, canvas.scale);
    // An unusable scale counts as 1, which avoids a division by zero and keeps the reach finite.
    const float reach = kTableReachPixels / (std::isfinite(s) && s > 0 ? s : 1.0f);
    canvas.objects.border_drag = TableBorderDrag{*std::move(hit), page, point, point, reach, true};
    return true;
}

// During a drag the cursor follows the drag's kind, wherever the pointer is. An empty result means
// that no table tool claims the pointer.
std::optional<ToolCursor> table_tools_cursor(const AppState& state)
{
    const CanvasObjects& tools = state.canvas->objects;
    if (tools.border_drag)
        return border_cursor(tools.border_drag->hit.kind);
    if (tools.table_drag)
        return zone_cursor(tools.table_drag->kind);
    if (!state.canvas->pointer || !table_tools_free(state))
        return std::nullopt;
    if (auto border = table_border_target(state, *state.canvas->pointer))
        return border_cursor(border->second.kind);
    if (auto hover = table_hover_target(state, *state.canvas->pointer))
        return zone_cursor(hover->kind);
    return std::nullopt;
}

}
