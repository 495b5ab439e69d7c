/*
 * Runs crop mode for the selected picture, from the command that turns it on to the release that
 * sends the new crop. The session kept in the canvas state holds the picture's position and, while
 * a mark is held, a drag with its start values and latest proposal. Pointer events update that
 * proposal and the overlay shows it, so the document stays as it was until the release sends a
 * command. Before relying on the session, the code compares its position with the current
 * selection through crop_target, so a session lapses once its picture is deselected or turned.
 */
#include "ui/canvas/picture_crop.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"
#include "layout/geometry.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// In points. It bounds the shown side a drag can reach, and also caps the start size from which
// the uncropped size is worked out.
constexpr float kMaxShownSide = 4000;

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

// One axis of a crop drag in display terms: the near and far fractions, the dragged side (-1 near,
// 1 far), the shown length and the distance.
std::pair<float, float> crop_axis(float near, float far, std::int8_t side, float full, float d)
{
    // Dragging the far side outwards lowers its fraction. With near 0, far 0, a full length of 200
    // and a distance of -50, the far fraction becomes 0.25 and 150 points stay shown.
    if (side > 0) {
        // The shown length is (1 - near - far) * full, so the 4000 point limit gives the lowest
        // fraction and the 1 point limit the highest. Taking the start value into both bounds
        // keeps low <= far <= high, which std::clamp needs, and keeps a picture that starts
        // outside the limits from jumping when the drag begins.
        const float low = std::min(far, std::max(1 - near - kMaxShownSide / full, 0.0f));
        const float high = std::max(far, std::min(1 - near - 1 / full, kMaxCropFraction));
        return {near, std::clamp(far - d / full, low, high)};
    }
    // The near side mirrors the far one with the sign of the distance turned round: moving it
    // inwards is a positive distance and cuts more away.
    if (side < 0) {
        const float low = std::min(near, std::max(1 - far - kMaxShownSide / full, 0.0f));
        const float high = std::max(near, std::min(1 - far - 1 / full, kMaxCropFraction));
        return {std::clamp(near + d / full, low, high), far};
    }
    return {near, far};
}

bool header_or_footer_or_body(const doc::Document& document, const doc::StoryRef& story)
{
    if (story.is_body())
        return true;
    const doc::Part* part = document.parts->get(story.id);
    return part && (part->kind == doc::PartKind::Header || part->kind == doc::PartKind::Footer);
}

// Gives the selected inline object if it is a picture in an accepted story, whatever its rotation.
// pos is also written when the object turns out not to be a picture, so test the returned pointer
// before using it.
const doc::InlineObject::Image* selected_picture(const AppState& state, doc::Pos& pos)
{
    const auto selected = engine::selected_inline_object(state.session);
    if (!selected || !header_or_footer_or_body(state.session.document, selected->story))
        return nullptr;
    const doc::Paragraph* paragraph = doc::paragraph_at(state.session.document, selected->story, selected->path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, selected->off) : nullptr;
    pos = *selected;
    return object ? std::get_if<doc::InlineObject::Image>(&object->value) : nullptr;
}

struct Placement {
    std::size_t page = 0;
    FrameRect rect;
};

// Finds where the cropped picture is drawn, in page coordinates. There is no answer without a
// layout, or when the placement found belongs to a position other than the session's.
std::optional<Placement> crop_picture_placement(const AppState& state)
{
    const auto target = crop_target(state);
    if (!target || !state.canvas->layout)
        return std::nullopt;
    // The target is the selected picture, floating or in line with the text.
    const auto found = selected_object_placement(state);
    if (!found || !(found->pos == target->pos))
        return std::nullopt;
    return Placement{found->page, found->rect};
}

bool within(const FrameRect& r, Point2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

json::Value number(float v) { return engine::finite_or_null(static_cast<double>(v)); }

}

