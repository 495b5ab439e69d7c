/*
 * Turns pointer and key events on the canvas into selecting, moving, resizing, rotating and
 * nudging of objects, and picks the matching cursor. canvas_objects_event takes each event first
 * to the other canvas tools, then to a running drag, and at last to a new press, which
 * object_press_hit tests against knob, handles and bodies. A drag lives in the canvas's object
 * state and changes only its own copy of the frame while the pointer moves. The document is
 * changed by one command on release, sent through tool_send, which refreshes the layout when the
 * command succeeds.
 */
#include "ui/canvas/object_handles.h"
#include "ui/canvas/text_box_link.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"
#include "layout/geometry.h"
#include "layout/position_geometry.h"
#include "ui/canvas/alignment_snap.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/content_controls.h"
#include "ui/canvas/context_menu.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"
#include "ui/frame/close_flow.h"
#include "ui/shell/control_dispatch.h"
#include "ui/state/interface_settings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::ui {

namespace {

// Multiplying by this turns degrees into radians; dividing turns radians back into degrees.
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

// Turns p about centre. As y grows downwards, a positive angle is clockwise on the screen: (1, 0)
// about the origin by 90 degrees becomes (0, 1), which lies below it.
Point2 rotated(Point2 p, Point2 centre, float degrees)
{
    const float a = degrees * kRadians, c = std::cos(a), s = std::sin(a);
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    return {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

Point2 centre_of(const FrameRect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

float distance(Point2 a, Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool finite(const FrameRect& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// A handle in the middle of a side is left out when that side is too short, so that it does not
// crowd the corners. Corner handles have neither dx nor dy at 0 and pass both tests.
bool edge_handle_exists(const FrameRect& frame, DragHandle handle)
{
    if (handle.dx == 0 && frame.w < kEdgeHandleMinSide)
        return false;
    if (handle.dy == 0 && frame.h < kEdgeHandleMinSide)
        return false;
    return true;
}

// A story whose objects sit on the page itself: the body, a header or a footer.
bool page_story(const doc::Document& document, const doc::StoryRef& story)
{
    if (story.is_body())
        return true;
    const doc::Part* part = document.parts->get(story.id);
    return part && (part->kind == doc::PartKind::Header || part->kind == doc::PartKind::Footer);
}

const doc::InlineObject* object_of(const doc::Document& document, const doc::Pos& pos)
{
    // A position whose path leads to no paragraph gives null, as does an offset without an object,
    // so callers need only one check.
    const doc::Paragraph* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    return paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
}

bool is_picture(const doc::Document& document, const doc::Pos& pos)
{
    const doc::InlineObject* object = object_of(document, pos);
    return object && std::holds_alternative<doc::InlineObject::Image>(object->value);
}

bool is_chart_or_diagram(const doc::Document& document, const doc::Pos& pos)
{
    const doc::InlineObject* object = object_of(document, pos);
    return object && std::holds_alternative<doc::InlineObject::Graphic>(object->value);
}

// Pictures, groups and shapes other than text boxes can be dragged about.
bool object_is_movable(const doc::Document& document, const doc::Pos& pos)
{
    const doc::InlineObject* object = object_of(document, pos);
    if (!object)
        return false;
    if (std::holds_alternative<doc::InlineObject::Image>(object->value) ||
        std::holds_alternative<doc::InlineObject::Group>(object->value))
        return true;
    return std::holds_alternative<doc::InlineObject::Shape>(object->value) && !engine::is_text_box(*object);
}

// A position on the page can be given only to objects at most three path steps deep in a page
// story; deeper ones can be selected but their bodies are not dragged.
bool takes_page_position(const doc::Document& document, const ObjectHit& hit)
{
    return hit.pos.path.size() <= 3 && page_story(document, hit.pos.story);
}

ObjectHit hit_of(const layout::ObjectPlacement& placement)
{
    ObjectHit hit;
    hit.pos = placement.pos;
    hit.page = placement.page;
    hit.rect = FrameRect{placement.rect.x, placement.rect.y, placement.rect.w, placement.rect.h};
    // An angle that is still not finite after normalising counts as unrotated, since it would
    // otherwise spoil every handle position computed from it. Mode and handle keep their defaults
    // here; object_press_hit sets them for the knob and the handles.
    hit.angle = layout::normalised_degrees(placement.transform.deg);
    if (!std::isfinite(hit.angle))
        hit.angle = 0;
    hit.text_box = placement.text_box;
    hit.wrap = placement.wrap;
    return hit;
}

// The story the pointer works in: a header or footer part being edited, else the body.
struct StoryContext {
    bool in_part = false;
    std::uint32_t part = 0;
};

StoryContext story_context(const AppState& state)
{
    if (editing_part(state.session))
        return {true, state.session.selection.focus.story.id};
    return {};
}

bool in_context(const StoryContext& context, const doc::StoryRef& story)
{
    return context.in_part ? !story.is_body() && story.id == context.part : story.is_body();
}

// An object is selected as a range over its single character, from its offset to kObjectCharBytes
// after it.
json::Value select_object_params(const doc::Pos& pos)
{
    doc::Pos after = pos;
    after.off += kObjectCharBytes;
    return json::Value::object({{"anchor", engine::pos_value(pos)}, {"focus", engine::pos_value(after)}});
}

// An object behind the text on the page under the point: those are not found by a press on the
// text above them until the pointer moves.
std::optional<ObjectHit> behind_text_object(const AppState& state, std::size_t page, Point2 point, float tolerance)
{
    // The layout is dereferenced unchecked, so the caller must have made sure there is one, as
    // object_press does.
    const layout::DocLayout& laid_out = *state.canvas->layout;
    if (page >= laid_out.pages.size())
        return std::nullopt;
    const StoryContext context = story_context(state);
    const layout::LayoutPage& on = laid_out.pages[page];
    for (const auto* list : {&on.body, &on.header, &on.footer}) {
        // Walked from the back, so that of two overlapping objects in a list the later one is
        // found.
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            const auto* frame = it->get_if<layout::ObjectFrame>();
            // Skips what is not behind the text, is nested too deep to take a page position, or
            // belongs to a story other than the one being edited.
            if (!frame || frame->wrap != doc::WrapKind::BehindText || frame->path.size() > 3 ||
                !in_context(context, frame->story))
                continue;
            const doc::Pos pos{frame->story, frame->path, frame->offset};
            if (!object_is_movable(state.session.document, pos))
                continue;
            const FrameRect r{frame->rect.x, frame->rect.y, frame->rect.w, frame->rect.h};
            // The point is turned back by the object's angle instead of turning the object, so the
            // test below can compare with the upright rectangle.
            const Point2 local = rotated(point, centre_of(r), -layout::normalised_degrees(frame->transform.deg));
            if (local.x >= r.x - tolerance && local.x <= r.x + r.w + tolerance && local.y >= r.y - tolerance &&
                local.y <= r.y + r.h + tolerance) {
                // Going through hit_of gives the hit the same angle clean-up as the hits found by
                // the layout.
                ObjectHit hit = hit_of(layout::ObjectPlacement{page, pos, frame->text_box, frame->transform,
                                                               frame->rect, frame->anchor, frame->wrap});
                return hit;
            }
        }
    }
    return std::nullopt;
}

// An object in line with the text has no frame of its own on the page: its box stands on the
// baseline of its line, between the caret places before and after its character.
std::optional<ObjectHit> inline_object_placement(const AppState& state, const doc::Pos& pos)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.layout || !canvas.geometry)
        return std::nullopt;
    const doc::InlineObject* object = object_of(state.session.document, pos);
    const auto size = object ? engine::object_size(*object) : std::nullopt;
    if (!size || !object_is_movable(state.session.document, pos))
        return std::nullopt;
    // Floating objects have a frame of their own, so a failed search for that frame must not be
    // answered with a place in the line.
    if (const doc::Float* placement = engine::placement_of(*object); placement && placement->wrap != doc::WrapKind::Inline)
        return std::nullopt;
    doc::Pos after = pos;
    after.off += kObjectCharBytes;
    const auto a = canvas.geometry->caret_rect(pos, canvas.current_page);
    const auto b = canvas.geometry->caret_rect(after, canvas.current_page);
    // Without both caret places on the same page there is no box to give, for example when the
    // geometry knows no caret for one of them.
    if (!a || !b || a->page != b->page || a->page >= canvas.layout->pages.size())
        return std::nullopt;
    const layout::LayoutPage& page = canvas.layout->pages[a->page];
    std::optional<float> baseline;
    for (const layout::PageItem& item : page.body) {
        const auto* run = item.get_if<layout::LineRun>();
        if (!run || !run->para || !(run->story == pos.story) || run->path != pos.path ||
            run->first_line >= run->para->lines.size())
            continue;
        // A paragraph can be split into several runs, each with a range of its lines; only the run
        // that holds the object's line has the right origin.
        const std::size_t line = layout::line_of_offset(*run->para, pos.off);
        if (line < run->first_line || line >= run->end_line || line >= run->para->lines.size())
            continue;
        // Line positions count from the top of the paragraph, while the run's origin is where its
        // first line starts on the page. With origin 100, first line top 40 and baseline 66, the
        // baseline lies at 100 + 66 - 40 = 126.
        baseline = run->origin.y + run->para->lines[line].baseline - run->para->lines[run->first_line].top;
        break;
    }
    ObjectHit hit;
    hit.pos = pos;
    hit.page = a->page;
    // Only the body's items are searched above, so an object in a header or footer, or one whose
    // line was not found, stands on the lower end of the two carets instead.
    const float bottom = baseline.value_or(std::max(a->y + a->height, b->y + b->height));
    // The smaller x of the two carets is the left edge, whichever side of the object the caret
    // after it lies on.
    hit.rect = FrameRect{std::min(a->x, b->x), bottom - size->second, size->first, size->second};
    hit.wrap = doc::WrapKind::Inline;
    return hit;
}

}

// The handle's dx and dy pick a side or the middle in units of half the frame. For a frame at (10,
// 20) of 100 by 40 and handle (1, 0), the centre is (60, 40) and the unturned point (110, 40).
Point2 handle_point(const FrameRect& frame, float angle, DragHandle handle)
{
    const Point2 c = centre_of(frame);
    return rotated({c.x + handle.dx * frame.w / 2, c.y + handle.dy * frame.h / 2}, c, angle);
}

// The knob stands above the middle of the top edge and turns with the frame. object_press_hit
// passes a frame in screen coordinates, so its distance from the object is the same at any zoom.
Point2 knob_point(const FrameRect& frame, float angle)
{
    const Point2 c = centre_of(frame);
    return rotated({c.x, frame.y - kKnobDistance}, c, angle);
}

// Gives the nearest handle within reach; at equal distance the earlier one in kDragHandles stays.
std::optional<DragHandle> handle_at_point(const FrameRect& frame, float angle, Point2 pointer)
{
    std::optional<DragHandle> best;
    float best_distance = 0;
    for (const DragHandle handle : kDragHandles) {
        if (!edge_handle_exists(frame, handle))
            continue;
        const float d = distance(handle_point(frame, angle, handle), pointer);
        // Written as a negated comparison so that a distance that is not a number is rejected too.
        if (!(d <= kHandleReach))
            continue;
        if (!best || d < best_distance) {
            best = handle;
            best_distance = d;
        }
    }
    return best;
}

// Moves only the sides the handle belongs to and works in the frame's own unturned axes;
// resize_rotated brings the drag into them for a turned frame.
FrameRect resize_by_handle(const FrameRect& frame, DragHandle handle, bool keep_aspect, Point2 delta)
{
    // A component that is not finite counts as no movement, leaving the other one in effect.
    const float dx = std::isfinite(delta.x) ? delta.x : 0, dy = std::isfinite(delta.y) ? delta.y : 0;
    float l = frame.x, t = frame.y, r = frame.x + frame.w, b = frame.y + frame.h;
    if (handle.dx > 0)
        r += dx;
    else if (handle.dx < 0)
        l += dx;
    if (handle.dy > 0)
        b += dy;
    else if (handle.dy < 0)
        t += dy;
    // Only corners keep the proportions; a side handle stretches one direction even when asked to
    // keep them. The sizes must be above zero because they are divided by below.
    if (keep_aspect && handle.dx != 0 && handle.dy != 0 && frame.w > 0 && frame.h > 0) {
        // From the corner opposite the dragged one, both sides by the larger ratio; a side dragged
        // over its opposite keeps the side it went to.
        const float ax = handle.dx > 0 ? frame.x : frame.x + frame.w;
        const float ay = handle.dy > 0 ? frame.y : frame.y + frame.h;
        const float ex = (handle.dx > 0 ? r : l) - ax, ey = (handle.dy > 0 ? b : t) - ay;
        // For a frame at the origin of 100 by 50, dragging the lower right corner by (20, 0) gives
        // ex 120 and ey 50. The ratio is max(1.2, 1) = 1.2, so the frame becomes 120 by 60.
        const float s = std::max(std::abs(ex) / frame.w, std::abs(ey) / frame.h);
        const float nx = ax + std::copysign(frame.w * s, ex), ny = ay + std::copysign(frame.h * s, ey);
        (handle.dx > 0 ? r : l) = nx;
        (handle.dy > 0 ? b : t) = ny;
    }
    // A side dragged past its opposite swaps places with it, so the width and height never turn
    // negative: left 0 and right -30 give x -30 and width 30.
    FrameRect out{std::min(l, r), std::min(t, b), std::abs(r - l), std::abs(b - t)};
    if (!finite(out))
        return FrameRect{};
    out.w = std::max(out.w, 0.0f);
    out.h = std::max(out.h, 0.0f);
    return out;
}

// Resizes a turned frame by a movement given in page axes. At 90 degrees, a frame at the origin of
// 100 by 40 whose handle (1, 0) moves by (0, 20) becomes 120 by 40 at (-10, 10): the centre goes
// from (50, 20) to (50, 30), half the drag, and the far end stays at (50, -30).
FrameRect resize_rotated(const FrameRect& frame, float angle, DragHandle handle, bool keep_aspect, Point2 delta)
{
    const float a = std::isfinite(angle) ? angle : 0;
    // Angles are expected from 0 up to but not including 360, as pointer_angle gives them;
    // anything else is handled as no rotation.
    if (!(a > 0 && a < 360))
        return resize_by_handle(frame, handle, keep_aspect, delta);
    // Turning the movement back by the angle tells how far the pointer went along the frame's own
    // width and height.
    const Point2 local = rotated(delta, Point2{0, 0}, -a);
    FrameRect out = resize_by_handle(frame, handle, keep_aspect, local);
    // The handle opposite the dragged one stays where it was on the page.
    const DragHandle opposite{static_cast<std::int8_t>(-handle.dx), static_cast<std::int8_t>(-handle.dy)};
    const Point2 anchor = handle_point(frame, a, opposite);
    const Point2 offset = rotated({opposite.dx * out.w / 2, opposite.dy * out.h / 2}, Point2{0, 0}, a);
    // A frame turns about its centre, and the centre shifts when the size changes. So the new
    // centre is worked out from the fixed handle, and the corner follows from the centre.
    const Point2 centre{anchor.x - offset.x, anchor.y - offset.y};
    out.x = centre.x - out.w / 2;
    out.y = centre.y - out.h / 2;
    return finite(out) ? out : FrameRect{};
}

// The angle is 0 with the pointer straight above the centre and grows clockwise: right of it atan2
// gives 0 and the result is 90, left of it 180 and the result is 270. With snap it goes in steps
// of 15, so 52 becomes 45.
float pointer_angle(Point2 centre, Point2 pointer, bool snap, float previous)
{
    const float dx = pointer.x - centre.x, dy = pointer.y - centre.y;
    // This close to the centre the direction jumps with the smallest movement, so the earlier
    // angle is kept.
    if (std::hypot(dx, dy) < 1)
        return previous;
    const float step = snap ? 15.0f : 1.0f;
    float degrees = std::round((std::atan2(dy, dx) / kRadians + 90) / step) * step;
    if (!std::isfinite(degrees))
        return 0;
    degrees = std::fmod(degrees, 360.0f);
    // Up and to the left atan2 gives -135 for equal distances, hence -45 here, which becomes 315.
    if (degrees < 0)
        degrees += 360;
    return degrees >= 360 ? 0 : degrees;
}

// Finds the frame to draw handles on: that of the selected object or, with the caret inside a text
// box, that of the box around it, then marked as being edited.
std::optional<ObjectHit> selected_object_placement(const AppState& state)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.layout)
        return std::nullopt;
    const auto pos = engine::selected_inline_object(state.session);
    if (!pos) {
        const doc::StoryRef& story = state.session.selection.focus.story;
        const doc::Part* part = story.is_body() ? nullptr : state.session.document.parts->get(story.id);
        if (!part || part->kind != doc::PartKind::TextBox)
            return std::nullopt;
        // The box's own story is not on the page; the object that hosts it is, and only that one
        // has a placement.
        const auto host = engine::selected_text_box(state.session);
        if (!host || !page_story(state.session.document, host->first.story))
            return std::nullopt;
        const auto placement = layout::find_object_placement(canvas.layout->pages, host->first, canvas.current_page);
        if (!placement)
            return std::nullopt;
        ObjectHit hit = hit_of(*placement);
        hit.editing = true;
        return hit;
    }
    if (!page_story(state.session.document, pos->story))
        return std::nullopt;
    const auto placement = layout::find_object_placement(canvas.layout->pages, *pos, canvas.current_page);
    // No floating frame was found, so the object may stand in line with the text and is measured
    // from the carets around it.
    if (!placement)
        return inline_object_placement(state, *pos);
    return hit_of(*placement);
}

