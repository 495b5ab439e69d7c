/*
 * Lays out footnotes and endnotes and puts them on pages as offset copies of items measured from a
 * note's own top. For footnotes, the flow carries the state: collect_placed_footnotes adds notes
 * to pending_notes and lowers limit_bottom, and place_page_footnotes later empties that list onto
 * the last page and leaves the remainder in carried_notes. The separator slots must be filled
 * before placing, because their heights enter the sums. Endnotes skip those lists and advance
 * cursor_y directly. Both kinds are divided the same way: note_break_heights offers the cuts and
 * split_note performs one. An endless flow gets neither kind.
 */
#include "layout/notes/note_area.h"

#include "doc/story.h"
#include "layout/block_flow.h"
#include "layout/item_extent.h"
#include "layout/para/para_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <variant>

namespace calvera::layout {

namespace {

// Heights are sums of floats, so the fit and cut comparisons below allow this slack; without it a
// note that exactly fills its room could be divided because of rounding.
constexpr float kTolerance = kFitTolerance;
constexpr float kDefaultSeparatorLength = 144;
constexpr float kDefaultSeparatorDrop = 6;
constexpr float kSeparatorRuleWidth = 0.5F;
constexpr float kEndnoteGapAbove = 12;
constexpr float kEndnoteGapBelow = 8;
// This mark and the next are compared with an object's stored xml as whole strings, so a run with
// properties or different spacing does not match and gets no line.
constexpr std::string_view kSeparatorMark = "<w:r><w:separator/></w:r>";
constexpr std::string_view kContinuationMark = "<w:r><w:continuationSeparator/></w:r>";

doc::Border separator_border()
{
    doc::Border border;
    border.style = doc::BorderStyle::Single;
    border.width = kSeparatorRuleWidth;
    return border;
}

// A line run of the note's own top-level paragraph, unturned: the only kind cut between lines.
bool qualifies(const LineRun& run, std::uint32_t note_id)
{
    // The bounds on first_line and end_line are part of the test because note_break_heights
    // indexes the paragraph's lines straight after it. A path of one entry excludes lines in table
    // cells, which are then kept whole.
    return run.story == doc::StoryRef::part(note_id) && run.path.size() == 1 && run.turn == Turn::None && run.para &&
           run.first_line < run.end_line && run.end_line <= run.para->lines.size();
}

// A kind without a laid-out story still takes kEmptySeparatorHeight, which leaves
// place_page_footnotes room for the plain rule it draws instead.
float slot_height(const PageFlow& flow, NoteSlotKind kind)
{
    const auto& slot = flow.note_separators[static_cast<std::size_t>(kind)];
    return slot ? slot->height : kEmptySeparatorHeight;
}



void append_at(std::vector<PageItem>& out, const std::vector<PageItem>& items, float x, float y)
{
    // Each item is taken by value, so the shift touches the copy and the source keeps its
    // coordinates relative to the note or separator.
    for (PageItem item : items) {
        offset_item(item, x, y);
        out.push_back(std::move(item));
    }
}

bool is_pending(const PageFlow& flow, std::uint32_t id)
{
    return std::any_of(flow.pending_notes.begin(), flow.pending_notes.end(),
                       [&](const NoteEntry& note) { return note.note_id == id; });
}

}

std::optional<float> body_text_bottom(const PageFlow& flow)
{
    std::optional<float> bottom;
    if (flow.pages.empty())
        return bottom;
    const auto& body = flow.pages.back().body;
    // Runs of notes carry their part's story, so footnote lines already on the page do not count
    // as body text here.
    for (std::size_t i = flow.first_body_item; i < body.size(); ++i) {
        const PageItem& item = body[i];
        const auto* run = item.get_if<LineRun>();
        const auto* box = item.get_if<CellBox>();
        if (!(run && run->story.is_body()) && !(box && box->story.is_body()))
            continue;
        const float extent_bottom = item_vertical_extent(item).bottom;
        bottom = bottom ? std::max(*bottom, extent_bottom) : extent_bottom;
    }
    return bottom;
}

std::vector<std::uint32_t> footnote_references(const doc::Document& document, const doc::Paragraph& paragraph,
                                               std::size_t start, std::size_t end)
{
    std::vector<std::uint32_t> out;
    const auto& objects = paragraph.objects();
    if (objects.empty())
        return out;
    static constexpr std::string_view kObject = "\xEF\xBF\xBC";
    const std::string& text = paragraph.text();
    // Objects are matched to marks in the text by order alone, so counting starts at the
    // paragraph's beginning even when `start` is later. With marks at offsets 4 and 9 and the
    // range [7, 12), the mark at 4 is skipped but still advances `index`, and the mark at 9
    // correctly reads objects[1].
    std::size_t index = 0;
    for (std::size_t at = text.find(kObject); at != std::string::npos && at < end && index < objects.size();
         at = text.find(kObject, at + kObject.size()), ++index) {
        if (at < start)
            continue;
        const auto* ref = std::get_if<doc::InlineObject::NoteRef>(&objects[index].value);
        if (!ref || ref->kind != doc::NoteKind::Footnote)
            continue;
        // The id may name no part, or a part of another kind; such a reference reserves no room.
        const auto* part = document.parts->get(ref->id);
        if (part && part->kind == doc::PartKind::Footnote)
            out.push_back(ref->id);
    }
    return out;
}

NoteEntry lay_out_note(LayoutState& state, std::uint32_t note_id, float width)
{
    NoteEntry entry;
    entry.note_id = note_id;
    const auto* part = state.document->parts->get(note_id);
    // A missing part yields an entry with its id and no items, so callers need no separate failure
    // path.
    if (!part)
        return entry;
    BlockFlow flow;
    layout_blocks(flow, state, doc::StoryRef::part(note_id), part->blocks, {}, width, false, nullptr, 0, std::nullopt);
    entry.items = std::move(flow.items);
    entry.height = flow.height;
    return entry;
}

// Collects the bottom of each line that may be cut after, then drops those with no line below and
// those that would slice an item that must stay whole. Five lines of height 20 starting at 0 have
// bottoms 20, 40, 60, 80 and 100 and a largest top of 80, so the result is 20, 40, 60, 80. A note
// without such lines gives an empty list, which callers treat as indivisible.
std::vector<float> note_break_heights(const NoteEntry& note)
{
    std::vector<VerticalExtent> keeps;
    std::vector<float> bottoms;
    std::optional<float> largest_top;
    for (const auto& item : note.items) {
        const auto* run = item.get_if<LineRun>();
        if (run && qualifies(*run, note.note_id)) {
            const auto& lines = run->para->lines;
            const float first_top = lines[run->first_line].top;
            // Line tops are relative to the paragraph, so the run's first top is subtracted before
            // its origin is added. A run that starts at a later line would otherwise be placed too
            // low.
            for (std::size_t l = run->first_line; l < run->end_line; ++l) {
                const float top = lines[l].top - first_top + run->origin.y;
                bottoms.push_back(top + lines[l].height);
                largest_top = largest_top ? std::max(*largest_top, top) : top;
            }
            continue;
        }
        // Rules and fills do not block a cut, since split_note can divide them at any height.
        if (item.get_if<Rule>() || item.get_if<Fill>())
            continue;
        keeps.push_back(item_vertical_extent(item));
    }
    std::vector<float> out;
    if (!largest_top)
        return out;
    for (const float b : bottoms) {
        if (!(b > kTolerance && b <= *largest_top + kTolerance))
            continue;
        // A whole item from 30 to 90 rules out a cut at 60, but cuts at 30 or 90 merely touch its
        // edge and remain allowed.
        const bool inside_keep = std::any_of(keeps.begin(), keeps.end(), [&](const VerticalExtent& keep) {
            return keep.top < b - kTolerance && b + kTolerance < keep.bottom;
        });
        if (!inside_keep)
            out.push_back(b);
    }
    std::sort(out.begin(), out.end());
    std::vector<float> kept;
    // Lines side by side or nearly level would give almost equal cuts; only the first of such a
    // group is kept. This relies on the sort above.
    for (const float b : out) {
        if (kept.empty() || b - kept.back() > kTolerance)
            kept.push_back(b);
    }
    return kept;
}

// Sorts items into those above the cut, those below, and those crossing it, which are divided by
// kind. `height` should come from note_break_heights, so that the cut falls between lines. The
// rest is then moved up until its first line starts at 0: a cut at 60 followed by a line at 70
// shifts by 70, and a note 100 high leaves a rest of height 30.
NoteSplit split_note(const NoteEntry& note, float height)
{
    NoteSplit out;
    out.upper.note_id = out.rest.note_id = note.note_id;
    out.upper.continued = note.continued;
    // The rest is marked as continued however often it is divided again; place_page_footnotes
    // reads this flag from its first note to choose the separator.
    out.rest.continued = true;
    for (const auto& item : note.items) {
        const VerticalExtent extent = item_vertical_extent(item);
        if (extent.bottom <= height + kTolerance) {
            out.upper.items.push_back(item);
            continue;
        }
        if (extent.top >= height - kTolerance) {
            out.rest.items.push_back(item);
            continue;
        }
        if (const auto* run = item.get_if<LineRun>(); run && run->turn == Turn::None && run->para) {
            const auto& lines = run->para->lines;
            const float first_top = lines[run->first_line].top;
            std::size_t split = run->first_line;
            // Finds the first line whose bottom passes the cut. Both runs keep the paragraph's
            // full line list and differ in their line range, and the lower one also in its origin.
            while (split < run->end_line &&
                   lines[split].top - first_top + run->origin.y + lines[split].height <= height + kTolerance)
                ++split;
            if (split > run->first_line) {
                LineRun upper = *run;
                upper.end_line = split;
                out.upper.items.push_back(std::move(upper));
            }
            if (split < run->end_line) {
                LineRun lower = *run;
                lower.first_line = split;
                lower.origin.y = lines[split].top - first_top + run->origin.y;
                out.rest.items.push_back(std::move(lower));
            }
        } else if (const auto* rule = item.get_if<Rule>()) {
            Rule upper = *rule;
            Rule lower = *rule;
            // A vertical rule may be stored in either direction, so the end to trim depends on it.
            // Cut at 60, a rule from 10 to 90 becomes 10 to 60 and 60 to 90, and each half keeps
            // the original direction.
            const bool down = rule->from.y <= rule->to.y;
            (down ? upper.to : upper.from).y = height;
            (down ? lower.from : lower.to).y = height;
            out.upper.items.push_back(upper);
            out.rest.items.push_back(lower);
        } else if (const auto* fill = item.get_if<Fill>()) {
            Fill upper = *fill;
            Fill lower = *fill;
            upper.rect.h = height - fill->rect.y;
            lower.rect.y = height;
            lower.rect.h = fill->rect.y + fill->rect.h - height;
            out.upper.items.push_back(upper);
            out.rest.items.push_back(lower);
        } else {
            // Pictures, turned lines and other items that cannot be divided stay whole in the
            // upper part, even if they reach below the cut.
            out.upper.items.push_back(item);
        }
    }
    std::optional<float> smallest;
    for (const auto& item : out.rest.items) {
        if (const auto* run = item.get_if<LineRun>())
            smallest = smallest ? std::min(*smallest, run->origin.y) : run->origin.y;
    }
    // Going by the first remaining line drops the paragraph gap at the cut. The shift is at least
    // `height`, and equals it when no lines remain.
    const float shift = smallest ? std::max(height, *smallest) : height;
    for (auto& item : out.rest.items) {
        offset_item(item, 0, -shift);
        // The shift can exceed the cut, which would leave a fill starting above the note. A fill
        // at 60 with height 30, shifted by 70, lands at -10 and is trimmed to start at 0 with
        // height 20.
        if (auto* fill = item.get_if<Fill>(); fill && fill->rect.y < 0) {
            fill->rect.h = std::max(fill->rect.h + fill->rect.y, 0.0F);
            fill->rect.y = 0;
        }
    }
    out.upper.height = height;
    out.rest.height = std::max(note.height - shift, 0.0F);
    return out;
}

NoteSlot layout_note_separator(LayoutState& state, const doc::BlockList& blocks, float width)
{
    BlockFlow flow;
    const doc::StoryRef story = doc::StoryRef::part(kSeparatorStoryId);
    layout_blocks(flow, state, story, blocks, {}, width, false, nullptr, 0, std::nullopt);
    // Marks are gathered apart and appended after the loop, because adding to flow.items while it
    // is being iterated could invalidate the iteration.
    std::vector<PageItem> marks;
    for (const auto& item : flow.items) {
        const auto* run = item.get_if<LineRun>();
        // path[0] is used as an index into `blocks` to find the paragraph whose objects the
        // clusters refer to, so nested runs and indexes out of range are skipped.
        if (!run || run->turn != Turn::None || run->path.size() != 1 || !run->para || run->path[0] >= blocks.size())
            continue;
        const doc::Paragraph* paragraph = blocks[run->path[0]]->paragraph();
        if (!paragraph)
            continue;
        const auto& para = *run->para;
        if (run->first_line >= run->end_line || run->end_line > para.lines.size())
            continue;
        const float first_top = para.lines[run->first_line].top;
        for (std::size_t l = run->first_line; l < run->end_line; ++l) {
            const auto& line = para.lines[l];
            // The line is drawn at half the text line's height: a line at the top of the story
            // with height 14 gets its rule at 7.
            const float y = line.top - first_top + run->origin.y + line.height / 2;
            for (std::size_t c = line.first_cluster; c < line.end_cluster && c < para.clusters.size(); ++c) {
                const auto& cluster = para.clusters[c];
                if (cluster.kind != ClusterKind::Object || cluster.object >= paragraph->objects().size())
                    continue;
                const auto* opaque = std::get_if<doc::InlineObject::Opaque>(&paragraph->objects()[cluster.object].value);
                if (!opaque || opaque->format != "docx" || (opaque->xml != kSeparatorMark && opaque->xml != kContinuationMark))
                    continue;
                // Positions are counted from the line's first cluster and hold edges, so cluster k
                // spans positions k to k + 1. The min and max below keep the rule running left to
                // right when the edges descend.
                const std::size_t k = c - line.first_cluster;
                if (k + 1 >= line.positions.size())
                    continue;
                const float a = line.positions[k];
                const float b = line.positions[k + 1];
                marks.push_back(Rule{separator_border(), {run->origin.x + std::min(a, b), y},
                                     {run->origin.x + std::max(a, b), y}});
            }
        }
    }
    NoteSlot slot;
    slot.items = std::move(flow.items);
    for (auto& mark : marks)
        slot.items.push_back(std::move(mark));
    slot.height = flow.height;
    return slot;
}

void lay_out_footnote_separators(LayoutState& state, PageFlow& flow)
{
    const doc::NoteSeparators& stories = state.document->footnoteSeparators;
    // Cleared before the early return, so slots from an earlier layout cannot survive into a flow
    // that has no separators.
    flow.note_separators = {};
    if (flow.endless || stories.empty())
        return;
    const float width = text_width(*flow.section);
    // The order must match the NoteSlotKind values, because the slots are read elsewhere by
    // casting that kind to an index.
    const std::optional<doc::BlockList>* sources[] = {&stories.separator, &stories.continuationSeparator,
                                                      &stories.continuationNotice};
    for (std::size_t i = 0; i < 3; ++i) {
        if (*sources[i])
            flow.note_separators[i] = layout_note_separator(state, **sources[i], width);
    }
}

// Decides first whether the separator and all pending notes fit together. If they do, they are
// stacked; if not, notes are placed in order until one fails to fit, and that one is divided,
// carried whole or allowed to overflow. Afterwards the pending list is empty, and each note is
// either in `placed` or in carried_notes, or split between the two.
void place_page_footnotes(PageFlow& flow)
{
    if (flow.pending_notes.empty())
        return;
    const doc::SectionProps& section = *flow.section;
    const float x0 = section.marginLeft + section.gutter;
    const NoteSlotKind kind =
        flow.pending_notes.front().continued ? NoteSlotKind::ContinuationSeparator : NoteSlotKind::Separator;
    const float s = slot_height(flow, kind);
    float total = s;
    for (const auto& note : flow.pending_notes)
        total += note.height;
    const std::optional<float> text = body_text_bottom(flow);
    const float bottom_of_text = text ? *text : flow.body_top;
    // Notes start below both the reserved limit and the real text, which can reach past that
    // limit. With body_bottom 700, limit_bottom 640, text ending at 600 and a total of 60, the
    // notes just fit and start at 640, or at 600 when they go beneath the text.
    const float used = std::isnan(bottom_of_text) ? flow.limit_bottom : std::max(flow.limit_bottom, bottom_of_text);
    const float room = flow.body_bottom - used + kTolerance;
    const bool all_fit = room >= total;
    float top = used;
    if (all_fit)
        top = flow.page_notes_beneath_text ? std::min(bottom_of_text, flow.body_bottom - total) : flow.body_bottom - total;

    std::vector<NoteEntry> pending = std::move(flow.pending_notes);
    flow.pending_notes.clear();
    const auto& notice = flow.note_separators[static_cast<std::size_t>(NoteSlotKind::ContinuationNotice)];
    std::vector<std::pair<const NoteEntry*, float>> placed;
    // The upper part of the one note a page may divide; reserved so `placed` can point into it.
    std::vector<NoteEntry> pieces;
    pieces.reserve(1);
    bool divided = false;
    float y = top + s;
    std::size_t i = 0;
    for (; i < pending.size(); ++i) {
        NoteEntry& note = pending[i];
        // When everything fits, the individual check is skipped, so rounding in the running `y`
        // cannot push out the last note.
        if (all_fit || flow.body_bottom - y + kTolerance >= note.height) {
            placed.emplace_back(&note, y);
            y += note.height;
            continue;
        }
        // A divided note may need the continuation notice below it, so its height is taken off
        // first. With 60 left and a notice of 10, about 50 remains, and breaks at 20, 40 and 60
        // give a cut at 40.
        const float r = flow.body_bottom - y - (notice ? notice->height : 0.0F) + kTolerance;
        const std::vector<float> breaks = note_break_heights(note);
        std::optional<float> cut;
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
            if (*it <= r) {
                cut = *it;
                break;
            }
        }
        // No break fits. If other notes are already placed, this one waits for the next page
        // whole. If it is the first, it must make progress here: it is cut at its earliest break,
        // or placed whole and overflowing when it has none. Otherwise it could be carried from
        // page to page without end.
        if (!cut) {
            if (!placed.empty()) {
                flow.carried_notes.push_back(std::move(note));
            } else if (breaks.empty()) {
                placed.emplace_back(&note, y);
                y += note.height;
            } else {
                cut = breaks.front();
            }
        }
        if (cut) {
            NoteSplit split = split_note(note, *cut);
            pieces.push_back(std::move(split.upper));
            placed.emplace_back(&pieces.back(), y);
            y += *cut;
            flow.carried_notes.push_back(std::move(split.rest));
            divided = true;
        }
        ++i;
        break;
    }
    // Later notes are carried even if they would fit, which keeps notes in reference order behind
    // the remainder of the divided one.
    for (; i < pending.size(); ++i)
        flow.carried_notes.push_back(std::move(pending[i]));

