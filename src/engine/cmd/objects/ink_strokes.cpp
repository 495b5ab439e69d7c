/*
 * Draws, hits, erases and lassoes ink strokes, which live in the document as freeform shapes
 * tagged with a pen, pencil or highlighter. A drawn stroke arrives in page points, is rebased to
 * its own padded box, inserted at an anchor in the body and then offset so that it lands where it
 * was drawn. Hit tests and the lasso go the other way, from the laid-out page's object frames back
 * to the objects in the document. The lasso selection is a list of positions in the session's
 * view, tied to a document revision: it counts as live only while that revision is current, so
 * edits that keep the positions valid must renew it and deletion drops it.
 */
#include "engine/cmd/objects/ink_strokes.h"

#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/edit/range_edit.h"
#include "doc/props/prop_values.h"
#include "base/try.h"
#include "doc/story.h"
#include "engine/cmd/objects/ink_tools.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/objects/object_transforms.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "layout/object_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::engine {

namespace {

using doc::InlineObject;

// Caps the entries read from a request, the points kept in a stored path and the points given out
// per polyline, so one stroke stays bounded on the way in and on the way out.
constexpr std::size_t kMaxStrokePoints = 5000;
constexpr std::size_t kMaxPolylinePaths = 256;
constexpr std::size_t kMaxStrokesPerPage = 2000;
// Every lasso test of a point walks the whole loop, so the loop length and the samples per stroke
// (kLassoSamples) are both bounded.
constexpr std::size_t kMaxLassoPoints = 512;
constexpr std::size_t kLassoSamples = 64;
constexpr float kMaxCoordinate = 1000000;
constexpr float kMinWidth = 0.25F;
constexpr float kMaxWidth = 72;
constexpr float kMaxMove = 10000;
constexpr float kRadiansPerDegree = 0.017453292F;
constexpr std::uint64_t kObjectBytes = 3;  // U+FFFC in UTF-8

// New strokes are anchored in this story, and next_ink_order scans the same one; the two have to
// agree or drawing order numbers would repeat.
const doc::StoryRef kBody = doc::StoryRef::body();

// The `ink` tag is what tells a stroke from an ordinary freeform shape, so both the freeform and
// its tag must be present.
bool is_ink_stroke(const InlineObject& object)
{
    const auto* shape = std::get_if<InlineObject::Shape>(&object.value);
    return shape && shape->freeform && shape->freeform->ink;
}

// Takes a point of the unturned box to where it shows on the page, pivoting on `c`. ink_stroke_at
// does the reverse by hand, so a change to the turn or flip convention has to be made in both.
InkPoint place_point(InkPoint p, InkPoint c, float rot, bool flip_h, bool flip_v)
{
    const TurnPoint placed = transform_about_centre({p[0], p[1]}, {c[0], c[1]}, ObjectTurn{rot, flip_h, flip_v});
    return {placed.x, placed.y};
}

InkPoint rect_centre(const std::array<float, 4>& rect) { return {rect[0] + rect[2] / 2, rect[1] + rect[3] / 2}; }

// Projects p onto the line through a and b and holds the foot within the segment. With a (0, 0)
// and b (10, 0), p (3, 4) gives t = 0.3 and distance 4; p (13, 4) gives t = 1.3, held to 1, and
// distance 5 from b.
float segment_distance(InkPoint p, InkPoint a, InkPoint b)
{
    const float vx = b[0] - a[0];
    const float vy = b[1] - a[1];
    const float len2 = vx * vx + vy * vy;
    // Written as a negation so that NaN takes this branch as well as a zero-length segment; either
    // would spoil the division below.
    if (!(len2 > 0))
        return std::hypot(p[0] - a[0], p[1] - a[1]);
    const float t = std::clamp(((p[0] - a[0]) * vx + (p[1] - a[1]) * vy) / len2, 0.0F, 1.0F);
    return std::hypot(p[0] - (a[0] + t * vx), p[1] - (a[1] + t * vy));
}

// The smallest distance from the point to the freeform's paths drawn in the rectangle; none when
// nothing could be measured.
std::optional<float> freeform_distance(const doc::Freeform& freeform, const std::array<float, 4>& rect, InkPoint p)
{
    // Path points are stored in the freeform's own box and stretched to the laid-out rectangle: a
    // box 50 wide shown 100 wide scales by 2. A box without width or height can't be divided by,
    // so that axis keeps its scale.
    const float sx = freeform.w > 0 ? rect[2] / freeform.w : 1;
    const float sy = freeform.h > 0 ? rect[3] / freeform.h : 1;
    std::optional<float> best;
    // A NaN distance is dropped here; stored as the best, it would make each later comparison
    // false and hide nearer segments.
    const auto take = [&](float d) {
        if (!std::isnan(d) && (!best || d < *best))
            best = d;
    };
    for (const doc::FreePath& path : freeform.paths) {
        const auto at = [&](std::size_t i) {
            return InkPoint{path.pts[i][0] * sx + rect[0], path.pts[i][1] * sy + rect[1]};
        };
        // A tap leaves a path of one point, which has no segment to measure; without this a dot
        // could not be hit.
        if (path.pts.size() == 1)
            take(std::hypot(p[0] - at(0)[0], p[1] - at(0)[1]));
        for (std::size_t i = 1; i < path.pts.size(); ++i)
            take(segment_distance(p, at(i - 1), at(i)));
        // With two points the closing edge would be the segment already measured, hence the
        // minimum of three.
        if (path.closed && path.pts.size() > 2)
            take(segment_distance(p, at(path.pts.size() - 1), at(0)));
    }
    return best;
}

// Even-odd rule, each edge from vertex k back to vertex k − 1.
bool point_in_polygon(InkPoint p, std::span<const InkPoint> polygon)
{
    // Casts a ray towards greater x and flips the answer at each edge it crosses. In the square
    // (0, 0), (10, 0), (10, 10), (0, 10), the point (5, 5) crosses only the edge at x = 10, so one
    // flip leaves it inside.
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k) {
        const InkPoint a = polygon[k];
        // Adding n before subtracting keeps the unsigned index from wrapping at k = 0, where the
        // previous vertex is the last one.
        const InkPoint b = polygon[(k + n - 1) % n];
        // The first test passes only when a and b lie on different sides of p's height, so b[1] -
        // a[1] can't be zero in the division. The strict comparison on both ends also counts a
        // vertex level with p once rather than twice.
        if ((p[1] < a[1]) != (p[1] < b[1]) && p[0] < (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]) + a[0])
            inside = !inside;
    }
    return inside;
}

