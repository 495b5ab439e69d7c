// The manager rewriting the fields it owns: the visible text of a citation or of the bibliography,
// citations moved between the running text, footnotes and endnotes, and placeholders (plain text
// carrying the manager's link) turned into real fields.

#include "zotero/bridge_internal.h"
#include "zotero/rich.h"

#include "base/log.h"
#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "doc/edit/range_edit.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <algorithm>

namespace calvera::zotero::detail {

namespace {

// The UTF-8 bytes of U+FFFC, which holds the place of an inline object in a paragraph's text. The
// walk in find_note_reference relies on the k-th occurrence belonging to objects()[k].
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

// Objects listed here do not count as content when note_is_empty judges a note. A kind missing
// from the list falls to the default and counts as content, so an unlisted kind keeps its note
// from being deleted.
bool is_marker(const doc::InlineObject& object)
{
    using K = doc::InlineObjectKind;
    switch (object.kind()) {
    case K::FieldStart:
    case K::FieldEnd:
    case K::ControlStart:
    case K::ControlEnd:
    case K::NoteRef:
    case K::BookmarkStart:
    case K::BookmarkEnd:
    case K::CommentStart:
    case K::CommentEnd:
    case K::PermStart:
    case K::PermEnd:
        return true;
    default:
        return false;
    }
}

// Looks at the first four bytes alone, in either case, so "bibl" with anything after it passes and
// a code shorter than four bytes does not.
bool is_bibliography_code(std::string_view code)
{
    return code.size() >= 4 && base::equals_ignore_ascii_case(code.substr(0, 4), "BIBL");
}

// The properties of the run holding the field's start marker; the mark's when no run does.
doc::CharProps props_at_marker(const doc::Document& document, const doc::Pos& start)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(document, start.story, start.path);
    if (!paragraph)
        return {};
    std::uint64_t end = 0;
    // A run holds the offset when its end lies strictly beyond it. With runs of 5 and 3 bytes,
    // offset 5 belongs to the second run: 5 > 5 fails, then 8 > 5 holds.
    for (const doc::Run& run : paragraph->runs()) {
        end += run.len;
        if (end > start.off)
            return *run.props;
    }
    return paragraph->mark();
}

// A note is empty when its blocks are all paragraphs holding nothing but markers and whitespace. A
// block of another sort counts as content, and a part with no blocks is empty.
bool note_is_empty(const doc::Part& part)
{
    for (const doc::SharedBlock& block : part.blocks) {
        const doc::Paragraph* paragraph = block->paragraph();
        if (!paragraph)
            return false;
        if (std::any_of(paragraph->objects().begin(), paragraph->objects().end(),
                        [](const doc::InlineObject& object) { return !is_marker(object); }))
            return false;
        const std::string_view text = paragraph->text();
        for (std::size_t at = 0; at < text.size();) {
            const auto decoded = base::utf8::decode(text, at);
            // U+FFFC is skipped because the objects behind it were already judged by kind above;
            // counting it as text would make a leftover marker keep the note alive.
            if (decoded.scalar != U'\uFFFC' && !base::is_unicode_whitespace(decoded.scalar))
                return false;
            at += decoded.length;
        }
    }
    return true;
}

// The address must be the whole link or be followed by '&', where further parameters begin. A link
// for key "ab" thus matches with "&x" after it, while the link for key "abc" does not.
bool link_matches(const doc::CharProps& props, std::string_view address)
{
    if (!props.link)
        return false;
    const std::string_view link = *props.link;
    return link == address || (link.starts_with(address) && link.size() > address.size() && link[address.size()] == '&');
}

struct PlaceholderRange {
    doc::Pos start;
    doc::Pos end;
};

// Finds the first unbroken stretch of matching runs within one paragraph; neighbouring runs that
// differ in formatting but share the link are joined. For runs of 4, 6 and 2 bytes with just the
// middle one matching, the range is 4 to 10.
std::optional<PlaceholderRange> find_in_story(const doc::Document& document, doc::StoryRef story,
                                              std::string_view address)
{
    for (const doc::BlockPath& path : doc::story_paragraph_paths(document, story)) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, story, path);
        if (!paragraph)
            continue;
        std::uint64_t at = 0;
        std::optional<std::uint64_t> first;
        std::uint64_t last = 0;
        for (const doc::Run& run : paragraph->runs()) {
            const bool matches = link_matches(*run.props, address);
            if (matches && !first)
                first = at;
            if (matches)
                last = at + run.len;
            // The first run without the link ends the stretch, so a second placeholder with the
            // same address later in the paragraph is not swallowed along with the text between
            // them.
            if (!matches && first)
                break;
            at += run.len;
        }
        if (first)
            return PlaceholderRange{doc::Pos{story, path, *first}, doc::Pos{story, path, last}};
    }
    return std::nullopt;
}

