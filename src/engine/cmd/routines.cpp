/*
 * Holds routines that editing commands share: positions to and from JSON, entries in the revision
 * table, and deletion with or without change tracking. insertion_point ties the last two together:
 * it removes what is selected, through an interned revision and tracked_delete_range when
 * trackChanges is on and through delete_range otherwise, and returns the place for new text. It
 * checks content control locks before deleting; the two delete functions do not, so whoever calls
 * them directly has to.
 */
#include "engine/cmd/routines.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "engine/cmd/fields/control_checks.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace calvera::engine {

// story_from_json reads both shapes back, so the two have to change together: the body is "body",
// and part 3 is {"part": 3}.
json::Value story_value(doc::StoryRef story)
{
    if (story.is_body())
        return json::Value("body");
    return json::Value::object({{"part", json::Value(story.id)}});
}

json::Value pos_value(const doc::Pos& pos)
{
    json::Array path;
    path.reserve(pos.path.size());
    for (auto index : pos.path)
        path.emplace_back(index);
    // Built by moves: every command that moves the caret answers with two of these.
    json::Object object;
    object.set("story", story_value(pos.story));
    object.set("path", json::Value(std::move(path)));
    object.set("off", json::Value(pos.off));
    return json::Value(std::move(object));
}

// JSON has no way to write infinity or NaN, so those become null.
json::Value finite_or_null(double value)
{
    return std::isfinite(value) ? json::Value(value) : json::Value();
}

json::Value selection_to_json(const Session& session)
{
    json::Object object;
    object.set("anchor", pos_value(session.selection.anchor));
    object.set("focus", pos_value(session.selection.focus));
    return json::Value(std::move(object));
}