// Joins the two sources a stroke needs: the turn, flips and rectangle come from the layout frame,
// the path and outline from the object at the frame's position. Gives none when the position no
// longer leads to an object or the object is not ink.
std::optional<InkStrokeRef> stroke_of_frame(const doc::Document& document, const layout::ObjectFrame& frame)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, frame.story, frame.path);
    const InlineObject* object = paragraph ? doc::object_at(*paragraph, frame.offset) : nullptr;
    if (!object || !is_ink_stroke(*object))
        return std::nullopt;
    const auto& shape = std::get<InlineObject::Shape>(object->value);
    return InkStrokeRef{doc::Pos{frame.story, frame.path, frame.offset},
                        frame.transform.deg,
                        frame.transform.flip_h,
                        frame.transform.flip_v,
                        {frame.rect.x, frame.rect.y, frame.rect.w, frame.rect.h},
                        shape.freeform,
                        shape.stroke,
                        shape.stroke_width};
}

// --- Parameters -----------------------------------------------------------------------------------

struct InkPage {
    // Below the page count of `layout`, as read_ink_page checks before building this, which is why
    // the commands index the pages directly.
    std::size_t index = 0;
    // The layout the index was checked against, held so that a command keeps reading the same
    // pages even after it has changed the document.
    layout::SharedDocLayout layout;
};

// Each command that works on one page goes through here before it touches the document.
[[nodiscard]] Result<InkPage> read_ink_page(Session& session, const json::Value& params)
{
    const json::Value* member = param_member(params, "page");
    // The type is tested first so that a member of another type is refused as missing, whatever
    // param_u64 would make of it.
    const auto page = member && member->is_number() ? param_u64(params, "page") : std::nullopt;
    if (!page)
        return tl::make_unexpected(CommandError::bad_params("`page` (0-based) is required"));
    layout::SharedDocLayout laid_out = session_layout(session);
    // The index is 0-based, so a three-page document accepts 0 to 2.
    if (*page >= laid_out->pages.size())
        return tl::make_unexpected(CommandError::bad_params("no page " + std::to_string(*page)));
    return InkPage{static_cast<std::size_t>(*page), std::move(laid_out)};
}

// Keeps the usable pairs and passes over the rest in silence, so the result may be shorter than
// the input or empty; the caller decides how many points it needs.
[[nodiscard]] Result<std::vector<InkPoint>> read_page_points(const json::Value& params, float max_x, float max_y)
{
    const json::Value* member = param_member(params, "points");
    const json::Array* array = member ? member->as_array() : nullptr;
    if (!array)
        return tl::make_unexpected(CommandError::bad_params("`points` ([[x, y], …]) is required"));
    std::vector<InkPoint> out;
    // The cap applies to entries read, not to points kept: unusable entries among the first 5000
    // use up places.
    const std::size_t count = std::min(array->size(), kMaxStrokePoints);
    for (std::size_t i = 0; i < count; ++i) {
        const json::Array* pair = (*array)[i].as_array();
        if (!pair || pair->size() < 2 || !(*pair)[0].is_number() || !(*pair)[1].is_number())
            continue;
        // Narrowed before the finite test, so the test sees the value that will be stored rather
        // than the wider one.
        const auto x = static_cast<float>(*(*pair)[0].as_f64());
        const auto y = static_cast<float>(*(*pair)[1].as_f64());
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        // Points beyond the page are pulled to its edge instead of dropped: with limits 612 and
        // 792, (-5, 800) becomes (0, 792).
        out.push_back({std::clamp(x, 0.0F, max_x), std::clamp(y, 0.0F, max_y)});
    }
    return out;
}

// Both limits come out at 1 or more, even for a page size that isn't finite, which keeps the lower
// bound of the clamp in read_page_points from exceeding the upper.
std::pair<float, float> page_point_limits(const layout::LayoutPage& page)
{
    const float w = std::isfinite(page.width) ? std::max(page.width, 1.0F) : 1.0F;
    const float h = std::isfinite(page.height) ? std::clamp(page.height, 1.0F, 100000.0F) : 1.0F;
    return {w, h};
}

// --- Editing objects ------------------------------------------------------------------------------

enum class ObjectChange : std::uint8_t { Inserted, Deleted };

// The ends of the selection after the object's character follow it.
void shift_selection_after(Session& session, const doc::Pos& at, ObjectChange change)
{
    // Offsets count UTF-8 bytes, so one object moves an end by three. The anchor and the focus are
    // handled separately, since one may lie before the object and the other after it.
    const bool inserted = change == ObjectChange::Inserted;
    for (doc::Pos* end : {&session.selection.anchor, &session.selection.focus}) {
        // An end exactly at the object's offset stays, as does one in another paragraph or story:
        // the text before it is unchanged.
        if (!(end->story == at.story) || end->path != at.path || end->off <= at.off)
            continue;
        // With the object at 4, an insertion takes an end at 7 to 10, and a deletion takes 10 to
        // 7. An end at 5, within the deleted bytes, would reach 2 and is held at 4; the inner min
        // keeps the unsigned subtraction from wrapping.
        end->off = inserted ? end->off + kObjectBytes : std::max(end->off - std::min(end->off, kObjectBytes), at.off);
    }
}

