// Accepting and rejecting tracked changes: in the whole document, or in the selection with the
// markers and rows the selection reaches.

#include "engine/cmd/review/review.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/block.h"
#include "doc/control.h"
#include "doc/format_revisions.h"
#include "doc/edit/edit.h"
#include "doc/edit/fragment.h"
#include "doc/story.h"
#include "engine/cmd/review/review_internal.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/session.h"

#include <algorithm>
#include <tuple>

namespace calvera::engine {

// --- Resolving ---------------------------------------------------------------------------------------

namespace {

// The part of one paragraph to resolve: the text from start up to but not including end, in bytes,
// plus two flags for what lies outside the text. The defaults take in no flagged part, so a caller
// that sets just the offsets leaves the paragraph's mark and properties alone.
struct ResolveScope {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    // Covers the insertion or deletion of the paragraph mark, its format change and the section
    // properties the paragraph holds.
    bool mark = false;
    // Covers the tracked changes of paragraph properties and numbering.
    bool props = false;
};

// Works from the properties to the text and then to the mark, because resolving the mark can
// remove the paragraph or join it with the next one. After a call with scope.mark set, the path
// may name another block or none, so callers with several paragraphs go from last to first.
[[nodiscard]] Result<void> resolve_revisions_in_paragraph(Session& session, doc::StoryRef story, const doc::BlockPath& path,
                                            const ResolveScope& scope, bool accept)
{
    auto& document = session.document;
    auto* paragraph = TRY(doc::paragraph_mut_at(document, story, path));
    if (scope.props && (paragraph->props().fmtChange || paragraph->props().numChange)) {
        auto edit = paragraph->edit();
        doc::resolve_para_props_change(edit.props(), accept);
    }
    struct Span {
        std::uint64_t start;
        std::uint64_t end;
        bool inserted;
        bool deleted;
        bool formatted;
    };
    // The pieces are gathered before anything is edited, since deleting text or changing
    // properties alters the runs this loop walks over.
    std::vector<Span> spans;
    std::uint64_t run_start = 0;
    for (const auto& run : paragraph->runs()) {
        const std::uint64_t run_end = run_start + run.len;
        // A run that merely touches the range is left out. With runs 0-5 and 5-9 and a scope of 3
        // to 5, the first gives the span 3-5 and the second gives none.
        if (run_end > scope.start && run_start < scope.end)
            spans.push_back({std::max(run_start, scope.start), std::min(run_end, scope.end), run.props->ins.has_value(),
                             run.props->del.has_value(), run.props->fmtChange.has_value()});
        run_start = run_end;
    }
    // Going backwards, a deletion shifts just the text behind it, so the offsets of the spans
    // still to come stay right.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
        // Text both inserted and deleted goes either way: accepting carries out the deletion,
        // rejecting undoes the insertion. Otherwise accepting removes deleted text and rejecting
        // removes inserted text.
        const bool removed = span->inserted && span->deleted ? true : accept ? span->deleted : span->inserted;
        if (removed)
            TRY(doc::delete_in_paragraph(*paragraph, span->start, span->end));
        else if (span->inserted || span->deleted || span->formatted)
            TRY(doc::apply_char_props(*paragraph, span->start, span->end,
                                      [accept](doc::CharProps& c) { clear_marks_and_resolve_format(accept, c); }));
    }
    if (!scope.mark)
        return {};
    // Format changes come before the insertion or deletion of the mark, as the returns further
    // down may leave no paragraph here to hold them.
    if (paragraph->mark().fmtChange || (paragraph->section() && paragraph->section()->fmtChange)) {
        auto edit = paragraph->edit();
        doc::resolve_char_props_change(edit.mark(), accept);
        if (edit.section())
            doc::resolve_section_props_change(*edit.section(), accept);
    }
    const auto& mark = paragraph->mark();
    if (!mark.ins && !mark.del)
        return {};
    // The same rule as for text, applied to the paragraph break: when it goes, the paragraph is
    // removed if empty or else joined with the next.
    const bool removes = mark.ins && mark.del ? true : accept ? mark.del.has_value() : mark.ins.has_value();
    if (removes) {
        if (TRY(remove_empty_paragraph(document, story, path)))
            return {};
        if (TRY(join_with_next_paragraph(document, story, path)))
            return {};
        // Both attempts worked on the document through the path, so the pointer is fetched again
        // before it is used.
        paragraph = TRY(doc::paragraph_mut_at(document, story, path));
    }
    // Reached when the mark is kept, and also when it should go but neither removal nor joining
    // took place; the paragraph then stays and its mark becomes an ordinary one.
    auto edit = paragraph->edit();
    edit.mark().ins.reset();
    edit.mark().del.reset();
    return {};
}

// Resolves the format changes of the table, row and cell around the path, and of no other row or
// cell. The result tells whether there was one, which lets a caret command stop here or look
// further.
[[nodiscard]] Result<bool> resolve_table_changes_at(Session& session, doc::StoryRef story, const doc::BlockPath& path, bool accept)
{
    if (path.size() <= 1)
        return false;
    const auto where = doc::table_path_of(path);
    if (!where)
        return false;
    // The lookup and the checks use read access; the table is fetched for writing once a change is
    // known to exist.
    const auto* table = doc::table_at(session.document, story, where->table);
    if (!table || where->row >= table->rows.size() || where->cell >= table->rows[where->row].cells.size())
        return false;
    const auto& row = table->rows[where->row];
    if (!table->props.fmtChange && !row.props.fmtChange && !row.cells[where->cell].props.fmtChange)
        return false;
    auto* target = TRY(doc::table_mut_at(session.document, story, where->table));
    doc::resolve_table_props_change(*target, accept);
    doc::resolve_row_props_change(target->rows[where->row], accept);
    doc::resolve_cell_props_change(target->rows[where->row].cells[where->cell], accept);
    return true;
}

using RowRef = std::pair<doc::BlockPath, std::size_t>;

// The rows carrying a tracked insertion or deletion that the paragraphs lie in (their innermost
// table's row).
std::set<RowRef> rows_with_revisions(const doc::Document& document, doc::StoryRef story,
                                     const std::vector<doc::BlockPath>& paths)
{
    // The set drops the repeats that several paragraphs of one row produce, and its order is what
    // resolve_row_revisions_at relies on.
    std::set<RowRef> rows;
    for (const auto& path : paths) {
        const auto where = doc::table_path_of(path);
        if (!where)
            continue;
        const auto* table = doc::table_at(document, story, where->table);
        if (table && where->row < table->rows.size() &&
            (table->rows[where->row].props.ins || table->rows[where->row].props.del))
            rows.insert({where->table, where->row});
    }
    return rows;
}

// Later rows first, inner tables before the rows around them, so the paths of those still to come
// stay valid; a table whose last row goes goes with it.
[[nodiscard]] Result<void> resolve_row_revisions_at(Session& session, doc::StoryRef story, const std::set<RowRef>& rows,
                                                    bool accept)
{
    // With rows 1 and 3 of one table in the set, row 3 is handled first, so removing it leaves row
    // 1 at its index.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!doc::table_at(session.document, story, it->first))
            continue;
        auto* table = TRY(doc::table_mut_at(session.document, story, it->first));
        if (doc::resolve_row_revision(*table, it->second, accept) && table->rows.empty())
            TRY(doc::remove_block_at(session.document, story, it->first));
    }
    return {};
}