// The body is searched before the parts, so when an address occurs in both, the one in the body is
// taken.
std::optional<PlaceholderRange> find_placeholder(const doc::Document& document, std::string_view address)
{
    if (auto found = find_in_story(document, doc::StoryRef::body(), address))
        return found;
    for (const auto& [id, part] : *document.parts) {
        (void)part;
        if (auto found = find_in_story(document, doc::StoryRef::part(id), address))
            return found;
    }
    return std::nullopt;
}

// Drops the link over the full text of the fragment's paragraphs. Text that kept it after becoming
// a field could still be matched by find_placeholder as an unconverted placeholder.
void clear_links(doc::Fragment& fragment)
{
    for (doc::Block& block : fragment.blocks) {
        if (doc::Paragraph* paragraph = block.paragraph())
            (void)doc::apply_char_props(*paragraph, 0, paragraph->text().size(),
                                        [](doc::CharProps& props) { props.link.reset(); });
    }
}

}

// Gives the position of the reference mark itself, before its object character; callers use
// after_marker to get past it. Just the body is searched.
std::optional<doc::Pos> find_note_reference(const engine::Session& session, std::uint32_t note_id)
{
    const doc::Document& document = session.document;
    for (const doc::BlockPath& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        const doc::Paragraph* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (!paragraph || paragraph->objects().empty())
            continue;
        const std::string_view text = paragraph->text();
        std::size_t k = 0;
        // The offset and k advance together, which keeps the object in step with its character;
        // the loop stops as soon as either the characters or the objects run out.
        for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos && k < paragraph->objects().size();
             at = text.find(kObjectChar, at + kObjectChar.size()), ++k) {
            const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&paragraph->objects()[k].value);
            if (ref && ref->id == note_id)
                return doc::Pos{doc::StoryRef::body(), path, at};
        }
    }
    return std::nullopt;
}

// Deletes a note that has nothing left in it, together with its mark, and returns the place where
// the mark stood. None means the note was kept, and bridge_convert_field then looks for the mark
// itself.
std::optional<doc::Pos> remove_empty_note(engine::Session& session, doc::StoryRef story)
{
    if (!is_note_part(session.document, story))
        return std::nullopt;
    if (!note_is_empty(session.document.parts->find(story.id)->second))
        return std::nullopt;
    const auto mark = find_note_reference(session, story.id);
    if (!mark)
        return std::nullopt;
    if (!doc::delete_range(session.document, *mark, after_marker(*mark)))
        return std::nullopt;
    // The part goes after its mark has been deleted. In the other order, a failed deletion would
    // leave a mark in the body that refers to a note no longer there.
    session.document.parts.make_mut().erase(story.id);
    session.selection = engine::selection_caret(*mark);
    return mark;
}

// Replaces what lies between the field's two markers and leaves the markers in place, so the field
// itself survives. The new text is built on the character properties found at the start marker.
BridgeResult<void> bridge_field_set_text(BridgeState& state, engine::Session& session, std::uint64_t id,
                                         std::string_view text, bool rich)
{
    auto found = field_by_id(state, session, id);
    if (!found)
        return fail(found.error());
    const CitationField& field = found->field;
    begin_bridge_undo(state, session);
    const doc::CharProps props = props_at_marker(session.document, field.start);
    const doc::Fragment fragment = fragment_of(rich_text_to_runs(text, rich, props));

    // The range starts past the start marker and stops at the end marker, which is not part of it.
    // The position returned is where the new text goes in.
    auto cleared = doc::delete_range(session.document, after_marker(field.start), field.end);
    if (!cleared)
        return fail(doc::fmt_doc_error(cleared.error()));
    auto inserted = doc::insert_blocks_at(session.document, *cleared, fragment);
    if (!inserted)
        return fail(doc::fmt_doc_error(inserted.error()));

    // The style is made sure of before paragraphs refer to it by name. It is applied from the
    // field's start to the end of the inserted text, so an entry split over several paragraphs is
    // covered throughout.
    if (is_bibliography_code(field.code)) {
        ensure_bibliography_style(session);
        doc::ParaProps only_style;
        only_style.style = std::string(kBibliographyStyle);
        for (const doc::BlockPath& path : doc::paragraphs_in_range(session.document, field.start, *inserted)) {
            auto paragraph = doc::paragraph_mut_at(session.document, field.start.story, path);
            if (paragraph)
                (*paragraph)->edit().set_props(only_style);
        }
    } else if (fragment.blocks.size() > 1) {
        base::log::debug(kBridgeLog, "Zotero citation text spans paragraphs");
    }
    after_bridge_edit(session);
    return {};
}