// `pos` must be the start of an object's character, since the three bytes from there are removed
// without a check of what they hold. The selection moves only once the deletion has succeeded.
[[nodiscard]] Result<void> delete_object_at(Session& session, const doc::Pos& pos)
{
    auto deleted = doc::delete_range(session.document, pos, doc::Pos{pos.story, pos.path, pos.off + kObjectBytes});
    if (!deleted)
        return tl::make_unexpected(command_error_from_doc(std::move(deleted.error())));
    shift_selection_after(session, pos, ObjectChange::Deleted);
    return {};
}

// The stroke goes in at the start of the paragraph under its first point (or of the nearest
// line), then is placed so that it lands where it was drawn.
[[nodiscard]] Result<doc::Pos> anchor_ink_shape(Session& session, const InkPage& page, InlineObject shape,
                                                InkPoint corner, InkPoint first)
{
    // Works in two steps because the offset to store depends on where the object is laid out:
    // insert first, then set the placement. `corner` is the top left of the padded box, while
    // `first` serves only to choose the anchor.
    std::optional<doc::Pos> anchor;
    bool in_paragraph = false;
    if (auto path = layout::paragraph_anchor_at(session.document, page.layout->pages, page.index, kBody, first[0],
                                                first[1])) {
        anchor = doc::Pos{kBody, std::move(*path), 0};
        in_paragraph = true;
    } else {
        // No paragraph lies under the point, so a nearby line merely carries the stroke and the
        // position is stored from the page's own corner.
        anchor = layout::nearest_line_start(*page.layout, page.index, kBody, first[1]);
    }
    if (!anchor)
        return tl::make_unexpected(CommandError::bad_params("no text on that page to anchor to"));
    if (auto inserted = doc::insert_object_at(session.document, *anchor, std::move(shape), doc::CharProps{});
        !inserted)
        return tl::make_unexpected(command_error_from_doc(std::move(inserted.error())));
    shift_selection_after(session, *anchor, ObjectChange::Inserted);
    // This origin and the two page relations hold for the nearest-line case; the paragraph case
    // below replaces all three together, as an offset means nothing without its relation.
    InkPoint origin{0, 0};
    doc::RelFrom relation_h = doc::RelFrom::Page;
    doc::RelFrom relation_v = doc::RelFrom::Page;
    if (in_paragraph) {
        // The change has to be marked before the layout is asked for, because the lookup below
        // needs a layout that contains the new object.
        mark_document_changed(session);
        const layout::SharedDocLayout laid_out = session_layout(session);
        const auto placed = layout::find_object_placement(laid_out->pages, *anchor, page.index);
        if (!placed)
            return tl::make_unexpected(CommandError::failed("the stroke isn't laid out"));
        // The spot where the object landed on insertion serves as the origin. If that is (72, 200)
        // and the corner is (100, 230), the stored offset is (28, 30) and the stroke follows its
        // paragraph from then on.
        origin = {placed->rect.x, placed->rect.y};
        relation_h = doc::RelFrom::Column;
        relation_v = doc::RelFrom::Paragraph;
    }
    // The page relations or the column and paragraph ones are written with the matching offset in
    // a single update, so the object isn't left with a mix of the two.
    TRY(update_object_at(session, *anchor, [&](InlineObject& object) {
        doc::Float& placement = std::get<InlineObject::Shape>(object.value).placement;
        placement.hRel = relation_h;
        placement.vRel = relation_v;
        placement.x = corner[0] - origin[0];
        placement.y = corner[1] - origin[1];
    }));
    return *anchor;
}

// The reference points into the session's tools; draw_stroke takes a copy of the pen before it
// overrides anything. The last return covers a value outside the enumeration.
const InkPen& tool_pen(const DrawTools& tools, doc::InkTool tool)
{
    switch (tool) {
    case doc::InkTool::Pen: return tools.pen;
    case doc::InkTool::Pencil: return tools.pencil;
    case doc::InkTool::Highlighter: return tools.highlighter;
    }
    return tools.pen;
}

