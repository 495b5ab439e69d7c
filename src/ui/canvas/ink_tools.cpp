/*
 * Routes pointer events to a handler for the session's draw mode and keeps the unfinished gesture
 * in the canvas's ink state between press, move and release. Pen and lasso gestures send their
 * command on release, after that state has been emptied, while the eraser sends one as soon as it
 * meets a stroke. Handlers store page points, so a gesture keeps its place on the page when the
 * view scrolls or zooms, and painting converts them back to the screen. A page scale of 0 means
 * that no conversion is possible, so it is tested before a screen point is divided by it.
 */
#include "ui/canvas/ink_tools.h"

#include "engine/cmd/objects/ink_strokes.h"
#include "engine/session.h"
#include "ui/canvas/canvas.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// Opacity of the stroke in progress: the pencil a little see-through, the highlighter half.
constexpr std::uint8_t kPenAlpha = 255;
constexpr std::uint8_t kPencilAlpha = 217;
constexpr std::uint8_t kHighlighterAlpha = 128;
// The lasso's loop and frame: dashes of 4, gaps of 3; the frame stands 3 points off the ink.
constexpr float kDash = 4;
constexpr float kGap = 3;
constexpr float kFrameOutset = 3;
// Moves of the chosen ink smaller than this (page points, |dx| + |dy|) are a click.
constexpr float kLassoMoveMinimum = 0.25f;

bool contains(const Rect& r, Point2 p) { return p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y; }

// Empty for modes that draw no stroke, so that ink_pointer_event goes on to test for the lasso and
// the eraser.
std::optional<InkKind> pen_kind(std::string_view tool)
{
    if (tool == "pen")
        return InkKind::Pen;
    if (tool == "pencil")
        return InkKind::Pencil;
    if (tool == "highlighter")
        return InkKind::Highlighter;
    return std::nullopt;
}

// The reverse of pen_kind: draw.stroke gets the same word that the mode has. The last return
// serves only a value outside the enum.
const char* kind_name(InkKind kind)
{
    switch (kind) {
    case InkKind::Pen: return "pen";
    case InkKind::Pencil: return "pencil";
    case InkKind::Highlighter: return "highlighter";
    }
    return "pen";
}


// The page must be an index into page_screen_rects and its scale above 0, because neither is
// tested here. With the page's left edge at 100 and a scale of 2, screen x 150 becomes page x 25.
Point2 to_page(const AppState& state, std::size_t page, Point2 screen)
{
    const float s = ink_page_scale(state, page);
    const Rect& r = state.page_screen_rects[page];
    return {(screen.x - r.min.x) / s, (screen.y - r.min.y) / s};
}

Point2 to_screen(const AppState& state, std::size_t page, Point2 point)
{
    const float s = ink_page_scale(state, page);
    const Rect& r = state.page_screen_rects[page];
    return {point.x * s + r.min.x, point.y * s + r.min.y};
}

// A point beside a page belongs to the nearest page.
std::optional<std::size_t> page_near(const AppState& state, Point2 screen)
{
    // A page without a usable scale is refused here, so callers may pass the result straight to
    // to_page without dividing by zero.
    const auto page = nearest_rect_index(state.page_screen_rects, screen.x, screen.y);
    if (!page || ink_page_scale(state, *page) <= 0)
        return std::nullopt;
    return page;
}

// JSON has no number for NaN or infinity, so such a coordinate goes out as a default-constructed
// value instead.
json::Value coordinate(float v) { return std::isfinite(v) ? json::Value(static_cast<double>(v)) : json::Value(); }

json::Value points_value(const std::vector<Point2>& points)
{
    json::Array out;
    for (const Point2& p : points)
        out.push_back(json::Value(json::Array{coordinate(p.x), coordinate(p.y)}));
    return json::Value(std::move(out));
}

// A pointer_dispatch set on the canvas takes the place of the normal dispatcher. Only success or
// failure comes back; the error of a refused command is dropped.
bool run(AppState& state, std::string_view id, json::Value params)
{
    return state.canvas->pointer_dispatch ? state.canvas->pointer_dispatch(state, id, params)
                                         : dispatch_command(state, id, params).has_value();
}

