/*
 * Finds the pictures, graphics, shapes and groups that a session has selected, decides whether a
 * command may act on them, and edits them in place. An object is anchored in its paragraph's text
 * by a U+FFFC character, so lookups go from text offsets to `doc::object_at` and then through
 * `is_drawing_object`. `session.selection` holds the first object and `session.selected_objects`
 * the extra ones, which count only while the selection spans exactly one anchor. The Selection
 * Pane list is rebuilt from the body on each call, and its order gives the indexes that the
 * selection commands accept, so an index read before an edit may name another object after it.
 */
#include "engine/cmd/objects/object_refs.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "jsonform/instances.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::string_view kNoObject = "select a picture or shape first";
constexpr std::string_view kGraphicFixed = "charts and diagrams can't be moved or resized yet";
constexpr std::string_view kGraphicUnturned = "charts and diagrams can't be rotated";
constexpr std::uint64_t kAnchorBytes = 3;  // U+FFFC in UTF-8
// Limits the "objects" array of select.addObject; entries past this count are ignored without an
// error.
constexpr std::size_t kMaxAddedItems = 1000;

// The byte offsets of the paragraph's U+FFFC characters, in order.
std::vector<std::uint64_t> anchor_offsets(const doc::Paragraph& paragraph)
{
    std::vector<std::uint64_t> offsets;
    const std::string& text = paragraph.text();
    // Each search resumes a whole anchor after the last hit, so neighbouring anchors are both
    // found: a text of just two anchors gives 0 and 3.
    for (std::size_t at = text.find(doc::kObjectReplacementUtf8); at != std::string::npos;
         at = text.find(doc::kObjectReplacementUtf8, at + kAnchorBytes))
        offsets.push_back(at);
    return offsets;
}

// Null when the path leads to no paragraph, when no object sits at the offset, or when the object
// there is not a drawing one. This lets callers test a stored position that the document may have
// outgrown.
const doc::InlineObject* drawing_object_at(const doc::Document& document, const doc::Pos& pos)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, pos.story, pos.path);
    if (!paragraph)
        return nullptr;
    const doc::InlineObject* object = doc::object_at(*paragraph, pos.off);
    return object && is_drawing_object(*object) ? object : nullptr;
}

// A story that is not a part, such as the body, gives null, and so does an id the document's parts
// don't hold.
const doc::Part* part_of(const doc::Document& document, doc::StoryRef story)
{
    return story.is_part() ? document.parts->get(story.id) : nullptr;
}

// The kind names as the Selection Pane shows them.
constexpr std::array<std::string_view, 16> kShapeNames = {
    "Rectangle", "RoundedRectangle", "Ellipse", "FlowchartOr", "Triangle",          "RightTriangle",
    "Diamond",   "Line",             "Arrow",   "Star",        "Heart",             "TextBox",
    "Freeform",  "StraightConnector", "ElbowConnector", "CurvedConnector",
};
// Indexed by the numeric value of `doc::GraphicKind`, so the order here must follow that enum.
constexpr std::array<std::string_view, 3> kGraphicNames = {"Chart", "Diagram", "Ink"};

}

// An anchor character alone does not prove a drawing object, as inline objects of other kinds
// exist; the searches here pass what they find through this test.
bool is_drawing_object(const doc::InlineObject& object)
{
    const auto kind = object.kind();
    using K = doc::InlineObjectKind;
    return kind == K::Image || kind == K::Graphic || kind == K::Shape || kind == K::Group;
}

// The `requires` test is settled at compile time for each alternative of the variant, so a new
// object type with a `placement` member is picked up without a change here. The pointer aims into
// `object` and lasts no longer than it.
doc::Float* placement_of(doc::InlineObject& object)
{
    return std::visit(
        [](auto& value) -> doc::Float* {
            if constexpr (requires { value.placement; })
                return &value.placement;
            else
                return nullptr;
        },
        object.value);
}

const doc::Float* placement_of(const doc::InlineObject& object)
{
    // The cast lets both overloads share one visitor; the mutable one only takes an address and
    // writes nothing, and the result is const again.
    return placement_of(const_cast<doc::InlineObject&>(object));
}