// Tests in order of precedence: the selected object's knob, its handles, its body when it lies
// behind the text, then any object under the point, and last a picture in line with the text.
// Changes nothing, so the cursor can use the same test as the press.
std::optional<ObjectHit> object_press_hit(const AppState& state, Point2 pointer)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.layout || state.page_screen_rects.empty())
        return std::nullopt;
    const StoryContext context = story_context(state);
    const doc::Document& document = state.session.document;
    // Charts and diagrams get no knob or handles. The page check is needed because screen_frame
    // indexes the page rectangles without one.
    if (auto selected = selected_object_placement(state);
        selected && in_context(context, selected->pos.story) && !is_chart_or_diagram(document, selected->pos) &&
        selected->page < state.page_screen_rects.size()) {
        // Knob and handles are tested in screen coordinates, so their reach does not shrink or
        // grow with the zoom.
        const FrameRect screen = screen_frame(state, selected->page, selected->rect);
        // The knob goes first, so a pointer within reach of both the knob and a handle rotates.
        if (distance(knob_point(screen, selected->angle), pointer) <= kHandleReach) {
            selected->mode = DragMode::Rotate;
            return selected;
        }
        if (const auto handle = handle_at_point(screen, selected->angle, pointer)) {
            selected->mode = DragMode::Resize;
            selected->handle = *handle;
            return selected;
        }
    }
    const auto on_page = canvas_hit_page(state.page_screen_rects, canvas.pages, canvas.scale, pointer.x, pointer.y);
    if (!on_page)
        return std::nullopt;
    // The lower bound keeps the divisions below from dividing by zero.
    const float zoom = std::max(page_screen_scale(state.page_screen_rects, canvas.pages, on_page->page, canvas.scale),
                                0.01f);
    // A selected object behind the text is held by its body, text over it or not.
    if (auto selected = selected_object_placement(state);
        selected && selected->wrap == doc::WrapKind::BehindText && selected->page == on_page->page &&
        selected->pos.path.size() <= 3 && object_is_movable(document, selected->pos)) {
        // The tolerance is a screen distance and the point is in page units, so at zoom 2 it is
        // halved.
        const float t = kObjectTolerance / zoom;
        const Point2 local = rotated(on_page->point, centre_of(selected->rect), -selected->angle);
        const FrameRect& r = selected->rect;
        if (local.x >= r.x - t && local.x <= r.x + r.w + t && local.y >= r.y - t && local.y <= r.y + r.h + t)
            return selected;
    }
    const auto found = layout::object_at_point(*canvas.layout, on_page->page, context.in_part, context.part,
                                               on_page->point.x, on_page->point.y, kObjectTolerance / zoom);
    // An object behind the text that is not selected is left to the text here; object_press looks
    // for it separately with behind_text_object.
    if (found && found->wrap != doc::WrapKind::BehindText)
        return hit_of(*found);
    // A hit still set at this point lies behind the text, and the press belongs to the text above
    // it.
    if (found || !canvas.geometry)
        return std::nullopt;
    // A picture in line with the text, under the point.
    const doc::StoryRef story = state.session.selection.focus.story;
    const auto nearest = canvas.geometry->hit_test_page(on_page->page, story, on_page->point.x, on_page->point.y);
    if (!nearest)
        return std::nullopt;
    const auto picture = picture_under(state.session, *canvas.geometry, *canvas.layout, on_page->page, on_page->point,
                                       *nearest);
    if (!picture)
        return std::nullopt;
    return inline_object_placement(state, *picture);
}