// Appends the pointer's page point when it moved far enough on screen and the cap allows.
void sample(std::vector<Point2>& points, Point2 point, float scale, float step)
{
    if (points.empty()) {
        points.push_back(point);
        return;
    }
    const Point2 last = points.back();
    // The distance is taken on the page and scaled to the screen, so the spacing feels the same at
    // every zoom: at scale 2 a pen step of 1.5 is 0.75 page points. It is measured from the last
    // point kept, not the last event, so a slow drag still adds points once its small moves add
    // up.
    const float distance = std::hypot(point.x - last.x, point.y - last.y) * scale;
    if (distance >= step && points.size() < kMaxInkPoints)
        points.push_back(point);
}

bool pen_event(AppState& state, const Rect& area, const InputEvent& event, InkKind kind)
{
    InkState& ink = state.canvas->ink;
    if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
        if (button->button != PointerButton::Primary)
            return false;
        if (button->pressed) {
            if (!contains(area, button->pos))
                return false;
            // With no usable page near the pointer no stroke starts, yet the press is still taken
            // and does not reach the canvas's own handling.
            if (const auto page = page_near(state, button->pos))
                ink.live = InkLiveStroke{{to_page(state, *page, button->pos)}, *page, kind};
            return true;
        }
        // A release ends the stroke wherever the pointer is, so the area is not tested. The live
        // stroke is emptied before the command runs. A press and release without a move sends a
        // single point, and a release with no stroke in progress is left to the canvas.
        if (auto stroke = std::exchange(ink.live, std::nullopt)) {
            (void)run(state, "draw.stroke",
                      json::Value::object({{"page", static_cast<std::uint64_t>(stroke->page)},
                                           {"points", points_value(stroke->points)},
                                           {"tool", kind_name(stroke->kind)}}));
            return true;
        }
        return false;
    }
    // The stroke stays with the page it began on, even when the pointer crosses onto another. If
    // that page loses its scale during the drag, the move is still taken but adds no point.
    if (const auto* move = std::get_if<PointerMoved>(&event); move && ink.live) {
        const float s = ink_page_scale(state, ink.live->page);
        if (s > 0)
            sample(ink.live->points, to_page(state, ink.live->page, move->pos), s, kInkPenStep);
        return true;
    }
    return false;
}

bool lasso_event(AppState& state, const Rect& area, const InputEvent& event)
{
    InkState& ink = state.canvas->ink;
    if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
        if (button->button != PointerButton::Primary)
            return false;
        if (button->pressed) {
            if (!contains(area, button->pos))
                return false;
            const auto page = page_near(state, button->pos);
            if (!page)
                return true;
            const Point2 p = to_page(state, *page, button->pos);
            const auto bounds = engine::lasso_selection_bounds(state.session);
            // The bounds are x, y, width and height in page points, widened by the margin on all
            // four sides: a choice at x 100 with width 50 is grabbed from 96 to 154. The page must
            // match too, since the same coordinates exist on other pages.
            const bool on_choice = bounds && bounds->first == *page && p.x >= bounds->second[0] - kLassoGrabMargin &&
                                   p.x <= bounds->second[0] + bounds->second[2] + kLassoGrabMargin &&
                                   p.y >= bounds->second[1] - kLassoGrabMargin &&
                                   p.y <= bounds->second[1] + bounds->second[3] + kLassoGrabMargin;
            if (on_choice)
                ink.lasso = InkLassoMove{*page, p, p};
            else
                ink.lasso = InkLassoLoop{{p}, *page};
            return true;
        }
        // Taking the gesture out first leaves the lasso idle whichever branch follows, including
        // those that send no command.
        const auto gesture = std::exchange(ink.lasso, std::monostate{});
        if (const auto* moving = std::get_if<InkLassoMove>(&gesture)) {
            const float dx = moving->current.x - moving->start.x, dy = moving->current.y - moving->start.y;
            // A drag of 0.1 by 0.1 sums to 0.2 and sends nothing, so a click on the chosen ink
            // leaves it in place.
            if (std::abs(dx) + std::abs(dy) > kLassoMoveMinimum)
                (void)run(state, "draw.lassoMove", json::Value::object({{"dx", coordinate(dx)}, {"dy", coordinate(dy)}}));
            return true;
        }
        if (const auto* loop = std::get_if<InkLassoLoop>(&gesture)) {
            // Fewer than three points enclose no area, so a click or a very short drag clears the
            // choice instead of looping anything.
            if (loop->points.size() > 2)
                (void)run(state, "draw.lasso",
                          json::Value::object({{"page", static_cast<std::uint64_t>(loop->page)},
                                               {"points", points_value(loop->points)}}));
            else
                (void)run(state, "draw.lasso", json::Value::object({{"clear", true}}));
            return true;
        }
        return false;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event)) {
        if (auto* moving = std::get_if<InkLassoMove>(&ink.lasso)) {
            // Only the latest position matters for a move, so it is overwritten without the
            // thinning that a loop's points get.
            if (ink_page_scale(state, moving->page) > 0)
                moving->current = to_page(state, moving->page, move->pos);
            return true;
        }
        if (auto* loop = std::get_if<InkLassoLoop>(&ink.lasso)) {
            const float s = ink_page_scale(state, loop->page);
            if (s > 0)
                sample(loop->points, to_page(state, loop->page, move->pos), s, kInkLassoStep);
            return true;
        }
    }
    return false;
}