// Turns the stored crop into display sides, moves the dragged sides and turns the result back.
// Example without mirroring: 200 points shown with a left crop of 0.2 means 250 uncropped;
// dragging the left mark by 25 gives a left crop of 0.3, a width of 175 and a shift of 25, so the
// right edge stays at 200.
CropGeometry crop_drag_geometry(std::array<float, 4> start_crop, bool mirror_x, bool mirror_y, std::int8_t handle_x,
                                std::int8_t handle_y, std::array<float, 2> start_size, float dx, float dy)
{
    // With each fraction at most 0.45, two opposite ones sum to at most 0.9, so about a tenth of
    // the picture stays shown and the divisions below keep a divisor of at least 0.1.
    for (float& f : start_crop)
        f = std::clamp(finite_or_zero(f), 0.0f, kMaxCropFraction);
    const float width = finite_or_zero(start_size[0]), height = finite_or_zero(start_size[1]);
    dx = finite_or_zero(dx);
    dy = finite_or_zero(dy);
    CropGeometry out{start_crop, width, height, 0, 0};
    // A side without a positive length gives no scale to turn points into fractions, and no
    // movement needs no arithmetic. Both return the start size with the cleaned crop and no shift.
    if (!(width > 0) || !(height > 0) || (dx == 0 && dy == 0))
        return out;
    // Crop fractions belong to the picture's own sides, while marks are dragged on the displayed
    // ones. With mirror_x and a crop of 0.1 left and 0.3 right, the displayed left side has 0.3
    // cut away.
    const float left = mirror_x ? start_crop[2] : start_crop[0], right = mirror_x ? start_crop[0] : start_crop[2];
    const float top = mirror_y ? start_crop[3] : start_crop[1], bottom = mirror_y ? start_crop[1] : start_crop[3];
    const float full_w = std::min(width, kMaxShownSide) / std::max(1 - left - right, 0.1f);
    const float full_h = std::min(height, kMaxShownSide) / std::max(1 - top - bottom, 0.1f);
    const auto [l, r] = crop_axis(left, right, handle_x, full_w, dx);
    const auto [t, b] = crop_axis(top, bottom, handle_y, full_h, dy);
    // The same swap again puts the fractions back on the picture's own sides.
    out.crop = {mirror_x ? r : l, mirror_y ? b : t, mirror_x ? l : r, mirror_y ? t : b};
    out.width = (1 - l - r) * full_w;
    out.height = (1 - t - b) * full_h;
    // The top-left moves only when the near side's fraction changes; for a drag of the far side l
    // equals left and the shift is zero.
    out.shift_x = (l - left) * full_w;
    out.shift_y = (t - top) * full_h;
    return out;
}

// Leaves out turned pictures, because the drag arithmetic and the frames here work along the
// page's axes. A rotation that is not finite counts as no turn.
std::optional<CropPicture> selected_crop_picture(const AppState& state)
{
    doc::Pos pos;
    const doc::InlineObject::Image* image = selected_picture(state, pos);
    if (!image)
        return std::nullopt;
    const float turn = std::isfinite(image->placement.rot) ? layout::normalised_degrees(image->placement.rot) : 0.0f;
    if (turn != 0)
        return std::nullopt;
    return CropPicture{pos, image->crop, {image->w, image->h}, image->media, image->placement.flipH,
                       image->placement.flipV};
}

// Compares the stored position with the selection on every call and changes nothing itself.
// Callers holding a mutable state clear a session that no longer matches.
std::optional<CropPicture> crop_target(const AppState& state)
{
    const auto& target = state.canvas->objects.crop.target;
    if (!target)
        return std::nullopt;
    auto picture = selected_crop_picture(state);
    if (!picture || !(picture->pos == *target))
        return std::nullopt;
    return picture;
}

// Also true for a turned picture: the command can then run and explain why it declines.
bool crop_command_enabled(const AppState& state)
{
    if (crop_target(state))
        return true;
    doc::Pos pos;
    return selected_picture(state, pos) != nullptr;
}

void clear_crop_session(AppState& state)
{
    state.canvas->objects.crop.target.reset();
    state.canvas->objects.crop.drag.reset();
}

bool crop_session_key(AppState& state, std::string_view key)
{
    if (!crop_target(state)) {
        clear_crop_session(state);
        return false;
    }
    if (key == "Escape" || key == "Enter") {
        clear_crop_session(state);
        return true;
    }
    return false;
}