// --- Commands -------------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> draw_stroke(Session& session, const json::Value& params)
{
    // Everything that can be refused about the request is checked before the document changes:
    // page, tool, colour, points and the stroke limit. Then come the insertion and, if switched
    // on, the conversion to a shape.
    const InkPage page = TRY(read_ink_page(session, params));
    // The `tool` parameter wins over the session's mode, and the pen is the last resort. A mode
    // such as "lasso", set by draw_lasso, names no ink tool and so draws with the pen; an unknown
    // `tool` is an error instead.
    doc::InkTool tool = parse_ink_tool(session.view.draw.mode).value_or(doc::InkTool::Pen);
    if (const auto name = param_str(params, "tool")) {
        const auto parsed = parse_ink_tool(*name);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params("`tool` is pen, pencil or highlighter"));
        tool = *parsed;
    }
    const InkPen pen = tool_pen(session.view.draw, tool);
    doc::Rgb color{pen.color[0], pen.color[1], pen.color[2]};
    float width = pen.width;
    if (const auto text = param_str(params, "color")) {
        const auto parsed = doc::parse_color(*text);
        if (!parsed)
            return tl::make_unexpected(CommandError::bad_params("`color` is RRGGBB"));
        color = *parsed;
    }
    if (const auto given = param_f32(params, "width"))
        width = *given;
    const auto [max_x, max_y] = page_point_limits(page.layout->pages[page.index]);
    const std::vector<InkPoint> points = TRY(read_page_points(params, max_x, max_y));
    if (points.empty())
        return tl::make_unexpected(CommandError::bad_params("`points` has no usable point"));
    // Hidden strokes count as well, because page_ink_strokes doesn't look at the view's hideInk
    // setting.
    if (page_ink_strokes(session.document, *page.layout, page.index).size() >= kMaxStrokesPerPage)
        return tl::make_unexpected(CommandError::failed(
            "page " + std::to_string(page.index) + " already has " + std::to_string(kMaxStrokesPerPage) + " ink strokes"));
    // Applies to the pen's own width as well as to a given one, and must come before the box is
    // worked out, since the padding depends on it.
    width = std::clamp(width, kMinWidth, kMaxWidth);

    // Seeds the extremes from the first point, so `points` has to be non-empty, as checked above.
    const auto [minx, miny, box_w, box_h] = [&] {
        float x0 = points[0][0], x1 = points[0][0], y0 = points[0][1], y1 = points[0][1];
        for (const InkPoint p : points) {
            x0 = std::min(x0, p[0]);
            x1 = std::max(x1, p[0]);
            y0 = std::min(y0, p[1]);
            y1 = std::max(y1, p[1]);
        }
        return std::array<float, 4>{x0, y0, x1 - x0, y1 - y0};
    }();
    // The box is padded by half the width on each side so that the outline fits in it. Points from
    // (100, 100) to (150, 120) with width 2 give the corner (99, 99) and a size of 52 by 22. A dot
    // drawn with a thin pen still gets a box of 1 by 1.
    const float left = minx - width / 2;
    const float top = miny - width / 2;
    const float w = std::max(box_w + width, 1.0F);
    const float h = std::max(box_h + width, 1.0F);
    std::vector<InkPoint> path;
    path.reserve(points.size());
    // Stored points are relative to the padded corner: in that example (100, 100) becomes (1, 1).
    for (const InkPoint p : points)
        path.push_back({p[0] - left, p[1] - top});

    // The path stays open, as a stroke has two ends. Its box has the same size as the shape, so it
    // is first shown at scale 1.
    doc::Freeform freeform = *freeform_from_path(std::move(path), false, w, h);
    freeform.ink = tool;
    freeform.alpha = tool == doc::InkTool::Pen ? 1.0F : tool == doc::InkTool::Pencil ? 0.85F : 0.5F;
    // Read before the insertion, so the new stroke gets a number above those already in the body.
    freeform.order = next_ink_order(session.document);
    InlineObject::Shape shape;
    shape.kind = doc::ShapeKind::Freeform;
    shape.w = w;
    shape.h = h;
    shape.stroke = color;
    shape.stroke_width = width;
    // Highlighter ink goes behind the text so that the words stay on top of the colour.
    shape.placement.wrap =
        tool == doc::InkTool::Highlighter ? doc::WrapKind::BehindText : doc::WrapKind::InFrontOfText;
    shape.freeform = std::move(freeform);

    // The first drawn point, not the corner of the box, picks the paragraph: a stroke belongs
    // where the pen came down.
    const doc::Pos pos = TRY(anchor_ink_shape(session, page, InlineObject(std::move(shape)), {left, top}, points[0]));
    json::Value recognised;
    // Conversion needs the stroke's position in the document, so it comes after the insertion.
    // Highlighter strokes are left as drawn. The answer's `rect` below is still the box of the
    // stroke, whatever shape it became.
    if (session.view.draw.inkToShape && tool != doc::InkTool::Highlighter) {
        if (const auto name = TRY(convert_ink_object(session, pos)))
            recognised = json::Value(std::string(*name));
    }
    return json::Value::object({{"pos", pos_value(pos)},
                                {"page", json::Value(static_cast<std::uint64_t>(page.index))},
                                {"rect", json::Value::array({finite_or_null(left), finite_or_null(top),
                                                             finite_or_null(w), finite_or_null(h)})},
                                {"shape", recognised}});
}

[[nodiscard]] Result<json::Value> draw_erase(Session& session, const json::Value& params)
{
    // Removes the whole stroke under the point, not a part of it. The lookup works on the current
    // layout, and the position it gives is used at once, before any edit could shift it.
    const InkPage page = TRY(read_ink_page(session, params));
    const float x = TRY(param_f32_required(params, "x"));
    const float y = TRY(param_f32_required(params, "y"));
    const auto found = ink_stroke_at(session, page.index, x, y);
    if (!found)
        return tl::make_unexpected(CommandError::failed("no ink stroke there"));
    TRY(delete_object_at(session, *found));
    return json::Value::object({{"erased", pos_value(*found)}});
}