// Having a `placement` is also the mark of having `w` and `h`, so an alternative with the first
// must have the others or this does not compile. The rest have no size.
std::optional<std::pair<float, float>> object_size(const doc::InlineObject& object)
{
    return std::visit(
        [](const auto& value) -> std::optional<std::pair<float, float>> {
            if constexpr (requires { value.placement; })
                return std::pair{value.w, value.h};
            else
                return std::nullopt;
        },
        object.value);
}

// Does nothing for an object without a placement, and reports nothing either; a caller that needs
// to know asks `object_size` first.
void set_object_size(doc::InlineObject& object, float w, float h)
{
    std::visit(
        [w, h](auto& value) {
            if constexpr (requires { value.placement; }) {
                value.w = w;
                value.h = h;
            }
        },
        object.value);
}

// Decided by whether the shape has a text story, not by its shape kind, so an ellipse that holds
// text counts as well.
bool is_text_box(const doc::InlineObject& object)
{
    const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value);
    return shape && shape->story.has_value();
}

// Collects drawing objects in document order and stops at `limit`. A caret yields at most one, the
// object it touches; a range yields those whose anchors start inside it.
std::vector<ObjectRef> selected_objects(const Session& session, std::size_t limit)
{
    std::vector<ObjectRef> found;
    // Needed because the limit is tested only after an object is added, so a limit of 0 would
    // otherwise still return one.
    if (limit == 0)
        return found;
    const doc::Document& document = session.document;
    const auto [start, end] = selection_range(session.selection);
    if (start == end) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, start.story, start.path);
        if (!paragraph)
            return found;
        for (const std::uint64_t off : anchor_offsets(*paragraph)) {
            // The caret touches an anchor from either side: at offset 5 it matches an anchor at 2,
            // since 2 + 3 = 5, and one at 5. Offsets come in rising order, so the object before
            // the caret wins, and the one after is taken if the first is no drawing object.
            if (off + kAnchorBytes != start.off && off != start.off)
                continue;
            const doc::InlineObject* object = doc::object_at(*paragraph, off);
            if (object && is_drawing_object(*object)) {
                found.push_back({doc::Pos{start.story, start.path, off}, *object});
                return found;
            }
        }
        return found;
    }
    for (const doc::BlockPath& path : doc::paragraphs_in_range(document, start, end)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, start.story, path);
        if (!paragraph)
            continue;
        for (const std::uint64_t off : anchor_offsets(*paragraph)) {
            // The start is inclusive and the end exclusive, and each bound applies only in its own
            // paragraph. In a range from 2 to 5 of one paragraph, the anchor at 2 is taken and the
            // one at 5 is not.
            if (path == start.path && off < start.off)
                continue;
            if (path == end.path && off >= end.off)
                continue;
            const doc::InlineObject* object = doc::object_at(*paragraph, off);
            if (!object || !is_drawing_object(*object))
                continue;
            found.push_back({doc::Pos{start.story, path, off}, *object});
            if (found.size() >= limit)
                return found;
        }
    }
    return found;
}