// Returns true when the event is used up. A running drag is handled first and leaves the session
// on when it ends; without one, keys and presses decide whether the session goes on.
bool crop_event(AppState& state, const InputEvent& event, bool press)
{
    CropSession& crop = state.canvas->objects.crop;
    if (!crop.target)
        return false;
    if (crop.drag) {
        CropDrag& drag = *crop.drag;
        // Escape during a drag drops just the proposal. The session's target remains, so a second
        // Escape is needed to leave crop mode.
        if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed && key->key.name == "Escape") {
            crop.drag.reset();
            return true;
        }
        if (!crop_target(state) || !(crop_target(state)->pos == drag.target)) {
            crop.drag.reset();
            return true;
        }
        // Works from the press point and the start values each time, not from the previous
        // proposal, so pointer travel beyond a limit does not add up and rounding does not build
        // up over many moves.
        auto update = [&](Point2 pointer) {
            const float dx = pointer.x - drag.press.x, dy = pointer.y - drag.press.y;
            if (!drag.moved && std::hypot(dx, dy) < kDragThreshold)
                return;
            // Once set, this stays set for the drag, so moving back near the press point still
            // updates the proposal instead of freezing it at the threshold.
            drag.moved = true;
            // Pointer distances are in screen points and the geometry wants page points: 30 on the
            // screen at scale 2 is 15 on the page. The floor keeps a zero scale from dividing.
            const float zoom = std::max(state.canvas->scale, 0.01f);
            const CropGeometry next = crop_drag_geometry(drag.start_crop, drag.mirror_x, drag.mirror_y, drag.handle_x,
                                                         drag.handle_y, drag.start_size, dx / zoom, dy / zoom);
            drag.crop = next.crop;
            drag.size = {next.width, next.height};
            drag.shift = {next.shift_x, next.shift_y};
        };
        if (const auto* move = std::get_if<PointerMoved>(&event)) {
            state.canvas->pointer = move->pos;
            update(move->pos);
            return true;
        }
        if (const auto* button = std::get_if<PointerButtonEvent>(&event);
            button && button->button == PointerButton::Primary && !button->pressed) {
            // The release may lie at a place no move event reported, so its own position goes into
            // the final proposal.
            update(button->pos);
            // A copy is needed because drag refers into the optional emptied on the next line. The
            // drag is already over when the command is sent, and a press that never passed the
            // threshold sends nothing.
            const CropDrag done = drag;
            crop.drag.reset();
            if (done.moved)
                (void)tool_send(state, "picture.crop",
                                json::Value::object({{"left", number(done.crop[0])},
                                                     {"top", number(done.crop[1])},
                                                     {"right", number(done.crop[2])},
                                                     {"bottom", number(done.crop[3])},
                                                     {"width", number(done.size[0])},
                                                     {"height", number(done.size[1])}}),
                                false);
            return true;
        }
        return false;
    }
    if (const auto* key = std::get_if<KeyEvent>(&event); key && key->pressed && state.canvas->has_focus)
        return crop_session_key(state, key->key.name);
    const auto picture = crop_target(state);
    if (!picture) {
        clear_crop_session(state);
        return false;
    }
    if (!press)
        return false;
    const auto* button = std::get_if<PointerButtonEvent>(&event);
    const auto placement = crop_picture_placement(state);
    if (!placement || placement->page >= state.page_screen_rects.size())
        return false;
    const FrameRect screen = screen_frame(state, placement->page, placement->rect);
    // Marks are tried before the frame, so a press on a mark starts a drag even where the mark
    // reaches past the frame's edge.
    if (const auto mark = handle_at_point(screen, 0, button->pos)) {
        CropDrag drag;
        drag.target = picture->pos;
        drag.page = placement->page;
        drag.rect_pos = {placement->rect.x, placement->rect.y};
        drag.rect_size = {placement->rect.w, placement->rect.h};
        drag.start_crop = drag.crop = picture->crop;
        drag.start_size = drag.size = picture->size;
        drag.press = button->pos;
        drag.handle_x = mark->dx;
        drag.handle_y = mark->dy;
        drag.mirror_x = picture->mirror_x;
        drag.mirror_y = picture->mirror_y;
        crop.drag = drag;
        state.canvas->pointer = button->pos;
        return true;
    }
    // A press outside ends crop mode but is not used up, so it can still act on what lies under
    // it. A press inside, away from the marks, is swallowed below.
    if (!within(screen, button->pos)) {
        clear_crop_session(state);
        return false;
    }
    return true;
}