// Three requests share this command: without points it picks the lasso tool, with `clear` it drops
// the selection, and with points it replaces the selection by what the loop holds. None of them
// edits the document.
[[nodiscard]] Result<json::Value> draw_lasso(Session& session, const json::Value& params)
{
    DrawTools& tools = session.view.draw;
    if (!params.is_object() || !params.get("points")) {
        if (params.is_object() && param_bool(params, "clear") == true) {
            tools.lasso.reset();
            return json::Value::object({{"selected", json::Value::array()}, {"count", json::Value(0)}});
        }
        tools.mode = "lasso";
        return ink_state_json(session);
    }
    // `clear` wins even when points are given, and the page and points are then not looked at.
    if (param_bool(params, "clear") == true) {
        tools.lasso.reset();
        return json::Value::object({{"selected", json::Value::array()}, {"count", json::Value(0)}});
    }
    const InkPage page = TRY(read_ink_page(session, params));
    const auto [max_x, max_y] = page_point_limits(page.layout->pages[page.index]);
    std::vector<InkPoint> loop = TRY(read_page_points(params, max_x, max_y));
    if (loop.size() > kMaxLassoPoints) {
        // Rounds the step up so that the result fits the cap: 1300 points give step 3 and 434
        // points kept, where rounding down to 2 would keep 650.
        const std::size_t step = (loop.size() + kMaxLassoPoints - 1) / kMaxLassoPoints;
        std::vector<InkPoint> thinned;
        for (std::size_t i = 0; i < loop.size(); i += step)
            thinned.push_back(loop[i]);
        loop = std::move(thinned);
    }
    if (loop.size() < 3)
        return tl::make_unexpected(CommandError::bad_params("a lasso loop needs at least three points"));

    // Filled in the order of the page's items, which is not document order; draw_lasso_delete
    // therefore sorts before it edits.
    std::vector<doc::Pos> chosen;
    for (const layout::PageItem& item : page.layout->pages[page.index].body) {
        const auto* frame = item.get_if<layout::ObjectFrame>();
        if (!frame)
            continue;
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, frame->story, frame->path);
        const InlineObject* object = paragraph ? doc::object_at(*paragraph, frame->offset) : nullptr;
        if (!object)
            continue;
        const std::array<float, 4> rect{frame->rect.x, frame->rect.y, frame->rect.w, frame->rect.h};
        bool take = false;
        if (is_ink_stroke(*object)) {
            // Hidden ink can't be caught by the loop, while other drawing objects are still tested
            // below.
            if (session.view.hideInk)
                continue;
            const auto& shape = std::get<InlineObject::Shape>(object->value);
            const std::vector<InkPoint> pts = freeform_points_in_box(*shape.freeform, rect);
            // Spreads at most 64 samples over the stroke: 200 points give step 4 and 50 samples.
            const std::size_t step = std::max<std::size_t>((pts.size() + kLassoSamples - 1) / kLassoSamples, 1);
            std::size_t sampled = 0;
            std::size_t inside = 0;
            for (std::size_t i = 0; i < pts.size(); i += step) {
                ++sampled;
                // The loop is drawn over the page as shown, so the samples need the object's turn
                // and flips before they are compared with it.
                const InkPoint p = place_point(pts[i], rect_centre(rect), frame->transform.deg,
                                               frame->transform.flip_h, frame->transform.flip_v);
                inside += point_in_polygon(p, loop) ? 1 : 0;
            }
            // Takes the stroke when at least 60% of the samples are inside, in whole numbers: of
            // 50 samples, 30 are enough. Without the first test a stroke with no points would pass
            // as 0 >= 0.
            take = sampled > 0 && inside * 10 >= sampled * 6;
        } else if (is_drawing_object(*object)) {
            // Objects that aren't ink are judged by their centre alone. A turn or flip about the
            // centre leaves it in place, so no transform is needed.
            take = point_in_polygon(rect_centre(rect), loop);
        }
        const doc::Pos pos{frame->story, frame->path, frame->offset};
        if (take && std::find(chosen.begin(), chosen.end(), pos) == chosen.end())
            chosen.push_back(pos);
    }
    json::Value selected = json::Value::array();
    for (const doc::Pos& pos : chosen)
        selected.push(pos_value(pos));
    // Counted before the list is moved into the session below.
    const std::size_t count = chosen.size();
    // A loop that catches nothing also drops the earlier selection.
    if (chosen.empty()) {
        tools.lasso.reset();
    } else {
        tools.lasso = std::move(chosen);
        tools.lasso_page = page.index;
        // Ties the positions to the present document; lasso_live compares this number before they
        // are used again.
        tools.lasso_revision = session.revision;
    }
    return json::Value::object({{"page", json::Value(static_cast<std::uint64_t>(page.index))},
                                {"count", json::Value(static_cast<std::uint64_t>(count))},
                                {"selected", selected}});
}

// Hands out a copy, so a command can walk the positions while it resets or renews the selection in
// the session.
[[nodiscard]] Result<std::vector<doc::Pos>> live_lasso(const Session& session)
{
    if (!lasso_live(session) || session.view.draw.lasso->empty())
        return tl::make_unexpected(CommandError::failed("nothing is selected with the lasso"));
    return *session.view.draw.lasso;
}

// Shifts the stored offsets and leaves the text alone, so the positions in the list stay valid
// from one object to the next.
[[nodiscard]] Result<json::Value> draw_lasso_move(Session& session, const json::Value& params)
{
    const std::vector<doc::Pos> chosen = TRY(live_lasso(session));
    const float dx = std::clamp(TRY(param_f32_required(params, "dx")), -kMaxMove, kMaxMove);
    const float dy = std::clamp(TRY(param_f32_required(params, "dy")), -kMaxMove, kMaxMove);
    std::size_t moved = 0;
    for (const doc::Pos& pos : chosen) {
        auto paragraph = doc::paragraph_mut_at(session.document, pos.story, pos.path);
        if (!paragraph)
            return tl::make_unexpected(command_error_from_doc(std::move(paragraph.error())));
        const InlineObject* object = doc::object_at(**paragraph, pos.off);
        const doc::Float* placement = object && is_drawing_object(*object) ? placement_of(*object) : nullptr;
        // An object placed inline flows with the text and has no offset to shift; it is passed
        // over and not counted.
        if (!placement || placement->wrap == doc::WrapKind::Inline)
            continue;
        TRY(update_object_at(session, pos, [&](InlineObject& changed) {
            doc::Float& place = *placement_of(changed);
            // An axis that is placed by alignment keeps it, so an object aligned horizontally
            // moves only up or down.
            if (!place.hAlign)
                place.x += dx;
            if (!place.vAlign)
                place.y += dy;
        }));
        ++moved;
    }
    if (moved == 0)
        return tl::make_unexpected(CommandError::failed("nothing selected can be moved"));
    keep_lasso_after_change(session);
    return json::Value::object({{"moved", json::Value(static_cast<std::uint64_t>(moved))}});
}

// Body first, then parts by id; paths element by element, a prefix first; then offsets.
bool pos_order(const doc::Pos& a, const doc::Pos& b)
{
    // The body's id is replaced by 0, so two references to the body compare equal whatever id they
    // carry.
    const auto story_key = [](const doc::StoryRef& s) {
        return std::pair<int, std::uint32_t>{s.kind == doc::StoryRef::Kind::Body ? 0 : 1,
                                             s.kind == doc::StoryRef::Kind::Body ? 0 : s.id};
    };
    if (story_key(a.story) != story_key(b.story))
        return story_key(a.story) < story_key(b.story);
    if (a.path != b.path)
        return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end());
    return a.off < b.off;
}

