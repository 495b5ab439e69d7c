/*
 * Finds, reads and repairs the content controls of a document. Each block list is flattened into a
 * run of start and end events, which a stack pairs like brackets; the walk repeats this for the
 * cells of its tables and turns the pairs into entries with full positions in the story. Lookup by
 * position, caret placement and the editable count build on those entries, which are collected
 * anew when needed. Repair goes the other way: it takes the boundaries left without a partner and
 * deletes them in an order that keeps the remaining places valid.
 */
#include "doc/control.h"

#include "doc/paragraph.h"
#include "doc/story.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace calvera::doc {

namespace {

// U+FFFC in UTF-8, three bytes long; kObjectLen must match, as offsets step over a marker by that
// amount.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
constexpr std::uint64_t kObjectLen = 3;

// The length test comes first because string_view::compare throws when the offset lies beyond the
// end. In 5 bytes of text, offset 2 is the last that can hold a marker.
bool is_object_char(std::string_view text, std::uint64_t offset)
{
    return offset + kObjectLen <= text.size() && text.compare(offset, kObjectLen, kObjectChar) == 0;
}

// Reads the object list only, so callers can skip a paragraph without searching its text.
bool holds_control_marker(const Paragraph& paragraph)
{
    for (const InlineObject& object : paragraph.objects()) {
        const auto kind = object.kind();
        if (kind == InlineObjectKind::ControlStart || kind == InlineObjectKind::ControlEnd)
            return true;
    }
    return false;
}

// Tells cheaply whether walk_controls could find an entry. It descends to the same kMaxWalkLevel
// and ignores ControlWrap lists, since pairs with a table boundary give no entry. A start without
// an end also yields true, so true means only that a walk is worth doing.
bool list_holds_control_start(const BlockList& blocks, std::size_t level)
{
    if (level > kMaxWalkLevel)
        return false;
    for (const SharedBlock& block : blocks) {
        if (const Paragraph* paragraph = block->paragraph()) {
            for (const InlineObject& object : paragraph->objects())
                if (object.kind() == InlineObjectKind::ControlStart)
                    return true;
        } else if (const Table* table = block->table()) {
            for (const Row& row : table->rows)
                for (const Cell& cell : row.cells)
                    if (list_holds_control_start(cell.blocks, level + 1))
                        return true;
        }
    }
    return false;
}

// (path, offset) in reading order.
bool place_less(const BlockPath& a, std::uint64_t a_off, const BlockPath& b, std::uint64_t b_off)
{
    // The path decides between paragraphs and the offset only within one: offset 50 in block 1
    // comes before offset 0 in block 2.
    if (a != b)
        return path_less(a, b);
    return a_off < b_off;
}

bool place_less_eq(const BlockPath& a, std::uint64_t a_off, const BlockPath& b, std::uint64_t b_off)
{
    return !place_less(b, b_off, a, a_off);
}

// The prefix is the path of the list being walked, empty at the top level, and is restored before
// returning. Entries are grouped by list, so out is not in reading order.
void walk_controls(const BlockList& blocks, StoryRef story, BlockPath& prefix, std::size_t level,
                   std::vector<ControlEntry>& out)
{
    if (level > kMaxWalkLevel)
        return;
    const std::vector<ControlEvent> events = collect_control_events(blocks);
    if (!events.empty()) {
        const ControlPairing pairing = pair_control_events(events);
        for (const ControlPair& pair : pairing.pairs) {
            const ControlEvent& start = events[pair.start];
            const ControlEvent& end = events[pair.end];
            // A table boundary has no paragraph offset to report. The pair is dropped only after
            // pairing, so it still uses up its partner and still counts in the depth of controls
            // inside it.
            if (start.is_table() || end.is_table())
                continue;
            ControlEntry entry;
            // Copied, because the event only points into the block list and the entry must stay
            // usable after that list changes.
            entry.control = *start.control;
            entry.start.story = story;
            entry.start.path = prefix;
            entry.start.path.push_back(start.block);
            entry.start.off = start.offset;
            entry.end.story = story;
            entry.end.path = prefix;
            entry.end.path.push_back(end.block);
            entry.end.off = end.offset;
            entry.depth = pair.depth;
            out.push_back(std::move(entry));
        }
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Table* table = blocks[b]->table();
        if (!table)
            continue;
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
            const Row& row = table->rows[r];
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                // A cell adds three steps to the path: paragraph 3 in cell 1 of row 0 of the table
                // at block 2 gets {2, 0, 1, 3}.
                prefix.push_back(static_cast<std::uint32_t>(b));
                prefix.push_back(static_cast<std::uint32_t>(r));
                prefix.push_back(static_cast<std::uint32_t>(c));
                walk_controls(row.cells[c].blocks, story, prefix, level + 1, out);
                prefix.resize(prefix.size() - 3);
            }
        }
    }
}

