/*
 * Deletes the text between two positions of a story and joins what is left when both ends sit in
 * the same block list. delete_range checks the ends, lists the paragraphs touched and works out
 * which markers must survive, all before the first change. It then takes one of three routes: a
 * single paragraph, two paragraphs of one list, or ends in different lists. Each route cuts text
 * through delete_keeping, which hands the surviving offsets to the paragraph edit. Those offsets
 * describe the document as it was, so each must be used before the text it points into has
 * shifted.
 */
#include "doc/edit/range_edit.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/control.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::doc {

namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
constexpr std::uint64_t kObjectLen = 3;

// A byte position without its story, since the helpers here work within one story at a time.
// Comparing by path and offset lets places be sorted, searched for and deduplicated.
struct Place {
    BlockPath path;
    std::uint64_t off = 0;

    friend bool operator==(const Place&, const Place&) = default;
};

bool place_less(const Place& a, const Place& b)
{
    if (a.path != b.path)
        return path_less(a.path, b.path);
    return a.off < b.off;
}

// Accepts the end of the text and any byte that starts a UTF-8 character; continuation bytes have
// the form 10xxxxxx. In "é" (C3 A9) offsets 0 and 2 pass and 1 does not. The size test comes first
// so that text[off] stays in bounds.
bool valid_offset(std::string_view text, std::uint64_t off)
{
    return off <= text.size() && (off == text.size() || (static_cast<unsigned char>(text[off]) & 0xC0) != 0x80);
}

// start <= (path, off) and (path, off + 3) <= end.
bool marker_inside(const Pos& start, const Pos& end, const BlockPath& path, std::uint64_t off)
{
    // Both limits count as inside: a range from 2 to 5 holds the marker at 2, whose three bytes
    // end at 5, but not one at 3.
    return !place_less({path, off}, {start.path, start.off}) &&
           !place_less({end.path, end.off}, {path, off + kObjectLen});
}

bool is_marker(const InlineObject& object)
{
    return object.kind() == InlineObjectKind::ControlStart || object.kind() == InlineObjectKind::ControlEnd;
}

bool holds_marker(const Paragraph& paragraph)
{
    return std::any_of(paragraph.objects().begin(), paragraph.objects().end(), is_marker);
}

BlockPath prefix_of(const BlockPath& path)
{
    // Two paragraphs share a block list when their prefixes match: {4,1,0,2} gives {4,1,0}, the
    // cell that holds block 2. A top-level path gives an empty prefix.
    return path.empty() ? BlockPath{} : BlockPath(path.begin(), path.end() - 1);
}

std::uint32_t last_index(const BlockPath& path) { return path.empty() ? 0 : path.back(); }

// Whether the marker at the place pairs, within its own block list, with a table's boundary.
bool pairs_with_table(const Document& doc, StoryRef story, const BlockPath& path, std::uint64_t off)
{
    const BlockList* blocks = story_blocks_at(doc, story, path);
    if (!blocks)
        return false;
    // Events are gathered for the whole list, because the partner may stand in any other block of
    // it.
    const std::vector<ControlEvent> events = collect_control_events(*blocks);
    const ControlPairing pairing = pair_control_events(events);
    const std::uint32_t block = last_index(path);
    for (const ControlPair& pair : pairing.pairs) {
        const ControlEvent& start = events[pair.start];
        const ControlEvent& end = events[pair.end];
        // Two inline markers paired with each other answer false, as does a marker that has no
        // pair at all.
        if (!start.is_table() && start.block == block && start.offset == off)
            return end.is_table();
        if (!end.is_table() && end.block == block && end.offset == off)
            return start.is_table();
    }
    return false;
}

// Finds the markers that must outlive the deletion, in two passes. The first keeps the inside half
// of a control when the range holds exactly one of its ends; with both ends inside, neither is
// kept. The second looks at markers that no listed control owns and keeps those paired with a
// table's boundary. The result is sorted and free of duplicates.
std::vector<Place> kept_markers(const Document& doc, const Pos& start, const Pos& end,
                                const std::vector<BlockPath>& paths)
{
    std::vector<Place> kept;
    bool any = false;
    for (const BlockPath& path : paths) {
        const Paragraph* paragraph = paragraph_at(doc, start.story, path);
        if (paragraph && holds_marker(*paragraph)) {
            any = true;
            break;
        }
    }
    // Without a marker in the touched paragraphs nothing can be kept, which spares the walk over
    // the story's controls.
    if (!any)
        return kept;

    std::vector<Place> control_markers;
    for (const ControlEntry& entry : content_controls_in_story(doc, start.story)) {
        const bool start_in = marker_inside(start, end, entry.start.path, entry.start.off);
        const bool end_in = marker_inside(start, end, entry.end.path, entry.end.off);
        if (start_in && !end_in)
            kept.push_back({entry.start.path, entry.start.off});
        else if (end_in && !start_in)
            kept.push_back({entry.end.path, entry.end.off});
        // Both ends are recorded whatever was decided above, so the second pass does not judge
        // them again.
        control_markers.push_back({entry.start.path, entry.start.off});
        control_markers.push_back({entry.end.path, entry.end.off});
    }

    for (const BlockPath& path : paths) {
        const Paragraph* paragraph = paragraph_at(doc, start.story, path);
        if (!paragraph || !holds_marker(*paragraph))
            continue;
        const std::string_view text = paragraph->text();
        std::size_t index = 0;
        // The n-th object character in the text belongs to the n-th entry of objects(), so index
        // must advance even for objects that are skipped.
        for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos && index < paragraph->objects().size();
             at = text.find(kObjectChar, at + kObjectLen), ++index) {
            if (!is_marker(paragraph->objects()[index]) || !marker_inside(start, end, path, at))
                continue;
            const Place place{path, at};
            if (std::find(control_markers.begin(), control_markers.end(), place) != control_markers.end())
                continue;
            if (pairs_with_table(doc, start.story, path, at))
                kept.push_back(place);
        }
    }
    std::sort(kept.begin(), kept.end(), place_less);
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

