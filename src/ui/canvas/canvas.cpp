#include "ui/canvas/canvas.h"

#include "engine/caret_geometry.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/position_geometry.h"
#include "ui/canvas/context_menu.h"
#include "ui/canvas/table_tool.h"
#include "ui/frame/app_state.h"
#include "ui/panes/language/read_aloud_pane.h"
#include "ui/panes/review_pane.h"
#include "ui/ribbon/document_preview.h"
#include "ui/shell/control_dispatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calvera::ui {

namespace {

bool contains(const Rect& r, Point2 p)
{
    return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y;
}

Rect moved(const Rect& r, float dx, float dy)
{
    return Rect{{r.min.x + dx, r.min.y + dy}, {r.max.x + dx, r.max.y + dy}};
}

// While dragging, a pointer outside the view selects to the view's edge.
Point2 drag_clamped(const CanvasState& canvas, Point2 pointer)
{
    if (canvas.dragging && canvas.view_rect) {
        pointer.x = std::clamp(pointer.x, canvas.view_rect->min.x, canvas.view_rect->max.x);
        pointer.y = std::clamp(pointer.y, canvas.view_rect->min.y, canvas.view_rect->max.y);
    }
    return pointer;
}

// The laid-out page under the pointer and the point on it.
std::optional<PageHit> pointer_on_page(const AppState& state, Point2 pointer)
{
    const CanvasState& canvas = *state.canvas;
    auto hit = canvas_hit_page(state.page_screen_rects, canvas.pages, canvas.scale, pointer.x, pointer.y);
    if (!hit || !canvas.layout || !canvas.geometry || hit->page >= canvas.layout->pages.size())
        return std::nullopt;
    return hit;
}

void place_caret_at(AppState& state, Point2 pointer, bool extend)
{
    CanvasState& canvas = *state.canvas;
    auto hit = canvas_hit_page(state.page_screen_rects, canvas.pages, canvas.scale, pointer.x, pointer.y);
    if (!hit)
        return;
    json::Value params = json::Value::object({{"page", hit->page},
                                              {"x", static_cast<double>(hit->point.x)},
                                              {"y", static_cast<double>(hit->point.y)}});
    if (extend)
        params.set("extend", true);
    if (engine::execute(state.session, "caret.set", params))
        canvas.current_page = hit->page;
}

// A gesture's command goes the way a key's does; a failure is dropped, as for keys, and only
// decides whether what builds on the command follows.
bool send(AppState& state, std::string_view id, const json::Value& params)
{
    const bool done = state.canvas->pointer_dispatch ? state.canvas->pointer_dispatch(state, id, params)
                                                    : dispatch_command(state, id, params).has_value();
    if (done)
        refresh_canvas_layout(state);
    return done;
}

bool send(AppState& state, std::string_view id) { return send(state, id, json::Value::object()); }

bool in_text_box(const engine::Session& session)
{
    const doc::StoryRef& story = session.selection.focus.story;
    if (story.is_body())
        return false;
    const doc::Part* part = session.document.parts->get(story.id);
    return part && part->kind == doc::PartKind::TextBox;
}

json::Value page_point_value(std::size_t page, Point2 point)
{
    return json::Value::object(
        {{"page", page}, {"x", engine::finite_or_null(point.x)}, {"y", engine::finite_or_null(point.y)}});
}

// The unit drag of a unit selection just made: its ends in document order.
UnitDrag unit_drag_of(const engine::Selection& selection, const doc::Pos& last, std::string unit, std::uint8_t count)
{
    const bool forward = !engine::pos_before(selection.focus, selection.anchor);
    return UnitDrag{forward ? selection.anchor : selection.focus, forward ? selection.focus : selection.anchor, last,
                    std::move(unit), count};
}

json::Value drag_unit_params(const UnitDrag& drag)
{
    return json::Value::object({{"unit", drag.unit},
                                {"start", engine::pos_value(drag.start)},
                                {"end", engine::pos_value(drag.end)},
                                {"pos", engine::pos_value(drag.last)}});
}

// While the save-changes prompt is open or documents are being saved to close, keys and typing
// must not reach the document the prompt is about; other dialogs do not stop them. The built-in
// file browser takes Enter and Escape wherever its focus is, so they must not edit the page too.
bool keys_held_back(const AppState& state)
{
    return state.close.prompt || state.close.saving || !state.close.queue.empty() || state.file_browser;
}

bool print_layout(const engine::Session& session)
{
    return session.view.mode == engine::ViewMode::Print && !session.view.readMode;
}

// The press count of a primary press: presses soon after each other and close together count up to 3.
std::uint8_t press_count(CanvasState& canvas, Point2 pos, double now_ms)
{
    std::uint8_t count = 1;
    if (const auto& last = canvas.last_press) {
        const double since = now_ms - last->ms;
        const float dx = pos.x - last->pos.x, dy = pos.y - last->pos.y;
        if (since >= 0 && since < kDoublePressMs && dx * dx + dy * dy <= kDoublePressDistance * kDoublePressDistance)
            count = static_cast<std::uint8_t>(std::min(last->count + 1, 3));
    }
    canvas.last_press = PressRecord{now_ms, pos, count};
    return count;
}

// A press in the left margin selects the line beside it, the paragraph on a double press and the
// whole document on a triple press or with Ctrl; with Shift it extends line by line from the anchor.
void press_selection_bar(AppState& state, const doc::Pos& line, std::size_t page, std::uint8_t count,
                         const Modifiers& modifiers)
{
    CanvasState& canvas = *state.canvas;
    canvas.column_drag.active = false;
    canvas.current_page = page;
    canvas.dragging = true;
    if (modifiers.shift) {
        const doc::Pos anchor = state.session.selection.anchor;
        UnitDrag drag{anchor, anchor, line, "line", count};
        if (send(state, "select.dragUnit", drag_unit_params(drag)))
            canvas.unit_drag = std::move(drag);
        else
            // Without line-by-line selection the press still extends the selection to the line.
            (void)send(state, "caret.set", json::Value::object({{"pos", engine::pos_value(line)}, {"extend", true}}));
        return;
    }
    (void)send(state, "caret.set", json::Value::object({{"pos", engine::pos_value(line)}}));
    const bool everything = count == 3 || modifiers.ctrl || modifiers.command;
    const std::string unit = everything ? "document" : count == 2 ? "paragraph" : "line";
    const bool made = everything ? send(state, "select.all", json::Value::object({{"whole", true}}))
                                 : send(state, "select." + unit);
    if (made)
        canvas.unit_drag = unit_drag_of(state.session.selection, line, unit, count);
}

void handle_press(AppState& state, const PointerButtonEvent& button, double now_ms, bool& changed)
{
    CanvasState& canvas = *state.canvas;
    canvas.has_focus = true;
    changed = true;
    // A click in the document ends a spelling review; the click then places the caret as usual.
    close_spell_review(state);
    const std::uint8_t count = press_count(canvas, button.pos, now_ms);
    canvas.unit_drag.reset();
    // A double press between two pages of Print Layout hides or shows the white space between them.
    if (count == 2 && print_layout(state.session) &&
        between_pages(state.page_screen_rects, canvas.placement.bands, button.pos)) {
        (void)engine::execute(state.session, "view.hideWhiteSpace",
                              json::Value::object({{"value", !state.session.view.hideWhiteSpace}}));
        return;
    }
    canvas.caret_epoch_ms = now_ms;
    const auto hit = pointer_on_page(state, button.pos);
    if (!hit)
        return;
    const Modifiers& keys = button.modifiers;
    const bool ctrl = keys.ctrl || keys.command;
    const doc::StoryRef story = state.session.selection.focus.story;
    if (story.is_body() && !keys.alt) {
        if (auto line = selection_bar_line(*canvas.layout, hit->page, hit->point)) {
            press_selection_bar(state, *line, hit->page, count, keys);
            return;
        }
    }
    const auto target = canvas.geometry->hit_test_page(hit->page, story, hit->point.x, hit->point.y);
    if (!target)
        return;
    canvas.current_page = hit->page;
    canvas.dragging = true;
    const json::Value at = engine::pos_value(*target);
    if (keys.alt && !keys.shift && !ctrl) {
        (void)send(state, "caret.set", json::Value::object({{"pos", at}}));
        canvas.column_drag = ColumnDrag{true, hit->page, hit->point, hit->page, hit->point};
        return;
    }
    canvas.column_drag.active = false;
    (void)send(state, "caret.set", json::Value::object({{"pos", at}, {"extend", keys.shift}}));
    if (keys.shift)
        return;
    // The header or footer band while the body is edited, or the body band while a header or
    // footer is: a multi-press there enters or leaves that part on its release instead.
    const auto zone = print_layout(state.session) ? header_footer_zone(*canvas.layout, hit->page, hit->point.y)
                                                  : std::nullopt;
    const bool other_band = story.is_body() ? zone.has_value() : !in_text_box(state.session) && !zone;
    const char* unit = count == 1 ? (ctrl ? "sentence" : nullptr)
                       : other_band ? nullptr
                       : count == 2 ? "word"
                                    : "paragraph";
    if (unit && send(state, std::string("select.") + unit))
        canvas.unit_drag = unit_drag_of(state.session.selection, *target, unit, count);
}

// A secondary press opens the context menu at the pointer. Over a picture it selects the picture
// first; elsewhere outside the selection it moves the caret there, so that the menu offers what
// belongs to the place clicked; inside the selection the selection stays for the menu to act on.
void handle_secondary_press(AppState& state, const PointerButtonEvent& button, bool& changed)
{
    CanvasState& canvas = *state.canvas;
    canvas.has_focus = true;
    changed = true;
    canvas.context_menu_anchor = button.pos;
    const auto hit = pointer_on_page(state, button.pos);
    if (!hit)
        return;
    const doc::StoryRef story = state.session.selection.focus.story;
    const auto target = canvas.geometry->hit_test_page(hit->page, story, hit->point.x, hit->point.y);
    if (!target)
        return;
    if (const auto picture =
            picture_under(state.session, *canvas.geometry, *canvas.layout, hit->page, hit->point, *target)) {
        doc::Pos after = *picture;
        after.off += 3;  // the object's U+FFFC
        (void)send(state, "select.range", json::Value::object({{"anchor", engine::pos_value(*picture)},
                                                                {"focus", engine::pos_value(after)}}));
        return;
    }
    const auto [start, end] = engine::selection_range(state.session.selection);
    const bool inside = !engine::pos_before(*target, start) && !engine::pos_before(end, *target);
    if (!(state.session.selection.anchor == state.session.selection.focus) && inside)
        return;
    canvas.current_page = hit->page;
    (void)send(state, "caret.set", json::Value::object({{"pos", engine::pos_value(*target)}}));
}

// One step of a drag: a column from the press to the pointer, whole units from the press's unit
// selection, or the selection's focus at the pointer. Each sends only when its end moved.
void drag_to(AppState& state, Point2 pointer)
{
    CanvasState& canvas = *state.canvas;
    if (!canvas.column_drag.active && !canvas.unit_drag) {
        place_caret_at(state, drag_clamped(canvas, pointer), true);
        return;
    }
    const auto hit = pointer_on_page(state, drag_clamped(canvas, pointer));
    if (!hit)
        return;
    const doc::StoryRef story = state.session.selection.focus.story;
    if (ColumnDrag& column = canvas.column_drag; column.active) {
        if (hit->page == column.last_page && hit->point.x == column.last.x && hit->point.y == column.last.y)
            return;
        column.last_page = hit->page;
        column.last = hit->point;
        (void)send(state, "select.column",
                   json::Value::object({{"from", page_point_value(column.start_page, column.start)},
                                        {"to", page_point_value(hit->page, hit->point)},
                                        {"story", engine::story_value(story)}}));
        return;
    }
    UnitDrag& drag = *canvas.unit_drag;
    // The whole document stays selected however the pointer moves.
    const std::optional<doc::Pos> pos =
        drag.unit == "document" ? std::nullopt
        : drag.unit == "line"   ? line_start_at(*canvas.layout, hit->page, hit->point.y)
                                : canvas.geometry->hit_test_page(hit->page, story, hit->point.x, hit->point.y);
    if (!pos || *pos == drag.last)
        return;
    drag.last = *pos;
    (void)send(state, "select.dragUnit", drag_unit_params(drag));
    canvas.current_page = hit->page;
}

// The caret at the point of the page in the story, set directly: the command that entered or left
// a part put it at the part's start.
void caret_at_point(AppState& state, doc::StoryRef story, const PageHit& hit)
{
    refresh_canvas_layout(state);
    const CanvasState& canvas = *state.canvas;
    if (!canvas.geometry)
        return;
    if (auto pos = canvas.geometry->hit_test_page(hit.page, story, hit.point.x, hit.point.y))
        state.session.selection = engine::Selection{*pos, *pos};
}

// A double or triple click whose press made no unit selection: a double click in the header or
// footer band enters that part, one in the body band leaves the part being edited.
void multi_click(AppState& state, const PointerButtonEvent& button, std::uint8_t count)
{
    const auto hit = pointer_on_page(state, button.pos);
    if (!hit)
        return;
    const doc::StoryRef story = state.session.selection.focus.story;
    if (count == 2) {
        const auto zone = print_layout(state.session)
                              ? header_footer_zone(*state.canvas->layout, hit->page, hit->point.y)
                              : std::nullopt;
        if (story.is_body() && zone) {
            if (send(state, zone->header ? "insert.editHeader" : "insert.editFooter",
                     json::Value::object({{"page", hit->page}})))
                caret_at_point(state, state.session.selection.focus.story, *hit);
            return;
        }
        if (!story.is_body() && !zone && !in_text_box(state.session)) {
            (void)send(state, "insert.closeHeader");
            caret_at_point(state, doc::StoryRef::body(), *hit);
            return;
        }
    }
    if (!button.modifiers.shift)
        (void)send(state, count == 2 ? "select.word" : "select.paragraph");
}

void handle_release(AppState& state, const PointerButtonEvent& button)
{
    CanvasState& canvas = *state.canvas;
    if (!canvas.column_drag.active && !canvas.unit_drag)
        place_caret_at(state, drag_clamped(canvas, button.pos), true);
    canvas.dragging = false;
    canvas.column_drag.active = false;
    const std::optional<UnitDrag> drag = std::exchange(canvas.unit_drag, std::nullopt);
    // A release near its press ends a click; a multi-click whose press made its unit selection
    // has done all it does.
    const auto& press = canvas.last_press;
    if (!press || press->count < 2 || (drag && drag->count == press->count))
        return;
    const float dx = button.pos.x - press->pos.x, dy = button.pos.y - press->pos.y;
    if (dx * dx + dy * dy <= kDoublePressDistance * kDoublePressDistance)
        multi_click(state, button, press->count);
}

// A press on a scroll bar, the drag of its thumb and the release that ends it belong to the bar:
// the caret stays where it is. True when the bar took the event.
bool scroll_bar_event(CanvasState& canvas, const InputEvent& event)
{
    auto request_offset = [&](bool vertical, float offset) {
        Point2 target = canvas.scroll_request.value_or(canvas.scroll_offset);
        (vertical ? target.y : target.x) = offset;
        canvas.scroll_request = target;
    };
    auto bar_of = [&](bool vertical) -> const std::optional<ScrollBar>& {
        return vertical ? canvas.vertical_bar : canvas.horizontal_bar;
    };
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        if (!canvas.bar_drag)
            return false;
        canvas.pointer = move->pos;
        if (const auto& bar = bar_of(canvas.bar_drag->vertical))
            request_offset(bar->vertical, offset_for_thumb(*bar, along(*bar, move->pos), canvas.bar_drag->grab));
        return true;
    }
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    if (!button || button->button != PointerButton::Primary)
        return false;
    if (!button->pressed) {
        canvas.pointer = button->pos;
        return std::exchange(canvas.bar_drag, std::nullopt).has_value();
    }
    for (const bool vertical : {true, false}) {
        const auto& bar = bar_of(vertical);
        if (!bar || !contains(bar->track, button->pos))
            continue;
        canvas.pointer = button->pos;
        const float at = along(*bar, button->pos);
        const float thumb_start = vertical ? bar->thumb.min.y : bar->thumb.min.x;
        const float thumb_end = vertical ? bar->thumb.max.y : bar->thumb.max.x;
        if (at >= thumb_start && at <= thumb_end) {
            canvas.bar_drag = ScrollBarDrag{vertical, at - thumb_start};
        } else if (canvas.view_rect) {
            const float view = vertical ? canvas.view_rect->height() : canvas.view_rect->width();
            const float offset = vertical ? canvas.scroll_offset.y : canvas.scroll_offset.x;
            request_offset(vertical, offset_for_page_press(*bar, at, offset, view));
        }
        return true;
    }
    return false;
}