// The first and last paragraph of a row, or none when it has no paragraph.
std::optional<std::pair<doc::Pos, doc::Pos>> row_extent(const doc::Document& document, doc::StoryRef story,
                                                        const RowRef& row)
{
    // The table's path followed by the row index begins the path of each paragraph in the row,
    // those of nested tables included.
    doc::BlockPath prefix = row.first;
    prefix.push_back(static_cast<std::uint32_t>(row.second));
    const auto paths = doc::story_paragraph_paths(document, story);
    const auto first = std::find_if(paths.begin(), paths.end(),
                                    [&](const doc::BlockPath& path) { return has_prefix(path, prefix); });
    if (first == paths.end())
        return std::nullopt;
    auto last = first;
    // Paragraphs of one row stand together in the list, so the first path without the prefix ends
    // the row.
    while (last + 1 != paths.end() && has_prefix(*(last + 1), prefix))
        ++last;
    const auto* paragraph = doc::paragraph_at(document, story, *last);
    return std::pair{at(story, *first, 0), at(story, *last, paragraph ? paragraph->text().size() : 0)};
}

std::vector<doc::StoryRef> all_stories(const doc::Document& document)
{
    std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
    for (const auto& entry : *document.parts)
        stories.push_back(doc::StoryRef::part(entry.first));
    return stories;
}

}