std::optional<ObjectRef> first_selected_object(const Session& session)
{
    auto found = selected_objects(session, 1);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

// Stricter than `first_selected_object`: the selection must cover one anchor and nothing else, for
// example offsets 4 to 7 in one paragraph. A caret beside the object or a range with more text
// gives nothing.
std::optional<doc::Pos> selected_inline_object(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    if (!(start.story == end.story) || start.path != end.path || end.off != start.off + kAnchorBytes)
        return std::nullopt;
    if (!drawing_object_at(session.document, start))
        return std::nullopt;
    return start;
}

// Returns the position of the box's anchor and the id of its story. A selected text box comes
// first; failing that, the box in whose text the selection's focus lies, so typing inside a box is
// enough to act on it.
std::optional<std::pair<doc::Pos, std::uint32_t>> selected_text_box(const Session& session)
{
    const doc::Document& document = session.document;
    if (const auto selected = first_selected_object(session)) {
        const auto* shape = std::get_if<doc::InlineObject::Shape>(&selected->object.value);
        if (shape && shape->story) {
            // The shape's story id is checked against the parts, so an id that leads to no text
            // box part falls through to the focus test.
            const doc::Part* part = document.parts->get(*shape->story);
            if (part && part->kind == doc::PartKind::TextBox)
                return std::pair{selected->pos, *shape->story};
        }
    }
    const doc::Pos& focus = session.selection.focus;
    const doc::Part* part = part_of(document, focus.story);
    if (!part || part->kind != doc::PartKind::TextBox)
        return std::nullopt;
    auto host = doc::text_box_anchor_pos(document, focus.story.id);
    // The anchor position returned lies just after the anchor character, so one anchor is taken
    // off to reach the object itself: 7 becomes 4. An offset under 3 would drop below zero and is
    // turned away first.
    if (!host || host->off < kAnchorBytes)
        return std::nullopt;
    host->off -= kAnchorBytes;
    return std::pair{*host, focus.story.id};
}

// The first object comes from the selection and the extras follow in the order they were added,
// without repeats. If the selection is not exactly one object the result is empty, whatever extras
// are stored.
std::vector<doc::Pos> selected_object_positions(const Session& session)
{
    std::vector<doc::Pos> positions;
    const auto first = selected_inline_object(session);
    if (!first)
        return positions;
    positions.push_back(*first);
    for (const doc::Pos& extra : session.selected_objects) {
        if (std::find(positions.begin(), positions.end(), extra) != positions.end())
            continue;
        // A stored extra may point at text that has since changed; it is skipped here and stays in
        // the session's list.
        if (drawing_object_at(session.document, extra))
            positions.push_back(extra);
    }
    return positions;
}

// Lists the body's objects only, so those in headers, footers and text box stories have no pane
// index. The order is the contract between the pane and the commands that take an index.
std::vector<ObjectRef> selection_pane_objects(const Session& session)
{
    std::vector<ObjectRef> entries;
    const doc::Document& document = session.document;
    for (const doc::BlockPath& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (!paragraph)
            continue;
        for (const std::uint64_t off : anchor_offsets(*paragraph)) {
            const doc::InlineObject* object = doc::object_at(*paragraph, off);
            if (object && is_drawing_object(*object))
                entries.push_back({doc::Pos{doc::StoryRef::body(), path, off}, *object});
        }
    }
    return entries;
}

AvailabilityReason need_object_selected(const Session& session)
{
    if (!first_selected_object(session))
        return kNoObject;
    return std::nullopt;
}

// True for a graphic with no data, or whose data holds neither a chart nor a smartArt. The other
// object kinds are not graphics and give false.
bool is_fixed_graphic(const doc::InlineObject& object)
{
    const auto* graphic = std::get_if<doc::InlineObject::Graphic>(&object.value);
    return graphic && !(graphic->graphic && (graphic->graphic->chart || graphic->graphic->smartArt));
}

// The first refusal that applies is returned, and an empty reason means the command may run. The
// other checks below follow the same form.
AvailabilityReason need_movable_object(const Session& session)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return kNoObject;
    if (is_fixed_graphic(selected->object))
        return kGraphicFixed;
    return std::nullopt;
}

AvailabilityReason need_turnable_object(const Session& session)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return kNoObject;
    // A chart or diagram frame has no turn of its own in a file: a turn set here would be lost on
    // saving, so none is taken.
    if (selected->object.kind() == doc::InlineObjectKind::Graphic)
        return kGraphicUnturned;
    return std::nullopt;
}

AvailabilityReason need_picture_selected(const Session& session)
{
    const auto selected = first_selected_object(session);
    if (!selected || selected->object.kind() != doc::InlineObjectKind::Image)
        return "select a picture first";
    return std::nullopt;
}

AvailabilityReason need_sizable_object(const Session& session) { return need_movable_object(session); }

AvailabilityReason need_floating_object(const Session& session)
{
    const auto selected = first_selected_object(session);
    // Tested before the wrap so that a fixed graphic gets its own reason and not the advice to
    // select something floating.
    if (selected && is_fixed_graphic(selected->object))
        return kGraphicFixed;
    const doc::Float* placement = selected ? placement_of(selected->object) : nullptr;
    if (!placement || placement->wrap == doc::WrapKind::Inline)
        return "select a floating picture or shape first";
    return std::nullopt;
}

