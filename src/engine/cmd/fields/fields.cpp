/*
 * Carries out the field commands on the session's document. Handlers that act on existing fields
 * ask fields_in_selection which ones are meant; it picks from the sorted list that
 * story_field_refs builds, and changes are then written back at each field's start position
 * through edit_field_object. New fields go in through insert_field_object, which leaves the caret
 * behind them. A position is a byte offset into paragraph text, where an object is held by one
 * three-byte U+FFFC character, so offset arithmetic here moves in steps of kObjectBytes. The
 * constexpr tables tie command ids, shortcuts and parameters to the handlers, and the functions at
 * the end hand them out.
 */
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/fields/fields_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/field_instruction.h"
#include "doc/edit/story_walks.h"
#include "doc/story.h"
#include "engine/availability.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/references/references.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/text/text_input.h"
#include "engine/layout_caret_geometry.h"
#include "engine/declared_params.h"
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"

#include <algorithm>
#include <array>

namespace calvera::engine {

namespace {

using fields_detail::fields_unlink;
using fields_detail::insert_bookmark;
using fields_detail::insert_delete_bookmark;
using fields_detail::insert_link;
using fields_detail::insert_remove_link;
using fields_detail::kMaxFieldCode;
using fields_detail::kObjectBytes;
using fields_detail::link_targets;
using fields_detail::no_field;

// --- Finding fields ---------------------------------------------------------------------------------

std::optional<FieldRef> simple_field_at(const doc::Document& doc, const doc::Pos& pos)
{
    // A position whose path no longer leads to a paragraph gives no field rather than an error.
    const auto* paragraph = doc::paragraph_at(doc, pos.story, pos.path);
    if (!paragraph)
        return std::nullopt;
    const auto* object = doc::object_at(*paragraph, pos.off);
    const auto* field = object ? std::get_if<doc::InlineObject::Field>(&object->value) : nullptr;
    // Only a Field object matches. A FieldStart at this offset also gives none, because complex
    // fields need their end position too and are found through story_field_refs.
    if (!field)
        return std::nullopt;
    return FieldRef{pos, field->instr, std::nullopt, field->locked, field->code};
}

// The Field or FieldStart at the position, for writing.
template <typename Fn>
[[nodiscard]] Result<void> edit_field_object(Session& session, const doc::Pos& pos, Fn&& fn)
{
    // Callers pass the start of a FieldRef, so the callback may meet either a Field or a
    // FieldStart and has to test which one it holds. With no object at the offset the callback is
    // not run and the result is still success.
    auto paragraph = doc::paragraph_mut_at(session.document, pos.story, pos.path);
    if (!paragraph)
        return tl::make_unexpected(command_error_from_doc(paragraph.error()));
    auto edit = (*paragraph)->edit();
    if (auto* object = doc::object_at_mut(edit, pos.off))
        fn(*object);
    return {};
}

// --- Field commands ---------------------------------------------------------------------------------

[[nodiscard]] Result<json::Value> view_field_codes(Session& session, const json::Value& params)
{
    // An explicit value sets the switch, so repeating the command changes nothing further; without
    // one the current state is flipped.
    const auto value = param_bool(params, "value");
    session.view.fieldCodes = value ? *value : !session.view.fieldCodes;
    // Codes and results differ in length, so lines laid out under the previous setting no longer
    // fit what is shown.
    reset_layout_caches(session);
    return json::Value::object({{"value", session.view.fieldCodes}});
}

// Flips the code flag of each simple field by itself, so a mixed selection stays mixed: one field
// showing its code and one showing its result swap roles.
[[nodiscard]] Result<json::Value> fields_toggle_code(Session& session, const json::Value&)
{
    std::size_t count = 0;
    for (const auto& field : fields_in_selection(session)) {
        // Complex fields have no code flag to flip. They are not counted either, so a selection
        // holding nothing but complex fields ends in the no_field error below.
        if (field.end)
            continue;
        TRY(edit_field_object(session, field.start, [](doc::InlineObject& object) {
            if (auto* f = std::get_if<doc::InlineObject::Field>(&object.value))
                f->code = !f->code;
        }));
        ++count;
    }
    if (count == 0)
        return tl::make_unexpected(no_field());
    return json::Value::object({{"fields", count}});
}

// Rewrites the instruction of one field, the first in document order when several are selected,
// and then has the fields recomputed.
[[nodiscard]] Result<json::Value> fields_set_code(Session& session, const json::Value& params)
{
    const std::string_view given = TRY(param_str_required(params, "code"));
    const std::string code(base::trim_whitespace(given));
    // The limit counts bytes after trimming. U+FFFC is refused because that character marks an
    // object's place in paragraph text.
    if (code.empty() || code.size() > kMaxFieldCode || code.find(doc::kObjectReplacementUtf8) != std::string::npos)
        return tl::make_unexpected(CommandError::bad_params("bad field code"));
    const auto fields = fields_in_selection(session);
    if (fields.empty())
        return tl::make_unexpected(no_field());
    // The instruction lives in the Field object of a simple field but in the FieldStart of a
    // complex one, so both are handled.
    TRY(edit_field_object(session, fields.front().start, [&](doc::InlineObject& object) {
        if (auto* f = std::get_if<doc::InlineObject::Field>(&object.value))
            f->instr = code;
        else if (auto* s = std::get_if<doc::InlineObject::FieldStart>(&object.value))
            s->instr = code;
    }));
    // The stored result still belongs to the old instruction until this runs. Unlike in
    // insert_field_with, a failure here is passed on to the caller.
    TRY(update_fields(session));
    return json::Value::object({{"instr", code}});
}

// Shared by lock and unlock. It sets the flag rather than flipping it, so a mixed selection ends
// up uniform, and the count returned includes fields that already had the wanted state.
[[nodiscard]] Result<json::Value> set_fields_locked(Session& session, bool value)
{
    const auto fields = fields_in_selection(session);
    if (fields.empty())
        return tl::make_unexpected(no_field());
    for (const auto& field : fields) {
        TRY(edit_field_object(session, field.start, [&](doc::InlineObject& object) {
            if (auto* f = std::get_if<doc::InlineObject::Field>(&object.value))
                f->locked = value;
            else if (auto* s = std::get_if<doc::InlineObject::FieldStart>(&object.value))
                s->locked = value;
        }));
    }
    return json::Value::object({{"fields", fields.size()}, {"locked", value}});
}

[[nodiscard]] Result<json::Value> fields_lock(Session& session, const json::Value&) { return set_fields_locked(session, true); }
[[nodiscard]] Result<json::Value> fields_unlock(Session& session, const json::Value&)
{
    return set_fields_locked(session, false);
}

// Selects the nearest field before or after the start of the selection, within the same story, and
// wraps around at either end. It relies on story_field_refs returning the fields sorted by start.
[[nodiscard]] Result<json::Value> select_adjacent_field(Session& session, bool forward)
{
    const auto [start, end] = selection_range(session.selection);
    const auto fields = story_field_refs(session.document, start.story);
    if (fields.empty())
        return tl::make_unexpected(CommandError::failed("the document has no fields"));
    // Points into the local list of fields, which outlives each use below.
    const FieldRef* chosen = nullptr;
    if (forward) {
        // A caret accepts a field that starts right at it, while a selection demands one that
        // starts later; otherwise repeating the command would pick the field it has just selected.
        // With simple fields at 4 and 10 in one paragraph, a caret at 4 selects 4 to 7, the next
        // call goes to 10, and the one after wraps back to 4.
        const bool collapsed = session.selection.collapsed();
        for (const auto& field : fields) {
            if (collapsed ? !pos_before(field.start, start) : pos_before(start, field.start)) {
                chosen = &field;
                break;
            }
        }
        if (!chosen)
            chosen = &fields.front();
    } else {
        // No early exit: every field before the selection overwrites the choice, so the last one
        // left is the closest.
        for (const auto& field : fields) {
            if (pos_before(field.start, start))
                chosen = &field;
        }
        if (!chosen)
            chosen = &fields.back();
    }
    // The selection has to cover the whole field including its last object character: a simple
    // field at 4 gives 4 to 7, and a complex one runs to three bytes past the start of its end
    // marker.
    doc::Pos focus = chosen->end.value_or(chosen->start);
    focus.off += kObjectBytes;
    session.selection = Selection{chosen->start, focus};
    return selection_to_json(session);
}

[[nodiscard]] Result<json::Value> fields_next(Session& session, const json::Value&)
{
    return select_adjacent_field(session, true);
}
[[nodiscard]] Result<json::Value> fields_previous(Session& session, const json::Value&)
{
    return select_adjacent_field(session, false);
}

// Having no field is an ordinary answer here, an empty array, not the error that the editing
// commands give.
[[nodiscard]] Result<json::Value> fields_selected(Session& session, const json::Value&)
{
    auto out = json::Value::array();
    for (const auto& field : fields_in_selection(session))
        out.push(field_to_json(field));
    return out;
}

// --- Insertion ----------------------------------------------------------------------------------------

[[nodiscard]] Result<void> insert_field_object(Session& session, std::string instr, std::string result)
{
    // The formatting is taken before the insertion point is resolved, so nothing that call does to
    // the session can alter it.
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    doc::InlineObject::Field field;
    field.instr = std::move(instr);
    field.result = std::move(result);
    auto after = doc::insert_object_at(session.document, at, doc::InlineObject(std::move(field)), props);
    if (!after)
        return tl::make_unexpected(command_error_from_doc(after.error()));
    // The caret lands after the new object, so further typing or another insertion follows the
    // field.
    session.selection = selection_caret(*after);
    return {};
}

// Fallbacks are written as JSON text, which is why the default string carries its own escaped
// quotes while the Boolean does not.
constexpr ParamSpec kDateTimeParams[] = {
    {.name = "format", .type = ParamType::String, .fallback = "\"M/d/yyyy\""},
    {.name = "update", .type = ParamType::Boolean, .fallback = "false", .description = "true inserts a DATE field"},
};

// Inserts the current date either as plain text or as a field that can be recomputed later. Both
// start out showing the same text: with the default format, "update" stores the instruction DATE
// \@ "M/d/yyyy" and the formatted date as its first result.
[[nodiscard]] Result<json::Value> insert_date_time(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kDateTimeParams)));
    const std::string pattern(*params.text("format"));
    const std::string text = format_current_date(pattern);
    if (*params.boolean("update")) {
        TRY(insert_field_object(session, "DATE \\@ \"" + pattern + "\"", text));
    } else {
        TRY(insert_text_at_caret(session, text, EndLists::Yes));
    }
    return selection_to_json(session);
}

