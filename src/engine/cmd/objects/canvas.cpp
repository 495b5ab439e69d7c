/*
 * Inserts drawing canvases, which are groups carrying a canvas style, and fits, grows, scales or
 * edits the members of the selected one. The command table at the end pairs availability checks
 * with handlers that read JSON parameters and take their target from the session's selection.
 * Edits to an existing canvas go through change_canvas, which hands the mutable group to a
 * callback and then brings the frame and its coordinate space back into line. Inserting leaves the
 * new canvas selected, so add_to_selected_canvas can then put an object inside it. Member
 * positions are points from the canvas's top-left corner.
 */
#include "engine/cmd/objects/canvas.h"

#include "base/try.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/props/prop_values.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace calvera::engine {

namespace {

using Group = doc::InlineObject::Group;

constexpr std::string_view kSelectCanvas = "select a drawing canvas first";
// Checked before a member is added, so the canvas can reach this count but a further object is
// refused.
constexpr std::size_t kMaxMembers = 1000;
constexpr float kMinFrame = 9;
constexpr float kMaxSide = 4000;
// Points by which successive new members are shifted, so that they don't land exactly on one
// another.
constexpr float kCascade = 12;
// Paragraph offsets count bytes, and an inline object takes up this many of them.
constexpr std::uint64_t kAnchorBytes = 3;

// std::clamp lets NaN through, so the clamps below go through this first. An infinity becomes 0
// too, not the nearest limit: clamp_size turns it into 1, not 4000.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }
float clamp_position(float v) { return std::clamp(finite_or_zero(v), -kMaxSide, kMaxSide); }
float clamp_size(float v) { return std::clamp(finite_or_zero(v), 1.0F, kMaxSide); }

// Keeps the rule that a canvas's child space equals its frame, so one unit of a member's position
// is one point. A fit around a single 5 pt wide member asks for a 5 pt frame and gets 9.
void normalize_canvas_frame(Group& canvas)
{
    canvas.w = std::clamp(finite_or_zero(canvas.w), kMinFrame, kMaxSide);
    canvas.h = std::clamp(finite_or_zero(canvas.h), kMinFrame, kMaxSide);
    canvas.ch_w = canvas.w;
    canvas.ch_h = canvas.h;
}

// Gives null for a plain group as well as for other objects, since both are held apart only by the
// optional canvas style.
Group* canvas_of(doc::InlineObject& object)
{
    auto* group = std::get_if<Group>(&object.value);
    return group && group->canvas ? group : nullptr;
}

// Sets a member's size; a canvas inside keeps its coordinate space equal to its frame.
void resize_member(doc::InlineObject& object, float w, float h)
{
    set_object_size(object, w, h);
    // The frame is read back from the group after set_object_size, so the coordinate space matches
    // what was really stored.
    if (Group* inner = canvas_of(object)) {
        inner->ch_w = inner->w;
        inner->ch_h = inner->h;
    }
}

struct Bounds {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Box around the members in canvas coordinates. Members without a size are skipped, and the result
// is empty when none has one. A 30 by 40 member at (10, 20) and a 20 by 10 member at (-5, 50) give
// left -5, top 20, right 40, bottom 60.
std::optional<Bounds> member_bounds(const std::vector<doc::GroupChild>& members)
{
    std::optional<Bounds> out;
    for (const auto& member : members) {
        const auto size = object_size(member.obj);
        if (!size)
            continue;
        const float x = finite_or_zero(member.x);
        const float y = finite_or_zero(member.y);
        const float right = x + finite_or_zero(size->first);
        const float bottom = y + finite_or_zero(size->second);
        // The first sized member seeds the box; starting from zeros would pull the left and top
        // edges to 0 for a drawing that lies away from the corner.
        if (!out) {
            out = Bounds{x, y, right, bottom};
            continue;
        }
        out->left = std::min(out->left, x);
        out->top = std::min(out->top, y);
        out->right = std::max(out->right, right);
        out->bottom = std::max(out->bottom, bottom);
    }
    return out;
}

// Returns a position, not a pointer, so callers look the object up again, either read-only or for
// editing. A result means that the paragraph and the canvas at that offset were both found.
std::optional<doc::Pos> selected_canvas(const Session& session)
{
    const auto pos = selected_inline_object(session);
    if (!pos)
        return std::nullopt;
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos->story, pos->path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos->off) : nullptr;
    const auto* group = object ? std::get_if<Group>(&object->value) : nullptr;
    if (!group || !group->canvas)
        return std::nullopt;
    return pos;
}

// An empty reason means that the command is available.
AvailabilityReason need_canvas_selected(const Session& session)
{
    return selected_canvas(session) ? std::nullopt : AvailabilityReason(kSelectCanvas);
}

AvailabilityReason need_canvas_place(const Session& session)
{
    const doc::StoryRef story = session.selection.focus.story;
    if (story.is_part()) {
        const doc::Part* part = session.document.parts->get(story.id);
        if (part && part->kind == doc::PartKind::TextBox)
            return "a drawing canvas can't go inside a text box";
    }
    return std::nullopt;
}

json::Value canvas_json(const doc::InlineObject& object) { return object_result(object); }

// The common frame: the selected canvas changed in place through its paragraph, its frame then
// normalised; the paragraph takes a fresh stamp and the document counts as changed.
template <typename Change>
[[nodiscard]] Result<doc::InlineObject> change_canvas(Session& session, Change change)
{
    const auto pos = selected_inline_object(session);
    // Tested on the read-only document first, so a wrong selection is refused before the paragraph
    // is opened for editing.
    if (!pos || !selected_canvas(session))
        return tl::make_unexpected(CommandError::not_available(std::string(kSelectCanvas)));
    auto paragraph = doc::paragraph_mut_at(session.document, pos->story, pos->path);
    if (!paragraph)
        return tl::make_unexpected(command_error_from_doc(std::move(paragraph.error())));
    doc::ParagraphEdit edit = (*paragraph)->edit();
    doc::InlineObject* object = doc::object_at_mut(edit, pos->off);
    if (!object)
        return tl::make_unexpected(CommandError::failed("object vanished"));
    Group* canvas = canvas_of(*object);
    if (!canvas)
        return tl::make_unexpected(CommandError::not_available(std::string(kSelectCanvas)));
    // An error from the callback returns here, before the document is marked as changed. Callbacks
    // must therefore do their checks before they touch the canvas.
    TRY(change(*canvas));
    // Runs after the callback, which may thus leave the frame at any size and needn't set the
    // child space.
    normalize_canvas_frame(*canvas);
    mark_document_changed(session);
    // Returns a copy, so the caller can build its JSON after the paragraph edit has ended.
    return *object;
}

// A missing key, a value of another type or one that isn't finite as a float all count as not
// given. A width of "100" in quotes therefore falls back to the default.
std::optional<float> finite_param(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.is_object() ? param_member(params, key) : nullptr;
    if (!value || !value->is_number())
        return std::nullopt;
    const auto v = static_cast<float>(*value->as_f64());
    return std::isfinite(v) ? std::optional(v) : std::nullopt;
}

std::optional<doc::Rgb> colour_param(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.is_object() ? param_member(params, key) : nullptr;
    return value && value->is_string() ? doc::parse_color(value->str()) : std::nullopt;
}

// Sizes out of range are clamped, not refused: a width of 5 becomes 9 and one of 5000 becomes
// 4000.
[[nodiscard]] Result<json::Value> insert_canvas(Session& session, const json::Value& params)
{
    const float width = std::clamp(finite_param(params, "width").value_or(432), kMinFrame, kMaxSide);
    const float height = std::clamp(finite_param(params, "height").value_or(216), kMinFrame, kMaxSide);
    Group canvas;
    canvas.w = width;
    canvas.h = height;
    canvas.ch_w = width;
    canvas.ch_h = height;
    canvas.canvas = doc::CanvasStyle{colour_param(params, "fill"), colour_param(params, "outline"), 0.75F};
    // Taken before the insertion point is worked out and the text changes, so the canvas gets the
    // formatting in force when the command began.
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    auto after = doc::insert_object_at(session.document, at, doc::InlineObject{std::move(canvas)}, props);
    if (!after)
        return tl::make_unexpected(command_error_from_doc(std::move(after.error())));
    // Selects exactly the new object, from its first byte to just past its last, so the next
    // command finds the canvas selected.
    doc::Pos focus = at;
    focus.off += kAnchorBytes;
    session.selection = Selection{at, focus};
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> canvas_fit(Session& session, const json::Value&)
{
    const auto object = TRY(change_canvas(session, [](Group& canvas) -> Result<void> {
        // With bounds of left 10, top 20, right 40 and bottom 60, members move by (-10, -20) and
        // the frame becomes 30 by 40. A canvas without sized members keeps its frame.
        if (const auto bounds = member_bounds(canvas.children)) {
            for (auto& member : canvas.children) {
                member.x = clamp_position(member.x - bounds->left);
                member.y = clamp_position(member.y - bounds->top);
            }
            canvas.w = bounds->right - bounds->left;
            canvas.h = bounds->bottom - bounds->top;
        }
        return {};
    }));
    return canvas_json(object);
}

[[nodiscard]] Result<json::Value> canvas_expand(Session& session, const json::Value& params)
{
    const float by = std::clamp(finite_param(params, "by").value_or(36), 0.0F, kMaxSide);
    const auto object = TRY(change_canvas(session, [by](Group& canvas) -> Result<void> {
        const auto bounds = member_bounds(canvas.children);
        // A 100 pt wide frame grown by 36 would be 136, but a member whose right edge is at 150
        // makes it 150.
        canvas.w = std::max(canvas.w + by, bounds ? bounds->right : 0.0F);
        canvas.h = std::max(canvas.h + by, bounds ? bounds->bottom : 0.0F);
        return {};
    }));
    return canvas_json(object);
}

[[nodiscard]] Result<json::Value> canvas_scale(Session& session, const json::Value& params)
{
    const auto factor = finite_param(params, "factor");
    if (!factor)
        return tl::make_unexpected(CommandError::bad_params("`factor` (number) is required"));
    // Unlike the sizes elsewhere, a factor out of range is an error, and it is raised before the
    // document is touched.
    if (!(*factor >= 0.1F && *factor <= 10.0F))
        return tl::make_unexpected(CommandError::bad_params("`factor` must be between 0.1 and 10"));
    const float f = *factor;
    const auto object = TRY(change_canvas(session, [f](Group& canvas) -> Result<void> {
        canvas.w *= f;
        canvas.h *= f;
        // At factor 2, a 50 by 30 member at (10, 20) becomes 100 by 60 at (20, 40). Each value
        // meets its own limit, so a side of 1 pt stays 1 at factor 0.1. Members without a size
        // only move.
        for (auto& member : canvas.children) {
            member.x = clamp_position(member.x * f);
            member.y = clamp_position(member.y * f);
            if (const auto size = object_size(member.obj))
                resize_member(member.obj, clamp_size(size->first * f), clamp_size(size->second * f));
        }
        return {};
    }));
    return canvas_json(object);
}

// Fractions are cut off, so 2.7 means 2. A negative or non-numeric index counts as not given,
// which makes canvas_member list the members.
std::optional<std::uint64_t> index_param(const json::Value& params)
{
    const json::Value* value = params.is_object() ? param_member(params, "index") : nullptr;
    if (!value || !value->is_number())
        return std::nullopt;
    // Integers are read directly because a double can't hold all of them exactly above 2^53.
    if (value->is_u64())
        return *value->as_u64();
    const double v = *value->as_f64();
    if (!std::isfinite(v) || v < 0)
        return std::nullopt;
    // The literal rounds to 2^64 as a double. Casting a value that large would be undefined, so it
    // saturates and then fails the range check in canvas_member.
    return v >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(v);
}

// JSON has no NaN or infinity, so such a value is listed as null.
json::Value number_or_null(float v) { return std::isfinite(v) ? json::Value(v) : json::Value(); }

// Without an index this only reads and lists the members, leaving the document unmarked. With one
// it edits that member and returns the whole canvas.
[[nodiscard]] Result<json::Value> canvas_member(Session& session, const json::Value& params)
{
    const auto pos = selected_canvas(session);
    if (!pos)
        return tl::make_unexpected(CommandError::not_available(std::string(kSelectCanvas)));
    // No null checks are needed here, since selected_canvas has just found this paragraph and
    // object.
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos->story, pos->path);
    const auto& canvas = std::get<Group>(doc::object_at(*paragraph, pos->off)->value);
    const auto index = index_param(params);
    if (!index) {
        json::Array members;
        for (std::size_t i = 0; i < canvas.children.size(); ++i) {
            const auto& member = canvas.children[i];
            const auto size = object_size(member.obj).value_or(std::pair(0.0F, 0.0F));
            members.push_back(json::Value::object({{"index", json::Value(static_cast<std::uint64_t>(i))},
                                                   {"x", number_or_null(member.x)},
                                                   {"y", number_or_null(member.y)},
                                                   {"width", number_or_null(size.first)},
                                                   {"height", number_or_null(size.second)}}));
        }
        return json::Value::object({{"members", json::Value(std::move(members))}});
    }
    const std::size_t count = canvas.children.size();
    // Refused before change_canvas runs, so a bad index doesn't count as a change.
    if (*index >= count)
        return tl::make_unexpected(CommandError::bad_params("no member " + std::to_string(*index) + " (the canvas has " +
                                                            std::to_string(count) + ")"));
    const auto x = finite_param(params, "x");
    const auto y = finite_param(params, "y");
    const auto width = finite_param(params, "width");
    const auto height = finite_param(params, "height");
    const json::Value* remove = params.is_object() ? param_member(params, "delete") : nullptr;
    // Only a JSON true deletes; 1 or "true" is ignored.
    const bool deleting = remove && remove->is_bool() && remove->boolean();
    const auto object = TRY(change_canvas(session, [&](Group& target) -> Result<void> {
        const auto at = static_cast<std::size_t>(*index);
        if (at >= target.children.size())
            return {};
        // Deleting wins over any position or size given with it. Later members move down one
        // index, so indices listed earlier no longer hold for them.
        if (deleting) {
            target.children.erase(target.children.begin() + static_cast<std::ptrdiff_t>(at));
            return {};
        }
        auto& member = target.children[at];
        if (x)
            member.x = clamp_position(*x);
        if (y)
            member.y = clamp_position(*y);
        // A side left out keeps its length, so width 80 turns a 50 by 30 member into 80 by 30,
        // without keeping proportions. This runs even when neither side is given, which raises a
        // side below 1 pt to 1.
        if (const auto size = object_size(member.obj))
            resize_member(member.obj, clamp_size(width.value_or(size->first)), clamp_size(height.value_or(size->second)));
        return {};
    }));
    return canvas_json(object);
}

constexpr std::string_view kCanvasGroup = "Shape Format › Drawing Canvas";

// The fallback texts repeat the defaults in insert_canvas, so the two must be changed together;
// the limits share their constants.
constexpr ParamSpec kInsertCanvasParams[] = {
    {.name = "width", .type = ParamType::Number, .fallback = "432", .min = kMinFrame, .max = kMaxSide, .description = "points"},
    {.name = "height", .type = ParamType::Number, .fallback = "216", .min = kMinFrame, .max = kMaxSide, .description = "points"},
    {.name = "fill", .type = ParamType::String, .description = "RRGGBB"},
    {.name = "outline", .type = ParamType::String, .description = "RRGGBB"},
};
// The fallback must match the default in canvas_expand.
constexpr ParamSpec kExpandParams[] = {
    {.name = "by", .type = ParamType::Number, .fallback = "36", .min = 0, .max = kMaxSide, .description = "points"}};
// A factor outside the range is refused.
constexpr ParamSpec kScaleParams[] = {{.name = "factor", .type = ParamType::Number, .required = true, .min = 0.1, .max = 10}};
// No limits are declared for positions and sizes; canvas_member clamps them itself.
constexpr ParamSpec kMemberParams[] = {
    {.name = "index", .type = ParamType::Count, .description = "the member; left out, the members are listed"},
    {.name = "x", .type = ParamType::Number, .description = "points from the canvas's left"},
    {.name = "y", .type = ParamType::Number, .description = "points from the canvas's top"},
    {.name = "width", .type = ParamType::Number, .description = "points"},
    {.name = "height", .type = ParamType::Number, .description = "points"},
    {.name = "delete", .type = ParamType::Boolean},
};

// The usage texts are raw strings without a delimiter, so a closing bracket directly followed by a
// double quote would end one early. Inserting depends on where the caret is; the other commands
// need a selected canvas.
constexpr std::array kCanvasCommands = {
    CommandSpec{"insert.canvas", "Drawing Canvas", "Insert › Illustrations", "",
                R"({"width"?: pt (default 432 = 6"), "height"?: pt (default 216 = 3"), "fill"?: "RRGGBB", "outline"?: "RRGGBB"}  (in line with text at the caret; it stays selected, so the next Pictures, Shapes or Text Box goes inside it))",
                need_canvas_place, insert_canvas, true, {}, declare_params(kInsertCanvasParams)},
    CommandSpec{"canvas.fit", "Fit", kCanvasGroup, "",
                R"({}  (shrinks the selected canvas's frame to its drawing: the members move to its top-left corner))",
                need_canvas_selected, canvas_fit, true, {}, kNoParams},
    CommandSpec{"canvas.expand", "Expand", kCanvasGroup, "",
                R"({"by"?: pt (default 36)}  (grows the frame right and down; at least enough to show every member))",
                need_canvas_selected, canvas_expand, true, {}, declare_params(kExpandParams)},
    CommandSpec{"canvas.scale", "Scale Drawing", kCanvasGroup, "",
                R"({"factor": number (0.1–10)}  (scales the frame and every member together))", need_canvas_selected,
                canvas_scale, true, {}, declare_params(kScaleParams)},
    CommandSpec{"canvas.member", "Canvas Member", kCanvasGroup, "",
                R"({"index": n, "x"?: pt, "y"?: pt, "width"?: pt, "height"?: pt, "delete"?: bool}  (moves, resizes or removes member `index` of the selected canvas; x/y from the canvas's top-left; with no change, returns the members))",
                need_canvas_selected, canvas_member, true, {}, declare_params(kMemberParams)},
};

}

