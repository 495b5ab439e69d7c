/*
 * Switches a pen or eraser for tables on and off, and turns pointer strokes on a page into engine
 * commands. A command without a page sets the mode in the canvas's shared tool state. From then on
 * a press starts a drag, moves update its end, and the release sends the command with page
 * coordinates. Painting reads the same mode, drag and last pointer position and changes nothing. A
 * drag stays bound to the page it was pressed on, and both ends are kept in page points, so a
 * change of scale mid-stroke doesn't shift the start.
 */
#include "ui/canvas/table_tool.h"

#include "engine/cmd/table/table_draw.h"
#include "engine/cmd/routines.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/theme/icon_painter.h"
#include "ui/theme/theme_palette.h"

#include <imgui.h>

#include <cmath>

namespace calvera::ui {

namespace {

bool contains(const Rect& r, Point2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

TableToolState& tool_of(AppState& state) { return state.canvas->objects.table_tool; }

json::Value number(float v) { return engine::finite_or_null(static_cast<double>(v)); }

// The point on `page` under a screen point, at that page's own scale; none while the page is not
// placed or has no size.
std::optional<Point2> page_point(const AppState& state, std::size_t page, Point2 screen)
{
    // Keeps the index below in bounds. With the rectangle's corner at (100, 50) and a scale of
    // 1.5, the screen point (250, 200) gives the page point (100, 100). Points off the page aren't
    // clamped and may come out negative.
    if (page >= state.page_screen_rects.size())
        return std::nullopt;
    const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, page, state.canvas->scale);
    // Written as a negation so that NaN fails too; together with the finite test it guards the
    // divisions below.
    if (!(z > 0) || !std::isfinite(z))
        return std::nullopt;
    const Rect& on = state.page_screen_rects[page];
    return Point2{(screen.x - on.min.x) / z, (screen.y - on.min.y) / z};
}

// Inverse of page_point, but without its checks: the caller must already know that the page has a
// screen rectangle, as the index isn't tested here.
Point2 to_screen(const AppState& state, std::size_t page, Point2 p)
{
    const Rect& on = state.page_screen_rects[page];
    const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, page, state.canvas->scale);
    return Point2{on.min.x + p.x * z, on.min.y + p.y * z};
}

// Ends the stroke and sends it. The eraser needs only the end point, so a press dragged elsewhere
// acts where the button came up. The pen sends both ends unless the stroke is under the minimum in
// both directions: 1.5 by 1 points is dropped, while 1.5 by 30 is sent, so thin straight lines
// still work.
void release(AppState& state)
{
    TableToolState& tool = tool_of(state);
    // Takes the drag out of the state before anything is sent, so each return below leaves the
    // tool idle and ready for the next press.
    const TableToolDrag drag = std::exchange(tool.drag, TableToolDrag{});
    if (!drag.active)
        return;
    if (tool.mode == TableToolMode::Eraser) {
        (void)tool_send(state, "table.eraser",
                        json::Value::object({{"page", drag.page}, {"x", number(drag.end.x)}, {"y", number(drag.end.y)}}),
                        true);
        return;
    }
    // A click, or a hand's jiggle, draws nothing.
    if (std::abs(drag.end.x - drag.start.x) < kTablePenMinMove && std::abs(drag.end.y - drag.start.y) < kTablePenMinMove)
        return;
    (void)tool_send(state, "table.draw",
                    json::Value::object({{"page", drag.page},
                                         {"x0", number(drag.start.x)},
                                         {"y0", number(drag.start.y)},
                                         {"x1", number(drag.end.x)},
                                         {"y1", number(drag.end.y)}}),
                    true);
}

}