// Recomputes the dragged frame from the frame at the press and the pointer's whole way since then,
// so rounding does not add up over many moves.
void drag_update_move_resize(const AppState& state, ObjectDrag& drag, Point2 pointer, bool keep_aspect)
{
    // Small jitters of a click do not start a drag. Once the threshold is passed, moved stays set,
    // so the object can be dragged back to where it began.
    if (!drag.moved && distance(pointer, drag.press) < kDragThreshold)
        return;
    drag.moved = true;
    const CanvasState& canvas = *state.canvas;
    const float z = std::max(canvas.scale, 0.01f);
    if (drag.hit.mode == DragMode::Move) {
        const auto on_page = canvas_hit_page(state.page_screen_rects, canvas.pages, canvas.scale, pointer.x, pointer.y);
        // With the pointer off the pages, the last frame and page are kept.
        if (!on_page || drag.initial_page >= state.page_screen_rects.size())
            return;
        const Rect& start_page = state.page_screen_rects[drag.initial_page];
        // The grip is where in the object the press was, in page units. At scale 2, a press at x
        // 300 on a page starting at 100 with the object at 80 gives 200 / 2 - 80 = 20; the pointer
        // at page x 150 then puts the object at 130.
        const Point2 grip{(drag.press.x - start_page.min.x) / z - drag.initial.x,
                          (drag.press.y - start_page.min.y) / z - drag.initial.y};
        FrameRect next{on_page->point.x - grip.x, on_page->point.y - grip.y, std::max(drag.initial.w, 0.0f),
                       std::max(drag.initial.h, 0.0f)};
        drag.current = finite(next) ? next : FrameRect{};
        // The coordinates count from the page under the pointer, so page and position must change
        // together when the drag crosses to another page.
        drag.current_page = on_page->page;
        return;
    }
    if (drag.hit.mode == DragMode::Resize)
        drag.current = resize_rotated(drag.initial, drag.angle,
                                      drag.hit.handle, keep_aspect,
                                      Point2{(pointer.x - drag.press.x) / z, (pointer.y - drag.press.y) / z});
}