struct FrameInput {
    // The wheel turns over the canvas, with the keys and presses that stop a glide or a coast.
    std::vector<InputEvent> wheel;
    std::optional<Point2> zoom_pointer;  // where the pointer was at the zoom turn
};

void handle_events(AppState& state, const Rect& area, std::span<const InputEvent> events, double now_ms,
                   bool& changed, FrameInput& frame)
{
    CanvasState& canvas = *state.canvas;
    for (const InputEvent& event : events) {
        const auto* key = std::get_if<KeyEvent>(&event);
        const auto* press = std::get_if<PointerButtonEvent>(&event);
        if ((key && key->pressed) || (press && press->pressed) || std::holds_alternative<TextEvent>(event))
            frame.wheel.push_back(event);
        if (scroll_bar_event(canvas, event)) {
            changed = true;
            continue;
        }
        // The table pen and eraser, while on, take the pointer and Escape before everything else.
        if (table_tool_event(state, area, event)) {
            if (const auto* button = std::get_if<PointerButtonEvent>(&event); button && button->pressed)
                canvas.has_focus = true;
            changed = true;
            continue;
        }
        // A drawing tool takes the pointer from the caret and the objects.
        if (ink_pointer_event(state, area, event)) {
            // The keys of the drawing tools (Delete for the lasso's choice) go to the canvas.
            if (const auto* button = std::get_if<PointerButtonEvent>(&event); button && button->pressed)
                canvas.has_focus = true;
            changed = true;
            continue;
        }
        if (canvas_objects_event(state, area, event, now_ms)) {
            changed = true;
            continue;
        }
        if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
            canvas.pointer = button->pos;
            // A click between Ctrl and the Shift key's release is no direction switch.
            canvas.keyboard.cancelled = true;
            if (button->button == PointerButton::Secondary && button->pressed && contains(area, button->pos)) {
                handle_secondary_press(state, *button, changed);
                continue;
            }
            if (button->button != PointerButton::Primary)
                continue;
            if (button->pressed && contains(area, button->pos)) {
                handle_press(state, *button, now_ms, changed);
            } else if (button->pressed && canvas.has_focus) {
                canvas.has_focus = false;
                changed = true;
            } else if (!button->pressed && canvas.dragging) {
                handle_release(state, *button);
                changed = true;
            }
        } else if (const auto* move = std::get_if<PointerMoved>(&event)) {
            canvas.pointer = move->pos;
            if (canvas.dragging) {
                drag_to(state, move->pos);
                changed = true;
            }
        } else if (const auto* wheel = std::get_if<WheelEvent>(&event)) {
            // The wheel belongs to the canvas only while the pointer is over it.
            const bool hovered = canvas.dragging || (canvas.pointer && contains(area, *canvas.pointer));
            if (!hovered)
                continue;
            // A turn with Ctrl zooms about the point under the pointer; the others scroll.
            if (wheel_modifiers_match(wheel->modifiers, WheelOptions{}.zoom) && canvas.pointer)
                frame.zoom_pointer = canvas.pointer;
            frame.wheel.push_back(event);
            changed = true;
        } else if (keys_held_back(state)) {
            // The prompt is about this document: nothing typed reaches it.
            reset_pending_keys(canvas.keyboard);
        } else if (canvas.has_focus) {
            if (keyboard_map(state, event)) {
                canvas.caret_epoch_ms = now_ms;
                changed = true;
            }
        } else {
            reset_pending_keys(canvas.keyboard);
            canvas.typing_caret.reset();
            changed = global_shortcuts(state, event) || changed;
        }
    }
}