void erase_at(AppState& state, Point2 screen)
{
    InkState& ink = state.canvas->ink;
    const auto page = page_near(state, screen);
    if (!page)
        return;
    const Point2 p = to_page(state, *page, screen);
    // Asking the engine first keeps a drag over bare paper from sending a command at every move.
    if (!engine::ink_stroke_at(state.session, *page, p.x, p.y))
        return;
    // Every stroke one drag erases goes in one undo step.
    if (ink.erase == ErasePhase::Erased)
        state.session.join_next = true;
    // The phase changes only after a successful erase. The first stroke erased in a drag therefore
    // does not ask to join the undo step before it, and the later ones join the first.
    if (run(state, "draw.erase",
            json::Value::object({{"page", static_cast<std::uint64_t>(*page)}, {"x", coordinate(p.x)}, {"y", coordinate(p.y)}})))
        ink.erase = ErasePhase::Erased;
}

bool eraser_event(AppState& state, const Rect& area, const InputEvent& event)
{
    InkState& ink = state.canvas->ink;
    if (const auto* button = std::get_if<PointerButtonEvent>(&event)) {
        if (button->button != PointerButton::Primary)
            return false;
        if (button->pressed) {
            if (!contains(area, button->pos))
                return false;
            ink.erase = ErasePhase::Erasing;
            erase_at(state, button->pos);
            return true;
        }
        // A release is taken only if its press began an erase; otherwise the canvas gets it.
        const bool was = ink.erase != ErasePhase::Idle;
        ink.erase = ErasePhase::Idle;
        return was;
    }
    if (const auto* move = std::get_if<PointerMoved>(&event); move && ink.erase != ErasePhase::Idle) {
        erase_at(state, move->pos);
        return true;
    }
    return false;
}

// The dark view's mapping of an ink colour: lightness mirrored, hue kept, no channel below 51.
doc::Rgb shown_rgb(bool dark, doc::Rgb rgb)
{
    if (!dark)
        return rgb;
    int c[3] = {rgb.r, rgb.g, rgb.b};
    // Adding the same k to all three channels keeps their differences, and turns the largest into
    // 255 minus the smallest and the reverse.
    const int k = 255 - std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
    // Scaling by 204/255 and adding 51 fits the result into 51 to 255. Black has k 255 and becomes
    // 255 (white), white has k -255 and becomes 51, and pure red has k 0 and becomes 255, 51, 51.
    // The multiplication must come before the integer division, or nearly every value would drop
    // to 0.
    for (int& v : c)
        v = std::clamp(v + k, 0, 255) * 204 / 255 + 51;
    return doc::Rgb{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])};
}