// Shifts the dragged frame to nearby alignment lines and records the ones it met, for drawing. The
// lines are the edges and middles of the page and of the other floating objects, and the edges of
// the body area.
void snap_drag_to_guides(const layout::LayoutPage& page, ObjectDrag& drag, float zoom)
{
    drag.guides.clear();
    // The snapping distance is meant on the screen; dividing by the zoom gives it in page units.
    const float reach = kSnapDistance / std::max(zoom, 0.01f);
    if (!std::isfinite(reach))
        return;
    std::vector<float> across{0, page.width / 2, page.width, page.body_rect.x, page.body_rect.x + page.body_rect.w};
    std::vector<float> down{0, page.height / 2, page.height, page.body_rect.y, page.body_rect.y + page.body_rect.h};
    // The turned boxes of the page's other floating objects.
    auto bounding = [](const FrameRect& r, float angle) {
        const float a = angle * kRadians;
        const float w = std::abs(r.w * std::cos(a)) + std::abs(r.h * std::sin(a));
        const float h = std::abs(r.w * std::sin(a)) + std::abs(r.h * std::cos(a));
        const Point2 c = centre_of(r);
        return FrameRect{c.x - w / 2, c.y - h / 2, w, h};
    };
    for (const auto* list : {&page.body, &page.header, &page.footer}) {
        for (const layout::PageItem& item : *list) {
            const auto* frame = item.get_if<layout::ObjectFrame>();
            // The dragged object's own frame is still at its old place in the layout; without this
            // check it would snap back to where it started.
            if (!frame || frame->wrap == doc::WrapKind::Inline ||
                (frame->story == drag.hit.pos.story && frame->path == drag.hit.pos.path &&
                 frame->offset == drag.hit.pos.off))
                continue;
            const FrameRect box = bounding(FrameRect{frame->rect.x, frame->rect.y, frame->rect.w, frame->rect.h},
                                           layout::normalised_degrees(frame->transform.deg));
            across.insert(across.end(), {box.x, box.x + box.w / 2, box.x + box.w});
            down.insert(down.end(), {box.y, box.y + box.h / 2, box.y + box.h});
        }
    }
    std::vector<AlignmentGuide> guides;
    guides.reserve(across.size() + down.size());
    for (const float line : across)
        guides.push_back({line, GuideAxis::Vertical});
    for (const float line : down)
        guides.push_back({line, GuideAxis::Horizontal});
    const FrameRect own = bounding(drag.current, drag.angle);
    const SnapResult snapped = alignment_snap(SnapRect{own.x, own.y, own.w, own.h}, guides, reach);
    // The box and the frame share a centre, so the shift found for the box applies to the frame
    // unchanged.
    drag.current.x += snapped.dx;
    drag.current.y += snapped.dy;
    for (const AlignmentGuide& guide : snapped.guides)
        drag.guides.push_back(SnapGuide{guide.position, guide.axis == GuideAxis::Horizontal});
}