const InlineObject::ControlStart* block_control_start_at(const Paragraph& paragraph, std::uint64_t offset)
{
    const InlineObject* object = object_at(paragraph, offset);
    if (!object)
        return nullptr;
    const auto* start = std::get_if<InlineObject::ControlStart>(&object->value);
    return start && start->control.block ? start : nullptr;
}

bool is_control_end_at(const Paragraph& paragraph, std::uint64_t offset)
{
    const InlineObject* object = object_at(paragraph, offset);
    return object && object->kind() == InlineObjectKind::ControlEnd;
}

}

// Events are in block order and, within a paragraph, in offset order, which the pairing relies on.
// Their control pointers refer into blocks, so use them before the list is changed.
std::vector<ControlEvent> collect_control_events(const BlockList& blocks)
{
    std::vector<ControlEvent> events;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const auto index = static_cast<std::uint32_t>(b);
        if (const Table* table = blocks[b]->table()) {
            // Starts go before ends, outermost first: two open entries and a close of 1 give
            // start, start, end, and the end pairs with the inner entry.
            for (std::size_t i = 0; i < table->controls.open.size(); ++i) {
                ControlEvent event;
                event.kind = ControlEvent::Kind::TableStart;
                event.block = index;
                event.index = static_cast<std::uint32_t>(i);
                event.control = &table->controls.open[i];
                events.push_back(event);
            }
            // The close count is a bare number with no data behind it, so the cap is what bounds
            // the event list: a count of 4000000000 gives 10000 events.
            const std::uint32_t closes = std::min(table->controls.close, kMaxTableCloseEvents);
            for (std::uint32_t i = 0; i < closes; ++i) {
                ControlEvent event;
                event.kind = ControlEvent::Kind::TableEnd;
                event.block = index;
                events.push_back(event);
            }
            continue;
        }
        const Paragraph& paragraph = *blocks[b]->paragraph();
        if (!holds_control_marker(paragraph))
            continue;
        const std::string_view text = paragraph.text();
        // The nth U+FFFC of the text belongs to the nth object, so the index advances for objects
        // of other kinds too. Characters beyond the last object have no record and end the scan.
        std::size_t object_index = 0;
        for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos;
             at = text.find(kObjectChar, at + kObjectLen), ++object_index) {
            if (object_index >= paragraph.objects().size())
                break;
            const InlineObject& object = paragraph.objects()[object_index];
            if (const auto* start = std::get_if<InlineObject::ControlStart>(&object.value)) {
                ControlEvent event;
                event.kind = ControlEvent::Kind::MarkerStart;
                event.block = index;
                event.offset = at;
                event.control = &start->control;
                events.push_back(event);
            } else if (object.kind() == InlineObjectKind::ControlEnd) {
                ControlEvent event;
                event.kind = ControlEvent::Kind::MarkerEnd;
                event.block = index;
                event.offset = at;
                events.push_back(event);
            }
        }
    }
    return events;
}

// An end takes the latest open start. For start, start, end, end, end, start, the pairs are (1, 2)
// at depth 1 and (0, 3) at depth 0, and events 4 and 5 stay unmatched.
ControlPairing pair_control_events(std::span<const ControlEvent> events)
{
    ControlPairing pairing;
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].is_start()) {
            open.push_back(i);
            continue;
        }
        if (open.empty()) {
            pairing.unmatched.push_back(i);
            continue;
        }
        const std::size_t start = open.back();
        open.pop_back();
        pairing.pairs.push_back({start, i, static_cast<std::uint32_t>(open.size())});
    }
    // Starts still on the stack never met an end.
    pairing.unmatched.insert(pairing.unmatched.end(), open.begin(), open.end());
    std::sort(pairing.unmatched.begin(), pairing.unmatched.end());
    return pairing;
}

std::vector<ControlEntry> content_controls_in_story(const Document& doc, StoryRef story)
{
    std::vector<ControlEntry> out;
    const BlockList* blocks = story_blocks(doc, story);
    if (!blocks)
        return out;
    BlockPath prefix;
    walk_controls(*blocks, story, prefix, 0, out);
    return out;
}