// Looks at the object's kind alone, so a text box passes as a shape.
AvailabilityReason need_shape_selected(const Session& session)
{
    const auto selected = first_selected_object(session);
    if (!selected || selected->object.kind() != doc::InlineObjectKind::Shape)
        return "select a shape first";
    return std::nullopt;
}

// Passes with the focus inside a box's text too, because `selected_text_box` accepts that.
AvailabilityReason need_text_box(const Session& session)
{
    if (!selected_text_box(session))
        return "select a text box first";
    return std::nullopt;
}

json::Value object_result(const doc::InlineObject& object)
{
    json::Value result = json::Value::object();
    result.set("object", json::to_tree(object));
    return result;
}

// Runs `change` on the object inside an open paragraph edit. If the paragraph can't be edited or
// no object sits at the offset, `change` is not called and an error comes back.
Result<doc::InlineObject> update_object_at(Session& session, const doc::Pos& pos,
                                           const std::function<void(doc::InlineObject&)>& change)
{
    auto paragraph = doc::paragraph_mut_at(session.document, pos.story, pos.path);
    if (!paragraph)
        return tl::make_unexpected(command_error_from_doc(std::move(paragraph.error())));
    doc::ParagraphEdit edit = (*paragraph)->edit();
    doc::InlineObject* object = doc::object_at_mut(edit, pos.off);
    if (!object)
        return tl::make_unexpected(CommandError::failed("object vanished"));
    change(*object);
    // The result is copied out before `edit` is destroyed, so it shows the object just as `change`
    // left it.
    return *object;
}

// Changes the first selected object only, even when more are selected, and answers with its new
// state as JSON.
Result<json::Value> update_selected_object(Session& session, const std::function<void(doc::InlineObject&)>& change)
{
    const auto selected = first_selected_object(session);
    if (!selected)
        return tl::make_unexpected(CommandError::not_available("no picture or shape selected"));
    const doc::InlineObject changed = TRY(update_object_at(session, selected->pos, change));
    return object_result(changed);
}

// Brings an angle into the range from 0 up to but not including 360: 450 gives 90 and -90 gives
// 270. A value that is not finite gives 0.
float normalise_angle(float degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    float r = std::fmod(degrees, 360.0F);
    if (r < 0)
        r += 360.0F;
    // The second test catches rounding: a tiny negative such as -0.000001 plus 360 rounds to
    // exactly 360 in a float, which has to become 0.
    return r >= 0 && r < 360.0F ? r : 0;
}

// Sets the wrap and, when an inline object with no distance starts to float, gives it a distance
// of 9. A distance already set is kept, and going from one floating wrap to another leaves it
// alone.
void start_floating(doc::Float& placement, doc::WrapKind wrap)
{
    // Must be tested before the wrap is overwritten, as it depends on the old one.
    if (wrap != doc::WrapKind::Inline && placement.wrap == doc::WrapKind::Inline && placement.dist == 0)
        placement.dist = 9;
    placement.wrap = wrap;
}

