/*
 * Tracked changes are read from run and paragraph-mark properties, whose insertion and deletion
 * marks are indexes into the document's revision table. A revision that carries a move name makes
 * its mark one side of a move, and the same name on an insertion and a deletion ties the two sides
 * together. Walks over the body turn these marks into items for listing, navigation and previews,
 * while the resolving code edits the paragraphs themselves. Making a move takes two calls in
 * order: the cut leaves a pending move in the session, and the next paste consumes it and names
 * both revisions if it matches.
 */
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

namespace {

// Turns a mark's index into its revision. An absent index and one beyond the table both give null,
// so callers test the pointer instead of checking the range themselves. The pointer refers into
// the table and must not be used after the table is changed.
const doc::Revision* revision_of(const doc::Document& document, std::optional<std::uint32_t> index)
{
    if (!index || *index >= document.revisions->size())
        return nullptr;
    return &(*document.revisions)[*index];
}

// A mark whose index has no table entry counts as no move, so it is reported as a plain insertion
// or deletion.
bool is_move(const doc::Document& document, std::optional<std::uint32_t> index)
{
    const auto* revision = revision_of(document, index);
    return revision && revision->move_name;
}

// The kind of an inserted or deleted run or mark; none for one without either mark.
std::optional<std::pair<std::string, std::uint32_t>> mark_kind(const doc::Document& document, const doc::CharProps& props)
{
    // The insertion mark is tested first, so content that is both inserted and deleted is reported
    // once, under the insertion's kind and revision.
    if (props.ins)
        return std::pair{std::string(is_move(document, props.ins) ? "moveTo" : "insert"), *props.ins};
    if (props.del)
        return std::pair{std::string(is_move(document, props.del) ? "moveFrom" : "delete"), *props.del};
    return std::nullopt;
}

}

doc::Pos at(doc::StoryRef story, const doc::BlockPath& path, std::uint64_t off) { return doc::Pos{story, path, off}; }

namespace {

// Where a paragraph mark's change ends: the start of the next paragraph of the same list, else
// the end of the text.
doc::Pos mark_end(const doc::Document& document, doc::StoryRef story, const doc::BlockPath& path,
                  std::uint64_t text_end)
{
    // For a mark after 12 bytes of text in block 2, the change ends at offset 0 of block 3 when
    // that is a paragraph, so the range spans the paragraph break. Otherwise the end equals the
    // start at offset 12 and the range is empty.
    if (next_block_is_paragraph(document, story, path))
        return at(story, doc::with_last_index(path, path.back() + 1), 0);
    return at(story, path, text_end);
}

RevisionItem format_item(doc::Pos start, doc::Pos end, std::vector<json::Value> props, std::uint32_t rev)
{
    return RevisionItem{std::move(start), std::move(end), std::move(props), rev, "format"};
}

}