    if (flow.pages.empty())
        return;
    auto& body = flow.pages.back().body;
    const auto& slot = flow.note_separators[static_cast<std::size_t>(kind)];
    if (slot) {
        append_at(body, slot->items, x0, top);
    } else {
        const float length = kind == NoteSlotKind::Separator ? kDefaultSeparatorLength : text_width(section);
        body.push_back(Rule{separator_border(), {x0, top + kDefaultSeparatorDrop}, {x0 + length, top + kDefaultSeparatorDrop}});
    }
    for (const auto& [note, at] : placed)
        append_at(body, note->items, x0, at);
    // The notice appears only when a note was cut on this page, directly below its upper part;
    // notes carried whole do not cause one.
    if (divided && notice && !placed.empty())
        append_at(body, notice->items, x0, placed.back().second + placed.back().first->height);
}

void collect_placed_footnotes(LayoutState& state, PageFlow& flow, std::span<const PageItem> items)
{
    if (flow.endless)
        return;
    const doc::Document& document = *state.document;
    // Most tables belong to documents without footnotes; their rows need not be searched.
    const auto& parts = *document.parts;
    if (std::none_of(parts.begin(), parts.end(),
                     [](const auto& entry) { return entry.second.kind == doc::PartKind::Footnote; }))
        return;
    // The reserve is measured before and after adding notes, and only the growth is taken from
    // limit_bottom. If it rises from 40 to 70, the limit drops by 30, and room reserved earlier is
    // not charged twice.
    const float before = note_reserve(flow);
    std::vector<std::uint32_t> ids;
    for (const auto& item : items) {
        const auto* run = item.get_if<LineRun>();
        if (!run || !run->story.is_body() || !run->para || run->first_line >= run->end_line ||
            run->end_line > run->para->lines.size())
            continue;
        const doc::Block* block = doc::block_at(document, run->story, run->path);
        const doc::Paragraph* paragraph = block ? block->paragraph() : nullptr;
        if (!paragraph)
            continue;
        const auto& lines = run->para->lines;
        // The text range covers just the lines of this run, so a paragraph divided between pages
        // brings in only the notes referenced on the part just placed.
        for (const auto id : footnote_references(document, *paragraph, lines[run->first_line].start,
                                                 lines[run->end_line - 1].end)) {
            // A note referenced twice is laid out once, whether the repeat is among these items or
            // already pending.
            if (std::find(ids.begin(), ids.end(), id) == ids.end() && !is_pending(flow, id))
                ids.push_back(id);
        }
    }
    if (ids.empty())
        return;
    const float width = text_width(*flow.section);
    for (const auto id : ids)
        flow.pending_notes.push_back(lay_out_note(state, id, width));
    flow.limit_bottom -= note_reserve(flow) - before;
}