// Common path for inserting a field from an instruction. The instruction is trimmed before it is
// checked and stored, whereas the given result is stored as it is and may be replaced by the
// update that follows.
[[nodiscard]] Result<json::Value> insert_field_with(Session& session, std::string_view given, std::string result)
{
    const std::string instr(base::trim_whitespace(given));
    if (instr.empty() || instr.size() > kMaxFieldCode)
        return tl::make_unexpected(CommandError::bad_params("bad field code"));
    TRY(insert_field_object(session, instr, std::move(result)));
    // The new field shows what can be computed now; a failure to update others does not undo it.
    (void)update_fields(session);
    return selection_to_json(session);
}

// The result may be left out; it then starts empty and is left to the update in insert_field_with.
constexpr ParamSpec kFieldParams[] = {
    {.name = "instr", .type = ParamType::String, .required = true, .description = "the field code"},
    {.name = "result", .type = ParamType::String, .fallback = "\"\""},
};

[[nodiscard]] Result<json::Value> insert_field(Session& session, const json::Value& given)
{
    const auto params = TRY(DeclaredParams::read(given, declare_params(kFieldParams)));
    return insert_field_with(session, *params.text("instr"), std::string(*params.text("result")));
}

// The template argument indexes kNames, 0 for DATE, 1 for TIME and 2 for PAGE, so a new entry
// needs the array enlarged as well. Each instantiation is an ordinary function that a command
// table can point to.
template <std::size_t Kind>
[[nodiscard]] Result<json::Value> insert_fixed_field(Session& session, const json::Value&)
{
    static constexpr std::array<std::string_view, 3> kNames = {"DATE", "TIME", "PAGE"};
    return insert_field_with(session, kNames[Kind], {});
}