// During a drag the cursor follows the held mark, wherever the pointer has gone. Corners whose two
// signs agree, top-left (-1, -1) and bottom-right (1, 1), share one diagonal; the other two share
// the other.
std::optional<ToolCursor> crop_cursor(const AppState& state, Point2 pointer)
{
    auto mark_cursor = [](std::int8_t hx, std::int8_t hy) {
        if (hx == 0)
            return ToolCursor::ResizeNS;
        if (hy == 0)
            return ToolCursor::ResizeEW;
        return hx == hy ? ToolCursor::ResizeNWSE : ToolCursor::ResizeNESW;
    };
    const CropSession& crop = state.canvas->objects.crop;
    if (crop.drag)
        return mark_cursor(crop.drag->handle_x, crop.drag->handle_y);
    if (!crop_target(state))
        return std::nullopt;
    const auto placement = crop_picture_placement(state);
    if (!placement || placement->page >= state.page_screen_rects.size())
        return std::nullopt;
    const FrameRect screen = screen_frame(state, placement->page, placement->rect);
    if (const auto mark = handle_at_point(screen, 0, pointer))
        return mark_cursor(mark->dx, mark->dy);
    if (within(screen, pointer))
        return ToolCursor::Arrow;
    return std::nullopt;
}

// Gives the frame of the shown part and that of the whole picture around it. Until a drag has
// passed its threshold both come from the layout; after that they come from the proposal.
std::optional<CropOverlay> crop_overlay(const AppState& state)
{
    const auto picture = crop_target(state);
    const auto placement = crop_picture_placement(state);
    if (!picture || !placement || placement->page >= state.page_screen_rects.size())
        return std::nullopt;
    CropOverlay out;
    FrameRect shown = placement->rect;
    std::array<float, 4> crop = picture->crop;
    std::size_t page = placement->page;
    if (const auto& drag = state.canvas->objects.crop.drag; drag && drag->moved) {
        // The drag remembers its page from the press, and there may be fewer pages by now. The
        // check above ensures at least one page, so the subtraction cannot wrap.
        page = std::min(drag->page, state.page_screen_rects.size() - 1);
        shown = FrameRect{finite_or_zero(drag->rect_pos[0] + drag->shift[0]),
                          finite_or_zero(drag->rect_pos[1] + drag->shift[1]),
                          std::max(finite_or_zero(drag->size[0]), 0.0f), std::max(finite_or_zero(drag->size[1]), 0.0f)};
        crop = drag->crop;
    }
    out.shown = screen_frame(state, page, shown);
    const float lead_x = picture->mirror_x ? crop[2] : crop[0], trail_x = picture->mirror_x ? crop[0] : crop[2];
    const float lead_y = picture->mirror_y ? crop[3] : crop[1], trail_y = picture->mirror_y ? crop[1] : crop[3];
    // Extends the shown part by the cut-away fractions: 175 shown with 0.3 cut at the left gives
    // 250 for the whole, starting 75 to the left. This crop may come straight from the document,
    // unclamped, so the floor keeps the divisor above zero.
    const float whole_w = out.shown.w / std::max(1 - lead_x - trail_x, 0.1f);
    const float whole_h = out.shown.h / std::max(1 - lead_y - trail_y, 0.1f);
    out.whole = FrameRect{finite_or_zero(out.shown.x - lead_x * whole_w), finite_or_zero(out.shown.y - lead_y * whole_h),
                          finite_or_zero(whole_w), finite_or_zero(whole_h)};
    out.dragging = state.canvas->objects.crop.drag && state.canvas->objects.crop.drag->moved;
    return out;
}

// An id other than "ui.crop" gives nullopt, which differs from an error. The command toggles: it
// ends a session that matches the selection and otherwise tries to start one.
std::optional<tl::expected<json::Value, std::string>> canvas_objects_command(AppState& state, std::string_view id,
                                                                            const json::Value&)
{
    if (id != "ui.crop")
        return std::nullopt;
    if (crop_target(state)) {
        clear_crop_session(state);
        return json::Value::object({{"crop", false}});
    }
    doc::Pos pos;
    if (!selected_picture(state, pos))
        return tl::make_unexpected(std::string(tr("select a picture first")));
    // A picture is known to be selected here, so the one remaining reason for no result is its
    // rotation, and the message can say so.
    const auto picture = selected_crop_picture(state);
    if (!picture) {
        std::string text(tr("Crop on the page works on unturned pictures: set Rotation to 0° first, or use the crop boxes"));
        show_tool_notice(state, text);
        return tl::make_unexpected(std::move(text));
    }
    state.canvas->objects.crop.target = picture->pos;
    state.canvas->objects.crop.drag.reset();
    return json::Value::object({{"crop", true}});
}

}