// Moves a whole field to the running text, a footnote or an endnote. A field already where it
// should be, or in a part that is not a note, is left alone and counts as success.
BridgeResult<void> bridge_convert_field(BridgeState& state, engine::Session& session, std::uint64_t id,
                                        std::int64_t note_type)
{
    auto found = field_by_id(state, session, id);
    if (!found)
        return fail(found.error());
    const CitationField field = std::move(found->field);
    // 1 asks for a footnote and 2 for an endnote; other values leave the target empty, which means
    // the running text.
    const std::optional<doc::NoteKind> target =
        note_type == 1 ? std::optional(doc::NoteKind::Footnote)
                       : (note_type == 2 ? std::optional(doc::NoteKind::Endnote) : std::nullopt);
    const doc::StoryRef story = field.start.story;
    if (story.is_body() && !target)
        return {};
    if (story.is_part()) {
        if (!is_note_part(session.document, story))
            return {};
        const doc::PartKind kind = session.document.parts->find(story.id)->second.kind;
        // This reads Endnote even when there is no target, so the comparison below counts only
        // together with the check on target.
        const doc::PartKind target_kind = target == doc::NoteKind::Footnote ? doc::PartKind::Footnote
                                                                            : doc::PartKind::Endnote;
        if (target && kind == target_kind)
            return {};
    }

    // Begun after the early returns, so a request that changes nothing does not reach it.
    begin_bridge_undo(state, session);
    const engine::Selection kept = session.selection;
    // Going past the end marker takes both markers into the copy, so the field moves as a field
    // and not as bare text.
    const doc::Fragment content = doc::copy_range(session.document, field.start, after_marker(field.end));
    if (auto deleted = doc::delete_range(session.document, field.start, after_marker(field.end)); !deleted)
        return fail(doc::fmt_doc_error(deleted.error()));

    // A field from the body keeps its old place. One from a note goes where the mark stood if the
    // note was removed, or just behind the mark if the note has other content: a mark at offset 12
    // gives 15.
    doc::Pos at = field.start;
    if (story.is_part()) {
        if (auto where = remove_empty_note(session, story)) {
            at = *where;
        } else if (auto mark = find_note_reference(session, story.id)) {
            at = after_marker(*mark);
        } else {
            return fail("the note's reference mark was not found");
        }
    }

    std::optional<std::string> command_failure;
    if (!target) {
        if (auto put = doc::insert_blocks_at(session.document, at, content); !put)
            return fail(doc::fmt_doc_error(put.error()));
    } else {
        // The note command gets its place through the selection and leaves the focus where the
        // content is to go, which is why the caret is set first and the focus read after.
        session.selection = engine::selection_caret(at);
        auto made = run_note_command(session, *target);
        // When the note cannot be made, the content is put in at the place worked out above, so
        // the citation is not lost; the error is held back until the edit is finished.
        const doc::Pos into = made ? session.selection.focus : at;
        if (!made)
            command_failure = made.error();
        if (auto put = doc::insert_blocks_at(session.document, into, content); !put)
            return fail(doc::fmt_doc_error(put.error()));
    }
    session.selection = kept;
    after_bridge_edit(session);
    if (command_failure)
        return fail(*command_failure);
    return {};
}

// Turns placeholders into fields one by one, then answers with three parallel arrays: ids, codes
// and note indexes. Two results might read [[4,5],["a","b"],[0,1]].
CitationReply bridge_convert_placeholders(BridgeState& state, engine::Session& session,
                                          const json::Array& placeholders, std::int64_t note_type)
{
    std::vector<std::uint64_t> made;
    for (const json::Value& element : placeholders) {
        // A key that is not a string is used in its compact JSON form, so the number 7 looks for
        // the key "7".
        const std::string key = element.is_string() ? std::string(element.str()) : element.to_compact();
        const std::string address = std::string(kPlaceholderPrefix) + key;
        // Searched afresh for each key, because the conversions before it have shifted positions.
        const auto range = find_placeholder(session.document, address);
        if (!range)
            return reply_error("placeholder " + key + " was not found");
        begin_bridge_undo(state, session);
        doc::Fragment content = doc::copy_range(session.document, range->start, range->end);
        clear_links(content);
        if (auto deleted = doc::delete_range(session.document, range->start, range->end); !deleted)
            return reply_error(doc::fmt_doc_error(deleted.error()));
        session.selection = engine::selection_caret(range->start);
        auto inserted = bridge_insert_field(state, session, note_type, &content);
        if (!inserted)
            return reply_error(inserted.error());
        made.push_back(inserted->id);
    }
    // Codes and note indexes are read once the last field is in, since a later insertion can
    // renumber notes made earlier. The lookup below needs fields and state.field_ids to run in the
    // same order.
    const auto fields = sync_field_ids(state, session);
    json::Value ids = json::Value::array();
    json::Value codes = json::Value::array();
    json::Value notes = json::Value::array();
    for (const std::uint64_t id : made) {
        ids.push(json::Value(id));
        const auto at = std::find(state.field_ids.begin(), state.field_ids.end(), id);
        // An id that is no longer listed still gets its entry, with an empty code and index 0, so
        // the three arrays stay equal in length.
        const bool known = at != state.field_ids.end();
        const auto index = static_cast<std::size_t>(at - state.field_ids.begin());
        codes.push(json::Value(known ? fields[index].code : std::string()));
        notes.push(json::Value(known ? fields[index].note_index : 0u));
    }
    return json::Value::array({std::move(ids), std::move(codes), std::move(notes)});
}

}