// Inserts a field for a core document property, with the property's present value as its result,
// so it reads correctly without an update_fields call.
[[nodiscard]] Result<json::Value> insert_doc_property(Session& session, const json::Value& params)
{
    // Lower-casing lets any spelling match the comparisons below, and it also determines the name
    // written into a DOCPROPERTY instruction.
    const std::string name = doc::unicode_lower(param_str(params, "name").value_or("Title"));
    const auto& core = *session.document.core;
    std::string instr;
    std::string value;
    if (name == "title") {
        instr = "TITLE", value = core.title;
    } else if (name == "author" || name == "creator") {
        instr = "AUTHOR", value = core.creator;
    } else if (name == "subject") {
        value = core.subject;
    } else if (name == "keywords") {
        value = core.keywords;
    } else if (name == "comments" || name == "description") {
        value = core.description;
    } else if (name == "category") {
        value = core.category;
    } else {
        return tl::make_unexpected(CommandError::bad_params("unknown property"));
    }
    // Title and author have field types of their own; the other properties go through the general
    // one. "Keywords", for example, becomes DOCPROPERTY keywords, while "creator" has already
    // become AUTHOR.
    if (instr.empty())
        instr = "DOCPROPERTY " + name;
    TRY(insert_field_object(session, std::move(instr), std::move(value)));
    return selection_to_json(session);
}