// From page units to the screen: scaled, then moved to the page's corner. The page must be a valid
// index into the page rectangles; the angle is not changed by this.
FrameRect screen_frame(const AppState& state, std::size_t page, const FrameRect& rect)
{
    const Rect& on = state.page_screen_rects[page];
    const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, page, state.canvas->scale);
    return FrameRect{on.min.x + rect.x * z, on.min.y + rect.y * z, rect.w * z, rect.h * z};
}

// Sends one command and tells whether it succeeded. With a pointer_dispatch set, that takes the
// command and notify has no effect; otherwise a failure is shown as a notice only when notify is
// set.
bool tool_send(AppState& state, std::string_view id, const json::Value& params, bool notify)
{
    bool done = false;
    if (state.canvas->pointer_dispatch) {
        done = state.canvas->pointer_dispatch(state, id, params);
    } else {
        auto answer = dispatch_command(state, id, params);
        done = answer.has_value();
        if (!done && notify)
            show_tool_notice(state, answer.error());
    }
    // Later hit tests read positions from the layout, so it is brought up to date at once; a
    // failed command leaves it alone.
    if (done)
        refresh_canvas_layout(state);
    return done;
}

void show_tool_notice(AppState& state, std::string text)
{
    state.status_notice_ms = now_millis();
    state.notices.push_back(text);
    // Moved only after the copy into the list above; the other way round the list would receive an
    // emptied string.
    state.status_notice = std::move(text);
}