namespace {

// Reads the positions back through `selected_object_positions`, so the answer lists what really
// counts as selected and not the raw extras.
json::Value positions_result(const Session& session)
{
    json::Value list = json::Value::array();
    for (const doc::Pos& pos : selected_object_positions(session))
        list.push(pos_value(pos));
    json::Value result = json::Value::object();
    result.set("selected", std::move(list));
    return result;
}

// Turns one item into a checked position. A whole number of 0 or more is a pane index and anything
// else is read as a position; each way of failing gives the same error.
[[nodiscard]] Result<doc::Pos> added_object_pos(const Session& session, const json::Value& item)
{
    const CommandError none = CommandError::bad_params("no picture or shape there");
    std::optional<doc::Pos> pos;
    if (const auto index = item.as_u64()) {
        const auto entries = selection_pane_objects(session);
        if (*index >= entries.size())
            return tl::make_unexpected(none);
        pos = entries[*index].pos;
    } else {
        pos = pos_from_json(item);
    }
    if (!pos)
        return tl::make_unexpected(none);
    // Of the stories that are parts, only headers and footers are taken, so an object inside a
    // text box's text can't be added.
    if (pos->story.is_part()) {
        const doc::Part* part = part_of(session.document, pos->story);
        if (!part || (part->kind != doc::PartKind::Header && part->kind != doc::PartKind::Footer))
            return tl::make_unexpected(none);
    }
    if (!drawing_object_at(session.document, *pos))
        return tl::make_unexpected(none);
    return *pos;
}

[[nodiscard]] Result<json::Value> select_add_object(Session& session, const json::Value& params)
{
    // All three parameters are used when given together: the entries of "objects" first, then
    // "pos", then "index". The pointers aim into `params`, which outlives the loop below.
    std::vector<const json::Value*> items;
    if (params.is_object()) {
        if (const json::Value* objects = params.get("objects"); objects && objects->is_array()) {
            const auto& list = *objects->as_array();
            for (std::size_t i = 0; i < list.size() && i < kMaxAddedItems; ++i)
                items.push_back(&list[i]);
        }
        for (const std::string_view key : {"pos", "index"})
            if (const json::Value* item = params.get(key))
                items.push_back(item);
    }
    if (items.empty())
        return tl::make_unexpected(CommandError::bad_params("`pos`, `index` or `objects` required"));
    for (const json::Value* item : items) {
        const doc::Pos pos = TRY(added_object_pos(session, *item));
        // Read afresh for each item, since the first one may have just become the selection.
        // Starting with nothing selected, the items A, B, B, C make A the selection, add B, take B
        // out again and add C, leaving A and C.
        const auto current = selected_inline_object(session);
        if (!current) {
            // Extras left from an earlier selection would otherwise join the new one, as they
            // start to count again once a single object is selected.
            session.selected_objects.clear();
            doc::Pos focus = pos;
            focus.off += kAnchorBytes;
            session.selection = Selection{pos, focus};
            continue;
        }
        // The object that is the selection itself can't be toggled off here; naming it again
        // changes nothing.
        if (*current == pos)
            continue;
        auto& extra = session.selected_objects;
        if (const auto found = std::find(extra.begin(), extra.end(), pos); found != extra.end())
            extra.erase(found);
        else
            extra.push_back(pos);
    }
    return positions_result(session);
}

// Reads the index leniently: a missing or non-numeric value gives 0, a negative one gives 0 and
// 2.9 gives 2. The caller's bounds check then refuses what is too large.
std::uint64_t pane_index_param(const json::Value& params)
{
    const json::Value* value = params.get("index");
    if (!value || !value->is_number())
        return 0;
    if (const auto whole = value->as_u64())
        return *whole;
    // A whole number that fits a signed integer but not an unsigned one is negative.
    if (value->as_i64())
        return 0;
    const double number = *value->as_f64();
    // Written as a negated comparison so that NaN, which compares false, ends up here too.
    if (!(number > 0))
        return 0;
    // As a double this literal rounds to 2 to the power 64, the first value that doesn't fit.
    // Casting such a number would be undefined behaviour, so it is replaced by the largest index.
    if (number >= 18446744073709551615.0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(std::trunc(number));
}

[[nodiscard]] Result<json::Value> select_objects(Session& session, const json::Value& params)
{
    const std::uint64_t index = pane_index_param(params);
    const auto entries = selection_pane_objects(session);
    if (index >= entries.size())
        return tl::make_unexpected(CommandError::failed("no such object"));
    doc::Pos focus = entries[index].pos;
    // The selection runs across the whole anchor, which is the form `selected_inline_object`
    // recognises as one selected object.
    focus.off += kAnchorBytes;
    session.selection = Selection{entries[index].pos, focus};
    return selection_to_json(session);
}

// Prefers the name set on the placement, then a picture's alt text, then a kind name with a
// number. The number is the place in the whole pane, not a count per kind, so a picture listed
// third is "Picture 3" even if it is the only picture.
std::string pane_name(const doc::InlineObject& object, std::size_t number)
{
    if (const doc::Float* placement = placement_of(object); placement && placement->name)
        return placement->name.str();
    const std::string n = std::to_string(number);
    if (const auto* image = std::get_if<doc::InlineObject::Image>(&object.value))
        return image->alt.empty() ? "Picture " + n : image->alt;
    if (const auto* graphic = std::get_if<doc::InlineObject::Graphic>(&object.value)) {
        // A graphic without data is named as a chart.
        const auto kind = graphic->graphic ? graphic->graphic->kind : doc::GraphicKind::Chart;
        return std::string(kGraphicNames[static_cast<std::size_t>(kind)]) + " " + n;
    }
    if (const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value))
        return std::string(kShapeNames[static_cast<std::size_t>(shape->kind)]) + " " + n;
    return "Group " + n;
}

// Indexed by the variant's alternative, so `doc::InlineObject::value` has to begin with picture,
// graphic, shape and group in this order. The pane lists drawing objects only, which keeps the
// index within these four.
constexpr std::array<std::string_view, 4> kPaneKinds = {"picture", "graphic", "shape", "group"};

[[nodiscard]] Result<json::Value> selection_pane(Session& session, const json::Value&)
{
    json::Value list = json::Value::array();
    const auto entries = selection_pane_objects(session);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const doc::InlineObject& object = entries[i].object;
        const auto size = object_size(object).value_or(std::pair{0.0F, 0.0F});
        json::Value entry = json::Value::object();
        entry.set("index", json::Value(static_cast<std::uint64_t>(i)));
        entry.set("kind", json::Value(std::string(kPaneKinds[object.value.index()])));
        // Names count from 1 while the "index" member counts from 0.
        entry.set("name", json::Value(pane_name(object, i + 1)));
        entry.set("pos", pos_value(entries[i].pos));
        json::Value dims = json::Value::array();
        // JSON has no form for NaN or infinity, so the sizes go through a helper instead of being
        // written directly.
        dims.push(finite_or_null(size.first));
        dims.push(finite_or_null(size.second));
        entry.set("size", std::move(dims));
        const doc::Float* placement = placement_of(object);
        entry.set("hidden", json::Value(placement && placement->hidden));
        list.push(std::move(entry));
    }
    return list;
}