// Resolves the paragraphs of all stories first, then rows and block properties, which are
// addressed by structure and not by the collected paths. The last section and the document's
// revision list follow, and the selection is clamped at the end because text under it may be gone.
Result<json::Value> resolve_all_revisions(Session& session, bool accept)
{
    auto& document = session.document;
    for (const auto story : all_stories(document)) {
        const auto paths = doc::story_paragraph_paths(document, story);
        // Removing or joining a paragraph affects the places after it, so the walk runs backwards
        // over paths collected beforehand.
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            const auto* paragraph = doc::paragraph_at(document, story, *path);
            if (!paragraph)
                continue;
            TRY(resolve_revisions_in_paragraph(session, story, *path, {0, paragraph->text().size(), true, true},
                                               accept));
        }
    }
    doc::resolve_row_revisions(document.body, accept, 0);
    doc::resolve_block_prop_changes(document.body, accept, 0);
    // The ids are copied first, so that the loop below does not iterate over the parts while
    // taking them for writing.
    std::vector<std::uint32_t> part_ids;
    for (const auto& entry : *document.parts)
        part_ids.push_back(entry.first);
    for (auto id : part_ids) {
        auto& blocks = document.parts.make_mut().get(id)->blocks;
        doc::resolve_row_revisions(blocks, accept, 0);
        doc::resolve_block_prop_changes(blocks, accept, 0);
    }
    // This section belongs to the document and not to a paragraph, so the paragraph pass has not
    // reached it.
    doc::resolve_section_props_change(document.lastSection, accept);
    if (!document.revisions->empty())
        document.revisions.make_mut().clear();
    clamp_selection(session);
    return selection_to_json(session);
}

namespace {

bool has_change(const doc::CharProps& props) { return props.ins || props.del || props.fmtChange; }

// Two runs without marks also compare equal, so callers first make sure that one of them is
// inserted or deleted. Format changes play no part.
bool same_marks(const doc::CharProps& a, const doc::CharProps& b) { return a.ins == b.ins && a.del == b.del; }

// A control marker one end of the range holds while its partner lies outside, both with the same
// insertion or deletion mark: the two are one change, and resolving one alone would leave the
// other without its pair.
struct PartnerMarker {
    doc::Pos at;
    bool removed = false;  // the resolution takes it out of the text
};

std::vector<PartnerMarker> control_partners_outside(const Session& session, const doc::Pos& start, const doc::Pos& end,
                                                    bool accept)
{
    std::vector<PartnerMarker> out;
    // Gives null for a position at or past the end of the text, where no character holds
    // properties.
    const auto props_at = [&](const doc::Pos& pos) -> const doc::CharProps* {
        const auto* paragraph = doc::paragraph_at(session.document, pos.story, pos.path);
        return paragraph && pos.off < paragraph->text().size() ? &run_props_holding(*paragraph, pos.off) : nullptr;
    };
    // The end is exclusive: a marker standing exactly at the end counts as outside.
    const auto inside = [&](const doc::Pos& pos) { return !pos_before(pos, start) && pos_before(pos, end); };
    for (const auto& entry : doc::content_controls_in_story(session.document, start.story)) {
        // A control with both markers inside is resolved with the range, and one with both outside
        // is not concerned; just the split ones go on.
        const bool start_inside = inside(entry.start);
        if (start_inside == inside(entry.end))
            continue;
        const doc::CharProps* held = props_at(start_inside ? entry.start : entry.end);
        const doc::CharProps* partner = props_at(start_inside ? entry.end : entry.start);
        if (!held || !partner || !(held->ins || held->del) || !same_marks(*held, *partner))
            continue;
        // Must agree with the rule in resolve_revisions_in_paragraph, because the caller moves its
        // start offset according to this flag.
        const bool removed = held->ins && held->del ? true : accept ? held->del.has_value() : held->ins.has_value();
        out.push_back({start_inside ? entry.end : entry.start, removed});
    }
    // Last first, so that resolving one leaves the places of the others as they were.
    std::sort(out.begin(), out.end(), [](const PartnerMarker& a, const PartnerMarker& b) { return pos_before(b.at, a.at); });
    return out;
}

// The scope spans the single object replacement character that stands for the marker, three bytes
// in UTF-8, and leaves the paragraph's mark and properties out.
[[nodiscard]] Result<void> resolve_partner_marker(Session& session, const PartnerMarker& marker, bool accept)
{
    ResolveScope scope;
    scope.start = marker.at.off;
    scope.end = marker.at.off + doc::kObjectReplacementUtf8.size();
    return resolve_revisions_in_paragraph(session, marker.at.story, marker.at.path, scope, accept);
}

bool starts_with_comment_marker(const doc::Paragraph& paragraph, std::uint64_t offset)
{
    const auto* object = doc::object_at(paragraph, offset);
    return object && (std::holds_alternative<doc::InlineObject::CommentStart>(object->value) ||
                      std::holds_alternative<doc::InlineObject::CommentEnd>(object->value));
}

}