// --- The lists ------------------------------------------------------------------------------------

constexpr ParamSpec kFieldCodesParams[] = {
    {.name = "value", .type = ParamType::Boolean, .description = "left out, the field codes show or hide in turn"}};
constexpr ParamSpec kSetCodeParams[] = {{.name = "code", .type = ParamType::String, .required = true}};
// The first of url, top, bookmark and heading given is the target; with none the link dialog opens.
constexpr ParamSpec kLinkParams[] = {
    {.name = "url", .type = ParamType::String},
    {.name = "top", .type = ParamType::Boolean, .description = "true: the top of the document"},
    {.name = "bookmark", .type = ParamType::String},
    {.name = "heading", .type = ParamType::Count, .description = "the heading's block, as link.targets gives it"},
    {.name = "text", .type = ParamType::String, .description = "the shown text; left out, the target's"},
};
// Used by both the insert and the delete command for bookmarks.
constexpr ParamSpec kBookmarkParams[] = {{.name = "name", .type = ParamType::String, .required = true}};
constexpr std::string_view kDocPropertyNames[] = {"Title", "Author", "Subject", "Keywords", "Comments", "Category"};
// Any case; also creator and description. Other names are refused.
constexpr ParamSpec kDocPropertyParams[] = {
    {.name = "name", .type = ParamType::String, .fallback = "\"Title\"", .choices = kDocPropertyNames}};

constexpr std::string_view kQuickParts = "Insert › Text › Quick Parts";