constexpr CommandTraits kSelectTraits{.macro = MacroRule::Always, .ends_equation_edit = true};
// For select.addObject, which builds up `session.selected_objects` from one call to the next and
// so needs the list kept between them; select.objects uses the plain traits above.
constexpr CommandTraits kKeepsObjects{
    .macro = MacroRule::Always, .keeps_object_selection = true, .ends_equation_edit = true};

// The first of objects, pos and index given; one is needed.
constexpr ParamSpec kAddObjectParams[] = {
    {.name = "pos", .type = ParamType::Object, .description = "the object's position"},
    {.name = "index", .type = ParamType::Count, .description = "its Selection Pane index"},
    {.name = "objects", .type = ParamType::Array, .description = "positions or Selection Pane indexes"},
};
// The fallback of 0 matches `pane_index_param`, so a call without an index selects the first
// object in the pane.
constexpr ParamSpec kSelectObjectsParams[] = {
    {.name = "index", .type = ParamType::Count, .fallback = "0", .description = "its Selection Pane index"}};

constexpr std::array kSelectionPaneCommands = {
    CommandSpec{"arrange.selectionPane", "Selection Pane", "Layout › Arrange", "", "{}", always_available,
                selection_pane, false, carrying_connectors({}), kNoParams},
};

constexpr std::array kObjectSelectionCommands = {
    CommandSpec{"select.addObject", "Add Object to Selection", "Home › Editing › Select", "",
                R"({"pos"?: Pos, "index"?: n, "objects"?: [Pos | n]}  (n: its Selection Pane index; with no object selected yet, the first one becomes the selection))",
                always_available, select_add_object, false, kKeepsObjects, declare_params(kAddObjectParams)},
    CommandSpec{"select.objects", "Select Objects", "Home › Editing › Select", "", R"({"index"?: n})",
                always_available, select_objects, false, kSelectTraits, declare_params(kSelectObjectsParams)},
};

}

std::span<const CommandSpec> selection_pane_commands() { return kSelectionPaneCommands; }
std::span<const CommandSpec> object_selection_commands() { return kObjectSelectionCommands; }

}
