/*
 * Answers commands that report on the open document or set its properties, the session's author
 * name, or its whole text. Each handler reads its parameters, works on the `Session` and returns
 * JSON. The property and author handlers change state and then report what is now stored, so a
 * caller sees the result of its own change. Names pass through shared helpers that drop control
 * characters and limit length by characters rather than bytes.
 */
#include "engine/cmd/file/document_info.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/cmd/file/agents.h"
#include "engine/cmd/file/export.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <cmath>

namespace calvera::engine {

namespace {

namespace utf8 = base::utf8;

// Covers the ASCII controls, DEL and the range 0x80 to 0x9F, so tabs and line breaks count as
// well.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Returns a view into `text`, which must outlive it. White space at the start is kept: in ` Ann `
// the trimmed part begins at 1 and has length 3, so the first four characters remain.
std::string_view trim_end(std::string_view text)
{
    // Trimming both ends of a text that starts with no white space trims its end alone.
    const auto trimmed = base::trim_whitespace(text);
    // An empty result need not point into `text`, and the pointer subtraction below is meaningful
    // only within one buffer.
    if (trimmed.empty())
        return trimmed;
    return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

CommandError bad(std::string text) { return CommandError::bad_params(std::move(text)); }

// The core properties each parameter of file.properties sets, in the order they are applied.
struct CoreParam {
    std::string_view key;
    std::string doc::CoreProps::*member;
};
// Two parameters are named differently from their fields: `author` sets `creator` and `comments`
// sets `description`. The answer of `file.properties` uses the field names.
constexpr CoreParam kCoreParams[] = {
    {"title", &doc::CoreProps::title},       {"subject", &doc::CoreProps::subject},
    {"author", &doc::CoreProps::creator},    {"keywords", &doc::CoreProps::keywords},
    {"comments", &doc::CoreProps::description}, {"category", &doc::CoreProps::category},
};

// Removes every property whose name matches without regard to ASCII case, so `client` also removes
// `Client`. An absent name is no error, and the early return keeps `make_mut()` from being called
// when there is nothing to erase.
void remove_custom_prop(doc::Document& document, std::string_view name)
{
    const auto& props = *document.customProps;
    const bool present = std::any_of(props.begin(), props.end(), [&](const doc::CustomProp& prop) {
        return base::equals_ignore_ascii_case(prop.name, name);
    });
    if (!present)
        return;
    std::erase_if(document.customProps.make_mut(),
                  [&](const doc::CustomProp& prop) { return base::equals_ignore_ascii_case(prop.name, name); });
}

// Goes through the members in the object's order: null removes a property, a string sets it, and
// any other kind is refused.
[[nodiscard]] Result<void> apply_custom_props(doc::Document& document, const json::Value& custom)
{
    const json::Object* members = custom.as_object();
    if (!members)
        return tl::make_unexpected(bad("`custom` must be an object of name \u2192 string or null"));
    for (const auto& member : *members) {
        const std::string& name = member.key;
        // Trimming serves only to detect a blank name; the name is passed on with its outer
        // spaces. Its length is counted in Unicode scalars, whereas the value below is limited in
        // bytes.
        if (base::trim_whitespace(name).empty() || utf8::scalar_count(name) > kMaxCustomPropNameChars)
            return tl::make_unexpected(
                bad("custom property names are 1\u2013" + std::to_string(kMaxCustomPropNameChars) + " characters"));
        if (member.value.is_null()) {
            remove_custom_prop(document, name);
            continue;
        }
        if (!member.value.is_string() || member.value.str().size() > kMaxCustomPropValueBytes)
            return tl::make_unexpected(bad("custom property `" + name + "` must be a string (\u2264 " +
                                           std::to_string(kMaxCustomPropValueBytes) + " bytes) or null"));
        doc::set_custom_prop(document, name, member.value.str());
    }
    return {};
}

}

// Copies up to `count` characters and leaves out control characters, which do not use up the
// count: `a`, tab, `b`, `c` with a count of 2 gives `ab`. It advances by whole decoded pieces, so
// the cut never splits a valid multi-byte character.
std::string printable_prefix(std::string_view text, std::size_t count)
{
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size() && kept < count;) {
        const auto decoded = utf8::decode(text, i);
        const auto piece = text.substr(i, decoded.length);
        i += decoded.length;
        // Bytes that do not decode are kept as they stand, and each such piece counts as one.
        if (decoded.valid && is_control(decoded.scalar))
            continue;
        out += piece;
        ++kept;
    }
    return out;
}

// Gives nothing when no visible text is left, which leaves the choice of a fallback to the caller.
std::optional<std::string> clean_user_name(std::string_view text)
{
    const std::string cut = printable_prefix(base::trim_whitespace(text), kMaxAuthorChars);
    // The second trim is needed because the cut may fall just after a space, and dropping a
    // control character may expose one at either end.
    const auto cleaned = base::trim_whitespace(cut);
    if (cleaned.empty())
        return std::nullopt;
    return std::string(cleaned);
}

json::Value core_props_to_json(const doc::CoreProps& core)
{
    return json::Value::object({
        {"title", core.title},
        {"subject", core.subject},
        {"creator", core.creator},
        {"keywords", core.keywords},
        {"description", core.description},
        {"category", core.category},
        {"lastModifiedBy", core.lastModifiedBy},
        {"created", core.created},
        {"modified", core.modified},
        {"revision", core.revision},
    });
}

json::Value custom_props_to_json(const std::vector<doc::CustomProp>& props)
{
    json::Array list;
    list.reserve(props.size());
    for (const auto& prop : props)
        list.push_back(json::Value::object({{"name", prop.name}, {"kind", prop.kind}, {"value", prop.value}}));
    return json::Value(std::move(list));
}

// Serves for reading and writing alike: without parameters nothing is changed and the present
// properties are returned.
Result<json::Value> file_properties(Session& session, const json::Value& params)
{
    doc::Document& document = session.document;
    // Only the parameters that yield a text are written, so a property the caller leaves out keeps
    // its value.
    for (const auto& entry : kCoreParams) {
        if (const auto text = param_str(params, entry.key))
            document.core.make_mut().*entry.member = std::string(*text);
    }
    // Null is refused like any other non-object: only a missing `custom` leaves the list alone.
    if (const json::Value* custom = params.get("custom"))
        TRY(apply_custom_props(document, *custom));
    // Built after all changes, so the answer shows the stored state and not the request.
    json::Value result = core_props_to_json(*document.core);
    result.as_object()->set("custom", custom_props_to_json(*document.customProps));
    return result;
}

// Changes the session's author, not the document's `creator` property. The answer is the selection
// report with the name as stored, which may be shorter than the one sent.
Result<json::Value> file_set_author(Session& session, const json::Value& params)
{
    const auto name = TRY(param_str_required(params, "name"));
    // Held in a named string because `text` below is only a view into it.
    const std::string cut = printable_prefix(base::trim_whitespace(name), kMaxAuthorChars);
    const auto text = trim_end(cut);
    // Also reached by a name made up of control characters alone, since these are dropped before
    // the test.
    if (text.empty())
        return tl::make_unexpected(bad("`name` must not be blank"));
    session.author = clean_user_name(text).value_or(std::string(kFallbackAuthor));
    json::Value result = selection_to_json(session);
    result.as_object()->set("name", json::Value(session.author));
    return result;
}

Result<json::Value> file_info(Session& session, const json::Value&)
{
    const doc::Document& document = session.document;
    const json::Value path = session.file_path ? json::Value(*session.file_path) : json::Value();
    // The page count exists only once the document is laid out, so this query goes through the
    // session's layout.
    const layout::SharedDocLayout laid_out = session_layout(session);
    const double layout_ms = laid_out->layout_ms;
    return json::Value::object({
        {"path", path},
        {"dirty", is_modified(session)},
        {"pages", static_cast<std::uint64_t>(laid_out->pages.size())},
        {"words", doc::story_word_count(document, doc::StoryRef::body())},
        {"paragraphs", static_cast<std::uint64_t>(doc::paragraph_count(document.body))},
        {"properties", core_props_to_json(*document.core)},
        {"trackChanges", document.settings->trackChanges},
        {"comments", static_cast<std::uint64_t>(document.comments->size())},
        {"sections", static_cast<std::uint64_t>(doc::section_list(document).size())},
        {"encrypted", session.password.has_value()},
        {"layoutMs", std::isfinite(layout_ms) ? json::Value(layout_ms) : json::Value()},
    });
}

// Reads the story that the parameters select, in the plain-text mode that leaves deletions out.
Result<json::Value> document_text(Session& session, const json::Value& params)
{
    const doc::StoryRef story = param_story(session, params);
    return json::Value::object(
        {{"text", doc::story_plain_text(session.document, story, doc::PlainTextMode::WithoutDeletions)}});
}

// Extends the common selection report with the selected text and its formatting, where null stands
// for a value on which the selected runs differ.
Result<json::Value> document_selection(Session& session, const json::Value&)
{
    json::Value result = selection_to_json(session);
    result.as_object()->set("text", json::Value(selected_text(session)));
    result.as_object()->set("format", formatting_state_json(session));
    return result;
}

// Replaces the body alone; properties, settings and comments of the open document are not touched
// here. A missing `text` is refused before anything changes.
Result<json::Value> document_set_text(Session& session, const json::Value& params)
{
    const auto text = TRY(param_str_required(params, "text"));
    doc::Document replacement = doc::document_from_plain_text(text);
    session.document.body = std::move(replacement.body);
    // The old selection refers to the replaced body, so a caret at the start takes its place. It
    // must be computed after the move, from the new body.
    session.selection = selection_caret(doc::story_start_pos(session.document, doc::StoryRef::body()));
    return selection_to_json(session);
}

}