// An empty result means that no canvas is selected and nothing was done; otherwise the new
// member's index or an error comes back. The object is taken by value and moved into the canvas on
// success.
Result<std::optional<std::size_t>> add_to_selected_canvas(Session& session, doc::InlineObject object)
{
    if (!selected_canvas(session))
        return std::nullopt;
    const auto size = object_size(object);
    std::size_t index = 0;
    const auto changed = TRY(change_canvas(session, [&](Group& canvas) -> Result<void> {
        if (canvas.children.size() >= kMaxMembers)
            return tl::make_unexpected(CommandError::failed("the drawing canvas is full"));
        if (!size)
            return tl::make_unexpected(CommandError::bad_params("not a picture or shape"));
        const float w = finite_or_zero(size->first);
        const float h = finite_or_zero(size->second);
        // Shrinks to fit but never enlarges. An 864 by 216 object in a 432 by 216 canvas gets the
        // smaller of 0.5 and 1, so it becomes 432 by 108. The inner 1.0 keeps a zero side from
        // dividing.
        const float s = std::min({canvas.w / std::max(w, 1.0F), canvas.h / std::max(h, 1.0F), 1.0F});
        const float mw = std::max(s * w, 1.0F);
        const float mh = std::max(s * h, 1.0F);
        resize_member(object, mw, mh);
        // The member's place now comes from its coordinates in the canvas, so any floating
        // placement it brought is reset.
        if (doc::Float* placement = placement_of(object))
            *placement = doc::Float{};
        index = canvas.children.size();
        // Centres the member plus a shift that starts over after six. For a 100 pt side in a 432
        // pt frame, half the free 332 gives 166, then 178, up to 226, then 166 again.
        const float c = kCascade * static_cast<float>(index % 6);
        auto place = [c](float frame, float side) {
            const float free = frame - side;
            // The shift stops at the far edge: a 420 pt side leaves 12 free, so the second member
            // lands at 12, not 18. A side as long as the frame starts at 0.
            return std::min(std::max(free, 0.0F), std::max(free / 2 + c, 0.0F));
        };
        canvas.children.push_back(doc::GroupChild{place(canvas.w, mw), place(canvas.h, mh), std::move(object)});
        return {};
    }));
    (void)changed;
    return index;
}

// Reads the canvas through the current selection, so call it while the canvas that received the
// member is still selected. Without one, the result holds only the member index.
json::Value canvas_member_result(const Session& session, std::size_t member)
{
    json::Value result = json::Value::object();
    if (const auto pos = selected_canvas(session)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(session.document, pos->story, pos->path);
        result.set("canvas", json::to_tree(*doc::object_at(*paragraph, pos->off)));
    }
    result.set("member", json::Value(static_cast<std::uint64_t>(member)));
    return result;
}

// The span points at a constant table with static lifetime, so callers may keep it.
std::span<const CommandSpec> canvas_commands() { return kCanvasCommands; }

}