// True for paths strictly below the prefix: {3, 1, 0, 0} lies under {3, 1}, but {3, 1} itself does
// not. The size test comes first because std::equal would otherwise read past the end of a shorter
// path.
bool has_prefix(const doc::BlockPath& path, const doc::BlockPath& prefix)
{
    return path.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

namespace {

// A whole row's insertion or deletion, from the start of its first paragraph (`paths[first]`) to the
// end of its last one.
RevisionItem row_revision_item(const doc::Document& document, doc::StoryRef story,
                               const std::vector<doc::BlockPath>& paths, std::size_t first,
                               const doc::BlockPath& table, std::size_t row, const doc::RowProps& props)
{
    doc::BlockPath row_path = table;
    row_path.push_back(static_cast<std::uint32_t>(row));
    std::size_t last = first;
    // Paragraph paths come in document order, so those of one row are adjacent and the scan can
    // stop at the first path outside the row.
    while (last + 1 < paths.size() && has_prefix(paths[last + 1], row_path))
        ++last;
    const auto* paragraph = doc::paragraph_at(document, story, paths[last]);
    const std::uint64_t end = paragraph ? paragraph->text().size() : 0;
    // The caller must have checked that the row has an insertion or a deletion mark, because the
    // second branch dereferences the deletion without a test. With both set, the insertion wins,
    // as it does for runs.
    return props.ins ? RevisionItem{at(story, paths[first], 0), at(story, paths[last], end), {}, *props.ins, "insert"}
                     : RevisionItem{at(story, paths[first], 0), at(story, paths[last], end), {}, *props.del, "delete"};
}

}

// The item starts at the end of the text, where the mark sits, and runs to the position given by
// mark_end. No item results when the path leads to no paragraph or the mark is neither inserted
// nor deleted.
std::optional<RevisionItem> mark_revision_item(const Session& session, doc::StoryRef story, const doc::BlockPath& path)
{
    const auto& document = session.document;
    const auto* paragraph = doc::paragraph_at(document, story, path);
    if (!paragraph)
        return std::nullopt;
    const auto kind = mark_kind(document, paragraph->mark());
    if (!kind)
        return std::nullopt;
    const std::uint64_t end = paragraph->text().size();
    return RevisionItem{at(story, path, end), mark_end(document, story, path, end), {}, kind->second, kind->first};
}

std::vector<RevisionItem> revision_items(const Session& session)
{
    const auto& document = session.document;
    const auto body = doc::StoryRef::body();
    std::vector<RevisionItem> items;
    // The paths are collected up front, and a paragraph's place in this list is handed to the row
    // item so that it can scan ahead for the row's last paragraph.
    const auto paths = doc::story_paragraph_paths(document, body);
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const auto& path = paths[index];
        const auto* paragraph = doc::paragraph_at(document, body, path);
        if (!paragraph)
            continue;
        // Table, row and cell changes have no text of their own, so they are hung on the first
        // paragraph of a cell. Index 0 in the list keeps a cell with several paragraphs from
        // reporting them again. The table's change is further limited to the first cell of the
        // first row, and a row's changes to the row's first cell.
        if (path.size() > 1 && path.back() == 0) {
            if (const auto where = doc::table_path_of(path)) {
                const auto* table = doc::table_at(document, body, where->table);
                // The row and cell numbers derived from the path are checked against the table
                // before they are used as indexes.
                if (table && where->row < table->rows.size() && where->cell < table->rows[where->row].cells.size()) {
                    const auto& row = table->rows[where->row];
                    const auto& cell = row.cells[where->cell];
                    const auto start = at(body, path, 0);
                    if (where->row == 0 && where->cell == 0 && table->props.fmtChange)
                        items.push_back(format_item(start, start, table_props_change_list(table->props),
                                                    table->props.fmtChange->rev));
                    if (where->cell == 0 && (row.props.ins || row.props.del))
                        items.push_back(
                            row_revision_item(document, body, paths, index, where->table, where->row, row.props));
                    if (where->cell == 0 && row.props.fmtChange)
                        items.push_back(
                            format_item(start, start, row_props_change_list(row.props), row.props.fmtChange->rev));
                    if (cell.props.fmtChange)
                        items.push_back(
                            format_item(start, start, cell_props_change_list(cell.props), cell.props.fmtChange->rev));
                }
            }
        }
        const std::uint64_t text_end = paragraph->text().size();
        // The paragraph's own formatting comes before its runs because its item starts at offset
        // 0, which keeps the list in document order.
        if (paragraph->props().fmtChange)
            items.push_back(format_item(at(body, path, 0), at(body, path, text_end),
                                        para_props_change_list(paragraph->props()),
                                        paragraph->props().fmtChange->rev));
        std::uint64_t run_start = 0;
        for (const auto& run : paragraph->runs()) {
            const std::uint64_t run_end = run_start + run.len;
            const auto& props = *run.props;
            // Each marked run gives its own item here, even when its neighbour belongs to the same
            // revision; merging is done for formatting alone.
            if (const auto kind = mark_kind(document, props))
                items.push_back(RevisionItem{at(body, path, run_start), at(body, path, run_end), {}, kind->second,
                                             kind->first});
            if (props.fmtChange) {
                auto entries = char_props_change_list(props);
                // Only the newest item is considered for merging. Runs at 0 to 4 and 4 to 9 with
                // the same revision and equal entries become one item from 0 to 9. A run that is
                // also inserted or deleted has just pushed that item, so its formatting starts a
                // new one.
                auto* last = items.empty() ? nullptr : &items.back();
                if (last && last->kind == "format" && last->revision == props.fmtChange->rev &&
                    last->end == at(body, path, run_start) && last->props == entries)
                    last->end = at(body, path, run_end);
                else
                    items.push_back(format_item(at(body, path, run_start), at(body, path, run_end), std::move(entries),
                                                props.fmtChange->rev));
            }
            run_start = run_end;
        }
        // Items for the mark and for the section that ends here sit at the end of the text, after
        // those of the runs. The formatting items have an empty range, so navigation to them
        // places a caret.
        if (paragraph->mark().fmtChange)
            items.push_back(format_item(at(body, path, text_end), at(body, path, text_end),
                                        char_props_change_list(paragraph->mark()), paragraph->mark().fmtChange->rev));
        if (auto item = mark_revision_item(session, body, path))
            items.push_back(std::move(*item));
        if (const auto* section = paragraph->section(); section && section->fmtChange)
            items.push_back(format_item(at(body, path, text_end), at(body, path, text_end),
                                        section_props_change_list(*section), section->fmtChange->rev));
    }
    // The last section's properties are kept on the document and not on a paragraph, so the walk
    // above cannot meet them. Their item goes at the end of the body, which also keeps it last in
    // order.
    if (document.lastSection.fmtChange) {
        const auto end = doc::story_end_pos(document, body);
        items.push_back(
            format_item(end, end, section_props_change_list(document.lastSection), document.lastSection.fmtChange->rev));
    }
    return items;
}

