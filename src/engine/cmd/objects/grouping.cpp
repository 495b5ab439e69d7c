/*
 * Joins the selected floating objects into one group object, and splits a group back into floating
 * objects. Both commands copy what they need out of the document before they delete the old
 * anchors, then insert the new objects and set the selection to them. group_member_frames is the
 * step they share: it works out where a group's children appear once the group's scaling, rotation
 * and mirroring are applied, both when a selected group is grouped again and when a group is
 * split. Positions are byte offsets in paragraphs, so the order of deletions and insertions
 * matters.
 */
#include "engine/cmd/objects/grouping.h"

#include "base/try.h"
#include "doc/edit/edit.h"
#include "doc/edit/range_edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/objects/arrange.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/objects/object_transforms.h"
#include "engine/cmd/routines.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "jsonform/instances.h"
#include "layout/doc_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace calvera::engine {

namespace {

// The distance in offsets from an object's position to the position just after it. It gives the
// end of the range that deletes an object and the focus of a selection that covers one.
constexpr std::uint64_t kAnchorBytes = 3;
// Upper limit for the sides of a new group and for the scaled sides of a group's members.
constexpr float kMaxSide = 4000;
// A member leaving a group is at least this big, a text box big enough to show a line of its text.
constexpr float kLeastMemberSide = 4;
constexpr float kLeastTextBoxSide = 18;

// Infinity becomes 0 as well as NaN, so a broken coordinate can't spread through the sums that
// place the members.
float finite_or_zero(float value) { return std::isfinite(value) ? value : 0; }

CommandError refuse(std::string_view text) { return CommandError::not_available(std::string(text)); }

// Gives a pointer into the document, so what it points to must be copied before an edit to that
// paragraph.
const doc::InlineObject* object_there(const doc::Document& document, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    return paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
}

// The body counts too: this is the test for stories whose objects can be grouped, or ungrouped
// from in line with the text. A part that can't be found gives false.
bool in_header_or_footer(const doc::Document& document, doc::StoryRef story)
{
    if (story.is_body())
        return true;
    const doc::Part* part = document.parts->get(story.id);
    return part && (part->kind == doc::PartKind::Header || part->kind == doc::PartKind::Footer);
}

// A child keeps only its alternative text, rotation and mirroring of a placement.
doc::Float child_placement(const doc::Float& from, const MemberFrame& frame)
{
    doc::Float placement;
    placement.alt = from.alt;
    placement.rot = frame.rot;
    placement.flipH = frame.flipH;
    placement.flipV = frame.flipV;
    return placement;
}

// An empty reason means that the command is available. arrange_group repeats the count, so it
// doesn't depend on this having been asked first.
AvailabilityReason need_two_objects_selected(const Session& session)
{
    if (selected_object_positions(session).size() < 2)
        return "select two or more pictures or shapes first (Shift+click)";
    return std::nullopt;
}

AvailabilityReason need_group_selected(const Session& session)
{
    const auto selected = first_selected_object(session);
    const auto* group = selected ? std::get_if<doc::InlineObject::Group>(&selected->object.value) : nullptr;
    if (!group)
        return "select a group first";
    if (group->canvas)
        return "a drawing canvas can't be ungrouped";
    return std::nullopt;
}

// Uses the caret's page as a hint for the search. A session without a layout and an object missing
// from the layout end in the same failure.
[[nodiscard]] Result<layout::ObjectPlacement> placement_on_any_page(Session& session, const doc::Pos& pos)
{
    const layout::SharedDocLayout laid_out = session_layout(session);
    if (laid_out)
        if (auto found = layout::find_object_placement(laid_out->pages, pos, session.caret.page_hint))
            return *found;
    return tl::make_unexpected(CommandError::failed("the object isn't laid out"));
}

[[nodiscard]] Result<json::Value> arrange_group(Session& session, const json::Value&)
{
    std::vector<doc::Pos> positions = selected_object_positions(session);
    if (positions.size() < 2)
        return tl::make_unexpected(refuse("select two or more pictures or shapes first"));
    // Document order matters three times below: the first position is where the group is inserted,
    // the first member lends the group its placement, and the deletions walk the list backwards.
    std::stable_sort(positions.begin(), positions.end(), pos_before);
    for (const doc::Pos& pos : positions)
        if (!(pos.story == positions.front().story))
            return tl::make_unexpected(refuse("objects in different stories (body, header, footer) can't be grouped"));

    // The object is a copy because the original is deleted from the document before the group is
    // inserted. The rectangle comes from the layout, so members anchored in different paragraphs
    // can be compared in the same page coordinates.
    struct Member {
        doc::InlineObject object;
        layout::ObjectPlacement placed;
    };
    std::vector<Member> members;
    for (const doc::Pos& pos : positions) {
        // A path of four or more steps lies deeper than the paragraphs accepted here, such as one
        // in a table cell.
        if (pos.path.size() >= 4 || !in_header_or_footer(session.document, pos.story))
            return tl::make_unexpected(
                refuse("only objects in the body text, headers and footers (not in tables) can be grouped"));
        const doc::InlineObject* object = object_there(session.document, pos);
        if (!object)
            return tl::make_unexpected(CommandError::failed("object vanished"));
        if (object->kind() == doc::InlineObjectKind::Graphic)
            return tl::make_unexpected(refuse("charts and diagrams can't be grouped"));
        const auto* group = std::get_if<doc::InlineObject::Group>(&object->value);
        if (group && group->canvas)
            return tl::make_unexpected(refuse("a drawing canvas can't be grouped"));
        const doc::Float* placement = placement_of(*object);
        if (!placement || placement->wrap == doc::WrapKind::Inline)
            return tl::make_unexpected(
                refuse("objects in line with text can't be grouped: choose a text wrapping for them first"));
        doc::InlineObject copy = *object;
        const layout::ObjectPlacement placed = TRY(placement_on_any_page(session, pos));
        members.push_back({std::move(copy), placed});
    }
    // Rectangles on different pages have no common frame, so one bounding box over them would mean
    // nothing.
    const std::uint64_t page = members.front().placed.page;
    for (const Member& member : members)
        if (member.placed.page != page)
            return tl::make_unexpected(refuse("objects on different pages can't be grouped"));

    std::vector<MemberFrame> frames;
    for (const Member& member : members) {
        const layout::Rect& r = member.placed.rect;
        if (const auto* group = std::get_if<doc::InlineObject::Group>(&member.object.value)) {
            // An existing group is flattened into its members, its own turn composed with theirs.
            for (MemberFrame& frame : group_member_frames(*group, r.x, r.y, r.w, r.h))
                frames.push_back(std::move(frame));
            continue;
        }
        const doc::Float& f = *placement_of(member.object);
        frames.push_back({normalise_angle(f.rot), f.flipH, f.flipV, finite_or_zero(r.x), finite_or_zero(r.y),
                          finite_or_zero(r.w), finite_or_zero(r.h), member.object});
    }
    if (frames.empty())
        return tl::make_unexpected(CommandError::failed("nothing to group"));

    // The group's box must enclose the members as they look when turned, while a frame holds the
    // unturned rectangle. A turned rectangle keeps its centre, so its bounds are computed from the
    // angle and centred on it. A frame 100 wide and 20 high at (0, 0), turned 90 degrees, has
    // bounds 20 wide and 100 high that start at (40, -40).
    float left = INFINITY;
    float top = INFINITY;
    float right = -INFINITY;
    float bottom = -INFINITY;
    for (const MemberFrame& frame : frames) {
        const float a = frame.rot * std::numbers::pi_v<float> / 180;
        const float w = std::max(frame.w, 0.0F);
        const float h = std::max(frame.h, 0.0F);
        const float bw = w * std::abs(std::cos(a)) + h * std::abs(std::sin(a));
        const float bh = w * std::abs(std::sin(a)) + h * std::abs(std::cos(a));
        const float bx = frame.x + (w - bw) / 2;
        const float by = frame.y + (h - bh) / 2;
        left = std::min(left, bx);
        top = std::min(top, by);
        right = std::max(right, bx + bw);
        bottom = std::max(bottom, by + bh);
    }

    doc::InlineObject::Group group;
    // At least 1, so that a group of flat lines still has a box that can be divided by. The child
    // space gets the same size as the box, which makes the scale 1 until the group is resized.
    group.w = std::min(std::max(right - left, 1.0F), kMaxSide);
    group.h = std::min(std::max(bottom - top, 1.0F), kMaxSide);
    group.ch_w = group.w;
    group.ch_h = group.h;
    for (MemberFrame& frame : frames) {
        // Only the object is moved out of the frame; its numbers are still read below.
        doc::InlineObject child = std::move(frame.object);
        set_object_size(child, frame.w, frame.h);
        if (doc::Float* placement = placement_of(child))
            *placement = child_placement(*placement, frame);
        const MemberBox placed = place_grouped_member(MemberBox{frame.x, frame.y, frame.w, frame.h, {}}, left, top);
        group.children.push_back({placed.x, placed.y, std::move(child)});
    }
    // The group takes over how the first member is anchored and wrapped. Alternative text,
    // rotation and mirroring are reset because the children carry their own; left here, the first
    // member's turn would be applied to the whole group.
    group.placement = *placement_of(members.front().object);
    group.placement.alt = {};
    group.placement.rot = 0;
    group.placement.flipH = false;
    group.placement.flipV = false;
    // Kept aside because the group is moved into the document before its size is needed for
    // placing it.
    const float w = group.w;
    const float h = group.h;

    // Deleting from the last to the first keeps the earlier positions valid. With objects at
    // offsets 5 and 20 of one paragraph, removing 20 leaves 5 alone, while removing 5 first would
    // shift the other to 17.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        doc::Pos end = *it;
        end.off += kAnchorBytes;
        if (auto removed = doc::delete_range(session.document, *it, end); !removed)
            return tl::make_unexpected(command_error_from_doc(std::move(removed.error())));
    }
    const doc::Pos at = doc::clamp_pos(session.document, positions.front());
    if (auto inserted = doc::insert_object_at(session.document, at, doc::InlineObject{std::move(group)}, doc::CharProps{});
        !inserted)
        return tl::make_unexpected(command_error_from_doc(std::move(inserted.error())));
    mark_document_changed(session);
    // Placing the object returns its position, and from here on that one is used instead of the
    // insertion point.
    const doc::Pos placed = TRY(place_object_on_page(session, at, page, left, top, w, h));
    session.selected_objects.clear();
    doc::Pos focus = placed;
    focus.off += kAnchorBytes;
    session.selection = Selection{placed, focus};
    json::Value result = json::Value::object();
    const doc::InlineObject* made = object_there(session.document, placed);
    result.set("object", made ? json::to_tree(*made) : json::Value());
    result.set("pos", pos_value(placed));
    return result;
}

