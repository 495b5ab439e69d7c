/*
 * Hides, shows and renames drawing objects, one at a time or, for visibility, all that the
 * selection pane lists. The single-object commands check their own value first, let named_object
 * turn the optional index into a position, and make the change through update_object_at. Show All
 * and Hide All walk the pane's list instead, and their availability tests read that same list.
 * Both the hidden flag and the name live in the object's placement.
 */
#include "engine/cmd/objects/object_visibility.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/session.h"

#include <algorithm>
#include <array>
#include <string>

namespace calvera::engine {
namespace {

// The object a command names: its place in the selection pane's list, or the selected object when
// no index is given (which also reaches objects in headers and footers, which the list leaves out).
[[nodiscard]] Result<doc::Pos> named_object(const Session& session, const json::Value& params)
{
    // An explicit null counts as no index, so both lead to the selected object.
    const json::Value* index = params.get("index");
    if (!index || index->is_null()) {
        const auto selected = first_selected_object(session);
        if (!selected)
            return tl::make_unexpected(CommandError::not_available("select a picture or shape first"));
        return selected->pos;
    }
    const auto place = index->as_u64();
    if (!place)
        return tl::make_unexpected(CommandError::bad_params("`index` must be a whole number of at least 0"));
    const auto entries = selection_pane_objects(session);
    // Indices start at 0: with three entries 0 to 2 are taken and 3 is refused.
    if (*place >= entries.size())
        return tl::make_unexpected(CommandError::failed("no such object"));
    return entries[*place].pos;
}

[[nodiscard]] Result<json::Value> set_hidden(Session& session, const json::Value& params)
{
    const json::Value* hidden = params.get("hidden");
    if (!hidden || !hidden->is_bool())
        return tl::make_unexpected(CommandError::bad_params("`hidden` must be true or false"));
    // The position is resolved only after `hidden` has passed its check, and TRY hands a failure
    // straight back, so a bad request ends before the document is changed.
    const doc::Pos pos = TRY(named_object(session, params));
    const bool value = hidden->boolean();
    const doc::InlineObject changed = TRY(update_object_at(session, pos, [&](doc::InlineObject& object) {
        // An object without a placement has no flag to set; it is left as it is and still returned
        // as the result.
        if (doc::Float* placement = placement_of(object))
            placement->hidden = value;
    }));
    return object_result(changed);
}

// Serves both availability tests. An empty list gives false for either value, so neither Show All
// nor Hide All is offered, while a list with both hidden and shown objects offers both.
bool any_listed(const Session& session, bool hidden)
{
    const auto entries = selection_pane_objects(session);
    return std::any_of(entries.begin(), entries.end(), [&](const ObjectRef& ref) {
        const doc::Float* placement = placement_of(ref.object);
        return placement && placement->hidden == hidden;
    });
}

AvailabilityReason need_hidden_object(const Session& session)
{
    if (!any_listed(session, true))
        return "no object is hidden";
    return std::nullopt;
}

AvailabilityReason need_shown_object(const Session& session)
{
    if (!any_listed(session, false))
        return "no object is shown";
    return std::nullopt;
}

// Every object of the list in one step, so one undo brings them all back as they were.
[[nodiscard]] Result<json::Value> set_all_hidden(Session& session, bool hidden)
{
    std::uint64_t changed = 0;
    // The list is built once, before the first change. Its positions hold through the loop because
    // each update alters an object in place and moves no text.
    for (const ObjectRef& ref : selection_pane_objects(session)) {
        const doc::Float* placement = placement_of(ref.object);
        // Objects already in the wanted state are passed over, so their paragraphs aren't stamped
        // anew and the count covers real changes only: hiding all of five objects with two already
        // hidden answers 3. The null test here is also what the callback below relies on when it
        // uses the placement unchecked.
        if (!placement || placement->hidden == hidden)
            continue;
        (void)TRY(update_object_at(session, ref.pos, [&](doc::InlineObject& object) { placement_of(object)->hidden = hidden; }));
        ++changed;
    }
    return json::Value::object({{"changed", changed}});
}

[[nodiscard]] Result<json::Value> show_all(Session& session, const json::Value&) { return set_all_hidden(session, false); }
[[nodiscard]] Result<json::Value> hide_all(Session& session, const json::Value&) { return set_all_hidden(session, true); }

// The tests run from the outside in: another kind of object gives a null shape, and a shape
// without a freeform stops before `ink` is read.
bool is_ink_stroke(const doc::InlineObject& object)
{
    const auto* shape = std::get_if<doc::InlineObject::Shape>(&object.value);
    return shape && shape->freeform && shape->freeform->ink;
}

// The name is checked in full before the object is looked up. In the control character test the
// cast to unsigned matters: where char is signed, the bytes of non-ASCII UTF-8 letters are
// negative and would pass for characters below 0x20.
[[nodiscard]] Result<json::Value> rename(Session& session, const json::Value& params)
{
    const json::Value* given = params.get("name");
    const auto text = given ? given->as_string() : std::nullopt;
    if (!text)
        return tl::make_unexpected(CommandError::bad_params("`name` must be a text"));
    // Trimming comes before the other checks, so a name made only of spaces counts as empty and
    // resets the name, and outer spaces don't count towards the length.
    const std::string_view name = base::trim_whitespace(*text);
    // Control characters cannot be written into a file's object names (XML forbids most of them).
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return tl::make_unexpected(CommandError::bad_params("the name can't hold control characters"));
    // The limit counts Unicode scalars, not bytes: "é" as a single code point is two bytes but
    // counts once.
    if (base::utf8::scalar_count(name) > doc::kMaxObjectNameChars)
        return tl::make_unexpected(CommandError::bad_params("the name is longer than " +
                                                            std::to_string(doc::kMaxObjectNameChars) + " characters"));
    const doc::Pos pos = TRY(named_object(session, params));
    const doc::InlineObject changed = TRY(update_object_at(session, pos, [&](doc::InlineObject& object) {
        // The callback returns nothing and so can't report a failure. It leaves an ink stroke
        // untouched, and the same test on the returned object produces the error.
        if (is_ink_stroke(object))
            return;
        if (doc::Float* placement = placement_of(object)) {
            // An empty name gives the object back its numbered one.
            if (name.empty())
                placement->name.reset();
            else
                placement->name = doc::OptStr(name);
        }
    }));
    if (is_ink_stroke(changed))
        return tl::make_unexpected(CommandError::failed("an ink stroke can't be renamed"));
    return object_result(changed);
}

// Like every drawing command they route the connectors again, which follow the shapes they join
// whether those show or not.
constexpr CommandTraits kTraits = carrying_connectors({});

// Shared by both single-object commands and not marked as required, in keeping with named_object's
// fallback to the selection.
constexpr ParamSpec kIndexDecl{
    .name = "index", .type = ParamType::Count, .description = "its Selection Pane index; left out, the selected object"};
constexpr ParamSpec kSetHiddenDecl[] = {{.name = "hidden", .type = ParamType::Boolean, .required = true}, kIndexDecl};
constexpr ParamSpec kRenameDecl[] = {
    {.name = "name", .type = ParamType::String, .required = true, .description = "empty gives back the numbered name"},
    kIndexDecl};

// Setting the flag and renaming are always available because an index can name an object with
// nothing selected; when both are lacking, named_object reports it as the command runs.
constexpr std::array kVisibilityCommands = {
    CommandSpec{"arrange.setHidden", "Show or Hide Object", "Layout › Arrange", "",
                R"({"hidden": bool, "index"?: n}  (n: its Selection Pane index; without it, the selected object))",
                always_available, set_hidden, true, kTraits, declare_params(kSetHiddenDecl)},
    CommandSpec{"arrange.showAll", "Show All", "Layout › Arrange", "", "{}", need_hidden_object, show_all, true,
                kTraits, kNoParams},
    CommandSpec{"arrange.hideAll", "Hide All", "Layout › Arrange", "", "{}", need_shown_object, hide_all, true, kTraits,
                kNoParams},
    CommandSpec{"arrange.rename", "Rename Object", "Layout › Arrange", "",
                R"({"name": string, "index"?: n}  (an empty name gives back the numbered one))", always_available,
                rename, true, kTraits, declare_params(kRenameDecl)},
};

}

// The span refers to an array of static storage, so callers may keep it for as long as the program
// runs.
std::span<const CommandSpec> object_visibility_commands() { return kVisibilityCommands; }

}
