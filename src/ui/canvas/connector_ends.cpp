#include "ui/canvas/object_tools_internal.h"

#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"

#include <cmath>
#include <utility>

namespace calvera::ui {

namespace {

// A press this close (screen points) to an end of the selected connector takes the end, not the
// connector: the end's grip is smaller than a handle, and it sits on the line itself.
constexpr float kConnectorEndReach = 7;

const doc::InlineObject::Shape* connector_shape(const doc::Document& document, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
    const auto* shape = object ? std::get_if<doc::InlineObject::Shape>(&object->value) : nullptr;
    return shape && doc::is_connector(shape->kind) ? shape : nullptr;
}

Point2 to_screen(const AppState& state, std::size_t page, Point2 p)
{
    const Rect& on = state.page_screen_rects[page];
    const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, page, state.canvas->scale);
    return {on.min.x + p.x * z, on.min.y + p.y * z};
}

float distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

json::Value number(float v) { return std::isfinite(v) ? json::Value(static_cast<double>(v)) : json::Value(); }

}

std::optional<ConnectorEnds> selected_connector_ends(const AppState& state)
{
    const auto hit = selected_object_placement(state);
    if (!hit || hit->editing || hit->page >= state.page_screen_rects.size() || hit->page >= state.canvas->pages.size())
        return std::nullopt;
    const doc::InlineObject::Shape* shape = connector_shape(state.session.document, hit->pos);
    if (!shape)
        return std::nullopt;
    // The line runs corner to corner of its box; a flip swaps the corners on that axis.
    ConnectorEnds ends{*hit, {hit->rect.x, hit->rect.y}, {hit->rect.x + hit->rect.w, hit->rect.y + hit->rect.h}};
    if (shape->placement.flipH)
        std::swap(ends.start.x, ends.end.x);
    if (shape->placement.flipV)
        std::swap(ends.start.y, ends.end.y);
    return ends;
}

bool connector_end_event(AppState& state, const InputEvent& event, bool press)
{
    std::optional<ConnectorEndDrag>& drag = state.canvas->objects.connector_end;
    if (!drag) {
        const auto* button = std::get_if<PointerButtonEvent>(&event);
        if (!press || !button)
            return false;
        const auto ends = selected_connector_ends(state);
        if (!ends)
            return false;
        // The end before the start, as they are drawn on top of each other at a zero-length line.
        const bool at_end = distance(to_screen(state, ends->hit.page, ends->end), button->pos) <= kConnectorEndReach;
        const bool at_start =
            !at_end && distance(to_screen(state, ends->hit.page, ends->start), button->pos) <= kConnectorEndReach;
        if (!at_end && !at_start)
            return false;
        drag = ConnectorEndDrag{ends->hit, at_end, at_end ? ends->start : ends->end, at_end ? ends->end : ends->start,
                                false};
        state.canvas->has_focus = true;
        state.canvas->pointer = button->pos;
        return true;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        // Only on the connector's own page: a connector does not run from one page to another.
        const auto page = nearest_rect_index(state.page_screen_rects, move->pos.x, move->pos.y);
        if (page && *page == drag->hit.page) {
            const Rect& on = state.page_screen_rects[*page];
            const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, *page, state.canvas->scale);
            if (z > 0) {
                drag->point = {(move->pos.x - on.min.x) / z, (move->pos.y - on.min.y) / z};
                drag->moved = true;
            }
        }
        return true;
    }
    if (const auto* button = std::get_if<PointerButtonEvent>(&event);
        button && button->button == PointerButton::Primary && !button->pressed) {
        const ConnectorEndDrag done = *std::exchange(drag, std::nullopt);
        if (done.moved) {
            const json::Value where = json::Value::object({{"x", number(done.point.x)},
                                                           {"y", number(done.point.y)},
                                                           {"page", static_cast<std::uint64_t>(done.hit.page)}});
            (void)tool_send(state, "shape.connect", json::Value::object({{done.end ? "end" : "start", where}}), false);
        }
        return true;
    }
    return std::holds_alternative<PointerButtonEvent>(event);
}

}