void dashed_path(ImDrawList* dl, const std::vector<ImVec2>& points, ImU32 colour)
{
    // One pattern along the whole path, so that the dashes do not restart at every corner.
    float phase = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const ImVec2 a = points[i - 1], b = points[i];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        float at = 0;
        // Each pass runs to the end of the current dash or gap, or of the segment if that is
        // nearer. A first segment of 10 gives a dash to 4, a gap to 7 and a dash to 10; the phase
        // is then 10, 3 into the pattern, so the next segment opens with the last 1 of that dash.
        // A segment of no length skips the loop, which also avoids dividing by it.
        while (at < length) {
            const float period = kDash + kGap;
            const float in_period = std::fmod(phase, period);
            const float left = in_period < kDash ? kDash - in_period : period - in_period;
            const float next = std::min(length, at + left);
            if (in_period < kDash) {
                const float t0 = at / length, t1 = next / length;
                dl->AddLine(ImVec2(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0),
                            ImVec2(a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1), colour, 1);
            }
            phase += next - at;
            at = next;
        }
    }
}

}

float ink_page_scale(const AppState& state, std::size_t page)
{
    const std::vector<Rect>& rects = state.page_screen_rects;
    // The two lists can differ in length, so the index is checked against both before either is
    // read.
    if (page >= rects.size() || page >= state.canvas->pages.size())
        return 0;
    return page_screen_scale(rects, state.canvas->pages, page, state.canvas->scale);
}

InkColour ink_display_colour(bool dark, doc::Rgb rgb, std::uint8_t alpha)
{
    const doc::Rgb shown = shown_rgb(dark, rgb);
    const int c[3] = {shown.r, shown.g, shown.b};
    // Fully transparent ink has one form, all zeros, so two such colours compare equal whatever
    // their rgb.
    if (alpha == 0)
        return InkColour{};
    if (alpha == 255)
        return InkColour{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                         static_cast<std::uint8_t>(c[2]), 255};
    const auto premultiplied = [alpha](int v) {
        const int t = v * alpha;
        // Divides by 255 with rounding, using shifts alone: for v 100 and alpha 217, t is 21700
        // and the result 85.
        return static_cast<std::uint8_t>((t + ((t + 128) >> 8) + 128) >> 8);
    };
    return InkColour{premultiplied(c[0]), premultiplied(c[1]), premultiplied(c[2]), alpha};
}

bool ink_pointer_event(AppState& state, const Rect& area, const InputEvent& event)
{
    InkState& ink = state.canvas->ink;
    const std::string& tool = state.session.view.draw.mode;
    // Runs on the first pointer event after the tool changes, a plain move included: an unfinished
    // lasso gesture is dropped and the engine's choice cleared. Testing draw.lasso first avoids
    // sending the clear command when there is nothing to clear.
    if (tool != "lasso") {
        if (!std::holds_alternative<std::monostate>(ink.lasso))
            ink.lasso = std::monostate{};
        if (state.session.view.draw.lasso)
            (void)run(state, "draw.lasso", json::Value::object({{"clear", true}}));
    }
    // Going back to select abandons a half-drawn stroke without sending it, and returns false so
    // that the canvas handles the event.
    if (tool == "select") {
        ink.live.reset();
        ink.erase = ErasePhase::Idle;
        return false;
    }
    if (const auto kind = pen_kind(tool))
        return pen_event(state, area, event, *kind);
    if (tool == "lasso")
        return lasso_event(state, area, event);
    if (tool == "eraser")
        return eraser_event(state, area, event);
    return false;
}

bool ink_key(AppState& state, const KeyEvent& key)
{
    if (!key.pressed)
        return false;
    const std::string_view name = key.key.name;
    // Replay is tested before the lasso, so one Escape closes the replay and leaves the chosen ink
    // alone; a second one drops the choice.
    if (name == "Escape" && state.session.view.draw.replaying) {
        state.canvas->ink_replay.reset();
        (void)run(state, "draw.replay", json::Value::object({{"value", false}}));
        return true;
    }
    // Without a live choice, Backspace and Delete must pass through, as they are ordinary editing
    // keys for the rest of the keyboard handling.
    if (!engine::lasso_live(state.session))
        return false;
    if (name == "Escape") {
        (void)run(state, "draw.lasso", json::Value::object({{"clear", true}}));
        return true;
    }
    if (name == "Backspace" || name == "Delete") {
        (void)run(state, "draw.lassoDelete", json::Value::object());
        return true;
    }
    return false;
}