std::vector<std::uint64_t> offsets_in(const std::vector<Place>& kept, const BlockPath& path)
{
    std::vector<std::uint64_t> out;
    // Keeps the order of the sorted list, so the offsets come out ascending.
    for (const Place& place : kept)
        if (place.path == path)
            out.push_back(place.off);
    return out;
}

constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

// `hi` past the text (kToTheEnd) deletes to the paragraph's end.
[[nodiscard]] Result<void> delete_keeping(Document& doc, StoryRef story, const BlockPath& path, std::uint64_t lo,
                                          std::uint64_t hi, const std::vector<Place>& kept)
{
    Paragraph* paragraph = TRY(paragraph_mut_at(doc, story, path));
    // Clamping turns kToTheEnd into the real length, and an empty cut then returns before the
    // paragraph is edited.
    const std::uint64_t to = std::min<std::uint64_t>(hi, paragraph->text().size());
    if (lo == to)
        return {};
    const std::vector<std::uint64_t> keep = offsets_in(kept, path);
    return delete_in_paragraph_keeping(*paragraph, lo, to, keep);
}

// With runs of 3 and 4 bytes, offset 3 belongs to the second run, as a run's end is exclusive.
// Offset 7 lies past both and falls back to the paragraph mark.
const CharProps& props_in_force(const Paragraph& paragraph, std::uint64_t off)
{
    std::uint64_t end = 0;
    for (const Run& run : paragraph.runs()) {
        end += run.len;
        if (end > off)
            return *run.props;
    }
    return paragraph.mark();
}

// The path of the first paragraph of the table in reading order.
std::optional<BlockPath> first_paragraph_in(const Table& table, BlockPath path, std::size_t level)
{
    if (level > kMaxWalkLevel)
        return std::nullopt;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
            const BlockList& blocks = table.rows[r].cells[c].blocks;
            if (blocks.empty())
                continue;
            // Each table level adds row, cell and block to the path, so a paragraph in the first
            // cell of table {2} is {2,0,0,0}.
            BlockPath inner = path;
            inner.push_back(static_cast<std::uint32_t>(r));
            inner.push_back(static_cast<std::uint32_t>(c));
            inner.push_back(0);
            if (blocks[0]->is_paragraph())
                return inner;
            if (auto found = first_paragraph_in(*blocks[0]->table(), inner, level + 1))
                return found;
        }
    }
    return std::nullopt;
}

[[nodiscard]] Result<Pos> delete_in_one_list(Document& doc, const Pos& start, const Pos& end,
                                             const std::vector<Place>& kept)
{
    const StoryRef story = start.story;
    struct Carried {
        InlineObject object;
        CharProps props;
    };
    // Kept markers from blocks between the two ends are copied out first with their formatting,
    // because those blocks are erased below.
    std::vector<Carried> carried;
    for (const Place& place : kept) {
        if (place.path == start.path || place.path == end.path)
            continue;
        const Paragraph* paragraph = paragraph_at(doc, story, place.path);
        if (!paragraph)
            continue;
        const InlineObject* object = object_at(*paragraph, place.off);
        if (object)
            carried.push_back({*object, props_in_force(*paragraph, place.off)});
    }
    TRY(delete_keeping(doc, story, start.path, start.off, kToTheEnd, kept));
    {
        // Once the head has lost its tail, appending puts the carried markers after those kept in
        // the head and before those that arrive with the end paragraph, which preserves their
        // order.
        Paragraph* head = TRY(paragraph_mut_at(doc, story, start.path));
        for (Carried& item : carried)
            TRY(insert_object_in_paragraph(*head, head->text().size(), std::move(item.object), item.props));
    }
    TRY(delete_keeping(doc, story, end.path, 0, end.off, kept));
    // A copy, because the erase below removes the end paragraph along with the blocks between.
    Paragraph tail = *TRY(paragraph_mut_at(doc, story, end.path));
    {
        BlockList* blocks = TRY(blocks_mut_at(doc, story, start.path));
        const std::size_t first = last_index(start.path) + 1;
        // The end block is included: from {2} to {5}, first is 3 and last is 6, so blocks 3, 4 and
        // 5 go.
        const std::size_t last = std::min<std::size_t>(last_index(end.path) + 1, blocks->size());
        if (first < last)
            blocks->erase(blocks->begin() + static_cast<std::ptrdiff_t>(first),
                          blocks->begin() + static_cast<std::ptrdiff_t>(last));
    }
    Paragraph* head = TRY(paragraph_mut_at(doc, story, start.path));
    append_paragraph(*head, std::move(tail));
    return start;
}