// The scroll of one axis while a selection is dragged near an edge of the view: toward the
// start (positive) at the low edge, toward the end at the high one.
float edge_scroll(float p, float low, float high, double dt)
{
    auto speed = [](float d) {
        const float t = std::clamp(d / kEdgeScrollBand, 0.0f, 1.0f);
        return t * kEdgeScrollFast + (1 - t) * kEdgeScrollSlow;
    };
    if (p < low + kEdgeScrollBand)
        return static_cast<float>(dt) * speed(low + kEdgeScrollBand - p);
    if (p > high - kEdgeScrollBand)
        return -static_cast<float>(dt) * speed(p - (high - kEdgeScrollBand));
    return 0;
}

PointerShape tool_pointer_shape(ToolCursor cursor)
{
    switch (cursor) {
    case ToolCursor::Arrow: return PointerShape::Arrow;
    case ToolCursor::Move: return PointerShape::Move;
    case ToolCursor::Copy: return PointerShape::Copy;
    case ToolCursor::Crosshair: return PointerShape::Crosshair;
    case ToolCursor::ResizeEW: return PointerShape::ResizeEW;
    case ToolCursor::ResizeNS: return PointerShape::ResizeNS;
    case ToolCursor::ResizeNWSE: return PointerShape::ResizeNWSE;
    case ToolCursor::ResizeNESW: return PointerShape::ResizeNESW;
    case ToolCursor::Hidden: return PointerShape::Hidden;
    }
    return PointerShape::Arrow;
}