std::optional<ControlEntry> content_control_at(const Document& doc, const Pos& pos)
{
    const Paragraph* paragraph = paragraph_at(doc, pos.story, pos.path);
    if (!paragraph)
        return std::nullopt;
    // Without a marker here, a control may still span this paragraph from outside, but not if the
    // story has no start at all. That check avoids copying every control for a plain document.
    if (!holds_control_marker(*paragraph)) {
        const BlockList* blocks = story_blocks(doc, pos.story);
        if (!blocks || !list_holds_control_start(*blocks, 0))
            return std::nullopt;
    }
    std::optional<ControlEntry> best;
    for (ControlEntry& entry : content_controls_in_story(doc, pos.story)) {
        // With the start marker at 0 and the end marker at 8, offsets 3 to 8 of that paragraph are
        // inside; 0 is before the control and 11 is after it.
        if (!place_less_eq(entry.start.path, entry.start.off + kObjectLen, pos.path, pos.off) ||
            !place_less_eq(pos.path, pos.off, entry.end.path, entry.end.off))
            continue;
        // Pairs nest, so among the controls that hold the position the one starting last is the
        // innermost.
        if (!best || place_less_eq(best->start.path, best->start.off, entry.start.path, entry.start.off))
            best = std::move(entry);
    }
    return best;
}

Pos caret_inside_block_controls(const Document& doc, const Pos& pos)
{
    const Paragraph* paragraph = paragraph_at(doc, pos.story, pos.path);
    if (!paragraph)
        return pos;
    const std::string_view text = paragraph->text();
    // Block starts at the head of a paragraph fill it in steps of 3 bytes, so only a multiple of 3
    // can stand among them.
    if (pos.off % kObjectLen == 0 && pos.off <= text.size()) {
        bool all_starts = true;
        for (std::uint64_t at = 0; at < pos.off && all_starts; at += kObjectLen)
            all_starts = block_control_start_at(*paragraph, at) != nullptr;
        // With two block starts before "Hi", a caret at 0 or 3 moves to 6. A caret already at 6
        // has no start after it and falls through to the check for ends.
        if (all_starts && block_control_start_at(*paragraph, pos.off)) {
            Pos moved = pos;
            while (block_control_start_at(*paragraph, moved.off))
                moved.off += kObjectLen;
            return moved;
        }
    }
    // The offset must exceed 2 before 3 is taken from it, as the unsigned value would wrap. The
    // entries are collected only once an end marker is known to stand before the caret.
    if (pos.off == text.size() && pos.off > 2 && is_control_end_at(*paragraph, pos.off - kObjectLen)) {
        const std::vector<ControlEntry> entries = content_controls_in_story(doc, pos.story);
        Pos moved = pos;
        while (moved.off >= kObjectLen && is_control_end_at(*paragraph, moved.off - kObjectLen)) {
            const std::uint64_t at = moved.off - kObjectLen;
            // A ControlEnd does not say whether its control is block-level, so its paired start is
            // looked up. After "Hi" and two block ends the caret goes from 8 to 5 to 2; an inline
            // or unpaired end stops it.
            const bool listed = std::any_of(entries.begin(), entries.end(), [&](const ControlEntry& entry) {
                return entry.control.block && entry.end.path == pos.path && entry.end.off == at;
            });
            if (!listed)
                break;
            moved.off = at;
        }
        return moved;
    }
    return pos;
}

// The position must be that of the marker itself, such as the start of a ControlEntry. The
// paragraph is opened for editing before the object is examined, so use content_control_at when
// only reading.
ContentControl* control_at_mut(Document& doc, const Pos& pos)
{
    auto paragraph = paragraph_mut_at(doc, pos.story, pos.path);
    if (!paragraph)
        return nullptr;
    ParagraphEdit edit = (*paragraph)->edit();
    InlineObject* object = object_at_mut(edit, pos.off);
    if (!object)
        return nullptr;
    auto* start = std::get_if<InlineObject::ControlStart>(&object->value);
    return start ? &start->control : nullptr;
}

std::string content_control_text(const Document& doc, const ControlEntry& entry)
{
    Pos from = entry.start;
    from.off += kObjectLen;
    std::string out;
    for (const BlockPath& path : paragraphs_in_range(doc, from, entry.end)) {
        const Paragraph* paragraph = paragraph_at(doc, entry.start.story, path);
        if (!paragraph)
            continue;
        const std::string_view text = paragraph->text();
        // The first and last paragraphs are cut at the markers, those between are taken whole. The
        // clamps below keep both bounds within the text even if the entry is older than the
        // document.
        std::uint64_t lo = path == entry.start.path ? from.off : 0;
        std::uint64_t hi = path == entry.end.path ? entry.end.off : text.size();
        hi = std::min<std::uint64_t>(hi, text.size());
        lo = std::min(lo, hi);
        // The separator depends on the text gathered so far, so empty paragraphs at the front add
        // no line feed: "", "a", "", "b" gives "a", two line feeds, "b".
        if (!out.empty())
            out += '\n';
        // Objects before the range are counted first, so that the index matches the first U+FFFC
        // found at or after lo.
        std::size_t object_index = detail::count_object_chars(text, lo);
        std::uint64_t at = lo;
        // Copies the text up to the next U+FFFC, puts the object's visible text in its place and
        // steps over its 3 bytes. A U+FFFC at or beyond hi ends the loop without being replaced.
        while (at < hi) {
            const std::size_t found = text.find(kObjectChar, at);
            const std::uint64_t stop = found == std::string_view::npos ? hi : std::min<std::uint64_t>(found, hi);
            out.append(text.substr(at, stop - at));
            if (stop >= hi)
                break;
            if (object_index < paragraph->objects().size())
                out.append(object_visible_text(paragraph->objects()[object_index]));
            ++object_index;
            at = stop + kObjectLen;
        }
    }
    return out;
}