namespace {

// JSON has no way to write infinity or a value that is not a number, so these go through
// finite_or_null.
json::Value number(float v) { return engine::finite_or_null(static_cast<double>(v)); }

// The release of an object drag: one command by the drag's mode.
void finish_object_drag(AppState& state, const ObjectDrag& drag)
{
    // A press that stayed under the threshold was only a click, which already selected the object.
    if (!drag.moved)
        return;
    const doc::Document& document = state.session.document;
    switch (drag.hit.mode) {
    case DragMode::Move:
        (void)tool_send(state, drag.copy ? "arrange.copyTo" : "arrange.bounds",
                        json::Value::object({{"page", drag.current_page},
                                             {"x", number(drag.current.x)},
                                             {"y", number(drag.current.y)}}),
                        false);
        break;
    case DragMode::Resize: {
        json::Value params = json::Value::object({{"width", number(drag.current.w)}, {"height", number(drag.current.h)}});
        // Dragging a left or top handle moves the corner as well as the size, so objects placed on
        // the page send both. Inline and deeper nested ones have no page position and send the
        // size alone.
        if (drag.hit.wrap != doc::WrapKind::Inline && drag.hit.pos.path.size() < 4 &&
            page_story(document, drag.hit.pos.story)) {
            params.set("page", drag.initial_page);
            params.set("x", number(drag.current.x));
            params.set("y", number(drag.current.y));
        }
        (void)tool_send(state, "arrange.bounds", params, false);
        break;
    }
    // One full turn is sent as 0.
    case DragMode::Rotate:
        (void)tool_send(state, "arrange.rotation",
                        json::Value::object({{"degrees", number(drag.angle >= 360 ? 0 : drag.angle)}}), false);
        break;
    }
}

// Brings the drag up to date with the pointer and the keys held, without touching the document;
// used for each move and once more on release.
void follow_pointer(AppState& state, ObjectDrag& drag, Point2 pointer)
{
    const Modifiers& keys = state.canvas->objects.held;
    if (drag.hit.mode == DragMode::Rotate) {
        if (!drag.moved && distance(pointer, drag.press) < kDragThreshold)
            return;
        drag.moved = true;
        if (drag.initial_page >= state.page_screen_rects.size())
            return;
        // The centre is taken from the frame at the press, which rotating leaves in place.
        const FrameRect screen = screen_frame(state, drag.initial_page, drag.initial);
        drag.angle = pointer_angle(centre_of(screen), pointer, keys.shift, drag.angle);
        return;
    }
    // Decided anew each time, so Ctrl can be pressed or let go in the middle of a move and the
    // state at release counts.
    drag.copy = drag.hit.mode == DragMode::Move && (keys.ctrl || keys.command);
    // Shift reverses the object's habit: a picture keeps its proportions without Shift and is
    // freely stretched with it, while other objects do the opposite.
    drag_update_move_resize(state, drag, pointer, keys.shift != drag.is_picture);
    // Emptied even when snapping is off, or guides from an earlier move would stay in the drag.
    drag.guides.clear();
    if (drag.hit.mode == DragMode::Move && drag.moved && setting(state.ui, kAlignmentGuides) && !keys.alt &&
        state.canvas->layout && drag.current_page < state.canvas->layout->pages.size())
        snap_drag_to_guides(state.canvas->layout->pages[drag.current_page], drag,
                            page_screen_scale(state.page_screen_rects, state.canvas->pages, drag.current_page,
                                              state.canvas->scale));
}

// A press on the canvas: an object's knob, handle or body. True when the press is the objects'.
bool object_press(AppState& state, const PointerButtonEvent& button)
{
    CanvasObjects& tools = state.canvas->objects;
    const doc::Document& document = state.session.document;
    auto hit = object_press_hit(state, button.pos);
    if (!hit) {
        const auto on_page = canvas_hit_page(state.page_screen_rects, state.canvas->pages, state.canvas->scale,
                                             button.pos.x, button.pos.y);
        if (!on_page || !state.canvas->layout)
            return false;
        const float zoom = std::max(
            page_screen_scale(state.page_screen_rects, state.canvas->pages, on_page->page, state.canvas->scale), 0.01f);
        // Nothing else took the press, so an object behind the text may still claim it once the
        // pointer moves.
        hit = behind_text_object(state, on_page->page, on_page->point, kObjectTolerance / zoom);
        if (!hit)
            return false;
    }
    const Modifiers& keys = button.modifiers;
    const bool ctrl = keys.ctrl || keys.command;
    const auto selected = engine::selected_inline_object(state.session);
    const bool selected_in_page = selected && page_story(document, selected->story);
    const bool is_selected = selected && *selected == hit->pos;
    // With an object already selected, Shift or Ctrl adds the pressed one to the selection. Ctrl
    // on the object that is itself selected is left out, because that begins a drag that copies.
    if ((keys.shift || ctrl) && hit->mode == DragMode::Move && selected_in_page && !(is_selected && !keys.shift)) {
        (void)tool_send(state, "select.addObject", json::Value::object({{"pos", engine::pos_value(hit->pos)}}), false);
        return true;
    }
    ObjectDrag drag;
    drag.hit = *hit;
    drag.initial = drag.current = hit->rect;
    drag.initial_page = drag.current_page = hit->page;
    drag.press = button.pos;
    drag.angle = hit->angle;
    drag.is_picture = is_picture(document, hit->pos);
    if (hit->mode == DragMode::Move && hit->wrap == doc::WrapKind::BehindText && !is_selected &&
        object_is_movable(document, hit->pos)) {
        // The press goes on to the text above the object until the pointer moves.
        drag.pending_select = true;
        // Returning false lets the text place its caret meanwhile; object_drag_event takes over
        // from there when the pointer goes far enough.
        tools.drag = std::move(drag);
        return false;
    }
    (void)tool_send(state, "select.range", select_object_params(hit->pos), false);
    // The selection is read again, since the command may have failed; a drag starts only with an
    // object in a page story selected.
    const auto now_selected = engine::selected_inline_object(state.session);
    if (!now_selected || !page_story(document, now_selected->story) || is_chart_or_diagram(document, hit->pos))
        return true;
    // The object is selected but its body cannot be dragged. The press is still used up, so the
    // text below does not react.
    if (hit->mode == DragMode::Move && !takes_page_position(document, *hit))
        return true;
    drag.copy = hit->mode == DragMode::Move && ctrl;
    tools.drag = std::move(drag);
    state.canvas->current_page = hit->page;
    return true;
}

// Runs the drag in progress; true keeps the event from the text. During a pending press, events go
// on to the text as well, which may be selecting under the pointer.
bool object_drag_event(AppState& state, const InputEvent& event)
{
    CanvasObjects& tools = state.canvas->objects;
    if (!tools.drag)
        return false;
    ObjectDrag& drag = *tools.drag;
    // Nothing was sent to the document yet, so dropping the drag is enough to undo it. For a
    // pending press Escape passes on, as no object drag was visible.
    if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed && key->key.name == "Escape") {
        const bool pending = drag.pending_select;
        tools.drag.reset();
        return !pending;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        state.canvas->pointer = move->pos;
        if (drag.pending_select) {
            if (distance(move->pos, drag.press) < kDragThreshold)
                return false;
            // Past the threshold the press was the object's: it is selected and the text drag ends.
            (void)tool_send(state, "select.range", select_object_params(drag.hit.pos), false);
            drag.pending_select = false;
            // The text had taken the same press and may have begun its own selection drag; left
            // active, it would run alongside the object's.
            state.canvas->dragging = false;
            state.canvas->unit_drag.reset();
            state.canvas->column_drag.active = false;
        }
        follow_pointer(state, drag, move->pos);
        return true;
    }
    if (const auto* button = std::get_if<PointerButtonEvent>(&event);
        button && button->button == PointerButton::Primary && !button->pressed) {
        state.canvas->pointer = button->pos;
        // Released before the threshold, so it was a plain click on the text.
        if (drag.pending_select) {
            tools.drag.reset();
            return false;
        }
        // The release may come at a place no move reported, so it is followed before the command
        // is built.
        follow_pointer(state, drag, button->pos);
        // drag refers into the optional, so its content is moved out before the reset. The command
        // then runs with no drag active.
        const ObjectDrag done = std::move(drag);
        tools.drag.reset();
        finish_object_drag(state, done);
        return true;
    }
    return false;
}