std::optional<tl::expected<json::Value, std::string>> table_tool_command(AppState& state, std::string_view id,
                                                                        const json::Value& params)
{
    if (id != "table.draw" && id != "table.eraser")
        return std::nullopt;
    // With a page the command is the stroke itself, for the engine.
    if (params.is_object() && params.get("page"))
        return std::nullopt;
    // A boolean "on" sets the state outright; otherwise the command toggles. With the eraser on,
    // "table.draw" switches straight to the pen, and a second "table.draw" switches off.
    TableToolState& tool = tool_of(state);
    const TableToolMode requested = id == "table.draw" ? TableToolMode::Draw : TableToolMode::Eraser;
    const TableToolMode before = tool.mode;
    const json::Value* on = params.get("on");
    if (on && on->is_bool())
        tool.mode = on->boolean() ? requested : TableToolMode::Off;
    else
        tool.mode = tool.mode == requested ? TableToolMode::Off : requested;
    // A stroke under way is dropped unsent, even if the mode stays the same; its later release
    // then finds no active drag and isn't taken.
    tool.drag = TableToolDrag{};
    // Focus and the hint come only on a real change to a tool, so repeating {"on": true} shows no
    // second notice.
    if (tool.mode != TableToolMode::Off && tool.mode != before) {
        state.canvas_focus_request = true;
        if (tool.mode == TableToolMode::Draw)
            show_tool_notice(state, std::string(tr("Drag a rectangle to draw a table, or a line across cells to split them. Esc stops.")));
        else
            show_tool_notice(state, std::string(tr("Click a border between two cells to merge them. Esc stops.")));
    }
    json::Value answer = json::Value::object();
    if (tool.mode == TableToolMode::Off)
        answer.set("tool", nullptr);
    else
        answer.set("tool", tool.mode == TableToolMode::Draw ? "table.draw" : "table.eraser");
    return answer;
}

// The order of the tests matters: a release is handled before the area check, so a stroke that
// began on the canvas can finish outside it, while a new press must lie inside. Keys other than a
// pressed Escape go on to the other handlers.
bool table_tool_event(AppState& state, const Rect& area, const InputEvent& event)
{
    TableToolState& tool = tool_of(state);
    if (tool.mode == TableToolMode::Off)
        return false;
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
        if (!key->pressed || key->key.name != "Escape")
            return false;
        tool.mode = TableToolMode::Off;
        tool.drag = TableToolDrag{};
        return true;
    }
    if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
        // Other buttons are swallowed during a stroke, so they can't start something else halfway
        // through; when idle they pass on.
        if (button->button != PointerButton::Primary)
            return tool.drag.active;
        state.canvas->pointer = button->pos;
        if (!button->pressed) {
            if (!tool.drag.active)
                return false;
            // Measured on the page of the press, even if the pointer is now over another one. If
            // that page can no longer be placed, the end from the last move stands.
            if (auto at = page_point(state, tool.drag.page, button->pos))
                tool.drag.end = *at;
            release(state);
            return true;
        }
        if (!contains(area, button->pos))
            return false;
        // A press outside every page starts nothing, but is the tool's still.
        const auto page = nearest_rect_index(state.page_screen_rects, button->pos.x, button->pos.y);
        if (!page)
            return true;
        const auto at = page_point(state, *page, button->pos);
        // A page without a usable scale can't give a start point, yet the press is still taken.
        if (!at)
            return true;
        // Start and end begin equal, so a press released without moving measures zero for the pen,
        // while the eraser already has its point.
        tool.drag = TableToolDrag{true, *page, *at, *at};
        return true;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        // Stored even without a drag, because the painter needs it for the border highlight and
        // the icon. Such a move is then left to the other tools.
        state.canvas->pointer = move->pos;
        if (!tool.drag.active)
            return false;
        if (auto at = page_point(state, tool.drag.page, move->pos))
            tool.drag.end = *at;
        return true;
    }
    return false;
}

