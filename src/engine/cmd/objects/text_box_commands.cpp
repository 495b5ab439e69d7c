/*
 * Sets how a selected text box shows its text and which box that text runs on into. Each handler
 * finds the selected box through `selected_text_box`, edits the `body` of the box's part in
 * `session.document.parts`, and then touches the paragraph that anchors the box so that the change
 * reaches the layout. A link is a single part id in `body.next`, so a chain of boxes is followed
 * by going from part to part. Direction and alignment share `change_body`, while linking runs its
 * own row of checks before it writes. The command table at the end ties each handler to the test
 * that says whether it is available.
 */
#include "engine/cmd/objects/text_box_commands.h"

#include "base/utf8.h"
#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"
#include "jsonform/document_instances.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace calvera::engine {

namespace {

constexpr std::string_view kSelectTextBox = "select a text box first";
constexpr std::string_view kAlreadyLinked = "this text box is already linked: break the link first";
constexpr std::string_view kSelectLinked = "select a text box linked to another first";

// A missing member and one of another type both give nullopt, so the callers' `value_or` treats
// {"dir": 5} like no `dir` at all and takes the default.
std::optional<std::string_view> string_member(const json::Value& params, std::string_view key)
{
    const json::Value* value = params.is_object() ? param_member(params, key) : nullptr;
    return value && value->is_string() ? std::optional(value->str()) : std::nullopt;
}

// Returns null both for an unknown id and for a part of another kind, so callers need just one
// test. The pointer leads into the document's part map and is meant for reading at once, not for
// keeping across an edit.
const doc::Part* text_box_part(const Session& session, std::uint32_t id)
{
    const auto& parts = *session.document.parts;
    const auto found = parts.find(id);
    return found == parts.end() || found->second.kind != doc::PartKind::TextBox ? nullptr : &found->second;
}

// Returning nullopt means the command is available; a text is the reason it isn't. The missing
// selection is tested first, since only a selected box has a part whose `next` can be read.
AvailabilityReason need_unlinked_text_box(const Session& session)
{
    const auto box = selected_text_box(session);
    if (!box)
        return kSelectTextBox;
    if (const doc::Part* part = text_box_part(session, box->second); part && part->body.next)
        return kAlreadyLinked;
    return std::nullopt;
}

// No selected box and a selected box without a link give the same reason, because either way there
// is no link to break.
AvailabilityReason need_linked_text_box(const Session& session)
{
    const auto box = selected_text_box(session);
    const doc::Part* part = box ? text_box_part(session, box->second) : nullptr;
    if (!part || !part->body.next)
        return kSelectLinked;
    return std::nullopt;
}

// The anchoring paragraph gets a fresh stamp, so that the next layout flows the box's text anew.
[[nodiscard]] Result<void> touch_object(Session& session, const doc::Pos& pos)
{
    TRY(update_object_at(session, pos, [](doc::InlineObject&) {}));
    return {};
}

// Changes the selected box's body record and answers {"textBox", "body"}.
template <typename Change>
[[nodiscard]] Result<json::Value> change_body(Session& session, Change change)
{
    // Callers turn their parameters into a value before they come here, so a bad parameter is
    // refused while the document is still untouched.
    const auto box = selected_text_box(session);
    if (!box)
        return tl::make_unexpected(CommandError::not_available(std::string(kSelectTextBox)));
    // The mutable map is taken first and searched afterwards, so that `found` points into the map
    // that is written to.
    auto& parts = session.document.parts.make_mut();
    const auto found = parts.find(box->second);
    if (found == parts.end())
        return tl::make_unexpected(CommandError::failed("text box vanished"));
    change(found->second.body);
    // The answer is built from a copy, because `touch_object` edits the document again and `found`
    // shouldn't be relied on after that.
    const doc::TextBody body = found->second.body;
    TRY(touch_object(session, box->first));
    json::Value result = json::Value::object();
    result.set("textBox", json::Value(static_cast<std::uint64_t>(box->second)));
    result.set("body", json::to_tree(body));
    return result;
}

[[nodiscard]] Result<json::Value> shape_text_direction(Session& session, const json::Value& params)
{
    // Without `dir` the text goes back to horizontal. Each direction has two accepted spellings:
    // "vert" and "rotate90" both end as `Vert`, for instance. The comparison is exact, so "Vert"
    // is refused.
    const std::string_view dir = string_member(params, "dir").value_or("horz");
    doc::TextBodyVert vert;
    if (dir == "horz" || dir == "horizontal")
        vert = doc::TextBodyVert::Horz;
    else if (dir == "vert" || dir == "rotate90")
        vert = doc::TextBodyVert::Vert;
    else if (dir == "vert270" || dir == "rotate270")
        vert = doc::TextBodyVert::Vert270;
    else if (dir == "wordArtVert" || dir == "stacked")
        vert = doc::TextBodyVert::Stacked;
    else
        return tl::make_unexpected(CommandError::bad_params("unknown text direction `" + std::string(dir) + "`"));
    return change_body(session, [vert](doc::TextBody& body) { body.vert = vert; });
}

[[nodiscard]] Result<json::Value> shape_align_text(Session& session, const json::Value& params)
{
    // Works like the text direction: the name is matched first and `change_body` does the rest.
    // Without `anchor` the lines go to the top; "ctr", "middle" and "center" all give `Center`.
    const std::string_view anchor = string_member(params, "anchor").value_or("t");
    doc::TextBodyAnchor value;
    if (anchor == "t" || anchor == "top")
        value = doc::TextBodyAnchor::Top;
    else if (anchor == "ctr" || anchor == "middle" || anchor == "center")
        value = doc::TextBodyAnchor::Center;
    else if (anchor == "b" || anchor == "bottom")
        value = doc::TextBodyAnchor::Bottom;
    else
        return tl::make_unexpected(CommandError::bad_params("unknown text alignment `" + std::string(anchor) + "`"));
    return change_body(session, [value](doc::TextBody& body) { body.anchor = value; });
}

[[nodiscard]] Result<json::Value> shape_link(Session& session, const json::Value& params)
{
    // Links the selected box to an empty one. The checks run from the cheapest to the ones that
    // walk all chains and the target's text, and the first write comes after the last of them, so
    // a refused link leaves the document as it was.
    const auto source = selected_text_box(session);
    if (!source)
        return tl::make_unexpected(CommandError::not_available(std::string(kSelectTextBox)));
    const auto [source_pos, s] = *source;
    const json::Value* target = params.is_object() ? param_member(params, "target") : nullptr;
    if (!target)
        return tl::make_unexpected(CommandError::bad_params("`target`: the text box to link to"));
    std::optional<doc::Pos> target_pos;
    // An unsigned integer is an index into the Selection Pane's list, and anything else is read as
    // a position. With three objects the indexes 0 to 2 are valid; 3 leaves `target_pos` empty and
    // ends in "no object there".
    if (target->is_u64()) {
        const auto objects = selection_pane_objects(session);
        const std::uint64_t n = *target->as_u64();
        if (n < objects.size())
            target_pos = objects[n].pos;
    } else {
        target_pos = pos_from_json(*target);
    }
    if (!target_pos)
        return tl::make_unexpected(CommandError::bad_params("no object there"));
    // The position must lead to a paragraph, to an object in it, to a shape, and to a story whose
    // part really is a text box. Each step may give null, and all of those cases end in the same
    // refusal.
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, target_pos->story, target_pos->path);
    const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, target_pos->off) : nullptr;
    const auto* shape = object ? std::get_if<doc::InlineObject::Shape>(&object->value) : nullptr;
    if (!shape || !shape->story || !text_box_part(session, *shape->story))
        return tl::make_unexpected(CommandError::bad_params("the target isn't a text box"));
    const std::uint32_t t = *shape->story;
    // A box holds just one `next`, so setting it here without the test would silently drop an
    // existing link and cut off the boxes behind it.
    if (const doc::Part* part = text_box_part(session, s); part && part->body.next)
        return tl::make_unexpected(CommandError::failed(std::string(kAlreadyLinked)));
    // Keeps the links free of loops. With A → B → C in place, linking C back to A would let the
    // text run in a circle. The test for `t == s` stands alone because `chain` can be absent.
    const auto chain = doc::text_box_chain_of(session.document, s);
    if (t == s || (chain && std::find(chain->begin(), chain->end(), t) != chain->end()))
        return tl::make_unexpected(
            CommandError::failed("a text box can't link to itself or to a box its text already runs through"));
    // Every box but the first in a chain is the target of some link, and a box may be the target
    // of only one. For the chain A, B, C the search starts at B, so B and C are refused while A
    // passes this test. An empty chain is searched from its beginning, as stepping one further
    // would leave the range.
    for (const auto& other : doc::part_link_chains(session.document)) {
        if (std::find(other.begin() + (other.empty() ? 0 : 1), other.end(), t) != other.end())
            return tl::make_unexpected(CommandError::failed("another text box already links to that one"));
    }
    // Whitespace doesn't count as text, so a box holding nothing but spaces or empty paragraphs
    // can still be linked to.
    const std::string text = doc::story_plain_text(session.document, doc::StoryRef::part(t), doc::PlainTextMode::Visible);
    if (!base::trim_whitespace(text).empty())
        return tl::make_unexpected(CommandError::failed("the text box to link to must be empty"));
    auto& parts = session.document.parts.make_mut();
    if (const auto found = parts.find(s); found != parts.end())
        found->second.body.next = t;
    // Both anchors are touched, since the link changes what is shown in either box: the source's
    // text now goes on in the target.
    TRY(touch_object(session, source_pos));
    TRY(touch_object(session, *target_pos));
    json::Value result = json::Value::object();
    result.set("textBox", json::Value(static_cast<std::uint64_t>(s)));
    result.set("next", json::Value(static_cast<std::uint64_t>(t)));
    return result;
}