// The pointer's shape over the canvas: an object tool's, the drawing tool's, else the text cursor.
PointerShape canvas_cursor(const AppState& state, const Rect& area)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.pointer || !contains(area, *canvas.pointer))
        return PointerShape::Arrow;
    if (const auto shape = canvas_objects_cursor(state))
        return tool_pointer_shape(*shape);
    const std::string& tool = state.session.view.draw.mode;
    if (tool != "select") {
        if (tool == "lasso")
            return PointerShape::Grab;
        return PointerShape::Crosshair;  // a pen or the eraser
    }
    // Over the selection bar, and while lines are dragged from it, the arrow says that whole lines
    // are taken.
    if (state.session.selection.focus.story.is_body()) {
        if (canvas.unit_drag && canvas.unit_drag->unit == "line")
            return PointerShape::Arrow;
        if (const auto hit = pointer_on_page(state, *canvas.pointer);
            hit && selection_bar_line(*canvas.layout, hit->page, hit->point))
            return PointerShape::Arrow;
    }
    return PointerShape::Text;
}

std::optional<CanvasCaret> caret_on_screen(const AppState& state, const std::vector<Rect>& rects)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.geometry)
        return std::nullopt;
    const auto caret = canvas.geometry->caret_rect(state.session.selection.focus, canvas.current_page);
    if (!caret || caret->page >= rects.size())
        return std::nullopt;
    const float s = page_screen_scale(rects, canvas.pages, caret->page, canvas.scale);
    const Rect& page = rects[caret->page];
    return CanvasCaret{caret->page, Point2{page.min.x + caret->x * s, page.min.y + caret->y * s},
                       std::max(caret->height, layout::kMinCaretLength) * s};
}

}