// The flag after the handler is true in rows whose handler can edit the document, and false where
// it just reads, moves the selection or changes the view. Callers receive the rows in this order.
constexpr CommandSpec kFieldCommands[] = {
    {"view.fieldCodes", "Field Codes", "View › Show", "Alt+F9", R"({"value"?: bool})", always_available,
     view_field_codes, false, {}, declare_params(kFieldCodesParams)},
    {"fields.toggleCode", "Toggle Field Codes", kQuickParts, "Shift+F9", "{}", always_available, fields_toggle_code, true, {}, kNoParams},
    {"fields.setCode", "Edit Field Code", kQuickParts, "", R"({"code": string})", always_available, fields_set_code, true, {},
     declare_params(kSetCodeParams)},
    {"fields.unlink", "Unlink Fields", kQuickParts, "Mod+Shift+F9", "{}", always_available, fields_unlink, true, {}, kNoParams},
    {"fields.lock", "Lock Fields", kQuickParts, "Mod+F11", "{}", always_available, fields_lock, true, {}, kNoParams},
    {"fields.unlock", "Unlock Fields", kQuickParts, "Mod+Shift+F11", "{}", always_available, fields_unlock, true, {}, kNoParams},
    {"fields.next", "Next Field", kQuickParts, "Alt+F1", "{}", always_available, fields_next, false, {}, kNoParams},
    {"fields.previous", "Previous Field", kQuickParts, "Shift+F11 / Alt+Shift+F1", "{}", always_available,
     fields_previous, false, {}, kNoParams},
    {"fields.selected", "Selected Fields", kQuickParts, "", "{}", always_available, fields_selected, false, {}, kNoParams},
};

// The handlers of these rows are declared in fields_internal.h. Listing the link targets is the
// one row that leaves the document alone, hence its false flag.
constexpr CommandSpec kLinkCommands[] = {
    {"insert.link", "Link", "Insert › Links", "Mod+K",
     R"({"url": string} | {"bookmark": name} | {"heading": block (see link.targets)} | {"top": true}, "text"?: string (Place in This Document: a bookmark, a heading or the top of the document))",
     always_available, insert_link, true, {}, declare_params(kLinkParams)},
    {"link.targets", "Link", "Insert › Links", "", "{}", always_available, link_targets, false, {}, kNoParams},
    {"insert.removeLink", "Remove Hyperlink", "Insert › Links", "", "{}", always_available, insert_remove_link, true, {}, kNoParams},
    {"insert.bookmark", "Bookmark", "Insert › Links", "Mod+Shift+F5", R"({"name": string})", always_available,
     insert_bookmark, true, {}, declare_params(kBookmarkParams)},
    {"insert.deleteBookmark", "Delete Bookmark", "Insert › Links", "", R"({"name": string})", always_available,
     insert_delete_bookmark, true, {}, declare_params(kBookmarkParams)},
};

constexpr CommandSpec kDateTimeCommands[] = {
    {"insert.dateTime", "Date & Time", "Insert › Text", "", R"({"format"?: "M/d/yyyy", "update"?: bool})",
     always_available, insert_date_time, true, {}, declare_params(kDateTimeParams)},
};

// The template arguments must stay in step with kNames in insert_fixed_field, since nothing else
// connects a row's id to the field it inserts.
constexpr CommandSpec kInsertFieldCommands[] = {
    {"insert.field", "Field", kQuickParts, "Mod+F9", R"({"instr": string, "result"?: string})", always_available,
     insert_field, true, {}, declare_params(kFieldParams)},
    {"insert.dateField", "Insert Date Field", kQuickParts, "Alt+Shift+D", "{}", always_available, insert_fixed_field<0>,
     true, {}, kNoParams},
    {"insert.timeField", "Insert Time Field", kQuickParts, "Alt+Shift+T", "{}", always_available, insert_fixed_field<1>,
     true, {}, kNoParams},
    {"insert.pageField", "Insert Page Field", kQuickParts, "Alt+Shift+P", "{}", always_available, insert_fixed_field<2>,
     true, {}, kNoParams},
};

constexpr CommandSpec kDocPropertyCommands[] = {
    {"insert.docProperty", "Document Property", kQuickParts, "",
     R"({"name"?: "Title|Author|Subject|Keywords|Comments|Category" (default Title, any case)})", always_available,
     insert_doc_property, true, {}, declare_params(kDocPropertyParams)},
};

}

