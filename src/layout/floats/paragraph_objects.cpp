/*
 * Turns a paragraph's floating drawings into placed boxes, areas closed to the text, and page
 * items. The work runs in two passes over the same object list: place_paragraph_objects settles
 * each rectangle and appends its exclusion, then emit_paragraph_objects finds that rectangle again
 * by object index and builds the items, split into those behind and those in front of the text.
 * Both passes skip objects by the same tests, so a change to one filter belongs in the other too.
 * Groups are resolved by scaling children into the group's box and carrying the group's turn and
 * centre down to them.
 */
#include "layout/floats/paragraph_objects.h"

#include "base/overloaded.h"
#include "layout/floats/float_placement.h"
#include "layout/floats/picture_contour.h"
#include "layout/floats/text_box.h"
#include "layout/layout_context.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace calvera::layout {

namespace {

using IO = doc::InlineObject;

// Three bytes long, which is the step object_offsets takes past each match.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
// A group draws at most this many children; nested groups are not drawn.
constexpr std::size_t kMaxGroupChildren = 1000;
constexpr double kRadiansPerDegree = 0.017453292;

// Applied before std::clamp in this file, because clamp hands a NaN straight through: both of its
// comparisons are false.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

// Each round moves a float below at least one earlier float, so a page of n such floats settles in
// n rounds; the bound only stops a page crowded past sense from costing more.
constexpr int kMaxOverlapRounds = 256;

// The comparisons are strict, so boxes that only share an edge do not meet. clear_of depends on
// this: a float moved to exactly the bottom of another counts as clear of it, where "<=" would
// make it meet that box again.
bool areas_meet(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A float that may not overlap goes straight down, keeping its x, to just below the lowest of the
// earlier such floats it meets, until it meets none of them.
Rect clear_of(Rect rect, std::span<const Rect> kept_apart)
{
    // One move can run into a box that was clear before, so all boxes are tested again after each
    // move. A float at y 0, 50 high, against boxes spanning 0 to 40 and 60 to 100 first moves to
    // 40, now reaches 90 and meets the second, moves to 100, and the third round finds nothing.
    for (int round = 0; round < kMaxOverlapRounds; ++round) {
        std::optional<float> below;
        for (const Rect& other : kept_apart)
            if (areas_meet(rect, other))
                below = std::max(below.value_or(other.y + other.h), other.y + other.h);
        if (!below || !(*below > rect.y))
            break;
        rect.y = *below;
    }
    return rect;
}

// Null marks the kinds that can't float, and the callers test for it. The pointer leads into the
// object itself, so it lasts no longer than the object does.
const doc::Float* placement_of(const doc::InlineObject& object)
{
    return std::visit(base::overloaded{
                          [](const IO::Image& o) -> const doc::Float* { return &o.placement; },
                          [](const IO::Graphic& o) -> const doc::Float* { return &o.placement; },
                          [](const IO::Shape& o) -> const doc::Float* { return &o.placement; },
                          [](const IO::Group& o) -> const doc::Float* { return &o.placement; },
                          [](const auto&) -> const doc::Float* { return nullptr; },
                      },
                      object.value);
}

// Lists the same kinds as placement_of, so a caller that has already seen a placement never gets
// the 0 x 0 of the last case.
std::pair<float, float> size_of(const doc::InlineObject& object)
{
    return std::visit(base::overloaded{
                          [](const IO::Image& o) { return std::pair{o.w, o.h}; },
                          [](const IO::Graphic& o) { return std::pair{o.w, o.h}; },
                          [](const IO::Shape& o) { return std::pair{o.w, o.h}; },
                          [](const IO::Group& o) { return std::pair{o.w, o.h}; },
                          [](const auto&) { return std::pair{0.0F, 0.0F}; },
                      },
                      object.value);
}

// The byte offsets of the object characters, the n-th for the n-th object.
std::vector<std::uint64_t> object_offsets(const doc::Paragraph& paragraph)
{
    std::vector<std::uint64_t> out;
    out.reserve(paragraph.objects().size());
    const std::string& text = paragraph.text();
    // Pairing is purely by order of appearance. The text may hold fewer object characters than
    // there are objects, so callers compare their index with the size of the result before reading
    // it.
    for (std::size_t at = text.find(kObjectChar); at != std::string::npos; at = text.find(kObjectChar, at + 3))
        out.push_back(at);
    return out;
}

// Flips and turn come from the placement alone; kinds without one get a Spin with its default
// values.
Spin own_spin(const doc::InlineObject& object)
{
    const doc::Float* f = placement_of(object);
    if (!f)
        return {};
    return Spin{normalised_degrees(f->rot), f->flipH, f->flipV};
}

// The object's turn composed with its group's: within a group mirrored once, the child's own turn
// runs the other way.
Spin compose(const Spin& parent, const Spin& own)
{
    // Mirroring on one axis reverses the sense of a turn, while mirroring on both equals a half
    // turn and leaves it alone. A child turned by 10 in a group turned by 30 ends at 40, but at 20
    // if the group is flipped on one axis only. Equal flips of parent and child cancel out, hence
    // the comparison with != below.
    const bool one_flip = parent.flip_h != parent.flip_v;
    Spin out;
    out.deg = normalised_degrees(parent.deg + (one_flip ? -own.deg : own.deg));
    out.flip_h = parent.flip_h != own.flip_h;
    out.flip_v = parent.flip_v != own.flip_v;
    return out;
}

// Moves only the centre of the box; width and height stay as they are, and the turn itself travels
// separately in the item's transform. With the pivot at (100, 100) and a turn of 90, a 20 x 20 box
// centred on (130, 100) goes to centre (100, 130).
Rect map_about(const Rect& rect, const Spin& parent, Point pivot)
{
    double dx = rect.x + rect.w / 2.0 - pivot.x;
    double dy = rect.y + rect.h / 2.0 - pivot.y;
    // The mirroring comes before the rotation, and compose assumes that order. Swapping them would
    // send children of a group that is both flipped and turned to the wrong side.
    if (parent.flip_h)
        dx = -dx;
    if (parent.flip_v)
        dy = -dy;
    const double a = normalised_degrees(parent.deg) * kRadiansPerDegree;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double cx = pivot.x + dx * c - dy * s;
    const double cy = pivot.y + dx * s + dy * c;
    Rect out{static_cast<float>(cx - rect.w / 2.0), static_cast<float>(cy - rect.h / 2.0), rect.w, rect.h};
    return sanitized_rect(out);
}

// How much a group's own child coordinates shrink or grow to fit its placed side: a box 200 wide
// with an extent of 400 gives 0.5.
float child_scale(float size, float extent)
{
    if (!std::isfinite(size))
        size = 0;
    const float s = size / extent;
    // The quotient is taken before the extent is checked, so a zero extent yields infinity or NaN
    // and is caught here. The fallback of 1 leaves the children in their own units.
    return extent > 0 && std::isfinite(extent) && std::isfinite(s) ? s : 1.0F;
}

// One text box ready for layout. The rect is upright, in the coordinates of the flow; the turn is
// applied only after the text has been laid out in it.
struct TextBoxRect {
    std::uint32_t story = 0;
    Rect rect;
    Spin turn;  // of the shape showing it, about the rect's centre
};

// The text boxes an object shows: a shape's own at its box, a group's members' at their boxes
// turned about the group's centre as the members are drawn.
std::vector<TextBoxRect> text_box_rects(const doc::InlineObject& object, const Rect& rect)
{
    std::vector<TextBoxRect> out;
    if (const auto* shape = std::get_if<IO::Shape>(&object.value)) {
        if (shape->story)
            out.push_back({*shape->story, rect, own_spin(object)});
        return out;
    }
    const auto* group = std::get_if<IO::Group>(&object.value);
    if (!group)
        return out;
    // From here on the scales, centre, child limit and child rectangles repeat what
    // object_page_items does for a group. The two must stay in step, or text would drift away from
    // the shape that is drawn for it.
    const Rect box = sanitized_rect(rect);
    const float sx = child_scale(box.w, group->ch_w);
    const float sy = child_scale(box.h, group->ch_h);
    const Point centre{box.x + box.w / 2, box.y + box.h / 2};
    const Spin turn = own_spin(object);
    const std::size_t count = std::min(group->children.size(), kMaxGroupChildren);
    for (std::size_t k = 0; k < count; ++k) {
        const doc::GroupChild& child = group->children[k];
        // A nested group fails this test, so the text inside it is left out just as its drawing
        // is.
        const auto* member = std::get_if<IO::Shape>(&child.obj.value);
        if (!member || !member->story || member->placement.hidden)
            continue;
        // Child offsets are relative to the group's corner and scaled with it: with the box at x
        // 100 and a scale of 0.5, a child at 40 that is 100 wide lands at 120 and is 50 wide.
        const Rect child_rect{box.x + sx * finite_or_zero(child.x), box.y + sy * finite_or_zero(child.y),
                              std::clamp(finite_or_zero(member->w * sx), 0.0F, kMaxFloatSide),
                              std::clamp(finite_or_zero(member->h * sy), 0.0F, kMaxFloatSide)};
        out.push_back({*member->story, map_about(child_rect, turn, centre), compose(turn, own_spin(child.obj))});
    }
    return out;
}

}

// Reads the object's own data only. Whether the text around its anchor is hidden depends on a
// layout, so both passes ask object_text_hidden as well.
bool is_shown_float(const doc::InlineObject& object)
{
    const doc::Float* f = placement_of(object);
    return f && f->wrap != doc::WrapKind::Inline && !f->hidden;
}

namespace {

// The outline of a picture's opaque part, for tight and through wrapping without a polygon.
SharedContour alpha_contour(LayoutState& state, const doc::InlineObject& object, const doc::Float& placement)
{
    // A null result here or below means no outline, and float_exclusion then gets an empty
    // polygon.
    if (placement.wrap != doc::WrapKind::Tight && placement.wrap != doc::WrapKind::Through)
        return nullptr;
    const auto* image = std::get_if<IO::Image>(&object.value);
    if (!image || !state.context || !state.document || !state.context->picture_contours.alpha)
        return nullptr;
    const auto& media = *state.document->media;
    const auto found = media.find(image->media);
    if (found == media.end())
        return nullptr;
    return picture_contour(state.context->picture_contours, image->media, found->second, image->crop);
}

}

bool flow_takes_float(const FloatFlow& flow, const doc::Float& placement)
{
    // The two cell cases are exact opposites, so a float is taken by one of those flows and not by
    // both. Making them overlap would draw it twice.
    switch (flow.taken) {
    case FloatsTaken::All: return true;
    case FloatsTaken::LaidInCell: return placement.layoutInCell;
    case FloatsTaken::OutOfCell: return !placement.layoutInCell;
    }
    return true;
}

// Lets both passes return before they scan the text for object characters. Hidden floats count
// here and are filtered out later in the loops.
bool has_floating_objects(const doc::Paragraph& paragraph)
{
    return std::any_of(paragraph.objects().begin(), paragraph.objects().end(), [](const doc::InlineObject& object) {
        const doc::Float* f = placement_of(object);
        return f && f->wrap != doc::WrapKind::Inline;
    });
}

bool object_text_hidden(const ParaLayout& para, std::uint64_t offset)
{
    const auto& hidden = para.hidden;
    // The binary search finds the first range ending after the offset, which needs the hidden
    // ranges sorted and free of overlap. Ends are exclusive: with [5, 10) and [20, 25) hidden,
    // offset 9 is hidden, while 10 leads to the second range, starts before it and is shown.
    const auto it = std::upper_bound(hidden.begin(), hidden.end(), offset,
                                     [](std::uint64_t at, const TextRange& range) { return at < range.end; });
    return it != hidden.end() && it->start <= offset;
}

ObjectPositions place_paragraph_objects(LayoutState& state, const doc::Paragraph& paragraph, const ParaLayout& para,
                                        const FloatFlow& flow, std::vector<Exclusion>& exclusions,
                                        std::vector<Rect>& kept_apart)
{
    ObjectPositions positions;
    if (!has_floating_objects(paragraph))
        return positions;
    const auto offsets = object_offsets(paragraph);
    const auto& objects = paragraph.objects();
    // Object order decides who yields: an earlier float keeps its place and a later one moves
    // down.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const doc::InlineObject& object = objects[i];
        if (!is_shown_float(object))
            continue;
        // An object without a character in the text has no offset to test and is treated as not
        // hidden.
        if (i < offsets.size() && object_text_hidden(para, offsets[i]))
            continue;
        const doc::Float& placement = *placement_of(object);
        if (!flow_takes_float(flow, placement))
            continue;
        const auto [w, h] = size_of(object);
        Rect rect = place_float(flow.area, placement, flow.x0, flow.width, flow.y, w, h);
        // Only floats that refuse overlap are moved or recorded. One that allows it is not added
        // to the list, so later floats may still land on it.
        if (!placement.allowOverlap) {
            rect = clear_of(rect, kept_apart);
            kept_apart.push_back(rect);
        }
        // The index counts all of the paragraph's objects, not just the floating ones, because
        // emit_paragraph_objects searches by that same index.
        positions.push_back({static_cast<std::uint32_t>(i), rect});
        const auto polygon = wrap_contour(placement);
        std::span<const ContourPoint> outline;
        // Declared outside the branch because the span only borrows the points; the contour has to
        // stay alive until float_exclusion has read them.
        SharedContour alpha;
        if (polygon)
            outline = *polygon;
        else if ((alpha = alpha_contour(state, object, placement)))
            outline = *alpha;
        // Built from the rectangle after any move by clear_of, so the text avoids the place where
        // the float really ends up.
        if (auto exclusion = float_exclusion(rect, placement, outline))
            exclusions.push_back(std::move(*exclusion));
    }
    return positions;
}