bool read_mode_step(AppState& state, int direction)
{
    CanvasState& canvas = *state.canvas;
    const std::vector<Rect>& rects = canvas.placement.rects;
    if (rects.size() < 2)
        return false;
    // Read Mode shows one row of pages; a turn scrolls by the stride from one page to the next.
    const float stride = std::abs(rects[1].min.x - rects[0].min.x);
    if (!std::isnormal(stride))
        return false;
    // Several turns in one frame add up.
    const auto current = static_cast<std::int64_t>(
        canvas.read_target_page ? *canvas.read_target_page
                                : static_cast<std::uint64_t>(std::max(std::round(canvas.scroll_offset.x / stride), 0.0f)));
    const auto last = static_cast<std::int64_t>(std::min<std::uint64_t>(canvas.page_columns, rects.size()) - 1);
    const std::int64_t target = std::clamp<std::int64_t>(current + direction, 0, last);
    canvas.read_target_page = static_cast<std::uint64_t>(target);
    canvas.scroll_request = Point2{static_cast<float>(target) * stride, canvas.scroll_offset.y};
    return true;
}

float wheel_line_step(float scale)
{
    const float root = std::sqrt(scale / kPointsPerPagePoint);
    if (!std::isnormal(root) || root < 0)
        return kWheelLine;
    return kWheelLine * std::clamp(root, kWheelLineMinFactor, kWheelLineMaxFactor);
}

bool between_pages(std::span<const Rect> rects, std::span<const std::pair<float, float>> bands, Point2 pointer)
{
    if (rects.size() < 2 || !std::isfinite(pointer.x) || !std::isfinite(pointer.y))
        return false;
    bool cut = false;
    for (std::size_t i = 0; i < bands.size() && i < rects.size(); ++i)
        cut = cut || bands[i].first > 0.5f || bands[i].second < rects[i].height() - 0.5f;
    for (std::size_t i = 1; i < rects.size(); ++i) {
        const Rect& above = rects[i - 1];
        const Rect& below = rects[i];
        if (pointer.x < std::min(above.min.x, below.min.x) || pointer.x > std::max(above.max.x, below.max.x))
            continue;
        float top = above.max.y, bottom = below.min.y;
        // With white space hidden the pages are stacked: the seam is where the next page's text begins.
        if (cut && i - 1 < bands.size()) {
            const float seam = above.min.y + bands[i - 1].second;
            top = seam - 3;
            bottom = seam + 4;
        }
        if (pointer.y >= top && pointer.y <= bottom)
            return true;
    }
    return false;
}