// The caret at the end of the selected text box's text (the first box's, for a chain of boxes).
bool enter_text_box(AppState& state)
{
    const auto pos = engine::selected_inline_object(state.session);
    if (!pos || !page_story(state.session.document, pos->story))
        return false;
    const doc::InlineObject* object = object_of(state.session.document, *pos);
    // A shape without a story holds no text to enter.
    const auto* shape = object ? std::get_if<doc::InlineObject::Shape>(&object->value) : nullptr;
    if (!shape || !shape->story)
        return false;
    const doc::Part* part = state.session.document.parts->get(*shape->story);
    if (!part || part->kind != doc::PartKind::TextBox)
        return false;
    std::uint32_t story = *shape->story;
    // Linked boxes share one text, kept under the first box's story, so the caret has to go there
    // whichever box is selected.
    if (const auto chain = doc::text_box_chain_of(state.session.document, story); chain && !chain->empty())
        story = chain->front();
    const doc::Pos end = doc::story_end_pos(state.session.document, doc::StoryRef::part(story));
    return tool_send(state, "caret.set", json::Value::object({{"pos", engine::pos_value(end)}}), false);
}

// Arrow keys nudge the selected floating object, 6 points a press or 1 with Alt or Ctrl; Enter
// puts the caret into a selected text box.
bool nudge_selected_object(AppState& state, const KeyEvent& key)
{
    // Without the canvas focus, the keys belong to something else.
    if (!key.pressed || !state.canvas->has_focus)
        return false;
    const auto pos = engine::selected_inline_object(state.session);
    if (!pos || !page_story(state.session.document, pos->story))
        return false;
    const std::string& name = key.key.name;
    if (name == "Enter")
        return enter_text_box(state);
    const bool fine = key.modifiers.alt || key.modifiers.ctrl || key.modifiers.command;
    const float step = fine ? 1.0f : 6.0f;
    float dx = 0, dy = 0;
    if (name == "ArrowDown")
        dy = step;
    else if (name == "ArrowUp")
        dy = -step;
    else if (name == "ArrowRight")
        dx = step;
    else if (name == "ArrowLeft")
        dx = -step;
    else
        return false;
    // A nudge that fails gives false, which leaves the arrow key to others.
    return tool_send(state, "arrange.nudge", json::Value::object({{"dx", number(dx)}, {"dy", number(dy)}}), false);
}