// Deletes from the end of the document towards its start, so that a removal shifts only offsets
// already dealt with. With objects at 4 and 10 in one paragraph, removing 10 first leaves 4 valid;
// the other way round, 10 would have become 7.
[[nodiscard]] Result<json::Value> draw_lasso_delete(Session& session, const json::Value&)
{
    std::vector<doc::Pos> chosen = TRY(live_lasso(session));
    std::sort(chosen.begin(), chosen.end(), pos_order);
    // Unique drops only neighbouring duplicates, so it relies on the sort. A repeated position
    // would otherwise delete whatever moved into the freed place.
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    std::size_t deleted = 0;
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, it->story, it->path);
        if (!paragraph || !doc::object_at(*paragraph, it->off))
            continue;
        // Earlier rounds may already have shifted the text, so the stored positions are dropped on
        // failure too.
        if (auto removed = delete_object_at(session, *it); !removed) {
            session.view.draw.lasso.reset();
            return tl::make_unexpected(removed.error());
        }
        ++deleted;
    }
    session.view.draw.lasso.reset();
    if (deleted == 0)
        return tl::make_unexpected(CommandError::failed("nothing selected to delete"));
    return json::Value::object({{"deleted", json::Value(static_cast<std::uint64_t>(deleted))}});
}

// The colour is parsed before the loop, so a bad text changes nothing. Recolouring leaves the
// positions as they were, which lets the selection survive.
[[nodiscard]] Result<json::Value> draw_lasso_color(Session& session, const json::Value& params)
{
    const std::vector<doc::Pos> chosen = TRY(live_lasso(session));
    const std::string_view text = TRY(param_str_required(params, "color"));
    const auto color = doc::parse_color(text);
    if (!color)
        return tl::make_unexpected(CommandError::bad_params("`color` is RRGGBB"));
    std::size_t recolored = 0;
    for (const doc::Pos& pos : chosen) {
        auto paragraph = doc::paragraph_mut_at(session.document, pos.story, pos.path);
        if (!paragraph)
            return tl::make_unexpected(command_error_from_doc(std::move(paragraph.error())));
        const InlineObject* object = doc::object_at(**paragraph, pos.off);
        // The outline colour belongs to shapes, so other objects caught by the loop are passed
        // over and left out of the count.
        if (!object || !std::get_if<InlineObject::Shape>(&object->value))
            continue;
        TRY(update_object_at(session, pos,
                             [&](InlineObject& changed) { std::get<InlineObject::Shape>(changed.value).stroke = *color; }));
        ++recolored;
    }
    if (recolored == 0)
        return tl::make_unexpected(CommandError::failed("nothing selected has an outline to recolour"));
    keep_lasso_after_change(session);
    return json::Value::object({{"recolored", json::Value(static_cast<std::uint64_t>(recolored))},
                                {"color", json::Value(doc::rgb_to_hex(*color))}});
}

// Shared by the stroke and erase commands. The lasso declares its own `page`, because there it is
// needed only along with points.
constexpr ParamSpec kPageParam{.name = "page", .type = ParamType::Count, .required = true, .hint = "0-based"};
constexpr ParamSpec kLassoParams[] = {
    {.name = "page", .type = ParamType::Count, .description = "0-based; with points"},
    {.name = "points", .type = ParamType::Array, .description = "the loop: [[x, y], …] in page points; left out, the lasso tool"},
    {.name = "clear", .type = ParamType::Boolean, .fallback = "false", .description = "drop the ink selection"},
};
// The declared range uses the same constant as the clamp in draw_lasso_move, so the two can't
// drift apart.
constexpr ParamSpec kLassoMoveParams[] = {
    {.name = "dx", .type = ParamType::Number, .required = true, .min = -kMaxMove, .max = kMaxMove, .description = "points"},
    {.name = "dy", .type = ParamType::Number, .required = true, .min = -kMaxMove, .max = kMaxMove, .description = "points"},
};
constexpr ParamSpec kLassoColorParams[] = {
    {.name = "color", .type = ParamType::String, .required = true, .description = "RRGGBB; other texts are refused"}};
// These have to stay the names that ink_tool_name gives, since parse_ink_tool accepts no others.
constexpr std::string_view kStrokeTools[] = {"pen", "pencil", "highlighter"};
constexpr ParamSpec kStrokeParams[] = {
    kPageParam,
    {.name = "points", .type = ParamType::Array, .required = true, .hint = "[[x, y], …]", .description = "page points, at most 5000"},
    {.name = "tool", .type = ParamType::String, .choices = kStrokeTools, .description = "other texts are refused"},
    {.name = "color", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "width", .type = ParamType::Number, .description = "points"},
};
constexpr ParamSpec kEraseParams[] = {
    kPageParam,
    {.name = "x", .type = ParamType::Number, .required = true, .description = "page points"},
    {.name = "y", .type = ParamType::Number, .required = true, .description = "page points"},
};

// The flag after the handler is false for draw.lasso, which changes only the session's tool and
// selection, and true for the three commands that edit the document.
constexpr std::array kLassoCommands = {
    CommandSpec{"draw.lasso", "Lasso Select", "Draw › Tools", "",
                R"({"page"?: n, "points"?: [[x, y], …], "clear"?: bool}  (no points: use the lasso; points: select the ink inside that loop; clear: drop the selection))",
                always_available, draw_lasso, false, carrying_connectors({}), declare_params(kLassoParams)},
    CommandSpec{"draw.lassoMove", "Move Selected Ink", "Draw › Tools", "", R"({"dx": pt, "dy": pt})",
                always_available, draw_lasso_move, true, carrying_connectors({}), declare_params(kLassoMoveParams)},
    CommandSpec{"draw.lassoDelete", "Delete Selected Ink", "Draw › Tools", "", "{}", always_available,
                draw_lasso_delete, true, carrying_connectors({}), kNoParams},
    CommandSpec{"draw.lassoColor", "Recolor Selected Ink", "Draw › Tools", "", R"({"color": "RRGGBB"})",
                always_available, draw_lasso_color, true, carrying_connectors({}), declare_params(kLassoColorParams)},
};