bool editing_part(const engine::Session& session)
{
    const doc::StoryRef& story = session.selection.focus.story;
    if (story.is_body())
        return false;
    const doc::Part* part = session.document.parts->get(story.id);
    return part && part->kind != doc::PartKind::TextBox;
}

bool caret_visible(const CanvasState& canvas, double now_ms)
{
    const double since = std::max(now_ms - canvas.caret_epoch_ms, 0.0);
    return static_cast<std::uint64_t>(since / kCaretBlinkMs) % 2 == 0;
}

void refresh_canvas_layout(AppState& state)
{
    CanvasState& canvas = *state.canvas;
    // A hovered gallery entry's copy is laid out in the document's place while it stands.
    engine::Session* preview = document_preview(state);
    layout::SharedDocLayout laid_out = engine::session_layout(preview ? *preview : state.session);
    if (laid_out != canvas.layout || !canvas.geometry) {
        canvas.layout = laid_out;
        canvas.geometry = std::make_shared<engine::LayoutCaretGeometry>(laid_out);
        canvas.pages.clear();
        for (const layout::LayoutPage& page : laid_out->pages)
            canvas.pages.push_back(PageBox{page.width, page.height, page.body_rect.y,
                                           page.body_rect.y + page.body_rect.h});
    }
    state.session.caret.geometry = canvas.geometry.get();
}