// A caret is first widened to a row, a run of equal changes, a paragraph mark or paragraph
// properties; without any of these it resolves table formatting or moves to a change. The
// resulting range is then resolved from its end to its start, with all paths, rows, names and
// partner markers gathered beforehand.
Result<json::Value> resolve_revisions_at_selection(Session& session, bool accept)
{
    auto [start, end] = selection_range(session.selection);
    bool mark_chosen = false;
    bool props_chosen = false;
    // Stays true when a caret is widened to a run, so that the loop below leaves paragraph
    // properties and table formatting alone in that case.
    bool collapsed = start == end;
    if (collapsed) {
        // A caret in an inserted or deleted row takes the whole row.
        const auto rows = rows_with_revisions(session.document, start.story, {start.path});
        if (!rows.empty()) {
            if (const auto extent = row_extent(session.document, start.story, *rows.begin())) {
                std::tie(start, end) = *extent;
                // From here the row is treated like a selected range, so the paragraph and table
                // formatting in it is resolved too.
                collapsed = false;
            }
        }
    }
    if (collapsed) {
        const auto* paragraph = doc::paragraph_at(session.document, start.story, start.path);
        if (!paragraph)
            return move_to_change(session, 1);
        const auto& runs = paragraph->runs();
        std::vector<std::uint64_t> starts;
        std::uint64_t offset = 0;
        for (const auto& run : runs) {
            starts.push_back(offset);
            offset += run.len;
        }
        std::optional<std::size_t> found;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // Both ends count, so a caret between two runs touches both and the left one wins if
            // it has a change. With runs 0-4 and 4-9 and the caret at 4, the second is taken only
            // when the first has none.
            if (starts[i] <= start.off && starts[i] + runs[i].len >= start.off && has_change(*runs[i].props)) {
                found = i;
                break;
            }
        }
        if (found) {
            std::size_t first = *found;
            std::size_t last = *found;
            const auto& props = *runs[*found].props;
            // A run with nothing but a format change is resolved alone; insertions and deletions
            // spread to neighbours with the same marks.
            if (props.ins || props.del) {
                auto joins = [&](std::size_t i) { return same_marks(*runs[i].props, props); };
                auto marker = [&](std::size_t i) {
                    return runs[i].len == doc::kObjectReplacementUtf8.size() &&
                           starts_with_comment_marker(*paragraph, starts[i]);
                };
                // A single comment marker does not split a change if the run beyond it has the
                // same marks. With inserted text, a marker and inserted text as runs 0 to 2 and
                // the caret in run 2, first goes from 2 straight to 0.
                while (first > 0) {
                    if (joins(first - 1))
                        --first;
                    else if (first > 1 && marker(first - 1) && joins(first - 2))
                        first -= 2;
                    else
                        break;
                }
                while (last + 1 < runs.size()) {
                    if (joins(last + 1))
                        ++last;
                    else if (last + 2 < runs.size() && marker(last + 1) && joins(last + 2))
                        last += 2;
                    else
                        break;
                }
            }
            start.off = starts[first];
            end.off = starts[last] + runs[last].len;
        } else {
            const std::uint64_t text_end = paragraph->text().size();
            const auto mark_item = mark_revision_item(session, start.story, start.path);
            // At the end of the text the caret can stand for the paragraph mark; the range stays
            // empty and the flag alone selects the mark.
            if (start.off == text_end && (paragraph->mark().fmtChange || (mark_item && mark_item->start == start))) {
                mark_chosen = true;
            } else if (paragraph->props().fmtChange) {
                props_chosen = true;
            } else {
                if (TRY(resolve_table_changes_at(session, start.story, start.path, accept)))
                    return selection_to_json(session);
                return move_to_change(session, 1);
            }
        }
    }
    // Found before any edit, while the positions of the controls still match the text.
    const auto partners = control_partners_outside(session, start, end, accept);
    // Those after the range go before it is resolved, so that their places still hold.
    for (const auto& partner : partners)
        if (!pos_before(partner.at, end))
            TRY(resolve_partner_marker(session, partner, accept));
    const auto names =
        move_names_in_range(session, start, end, mark_chosen ? std::optional(end.path) : std::nullopt);
    const auto paths = doc::paragraphs_in_range(session.document, start, end);
    const auto rows = rows_with_revisions(session.document, start.story, paths);
    // Counts down without wrapping below zero, and does nothing for an empty list. Later
    // paragraphs go first, so a join does not move the ones still waiting.
    for (std::size_t k = paths.size(); k-- > 0;) {
        const auto& path = paths[k];
        const auto* paragraph = doc::paragraph_at(session.document, start.story, path);
        if (!paragraph)
            continue;
        const bool is_last = k + 1 == paths.size();
        ResolveScope scope;
        // For a range from offset 4 in the first of three paragraphs to offset 6 in the third, the
        // scopes are 4 to the end, the whole text, and 0 to 6.
        scope.start = path == start.path ? start.off : 0;
        scope.end = path == end.path ? end.off : paragraph->text().size();
        // A paragraph's mark lies in the range when the range runs on into the next paragraph, so
        // the last one's mark needs to be chosen by the caret.
        scope.mark = !is_last || mark_chosen;
        // The last paragraph's properties count if a real selection covers some of its text, not
        // when the range merely ends at its start.
        scope.props = !is_last || (!collapsed && scope.start < scope.end) || props_chosen;
        TRY(resolve_revisions_in_paragraph(session, start.story, path, scope, accept));
        if (!collapsed)
            TRY(resolve_table_changes_at(session, start.story, path, accept));
    }
    // Rows wait until the paragraphs are done, since removing one would shift the paths the loop
    // uses.
    TRY(resolve_row_revisions_at(session, start.story, rows, accept));
    for (const auto& partner : partners) {
        // Partners at or after the end were resolved before the loop; those before the start come
        // now, because removing them earlier would have shifted the range.
        if (!pos_before(partner.at, start))
            continue;
        TRY(resolve_partner_marker(session, partner, accept));
        // A marker removed earlier in the same paragraph pulls the start back by its three bytes,
        // from 10 to 7 for example, so the caret lands at the same text.
        if (partner.removed && partner.at.path == start.path)
            start.off -= doc::kObjectReplacementUtf8.size();
    }
    if (!names.empty())
        TRY(resolve_moves_by_name(session, names, accept));
    session.selection = selection_caret(start);
    clamp_selection(session);
    return selection_to_json(session);
}

}