// Removes the tables with index in [first, last) from the list that holds `at`, leaving paragraphs
// in place. It runs backwards so that an erase does not shift the indices still to be visited.
[[nodiscard]] Result<void> remove_tables_between(Document& doc, StoryRef story, const BlockPath& at, std::size_t first,
                                                 std::size_t last, std::size_t* removed)
{
    BlockList* blocks = TRY(blocks_mut_at(doc, story, at));
    const std::size_t stop = std::min(last, blocks->size());
    for (std::size_t i = stop; i > first; --i) {
        if ((*blocks)[i - 1]->is_table()) {
            blocks->erase(blocks->begin() + static_cast<std::ptrdiff_t>(i - 1));
            if (removed)
                ++*removed;
        }
    }
    return {};
}

[[nodiscard]] Result<Pos> delete_across_lists(Document& doc, const Pos& start, const Pos& end,
                                              const std::vector<BlockPath>& paths, const std::vector<Place>& kept)
{
    const StoryRef story = start.story;
    // This loop empties paragraphs but removes none, so the paths collected beforehand stay valid
    // throughout.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if (!paragraph_at(doc, story, *it))
            continue;
        const std::uint64_t lo = *it == start.path ? start.off : 0;
        const std::uint64_t hi = *it == end.path ? end.off : kToTheEnd;
        TRY(delete_keeping(doc, story, *it, lo, hi, kept));
    }
    // A path longer than 3 leads into a table cell. Tables strictly between the ends go, while the
    // one containing the end stays, since the range covers it just in part.
    if (start.path.size() == 1 && end.path.size() > 3) {
        TRY(remove_tables_between(doc, story, start.path, start.path[0] + 1, end.path[0], nullptr));
        return start;
    }
    // A range that starts at the very beginning of a table and ends at top level covers that table
    // whole, so it is removed too. With tables at 2 and 4 and the end at 5, two are removed and w
    // is 5 - 2 = 3; the inner call then joins block 2 to block 3. Its end offset is 0 because the
    // end paragraph's head was already cut. Both of its paths are top level, so it does not come
    // back here.
    if (start.path.size() > 3 && end.path.size() == 1 && start.off == 0) {
        const std::uint32_t v = start.path[0];
        const Table* table = table_at(doc, story, {v});
        const auto first = table ? first_paragraph_in(*table, {v}, 1) : std::nullopt;
        if (first && *first == start.path) {
            std::size_t removed = 0;
            TRY(remove_tables_between(doc, story, {v}, v, end.path[0], &removed));
            const std::uint32_t w = end.path[0] >= removed ? static_cast<std::uint32_t>(end.path[0] - removed) : 0;
            return delete_range(doc, Pos{story, {v}, 0}, Pos{story, {w}, 0});
        }
    }
    return start;
}

}

Result<Pos> delete_range(Document& doc, const Pos& a, const Pos& b)
{
    const auto [start, end] = ordered_range(a, b);
    // Equal positions return before any check of the paragraph or offset.
    if (start == end)
        return start;
    if (!(start.story == end.story))
        return tl::make_unexpected(ModelError::message_only("range spans stories"));
    const Paragraph* first = paragraph_at(doc, start.story, start.path);
    if (!first)
        return tl::make_unexpected(ModelError::no_paragraph(fmt_block_path(start.path)));
    if (!valid_offset(first->text(), start.off))
        return tl::make_unexpected(ModelError::not_char_boundary(start.off));
    const Paragraph* last = paragraph_at(doc, end.story, end.path);
    if (!last)
        return tl::make_unexpected(ModelError::no_paragraph(fmt_block_path(end.path)));
    if (!valid_offset(last->text(), end.off))
        return tl::make_unexpected(ModelError::not_char_boundary(end.off));

    // Both lists must be taken from the unchanged document, since the routes below shift text and
    // blocks.
    const std::vector<BlockPath> paths = paragraphs_in_range(doc, start, end);
    const std::vector<Place> kept = kept_markers(doc, start, end, paths);

    if (start.path == end.path) {
        TRY(delete_keeping(doc, start.story, start.path, start.off, end.off, kept));
        return start;
    }
    if (start.path.size() == end.path.size() && prefix_of(start.path) == prefix_of(end.path))
        return delete_in_one_list(doc, start, end, kept);
    return delete_across_lists(doc, start, end, paths, kept);
}

}