std::vector<PageItem> object_page_items(const doc::InlineObject& object, const Rect& rect, const Spin& parent,
                                        Point pivot, doc::StoryRef story, std::span<const std::uint32_t> path,
                                        std::uint64_t offset)
{
    // The item's transform includes the object's own turn, but its box is moved by the parent's
    // alone: an object turning about its own centre does not shift that centre.
    const Spin transform = compose(parent, own_spin(object));
    const Rect box = map_about(rect, parent, pivot);
    const doc::BlockPath block_path(path.begin(), path.end());
    std::vector<PageItem> out;
    std::visit(base::overloaded{
                   [&](const IO::Image& o) {
                       PictureBox item;
                       item.media = o.media;
                       item.path = block_path;
                       item.story = story;
                       item.transform = transform;
                       item.rect = box;
                       item.crop = o.crop;
                       item.offset = offset;
                       out.emplace_back(std::move(item));
                   },
                   [&](const IO::Graphic& o) {
                       GraphicBox item;
                       item.path = block_path;
                       item.story = story;
                       item.transform = transform;
                       item.graphic = o.graphic;
                       item.rect = box;
                       item.offset = offset;
                       out.emplace_back(std::move(item));
                   },
                   [&](const IO::Shape& o) {
                       // Carries no text. A shape's story is laid out separately, from the boxes
                       // text_box_rects returns.
                       ShapeBox item;
                       item.kind = o.kind;
                       item.transform = transform;
                       item.rect = box;
                       item.fill = o.fill;
                       item.stroke = o.stroke;
                       item.stroke_width = o.stroke_width;
                       item.freeform = o.freeform;
                       item.effects = o.effects;
                       item.extra = o.extra;
                       out.emplace_back(std::move(item));
                   },
                   [&](const IO::Group& o) {
                       // If either side is not finite, both scales are computed from 0, so no
                       // infinite factor reaches the children.
                       const bool infinite = !std::isfinite(box.w) || !std::isfinite(box.h);
                       const float sx = child_scale(infinite ? 0.0F : box.w, o.ch_w);
                       const float sy = child_scale(infinite ? 0.0F : box.h, o.ch_h);
                       const Point centre{box.x + box.w / 2, box.y + box.h / 2};
                       std::vector<PageItem> children;
                       const std::size_t count = std::min(o.children.size(), kMaxGroupChildren);
                       for (std::size_t k = 0; k < count; ++k) {
                           const doc::GroupChild& child = o.children[k];
                           // Skipping nested groups also bounds the recursion below to a single
                           // level.
                           if (std::holds_alternative<IO::Group>(child.obj.value))
                               continue;
                           // Only the child's hidden flag counts; its wrap kind is not consulted,
                           // since the group floats as a whole.
                           if (const doc::Float* f = placement_of(child.obj); !f || f->hidden)
                               continue;
                           const auto [cw, ch] = size_of(child.obj);
                           const Rect child_rect{
                               box.x + sx * finite_or_zero(child.x), box.y + sy * finite_or_zero(child.y),
                               std::clamp(finite_or_zero(cw * sx), 0.0F, kMaxFloatSide),
                               std::clamp(finite_or_zero(ch * sy), 0.0F, kMaxFloatSide)};
                           // The composed transform and the centre of the mapped box become the
                           // child's parent and pivot, so children turn about the group's centre
                           // and not their own.
                           for (auto& item : object_page_items(child.obj, child_rect, transform, centre, story, path,
                                                               offset))
                               children.push_back(std::move(item));
                       }
                       // The background goes into the list before the children, so it is painted
                       // under them. The children are then kept together in one Group item, and
                       // the return stops them from being listed a second time.
                       if (o.canvas) {
                           ShapeBox background;
                           background.transform = transform;
                           background.rect = box;
                           background.fill = o.canvas->fill;
                           background.stroke = o.canvas->stroke;
                           out.emplace_back(std::move(background));
                           Group group;
                           group.children = std::move(children);
                           group.transform = transform;
                           group.rect = box;
                           out.emplace_back(std::move(group));
                           return;
                       }
                       // Without a canvas the children join the list as separate items, in their
                       // order in the group.
                       for (auto& item : children)
                           out.push_back(std::move(item));
                   },
                   [](const auto&) {},
               },
               object.value);
    return out;
}