// Brings the group to a known place on its page, turns its children into floating objects, and
// swaps them for the group in the text. The first becomes the selection and the others the
// additional selected objects.
[[nodiscard]] Result<json::Value> arrange_ungroup(Session& session, const json::Value&)
{
    const auto selected = first_selected_object(session);
    const auto* chosen = selected ? std::get_if<doc::InlineObject::Group>(&selected->object.value) : nullptr;
    if (!chosen)
        return tl::make_unexpected(refuse("select a group first"));
    doc::Pos pos = selected->pos;
    // The members' places are worked out from the offsets in the group's placement. A floating
    // group is therefore pinned first, and one in line with the text is put on its page at the
    // spot where it is laid out.
    if (chosen->placement.wrap != doc::WrapKind::Inline) {
        TRY(pin_object_position(session));
    } else {
        if (pos.path.size() >= 4 || !in_header_or_footer(session.document, pos.story))
            return tl::make_unexpected(
                refuse("only groups in the body text, headers and footers can be ungrouped in line with text"));
        const layout::ObjectPlacement placed = TRY(placement_on_any_page(session, pos));
        pos = TRY(place_object_on_page(session, pos, placed.page, placed.rect.x, placed.rect.y, chosen->w, chosen->h));
    }
    // Read again from the document, because the offsets needed below are those set by the step
    // above, not those the group had when it was selected.
    const doc::InlineObject* found = object_there(session.document, pos);
    const auto* group = found ? std::get_if<doc::InlineObject::Group>(&found->value) : nullptr;
    if (!group)
        return tl::make_unexpected(CommandError::failed("object vanished"));
    const doc::Float base = group->placement;
    // The group is taken to lie at (0, 0) here, since its own offsets come in with base.x and
    // base.y when each member is placed.
    const std::vector<MemberFrame> frames = group_member_frames(*group, 0, 0, group->w, group->h);
    std::vector<doc::InlineObject> made;
    for (const MemberFrame& frame : frames) {
        doc::InlineObject object = frame.object;
        const MemberBox out =
            place_ungrouped_member(MemberBox{frame.x, frame.y, frame.w, frame.h, {frame.rot, frame.flipH, frame.flipV}},
                                   base.x, base.y, is_text_box(object) ? kLeastTextBoxSide : kLeastMemberSide);
        set_object_size(object, out.w, out.h);
        if (doc::Float* placement = placement_of(object)) {
            // Members inherit the group's anchoring and wrapping, then get their own alternative
            // text, position and turn. The frame's turn already includes the group's, so the one
            // in base must be overwritten.
            doc::Float f = base;
            f.alt = placement->alt;
            f.x = out.x;
            f.y = out.y;
            f.rot = out.turn.rot;
            f.flipH = out.turn.flipH;
            f.flipV = out.turn.flipV;
            *placement = f;
        }
        made.push_back(std::move(object));
    }
    // Checked before the deletion, so a group without children isn't removed with nothing to
    // replace it.
    if (made.empty())
        return tl::make_unexpected(CommandError::failed("the group is empty"));
    doc::Pos end = pos;
    end.off += kAnchorBytes;
    if (auto removed = doc::delete_range(session.document, pos, end); !removed)
        return tl::make_unexpected(command_error_from_doc(std::move(removed.error())));
    doc::Pos at = doc::clamp_pos(session.document, pos);
    std::vector<doc::Pos> inserted_at;
    // Each insertion returns the position for the next one, which keeps the children in their
    // order. Positions already recorded stay valid because later objects go in behind them.
    for (doc::InlineObject& object : made) {
        auto after = doc::insert_object_at(session.document, at, std::move(object), doc::CharProps{});
        if (!after)
            return tl::make_unexpected(command_error_from_doc(std::move(after.error())));
        inserted_at.push_back(at);
        at = *after;
    }
    doc::Pos focus = inserted_at.front();
    focus.off += kAnchorBytes;
    session.selection = Selection{inserted_at.front(), focus};
    session.selected_objects.assign(inserted_at.begin() + 1, inserted_at.end());
    return selection_to_json(session);
}