// Author and date are null when the item's revision cannot be found. The text is taken by copying
// the range out of the document, so the item must be built from the document in its present state;
// its positions do not follow later edits.
json::Value tracked_change_to_json(const doc::Document& document, const RevisionItem& item)
{
    json::Object out;
    out.set("kind", json::Value(item.kind));
    out.set("start", pos_value(item.start));
    out.set("end", pos_value(item.end));
    out.set("text", json::Value(doc::fragment_plain_text(doc::copy_range(document, item.start, item.end).blocks)));
    const auto* revision = revision_of(document, item.revision);
    out.set("author", revision ? json::Value(revision->author) : json::Value());
    out.set("date", revision ? json::Value(revision->date) : json::Value());
    if (item.kind == "format") {
        out.set("description", json::Value(format_change_description(item.props)));
        out.set("props", json::Value(json::Array(item.props.begin(), item.props.end())));
    }
    // The kinds "moveTo" and "moveFrom" share this prefix. The name set under "move" is what lets
    // a reader of the JSON match the two sides.
    if (item.kind.size() >= 4 && item.kind.starts_with("move") && revision && revision->move_name) {
        out.set("move", json::Value(std::string_view(*revision->move_name)));
        out.set("description", json::Value(item.kind == "moveFrom" ? "Moved from" : "Moved to"));
    }
    return json::Value(std::move(out));
}

// A move that covers several runs or paragraphs yields several items. The set of name and side
// lets the first through and drops the rest, so the result holds at most two endpoints for a name,
// each at the earliest position of its side.
std::vector<MoveEndpoint> move_endpoints(const Session& session)
{
    std::vector<MoveEndpoint> out;
    std::set<std::pair<std::string, bool>> seen;
    for (const auto& item : revision_items(session)) {
        if (item.kind != "moveTo" && item.kind != "moveFrom")
            continue;
        const auto* revision = revision_of(session.document, item.revision);
        std::string name = revision && revision->move_name ? std::string(*revision->move_name) : std::string();
        const bool from = item.kind == "moveFrom";
        if (!seen.insert({name, from}).second)
            continue;
        out.push_back({item.start, std::move(name), from});
    }
    return out;
}

namespace {

// Segments must be added in document order, since only the last one can be extended. A segment
// grows when the new piece starts exactly where it ended and has the same author. Because an
// inserted paragraph mark ends at the start of the next paragraph, one insertion can stay a single
// segment across paragraphs.
void add_insertion_segment(std::vector<InsertionSegment>& list, const doc::Pos& start, const doc::Pos& end,
                           const std::string& author, std::string_view text)
{
    InsertionSegment* segment = nullptr;
    if (!list.empty() && list.back().end == start && list.back().author == author) {
        segment = &list.back();
        // The end moves on even when the preview is already full, so the range covers the whole
        // insertion while the text shown stays short.
        segment->end = end;
    } else if (list.size() >= kMaxInsertionSegments) {
        // At the limit no new segment is opened, but the branch above still lets the last one
        // grow.
        return;
    } else {
        list.push_back({start, end, author, {}, 0});
        segment = &list.back();
    }
    constexpr std::size_t kPreview = 200;
    // The count stops at 201: characters 1 to 200 are copied, the 201st adds the ellipsis instead
    // of itself, and the loop then ends. A segment extended later starts with the count at 201, so
    // no second ellipsis is added.
    for (std::size_t i = 0; i < text.size() && segment->chars <= kPreview;) {
        const auto decoded = base::utf8::decode(text, i);
        const char32_t c = decoded.scalar;
        const std::string_view one = text.substr(i, decoded.length);
        i += decoded.length;
        // Tabs, line feeds, form feeds and code 0x0E each become one space and count towards the
        // limit, which keeps the preview on one line.
        if (c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0E) {
            ++segment->chars;
            segment->preview += segment->chars > kPreview ? "\u2026" : " ";
            continue;
        }
        // The object replacement character and the remaining control codes have nothing to show,
        // so they are dropped and do not count.
        if (c == 0xFFFC || c < 0x20 || (c >= 0x7F && c <= 0x9F))
            continue;
        ++segment->chars;
        if (segment->chars > kPreview)
            segment->preview += "\u2026";
        else
            segment->preview += one;
    }
}

// The moved-to side of a move also carries an insertion mark, so it has to be excluded here. An
// insertion whose revision cannot be found still counts as plain.
bool plain_insertion(const doc::Document& document, const doc::CharProps& props)
{
    return props.ins && !is_move(document, props.ins);
}

}