// Keeps the modifier state for pointer moves, from which it is not read here; follow_pointer uses
// what the last button or key event left.
void track_keys(CanvasObjects& tools, const InputEvent& event)
{
    if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
        tools.held = button->modifiers;
    } else if (const auto* key = std::get_if<KeyEvent>(&event)) {
        tools.held = key->modifiers;
        const std::string& name = key->key.name;
        // The key's own press or release overrides the modifiers sent with the event, so the state
        // is right whether or not they already count that key. Comparing the start of the name
        // also accepts names with something after it.
        if (name.starts_with("Shift"))
            tools.held.shift = key->pressed;
        else if (name.starts_with("Control"))
            tools.held.ctrl = tools.held.command = key->pressed;
        else if (name.starts_with("Alt"))
            tools.held.alt = key->pressed;
    }
}

// Points on the border count as inside.
bool inside(const Rect& r, Point2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

}

// The entry point for canvas events; true means the event is used up and must not reach the text.
// The order of the calls sets the precedence between the tools.
bool canvas_objects_event(AppState& state, const Rect& area, const InputEvent& event, double now_ms)
{
    CanvasObjects& tools = state.canvas->objects;
    // Comes before any return, so the held keys stay right even when another tool takes the event.
    track_keys(tools, event);
    if (autoscroll_event(state, area, event))
        return true;
    if (!state.canvas->layout)
        return false;
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    const bool press = button && button->pressed && button->button == PointerButton::Primary && inside(area, button->pos);
    if (press) {
        const float dx = button->pos.x - tools.last_press_pos.x, dy = button->pos.y - tools.last_press_pos.y;
        const double since = now_ms - tools.last_press_ms;
        // Measured against the press before, which is then replaced by this one, so a quick third
        // press counts as double again. A time running backwards does not count.
        tools.double_press = since >= 0 && since < kDoublePressMs &&
                             dx * dx + dy * dy <= kDoublePressDistance * kDoublePressDistance;
        tools.last_press_ms = now_ms;
        tools.last_press_pos = button->pos;
    }
    // A drag in progress has every event it wants first.
    if (crop_event(state, event, press))
        return true;
    if (text_box_link_event(state, event, press))
        return true;
    if (state.session.view.draw.mode == "select" && connector_end_event(state, event, press))
        return true;
    // While an object is dragged, table tools, typing and nudging are all passed over, even for
    // events the drag does not use.
    if (tools.drag)
        return object_drag_event(state, event);
    if (table_tools_event(state, area, event, tools.double_press))
        return true;
    // Key events end here; a focused widget on the canvas keeps its arrow keys and Enter.
    if (const auto* key = std::get_if<KeyEvent>(&event))
        return key->pressed && !state.canvas->widget_has_keyboard && nudge_selected_object(state, *key);
    // Typing while a text box is selected goes into the text box.
    if (std::holds_alternative<TextEvent>(event) && state.canvas->has_focus && !state.canvas->widget_has_keyboard) {
        (void)enter_text_box(state);
        // Only the caret was moved; the typed text is passed on to be inserted at the new place.
        return false;
    }
    if (!press)
        return false;
    // In the drawing modes a press draws instead of selecting objects.
    if (state.session.view.draw.mode != "select")
        return false;
    // A check box control toggles and the press goes on to place the caret there as well; a press
    // on a control's drop-down button is the button's alone.
    if (const ControlClick click = content_control_click(state, button->pos); click != ControlClick::None)
        return click == ControlClick::Button;
    // A press on an object, a double press included, does not reach the text under it.
    if (!object_press(state, *button))
        return false;
    // Reached only when the object took the press; the text handling that is skipped then cannot
    // set these.
    state.canvas->has_focus = true;
    state.canvas->pointer = button->pos;
    return true;
}

// Follows about the same precedence as the events, so the cursor shows what a press would do.
// Without a value, the choice is left to the caller.
std::optional<ToolCursor> canvas_objects_cursor(const AppState& state)
{
    const CanvasState& canvas = *state.canvas;
    if (!canvas.pointer)
        return std::nullopt;
    if (canvas.objects.autoscroll.active)
        return ToolCursor::ResizeNS;
    if (auto crop = crop_cursor(state, *canvas.pointer))
        return crop;
    // Equal dx and dy mean the upper left or lower right corner, hence the falling diagonal; the
    // other two corners get the rising one.
    auto resize_cursor = [](DragHandle h) {
        if (h.dy == 0)
            return ToolCursor::ResizeEW;
        if (h.dx == 0)
            return ToolCursor::ResizeNS;
        return h.dx == h.dy ? ToolCursor::ResizeNWSE : ToolCursor::ResizeNESW;
    };
    // A pending press does not hold the object yet, so it is passed over here.
    if (const auto& drag = canvas.objects.drag; drag && !drag->pending_select) {
        if (drag->copy && drag->moved)
            return ToolCursor::Copy;
        switch (drag->hit.mode) {
        case DragMode::Move:
            return ToolCursor::Move;
        case DragMode::Resize:
            return resize_cursor(drag->hit.handle);
        case DragMode::Rotate:
            return ToolCursor::Crosshair;
        }
    }
    if (auto table = table_tools_cursor(state))
        return table;
    // During a text drag, objects passed on the way must not change the cursor.
    if (canvas.dragging || state.session.view.draw.mode != "select")
        return std::nullopt;
    const auto hit = object_press_hit(state, *canvas.pointer);
    if (!hit)
        return std::nullopt;
    // Charts and diagrams can be selected but not dragged, so the move cursor would mislead.
    if (is_chart_or_diagram(state.session.document, hit->pos))
        return ToolCursor::Arrow;
    switch (hit->mode) {
    case DragMode::Move:
        return ToolCursor::Move;
    case DragMode::Resize:
        return resize_cursor(hit->handle);
    case DragMode::Rotate:
        return ToolCursor::Crosshair;
    }
    return std::nullopt;
}

}
