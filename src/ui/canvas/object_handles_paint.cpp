/*
 * Draws the canvas tools' marks over the pages from the current state, without changing that
 * state. paint_canvas_objects is the entry: it draws the autoscroll marker, then content controls,
 * table handles, crop marks or object frames, and the table tool, later layers covering earlier
 * ones. Positions held in page points go to the screen through the page's screen rectangle and
 * page_screen_scale, while stroke widths and grip sizes are mostly plain screen points. Within the
 * table and object painters a running drag takes the place of the resting handles, so the two are
 * not drawn together.
 */
#include "ui/canvas/object_handles_paint.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "doc/props/bounds.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/session.h"
#include "layout/geometry.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/content_controls.h"
#include "ui/canvas/object_handles.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/frame/app_state.h"
#include "ui/theme/theme_palette.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace calvera::ui {

namespace {

constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kHandleShadow = IM_COL32(0, 0, 0, 70);
constexpr float kFrameStroke = 1.25f;
// A table's move target never moves it further than the longest length on either axis.
constexpr float kMaxTableOffset = doc::kMaxLength;

ImVec2 v(Point2 p) { return ImVec2(p.x, p.y); }

// Rotates p about c. As y grows downwards, positive degrees turn clockwise: a point 10 above the
// centre turned by 90 lands 10 to its right.
Point2 turned(Point2 p, Point2 c, float degrees)
{
    const float a = degrees * std::numbers::pi_v<float> / 180, cs = std::cos(a), sn = std::sin(a);
    const float dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

// The order is top left, top right, bottom right, bottom left of the unturned frame. Neighbours in
// the array share a side, which outline and the rotation polygon rely on.
std::array<Point2, 4> corners(const FrameRect& r, float angle)
{
    const Point2 c{r.x + r.w / 2, r.y + r.h / 2};
    return {turned({r.x, r.y}, c, angle), turned({r.x + r.w, r.y}, c, angle),
            turned({r.x + r.w, r.y + r.h}, c, angle), turned({r.x, r.y + r.h}, c, angle)};
}

// Lays dashes from a towards b, so the pattern starts with a dash at a. `dash + gap` must be
// positive or the loop would not advance.
void dashed_line(ImDrawList* list, Point2 a, Point2 b, ImU32 colour, float width, float dash, float gap)
{
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // A zero length would divide by zero below and an infinite one would never end the loop;
    // written this way, the first test also catches NaN.
    if (!(length > 0) || !std::isfinite(length))
        return;
    const float ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    for (float t = 0; t < length; t += dash + gap) {
        // The last dash is cut at the end point: with length 10, dash 4 and gap 3 the dashes run 0
        // to 4 and 7 to 10.
        const float e = std::min(t + dash, length);
        list->AddLine(ImVec2(a.x + ux * t, a.y + uy * t), ImVec2(a.x + ux * e, a.y + uy * e), colour, width);
    }
}

void outline(ImDrawList* list, const FrameRect& r, float angle, ImU32 colour, float width, bool dashed)
{
    const auto c = corners(r, angle);
    for (std::size_t i = 0; i < 4; ++i) {
        if (dashed)
            dashed_line(list, c[i], c[(i + 1) % 4], colour, width, 4, 3);
        else
            list->AddLine(v(c[i]), v(c[(i + 1) % 4]), colour, width);
    }
}

// The frame of an object on the screen; with handles its eight resize handles (edge handles only
// on long enough sides) and the rotation knob above it.
void paint_object_frame(ImDrawList* list, const FrameRect& r, float angle, ImU32 selection, bool dashed,
                        bool handles)
{
    outline(list, r, angle, selection, kFrameStroke, dashed);
    if (!handles)
        return;
    // Both points come from the shared geometry functions, already turned with the frame, so the
    // stem stays square to the top edge at any angle.
    const Point2 knob = knob_point(r, angle);
    const Point2 top = handle_point(r, angle, DragHandle{0, -1});
    list->AddLine(v(top), v(knob), selection, 1);
    // The shadow is one point larger in radius than the white disc and sits 0.75 lower whatever
    // the frame's angle, so it shows mainly below the knob.
    list->AddCircleFilled(ImVec2(knob.x, knob.y + 0.75f), 6.5f, kHandleShadow);
    list->AddCircleFilled(v(knob), 5.5f, kWhite);
    list->AddCircle(v(knob), 5.5f, selection, 0, kFrameStroke);
    // A small circular arrow: most of a circle ending in a dot.
    const float start = -std::numbers::pi_v<float> * 0.35f + angle * std::numbers::pi_v<float> / 180;
    // The arc covers 270 degrees. With an unturned frame it runs clockwise from -63 to 207
    // degrees, and the frame's angle is added to the start so that the arrow turns with the
    // object.
    list->PathArcTo(v(knob), 2.475f, start, start + std::numbers::pi_v<float> * 1.5f, 12);
    list->PathStroke(selection, 0, 1);
    const float end = start + std::numbers::pi_v<float> * 1.5f;
    list->AddCircleFilled(ImVec2(knob.x + 2.475f * std::cos(end), knob.y + 2.475f * std::sin(end)), 1.3f, selection);
    for (const DragHandle handle : kDragHandles) {
        // The handles with dx 0 sit on the top and bottom edges, so the width decides about them,
        // and the height about those with dy 0. A frame 30 wide and 60 high keeps its left and
        // right handles but loses the top and bottom ones; corners are kept at any size.
        if ((handle.dx == 0 && r.w < kEdgeHandleMinSide) || (handle.dy == 0 && r.h < kEdgeHandleMinSide))
            continue;
        const Point2 p = handle_point(r, angle, handle);
        list->AddCircleFilled(ImVec2(p.x, p.y + 0.75f), 5.5f, kHandleShadow);
        list->AddCircleFilled(v(p), 4.5f, kWhite);
        list->AddCircle(v(p), 4.5f, selection, 0, kFrameStroke);
    }
}

// Multiplies the four 8-bit channels, colour as well as alpha, by the factor, then rounds and
// clamps them to 0..255. A channel of 255 at 0.08 becomes 20.
ImU32 scaled_alpha(ImU32 colour, float factor)
{
    const auto channel = [&](int shift) {
        const float c = static_cast<float>((colour >> shift) & 0xFF) * factor;
        return static_cast<ImU32>(std::clamp(std::lround(c), 0L, 255L)) << shift;
    };
    return channel(0) | channel(8) | channel(16) | channel(24);
}

void paint_rotation_feedback(ImDrawList* list, const FrameRect& r, float angle, ImU32 selection)
{
    const auto c = corners(r, angle);
    const std::array<ImVec2, 4> points{v(c[0]), v(c[1]), v(c[2]), v(c[3])};
    list->AddConvexPolyFilled(points.data(), 4, scaled_alpha(selection, 0.08f));
    list->AddPolyline(points.data(), 4, selection, ImDrawFlags_Closed, kFrameStroke);
    const Point2 knob = knob_point(r, angle);
    // Rounding comes before the modulo, so 359.6 shows as 0 and not 360. The remainder keeps its
    // sign in C++, so a negative one gets 360 added: -90 reads 270.
    const long degrees = std::lround(angle) % 360;
    const std::string text = std::to_string(degrees < 0 ? degrees + 360 : degrees) + "°";
    list->AddText(nullptr, 11, ImVec2(knob.x + 10.5f, knob.y - 6), selection, text.c_str());
}

// Draws the snap guides held by the drag. The page index is checked against both the screen
// rectangles and the layout's pages, since each is indexed below.
void paint_guides(const AppState& state, ImDrawList* list, const ObjectDrag& drag, ImU32 colour)
{
    if (drag.current_page >= state.page_screen_rects.size() || !state.canvas->layout ||
        drag.current_page >= state.canvas->layout->pages.size())
        return;
    const Rect& page = state.page_screen_rects[drag.current_page];
    const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, drag.current_page, state.canvas->scale);
    // Horizontal guides stop at the laid-out page width, even where the page's screen rectangle is
    // wider.
    const float right = std::min(page.max.x, page.min.x + state.canvas->layout->pages[drag.current_page].width * z);
    for (const SnapGuide& guide : drag.guides) {
        if (guide.horizontal) {
            const float y = page.min.y + guide.position * z;
            list->AddLine(ImVec2(page.min.x, y), ImVec2(right, y), colour, 1);
        } else {
            const float x = page.min.x + guide.position * z;
            list->AddLine(ImVec2(x, page.min.y), ImVec2(x, page.max.y), colour, 1);
        }
    }
}

// Tells whether a story is the body, a header or a footer; paint_objects gives handles only to
// objects there. A story whose part is not found counts as none of these.
bool page_story(const doc::Document& document, const doc::StoryRef& story)
{
    if (story.is_body())
        return true;
    const doc::Part* part = document.parts->get(story.id);
    return part && (part->kind == doc::PartKind::Header || part->kind == doc::PartKind::Footer);
}

// Looks up the object at the position; a missing paragraph or object gives false. paint_objects
// leaves the handles off objects of this kind.
bool is_graphic(const doc::Document& document, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
    return object && std::holds_alternative<doc::InlineObject::Graphic>(object->value);
}

// Three cases exclude each other, tried in order: a connector end being dragged, a moved object
// drag, and the resting selection. An absent `preview` just means that a move is shown without the
// faded copy.
void paint_objects(const AppState& state, ImDrawList* list, const ThemePalette& palette,
                   const std::optional<ObjectPreviewImage>& preview)
{
    const ImU32 selection = palette.accent;
    // A connector's end being dragged: the line as the release would leave it, before the engine
    // glues the end.
    if (const auto& end = state.canvas->objects.connector_end; end && end->hit.page < state.page_screen_rects.size()) {
        // The fixed and the dragged end are both page points of the connector's own page, so one
        // rectangle and one scale serve for both.
        const Rect& on = state.page_screen_rects[end->hit.page];
        const float z = page_screen_scale(state.page_screen_rects, state.canvas->pages, end->hit.page, state.canvas->scale);
        const ImVec2 a(on.min.x + end->fixed.x * z, on.min.y + end->fixed.y * z);
        const ImVec2 b(on.min.x + end->point.x * z, on.min.y + end->point.y * z);
        list->AddLine(a, b, selection, 1.5f);
        list->AddCircleFilled(b, 4, palette.bg);
        list->AddCircle(b, 4, selection, 0, 1.5f);
        return;
    }
    // Until the pointer has passed the drag threshold, or while the press may still belong to the
    // text, the drag is not shown and the resting selection is painted instead.
    if (const auto& drag = state.canvas->objects.drag; drag && drag->moved && !drag->pending_select) {
        if (drag->current_page >= state.page_screen_rects.size())
            return;
        const FrameRect screen = screen_frame(state, drag->current_page, drag->current);
        switch (drag->hit.mode) {
        case DragMode::Rotate:
            // Rotation leaves the bounds alone, so the frame is the initial one on the initial
            // page and the angle is what changes.
            paint_rotation_feedback(list, screen_frame(state, drag->initial_page, drag->initial), drag->angle,
                                    selection);
            return;
        case DragMode::Resize:
            // A turned picture gets no dashed outline; the solid frame drawn after the switch
            // still shows its new bounds.
            if (!(drag->is_picture && drag->angle != 0))
                outline(list, screen, drag->angle, palette.text, 1, true);
            break;
        case DragMode::Move:
            // A faded copy of the object at its new place, when it could be drawn.
            if (preview && drag->initial_page < state.page_screen_rects.size()) {
                // The preview is shifted by the distance between the old and new frames on the
                // screen, which also works when they lie on different pages. Its own size and its
                // offset from the frame stay as they were.
                const FrameRect start = screen_frame(state, drag->initial_page, drag->initial);
                const float dx = screen.x - start.x, dy = screen.y - start.y;
                list->AddImage(reinterpret_cast<ImTextureID>(preview->texture),
                               ImVec2(preview->screen.x + dx, preview->screen.y + dy),
                               ImVec2(preview->screen.x + preview->screen.w + dx, preview->screen.y + preview->screen.h + dy),
                               ImVec2(0, 0), ImVec2(1, 1), IM_COL32(255, 255, 255, 170));
            }
            break;
        }
        // Reached by moves and resizes, as rotation has returned above. Handles are left out while
        // the pointer holds the object.
        paint_object_frame(list, screen, drag->angle, selection, false, false);
        paint_guides(state, list, *drag, palette.accent_secondary);
        return;
    }
    const std::vector<doc::Pos> selected = engine::selected_object_positions(state.session);
    const layout::DocLayout* laid_out = state.canvas->layout.get();
    if (!laid_out)
        return;
    // Starts at 1: the first selected object is left to selected_object_placement below, which
    // gives the main frame. The others get a plain frame with no handles.
    for (std::size_t i = 1; i < selected.size(); ++i) {
        const auto found = layout::find_object_placement(laid_out->pages, selected[i], state.canvas->current_page);
        if (!found || found->page >= state.page_screen_rects.size())
            continue;
        const FrameRect r{found->rect.x, found->rect.y, found->rect.w, found->rect.h};
        paint_object_frame(list, screen_frame(state, found->page, r), layout::normalised_degrees(found->transform.deg),
                           selection, false, false);
    }
    const auto placement = selected_object_placement(state);
    if (!placement || placement->page >= state.page_screen_rects.size())
        return;
    // The frame is drawn either way; this decides only about the resize handles and the knob.
    const bool handles = page_story(state.session.document, placement->pos.story) &&
                         !is_graphic(state.session.document, placement->pos);
    // The editing flag makes the frame dashed, which sets a text box with the caret inside it
    // apart from one selected as an object.
    paint_object_frame(list, screen_frame(state, placement->page, placement->rect), placement->angle, selection,
                       placement->editing, handles);
    // A selected connector's ends are grips of their own.
    if (const auto ends = selected_connector_ends(state)) {
        const Rect& on = state.page_screen_rects[ends->hit.page];
        const float z =
            page_screen_scale(state.page_screen_rects, state.canvas->pages, ends->hit.page, state.canvas->scale);
        for (const Point2 p : {ends->start, ends->end}) {
            const ImVec2 at(on.min.x + p.x * z, on.min.y + p.y * z);
            list->AddCircleFilled(at, 4, palette.bg);
            list->AddCircle(at, 4, selection, 0, 1.5f);
        }
    }
}

// An empty or inverted rectangle draws nothing. Crop mode needs this: when the shown area touches
// or passes an edge of the picture, the strip on that side has no size.
void fill(ImDrawList* list, float l, float t, float r, float b, ImU32 colour)
{
    if (r > l && b > t)
        list->AddRectFilled(ImVec2(l, t), ImVec2(r, b), colour);
}

// Crop mode: the cut-away parts dimmed, the whole picture's outline and the marks. True when it
// drew, and then nothing else of the objects is drawn.
bool paint_crop(const AppState& state, ImDrawList* list, const ThemePalette& palette)
{
    const auto overlay = crop_overlay(state);
    if (!overlay)
        return false;
    const FrameRect& s = overlay->whole;
    const FrameRect& p = overlay->shown;
    const float sl = s.x, st = s.y, sr = s.x + s.w, sb = s.y + s.h;
    const float pl = p.x, pt = p.y, pr = p.x + p.w, pb = p.y + p.h;
    // The top and bottom strips take the full width and the side strips fill only the height
    // between them, so no spot is dimmed twice. For a whole of 0..100 by 0..80 showing 20..70 by
    // 10..60, they are 100 by 10, 100 by 20, 20 by 50 and 30 by 50.
    fill(list, sl, st, sr, pt, palette.overlay_dark);
    fill(list, sl, pb, sr, sb, palette.overlay_dark);
    fill(list, sl, pt, pl, pb, palette.overlay_dark);
    fill(list, pr, pt, sr, pb, palette.overlay_dark);
    list->AddRect(ImVec2(sl - 1, st - 1), ImVec2(sr + 1, sb + 1), palette.overlay_dark, 0, 0, 1);
    list->AddRect(ImVec2(pl + 0.5f, pt + 0.5f), ImVec2(pr - 0.5f, pb - 0.5f), kBlack, 0, 0, 1);
    const Point2 c{(pl + pr) / 2, (pt + pb) / 2};
    const float hw = (pr - pl) / 2, hh = (pb - pt) / 2;
    // Draws a black bar with a bright rim one point wide. The two corners may come in any order,
    // because marks on opposite sides reach inwards in opposite directions.
    auto bar = [&](float l, float t, float r, float b) {
        list->AddRectFilled(ImVec2(std::min(l, r) - 1, std::min(t, b) - 1), ImVec2(std::max(l, r) + 1, std::max(t, b) + 1),
                            palette.bright_fill);
        list->AddRectFilled(ImVec2(std::min(l, r), std::min(t, b)), ImVec2(std::max(l, r), std::max(t, b)), kBlack);
    };
    for (const DragHandle mark : kDragHandles) {
        if ((mark.dx == 0 && p.w < kEdgeHandleMinSide) || (mark.dy == 0 && p.h < kEdgeHandleMinSide))
            continue;
        // The -1, 0 or 1 of a mark picks the near edge, the middle or the far edge of the shown
        // area on that axis.
        const Point2 at{c.x + mark.dx * hw, c.y + mark.dy * hh};
        if (mark.dx != 0 && mark.dy != 0) {
            // Two bars reaching inwards from the corner.
            bar(at.x, at.y, at.x - mark.dx * 11, at.y - mark.dy * 3.5f);
            // Subtracting the mark's direction goes inwards at each corner. For the bottom right
            // corner at (100, 80) the two bars reach to (89, 76.5) and (96.5, 69).
            bar(at.x, at.y, at.x - mark.dx * 3.5f, at.y - mark.dy * 11);
        } else if (mark.dy != 0) {
            // An edge mark is 16 long, centred on the edge, and 3.5 deep towards the inside.
            bar(at.x - 8, at.y, at.x + 8, at.y - mark.dy * 3.5f);
        } else {
            bar(at.x, at.y - 8, at.x - mark.dx * 3.5f, at.y + 8);
        }
    }
    return true;
}

// ---- tables ----

Point2 to_screen(const AppState& state, std::size_t page, Point2 p)
{
    // There is no range check here: the caller must pass a page that has a screen rectangle.
    const Rect& r = state.page_screen_rects[page];
    const float s = page_screen_scale(state.page_screen_rects, state.canvas->pages, page, state.canvas->scale);
    return {r.min.x + p.x * s, r.min.y + p.y * s};
}

// Takes the top of the first row that has a real band, passing over rows left at 0 to 0. Bands of
// 0..0, 0..0 and 72..90 give 72; with no such row the result is 0.
float table_top(const engine::TableDragGeometry& table)
{
    for (const engine::RowBand& row : table.rows) {
        if (row.bottom > row.top || row.top != 0)
            return row.top;
    }
    return 0;
}

// Starts from the table's top, so the result is never above it and rows left at 0 to 0 cannot pull
// it up.
float table_bottom(const engine::TableDragGeometry& table)
{
    float bottom = table_top(table);
    for (const engine::RowBand& row : table.rows)
        bottom = std::max(bottom, row.bottom);
    return bottom;
}

// Goes round from corner to corner, so each side starts with a dash at its own corner. b may lie
// above or left of a.
void dashed_rect(ImDrawList* list, Point2 a, Point2 b, ImU32 colour)
{
    dashed_line(list, a, {b.x, a.y}, colour, 1, 3, 3);
    dashed_line(list, {b.x, a.y}, b, colour, 1, 3, 3);
    dashed_line(list, b, {a.x, b.y}, colour, 1, 3, 3);
    dashed_line(list, {a.x, b.y}, a, colour, 1, 3, 3);
}

void paint_move_handle(ImDrawList* list, Point2 a, Point2 b, const ThemePalette& palette)
{
    list->AddRectFilled(v(a), v(b), kWhite, 1);
    list->AddRect(v(a), v(b), palette.text_muted, 1, 0, 1);
    const Point2 c{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // The arms scale with the box, which is given in screen points and so grows with the zoom.
    const float arm = 0.34f * (b.x - a.x);
    list->AddLine(ImVec2(c.x - arm, c.y), ImVec2(c.x + arm, c.y), palette.text, 1);
    list->AddLine(ImVec2(c.x, c.y - arm), ImVec2(c.x, c.y + arm), palette.text, 1);
    for (const auto& [dx, dy] : {std::pair{1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}}) {
        const Point2 tip{c.x + dx * arm, c.y + dy * arm};
        const Point2 base{tip.x - dx * arm * 0.5f, tip.y - dy * arm * 0.5f};
        // Swapping dx and dy gives the direction across the arm, so one formula builds the
        // arrowhead for all four directions.
        list->AddTriangleFilled(v(tip), ImVec2(base.x - dy * arm * 0.5f, base.y - dx * arm * 0.5f),
                                ImVec2(base.x + dy * arm * 0.5f, base.y + dx * arm * 0.5f), palette.text);
    }
}

// The arrow is defined pointing up with its tip at the origin and is turned about that tip, so the
// tip stays on the given point. 180 degrees points it down at a column, 45 up and to the right.
void paint_select_arrow(ImDrawList* list, TableHandleKind kind, Point2 tip, bool dark_page)
{
    const float turn = kind == TableHandleKind::SelectColumn ? 180.0f : 45.0f;
    const std::array<Point2, 7> shape{{{0, 0}, {5.5f, 6.5f}, {2, 6.5f}, {2, 13}, {-2, 13}, {-2, 6.5f}, {-5.5f, 6.5f}}};
    std::array<ImVec2, 7> points{};
    for (std::size_t i = 0; i < shape.size(); ++i)
        points[i] = v(turned({tip.x + shape[i].x, tip.y + shape[i].y}, tip, turn));
    ImU32 fill_colour = kBlack, line = kWhite;
    if (kind == TableHandleKind::SelectRow) {
        fill_colour = kWhite;
        line = kBlack;
    } else if (dark_page) {
        fill_colour = kWhite;
        line = IM_COL32(0x33, 0x33, 0x33, 255);
    }
    // The seven-point outline is not convex, so it is filled in two convex pieces: points 0, 1 and
    // 6 are the head, 2 to 5 the shaft.
    list->AddTriangleFilled(points[0], points[1], points[6], fill_colour);
    list->AddQuadFilled(points[2], points[3], points[4], points[5], fill_colour);
    list->AddPolyline(points.data(), 7, line, ImDrawFlags_Closed, 1);
}

// Draws a plus in a circle 8 page points outside the table, a short stem to its edge and a thicker
// line across the table where the new row or column would go.
void paint_insert_handle(ImDrawList* list, const AppState& state, const TableHover& hover, const ThemePalette& palette)
{
    const engine::TableDragGeometry& table = hover.hit.table;
    // front() and back() below need at least one column border.
    if (table.columns.empty() || table.rows.empty())
        return;
    const float left = table.columns.front(), right = table.columns.back();
    const float top = table_top(table), bottom = table_bottom(table);
    Point2 centre, edge, from, to;
    if (const auto* row = std::get_if<engine::TableZone::InsertRow>(&hover.hit.zone.value)) {
        // An index equal to the number of rows means after the last one. In a table of three rows,
        // 1 gives the top of the second row and 3 the table's bottom; the column branch falls back
        // to the right edge in the same way.
        float y = bottom;
        if (row->row < table.rows.size())
            y = table.rows[row->row].top;
        centre = {left - 8, y};
        edge = {left, y};
        from = {left, y};
        to = {right, y};
    } else if (const auto* column = std::get_if<engine::TableZone::InsertColumn>(&hover.hit.zone.value)) {
        const float x = column->border < table.columns.size() ? table.columns[column->border] : right;
        centre = {x, top - 8};
        edge = {x, top};
        from = {x, top};
        to = {x, bottom};
    } else {
        return;
    }
    const Point2 c = to_screen(state, hover.page, centre);
    list->AddLine(v(c), v(to_screen(state, hover.page, edge)), palette.accent, 1);
    list->AddLine(v(to_screen(state, hover.page, from)), v(to_screen(state, hover.page, to)), palette.accent, 2);
    // The circle follows the zoom within limits: a scale of 2 gives a radius of 9, while 0.5 is
    // held at 4 and 3 at 12.
    const float radius = std::clamp(4.5f * hover.scale, 4.0f, 12.0f);
    list->AddCircleFilled(v(c), radius, kWhite);
    list->AddCircle(v(c), radius, palette.accent, 0, 1);
    const float arm = 0.55f * radius;
    list->AddLine(ImVec2(c.x - arm, c.y), ImVec2(c.x + arm, c.y), palette.accent, 1.5f);
    list->AddLine(ImVec2(c.x, c.y - arm), ImVec2(c.x, c.y + arm), palette.accent, 1.5f);
}

void paint_tables(const AppState& state, ImDrawList* list, const ThemePalette& palette)
{
    const CanvasObjects& tools = state.canvas->objects;
    const layout::DocLayout* laid_out = state.canvas->layout.get();
    if (!laid_out)
        return;
    // A border drag comes before a table drag, and either one returns before the hover handles are
    // reached.
    if (const auto& drag = tools.border_drag) {
        if (drag->page >= state.page_screen_rects.size())
            return;
        const engine::TableDragGeometry& table = drag->hit.table;
        // Press and current point are in page points like the table's geometry, so their
        // difference can be added to a border directly.
        const float dx = drag->current.x - drag->press.x, dy = drag->current.y - drag->press.y;
        const float top = table_top(table), bottom = table_bottom(table);
        switch (drag->hit.kind) {
        case engine::BorderHit::Kind::Column: {
            if (drag->hit.index >= table.columns.size())
                return;
            const float x = table.columns[drag->hit.index] + dx;
            dashed_line(list, to_screen(state, drag->page, {x, top}), to_screen(state, drag->page, {x, bottom}),
                        palette.text, 1, 3, 3);
            return;
        }
        case engine::BorderHit::Kind::Row: {
            if (drag->hit.index >= table.rows.size() || table.columns.empty())
                return;
            const float y = table.rows[drag->hit.index].bottom + dy;
            dashed_line(list, to_screen(state, drag->page, {table.columns.front(), y}),
                        to_screen(state, drag->page, {table.columns.back(), y}), palette.text, 1, 3, 3);
            return;
        }
        case engine::BorderHit::Kind::Handle:
            if (table.columns.empty())
                return;
            // The top left corner stays and the bottom right one follows the pointer, previewing
            // the size of the whole table.
            dashed_rect(list, to_screen(state, drag->page, {table.columns.front(), top}),
                        to_screen(state, drag->page, {table.columns.back() + dx, bottom + dy}), palette.text);
            return;
        }
        return;
    }
    if (const auto& drag = tools.table_drag) {
        if (drag->page >= state.page_screen_rects.size() || drag->page >= laid_out->pages.size())
            return;
        if (drag->kind == TableHandleKind::MoveHandle) {
            const engine::TableDragGeometry& table = drag->table;
            if (table.columns.empty())
                return;
            const float w = table.columns.back() - table.columns.front();
            const float h = table_bottom(table) - table_top(table);
            const layout::LayoutPage& page = laid_out->pages[drag->page];
            const float ox = std::clamp(drag->current.x - drag->press.x, -kMaxTableOffset, kMaxTableOffset);
            const float oy = std::clamp(drag->current.y - drag->press.y, -kMaxTableOffset, kMaxTableOffset);
            // The table is kept on the page: one 200 wide dragged to 450 on a page 600 wide stops
            // at 400. The inner max keeps the upper bound from falling below 0, which std::clamp
            // does not allow, so a table wider than the page stays at 0.
            const float x = std::clamp(table.columns.front() + ox, 0.0f, std::max(page.width - w, 0.0f));
            const float y = std::clamp(table_top(table) + oy, 0.0f, std::max(page.height - h, 0.0f));
            dashed_rect(list, to_screen(state, drag->page, {x, y}), to_screen(state, drag->page, {x + w, y + h}),
                        palette.text);
        } else if (state.canvas->pointer) {
            // The other kinds of table drag show no target, just the arrow at the pointer.
            paint_select_arrow(list, drag->kind, *state.canvas->pointer, state.session.view.darkMode);
        }
        return;
    }
    if (!state.canvas->pointer || !table_tools_free(state))
        return;
    const Point2 pointer = *state.canvas->pointer;
    const auto hit = canvas_hit_page(state.page_screen_rects, state.canvas->pages, state.canvas->scale, pointer.x, pointer.y);
    if (!hit || hit->page >= laid_out->pages.size() || hit->page >= state.page_screen_rects.size())
        return;
    const float s = page_screen_scale(state.page_screen_rects, state.canvas->pages, hit->page, state.canvas->scale);
    // Turns the reach from screen to page units; the floor on the scale prevents a division by
    // zero.
    const float reach = kTableReachPixels / std::max(s, 0.01f);
    const doc::StoryRef story = state.session.selection.focus.story;
    for (const engine::TableDragGeometry& table : engine::tables_on_page(laid_out->pages[hit->page], state.session.document)) {
        // Tables in another story than the selection's focus get no handles, even under the
        // pointer.
        if (!(table.story == story) || table.columns.empty())
            continue;
        const float left = table.columns.front(), right = table.columns.back();
        const float top = table_top(table), bottom = table_bottom(table);
        // Over the table, or over its handles just outside it.
        if (hit->point.x < left - 14 - reach || hit->point.x > right + 8 + reach || hit->point.y < top - 14 - reach ||
            hit->point.y > bottom + 8 + reach)
            continue;
        // The move handle takes the square from 10 to 2 page points outside the top left corner;
        // the resize square below lies 1 to 7 outside the bottom right one.
        paint_move_handle(list, to_screen(state, hit->page, {left - 10, top - 10}),
                          to_screen(state, hit->page, {left - 2, top - 2}), palette);
        const Point2 a = to_screen(state, hit->page, {right + 1, bottom + 1});
        const Point2 b = to_screen(state, hit->page, {right + 7, bottom + 7});
        list->AddRectFilled(v(a), v(b), kWhite);
        list->AddRect(v(a), v(b), palette.text_muted, 0, 0, 1);
        // The first table that matches takes the handles, so at most one table shows them.
        break;
    }
    // A border under the pointer wins over the insert and select handles, so no plus or arrow is
    // drawn there.
    if (table_border_target(state, pointer))
        return;
    if (const auto hover = table_hover_target(state, pointer)) {
        // The move handle is missing from these branches because the loop above has already drawn
        // it.
        if (hover->kind == TableHandleKind::InsertRow || hover->kind == TableHandleKind::InsertColumn)
            paint_insert_handle(list, state, *hover, palette);
        else if (hover->kind != TableHandleKind::MoveHandle)
            paint_select_arrow(list, hover->kind, pointer, state.session.view.darkMode);
    }
}

}

void paint_canvas_objects(const AppState& state, ImDrawList* list, const ThemePalette& palette,
                          const std::optional<ObjectPreviewImage>& preview)
{
    if (!list)
        return;
    // Drawn before the layout test below, as the marker needs nothing but the origin in screen
    // points.
    if (const AutoscrollState& scroll = state.canvas->objects.autoscroll; scroll.active) {
        // Where the middle button went down: a disc with arrows up and down.
        const Point2 o = scroll.origin;
        list->AddCircleFilled(v(o), 13, palette.bg);
        list->AddCircle(v(o), 13, palette.text, 0, 1);
        list->AddCircleFilled(v(o), 2, palette.text);
        list->AddTriangleFilled(ImVec2(o.x - 4, o.y - 6), ImVec2(o.x + 4, o.y - 6), ImVec2(o.x, o.y - 10), palette.text);
        list->AddTriangleFilled(ImVec2(o.x - 4, o.y + 6), ImVec2(o.x, o.y + 10), ImVec2(o.x + 4, o.y + 6), palette.text);
    }
    if (!state.canvas->layout)
        return;
    paint_content_controls(state, list, palette);
    paint_tables(state, list, palette);
    // Crop mode returns here, which also leaves out the table tool painted last.
    if (paint_crop(state, list, palette))
        return;
    paint_objects(state, list, palette, preview);
    paint_table_tool(state, list, palette);
}

}