// Searches the text from left to right, stepping over the three bytes of each match. Text made of
// "a", an object, "b" and another object gives 1 and 5. Callers pair the n-th offset with the n-th
// entry of objects().
std::vector<std::uint64_t> object_char_offsets(const doc::Paragraph& paragraph)
{
    std::vector<std::uint64_t> out;
    const std::string& text = paragraph.text();
    for (auto at = text.find(doc::kObjectReplacementUtf8); at != std::string::npos;
         at = text.find(doc::kObjectReplacementUtf8, at + kObjectBytes))
        out.push_back(at);
    return out;
}

// Merges two sources: simple fields read from the objects of each paragraph, and complex ones from
// doc::story_fields, which may have their end in a different place from their start.
std::vector<FieldRef> story_field_refs(const doc::Document& doc, doc::StoryRef story)
{
    std::vector<FieldRef> out;
    for (const auto& path : doc::story_paragraph_paths(doc, story)) {
        const auto* paragraph = doc::paragraph_at(doc, story, path);
        if (!paragraph)
            continue;
        const auto offsets = object_char_offsets(*paragraph);
        const auto& objects = paragraph->objects();
        // Stops at the shorter of the two lists, so a mismatch between objects and placeholder
        // characters cannot read past either.
        for (std::size_t i = 0; i < objects.size() && i < offsets.size(); ++i) {
            if (const auto* f = std::get_if<doc::InlineObject::Field>(&objects[i].value))
                out.push_back({doc::Pos{story, path, offsets[i]}, f->instr, std::nullopt, f->locked, f->code});
        }
    }
    for (const auto& span : doc::story_fields(doc, story))
        out.push_back({span.start, span.instr, span.end, span.locked, false});
    // The two groups were appended one after the other, so they have to be interleaved.
    // select_adjacent_field and the innermost-field search in fields_in_selection both depend on
    // this order.
    std::stable_sort(out.begin(), out.end(), [](const FieldRef& a, const FieldRef& b) { return pos_before(a.start, b.start); });
    return out;
}

// Tries its rules from the most to the least direct: fields starting inside the selection, a
// simple field right at its start, a simple field just before it, and last the innermost complex
// field around it. The first rule that finds something decides, and an empty result means no
// field.
std::vector<FieldRef> fields_in_selection(const Session& session)
{
    const auto [start, end] = selection_range(session.selection);
    const auto fields = story_field_refs(session.document, start.story);
    std::vector<FieldRef> out;
    // The range is half open: for a selection from 4 to 10, a field starting at 4 counts and one
    // starting at 10 does not. A selection without any field start goes on to the caret rules,
    // using its start as the caret.
    if (!(start == end)) {
        for (const auto& field : fields) {
            if (!pos_before(field.start, start) && pos_before(field.start, end))
                out.push_back(field);
        }
        if (!out.empty())
            return out;
    }
    if (auto here = simple_field_at(session.document, start))
        return {*here};
    // A caret directly behind a simple field still means that field: at offset 7 this looks at
    // offset 4. The check keeps the unsigned offset from wrapping below zero near the paragraph's
    // beginning.
    if (start.off >= kObjectBytes) {
        doc::Pos before = start;
        before.off -= kObjectBytes;
        if (auto there = simple_field_at(session.document, before))
            return {*there};
    }
    // Starts are in ascending order, so of the nested fields around the caret the last match is
    // the innermost. With an outer field from 2 to 30 and an inner one from 10 to 20, a caret at
    // 15 gives the inner field and one at 25 the outer. A caret right at the end marker still
    // counts as inside.
    const FieldRef* around = nullptr;
    for (const auto& field : fields) {
        if (field.end && pos_before(field.start, start) && !pos_before(*field.end, start))
            around = &field;
    }
    if (around)
        return {*around};
    return {};
}

// "range" is what tells a complex field from a simple one; the end position itself is not passed
// on.
json::Value field_to_json(const FieldRef& field)
{
    return json::Value::object({{"pos", pos_value(field.start)},
                                {"instr", field.instr},
                                {"locked", field.locked},
                                {"range", field.end.has_value()},
                                {"code", field.code}});
}