// Places each note at the cursor, moving on when the room runs out. A note is laid out once, at
// the width of the column where it starts, and its remainder keeps those lines. With 70 left and
// breaks at 20, 40, 60 and 80, a note 100 high is cut at 60 and its remaining 40 goes on after
// move_on.
void place_endnotes(LayoutState& state, PageFlow& flow, std::vector<std::uint32_t> ids, std::uint64_t first_block)
{
    if (ids.empty() || flow.endless)
        return;
    const doc::Document& document = *state.document;
    const auto place = [&](const std::vector<PageItem>& items, float height) {
        if (!flow.pages.empty())
            append_at(flow.pages.back().body, items, column_x(flow), flow.cursor_y);
        flow.cursor_y += height;
        flow.content_bottom = std::max(flow.content_bottom, flow.cursor_y);
    };
    const auto& separator = document.endnoteSeparators.separator;
    if (!separator) {
        // Without a separator story a plain rule is drawn: from a cursor at 300 it lies at 312 and
        // the notes begin at 320.
        flow.cursor_y += kEndnoteGapAbove;
        if (!flow.pages.empty()) {
            const float x0 = column_x(flow);
            flow.pages.back().body.push_back(
                Rule{separator_border(), {x0, flow.cursor_y}, {x0 + kDefaultSeparatorLength, flow.cursor_y}});
        }
        flow.cursor_y += kEndnoteGapBelow;
    } else {
        const NoteSlot slot = layout_note_separator(state, *separator, column_width(flow));
        place(slot.items, slot.height);
    }
    // Shared by all notes of this call and raised only when a round ends in move_on, since the
    // `break` paths skip the increment. Once the limit is reached, notes are placed whole even if
    // they overflow, so the loop ends.
    std::uint32_t attempts = 0;
    for (const auto id : ids) {
        if (document.parts->size() == 0)
            return;
        if (!document.parts->get(id))
            continue;
        NoteEntry entry = lay_out_note(state, id, column_width(flow));
        for (;; ++attempts) {
            const float room = flow.limit_bottom - flow.cursor_y + kTolerance;
            if (entry.height <= room || attempts >= kMaxEndnoteAttempts) {
                place(entry.items, entry.height);
                break;
            }
            const std::vector<float> breaks = note_break_heights(entry);
            std::optional<float> cut;
            for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
                if (*it <= room) {
                    cut = *it;
                    break;
                }
            }
            // At the top of an empty body, moving on would gain no room, so the earliest break is
            // taken even though it overflows. A note without breaks is placed whole by the last
            // branch for the same reason.
            if (!cut && at_body_top(flow) && !breaks.empty())
                cut = breaks.front();
            if (cut) {
                NoteSplit split = split_note(entry, *cut);
                place(split.upper.items, split.upper.height);
                entry = std::move(split.rest);
                move_on(flow, first_block, flow.body_top);
            } else if (!at_body_top(flow)) {
                move_on(flow, first_block, flow.body_top);
            } else {
                place(entry.items, entry.height);
                break;
            }
        }
    }
}

}