[[nodiscard]] Result<json::Value> shape_break_link(Session& session, const json::Value&)
{
    const auto box = selected_text_box(session);
    if (!box)
        return tl::make_unexpected(CommandError::not_available(std::string(kSelectTextBox)));
    auto& parts = session.document.parts.make_mut();
    const auto found = parts.find(box->second);
    if (found == parts.end())
        return tl::make_unexpected(CommandError::failed("text box vanished"));
    if (!found->second.body.next)
        return tl::make_unexpected(CommandError::not_available("this text box isn't linked to another"));
    // Only the selected box's own link goes. With A → B → C, breaking at A leaves B still linked
    // to C.
    found->second.body.next.reset();
    TRY(touch_object(session, box->first));
    json::Value result = json::Value::object();
    result.set("textBox", json::Value(static_cast<std::uint64_t>(box->second)));
    return result;
}

constexpr std::string_view kText = "Shape Format › Text";

// Each direction and anchor also goes by its plain name.
constexpr std::array<std::string_view, 8> kTextDirectionNames = {
    "horz", "vert", "vert270", "wordArtVert", "horizontal", "rotate90", "rotate270", "stacked"};
constexpr std::array<std::string_view, 7> kTextAnchorNames = {"t", "ctr", "b", "top", "middle", "center", "bottom"};
// `fallback` is written as JSON, hence the quotes inside the string. It has to agree with the
// `value_or` default in `shape_text_direction`, and the choices with the names compared there.
constexpr ParamSpec kTextDirectionParams[] = {
    {.name = "dir", .type = ParamType::Enum, .fallback = "\"horz\"", .choices = kTextDirectionNames,
     .description = "horizontal, all text turned 90° or 270°, or stacked"}};
