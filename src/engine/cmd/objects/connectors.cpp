/*
 * Keeps connector lines attached to the shapes they are glued to, and runs the command that glues,
 * drags or frees a connector's ends. A glued end is stored on the connector as a shape id plus a
 * site index, and its position is computed afresh from the shape's rectangle, rotation and flips.
 * The command resolves both ends against the current layout, stores the glue, moves the
 * connector's box, then has reroute_connectors bring glued ends onto their sites. Rerouting treats
 * connectors inside groups first, in the group's own coordinates, then floating ones from the laid
 * out pages. In both cases ends_of turns a box into two points and connector_box turns them back.
 */
#include "engine/cmd/objects/connectors.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/file/export.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/doc_layout.h"
#include "layout/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace calvera::engine {

namespace {

using Shape = doc::InlineObject::Shape;
using Group = doc::InlineObject::Group;

// Reach in points within which a dragged end glues to a site; a distance of exactly 12 still
// counts.
constexpr float kSnap = 12;
// Differences below this count as no move, so float noise from layout and trigonometry neither
// opens an edit nor reports a change.
constexpr float kSame = 0.01F;
constexpr float kMaxOffset = 4000;
constexpr float kMaxSize = 4000;
constexpr float kDiagonal = 0.14644661F;  // (1 - cos 45°) / 2: where an ellipse meets its diagonals

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

// Sites are fractions of the unrotated, unflipped box: (0, 0) is its top left, (1, 1) its bottom
// right. A stored glue holds an index into these tables, so reordering entries would shift ends
// that are already glued. Each closed shape runs anticlockwise, starting at the top. The tables
// are static because the returned span points into them.
std::span<const SitePoint> sites_of(doc::ShapeKind kind)
{
    using K = doc::ShapeKind;
    static constexpr std::array<SitePoint, 2> kEnds{{{0, 0}, {1, 1}}};
    static constexpr std::array<SitePoint, 8> kEllipse{{{0.5F, 0},
                                                        {kDiagonal, kDiagonal},
                                                        {0, 0.5F},
                                                        {kDiagonal, 1 - kDiagonal},
                                                        {0.5F, 1},
                                                        {1 - kDiagonal, 1 - kDiagonal},
                                                        {1, 0.5F},
                                                        {1 - kDiagonal, kDiagonal}}};
    static constexpr std::array<SitePoint, 6> kTriangle{
        {{0.5F, 0}, {0.25F, 0.5F}, {0, 1}, {0.5F, 1}, {1, 1}, {0.75F, 0.5F}}};
    static constexpr std::array<SitePoint, 6> kRightTriangle{
        {{0, 0}, {0, 0.5F}, {0, 1}, {0.5F, 1}, {1, 1}, {0.5F, 0.5F}}};
    static constexpr std::array<SitePoint, 4> kSides{{{0.5F, 0}, {0, 0.5F}, {0.5F, 1}, {1, 0.5F}}};
    switch (kind) {
    case K::Line:
    case K::StraightConnector:
    case K::ElbowConnector:
    case K::CurvedConnector: return kEnds;
    case K::Ellipse: return kEllipse;
    case K::Triangle: return kTriangle;
    case K::RightTriangle: return kRightTriangle;
    // Kinds without a table of their own get the midpoints of the box's four sides, whatever their
    // outline looks like.
    default: return kSides;
    }
}

// A connector's extent is kept without sign, so the flips alone record which way the line runs.
struct Box {
    float left = 0, top = 0, w = 0, h = 0;
    bool flip_h = false, flip_v = false;
};

struct Ends {
    SitePoint start;
    SitePoint end;
};

// Unflipped, the start is the top left corner and the end the bottom right; each flip swaps one
// coordinate between them. With left 10, top 20, w 100, h 50 and flip_h, the start is (110, 20)
// and the end (10, 70).
Ends ends_of(float left, float top, float w, float h, bool flip_h, bool flip_v)
{
    Ends out{{left, top}, {left + w, top + h}};
    if (flip_h)
        std::swap(out.start.x, out.end.x);
    if (flip_v)
        std::swap(out.start.y, out.end.y);
    return out;
}

// Inverse of ends_of: start (110, 20) and end (10, 70) give left 10, top 20, w 100, h 50 with
// flip_h set and flip_v clear. Equal coordinates give a zero extent and no flip. The points are
// taken by value, so replacing non-finite coordinates by zero leaves the caller's ends alone.
Box connector_box(SitePoint start, SitePoint end)
{
    for (float* v : {&start.x, &start.y, &end.x, &end.y})
        *v = finite_or_zero(*v);
    return Box{std::min(start.x, end.x), std::min(start.y, end.y), std::fabs(end.x - start.x),
               std::fabs(end.y - start.y), start.x > end.x, start.y > end.y};
}

// Returns the site index with its distance, so each caller decides whether a limit applies. On
// equal distances the lower index stays, because only a strictly smaller one replaces it. None
// when no site has a finite position.
std::optional<std::pair<std::uint32_t, float>> nearest_connection_site(const Shape& shape, const layout::Rect& rect,
                                                                       const layout::Spin& spin, SitePoint point)
{
    std::optional<std::pair<std::uint32_t, float>> best;
    const auto count = static_cast<std::uint32_t>(sites_of(shape.kind).size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto site =
            shape_connection_point(shape.kind, i, rect.x, rect.y, rect.w, rect.h, spin.deg, spin.flip_h, spin.flip_v);
        if (!site)
            continue;
        const float d = std::hypot(site->x - point.x, site->y - point.y);
        if (!best || d < best->second)
            best = std::pair(i, d);
    }
    return best;
}

const doc::InlineObject* object_at_pos(const doc::Document& document, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    return paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
}

// This and glue_target_at split shapes between them: one accepts connectors only, the other
// everything but connectors. That is what keeps a connector from being glued to another connector.
const Shape* connector_at(const doc::Document& document, const doc::Pos& pos)
{
    const auto* object = object_at_pos(document, pos);
    const auto* shape = object ? std::get_if<Shape>(&object->value) : nullptr;
    return shape && doc::is_connector(shape->kind) ? shape : nullptr;
}

const Shape* glue_target_at(const doc::Document& document, const doc::Pos& pos)
{
    const auto* object = object_at_pos(document, pos);
    const auto* shape = object ? std::get_if<Shape>(&object->value) : nullptr;
    return shape && !doc::is_connector(shape->kind) ? shape : nullptr;
}

// Puts the connector at `pos` into the box (page coordinates), measured against the placement's
// current top-left and origin; whether it changed.
bool apply_connector_box(Session& session, const doc::Pos& pos, const Box& box, layout::Point current,
                         layout::Point origin)
{
    auto paragraph = doc::paragraph_mut_at(session.document, pos.story, pos.path);
    if (!paragraph)
        return false;
    // The comparison below works on this read-only view, so the paragraph is opened for editing
    // only once a real difference is found.
    const doc::Paragraph& read = **paragraph;
    const auto* before = doc::object_at(read, pos.off);
    const auto* shape = before ? std::get_if<Shape>(&before->value) : nullptr;
    if (!shape)
        return false;
    // A remaining rotation counts as a difference even when the box matches, since the write below
    // always ends with rotation zero.
    const doc::Float& f = shape->placement;
    if (std::fabs(box.left - current.x) < kSame && std::fabs(box.top - current.y) < kSame &&
        std::fabs(box.w - shape->w) < kSame && std::fabs(box.h - shape->h) < kSame && box.flip_h == f.flipH &&
        box.flip_v == f.flipV && f.rot == 0)
        return false;
    doc::ParagraphEdit edit = (*paragraph)->edit();
    auto* object = doc::object_at_mut(edit, pos.off);
    auto* target = object ? std::get_if<Shape>(&object->value) : nullptr;
    if (!target)
        return false;
    doc::Float& p = target->placement;
    auto clamp_offset = [](float v) { return std::clamp(finite_or_zero(v), -kMaxOffset, kMaxOffset); };
    // An aligned placement has no offset to shift, so the alignment is dropped and an offset is
    // measured from the origin instead: with origin.x 72 and box.left 100, p.x becomes 28.
    if (p.hAlign) {
        p.hAlign.reset();
        p.hRel = doc::RelFrom::Column;
        p.x = clamp_offset(box.left - origin.x);
    } else {
        // Shifting by the distance moved keeps whatever reference the offset is measured from:
        // with p.x 30, a move from 100 to 110 on the page gives 40.
        p.x = clamp_offset(p.x + (box.left - current.x));
    }
    if (p.vAlign) {
        p.vAlign.reset();
        p.vRel = doc::RelFrom::Paragraph;
        p.y = clamp_offset(box.top - origin.y);
    } else {
        p.y = clamp_offset(p.y + (box.top - current.y));
    }
    // Zero is a valid size here, as a level line has no height; NaN and negative values also
    // become zero, and larger ones stop at kMaxSize.
    auto size = [](float v) { return std::isnan(v) || v < 0 ? 0.0F : std::min(v, kMaxSize); };
    target->w = size(box.w);
    target->h = size(box.h);
    // Box and flips already describe both ends completely, so a leftover rotation would swing the
    // line away from them.
    p.rot = 0;
    p.flipH = box.flip_h;
    p.flipV = box.flip_v;
    return true;
}

// Holds positions rather than pointers, so the lists remain usable while rerouting edits
// paragraphs; rerouting changes objects in place and doesn't add or remove them.
struct BodyShapes {
    std::map<std::uint32_t, doc::Pos> by_id;
    std::vector<doc::Pos> connectors;  // floating, at least one end glued
    std::vector<doc::Pos> groups;      // holding a glued connector member
};

BodyShapes body_shapes(const Session& session)
{
    BodyShapes out;
    for (const auto& ref : selection_pane_objects(session)) {
        if (const auto* shape = std::get_if<Shape>(&ref.object.value)) {
            // An id of 0 means none was given. Should two shapes share an id, emplace keeps the
            // first one listed.
            if (shape->extra.id != 0)
                out.by_id.emplace(shape->extra.id, ref.pos);
            if (doc::is_connector(shape->kind) && shape->placement.wrap != doc::WrapKind::Inline &&
                (shape->extra.start || shape->extra.end))
                out.connectors.push_back(ref.pos);
        } else if (const auto* group = std::get_if<Group>(&ref.object.value)) {
            const bool glued = std::any_of(group->children.begin(), group->children.end(), [](const doc::GroupChild& c) {
                const auto* member = std::get_if<Shape>(&c.obj.value);
                return member && doc::is_connector(member->kind) && (member->extra.start || member->extra.end);
            });
            if (glued)
                out.groups.push_back(ref.pos);
        }
    }
    return out;
}

// Inside one group: glued connector members follow the shape members they name.
bool reroute_group_connectors(Group& group)
{
    bool changed = false;
    // Looks only among this group's members, in the coordinates of child.x and child.y, and the
    // first member with the id wins. An end naming a shape outside the group, or a site the shape
    // doesn't have, yields nothing.
    auto site_of = [&](const doc::ConnEnd& end) -> std::optional<SitePoint> {
        for (const auto& child : group.children) {
            const auto* shape = std::get_if<Shape>(&child.obj.value);
            if (shape && shape->extra.id == end.id)
                return shape_connection_point(shape->kind, end.site, child.x, child.y, shape->w, shape->h,
                                              shape->placement.rot, shape->placement.flipH, shape->placement.flipV);
        }
        return std::nullopt;
    };
    for (auto& child : group.children) {
        auto* shape = std::get_if<Shape>(&child.obj.value);
        if (!shape || !doc::is_connector(shape->kind) || !(shape->extra.start || shape->extra.end))
            continue;
        // Both ends begin where they are now, so one that is free or whose site can't be found
        // stays put while the other follows its shape.
        Ends ends = ends_of(child.x, child.y, shape->w, shape->h, shape->placement.flipH, shape->placement.flipV);
        if (shape->extra.start)
            if (auto site = site_of(*shape->extra.start))
                ends.start = *site;
        if (shape->extra.end)
            if (auto site = site_of(*shape->extra.end))
                ends.end = *site;
        const Box box = connector_box(ends.start, ends.end);
        const doc::Float& f = shape->placement;
        if (std::fabs(box.left - child.x) < kSame && std::fabs(box.top - child.y) < kSame &&
            std::fabs(box.w - shape->w) < kSame && std::fabs(box.h - shape->h) < kSame && box.flip_h == f.flipH &&
            box.flip_v == f.flipV && f.rot == 0)
            continue;
        // Members are placed directly by child.x and child.y, so there is no alignment or anchor
        // to convert as in apply_connector_box.
        child.x = box.left;
        child.y = box.top;
        shape->w = box.w;
        shape->h = box.h;
        shape->placement.rot = 0;
        shape->placement.flipH = box.flip_h;
        shape->placement.flipV = box.flip_v;
        changed = true;
    }
    return changed;
}

// Uses the laid out rectangle and transform rather than the stored placement, so the point is in
// page coordinates like the connector's own ends.
std::optional<SitePoint> placed_site(const Shape& shape, const layout::ObjectPlacement& placement, std::uint32_t site)
{
    return shape_connection_point(shape.kind, site, placement.rect.x, placement.rect.y, placement.rect.w,
                                  placement.rect.h, placement.transform.deg, placement.transform.flip_h,
                                  placement.transform.flip_v);
}

CommandError end_error(std::string_view key, std::string_view text)
{
    return CommandError::bad_params("`" + std::string(key) + "`: " + std::string(text));
}

struct EndChange {
    std::optional<doc::ConnEnd> glue;  // none: free
    SitePoint point;
};

// Returning nothing means the command is available; a text is the reason it isn't.
AvailabilityReason need_connector_selected(const Session& session)
{
    const auto selected = selected_objects(session, 1);
    if (selected.empty())
        return "select a connector first";
    const auto* shape = std::get_if<Shape>(&selected.front().object.value);
    if (!shape || !doc::is_connector(shape->kind))
        return "select a connector first";
    return std::nullopt;
}

// Accepts numbers written as floating point too, dropping any fraction: 2.0 gives 2. Missing,
// negative and non-finite values give none.
std::optional<std::uint64_t> whole_number(const json::Value* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_u64())
        return *value->as_u64();
    const double v = *value->as_f64();
    // As a double this bound is 2^64, the first value that no longer fits; casting it or anything
    // larger would be undefined behaviour.
    if (!std::isfinite(v) || v < 0 || v >= 18446744073709551615.0)
        return std::nullopt;
    return static_cast<std::uint64_t>(v);
}

