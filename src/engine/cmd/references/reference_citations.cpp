// The citation commands: the sources of the document, citations in the text, their style and
// numbering, and the bibliography they feed.

#include "engine/cmd/references/references.h"
#include "engine/cmd/references/reference_lists_internal.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/citation.h"
#include "doc/text/collation.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/story_walks.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "doc/styles/style_sheet_fields.h"
#include "engine/availability.h"
#include "engine/cmd/fields/fields.h"
#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"
#include "jsonform/members_json.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace calvera::engine {

namespace {

// --- Citations ------------------------------------------------------------------------------------

[[nodiscard]] Result<void> add_source(Session& session, const json::Value& value)
{
    // A source that cannot be read is reported as a bad parameter with the reader's own message,
    // before the list is touched.
    auto source = jsonform::read_source_value(value);
    if (!source)
        return tl::make_unexpected(CommandError::bad_params(source.error().message()));
    // Citations find their source by tag alone, so a source given without one gets a generated tag
    // before the search for duplicates.
    if (source->tag.empty())
        source->tag = doc::source_tag_for(*source);
    // Writable access is taken before the search, so the iterator found below points into the list
    // that is then changed.
    auto& list = session.document.sources.make_mut();
    const auto same = std::find_if(list.begin(), list.end(), [&](const doc::Source& s) { return s.tag == source->tag; });
    if (same == list.end()) {
        list.push_back(*std::move(source));
        // A new tag is appended and nothing is redrawn. Only a replaced source goes on to rewrite
        // the citations and lists that may show its old details.
        return {};
    }
    *same = *std::move(source);
    TRY(refresh_citations(session));
    TRY(update_reference_lists(session));
    return {};
}

json::Value sources_json(const Session& session)
{
    auto out = json::Value::array();
    for (const auto& source : *session.document.sources)
        out.push(jsonform::source_to_json(source));
    return out;
}

}

[[nodiscard]] Result<json::Value> references_sources(Session& session, const json::Value& params)
{
    // Adding runs before removing, so a call that gives both for the same tag ends without that
    // source.
    if (const json::Value* add = param_member(params, "add"))
        TRY(add_source(session, *add));
    if (const auto remove = param_str(params, "remove")) {
        auto& list = session.document.sources.make_mut();
        // A tag that matches no source removes nothing and is not an error; the reply is the
        // remaining list either way.
        std::erase_if(list, [&](const doc::Source& s) { return s.tag == *remove; });
    }
    return sources_json(session);
}

namespace {

// Gives the 1-based place of the tag in `order`, whose items are indexes into `sources`. With
// order {2, 0}, the tag of sources[0] gets 2. A tag missing from the order gets the next number
// after it, here 3.
std::uint64_t citation_number(const std::vector<doc::Source>& sources, const std::vector<std::size_t>& order,
                              std::string_view tag)
{
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (order[k] < sources.size() && sources[order[k]].tag == tag)
            return k + 1;
    }
    return order.size() + 1;
}

// Returns a pointer into `sources`, valid only while that list is unchanged, or null when no
// source has the tag.
const doc::Source* source_by_tag(const std::vector<doc::Source>& sources, std::string_view tag)
{
    for (const auto& source : sources) {
        if (source.tag == tag)
            return &source;
    }
    return nullptr;
}

}

// Inserts a CITATION field at the insertion point with its shown text already worked out, then
// leaves the caret after it. A tag without a source fails before the field is inserted.
[[nodiscard]] Result<json::Value> references_citation(Session& session, const json::Value& params)
{
    if (!params.is_object())
        return tl::make_unexpected(CommandError::bad_params("give `tag` or `source`"));
    const json::Value* source_value = param_member(params, "source");
    if (source_value)
        TRY(add_source(session, *source_value));
    std::string tag;
    // An explicit `tag` wins even when `source` is given too.
    if (const auto given = param_str(params, "tag"))
        tag = std::string(*given);
    else if (source_value && !session.document.sources->empty())
        tag = session.document.sources->back().tag;
    else
        return tl::make_unexpected(CommandError::bad_params("give `tag` or `source`"));
    // Bound only after add_source has run, because that call can change the list.
    const auto& sources = *session.document.sources;
    const doc::Source* source = source_by_tag(sources, tag);
    if (!source)
        return tl::make_unexpected(CommandError::bad_params("no source `" + tag + "`"));
    const std::string pages(param_str(params, "pages").value_or(""));
    const auto& style = doc::citation_style_or_default(session.citation_style);
    // The order is taken before the field exists, so a source it does not hold yet is given the
    // number after the last one.
    const auto order = doc::bibliography_order(session.document, style.order, sort_language(session.document));
    doc::InlineObject::Field field;
    // The instruction keeps the tag and pages, for example CITATION Lee20 \p 12-15.
    // refresh_citations reads both back from here, so the shown text can be rebuilt at any time.
    field.instr = pages.empty() ? "CITATION " + tag : "CITATION " + tag + " \\p " + pages;
    field.result = doc::format_citation_text(*source, style.name, citation_number(sources, order, tag), pages);
    const doc::CharProps props = typing_char_props(session);
    const doc::Pos at = TRY(insertion_point(session));
    const doc::Pos after = TRY(doc::insert_object_at(session.document, at, doc::InlineObject(std::move(field)), props));
    session.selection = selection_caret(after);
    // In a numbered style one more citation can shift the numbers of the others, so all of them
    // are worked out again with the field in place.
    if (style.kind == doc::CitationKind::Numbered)
        TRY(refresh_citations(session));
    return json::Value::object({{"tag", tag}});
}