namespace {

std::optional<std::uint32_t> u32_of(const json::Value* value)
{
    if (!value)
        return std::nullopt;
    auto number = value->as_u64();
    // The limit is tested before the cast, which would otherwise wrap: 4294967296 would turn into
    // 0 and name the wrong block.
    if (!value->is_u64() || !number || *number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

}

// Strict on purpose of the format: part 0, any text but "body" and an object with further keys
// beside "part" give nothing.
std::optional<doc::StoryRef> story_from_json(const json::Value& value)
{
    if (auto text = value.as_string())
        return *text == "body" ? std::optional(doc::StoryRef::body()) : std::nullopt;
    if (const auto* object = value.as_object(); object && object->size() == 1) {
        if (auto id = u32_of(object->get("part")); id && *id > 0)
            return doc::StoryRef::part(*id);
    }
    return std::nullopt;
}

// Reads the full shape that pos_value writes, or the short {"block", "off"} for the body. A full
// shape that fails a check falls through to the short one, and so gives nothing unless it has a
// "block" too. The position is not compared with any document, so it may point past the end of
// one.
std::optional<doc::Pos> pos_from_json(const json::Value& value)
{
    const auto* object = value.as_object();
    if (!object)
        return std::nullopt;
    const auto* story = object->get("story");
    const auto* path = object->get("path");
    const auto* off = object->get("off");
    if (story && path && off) {
        auto ref = story_from_json(*story);
        const auto* items = path->as_array();
        if (ref && items && off->is_u64()) {
            doc::Pos pos{*ref, {}, off->u64()};
            bool ok = true;
            for (const auto& item : *items) {
                auto index = u32_of(&item);
                if (!index) {
                    ok = false;
                    break;
                }
                pos.path.push_back(*index);
            }
            if (ok)
                return pos;
        }
    }
    if (auto block = u32_of(object->get("block"))) {
        const auto* offset = object->get("off");
        // In the short shape a missing or unfit offset means the start of the block, whereas the
        // full shape is refused for it.
        const std::uint64_t at = offset && offset->is_u64() ? offset->u64() : 0;
        return doc::body_pos(*block, at);
    }
    return std::nullopt;
}

// A missing or unreadable "story" is not reported; the story that holds the focus is used instead.
doc::StoryRef param_story(const Session& session, const json::Value& params)
{
    if (const auto* story = params.get("story")) {
        if (auto ref = story_from_json(*story))
            return *ref;
    }
    return session.selection.focus.story;
}

std::string utc_now_iso8601()
{
    const auto now = std::chrono::system_clock::now();
    std::int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // A clock set before 1970 gives 1970-01-01T00:00:00Z.
    if (seconds < 0)
        seconds = 0;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[80];  // room for any year the tm fields can hold
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 are printed as 2024-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Returns the index of an entry with the same kind, author and second, adding one only when there
// is none. Dates hold whole seconds, so the pieces of one quick edit share an entry, while the
// same edit a second later gets its own.
std::uint32_t intern_revision(Session& session, doc::RevisionKind kind)
{
    const std::string now = utc_now_iso8601();
    const auto& revisions = *session.document.revisions;
    // Goes from newest to oldest, as a match for the current second is likeliest at the end. The
    // test comes before the decrement, so an empty table ends the loop without wrapping the index.
    for (std::size_t i = revisions.size(); i-- > 0;) {
        const auto& revision = revisions[i];
        // The entry of a move in progress is not shared, nor is one with a move name, so an
        // ordinary change does not become part of a move.
        if (session.pending_move && session.pending_move->revision == i)
            continue;
        if (revision.kind == kind && revision.author == session.author && revision.date == now && !revision.move_name)
            return static_cast<std::uint32_t>(i);
    }
    auto& list = session.document.revisions.make_mut();
    list.push_back(doc::Revision{kind, session.author, now, {}});
    return static_cast<std::uint32_t>(list.size() - 1);
}

namespace {

// Two paths are in the same list when they differ at most in the last index: {2, 0, 1} and {2, 0,
// 4} are, {2, 0, 1} and {2, 1, 1} are not. Empty paths are refused, which lets delete_range call
// back() on both.
bool same_list(const doc::BlockPath& a, const doc::BlockPath& b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

CommandError crosses_table()
{
    return CommandError::failed("the selection crosses a table's edge; select within the table or around it");
}

}

// Deletes without tracking and expects `start` to come before `end`. Across paragraphs, the first
// keeps its text up to `start`, takes over what follows `end` in the last, and the blocks after it
// up to the last are erased. `start` is returned because nothing before it moves.
Result<doc::Pos> delete_range(doc::Document& document, const doc::Pos& start, const doc::Pos& end)
{
    if (!(start.story == end.story))
        return tl::make_unexpected(CommandError::failed("the selection spans two stories"));
    if (start.path == end.path) {
        auto* paragraph = TRY(doc::paragraph_mut_at(document, start.story, start.path));
        TRY(doc::delete_in_paragraph(*paragraph, start.off, end.off));
        return start;
    }
    if (!same_list(start.path, end.path))
        return tl::make_unexpected(crosses_table());
    const std::uint32_t first = start.path.back();
    const std::uint32_t last = end.path.back();
    // Check everything before changing anything, so that a refusal leaves the document whole.
    const auto* list = doc::story_blocks_at(document, start.story, start.path);
    // Besides a missing list, this catches ends given in reverse order, and it keeps the indexing
    // below within the list.
    if (!list || last >= list->size() || first >= last)
        return tl::make_unexpected(doc::ModelError::no_paragraph(""));
    // The blocks in between are tested too, since a table there would be erased whole along with
    // the paragraphs.
    for (std::uint32_t i = first; i <= last; ++i) {
        if (!(*list)[i]->is_paragraph())
            return tl::make_unexpected(crosses_table());
    }
    const auto* head = (*list)[first]->paragraph();
    const auto* tail = (*list)[last]->paragraph();
    if (start.off > head->text().size() || !base::utf8::is_char_boundary(head->text(), start.off) ||
        end.off > tail->text().size() || !base::utf8::is_char_boundary(tail->text(), end.off))
        return tl::make_unexpected(doc::ModelError(doc::ModelError::NotCharBoundary{start.off}));

    // Worked on as a copy, cut down to the part after `end` before the document is touched:
    // "abcdefg" with end.off 4 leaves "efg" to append.
    doc::Paragraph rest = *tail;
    TRY(doc::delete_in_paragraph(rest, 0, end.off));
    auto* blocks = TRY(doc::blocks_mut_at(document, start.story, start.path));
    auto& paragraph = *doc::make_block_mut((*blocks)[first]).paragraph();
    TRY(doc::delete_in_paragraph(paragraph, start.off, paragraph.text().size()));
    doc::append_paragraph(paragraph, std::move(rest));
    // Erases from first + 1 up to and including last: with first 2 and last 5, blocks 3, 4 and 5
    // go.
    blocks->erase(blocks->begin() + first + 1, blocks->begin() + last + 1);
    return start;
}

// Treats each stretch of text by its state: already marked deleted, it is left alone; inserted by
// the session's own author, it is really removed; otherwise it stays and is marked with
// `revision`. Paragraph ends inside the range go by the same three cases. The caller interns the
// revision first, as the table is only read here.
Result<doc::Pos> tracked_delete_range(Session& session, const doc::Pos& start, const doc::Pos& end,
                                      std::uint32_t revision)
{
    if (!(start.story == end.story))
        return tl::make_unexpected(CommandError::failed("the selection spans two stories"));
    auto& document = session.document;
    const auto paths = doc::paragraphs_in_range(document, start, end);
    const auto& revisions = *document.revisions;
    // An index outside the revision table does not count as the author's own, so such text is
    // marked rather than removed.
    auto own_insertion = [&](const doc::CharProps& props) {
        return props.ins && *props.ins < revisions.size() && revisions[*props.ins].author == session.author;
    };
    // Last to first, so that the offsets of earlier paragraphs stay valid.
    for (std::size_t i = paths.size(); i-- > 0;) {
        const auto& path = paths[i];
        auto* paragraph = TRY(doc::paragraph_mut_at(document, start.story, path));
        const std::uint64_t from = path == start.path ? start.off : 0;
        const std::uint64_t to = path == end.path ? end.off : paragraph->text().size();
        if (from > paragraph->text().size() || to > paragraph->text().size())
            return tl::make_unexpected(doc::ModelError(doc::ModelError::NotCharBoundary{std::max(from, to)}));
        // Pieces at run boundaries, last to first.
        struct Piece {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            bool remove = false;
        };
        // Collected first and applied afterwards, because deleting or marking changes the very
        // runs that the loop walks.
        std::vector<Piece> pieces;
        std::uint64_t run_start = 0;
        for (const auto& run : paragraph->runs()) {
            const std::uint64_t run_end = run_start + run.len;
            const std::uint64_t a = std::max(run_start, from);
            const std::uint64_t b = std::min(run_end, to);
            // Keeps the overlap of run and range. Runs of 5 and 4 bytes with a range of 3 to 7
            // give the pieces 3 to 5 and 5 to 7; a run outside the range gives a >= b and is
            // dropped.
            if (a < b && !run.props->del)
                pieces.push_back(Piece{a, b, own_insertion(*run.props)});
            run_start = run_end;
        }
        for (std::size_t p = pieces.size(); p-- > 0;) {
            if (pieces[p].remove) {
                TRY(doc::delete_in_paragraph(*paragraph, pieces[p].a, pieces[p].b));
            } else {
                TRY(doc::apply_char_props(*paragraph, pieces[p].a, pieces[p].b,
                                          [revision](doc::CharProps& props) { props.del = revision; }));
            }
        }
        // The end of the last paragraph lies outside the range and is kept. Before a table, or at
        // the end of a list, there is no paragraph to join, so the mark is left as it is.
        if (i + 1 < paths.size() && next_block_is_paragraph(document, start.story, path)) {
            const auto& mark = paragraph->mark();
            // An end that is already marked deleted keeps the revision it was first deleted under.
            if (mark.del)
                continue;
            if (own_insertion(mark)) {
                // The author's own new paragraph end: joining takes it back.
                auto* blocks = TRY(doc::blocks_mut_at(document, start.story, path));
                const auto* following = (*blocks)[path.back() + 1]->paragraph();
                doc::Paragraph tail = *following;
                const auto tail_mark = tail.mark();
                auto& head = *doc::make_block_mut((*blocks)[path.back()]).paragraph();
                doc::append_paragraph(head, std::move(tail));
                auto edit = head.edit();
                // The joined paragraph ends where the following one did, so it takes over that
                // one's marks. The loop runs backwards, so that end may have been marked a moment
                // ago: with A, B and C selected, B's end is marked first, and joining B into A
                // must not lose it.
                edit.mark().ins = tail_mark.ins;
                edit.mark().del = tail_mark.del;
                blocks->erase(blocks->begin() + path.back() + 1);
            } else {
                paragraph->edit().mark().del = revision;
            }
        }
    }
    return start;
}

namespace {

// A column block goes row by row, from the last row to the first so that the offsets of the rows
// still to come stay valid, not as the stretch of text between its corners.
[[nodiscard]] Result<doc::Pos> delete_column_rows(Session& session, const std::vector<Selection>& rows)
{
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const doc::Pos a = doc::clamp_pos(session.document, row->anchor);
        const doc::Pos b = doc::clamp_pos(session.document, row->focus);
        // A row with nothing selected is skipped, as is one whose clamped ends fall in different
        // paragraphs.
        if (!(a.story == b.story) || a.path != b.path || a.off == b.off)
            continue;
        const auto [start, end] = selection_range(Selection{a, b});
        TRY(check_content_control_locks(session, start, end));
        if (session.document.settings->trackChanges) {
            // Interning for each row does not flood the table: rows handled within the same second
            // get the same entry.
            const auto revision = intern_revision(session, doc::RevisionKind::Delete);
            TRY(tracked_delete_range(session, start, end, revision));
        } else {
            TRY(delete_range(session.document, start, end));
        }
    }
    // The caret goes to the anchor of the first row, clamped again because the text has just
    // changed.
    const doc::Pos at =
        rows.empty() ? session.selection.focus : doc::clamp_pos(session.document, rows.front().anchor);
    session.selection = selection_caret(at);
    // The block is gone, so the state that belonged to it goes too; column mode left on would have
    // the caret taken for a block again.
    session.cell_selection.reset();
    session.column_mode = false;
    session.caret.goal.set = false;
    session.typing_props.reset();
    return at;
}

}

// Call this before inserting and use the returned position, as the old selection may no longer
// exist. A column block is dealt with before the plain selection; an empty selection changes
// nothing and returns its own place.
Result<doc::Pos> insertion_point(Session& session)
{
    if (auto rows = column_block_rows(session))
        return delete_column_rows(session, *rows);
    const auto [start, end] = selection_range(session.selection);
    if (start == end)
        return start;
    // Checked before the revision is interned, so a refusal adds no entry to the table.
    TRY(check_content_control_locks(session, start, end));
    doc::Pos at;
    if (session.document.settings->trackChanges) {
        const auto revision = intern_revision(session, doc::RevisionKind::Delete);
        at = TRY(tracked_delete_range(session, start, end, revision));
    } else {
        at = TRY(delete_range(session.document, start, end));
    }
    session.selection = selection_caret(at);
    return at;
}

// With a cell selection, the paragraphs are gathered from each chosen cell separately, not from
// everything between the anchor and the focus.
std::vector<doc::BlockPath> selected_paragraph_refs(const Session& session)
{
    if (auto cells = cell_selection_cells(session)) {
        std::vector<doc::BlockPath> out;
        for (const auto& cell : *cells) {
            const auto [start, end] = selection_range(cell);
            for (auto& path : doc::paragraphs_in_range(session.document, start, end))
                out.push_back(std::move(path));
        }
        return out;
    }
    const auto [start, end] = selection_range(session.selection);
    return doc::paragraphs_in_range(session.document, start, end);
}

// Looks at the next index in the same list, so {3, 1} asks about {3, 2}; past the end the answer
// is false. tracked_delete_range relies on this before it reads the following paragraph.
bool next_block_is_paragraph(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& path)
{
    if (path.empty())
        return false;
    const auto next = doc::with_last_index(path, path.back() + 1);
    const auto* block = doc::block_at(document, story, next);
    return block && block->is_paragraph();
}

// Clears the indents as well, in both their plain and their character-based fields, since one left
// behind would keep the paragraph set in after its list is gone.
void leave_list(doc::Paragraph& paragraph)
{
    auto edit = paragraph.edit();
    auto& props = edit.props();
    if (props.style && *props.style == "ListParagraph") {
        props.style = {};
        props.numbering.reset();
    } else {
        // With any other style, or none, an explicit zero reference is written instead of an empty
        // field, which keeps "no list" apart from "nothing set here".
        props.numbering = doc::NumRef{0, 0};
    }
    props.indentLeft.reset();
    props.indentFirst.reset();
    props.indentLeftChars.reset();
    props.indentFirstChars.reset();
}

// Returns the properties of the run whose bytes include `offset`. With runs of 5 and 4 bytes,
// offset 4 falls in the first and 5 in the second; 9 or more, or an empty paragraph, gives the
// paragraph mark's. The reference points to data the paragraph holds, so copy it before editing
// the paragraph.
const doc::CharProps& run_props_holding(const doc::Paragraph& paragraph, std::uint64_t offset)
{
    std::uint64_t end = 0;
    for (const auto& run : paragraph.runs()) {
        end += run.len;
        if (end > offset)
            return *run.props;
    }
    return paragraph.mark();
}

}