constexpr ParamSpec kAlignTextParams[] = {
    {.name = "anchor", .type = ParamType::Enum, .fallback = "\"t\"", .choices = kTextAnchorNames,
     .description = "top, middle or bottom of the box"}};
// The type is `Any` because `shape_link` tells an index from a position by itself.
constexpr ParamSpec kLinkParams[] = {
    {.name = "target", .type = ParamType::Any, .required = true, .hint = "a position or Selection Pane index",
     .description = "the empty text box the text continues in"}};

// The availability tests and the handlers overlap on purpose of neither trusting the selection
// blindly: `shape_link` and `shape_break_link` look at the selection and the link again and answer
// with an error of their own.
constexpr std::array kTextBoxCommands = {
    CommandSpec{"shape.textDirection", "Text Direction", kText, "",
                R"({"dir"?: "horz|vert|vert270|wordArtVert" (default horz)}  (horizontal, rotate all text 90°, 270°, stacked; the selected text box or the one the caret is in))",
                need_text_box, shape_text_direction, true, carrying_connectors({}), declare_params(kTextDirectionParams)},
    CommandSpec{"shape.alignText", "Align Text", kText, "",
                R"({"anchor"?: "t|ctr|b" (default t)}  (top, middle, bottom of the box: for turned text, from the side its lines start on))",
                need_text_box, shape_align_text, true, carrying_connectors({}), declare_params(kAlignTextParams)},
    CommandSpec{"shape.link", "Create Link", kText, "",
                R"({"target": Pos | n}  (the empty text box the selected box's text continues in: its position, or its Selection Pane index))",
                need_unlinked_text_box, shape_link, true, carrying_connectors({}), declare_params(kLinkParams)},
    CommandSpec{"shape.breakLink", "Break Link", kText, "",
                R"({}  (the text stops at the end of the selected box; the boxes after it go back to their own text))",
                need_linked_text_box, shape_break_link, true, carrying_connectors({}), kNoParams},
};

}

// The table is a constant with static lifetime, so the span stays valid for the whole run.
std::span<const CommandSpec> text_box_commands() { return kTextBoxCommands; }

}