constexpr std::array kInkStrokeCommands = {
    CommandSpec{"draw.stroke", "Draw Ink", "Draw › Pens", "",
                R"({"page": n, "points": [[x, y], …] (page points, at most 5000), "tool"?: "pen|pencil|highlighter", "color"?: "RRGGBB", "width"?: pt})",
                always_available, draw_stroke, true, carrying_connectors({}), declare_params(kStrokeParams)},
    CommandSpec{"draw.erase", "Erase Ink", "Draw › Tools", "", R"({"page": n, "x": pt, "y": pt})",
                always_available, draw_erase, true, carrying_connectors({}), declare_params(kEraseParams)},
};

}

// Compares with ink_tool_name instead of a list of its own, so names written out can be read back.
// ASCII case is ignored: "PEN" is the pen.
std::optional<doc::InkTool> parse_ink_tool(std::string_view text)
{
    for (const doc::InkTool tool : {doc::InkTool::Pen, doc::InkTool::Pencil, doc::InkTool::Highlighter})
        if (base::equals_ignore_ascii_case(text, ink_tool_name(tool)))
            return tool;
    return std::nullopt;
}

std::string_view ink_tool_name(doc::InkTool tool)
{
    switch (tool) {
    case doc::InkTool::Pen: return "pen";
    case doc::InkTool::Pencil: return "pencil";
    case doc::InkTool::Highlighter: return "highlighter";
    }
    return "pen";
}

// Flattens the paths into one list, so the breaks between them are lost; that suits sampling, not
// drawing. Turn and flips are left to the caller. With a box 50 wide in a rectangle 100 wide at x
// = 10, a stored x of 5 comes out as 20.
std::vector<InkPoint> freeform_points_in_box(const doc::Freeform& freeform, const std::array<float, 4>& rect)
{
    const float sx = freeform.w > 0 ? rect[2] / freeform.w : 1;
    const float sy = freeform.h > 0 ? rect[3] / freeform.h : 1;
    std::vector<InkPoint> out;
    for (const doc::FreePath& path : freeform.paths)
        for (const auto& p : path.pts)
            out.push_back({p[0] * sx + rect[0], p[1] * sy + rect[1]});
    return out;
}

// Makes a one-path freeform whose numbers are finite and bounded, whatever comes in. A width or
// height that is negative or not finite becomes 0, which the reading functions here take as "don't
// scale this axis".
doc::Shared<doc::Freeform> freeform_from_path(std::vector<InkPoint> points, bool closed, float w, float h)
{
    doc::FreePath path;
    path.closed = closed;
    for (const InkPoint p : points) {
        // Counts the points kept, so points skipped for not being finite don't use up the limit.
        if (path.pts.size() >= kMaxStrokePoints)
            break;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]))
            continue;
        path.pts.push_back(
            {std::clamp(p[0], -kMaxCoordinate, kMaxCoordinate), std::clamp(p[1], -kMaxCoordinate, kMaxCoordinate)});
    }
    doc::Freeform freeform;
    freeform.w = std::isfinite(w) ? std::clamp(w, 0.0F, kMaxCoordinate) : 0;
    freeform.h = std::isfinite(h) ? std::clamp(h, 0.0F, kMaxCoordinate) : 0;
    freeform.paths.push_back(std::move(path));
    return doc::Shared<doc::Freeform>(std::move(freeform));
}

// Gives the strokes in the order of the page's items, which ink_stroke_at relies on. An index past
// the last page gives an empty list.
std::vector<InkStrokeRef> page_ink_strokes(const doc::Document& document, const layout::DocLayout& layout,
                                           std::size_t page)
{
    std::vector<InkStrokeRef> out;
    if (page >= layout.pages.size())
        return out;
    for (const layout::PageItem& item : layout.pages[page].body)
        if (const auto* frame = item.get_if<layout::ObjectFrame>())
            if (auto stroke = stroke_of_frame(document, *frame))
                out.push_back(std::move(*stroke));
    return out;
}

// Gathers the strokes page by page and then sorts them by their order number across pages, each
// paired with its page. Gives nothing while ink is hidden.
std::vector<std::pair<std::size_t, InkStrokeRef>> ink_strokes_in_drawing_order(Session& session)
{
    std::vector<std::pair<std::size_t, InkStrokeRef>> out;
    if (session.view.hideInk)
        return out;
    const layout::SharedDocLayout laid_out = session_layout(session);
    for (std::size_t page = 0; page < laid_out->pages.size(); ++page)
        for (InkStrokeRef& stroke : page_ink_strokes(session.document, *laid_out, page))
            out.emplace_back(page, std::move(stroke));
    // Strokes without a number come before numbered ones. Two of them compare as equal, as the
    // sort requires, and the stable sort then leaves them, like strokes with the same number, in
    // page order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const auto& oa = a.second.freeform->order;
        const auto& ob = b.second.freeform->order;
        if (!oa || !ob)
            return !oa && ob.has_value();
        return *oa < *ob;
    });
    return out;
}

// Gives one polyline per path, with scale, flips and turn applied. A closed path doesn't get its
// first point repeated at the end, and an empty path still gives an empty line.
std::vector<std::vector<InkPoint>> ink_stroke_polylines(const InkStrokeRef& stroke)
{
    std::vector<std::vector<InkPoint>> out;
    if (!stroke.freeform)
        return out;
    const doc::Freeform& freeform = *stroke.freeform;
    // The division can overflow for a tiny freeform box; such a scale falls back to 1.
    const auto finite_or_one = [](float v) { return std::isfinite(v) ? v : 1.0F; };
    const float sx = freeform.w > 0 ? finite_or_one(stroke.rect[2] / freeform.w) : 1;
    const float sy = freeform.h > 0 ? finite_or_one(stroke.rect[3] / freeform.h) : 1;
    const float r = std::isfinite(stroke.rot) ? normalise_angle(stroke.rot) : 0;
    const bool turned = r > 0 && r < 360;
    // Without a turn or flip the points are passed on as scaled, which spares the trigonometry and
    // its rounding.
    const bool moved = turned || stroke.flipH || stroke.flipV;
    const InkPoint centre = rect_centre(stroke.rect);
    for (std::size_t i = 0; i < std::min(freeform.paths.size(), kMaxPolylinePaths); ++i) {
        const auto& pts = freeform.paths[i].pts;
        std::vector<InkPoint> line;
        line.reserve(std::min(pts.size(), kMaxStrokePoints));
        for (std::size_t k = 0; k < std::min(pts.size(), kMaxStrokePoints); ++k) {
            const InkPoint p{pts[k][0] * sx + stroke.rect[0], pts[k][1] * sy + stroke.rect[1]};
            line.push_back(moved ? place_point(p, centre, r, stroke.flipH, stroke.flipV) : p);
        }
        out.push_back(std::move(line));
    }
    return out;
}