std::vector<InsertionSegment> insertion_segments(const Session& session)
{
    const auto& document = session.document;
    const auto body = doc::StoryRef::body();
    std::vector<InsertionSegment> out;
    for (const auto& path : doc::story_paragraph_paths(document, body)) {
        const auto* paragraph = doc::paragraph_at(document, body, path);
        if (!paragraph)
            continue;
        std::uint64_t start = 0;
        for (const auto& run : paragraph->runs()) {
            if (plain_insertion(document, *run.props)) {
                const auto* revision = revision_of(document, run.props->ins);
                // Runs store lengths and not positions, so the offset is summed up run by run.
                // Offsets count bytes of the UTF-8 text, which is why they can cut the string
                // directly.
                add_insertion_segment(out, at(body, path, start), at(body, path, start + run.len),
                                      revision ? revision->author : std::string(),
                                      std::string_view(paragraph->text()).substr(start, run.len));
            }
            start += run.len;
        }
        // The mark comes after the runs so that it can join the segment of the paragraph's last
        // run. It adds one pilcrow to the preview and one to the count.
        if (plain_insertion(document, paragraph->mark())) {
            const auto* revision = revision_of(document, paragraph->mark().ins);
            const std::uint64_t end = paragraph->text().size();
            add_insertion_segment(out, at(body, path, end), mark_end(document, body, path, end),
                                  revision ? revision->author : std::string(), "\u00B6");
        }
    }
    return out;
}

// Uses the same test as insertion_segments, so it is true exactly when that list would not be
// empty, but it stops at the first hit and builds no previews.
bool body_has_plain_insertions(const doc::Document& document)
{
    for (const auto& path : doc::story_paragraph_paths(document, doc::StoryRef::body())) {
        const auto* paragraph = doc::paragraph_at(document, doc::StoryRef::body(), path);
        if (!paragraph)
            continue;
        if (plain_insertion(document, paragraph->mark()))
            return true;
        for (const auto& run : paragraph->runs()) {
            if (plain_insertion(document, *run.props))
                return true;
        }
    }
    return false;
}

// The last section is asked first because it needs no walk. After that the first formatting change
// found ends the search.
bool body_has_format_changes(const doc::Document& document)
{
    if (document.lastSection.fmtChange)
        return true;
    const auto body = doc::StoryRef::body();
    for (const auto& path : doc::story_paragraph_paths(document, body)) {
        const auto* paragraph = doc::paragraph_at(document, body, path);
        if (!paragraph)
            continue;
        if (paragraph->mark().fmtChange || paragraph->props().fmtChange ||
            (paragraph->section() && paragraph->section()->fmtChange))
            return true;
        for (const auto& run : paragraph->runs()) {
            if (run.props->fmtChange)
                return true;
        }
        // Unlike the listing, this looks at the table from each paragraph and not just from a
        // cell's first one. Repeats do no harm to a yes or no answer.
        if (const auto where = doc::table_path_of(path)) {
            const auto* table = doc::table_at(document, body, where->table);
            if (table && where->row < table->rows.size() && where->cell < table->rows[where->row].cells.size() &&
                (table->props.fmtChange || table->rows[where->row].props.fmtChange ||
                 table->rows[where->row].cells[where->cell].props.fmtChange))
                return true;
        }
    }
    return false;
}

