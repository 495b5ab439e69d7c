/*
 * Serves the calls a citation manager makes on the open document. bridge_handle_call passes a call
 * to bridge_dispatch, which looks its name up in a table and runs a handler; handlers decode the
 * JSON arguments, work on the session and reply with a value or an error. BridgeState carries what
 * must last between calls, such as the field ids and the saved selection.
 * Application_getActiveDocument opens a round of calls by saving the selection, and
 * Document_complete closes it by settling the caret. Fields are addressed by ids that
 * sync_field_ids keeps in step with the document's field list.
 */
#include "zotero/bridge.h"

#include "zotero/bridge_internal.h"
#include "zotero/rich.h"

#include "base/log.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "doc/edit/range_edit.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "engine/undo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>

namespace calvera::zotero {

using detail::BridgeResult;
using detail::fail;

namespace {

// Floats are held within plus or minus this value before conversion, and unsigned numbers too big
// for int64 become it.
constexpr std::int64_t kNumberClamp = 1000000000000;
// In twips, twenty to the point, so lengths are held within 1584 points either way.
constexpr std::int64_t kTwipClamp = 31680;
constexpr std::size_t kMaxBibliographyTabs = 64;

std::string argument_label(const CitationCall& call, std::size_t index)
{
    return call.method + ": missing argument " + std::to_string(index + 1);
}

std::string not_a_number(const CitationCall& call, std::size_t index)
{
    return call.method + ": argument " + std::to_string(index + 1) + " is not a number";
}

// Accepts an optional sign followed by digits and nothing else; empty text, a lone sign, "1.5" and
// "1e3" give nullopt. The number is read as an unsigned magnitude and the sign applied at the end.
std::optional<std::int64_t> parse_decimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (negative) {
        // The negative range reaches one further than the positive: "-9223372036854775808" has a
        // magnitude of max + 1 and is accepted.
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
        // Negating in unsigned arithmetic avoids the signed overflow that the lowest value would
        // cause.
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// Converting NaN or a double outside the int64 range is undefined, so NaN becomes 0 and the rest
// is clamped before the cast. Infinity gives 1000000000000, and -2.7 is cut toward zero to -2.
std::int64_t clamp_float(double value)
{
    if (std::isnan(value))
        return 0;
    const double clamped = std::clamp(value, static_cast<double>(-kNumberClamp), static_cast<double>(kNumberClamp));
    return static_cast<std::int64_t>(std::trunc(clamped));
}

// Reads an argument leniently: true counts as 1, false as 0, fractions are cut off, and text may
// hold a decimal integer with blanks around it. Null, arrays, objects and other text are errors,
// with a message naming the method and the argument.
BridgeResult<std::int64_t> arg_integer(const CitationCall& call, std::size_t index)
{
    if (index >= call.args.size())
        return fail(argument_label(call, index));
    const json::Value& value = call.args[index];
    if (value.is_bool())
        return value.boolean() ? 1 : 0;
    if (value.is_i64())
        return value.i64();
    if (value.is_u64()) {
        if (value.u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(value.u64());
        return kNumberClamp;
    }
    if (value.is_f64())
        return clamp_float(value.f64());
    if (value.is_string()) {
        if (auto parsed = parse_decimal(base::trim_whitespace(value.str())))
            return *parsed;
    }
    return fail(not_a_number(call, index));
}

// For optional numbers: a missing argument and an unreadable one both count as 0.
std::int64_t arg_integer_or_zero(const CitationCall& call, std::size_t index)
{
    return arg_integer(call, index).value_or(0);
}

// Null reads as empty text, and a value that is not a string as its compact JSON, so the number 12
// becomes "12". Only a missing argument fails.
BridgeResult<std::string> arg_text(const CitationCall& call, std::size_t index)
{
    if (index >= call.args.size())
        return fail(argument_label(call, index));
    const json::Value& value = call.args[index];
    if (value.is_null())
        return std::string();
    if (value.is_string())
        return std::string(value.str());
    return value.to_compact();
}

// The id is the second entry of the argument list. A negative one is refused before the cast,
// which would turn -1 into 18446744073709551615.
BridgeResult<std::uint64_t> arg_field_id(const CitationCall& call)
{
    const auto id = arg_integer(call, 1);
    if (!id)
        return fail(id.error());
    if (*id < 0)
        return fail(call.method + ": bad field id");
    return static_cast<std::uint64_t>(*id);
}

// Looks at the fourth argument. A non-zero number, "1" and "true" mean true; other text, such as
// "TRUE", and other kinds of value mean false, and a missing argument is an error.
BridgeResult<bool> arg_flag(const CitationCall& call)
{
    if (call.args.size() < 4)
        return fail(call.method + ": missing argument 4");
    const json::Value& value = call.args[3];
    if (value.is_bool())
        return value.boolean();
    if (value.is_number())
        return value.as_f64().value_or(0) != 0;
    if (value.is_string())
        return value.str() == "1" || value.str() == "true";
    return false;
}

json::Value field_triple(std::uint64_t id, const CitationField& field)
{
    return json::Value::array({json::Value(id), json::Value(field.code), json::Value(field.note_index)});
}

template <typename T>
CitationReply reply_of(const BridgeResult<T>& result)
{
    if (!result)
        return reply_error(result.error());
    return json::Value();
}

CitationReply get_active_document(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    // The version answered when the caller names none or does not name it as an integer. Whatever
    // is named is held to 1 to 3, so 7 is answered with 3 and 0 with 1.
    std::int64_t version = 3;
    if (!call.args.empty()) {
        const json::Value& given = call.args[0];
        if (given.is_i64())
            version = given.i64();
        else if (given.is_u64() && given.u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            version = static_cast<std::int64_t>(given.u64());
    }
    ++state.document_counter;
    // Marks left by an earlier round are cleared, so complete acts on this round alone. The field
    // ids stay as they are.
    state.undo_taken = false;
    state.field_selected = false;
    state.pending_field.reset();
    state.saved_selection = session.selection;
    return json::Value::array({json::Value(std::clamp<std::int64_t>(version, 1, 3)), json::Value(state.document_counter)});
}

// Chooses where the caret ends up: right after the field last inserted in this round if it can
// still be found, else the saved selection if field_select had moved it, else where it is now.
CitationReply complete(BridgeState& state, engine::Session& session)
{
    std::optional<engine::Selection> saved = std::move(state.saved_selection);
    std::optional<std::uint64_t> pending = state.pending_field;
    // A moved-from optional still holds a value, so both are reset by hand; a second complete
    // without a new round then finds nothing to restore.
    state.saved_selection.reset();
    state.pending_field.reset();
    bool placed = false;
    if (pending) {
        if (auto found = detail::field_by_id(state, session, *pending)) {
            session.selection = engine::selection_caret(after_marker(found->field.end));
            placed = true;
        }
    }
    if (!placed && state.field_selected && saved)
        session.selection = *saved;
    state.field_selected = false;
    // The saved selection predates the edits of the round and may point past what is left of the
    // text.
    engine::clamp_selection(session);
    return json::Value();
}

CitationReply can_insert_field(const engine::Session& session)
{
    const auto [start, end] = engine::selection_range(session.selection);
    (void)end;
    return json::Value(detail::can_hold_citation(session.document, start.story));
}

CitationReply cursor_in_field(BridgeState& state, const engine::Session& session)
{
    // A caret is first moved past marker objects; a wider selection is judged by its start.
    doc::Pos probe;
    if (session.selection.collapsed())
        probe = doc::skip_marker_objects(session.document, session.selection.focus);
    else
        probe = engine::selection_range(session.selection).first;
    const auto fields = sync_field_ids(state, session);
    // Searched from the last field backwards, so if several fields cover the position the later
    // one in the list is reported.
    for (std::size_t i = fields.size(); i-- > 0;) {
        const CitationField& field = fields[i];
        if (!(field.start.story == probe.story))
            continue;
        // Inside means from just after the start marker up to the position of the end marker, both
        // included. A probe before the start marker or after the end marker is outside.
        if (detail::pos_le(after_marker(field.start), probe) && detail::pos_le(probe, field.end)) {
            const std::uint64_t id = i < state.field_ids.size() ? state.field_ids[i] : 0;
            return field_triple(id, field);
        }
    }
    return json::Value();
}

CitationReply get_fields(BridgeState& state, const engine::Session& session)
{
    // The sync comes first: it makes field_ids as long as the field list, which the indexing below
    // relies on.
    const auto fields = sync_field_ids(state, session);
    json::Value ids = json::Value::array();
    json::Value codes = json::Value::array();
    json::Value notes = json::Value::array();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        ids.push(json::Value(state.field_ids[i]));
        codes.push(json::Value(fields[i].code));
        notes.push(json::Value(fields[i].note_index));
    }
    return json::Value::array({std::move(ids), std::move(codes), std::move(notes)});
}

CitationReply insert_field(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto inserted = detail::bridge_insert_field(state, session, arg_integer_or_zero(call, 2), nullptr);
    if (!inserted)
        return reply_error(inserted.error());
    // Remembered so that complete can put the caret after this field. A later insert in the same
    // round replaces it.
    state.pending_field = inserted->id;
    return field_triple(inserted->id, inserted->field);
}

CitationReply insert_text(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    // The text is read before the undo step begins, so a call without it changes nothing.
    auto text = arg_text(call, 1);
    if (!text)
        return reply_error(text.error());
    detail::begin_bridge_undo(state, session);
    auto pos = detail::take_insertion_point(session);
    if (!pos)
        return reply_error(pos.error());
    const doc::CharProps props = detail::char_props_before(session.document, *pos);
    const doc::Fragment fragment = detail::fragment_of(rich_text_to_runs(*text, true, props));
    auto end = doc::insert_blocks_at(session.document, *pos, fragment);
    if (!end)
        return reply_error(doc::fmt_doc_error(end.error()));
    // Leaves the caret behind the inserted text, so a following insertion continues from there.
    session.selection = engine::selection_caret(*end);
    detail::after_bridge_edit(session);
    return json::Value();
}

CitationReply convert_placeholders(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    if (call.args.size() < 2)
        return reply_error("Document_convertPlaceholdersToFields: missing argument 2");
    const json::Array* ids = call.args[1].as_array();
    if (!ids)
        return reply_error("placeholder ids must be an array");
    return detail::bridge_convert_placeholders(state, session, *ids, arg_integer_or_zero(call, 2));
}

// Takes an unsigned number, or decimal text with blanks around it and one leading plus. That plus
// is removed by hand because from_chars does not accept it; a minus fails the digit test.
std::optional<std::uint64_t> convert_element_id(const json::Value& value)
{
    if (value.is_u64())
        return value.u64();
    if (value.is_string()) {
        std::string_view text = base::trim_whitespace(value.str());
        if (text.starts_with('+'))
            text.remove_prefix(1);
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::uint64_t id = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return id;
    }
    return std::nullopt;
}

// Fractions, text and out-of-range numbers count as 0 rather than as an error.
std::int64_t note_type_number(const json::Value& value)
{
    if (value.is_i64())
        return value.i64();
    if (value.is_u64() && value.u64() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value.u64());
    return 0;
}

// Converts the listed fields one after another and stops at the first failure, leaving the earlier
// ones converted. Ids beyond kMaxConvertIds are passed over.
CitationReply convert(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    if (call.args.size() < 2)
        return reply_error("Document_convert: missing argument 2");
    const json::Array* ids = call.args[1].as_array();
    if (!ids)
        return reply_error("field ids must be an array");
    // One number applies to all ids, while an array is matched by position and runs out to 0: ids
    // 7, 8, 9 with types [2] give 2, 0, 0.
    const json::Value note_types = call.args.size() >= 4 ? call.args[3] : json::Value();
    const std::size_t count = std::min(ids->size(), kMaxConvertIds);
    for (std::size_t i = 0; i < count; ++i) {
        const auto id = convert_element_id((*ids)[i]);
        if (!id)
            return reply_error("bad field id");
        std::int64_t note_type = 0;
        if (note_types.is_number()) {
            note_type = note_type_number(note_types);
        } else if (const json::Array* types = note_types.as_array(); types && i < types->size()) {
            note_type = note_type_number((*types)[i]);
        }
        if (auto converted = detail::bridge_convert_field(state, session, *id, note_type); !converted)
            return reply_error(converted.error());
    }
    return json::Value();
}

CitationReply set_document_data(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto data = arg_text(call, 1);
    if (!data)
        return reply_error(data.error());
    // Unchanged data ends here, so no undo step or edit is made for it.
    if (*data == doc_data_read(session.document))
        return json::Value();
    detail::begin_bridge_undo(state, session);
    doc_data_write(session.document, *data);
    detail::after_bridge_edit(session);
    return json::Value();
}

float twips_to_points(std::int64_t twips)
{
    return static_cast<float>(std::clamp(twips, -kTwipClamp, kTwipClamp)) / 20.0f;
}

CitationReply set_bibliography_style(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    detail::begin_bridge_undo(state, session);
    std::int64_t values[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        auto value = arg_integer(call, i + 1);
        if (!value)
            return reply_error(value.error());
        values[i] = *value;
    }
    // The order in the call is first-line indent, left indent, line spacing, space after an entry,
    // from its second argument to its fifth.
    const auto [first, body, line, entry] = values;
    std::vector<doc::TabStop> tabs;
    // The sixth argument is optional. Entries that are not integers are skipped instead of failing
    // the call, and negative stops move to 0.
    if (call.args.size() >= 6) {
        if (const json::Array* stops = call.args[5].as_array()) {
            const std::size_t count = std::min(stops->size(), kMaxBibliographyTabs);
            for (std::size_t i = 0; i < count; ++i) {
                const json::Value& stop = (*stops)[i];
                const bool in_range = stop.is_i64() || (stop.is_u64() && stop.u64() <= static_cast<std::uint64_t>(
                                                                                           std::numeric_limits<std::int64_t>::max()));
                if (!in_range)
                    continue;
                const std::int64_t twips = stop.is_i64() ? stop.i64() : static_cast<std::int64_t>(stop.u64());
                tabs.push_back(doc::TabStop{std::max(0.0f, twips_to_points(twips)), doc::TabAlign::Left,
                                            doc::TabLeader::None});
            }
        }
    }
    detail::ensure_bibliography_style(session);
    const auto& sheet = *session.document.styles;
    const auto found = std::find_if(sheet.styles.begin(), sheet.styles.end(),
                                    [](const doc::Style& style) { return style.name == kBibliographyStyle; });
    if (found == sheet.styles.end())
        return reply_error("the bibliography style is missing");
    // Kept as an index because the iterator belongs to the sheet read above, while the change goes
    // through whatever make_mut returns.
    const std::size_t at = static_cast<std::size_t>(found - sheet.styles.begin());
    doc::ParaProps& para = session.document.styles.make_mut().styles[at].para;
    para.indentLeft = twips_to_points(body);
    para.indentFirst = twips_to_points(first);
    // A line value of 240 is single spacing: 480 gives 2.0, 60 gives 0.25 and is raised to 0.5,
    // and zero or less gives 1.0. The upper end is 5.0.
    para.lineSpacing = doc::LineSpacing{
        doc::LineRule::Multiple,
        line <= 0 ? 1.0f : std::min(5.0f, std::max(0.5f, static_cast<float>(line) / 240.0f))};
    para.spaceBefore = 0.0f;
    para.spaceAfter = std::max(0.0f, twips_to_points(entry));
    if (tabs.empty())
        para.tabs.reset();
    else
        para.tabs = std::move(tabs);
    detail::after_bridge_edit(session);
    return json::Value();
}

namespace {

// The field the call's first argument names, or the reply that says why there is none.
[[nodiscard]] tl::expected<detail::FoundField, CitationReply> named_field(BridgeState& state,
                                                                          const engine::Session& session,
                                                                          const CitationCall& call)
{
    auto id = arg_field_id(call);
    if (!id)
        return tl::make_unexpected(reply_error(id.error()));
    auto found = detail::field_by_id(state, session, *id);
    if (!found)
        return tl::make_unexpected(reply_error(found.error()));
    return std::move(*found);
}

}

// Selects the field with both its markers. The field_selected mark tells complete that the bridge
// moved the selection, so the saved one has to be put back.
CitationReply field_select(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto found = named_field(state, session, call);
    if (!found)
        return std::move(found.error());
    session.selection = engine::Selection{found->field.start, after_marker(found->field.end)};
    engine::clamp_selection(session);
    state.field_selected = true;
    return json::Value();
}

CitationReply field_get_text(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto found = named_field(state, session, call);
    if (!found)
        return std::move(found.error());
    const doc::Fragment content = doc::copy_range(session.document, after_marker(found->field.start), found->field.end);
    return json::Value(doc::fragment_plain_text(content.blocks));
}

CitationReply field_delete(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto found = named_field(state, session, call);
    if (!found)
        return std::move(found.error());
    detail::begin_bridge_undo(state, session);
    auto deleted = doc::delete_range(session.document, found->field.start, after_marker(found->field.end));
    if (!deleted)
        return reply_error(doc::fmt_doc_error(deleted.error()));
    // Taking out just this entry keeps the other fields' ids. If the list were left longer than
    // the field list, sync_field_ids would renumber all of them.
    state.field_ids.erase(state.field_ids.begin() + static_cast<std::ptrdiff_t>(found->index));
    // A field in a part story may have been all that its note held, so a note left empty goes too.
    // Whether that worked does not affect the reply.
    if (found->field.start.story.is_part())
        (void)detail::remove_empty_note(session, found->field.start.story);
    detail::after_bridge_edit(session);
    return json::Value();
}

CitationReply field_set_text(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto id = arg_field_id(call);
    if (!id)
        return reply_error(id.error());
    auto text = arg_text(call, 2);
    if (!text)
        return reply_error(text.error());
    // A missing flag is not an error here; the text is then taken as plain.
    const bool rich = arg_flag(call).value_or(false);
    return reply_of(detail::bridge_field_set_text(state, session, *id, *text, rich));
}

// Rewrites the instruction stored in the start marker and leaves the field's visible content
// alone.
CitationReply field_set_code(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto found = named_field(state, session, call);
    if (!found)
        return std::move(found.error());
    auto code = arg_text(call, 2);
    if (!code)
        return reply_error(code.error());
    detail::begin_bridge_undo(state, session);
    const doc::Pos& start = found->field.start;
    auto paragraph = doc::paragraph_mut_at(session.document, start.story, start.path);
    if (!paragraph)
        return reply_error(doc::fmt_doc_error(paragraph.error()));
    {
        // The edit renews the paragraph's change stamp when it ends.
        doc::ParagraphEdit edit = (*paragraph)->edit();
        doc::InlineObject* object = doc::object_at_mut(edit, start.off);
        // object_at_mut can give null, and the object may be of another kind; both end in the same
        // error before the instruction is written.
        auto* marker = object ? std::get_if<doc::InlineObject::FieldStart>(&object->value) : nullptr;
        if (!marker)
            return reply_error("the field's start was not found");
        marker->instr = citation_field_instruction(*code);
    }
    detail::after_bridge_edit(session);
    return json::Value();
}

// Deletes the two markers and keeps what lies between them, which turns the field into ordinary
// text.
CitationReply field_remove_code(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto found = named_field(state, session, call);
    if (!found)
        return std::move(found.error());
    detail::begin_bridge_undo(state, session);
    // The end first, so that the start's position stays valid.
    if (auto removed = doc::delete_range(session.document, found->field.end, after_marker(found->field.end)); !removed)
        return reply_error(doc::fmt_doc_error(removed.error()));
    if (auto removed = doc::delete_range(session.document, found->field.start, after_marker(found->field.start));
        !removed)
        return reply_error(doc::fmt_doc_error(removed.error()));
    state.field_ids.erase(state.field_ids.begin() + static_cast<std::ptrdiff_t>(found->index));
    detail::after_bridge_edit(session);
    return json::Value();
}

CitationReply field_convert(BridgeState& state, engine::Session& session, const CitationCall& call)
{
    auto id = arg_field_id(call);
    if (!id)
        return reply_error(id.error());
    // The note type is the fourth argument here, and a missing one means 0.
    return reply_of(detail::bridge_convert_field(state, session, *id, arg_integer_or_zero(call, 3)));
}

constexpr std::string_view kNoTransfer =
    "Norvel Calvera doesn't support Zotero's document transfer; the citations are already stored the way Word "
    "keeps them";

using MethodFn = CitationReply (*)(BridgeState&, engine::Session&, BridgeHost&, const CitationCall&);

struct Method {
    std::string_view name;
    MethodFn serve;
};

// Names must match the call exactly. Adding a method means a new entry here and a new count in the
// assertion below.
constexpr Method kMethods[] = {
    {"Application_getActiveDocument",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return get_active_document(s, e, c); }},
    {"Document_activate",
     [](BridgeState&, engine::Session&, BridgeHost& h, const CitationCall&) -> CitationReply {
         h.activate();
         return json::Value();
     }},
    {"Document_displayAlert",
     [](BridgeState&, engine::Session&, BridgeHost& h, const CitationCall& c) -> CitationReply {
         auto text = arg_text(c, 1);
         if (!text)
             return reply_error(text.error());
         return json::Value(h.show_alert(*text, arg_integer_or_zero(c, 2), arg_integer_or_zero(c, 3)));
     }},
    {"Document_canInsertField",
     [](BridgeState&, engine::Session& e, BridgeHost&, const CitationCall&) { return can_insert_field(e); }},
    {"Document_cursorInField",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall&) { return cursor_in_field(s, e); }},
    {"Document_getFields",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall&) { return get_fields(s, e); }},
    {"Document_insertField",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return insert_field(s, e, c); }},
    {"Document_insertText",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return insert_text(s, e, c); }},
    {"Document_convertPlaceholdersToFields",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) {
         return convert_placeholders(s, e, c);
     }},
    {"Document_convert",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return convert(s, e, c); }},
    {"Document_getDocumentData",
     [](BridgeState&, engine::Session& e, BridgeHost&, const CitationCall&) -> CitationReply {
         return json::Value(doc_data_read(e.document));
     }},
    {"Document_setDocumentData",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return set_document_data(s, e, c); }},
    {"Document_setBibliographyStyle",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) {
         return set_bibliography_style(s, e, c);
     }},
    {"Document_complete",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall&) { return complete(s, e); }},
    {"Document_importDocument",
     [](BridgeState&, engine::Session&, BridgeHost&, const CitationCall&) {
         // Import and export answer with a fixed refusal, so the caller gets a readable reason
         // instead of the unknown-method error.
         return reply_error(std::string(kNoTransfer));
     }},
    {"Document_exportDocument",
     [](BridgeState&, engine::Session&, BridgeHost&, const CitationCall&) {
         return reply_error(std::string(kNoTransfer));
     }},
    {"Field_delete",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return field_delete(s, e, c); }},
    {"Field_select",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return field_select(s, e, c); }},
    {"Field_getText",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return field_get_text(s, e, c); }},
    {"Field_setText",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return field_set_text(s, e, c); }},
    {"Field_setCode",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return field_set_code(s, e, c); }},
    {"Field_removeCode",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) {
         return field_remove_code(s, e, c);
     }},
    {"Field_convert",
     [](BridgeState& s, engine::Session& e, BridgeHost&, const CitationCall& c) { return field_convert(s, e, c); }},
};
static_assert(std::size(kMethods) == 23);

}