void paint_ink_overlay(AppState& state, void* draw_list)
{
    auto* dl = static_cast<ImDrawList*>(draw_list);
    const InkState& ink = state.canvas->ink;
    const engine::DrawTools& tools = state.session.view.draw;
    const bool dark = state.session.view.darkMode;
    const ImU32 accent = current_palette(state).accent;
    // An index below the shorter list's length is valid in both, which to_screen relies on.
    const std::size_t pages = std::min(state.page_screen_rects.size(), state.canvas->pages.size());

    paint_ink_replay(state, draw_list);
    if (const auto* loop = std::get_if<InkLassoLoop>(&ink.lasso); loop && loop->page < pages) {
        std::vector<ImVec2> points;
        for (const Point2& p : loop->points) {
            const Point2 s = to_screen(state, loop->page, p);
            points.emplace_back(s.x, s.y);
        }
        // Repeating the first point closes the loop on screen only; the stored points stay as
        // drawn.
        if (!points.empty())
            points.push_back(points.front());
        dashed_path(dl, points, accent);
    }
    if (const auto bounds = engine::lasso_selection_bounds(state.session);
        bounds && bounds->first < pages && ink_page_scale(state, bounds->first) > 0) {
        // The engine's bounds stay put until the release sends draw.lassoMove, so the frame is
        // shifted here by the drag so far.
        Point2 shift{0, 0};
        if (const auto* moving = std::get_if<InkLassoMove>(&ink.lasso))
            shift = {moving->current.x - moving->start.x, moving->current.y - moving->start.y};
        const auto& [x, y, w, h] = bounds->second;
        const Point2 low = to_screen(state, bounds->first, {x + shift.x, y + shift.y});
        const Point2 high = to_screen(state, bounds->first, {x + w + shift.x, y + h + shift.y});
        // The outset is added after the conversion to screen coordinates, so the frame's gap does
        // not grow or shrink with the zoom.
        const float l = low.x - kFrameOutset, t = low.y - kFrameOutset;
        const float r = high.x + kFrameOutset, b = high.y + kFrameOutset;
        dashed_path(dl, {ImVec2(l, t), ImVec2(r, t), ImVec2(r, b), ImVec2(l, b), ImVec2(l, t)}, accent);
    }
    if (ink.live && ink.live->page < pages) {
        const float s = ink_page_scale(state, ink.live->page);
        if (s <= 0)
            return;
        // Colour and width come from the tool's settings at the time of painting; the live stroke
        // itself stores only its kind.
        const engine::InkPen& pen = ink.live->kind == InkKind::Pen      ? tools.pen
                                    : ink.live->kind == InkKind::Pencil ? tools.pencil
                                                                        : tools.highlighter;
        const std::uint8_t alpha = ink.live->kind == InkKind::Pen      ? kPenAlpha
                                   : ink.live->kind == InkKind::Pencil ? kPencilAlpha
                                                                       : kHighlighterAlpha;
        // The toolkit blends straight colours: the shown colour with its alpha, not premultiplied.
        const doc::Rgb shown = shown_rgb(dark, doc::Rgb{pen.color[0], pen.color[1], pen.color[2]});
        const ImU32 colour = IM_COL32(shown.r, shown.g, shown.b, alpha);
        // At least one pixel wide, so thin ink stays visible when zoomed out: a width of 2 at
        // scale 0.25 would give 0.5.
        const float width = std::max(pen.width * s, 1.0f);
        std::vector<ImVec2> points;
        for (const Point2& p : ink.live->points) {
            const Point2 on = to_screen(state, ink.live->page, p);
            points.emplace_back(on.x, on.y);
        }
        // A single point makes no line, so it is drawn as a dot as wide as the stroke.
        if (points.size() == 1)
            dl->AddCircleFilled(points.front(), width / 2, colour);
        else if (points.size() > 1)
            dl->AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None, width);
    }
}

}