// --- Moves -------------------------------------------------------------------------------------------

std::vector<MoveLinkedRun> move_linked_runs(std::span<const doc::Run> runs, const std::vector<doc::Revision>& revisions,
                                            const std::set<std::string>& names)
{
    // A run counts when its revision exists, has a move name, and that name is among the wanted
    // ones. Plain changes and other moves are left out.
    auto counts = [&](std::optional<std::uint32_t> index) {
        return index && *index < revisions.size() && revisions[*index].move_name &&
               names.contains(std::string(*revisions[*index].move_name));
    };
    std::vector<MoveLinkedRun> out;
    std::uint64_t start = 0;
    for (const auto& run : runs) {
        const bool deleted = counts(run.props->del);
        const bool inserted = counts(run.props->ins);
        // Both flags are kept because a run can be the source of one move and the target of
        // another. With runs of 5 and 3 bytes where the second is deleted by a wanted move, the
        // result is one entry from 5 to 8. The entries are plain offsets, so they stay usable
        // while the paragraph's runs are being changed.
        if (deleted || inserted)
            out.push_back({start, start + run.len, deleted, inserted});
        start += run.len;
    }
    return out;
}

bool is_finished_sentence(std::string_view text)
{
    auto strip_back = [&text](auto&& drop) {
        while (!text.empty()) {
            const std::size_t back = base::utf8::prev_boundary(text, text.size());
            if (!drop(base::utf8::decode(text, back).scalar))
                break;
            text = text.substr(0, back);
        }
    };
    // Spaces and no-break spaces at the end are removed before the search for a line feed, but a
    // line feed itself is not, so text that ends in one is refused like any other text of several
    // lines.
    strip_back([](char32_t c) { return c == U' ' || c == 0xA0; });
    if (text.empty() || text.find('\n') != std::string_view::npos)
        return false;
    // Closing quotes and brackets may follow the full stop. For the text He left.") the quote and
    // bracket are dropped, the full stop is then the last character, and the two words make it a
    // sentence.
    strip_back([](char32_t c) { return c == U'"' || c == U'\'' || c == U')' || c == 0x2019 || c == 0x201D; });
    if (text.empty())
        return false;
    const char32_t last = base::utf8::decode(text, base::utf8::prev_boundary(text, text.size())).scalar;
    if (last != U'.' && last != U'!' && last != U'?' && last != 0x2026)
        return false;
    // A word is counted at each step from white space, or from the start, to something else.
    // "Stop." gives 1 and is refused, while "Stop now." gives 2.
    std::size_t words = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = base::utf8::decode(text, i);
        const bool space = base::is_unicode_whitespace(decoded.scalar);
        if (!space && !in_word)
            ++words;
        in_word = !space;
        i += decoded.length;
    }
    return words >= 2;
}

namespace {

// Visits the marks and runs of the body and of the document's other parts, and stops as soon as
// the visitor returns true. The search therefore covers more than the listing functions, which
// walk the body alone.
template <typename Visit>
bool any_mark(const doc::Document& document, Visit visit)
{
    std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
    for (const auto& entry : *document.parts)
        stories.push_back(doc::StoryRef::part(entry.first));
    for (const auto story : stories) {
        for (const auto& path : doc::story_paragraph_paths(document, story)) {
            const auto* paragraph = doc::paragraph_at(document, story, path);
            if (!paragraph)
                continue;
            if (visit(paragraph->mark()))
                return true;
            for (const auto& run : paragraph->runs()) {
                if (visit(*run.props))
                    return true;
            }
        }
    }
    return false;
}

}

// A revision stays in the table after its marks are gone, so being in the table does not show that
// a change still exists. The cut and the paste both ask here whether any content still refers to
// it.
bool revision_in_use(const Session& session, std::uint32_t revision)
{
    return any_mark(session.document,
                    [revision](const doc::CharProps& p) { return p.ins == revision || p.del == revision; });
}

bool has_tracked_moves(const doc::Document& document)
{
    const auto& list = *document.revisions;
    // The table scan is a cheap early exit for documents that never had a move. A name found there
    // is not enough, because resolving a move clears its marks and leaves the table entry, so the
    // body still has to be searched.
    if (std::none_of(list.begin(), list.end(), [](const doc::Revision& r) { return r.move_name.has_value(); }))
        return false;
    const auto body = doc::StoryRef::body();
    for (const auto& path : doc::story_paragraph_paths(document, body)) {
        const auto* paragraph = doc::paragraph_at(document, body, path);
        if (!paragraph)
            continue;
        auto moved = [&](const doc::CharProps& p) { return is_move(document, p.ins) || is_move(document, p.del); };
        if (moved(paragraph->mark()))
            return true;
        for (const auto& run : paragraph->runs()) {
            if (moved(*run.props))
                return true;
        }
    }
    return false;
}