// arrange_ungroup leaves its further members in selected_objects, hence the trait that keeps the
// object selection; arrange_group empties that list itself.
constexpr std::array kGroupingCommands = {
    CommandSpec{"arrange.group", "Group", "Layout › Arrange", "",
                "{}  (groups the selected pictures, shapes and text boxes: the selected one plus those added with "
                "select.addObject)",
                need_two_objects_selected, arrange_group, true, carrying_connectors({}), kNoParams},
    CommandSpec{"arrange.ungroup", "Ungroup", "Layout › Arrange", "", "{}", need_group_selected, arrange_ungroup, true,
                carrying_connectors(CommandTraits{.keeps_object_selection = true}), kNoParams},
};

}

// Scales each child from the group's child space to the given size, applies the group's turn with
// the group at the origin, and only then adds x0 and y0. With a child space 200 wide shown 100
// wide, the scale is 0.5, so a child at x 40 and 60 wide comes to x 20 and 30 wide before the
// turn. The frames hold copies, and the group isn't changed.
std::vector<MemberFrame> group_member_frames(const doc::InlineObject::Group& group, float x0, float y0, float w,
                                             float h)
{
    std::vector<MemberFrame> frames;
    const ObjectTurn turn{group.placement.rot, group.placement.flipH, group.placement.flipV};
    x0 = finite_or_zero(x0);
    y0 = finite_or_zero(y0);
    w = finite_or_zero(w);
    h = finite_or_zero(h);
    // A child space without a usable size can't be divided by, so its children keep their own
    // scale.
    const float sx = std::isfinite(group.ch_w) && group.ch_w > 0 ? w / group.ch_w : 1;
    const float sy = std::isfinite(group.ch_h) && group.ch_h > 0 ? h / group.ch_h : 1;
    for (const doc::GroupChild& child : group.children) {
        const auto size = object_size(child.obj).value_or(std::pair{0.0F, 0.0F});
        const doc::Float* own = placement_of(child.obj);
        MemberBox member;
        member.x = sx * finite_or_zero(child.x);
        member.y = sy * finite_or_zero(child.y);
        // The finite check has to come before the clamp, which would let NaN through and turn
        // infinity into the largest side.
        member.w = std::clamp(finite_or_zero(sx * size.first), 0.0F, kMaxSide);
        member.h = std::clamp(finite_or_zero(sy * size.second), 0.0F, kMaxSide);
        if (own)
            member.turn = ObjectTurn{own->rot, own->flipH, own->flipV};
        const MemberBox flat = flatten_group_member(turn, w, h, member);
        MemberFrame frame;
        frame.x = x0 + flat.x;
        frame.y = y0 + flat.y;
        frame.w = flat.w;
        frame.h = flat.h;
        frame.rot = flat.turn.rot;
        frame.flipH = flat.turn.flipH;
        frame.flipV = flat.turn.flipV;
        frame.object = child.obj;
        frames.push_back(std::move(frame));
    }
    return frames;
}

std::span<const CommandSpec> grouping_commands() { return kGroupingCommands; }

}