ObjectItems emit_paragraph_objects(LayoutState& state, std::size_t depth, doc::StoryRef story,
                                   std::span<const std::uint32_t> path,
                                   const doc::Paragraph& paragraph, const ParaLayout& para, std::size_t first_line,
                                   const FloatFlow& flow, const ObjectPositions& positions)
{
    ObjectItems out;
    // All floats of a paragraph go with the piece that holds its first line, wherever their anchor.
    if (first_line != 0 || !has_floating_objects(paragraph))
        return out;
    const auto offsets = object_offsets(paragraph);
    const auto& objects = paragraph.objects();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const doc::InlineObject& object = objects[i];
        if (!is_shown_float(object))
            continue;
        const std::uint64_t offset = i < offsets.size() ? offsets[i] : 0;
        if (i < offsets.size() && object_text_hidden(para, offset))
            continue;
        const doc::Float& placement = *placement_of(object);
        if (!flow_takes_float(flow, placement))
            continue;
        Rect rect;
        // Looked up by index rather than by position in the list, as positions has no entry for
        // objects the first pass skipped.
        const auto found = std::find_if(positions.begin(), positions.end(),
                                        [&](const FloatPosition& p) { return p.object == i; });
        if (found != positions.end()) {
            rect = found->rect;
        } else {
            // This fallback neither moves the float clear of others nor adds an exclusion; both
            // happen only in place_paragraph_objects.
            const auto [w, h] = size_of(object);
            rect = place_float(flow.area, placement, flow.x0, flow.width, flow.y, w, h);
        }
        // The empty parent spin makes the pivot irrelevant: with no flip or turn, the offset from
        // the pivot is added back unchanged.
        auto drawing = object_page_items(object, rect, {}, {}, story, path, offset);
        auto& target = placement.wrap == doc::WrapKind::BehindText ? out.behind : out.front;
        for (auto& item : drawing)
            target.push_back(std::move(item));
        // Text goes into the same list right after its drawing, so it lies on top of the shape and
        // shares its place behind or in front of the body text.
        for (const auto& [story_id, box, turn] : text_box_rects(object, rect)) {
            auto text = layout_text_box(state, story_id, box, depth);
            // Text turns with its shape. Mirroring leaves it readable: a horizontal flip keeps the
            // text as it is, a vertical one stands it on its head.
            const float deg = normalised_degrees(turn.deg + (turn.flip_v ? 180.0F : 0.0F));
            // Unturned text needs no wrapper, and an empty result adds no empty group.
            if (deg == 0 || text.empty()) {
                for (auto& item : text)
                    target.push_back(std::move(item));
                continue;
            }
            // The text was laid out in the upright box, so the group turns it afterwards. Its
            // flips stay false because a vertical flip is already in the angle: 30 degrees with
            // such a flip gives 210.
            Group turned;
            turned.children = std::move(text);
            turned.transform = Spin{deg, false, false};
            turned.rect = box;
            target.emplace_back(std::move(turned));
        }

        // One frame per object, a group included. It holds the rectangle before turning, with the
        // object's spin beside it.
        ObjectFrame frame;
        frame.path.assign(path.begin(), path.end());
        frame.story = story;
        frame.offset = offset;
        if (const auto* shape = std::get_if<IO::Shape>(&object.value))
            frame.text_box = shape->story;
        frame.transform = own_spin(object);
        frame.rect = rect;
        frame.anchor = Point{flow.x0, flow.y};
        frame.wrap = placement.wrap;
        // Goes in front even when the drawing is behind the text, so out.front can have entries
        // for a paragraph that paints nothing there.
        out.front.emplace_back(std::move(frame));
    }
    return out;
}

// Everything from the insertion point onwards shifts by the number of items added, so a caller's
// stored indices past it are outdated afterwards.
void insert_behind_items(std::vector<PageItem>& items, std::size_t at, std::vector<PageItem> behind)
{
    if (behind.empty())
        return;
    at = std::min(at, items.size());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(behind.begin()),
                 std::make_move_iterator(behind.end()));
}

}