std::set<std::string> move_names_in_range(const Session& session, const doc::Pos& start, const doc::Pos& end,
                                          const std::optional<doc::BlockPath>& mark)
{
    const auto& document = session.document;
    std::set<std::string> names;
    auto add = [&](const doc::CharProps& props) {
        for (auto index : {props.ins, props.del}) {
            if (const auto* revision = revision_of(document, index); revision && revision->move_name)
                names.insert(std::string(*revision->move_name));
        }
    };
    for (const auto& path : doc::paragraphs_in_range(document, start, end)) {
        const auto* paragraph = doc::paragraph_at(document, start.story, path);
        if (!paragraph)
            continue;
        // The first and last paragraphs are clipped to the given offsets, and those in between
        // count in full.
        const std::uint64_t from = path == start.path ? start.off : 0;
        const std::uint64_t to = path == end.path ? end.off : paragraph->text().size();
        std::uint64_t run_start = 0;
        for (const auto& run : paragraph->runs()) {
            const std::uint64_t run_end = run_start + run.len;
            // An empty range takes runs that touch it at either edge: a caret at 5 between runs 0
            // to 5 and 5 to 8 meets both. A range from 5 to 8 meets only the second, since sharing
            // an edge is not overlap there.
            const bool touches = from == to ? (from >= run_start && from <= run_end) : (run_end > from && run_start < to);
            if (touches)
                add(*run.props);
            run_start = run_end;
        }
        // A range that goes on into a later paragraph includes this one's mark. The last
        // paragraph's mark lies beyond the range, so it counts only when the caller names that
        // paragraph.
        if (path != end.path || (mark && *mark == path))
            add(paragraph->mark());
    }
    return names;
}

// Joins the paragraph with the next one of its list; the joined paragraph ends with the next one's
// mark. False when the next block is not a paragraph.
[[nodiscard]] Result<bool> join_with_next_paragraph(doc::Document& document, doc::StoryRef story, const doc::BlockPath& path)
{
    if (!next_block_is_paragraph(document, story, path))
        return false;
    auto* blocks = TRY(doc::blocks_mut_at(document, story, path));
    // The next paragraph is copied before the head is made writable, and its mark is saved before
    // the copy is moved away.
    doc::Paragraph tail = *(*blocks)[path.back() + 1]->paragraph();
    const auto tail_mark = tail.mark();
    auto& head = *doc::make_block_mut((*blocks)[path.back()]).paragraph();
    doc::append_paragraph(head, std::move(tail));
    {
        auto edit = head.edit();
        edit.set_mark(tail_mark);
    }
    // The head keeps its index and the blocks after the erased one move down by one: joining block
    // 4 with 5 makes the old block 6 the new 5. Paths collected earlier stay right for blocks up
    // to 4 only.
    blocks->erase(blocks->begin() + path.back() + 1);
    return true;
}

// An empty paragraph without a section break, followed by a paragraph of its list, goes.
[[nodiscard]] Result<bool> remove_empty_paragraph(doc::Document& document, doc::StoryRef story, const doc::BlockPath& path)
{
    // A paragraph that holds a section break is kept even when empty, because erasing it would
    // lose the section's properties. Requiring a paragraph after it keeps the list from ending up
    // without one at that place.
    const auto* paragraph = doc::paragraph_at(document, story, path);
    if (!paragraph || !paragraph->text().empty() || paragraph->section() ||
        !next_block_is_paragraph(document, story, path))
        return false;
    auto* blocks = TRY(doc::blocks_mut_at(document, story, path));
    blocks->erase(blocks->begin() + path.back());
    return true;
}

// The insertion and deletion marks go either way; the flag decides only about the formatting
// change. No text is removed here, so content that the resolution takes away has to be deleted by
// other means.
void clear_marks_and_resolve_format(bool accept, doc::CharProps& props)
{
    props.ins.reset();
    props.del.reset();
    doc::resolve_char_props_change(props, accept);
}