std::size_t remove_stray_control_markers(Document& doc, StoryRef story, std::vector<ControlMarkerPlace> markers,
                                         std::vector<TableControlBoundary> tables)
{
    std::size_t removed = 0;
    std::sort(markers.begin(), markers.end(), [](const ControlMarkerPlace& a, const ControlMarkerPlace& b) {
        return place_less(a.path, a.offset, b.path, b.offset);
    });
    // Going backwards keeps the earlier offsets valid: with markers at 0 and 5, deleting the first
    // would shift the second to 2.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const Paragraph* seen = paragraph_at(doc, story, it->path);
        // Only a control marker goes: any other bytes named here are not ours to delete.
        if (!seen || !is_object_char(seen->text(), it->offset))
            continue;
        const InlineObject* object = object_at(*seen, it->offset);
        if (!object || (object->kind() != InlineObjectKind::ControlStart &&
                        object->kind() != InlineObjectKind::ControlEnd))
            continue;
        // Opened for change only after the checks on the read-only paragraph, so a skipped place
        // does not touch it.
        auto paragraph = paragraph_mut_at(doc, story, it->path);
        if (!paragraph)
            continue;
        if (delete_in_paragraph(**paragraph, it->offset, it->offset + kObjectLen))
            ++removed;
    }
    // Within one table the higher index goes first, since erasing entry 0 would turn entry 2 into
    // entry 1.
    std::sort(tables.begin(), tables.end(), [](const TableControlBoundary& a, const TableControlBoundary& b) {
        if (a.table != b.table)
            return path_less(a.table, b.table);
        return a.index > b.index;
    });
    for (const TableControlBoundary& boundary : tables) {
        auto table = table_mut_at(doc, story, boundary.table);
        if (!table)
            continue;
        ControlWrap& controls = (*table)->controls;
        if (!boundary.isStart) {
            // Ends are only counted, so any one stands for another and the boundary's index is not
            // used. The test keeps the unsigned count from wrapping below 0.
            if (controls.close > 0) {
                --controls.close;
                ++removed;
            }
        } else if (boundary.index < controls.open.size()) {
            controls.open.erase(controls.open.begin() + boundary.index);
            ++removed;
        }
    }
    return removed;
}

// The blocks are moved into a scratch document because the removal works on document paths. Only
// the top-level list is paired; controls inside cells are left as they are.
std::size_t repair_fragment_controls(std::vector<Block>& blocks)
{
    Document scratch;
    scratch.body.reserve(blocks.size());
    for (Block& block : blocks)
        scratch.body.push_back(share_block(std::move(block)));
    std::vector<ControlMarkerPlace> markers;
    std::vector<TableControlBoundary> tables;
    {
        // The events point into scratch.body, so this scope ends before the removal changes it.
        // Only block indices and offsets are carried out.
        const std::vector<ControlEvent> events = collect_control_events(scratch.body);
        const ControlPairing pairing = pair_control_events(events);
        for (const std::size_t i : pairing.unmatched) {
            const ControlEvent& event = events[i];
            if (event.is_table())
                tables.push_back({{event.block}, event.index, event.is_start()});
            else
                markers.push_back({{event.block}, event.offset});
        }
    }
    std::size_t removed = 0;
    if (!markers.empty() || !tables.empty())
        removed = remove_stray_control_markers(scratch, StoryRef::body(), std::move(markers), std::move(tables));
    // Removal takes out markers and table boundaries but not blocks, so each block returns to its
    // old index.
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = std::move(make_block_mut(scratch.body[i]));
    return removed;
}

// Each control is judged by its own lock, not by that of a control around it: Unlocked and
// SdtLocked count. Controls with a table boundary are not listed and so not counted.
std::uint64_t count_editable_controls(const Document& doc, std::span<const StoryRef> stories, std::uint64_t count)
{
    for (const StoryRef story : stories)
        for (const ControlEntry& entry : content_controls_in_story(doc, story))
            if (control_content_editable(entry.control.lock))
                ++count;
    return count;
}

std::uint64_t editable_control_count(const Document& doc)
{
    std::vector<StoryRef> stories{StoryRef::body()};
    for (const auto& [id, part] : *doc.parts)
        stories.push_back(StoryRef::part(id));
    return count_editable_controls(doc, stories, 0);
}

}