// {"path": [block, ...], "off": n} as a position in the body.
std::optional<doc::Pos> body_path_pos(const json::Value& value)
{
    // The path must have at least one index, each within 32 bits, and the offset must be an
    // unsigned integer; otherwise there is no position.
    const json::Value* path = param_member(value, "path");
    const json::Value* off = param_member(value, "off");
    const json::Array* items = path ? path->as_array() : nullptr;
    if (!items || items->empty() || !off || !off->is_u64())
        return std::nullopt;
    doc::Pos pos{doc::StoryRef::body(), {}, *off->as_u64()};
    for (const auto& item : *items) {
        const auto index = item.is_u64() ? item.as_u64() : std::nullopt;
        if (!index || *index > 0xFFFFFFFFULL)
            return std::nullopt;
        pos.path.push_back(static_cast<std::uint32_t>(*index));
    }
    return pos;
}

// Gives the shape at `pos` an id when it has none; the id it has.
[[nodiscard]] Result<std::uint32_t> shape_id(Session& session, const doc::Pos& pos)
{
    const Shape* shape = glue_target_at(session.document, pos);
    if (!shape)
        return tl::make_unexpected(CommandError::bad_params("connectors glue to shapes and text boxes"));
    // An existing id is kept, because other connectors may already name the shape by it.
    if (shape->extra.id != 0)
        return shape->extra.id;
    const std::uint32_t id = doc::next_shape_id(session.document);
    TRY(update_object_at(session, pos, [id](doc::InlineObject& object) {
        if (auto* target = std::get_if<Shape>(&object.value))
            target->extra.id = id;
    }));
    return id;
}