// Accepting removes the text at the source and keeps the moved text as ordinary text; rejecting
// removes the moved text and restores the source. Both sides are handled in one pass over the body
// and the other parts. An empty set of names changes nothing.
Result<void> resolve_moves_by_name(Session& session, const std::set<std::string>& names, bool accept)
{
    if (names.empty())
        return {};
    auto& document = session.document;
    std::vector<doc::StoryRef> stories{doc::StoryRef::body()};
    for (const auto& entry : *document.parts)
        stories.push_back(doc::StoryRef::part(entry.first));
    auto named = [&](std::optional<std::uint32_t> index) {
        const auto* revision = revision_of(document, index);
        return revision && revision->move_name && names.contains(std::string(*revision->move_name));
    };
    for (const auto story : stories) {
        const auto paths = doc::story_paragraph_paths(document, story);
        // Paragraphs are taken from last to first because a join erases the following block. That
        // shifts only paths already dealt with, so the ones still to come stay right.
        for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
            const auto* paragraph = doc::paragraph_at(document, story, *path);
            if (!paragraph)
                continue;
            // The runs and both mark flags are read before the paragraph is fetched for writing,
            // and nothing is read through the old pointer afterwards.
            const auto linked = move_linked_runs(paragraph->runs(), *document.revisions, names);
            const bool mark_ins = named(paragraph->mark().ins);
            const bool mark_del = named(paragraph->mark().del);
            if (linked.empty() && !mark_ins && !mark_del)
                continue;
            auto* target = TRY(doc::paragraph_mut_at(document, story, *path));
            // Going backwards means a deletion moves only text behind it. With pieces at 2 to 5
            // and 8 to 10, removing the second first leaves the offsets of the first unchanged.
            for (auto run = linked.rbegin(); run != linked.rend(); ++run) {
                const bool goes = accept ? run->deleted : run->inserted;
                if (goes) {
                    TRY(doc::delete_in_paragraph(*target, run->start, run->end));
                } else {
                    // Only marks of the named moves are cleared. A plain insertion or deletion on
                    // the same run stays tracked.
                    TRY(doc::apply_char_props(*target, run->start, run->end, [&](doc::CharProps& c) {
                        if (named(c.ins))
                            c.ins.reset();
                        if (named(c.del))
                            c.del.reset();
                    }));
                }
            }
            // A mark that goes with the removed side is taken out by joining with the next
            // paragraph. The joined paragraph then ends with the next one's mark, which this
            // backward walk has already handled, so the step below must be skipped.
            if ((accept && mark_del) || (!accept && mark_ins)) {
                if (TRY(join_with_next_paragraph(document, story, *path)))
                    continue;
            }
            // Reached when the mark stays, or when no paragraph follows to join with. In the
            // latter case the paragraph cannot be merged away, so it remains and just loses its
            // tracking.
            auto* again = TRY(doc::paragraph_mut_at(document, story, *path));
            auto edit = again->edit();
            if (mark_ins)
                edit.mark().ins.reset();
            if (mark_del)
                edit.mark().del.reset();
        }
    }
    return {};
}

namespace {

// Gives the lowest number not in use: with "move1" and "move3" taken the result is "move2". Names
// still in the table count even if their move has been resolved, so a new move cannot be mistaken
// for an old one.
std::string new_move_name(const doc::Document& document)
{
    std::set<std::string> used;
    for (const auto& revision : *document.revisions) {
        if (revision.move_name)
            used.insert(std::string(*revision.move_name));
    }
    for (std::uint64_t n = 1;; ++n) {
        std::string name = "move" + std::to_string(n);
        if (!used.contains(name))
            return name;
    }
}

}

Result<bool> cut_as_tracked_move(Session& session, std::string_view text)
{
    const auto [start, end] = selection_range(session.selection);
    // False tells the caller to carry out an ordinary cut. That happens without tracking, with an
    // empty selection, with a selection across two stories, and with text that is not a finished
    // sentence.
    if (!session.document.settings->trackChanges || !(start.story == end.story) || start == end)
        return false;
    if (!is_finished_sentence(text))
        return false;
    auto& list = session.document.revisions.make_mut();
    // The revision starts as a plain deletion without a move name. If no matching paste follows,
    // it simply remains a tracked deletion.
    list.push_back(doc::Revision{doc::RevisionKind::Delete, session.author, utc_now_iso8601(), {}});
    const auto revision = static_cast<std::uint32_t>(list.size() - 1);
    const auto caret = TRY(tracked_delete_range(session, start, end, revision));
    session.selection = selection_caret(caret);
    // When no content carries the new revision after the deletion, there is no source to pair with
    // a paste and no pending move is stored. The result is still true, because the selection has
    // been dealt with.
    if (revision_in_use(session, revision))
        session.pending_move = PendingMove{revision, std::string(text), session.author};
    return true;
}