// Clears the flag instead of flipping it and treats an empty selection as success, so it can be
// called without first checking for fields. Complex fields drop out because their code flag is
// false in every FieldRef.
Result<void> show_field_results(Session& session)
{
    for (const auto& field : fields_in_selection(session)) {
        if (!field.code)
            continue;
        TRY(edit_field_object(session, field.start, [](doc::InlineObject& object) {
            if (auto* f = std::get_if<doc::InlineObject::Field>(&object.value))
                f->code = false;
        }));
    }
    return {};
}

std::string format_current_date(std::string_view pattern)
{
    return doc::format_date_pattern(pattern, doc::date_parts_from_unix(field_clock_now()));
}

// The emptiness test comes first because front() needs a character. Length is counted in Unicode
// characters, not bytes, so 40 two-byte letters pass although they take 80 bytes.
bool is_valid_bookmark_name(std::string_view name)
{
    return !name.empty() && name.find(' ') == std::string_view::npos && base::utf8::scalar_count(name) <= 40 &&
           !(name.front() >= '0' && name.front() <= '9');
}

// Deletes start and end markers alike, but only a start counts as having found the bookmark:
// removing a lone end marker still returns false. Selection ends in the edited paragraphs are
// moved along with the text.
Result<bool> remove_bookmark_markers(Session& session, std::string_view name)
{
    bool found_start = false;
    // The list of stories is complete before the first deletion, so the parts are not being
    // iterated while paragraphs change.
    std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
    for (const auto& [id, part] : *session.document.parts)
        stories.push_back(doc::StoryRef::part(id));
    for (const auto story : stories) {
        for (const auto& path : doc::story_paragraph_paths(session.document, story)) {
            const auto* paragraph = doc::paragraph_at(session.document, story, path);
            if (!paragraph)
                continue;
            // Offsets are collected first and deleted afterwards, since a deletion would upset the
            // pairing of objects with offsets during the scan. Paragraphs without a marker are
            // never opened for writing.
            std::vector<std::uint64_t> marks;
            const auto offsets = object_char_offsets(*paragraph);
            const auto& objects = paragraph->objects();
            for (std::size_t i = 0; i < objects.size() && i < offsets.size(); ++i) {
                if (const auto* s = std::get_if<doc::InlineObject::BookmarkStart>(&objects[i].value); s && s->name == name) {
                    marks.push_back(offsets[i]);
                    found_start = true;
                } else if (const auto* e = std::get_if<doc::InlineObject::BookmarkEnd>(&objects[i].value);
                           e && e->name == name) {
                    marks.push_back(offsets[i]);
                }
            }
            if (marks.empty())
                continue;
            auto writable = doc::paragraph_mut_at(session.document, story, path);
            if (!writable)
                return tl::make_unexpected(command_error_from_doc(writable.error()));
            // Going from the last marker to the first keeps the remaining offsets valid: with
            // markers at 2 and 9, removing 9 to 12 leaves the one at 2 where it was.
            for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
                TRY(doc::delete_in_paragraph(**writable, *it, *it + kObjectBytes));
                // Each removed marker pulls later selection ends in the same paragraph back by
                // three bytes. With markers at 2 and 9, a caret at 12 moves to 9 and then to 6. An
                // offset smaller than three stops at zero instead of wrapping.
                for (doc::Pos* end : {&session.selection.anchor, &session.selection.focus}) {
                    if (end->story == story && end->path == path && end->off > *it)
                        end->off = end->off >= kObjectBytes ? end->off - kObjectBytes : 0;
                }
            }
        }
    }
    // Runs once after all removals, when the paragraphs have their final lengths.
    clamp_selection(session);
    return found_start;
}

// The spans refer to constexpr tables with static lifetime, so callers may keep them.
std::span<const CommandSpec> field_command_specs() { return kFieldCommands; }
std::span<const CommandSpec> link_commands() { return kLinkCommands; }
std::span<const CommandSpec> date_time_commands() { return kDateTimeCommands; }
std::span<const CommandSpec> insert_field_commands() { return kInsertFieldCommands; }
std::span<const CommandSpec> doc_property_commands() { return kDocPropertyCommands; }

}