// Both ends are resolved first and the connector is written only after that, so an error in either
// leaves its glue and box as they were. The final reroute is what places glued ends exactly on
// their sites.
[[nodiscard]] Result<json::Value> shape_connect(Session& session, const json::Value& params)
{
    const auto selected = selected_objects(session, 1);
    if (selected.empty() || !connector_at(session.document, selected.front().pos))
        return tl::make_unexpected(CommandError::not_available("select a connector first"));
    const doc::Pos pos = selected.front().pos;
    const Shape& connector = *connector_at(session.document, pos);
    // body_shapes passes over inline connectors, so glue stored on one would not be followed.
    if (!pos.story.is_body() || connector.placement.wrap == doc::WrapKind::Inline)
        return tl::make_unexpected(
            CommandError::not_available("only floating connectors in the body text can be glued"));
    const auto laid = session_layout(session);
    const auto placed = laid ? layout::find_object_placement(laid->pages, pos, session.caret.page_hint) : std::nullopt;
    if (!placed)
        return tl::make_unexpected(CommandError::failed("the connector isn't laid out"));
    // The connector's box is in the coordinates of one page, so targets and dragged points must
    // lie on that page as well.
    const std::size_t page = placed->page;
    Ends ends = ends_of(placed->rect.x, placed->rect.y, placed->rect.w, placed->rect.h, connector.placement.flipH,
                        connector.placement.flipV);
    // Starting from the stored glue means an end left out of the parameters keeps what it has.
    std::optional<doc::ConnEnd> start_glue = connector.extra.start;
    std::optional<doc::ConnEnd> end_glue = connector.extra.end;

    // Resolves one end: a missing key changes nothing, null frees the end where it stands, an
    // object with a path glues it, and one with x drags it.
    auto handle = [&](std::string_view key, SitePoint& point, std::optional<doc::ConnEnd>& glue) -> Result<void> {
        // Here null is a value of its own: it frees the end.
        const json::Value* value = params.get(key);
        if (!value)
            return {};
        if (value->is_null()) {
            glue.reset();
            return {};
        }
        if (!value->is_object())
            return tl::make_unexpected(end_error(key, "a shape or a point"));
        if (param_member(*value, "path")) {
            // The plain body path is tried first; anything it can't read goes to the general
            // position format.
            auto target = body_path_pos(*value);
            if (!target)
                target = pos_from_json(*value);
            if (!target || !target->story.is_body())
                return tl::make_unexpected(end_error(key, "no shape there"));
            // The page is only a hint to the lookup, which may answer with another one, hence the
            // check that follows.
            const auto where = layout::find_object_placement(laid->pages, *target, page);
            if (!where || where->page != page)
                return tl::make_unexpected(end_error(key, "no shape there on this page"));
            const Shape* shape = glue_target_at(session.document, *target);
            if (!shape)
                return tl::make_unexpected(end_error(key, "connectors glue to shapes and text boxes"));
            std::uint32_t site = 0;
            // A requested site must exist on the shape and is checked by computing its position.
            // Without one, the site nearest to the end's present position is taken, at any
            // distance.
            if (const auto wanted = whole_number(param_member(*value, "site"))) {
                if (*wanted > 0xFFFFFFFFULL || !placed_site(*shape, *where, static_cast<std::uint32_t>(*wanted)))
                    return tl::make_unexpected(end_error(key, "no such connection site"));
                site = static_cast<std::uint32_t>(*wanted);
            } else if (const auto nearest = nearest_connection_site(*shape, where->rect, where->transform, point)) {
                site = nearest->first;
            }
            const std::uint32_t id = TRY(shape_id(session, *target));
            // The point isn't moved here; the reroute after the glue is stored carries the end to
            // its site.
            glue = doc::ConnEnd{id, site};
            return {};
        }
        const auto x = param_f32(*value, "x");
        if (!x || !std::isfinite(*x))
            return tl::make_unexpected(end_error(key, "a shape or a point"));
        const auto y = param_f32(*value, "y");
        if (const auto wanted = whole_number(param_member(*value, "page")); wanted && *wanted != page)
            return tl::make_unexpected(CommandError::bad_params("a connector's ends stay on its page"));
        // Without a usable y the end keeps its height: an end at (200, 80) given only x 150 goes
        // to (150, 80).
        const SitePoint to{*x, y && std::isfinite(*y) ? *y : point.y};
        // The nearest site within the snap distance of any other shape on the page, the earlier
        // one on ties.
        std::optional<std::pair<doc::Pos, std::pair<std::uint32_t, float>>> best;
        for (const auto& item : laid->pages[page].body) {
            const auto* frame = item.get_if<layout::ObjectFrame>();
            if (!frame || !frame->story.is_body())
                continue;
            const doc::Pos at{frame->story, frame->path, frame->offset};
            if (at == pos)
                continue;
            const Shape* shape = glue_target_at(session.document, at);
            if (!shape)
                continue;
            const auto nearest = nearest_connection_site(*shape, frame->rect, frame->transform, to);
            // With one shape's nearest site 9 points away and another's 5, the second wins; if the
            // closest is 12.5 away, the end stays free.
            if (nearest && nearest->second <= kSnap && (!best || nearest->second < best->second.second))
                best = std::pair(at, *nearest);
        }
        if (best) {
            // The id is assigned only to the winning shape, so shapes that were merely measured
            // are not edited.
            const std::uint32_t id = TRY(shape_id(session, best->first));
            glue = doc::ConnEnd{id, best->second.first};
        } else {
            glue.reset();
            point = to;
        }
        return {};
    };
    if (params.is_object()) {
        TRY(handle("start", ends.start, start_glue));
        TRY(handle("end", ends.end, end_glue));
    }
    // The glue has to be in the document before rerouting, which reads it from there.
    TRY(update_object_at(session, pos, [&](doc::InlineObject& object) {
        if (auto* shape = std::get_if<Shape>(&object.value)) {
            shape->extra.start = start_glue;
            shape->extra.end = end_glue;
        }
    }));
    // The result isn't needed, since the glue may have changed even when the box didn't; the
    // document is marked changed either way, before the reroute asks for a layout.
    apply_connector_box(session, pos, connector_box(ends.start, ends.end), {placed->rect.x, placed->rect.y},
                        placed->anchor);
    mark_document_changed(session);
    reroute_connectors(session);
    // Looked up again by position, as the edits above may have replaced the object.
    const auto* now = object_at_pos(session.document, pos);
    return now ? object_result(*now) : json::Value::object({{"object", json::Value()}});
}