// Gives each field an id by its position in the list. Ids are renewed when the number of fields
// differs from the number of ids: with ids 1 and 2 and three fields found, the list becomes 3, 4,
// 5. The counter only goes up, so an old id held by the caller stops matching instead of naming
// another field. A handler that removes a field must adjust field_ids itself to keep the ids of
// the others.
std::vector<CitationField> sync_field_ids(BridgeState& state, const engine::Session& session)
{
    auto fields = collect_citation_fields(session.document);
    if (fields.size() != state.field_ids.size()) {
        state.field_ids.clear();
        state.field_ids.reserve(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i)
            state.field_ids.push_back(++state.id_counter);
    }
    return fields;
}

CitationReply bridge_dispatch(BridgeState& state, engine::Session& session, BridgeHost& host, const CitationCall& call)
{
    for (const Method& method : kMethods) {
        if (method.name == call.method)
            return method.serve(state, session, host, call);
    }
    return reply_error("Norvel Calvera doesn't support " + call.method);
}

// The outermost entry for a call. An exception derived from std::exception is logged and becomes
// an error reply, so a caller waiting for an answer still gets one.
CitationReply bridge_handle_call(BridgeState& state, engine::Session& session, BridgeHost& host,
                                 const CitationCall& call)
{
    try {
        return bridge_dispatch(state, session, host, call);
    } catch (const std::exception& fault) {
        // A fault of ours must not take the interface thread down; the manager hears of it and the
        // session stays usable.
        base::log::error(kBridgeLog, call.method + " failed inside the program: " + fault.what());
    }
    // A handler stopped midway may have changed the document without mending the selection.
    engine::clamp_selection(session);
    return reply_error(call.method + ": internal error");
}

}