// Brings the tested point into the stroke's unturned box instead of turning each path point, then
// measures there. Hidden ink can't be hit.
std::optional<doc::Pos> ink_stroke_at(Session& session, std::size_t page, float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y) || session.view.hideInk)
        return std::nullopt;
    const layout::SharedDocLayout laid_out = session_layout(session);
    if (page >= laid_out->pages.size())
        return std::nullopt;
    const std::vector<InkStrokeRef> strokes = page_ink_strokes(session.document, *laid_out, page);
    // Walks from the last item back, so where strokes overlap the later one is found first.
    for (auto it = strokes.rbegin(); it != strokes.rend(); ++it) {
        // Half the outline's width plus 3 points of reach: a width of 2 gives 4, and the cap of 72
        // gives 39. A width that isn't finite counts as 1, hence 3.5.
        const float tolerance =
            std::isfinite(it->stroke_width) ? std::min(std::max(it->stroke_width, 0.0F), 72.0F) / 2 + 3 : 3.5F;
        const InkPoint c = rect_centre(it->rect);
        const float theta = normalise_angle(it->rot) * kRadiansPerDegree;
        const float sx = it->flipH ? -1.0F : 1.0F;
        const float sy = it->flipV ? -1.0F : 1.0F;
        // Undoes the turn first and the flips second, the reverse of how they are applied. With a
        // turn of 90 degrees about (0, 0) and no flip, the page point (0, 10) comes back as (10,
        // 0).
        const InkPoint local{
            c[0] + sx * (std::cos(theta) * (x - c[0]) + std::sin(theta) * (y - c[1])),
            c[1] + sy * (std::cos(theta) * (y - c[1]) - std::sin(theta) * (x - c[0])),
        };
        const auto d = freeform_distance(*it->freeform, it->rect, local);
        if (d && *d <= tolerance)
            return it->pos;
    }
    return std::nullopt;
}

// Joins the rectangles of the selected objects that are laid out on the lasso's page; gives none
// when the selection is stale, empty or nowhere on that page.
std::optional<std::pair<std::size_t, std::array<float, 4>>> lasso_selection_bounds(Session& session)
{
    if (!lasso_live(session) || session.view.draw.lasso->empty())
        return std::nullopt;
    const layout::SharedDocLayout laid_out = session_layout(session);
    const std::size_t page = session.view.draw.lasso_page;
    std::optional<std::array<float, 4>> box;  // left, top, right, bottom
    for (const doc::Pos& pos : *session.view.draw.lasso) {
        const auto placed = layout::find_object_placement(laid_out->pages, pos, page);
        if (!placed)
            continue;
        const std::array<float, 4> r{placed->rect.x, placed->rect.y, placed->rect.x + placed->rect.w,
                                     placed->rect.y + placed->rect.h};
        // Edges are joined here and turned into a size at the end. Rectangles {10, 10, 20, 20} and
        // {40, 5, 10, 10} join to edges 10, 5, 50, 30, returned as {10, 5, 40, 25}.
        if (!box)
            box = r;
        else
            box = std::array<float, 4>{std::min((*box)[0], r[0]), std::min((*box)[1], r[1]),
                                       std::max((*box)[2], r[2]), std::max((*box)[3], r[3])};
    }
    if (!box)
        return std::nullopt;
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0F; };
    return std::pair{page, std::array<float, 4>{finite((*box)[0]), finite((*box)[1]),
                                                finite(std::max((*box)[2] - (*box)[0], 0.0F)),
                                                finite(std::max((*box)[3] - (*box)[1], 0.0F))}};
}

// One above the highest number among the body's strokes, or 1 when none has a number. Gaps left by
// deleted strokes aren't filled.
std::uint32_t next_ink_order(const doc::Document& document)
{
    std::optional<std::uint32_t> highest;
    for (const doc::BlockPath& path : doc::story_paragraph_paths(document, kBody)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, kBody, path);
        if (!paragraph)
            continue;
        for (const InlineObject& object : paragraph->objects()) {
            const auto* shape = std::get_if<InlineObject::Shape>(&object.value);
            if (shape && shape->freeform && shape->freeform->ink && shape->freeform->order)
                highest = std::max(highest.value_or(0), *shape->freeform->order);
        }
    }
    if (!highest)
        return 1;
    // At the largest value the number repeats instead of wrapping to 0, which would sort the
    // newest stroke first.
    return *highest == std::numeric_limits<std::uint32_t>::max() ? *highest : *highest + 1;
}

// The positions are offsets into the text, so the selection counts only while the revision it was
// stamped with is the session's current one.
bool lasso_live(const Session& session)
{
    return session.view.draw.lasso && session.view.draw.lasso_revision == session.revision;
}

// Stamps the selection one revision ahead, so it is live again once the session's revision has
// gone up by exactly one. Call it only after a change that adds and removes no text, such as a
// move or a recolouring; otherwise the stale positions would pass as live.
void keep_lasso_after_change(Session& session) { session.view.draw.lasso_revision = session.revision + 1; }

// The spans refer to arrays with static storage, so they stay valid for the whole run.
std::span<const CommandSpec> lasso_commands() { return kLassoCommands; }
std::span<const CommandSpec> ink_stroke_commands() { return kInkStrokeCommands; }

}