// An end left out stays as it is; null frees it.
constexpr ParamSpec kConnectParams[] = {
    {.name = "start", .type = ParamType::Any,
     .description = "{path, off, site?}: glued to that shape; {x, y, page?}: dragged to that point in points; null: free"},
    {.name = "end", .type = ParamType::Any, .description = "as start, for the other end"},
};

constexpr std::array kConnectorCommands = {
    CommandSpec{"shape.connect", "Connect Shapes", "Shape Format › Insert Shapes", "",
                R"({"start"?: end, "end"?: end}  end: {"path": [..], "off": n, "site"?: n} (glue to that body shape's connection site; nearest one when omitted) | {"x": pt, "y": pt, "page"?: n} (drag the end there: it glues to a shape's site within 12 pt, else stays free there) | null (unglue))",
                need_connector_selected, shape_connect, true, carrying_connectors({}), declare_params(kConnectParams)},
};

}

// The site is taken relative to the box's centre, mirrored, then rotated; rotating first would
// give another point for a flipped, turned shape. As y grows downwards, positive degrees turn
// clockwise: for a box of 100 by 40 at (0, 0), the top midpoint (50, 0) turned by 90 lands at (70,
// 20). An index beyond the kind's sites gives none.
std::optional<SitePoint> shape_connection_point(doc::ShapeKind kind, std::uint32_t site, float left, float top,
                                                float w, float h, float rot, bool flip_h, bool flip_v)
{
    const auto sites = sites_of(kind);
    if (site >= sites.size())
        return std::nullopt;
    const float cx = left + w / 2;
    const float cy = top + h / 2;
    float dx = left + sites[site].x * w - cx;
    float dy = top + sites[site].y * h - cy;
    if (flip_h)
        dx = -dx;
    if (flip_v)
        dy = -dy;
    // A non-finite rotation counts as zero, whereas a non-finite box ends in no point at all
    // through the check below.
    const double radians = (std::isfinite(rot) ? rot : 0.0F) * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    SitePoint out{static_cast<float>(cx + dx * c - dy * s), static_cast<float>(cy + dx * s + dy * c)};
    if (!std::isfinite(out.x) || !std::isfinite(out.y))
        return std::nullopt;
    return out;
}