void paint_table_tool(const AppState& state, ImDrawList* list, const ThemePalette& palette)
{
    const TableToolState& tool = state.canvas->objects.table_tool;
    if (!list || tool.mode == TableToolMode::Off || !state.canvas->layout)
        return;
    const layout::PageList& pages = state.canvas->layout->pages;
    const std::optional<Point2> pointer = state.canvas->pointer;
    // The page under the pointer; where two rectangles touch, the first one wins because edges
    // count as inside.
    std::optional<std::size_t> over;
    if (pointer) {
        for (std::size_t i = 0; i < state.page_screen_rects.size(); ++i) {
            if (contains(state.page_screen_rects[i], *pointer)) {
                over = i;
                break;
            }
        }
    }
    // The page index comes from the screen rectangles, so it is checked against the layout's own
    // page list before the engine looks for a border.
    if (tool.mode == TableToolMode::Eraser && pointer && over && *over < pages.size()) {
        if (const auto at = page_point(state, *over, *pointer)) {
            if (const auto border = engine::find_border_at(pages, *over, at->x, at->y)) {
                const Point2 a = to_screen(state, *over, {border->x0, border->y0});
                const Point2 b = to_screen(state, *over, {border->x1, border->y1});
                list->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), palette.highlight_fill, 3);
            }
        }
    }
    if (tool.mode == TableToolMode::Draw && tool.drag.active && tool.drag.page < pages.size() &&
        tool.drag.page < state.page_screen_rects.size()) {
        const TableToolDrag& d = tool.drag;
        // The engine sorts the stroke into a rectangle, a vertical line, a horizontal line or none
        // of these, and the preview follows that answer rather than judging the shape here.
        const engine::StrokeKind kind = engine::classify_stroke(pages, d.page, d.start.x, d.start.y, d.end.x, d.end.y);
        const ImU32 preview = palette.accent;
        if (const auto* rect = std::get_if<engine::StrokeRect>(&kind)) {
            const Point2 a = to_screen(state, d.page, {rect->x, rect->y});
            const Point2 b = to_screen(state, d.page, {rect->x + rect->w, rect->y + rect->h});
            list->AddRect(ImVec2(a.x, a.y), ImVec2(b.x, b.y), preview, 0, 0, 1.5f);
        } else if (const auto* down = std::get_if<engine::StrokeVertical>(&kind)) {
            const Point2 a = to_screen(state, d.page, {down->x, down->from});
            const Point2 b = to_screen(state, d.page, {down->x, down->to});
            list->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), preview, 1.5f);
        } else if (const auto* across = std::get_if<engine::StrokeHorizontal>(&kind)) {
            const Point2 a = to_screen(state, d.page, {across->from, across->y});
            const Point2 b = to_screen(state, d.page, {across->to, across->y});
            list->AddLine(ImVec2(a.x, a.y), ImVec2(b.x, b.y), preview, 1.5f);
        } else {
            // A stroke that would draw nothing: its box, dashed.
            const Point2 a = to_screen(state, d.page, {std::min(d.start.x, d.end.x), std::min(d.start.y, d.end.y)});
            const Point2 b = to_screen(state, d.page, {std::max(d.start.x, d.end.x), std::max(d.start.y, d.end.y)});
            // The first corner is repeated at the end so that four pairs of neighbours close the
            // box.
            const Point2 corners[] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
            for (int i = 0; i < 4; ++i) {
                const Point2 from = corners[i], to = corners[i + 1];
                const float length = std::hypot(to.x - from.x, to.y - from.y);
                // Dashes of 5 pixels with gaps of 3: an edge of 20 gets 0 to 5, 8 to 13 and 16 to
                // 20, the last cut at the corner. An edge of zero length never enters the loop, so
                // nothing divides by zero.
                for (float t = 0; t < length; t += 8) {
                    const float u0 = t / length, u1 = std::min(t + 5, length) / length;
                    list->AddLine(ImVec2(from.x + (to.x - from.x) * u0, from.y + (to.y - from.y) * u0),
                                  ImVec2(from.x + (to.x - from.x) * u1, from.y + (to.y - from.y) * u1),
                                  palette.text_muted, 1);
                }
            }
        }
    }
    // A 16 pixel square, set off to the lower right so that it doesn't cover the point being aimed
    // at, and shown only over a page.
    if (pointer && over) {
        const Rect icon{{pointer->x + 8, pointer->y + 6}, {pointer->x + 24, pointer->y + 22}};
        paint_icon(list, icon, tool.mode == TableToolMode::Eraser ? "eraser" : "pencil", palette.text, palette.accent);
    }
}

}