bool canvas_update(AppState& state, const Rect& area, std::span<const InputEvent> events, double now_ms)
{
    CanvasState& canvas = *state.canvas;
    // Plain view wraps the document at the window's width: the column is measured before the
    // layout is read, so that this frame already shows the document at it.
    bool plain_pending = false;
    const bool plain = state.session.view.mode == engine::ViewMode::Plain && !state.session.view.readMode;
    const bool rewrapped =
        plain && plain_view_wrap(state, area.width(), area.height(), now_ms / 1000, false, plain_pending);
    refresh_canvas_layout(state);
    if (rewrapped)
        plain_view_keep_top(state);
    // A widget that holds the keyboard (a text field of the ribbon) has it alone; a press anywhere
    // else than the canvas takes the keyboard from it, unless what was pressed gives it back.
    bool requested = std::exchange(state.canvas_focus_request, false);
    if (canvas.widget_has_keyboard)
        canvas.has_focus = false;
    else if (requested)
        canvas.has_focus = true;
    bool changed = false;
    canvas.keyboard_input = false;
    canvas.pointer_input = canvas.dragging;
    for (const InputEvent& event : events) {
        if (const auto* key = std::get_if<KeyEvent>(&event); (key && key->pressed) || std::holds_alternative<TextEvent>(event))
            canvas.keyboard_input = true;
        else if (std::holds_alternative<PointerButtonEvent>(event))
            canvas.pointer_input = true;
    }
    FrameInput frame;
    handle_events(state, area, events, now_ms, changed, frame);
    requested = std::exchange(state.canvas_focus_request, false) || requested;
    if (requested && !canvas.widget_has_keyboard)
        canvas.has_focus = true;
    const double dt = std::clamp((now_ms - std::exchange(canvas.last_frame_ms, now_ms)) / 1000, 0.0, 0.1);
    // Zoom first: the pages are placed at the zoom this frame ends with.
    const WheelOptions wheel_options;
    const CanvasWheelInput wheel_input{frame.wheel, dt, now_ms / 1000, area.height()};
    std::optional<ZoomAnchor> zoom_anchor;
    if (const float factor = canvas_zoom_factor(canvas.wheel_zoom, wheel_input, wheel_options, false);
        factor != 1 && frame.zoom_pointer) {
        if (auto hit = canvas_hit_page(state.page_screen_rects, canvas.pages, canvas.scale, frame.zoom_pointer->x,
                                       frame.zoom_pointer->y))
            zoom_anchor = ZoomAnchor{hit->page, hit->point, *frame.zoom_pointer};
        // Within 10 to 500 %.
        const double percent =
            std::clamp(static_cast<double>(factor * canvas.scale / kPointsPerPagePoint) * 100, 10.0, 500.0);
        (void)engine::execute(state.session, "view.zoom", json::Value::object({{"value", percent}}));
        changed = true;
    }

    PlacementView view;
    view.mode = state.session.view.mode;
    view.readMode = state.session.view.readMode;
    view.zoom = state.session.view.zoom;
    view.fit = state.session.view.fit;
    view.multiPage = state.session.view.multiPage;
    view.singleColumn = state.session.view.singleColumn;
    view.hideWhiteSpace = state.session.view.hideWhiteSpace;
    view.focus_in_body = state.session.selection.focus.story.is_body();
    view.rtl = state.session.document.lastSection.rtl;
    view.markup_width = markup_margin_width(state);
    view.plain_zoom = state.session.options.plainZoom;
    const float view_width = std::max(area.width() - kScrollBarAllowance, 1.0f);
    float view_height = std::max(area.height(), 1.0f);
    canvas.placement = canvas_page_placement(view, canvas.pages, view_width, view_height);
    // Pages wider than the view leave room under them for the horizontal bar.
    if (canvas.placement.content_width > view_width + 0.5f)
        view_height = std::max(area.height() - kScrollBarAllowance, 1.0f);
    // Plain view keeps its vertical bar at the left of the view, the other views at the right; a
    // right-to-left interface mirrors the frame, so there the bar is at the left in every view.
    const bool plain_view = state.session.view.mode == engine::ViewMode::Plain && !state.session.view.readMode;
    const bool bar_at_left = plain_view || state.interface_language == "ar";
    const float left_bar = bar_at_left ? kScrollBarAllowance : 0.0f;
    const Rect viewport{{area.min.x + left_bar, area.min.y},
                        Point2{area.min.x + left_bar + view_width, area.min.y + view_height}};
    const float scale = canvas.placement.scale;
    if (std::abs(scale - canvas.scale) > 1e-6f)
        changed = true;
    canvas.scale = scale;
    // Under a fit the zoom follows the window, and the zoom box shows the fitted percent.
    if (!state.session.view.readMode && !state.session.view.fit.empty() && std::isfinite(scale) &&
        state.session.view.mode == engine::ViewMode::Print)
        state.session.view.zoom = std::clamp(scale / kPointsPerPagePoint, 0.1f, 5.0f);
    canvas.max_scroll = Point2{std::max(canvas.placement.content_width - view_width, 0.0f),
                               std::max(canvas.placement.content_height - view_height, 0.0f)};
    const std::vector<Rect>& placed = canvas.placement.rects;

    // The page point under the pointer at the zoom gesture stays under it at the new zoom.
    if (const auto& anchor = zoom_anchor; anchor && anchor->page < placed.size() && anchor->page < canvas.pages.size()) {
        const Rect& page = placed[anchor->page];
        const float width = canvas.pages[anchor->page].width;
        const float s = width > 0 ? page.width() / width : scale;
        canvas.scroll_request = Point2{page.min.x + anchor->point.x * s - (anchor->pointer.x - viewport.min.x),
                                       page.min.y + anchor->point.y * s - (anchor->pointer.y - viewport.min.y)};
        canvas.page_columns = canvas.placement.columns;
    } else if (canvas.placement.columns != canvas.page_columns) {
        // The arrangement of the pages changed: keep the caret in sight.
        canvas.page_columns = canvas.placement.columns;
        canvas.reveal_caret = true;
    }

    // The caret in content coordinates, for the jump and the reveal.
    std::optional<Rect> reveal;
    std::optional<engine::CaretRect> caret_geometry;
    if (canvas.geometry)
        caret_geometry = canvas.geometry->caret_rect(state.session.selection.focus, canvas.current_page);
    const bool caret_placed = caret_geometry && caret_geometry->page < placed.size();
    if (canvas.jump_to_caret) {
        if (caret_placed) {
            const Rect& page = placed[caret_geometry->page];
            canvas.scroll_request = Point2{std::max(page.min.x - kJumpPageRoom, 0.0f),
                                           std::max(caret_geometry->y * scale + page.min.y - kJumpLineRoom, 0.0f)};
        }
        canvas.jump_to_caret = false;
    } else if (canvas.reveal_caret && caret_placed) {
        const Rect& page = placed[caret_geometry->page];
        const float x = page.min.x + caret_geometry->x * scale;
        const float y = page.min.y + caret_geometry->y * scale;
        const float length = std::max(caret_geometry->height, layout::kMinCaretLength) * scale;
        reveal = Rect{{x - kRevealRoomX, y - kRevealRoomY}, {x + 2 + kRevealRoomX, y + length + kRevealRoomY}};
    }
    canvas.reveal_caret = false;

    // An Arabic interface starts content wider than the view at its right end, once.
    if (!canvas.scroll_request && state.interface_language == "ar" && !canvas.rtl_start_done &&
        canvas.max_scroll.x > 0.5f) {
        canvas.scroll_request = Point2{canvas.max_scroll.x, canvas.scroll_offset.y};
        canvas.rtl_start_done = true;
    }

    // The scroll step: a request wins over this frame's wheel and edge scrolling.
    Point2 delta = canvas_scroll_delta(canvas.wheel_scroll, wheel_input, wheel_options, true, true,
                                       wheel_line_step(canvas.scale), view_height);
    // A notch still gliding or a swipe still coasting wants the next frame.
    if (scroll_in_motion(canvas.wheel_scroll))
        changed = true;
    delta.y += autoscroll_delta(state, dt, changed);
    if (canvas.dragging && canvas.pointer) {
        const float ex = edge_scroll(canvas.pointer->x, viewport.min.x, viewport.max.x, dt);
        const float ey = edge_scroll(canvas.pointer->y, viewport.min.y, viewport.max.y, dt);
        if ((ex != 0 && (ex > 0 ? canvas.scroll_offset.x > 0 : canvas.scroll_offset.x < canvas.max_scroll.x)) ||
            (ey != 0 && (ey > 0 ? canvas.scroll_offset.y > 0 : canvas.scroll_offset.y < canvas.max_scroll.y))) {
            delta.x += ex;
            delta.y += ey;
            // The selection follows the text that moves under the resting pointer.
            drag_to(state, *canvas.pointer);
            changed = true;
        }
    }
    Point2 target{canvas.scroll_offset.x - delta.x, canvas.scroll_offset.y - delta.y};
    if (auto request = std::exchange(canvas.scroll_request, std::nullopt))
        target = *request;
    // The reveal is the smallest scroll that shows the caret with its room around it.
    if (reveal) {
        if (reveal->min.y < target.y)
            target.y = reveal->min.y;
        else if (reveal->max.y > target.y + view_height)
            target.y = std::min(reveal->max.y - view_height, reveal->min.y);
        if (reveal->min.x < target.x)
            target.x = reveal->min.x;
        else if (reveal->max.x > target.x + view_width)
            target.x = std::min(reveal->max.x - view_width, reveal->min.x);
    }
    canvas.scroll_offset.x = std::clamp(std::isfinite(target.x) ? target.x : 0.0f, 0.0f, canvas.max_scroll.x);
    canvas.scroll_offset.y = std::clamp(std::isfinite(target.y) ? target.y : 0.0f, 0.0f, canvas.max_scroll.y);
    canvas.read_target_page.reset();

    state.page_screen_rects.clear();
    state.page_screen_rects.reserve(placed.size());
    std::vector<std::size_t> shown_pages;
    for (const Rect& r : placed) {
        const Rect screen = moved(r, viewport.min.x - canvas.scroll_offset.x, area.min.y - canvas.scroll_offset.y);
        // Spelling answers mark the pages in sight first.
        if (screen.max.y > viewport.min.y && screen.min.y < viewport.max.y && screen.max.x > viewport.min.x &&
            screen.min.x < viewport.max.x)
            shown_pages.push_back(state.page_screen_rects.size());
        state.page_screen_rects.push_back(screen);
    }
    engine::set_proofing_shown_pages(state.session, std::move(shown_pages));
    state.canvas_rect = area;
    canvas.view_rect = viewport;
    const Rect vertical_track = bar_at_left ? Rect{{area.min.x, area.min.y}, {viewport.min.x, viewport.max.y}}
                                           : Rect{{viewport.max.x, area.min.y}, {area.max.x, viewport.max.y}};
    canvas.vertical_bar = make_scroll_bar(true, vertical_track, view_height, canvas.placement.content_height,
                                          canvas.scroll_offset.y);
    canvas.horizontal_bar = make_scroll_bar(
        false, Rect{{viewport.min.x, viewport.max.y}, {viewport.max.x, area.max.y}}, view_width,
        canvas.placement.content_width, canvas.scroll_offset.x);
    if (!canvas.vertical_bar && !canvas.horizontal_bar)
        canvas.bar_drag.reset();
    for (const auto& [bar, name] : {std::pair{&canvas.vertical_bar, "scroll.vertical"},
                                    std::pair{&canvas.horizontal_bar, "scroll.horizontal"}}) {
        if (!*bar)
            continue;
        state.widgets.push_back({name, (*bar)->track, true, false});
        state.widgets.push_back({std::string(name) + ".thumb", (*bar)->thumb, true, false});
    }

    state.focused = canvas.has_focus;
    canvas.editing_part = editing_part(state.session);
    canvas.caret = caret_on_screen(state, state.page_screen_rects);
    if (canvas.caret)
        canvas.current_page = canvas.caret->page;
    if (std::exchange(canvas.context_menu_request, false)) {
        canvas.context_menu_anchor.reset();
        if (canvas.caret)
            canvas.context_menu_anchor = Point2{canvas.caret->top.x, canvas.caret->top.y + canvas.caret->length};
    }
    const engine::Selection& selection = state.session.selection;
    // The screen rectangles of a range of the document, as the selection is drawn.
    auto range_rects = [&](const doc::Pos& from, const doc::Pos& to, std::vector<Rect>& out) {
        out.clear();
        if (!canvas.layout || from == to)
            return;
        for (const layout::SelectionRect& r :
             layout::selection_rects(*canvas.layout, state.session.document, from, to, canvas.current_page)) {
            if (r.page >= state.page_screen_rects.size())
                continue;
            const float s = page_screen_scale(state.page_screen_rects, canvas.pages, r.page, canvas.scale);
            const Rect& page = state.page_screen_rects[r.page];
            out.push_back(Rect{{page.min.x + r.x * s, page.min.y + r.y * s},
                               {page.min.x + (r.x + r.width) * s, page.min.y + (r.y + r.height) * s}});
        }
    };
    range_rects(selection.anchor, selection.focus, canvas.selection);
    canvas.spoken.clear();
    if (const auto spoken = spoken_range_for_canvas(state))
        range_rects(spoken->first, spoken->second, canvas.spoken);
    (void)refresh_access_tree(canvas.access, canvas.accessibility_active, state.session.document, canvas.layout,
                              kCanvasAccessId, state.page_screen_rects, viewport, selection.anchor, selection.focus);
    canvas.cursor = canvas_cursor(state, area);
    canvas.mini_toolbar_anchor.reset();
    for (const Rect& r : canvas.selection) {
        const bool visible = r.max.y >= viewport.min.y && r.min.y <= viewport.max.y && r.max.x >= viewport.min.x &&
                             r.min.x <= viewport.max.x;
        if (visible && (!canvas.mini_toolbar_anchor || r.min.y < canvas.mini_toolbar_anchor->min.y))
            canvas.mini_toolbar_anchor = r;
    }
    // A resize waits to settle before the column follows it: frames go on until it does.
    return changed || plain_pending;
}

}