std::optional<std::uint32_t> paste_as_tracked_move(Session& session, std::string_view text)
{
    auto pending = std::move(session.pending_move);
    // Moving from an optional leaves it holding a value, so it is reset explicitly. The pending
    // move is used up even when a check below fails, so one cut can pair with one paste at most
    // and a second paste is a plain insertion.
    session.pending_move.reset();
    // The author must be the same and the text must match byte for byte; one added space makes it
    // an ordinary paste.
    if (!pending || pending->author != session.author || pending->text != text)
        return std::nullopt;
    const auto r = pending->revision;
    // The document may have changed since the cut, for instance by resolving the deletion, so the
    // stored index is checked again before it is used. The next test also demands that it is still
    // an unnamed deletion.
    if (!revision_in_use(session, r) || r >= session.document.revisions->size())
        return std::nullopt;
    const auto& cut = (*session.document.revisions)[r];
    if (cut.kind != doc::RevisionKind::Delete || cut.move_name)
        return std::nullopt;
    const std::string name = new_move_name(session.document);
    auto& list = session.document.revisions.make_mut();
    list[r].move_name = base::OptStr(name);
    // The insertion takes the deletion's date, so both sides of the move show the same time. The
    // new revision is fully built before the table grows, so reading the date from the same table
    // is valid. The index returned is that of this new entry.
    list.push_back(doc::Revision{doc::RevisionKind::Insert, session.author, list[r].date, base::OptStr(name)});
    return static_cast<std::uint32_t>(list.size() - 1);
}

// A positive direction goes forward, and zero or a negative one goes back. The chosen change
// becomes the selection, with the anchor at its start; without changes the selection stays as it
// is.
json::Value move_to_change(Session& session, int direction)
{
    const auto items = revision_items(session);
    if (items.empty())
        return selection_to_json(session);
    const auto [start, end] = selection_range(session.selection);
    auto before = [](const doc::Pos& a, const doc::Pos& b) { return pos_before(a, b); };
    auto at_or_after = [&](const doc::Pos& a, const doc::Pos& b) { return !before(a, b); };
    const RevisionItem* chosen = nullptr;
    if (direction > 0) {
        for (const auto& item : items) {
            // The second condition keeps a change with an empty range from being chosen again.
            // With the caret at 10, an item from 10 to 10 is passed over, while one from 10 to 15
            // is taken because it ends later. With 5 to 10 selected, the empty item at 10 is
            // taken, since it starts after 5.
            if (at_or_after(item.start, end) && (before(start, item.start) || before(end, item.end))) {
                chosen = &item;
                break;
            }
        }
        // Past the last change the search wraps round to the first; going back, it wraps from the
        // first to the last.
        if (!chosen)
            chosen = &items.front();
    } else {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            // The mirror of the forward test: the item must end at or before the selection's
            // start, and must end or start earlier than the selection does.
            if (!before(start, it->end) && (before(it->end, end) || before(it->start, start))) {
                chosen = &*it;
                break;
            }
        }
        if (!chosen)
            chosen = &items.back();
    }
    session.selection.anchor = chosen->start;
    session.selection.focus = chosen->end;
    return selection_to_json(session);
}

Result<json::Value> set_track_changes(Session& session, const json::Value& params)
{
    // Without a boolean "value" the setting is toggled; a value of another type is ignored and
    // also toggles.
    bool value = !session.document.settings->trackChanges;
    if (const auto* given = params.get("value"); given && given->is_bool())
        value = given->boolean();
    // The settings are made writable only for a real change, so setting the present value again
    // leaves the shared copy alone. The reply holds the state in force afterwards.
    if (value != session.document.settings->trackChanges)
        session.document.settings.make_mut().trackChanges = value;
    return json::Value::object({{"value", value}});
}

Result<json::Value> list_changes(Session& session, const json::Value&)
{
    json::Array out;
    for (const auto& item : revision_items(session))
        out.push_back(tracked_change_to_json(session.document, item));
    return json::Value(std::move(out));
}

}
