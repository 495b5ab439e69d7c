/*
 * Applies hyperlinks and manages bookmarks at the selection. A link is a pair of character
 * properties, a target and the Hyperlink style, whereas a bookmark is a pair of marker objects in
 * the text that share a name. The two meet in targets inside the document, which are written as
 * "#" followed by a bookmark name. link_targets supplies the choices that insert_link accepts, and
 * both bookmark commands rely on remove_bookmark_markers to clear a name's markers.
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
#include "engine/params.h"
#include "engine/session.h"
#include "layout/para/field_results.h"

#include <algorithm>
#include <array>

namespace calvera::engine {

namespace fields_detail {

// Settles the target and a default text first, then either links the selected text or inserts new
// linked text at the caret. A "top" of false counts as not given, so the search goes on to the
// bookmark and the heading.
[[nodiscard]] Result<json::Value> insert_link(Session& session, const json::Value& params)
{
    std::string target;
    std::string shown;
    if (const auto url = param_str(params, "url")) {
        if (url->empty())
            return tl::make_unexpected(CommandError::bad_params("bad url"));
        target = std::string(*url), shown = target;
    } else if (param_bool(params, "top") == std::optional<bool>(true)) {
        target = "#_top", shown = "Top of the Document";
    } else if (const auto bookmark = param_str(params, "bookmark")) {
        const auto bookmarks = doc::bookmark_list(session.document);
        if (std::none_of(bookmarks.begin(), bookmarks.end(), [&](const auto& b) { return b.name == *bookmark; }))
            return tl::make_unexpected(CommandError::bad_params("no bookmark `" + std::string(*bookmark) + "`"));
        target = "#" + std::string(*bookmark), shown = std::string(*bookmark);
    } else if (const auto block = param_u64(params, "heading")) {
        const auto headings = heading_link_targets(session.document);
        // A heading matches only by a path of one element, the block number itself, so a heading
        // nested deeper is not mistaken for the block whose number its path begins with.
        const auto found = std::find_if(headings.begin(), headings.end(),
                                        [&](const TocEntry& e) { return e.path.size() == 1 && e.path[0] == *block; });
        if (found == headings.end())
            return tl::make_unexpected(CommandError::bad_params("block " + std::to_string(*block) + " is not a heading"));
        const TocEntry heading = *found;
        // A link needs a name to point to, so the heading gets a bookmark if it lacks one. This
        // can edit the document before the link itself is made.
        const std::string name = TRY(ensure_heading_bookmark(session, heading.path[0], heading.off));
        target = "#" + name, shown = heading.text;
    } else {
        // Without a target the document stays as it is; the interface is asked to open the link
        // dialog, and the command still succeeds.
        session.interface_requests.push_back(json::Value::object({{"open", "link"}}));
        return selection_to_json(session);
    }
    // Checked once for every kind of target, so the byte limit includes the leading "#" of those
    // inside the document.
    if (target.empty() || target.size() > kMaxFieldCode)
        return tl::make_unexpected(CommandError::bad_params("bad url"));
    // Selected text keeps its wording and just gains the link; a "text" parameter has no effect in
    // this case.
    if (!session.selection.collapsed()) {
        const auto [start, end] = selection_range(session.selection);
        TRY(doc::edit_char_props_in_range(session.document, start, end, [&](doc::CharProps& props) {
            props.link = target;
            props.style = "Hyperlink";
        }));
        return selection_to_json(session);
    }
    const std::string text(param_str(params, "text").value_or(shown));
    doc::CharProps props = typing_char_props(session);
    props.link = target;
    props.style = "Hyperlink";
    const doc::Pos after = TRY(doc::insert_text_at(session.document, session.selection.focus, text, props));
    session.selection = selection_caret(after);
    // Formatting held ready for typing is reset once the link text is in, so it does not carry
    // over to what is typed next.
    session.typing_props = doc::CharProps{};
    return selection_to_json(session);
}

// Lists what insert_link can point to. The "block" of a heading is the number to send back as its
// "heading" parameter.
[[nodiscard]] Result<json::Value> link_targets(Session& session, const json::Value&)
{
    auto headings = json::Value::array();
    for (const auto& entry : heading_link_targets(session.document))
        headings.push(json::Value::object(
            {{"block", entry.path.empty() ? 0 : entry.path[0]}, {"level", entry.level}, {"text", entry.text}}));
    auto bookmarks = json::Value::array();
    std::vector<std::string> seen;
    for (const auto& bookmark : doc::bookmark_list(session.document)) {
        // Names starting with an underscore are left out of the list, and a name that occurs more
        // than once appears only at its first place.
        if (bookmark.name.starts_with('_') || std::find(seen.begin(), seen.end(), bookmark.name) != seen.end())
            continue;
        seen.push_back(bookmark.name);
        bookmarks.push(bookmark.name);
    }
    return json::Value::object({{"top", true}, {"headings", std::move(headings)}, {"bookmarks", std::move(bookmarks)}});
}

// Clears both properties that insert_link sets. The style goes only if it is Hyperlink, so linked
// text given another character style keeps it.
[[nodiscard]] Result<json::Value> insert_remove_link(Session& session, const json::Value&)
{
    return for_each_selected_paragraph(session, [](doc::CharProps& props) {
        props.link = base::OptStr();
        if (props.style && props.style.view() == "Hyperlink")
            props.style = base::OptStr();
    });
}

// Trimming happens in one place for both bookmark commands, so a name typed with stray spaces can
// be deleted the same way it was inserted.
[[nodiscard]] Result<std::string> bookmark_name_param(const json::Value& params)
{
    const std::string_view given = TRY(param_str_required(params, "name"));
    return std::string(base::trim_whitespace(given));
}

// Reusing a name moves the bookmark: its old markers are removed from all stories before the new
// pair is placed.
[[nodiscard]] Result<json::Value> insert_bookmark(Session& session, const json::Value& params)
{
    const std::string name = TRY(bookmark_name_param(params));
    if (!is_valid_bookmark_name(name))
        return tl::make_unexpected(
            CommandError::bad_params("bookmark names start with a letter, have no spaces and at most 40 characters"));
    (void)TRY(remove_bookmark_markers(session, name));
    // Read after the old markers are gone, because their removal may have shifted the selection.
    const auto [start, end] = selection_range(session.selection);
    // The end marker goes in first so that the start offset stays valid. For a selection from 2 to
    // 8 in one paragraph, the end goes in at 8 and the start at 2, which pushes the end to 11.
    // With a bare caret both use the same offset, and the start, inserted second, comes to stand
    // before the end.
    auto at_end = doc::insert_object_at(session.document, end, doc::InlineObject(doc::InlineObject::BookmarkEnd{name}), {});
    if (!at_end)
        return tl::make_unexpected(command_error_from_doc(at_end.error()));
    auto at_start =
        doc::insert_object_at(session.document, start, doc::InlineObject(doc::InlineObject::BookmarkStart{name}), {});
    if (!at_start)
        return tl::make_unexpected(command_error_from_doc(at_start.error()));
    return selection_to_json(session);
}

// The removal itself tells whether the bookmark existed, so no separate lookup is needed; a name
// without a start marker is reported as unknown.
[[nodiscard]] Result<json::Value> insert_delete_bookmark(Session& session, const json::Value& params)
{
    const std::string name = TRY(bookmark_name_param(params));
    if (!TRY(remove_bookmark_markers(session, name)))
        return tl::make_unexpected(CommandError::bad_params("no bookmark `" + name + "`"));
    return selection_to_json(session);
}

}
}