// Returns whether any connector moved. Groups come first because they need no layout.
bool reroute_connectors(Session& session)
{
    const BodyShapes shapes = body_shapes(session);
    bool changed = false;
    for (const auto& pos : shapes.groups) {
        auto paragraph = doc::paragraph_mut_at(session.document, pos.story, pos.path);
        if (!paragraph)
            continue;
        const auto* before = doc::object_at(**paragraph, pos.off);
        const auto* group = before ? std::get_if<Group>(&before->value) : nullptr;
        if (!group)
            continue;
        // Rerouting a copy shows whether anything moves before the paragraph is opened for
        // editing.
        Group copy = *group;
        if (!reroute_group_connectors(copy))
            continue;
        doc::ParagraphEdit edit = (*paragraph)->edit();
        if (auto* object = doc::object_at_mut(edit, pos.off))
            object->value = std::move(copy);
        changed = true;
    }
    // Without a glued floating connector, or a shape with an id to follow, the layout isn't
    // needed.
    if (shapes.connectors.empty() || shapes.by_id.empty())
        return changed;
    // Marked before asking for the layout, so that it takes the group edits just made into
    // account.
    if (changed)
        mark_document_changed(session);
    const auto laid = session_layout(session);
    if (!laid)
        return changed;
    // Moves are gathered first and applied afterwards, so every box is computed from the same
    // layout and unedited document. The placement's top left and anchor travel along because
    // apply_connector_box measures against them.
    struct Move {
        doc::Pos pos;
        Box box;
        layout::Point current;
        layout::Point origin;
    };
    std::vector<Move> moves;
    for (const auto& pos : shapes.connectors) {
        const Shape* connector = connector_at(session.document, pos);
        const auto placed = connector ? layout::find_object_placement(laid->pages, pos, session.caret.page_hint)
                                      : std::nullopt;
        if (!placed)
            continue;
        Ends ends = ends_of(placed->rect.x, placed->rect.y, placed->rect.w, placed->rect.h,
                            connector->placement.flipH, connector->placement.flipV);
        // The end stays where it is when its shape is gone, isn't laid out on the connector's
        // page, or lacks that site. The stored glue is left alone, so a later reroute can pick the
        // shape up again.
        auto follow = [&](const std::optional<doc::ConnEnd>& glue, SitePoint& point) {
            if (!glue)
                return;
            const auto found = shapes.by_id.find(glue->id);
            if (found == shapes.by_id.end())
                return;
            const Shape* shape = glue_target_at(session.document, found->second);
            const auto where = shape ? layout::find_object_placement(laid->pages, found->second, placed->page)
                                     : std::nullopt;
            if (!where || where->page != placed->page)
                return;
            if (const auto site = placed_site(*shape, *where, glue->site))
                point = *site;
        };
        follow(connector->extra.start, ends.start);
        follow(connector->extra.end, ends.end);
        moves.push_back({pos, connector_box(ends.start, ends.end), {placed->rect.x, placed->rect.y}, placed->anchor});
    }
    // The call stands left of the ||, so it runs for each move; the other way round, the first
    // change would skip the remaining connectors.
    for (const auto& move : moves)
        changed = apply_connector_box(session, move.pos, move.box, move.current, move.origin) || changed;
    return changed;
}

std::span<const CommandSpec> connector_commands() { return kConnectorCommands; }

}