[[nodiscard]] Result<json::Value> references_citation_style(Session& session, const json::Value& params)
{
    const std::string_view name = param_str(params, "style").value_or("APA");
    // An unknown name changes nothing; the error lists the accepted names in quotes, separated by
    // commas.
    const auto style = doc::citation_style_by_name(name);
    if (!style) {
        std::string text = "style must be one of [";
        bool first = true;
        for (const auto& row : doc::citation_styles()) {
            text += (first ? "\"" : ", \"") + std::string(row.name) + "\"";
            first = false;
        }
        return tl::make_unexpected(CommandError::bad_params(text + "]"));
    }
    // The style is kept both in the session and in the document settings. The session value must
    // be set before the refresh, which reads the style from there.
    session.citation_style = std::string((*style)->name);
    session.document.settings.make_mut().bibStyle = (*style)->name;
    TRY(refresh_citations(session));
    TRY(update_reference_lists(session));
    return json::Value::object({{"style", (*style)->name}});
}

[[nodiscard]] Result<json::Value> references_bibliography(Session& session, const json::Value& params)
{
    // Without a `title` the bibliography takes the heading that belongs to the current citation
    // style.
    const std::string title(
        param_str(params, "title").value_or(doc::citation_style_or_default(session.citation_style).heading));
    TRY(insert_reference_list(session, "BIBLIOGRAPHY", title));
    return selection_to_json(session);
}

// Rebuilds the shown text of the citations in the body from their instructions, using the
// session's style and the current bibliography order. Fields that are not citations, or whose tag
// has no source, keep the text they have.
Result<void> refresh_citations(Session& session)
{
    const auto& style = doc::citation_style_or_default(session.citation_style);
    const auto order = doc::bibliography_order(session.document, style.order, sort_language(session.document));
    const auto sources = session.document.sources;  // a shared handle: the paragraphs change, not the list
    for (const auto& path : doc::story_paragraph_paths(session.document, kBody)) {
        const auto* paragraph = doc::paragraph_at(session.document, kBody, path);
        if (!paragraph)
            continue;
        // New texts are gathered with their object index while the paragraph is only read, and
        // written in a second step through a writable handle.
        std::vector<std::pair<std::size_t, std::string>> results;
        for (std::size_t i = 0; i < paragraph->objects().size(); ++i) {
            const auto* field = std::get_if<doc::InlineObject::Field>(&paragraph->objects()[i].value);
            const auto code = field ? doc::parse_citation_code(field->instr) : std::nullopt;
            if (!code)
                continue;
            const doc::Source* source = source_by_tag(*sources, code->tag);
            if (!source)
                continue;
            results.emplace_back(i, doc::format_citation_text(*source, style.name,
                                                              citation_number(*sources, order, code->tag),
                                                              code->pages.value_or("")));
        }
        // Paragraphs without a citation to update are never opened for writing.
        if (results.empty())
            continue;
        auto writable = TRY(doc::paragraph_mut_at(session.document, kBody, path));
        auto edit = writable->edit();
        for (auto& [index, text] : results) {
            // The indexes still fit because nothing was added or removed between the two steps;
            // only the result changes, not the instruction.
            if (auto* field = std::get_if<doc::InlineObject::Field>(&edit.objects()[index].value))
                field->result = std::move(text);
        }
    }
    return {};
}

}
