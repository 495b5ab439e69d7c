/*
 * Walks the body and the parts of a document to pair field markers, switch notes between footnotes
 * and endnotes, rename style references and edit inline objects. Field collection is read-only and
 * reports pairs and leftovers; the removal of leftovers builds on it. The functions that change
 * notes, styles or objects first test a block through its shared form and ask for a writable one
 * when it holds something to change, so other blocks stay shared. Nested tables are handled by
 * recursion, with depth limits on the field walk and on the walks that write.
 */
#include "doc/edit/story_walks.h"

#include "doc/paragraph.h"
#include "doc/range.h"
#include "doc/story.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace calvera::doc {

namespace {

constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";
constexpr std::uint64_t kObjectLen = 3;

bool place_less(const BlockPath& a, std::uint64_t a_off, const BlockPath& b, std::uint64_t b_off)
{
    // Places in different paragraphs are ordered by path; the offset decides within one paragraph.
    if (a != b)
        return path_less(a, b);
    return a_off < b_off;
}

// Pairs field starts and ends with a stack, so an end closes the latest open start. Each block
// list has its own stack, and a start in a cell therefore cannot pair with an end outside it.
// `prefix` is shared by the whole recursion and must be back at its old length when a call
// returns. Lists beyond the level limit report nothing.
void walk_fields(StoryRef story, const BlockList& blocks, BlockPath& prefix, std::size_t level, FieldCollection& out)
{
    if (level > kMaxWalkLevel)
        return;
    std::vector<FieldSpan> open;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        prefix.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(b, std::numeric_limits<std::uint32_t>::max())));
        if (const Table* table = blocks[b]->table()) {
            for (std::size_t r = 0; r < table->rows.size(); ++r)
                for (std::size_t c = 0; c < table->rows[r].cells.size(); ++c) {
                    prefix.push_back(static_cast<std::uint32_t>(r));
                    prefix.push_back(static_cast<std::uint32_t>(c));
                    walk_fields(story, table->rows[r].cells[c].blocks, prefix, level + 1, out);
                    // Drops the row and cell again, leaving the table's own index for the next
                    // cell.
                    prefix.resize(prefix.size() - 2);
                }
        } else {
            const Paragraph& paragraph = *blocks[b]->paragraph();
            const std::string_view text = paragraph.text();
            std::size_t k = 0;
            // k counts object characters and so picks the matching entry of objects(); a character
            // with no entry ends the search in this paragraph.
            for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos;
                 at = text.find(kObjectChar, at + kObjectLen), ++k) {
                if (k >= paragraph.objects().size())
                    break;
                const InlineObject& object = paragraph.objects()[k];
                if (const auto* start = std::get_if<InlineObject::FieldStart>(&object.value)) {
                    FieldSpan span;
                    span.instr = start->instr;
                    span.locked = start->locked;
                    span.start = Pos{story, prefix, at};
                    open.push_back(std::move(span));
                } else if (object.kind() == InlineObjectKind::FieldEnd) {
                    // An end with no open start in this list is a leftover, recorded at once.
                    if (open.empty()) {
                        out.unmatched.push_back({prefix, at});
                        continue;
                    }
                    FieldSpan span = std::move(open.back());
                    open.pop_back();
                    span.end = Pos{story, prefix, at};
                    // Counted after the pop, so it is the number of starts still open around this
                    // field in the same list. For start A, start B, end, end, B gets 1 and A gets
                    // 0.
                    span.depth = static_cast<std::uint32_t>(open.size());
                    out.spans.push_back(std::move(span));
                }
            }
        }
        prefix.pop_back();
    }
    // Starts still open when the list ends are reported after its unmatched ends, so `unmatched`
    // is not in document order.
    for (FieldSpan& span : open)
        out.unmatched.push_back({std::move(span.start.path), span.start.off});
}

std::vector<StoryRef> all_stories(const Document& doc)
{
    // The ids are copied into a list, so callers can make the parts writable while they go through
    // it.
    std::vector<StoryRef> stories{StoryRef::body()};
    for (const auto& [id, part] : *doc.parts)
        stories.push_back(StoryRef::part(id));
    return stories;
}

BlockList* story_blocks_mut(Document& doc, StoryRef story)
{
    if (story.is_body())
        return &doc.body;
    // Asks for the writable part map, so callers check through story_blocks first that there is
    // something to change. A part that does not exist gives null.
    Part* part = doc.parts.make_mut().get(story.id);
    return part ? &part->blocks : nullptr;
}

// Walks the paragraphs of a block for writing, unsharing the cells' blocks on the way.
template <typename Visit>
void for_each_paragraph_mut(Block& block, const Visit& visit, std::size_t level = 0)
{
    if (Paragraph* paragraph = block.paragraph()) {
        visit(*paragraph);
        return;
    }
    // A table met at the limit is left as it is, contents included.
    if (level >= kMaxStyleSearchDepth)
        return;
    // Every block on the way is made writable, even where `visit` changes nothing, which is why
    // callers test the outer block first.
    for (Row& row : block.table()->rows)
        for (Cell& cell : row.cells)
            for (SharedBlock& inner : cell.blocks)
                for_each_paragraph_mut(make_block_mut(inner), visit, level + 1);
}

template <typename Pred>
bool any_paragraph(const Block& block, const Pred& pred)
{
    bool found = false;
    // The walk goes on after a hit, but `pred` is not called again.
    for_each_paragraph(block, [&](const Paragraph& paragraph) { found = found || pred(paragraph); });
    return found;
}

bool rename_note_style(OptStr& style)
{
    if (!style)
        return false;
    // Holds both directions, so one call swaps either way. The return right after a match matters:
    // going on would let the next row turn EndnoteText back into FootnoteText.
    static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
        {"FootnoteText", "EndnoteText"},
        {"EndnoteText", "FootnoteText"},
        {"FootnoteReference", "EndnoteReference"},
        {"EndnoteReference", "FootnoteReference"},
    };
    for (const auto& [from, to] : kTable)
        if (style == from) {
            style = OptStr(to);
            return true;
        }
    return false;
}

bool refers_to(const Paragraph& paragraph, const std::set<std::uint32_t>& ids)
{
    return std::any_of(paragraph.objects().begin(), paragraph.objects().end(), [&](const InlineObject& object) {
        const auto* ref = std::get_if<InlineObject::NoteRef>(&object.value);
        return ref && ids.contains(ref->id);
    });
}

// Flips the kind of each reference to a note in `ids` and swaps the note style on the runs that
// hold one. `whole` is set for paragraphs of a switched note itself, whose paragraph and mark
// styles are swapped as well.
void convert_paragraph(Paragraph& paragraph, const std::set<std::uint32_t>& ids, bool whole)
{
    ParagraphEdit edit = paragraph.edit();
    std::vector<std::uint64_t> offsets;
    const std::string_view text = edit.paragraph().text();
    std::size_t k = 0;
    for (std::size_t at = text.find(kObjectChar); at != std::string_view::npos && k < edit.objects().size();
         at = text.find(kObjectChar, at + kObjectLen), ++k) {
        auto* ref = std::get_if<InlineObject::NoteRef>(&edit.objects()[k].value);
        if (!ref || !ids.contains(ref->id))
            continue;
        ref->kind = ref->kind == NoteKind::Footnote ? NoteKind::Endnote : NoteKind::Footnote;
        // Remembered because objects do not say which run they are in; the runs are matched by
        // offset below.
        offsets.push_back(at);
    }
    if (!offsets.empty()) {
        std::uint64_t run_start = 0;
        for (Run& run : edit.runs()) {
            const std::uint64_t run_end = run_start + run.len;
            // The run's end is exclusive: with runs of 5, 3 and 4 bytes, a reference at 5 belongs
            // to the second run, [5, 8).
            const bool holds = std::any_of(offsets.begin(), offsets.end(),
                                           [&](std::uint64_t o) { return o >= run_start && o < run_end; });
            // Only a styled run can change; the others keep sharing their properties.
            if (holds && run.props->style)
                rename_note_style(run.props.make_mut().style);
            run_start = run_end;
        }
    }
    if (whole) {
        rename_note_style(edit.props().style);
        rename_note_style(edit.mark().style);
    }
}

// Counts references, not paragraphs: one whose style, mark and two of three runs carry the name
// adds 4.
std::size_t count_uses(const Block& block, std::string_view name)
{
    std::size_t uses = 0;
    const auto count = [&](const Paragraph& paragraph) {
        uses += paragraph.props().style == name;
        uses += paragraph.mark().style == name;
        for (const Run& run : paragraph.runs())
            uses += run.props->style == name;
    };
    // for_each_paragraph has no depth limit; the renaming stops at the same depth as this count.
    const auto walk = [&](const auto& self, const Block& b, std::size_t level) -> void {
        if (const Paragraph* paragraph = b.paragraph()) {
            count(*paragraph);
            return;
        }
        if (level >= kMaxStyleSearchDepth)
            return;
        for (const Row& row : b.table()->rows)
            for (const Cell& cell : row.cells)
                for (const SharedBlock& inner : cell.blocks)
                    self(self, *inner, level + 1);
    };
    walk(walk, block, 0);
    return uses;
}

}

FieldCollection collect_fields(StoryRef story, const BlockList& blocks)
{
    FieldCollection out;
    BlockPath prefix;
    walk_fields(story, blocks, prefix, 0, out);
    // Spans are collected as they close, so an inner field precedes the one around it; sorting by
    // start puts the outer one first.
    std::stable_sort(out.spans.begin(), out.spans.end(), [](const FieldSpan& a, const FieldSpan& b) {
        return place_less(a.start.path, a.start.off, b.start.path, b.start.off);
    });
    return out;
}

std::vector<FieldSpan> story_fields(const Document& doc, StoryRef story)
{
    const BlockList* blocks = story_blocks(doc, story);
    // A missing story gives an empty list, and unmatched markers are dropped here.
    return blocks ? collect_fields(story, *blocks).spans : std::vector<FieldSpan>{};
}

bool has_unmatched_field_markers(const Document& doc)
{
    for (const StoryRef story : all_stories(doc)) {
        const BlockList* blocks = story_blocks(doc, story);
        if (blocks && !collect_fields(story, *blocks).unmatched.empty())
            return true;
    }
    return false;
}

std::size_t remove_unmatched_field_markers(Document& doc)
{
    std::size_t removed = 0;
    for (const StoryRef story : all_stories(doc)) {
        const BlockList* blocks = story_blocks(doc, story);
        if (!blocks)
            continue;
        std::vector<FieldMarkerPlace> markers = collect_fields(story, *blocks).unmatched;
        // Removal runs from the last marker to the first so that the offsets still to come stay
        // right. With markers at 4 and 9 in one paragraph, cutting 9 to 12 leaves 4 alone, while
        // cutting 4 to 7 first would move the other to 6.
        std::sort(markers.begin(), markers.end(), [](const FieldMarkerPlace& a, const FieldMarkerPlace& b) {
            return place_less(a.path, a.offset, b.path, b.offset);
        });
        for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
            // The list is looked up anew for each marker; one that cannot be reached is skipped,
            // and the count covers successful deletions.
            auto list = blocks_mut_at(doc, story, it->path);
            if (!list || it->path.empty() || it->path.back() >= (*list)->size())
                continue;
            Block& block = make_block_mut((**list)[it->path.back()]);
            if (Paragraph* paragraph = block.paragraph())
                if (delete_in_paragraph(*paragraph, it->offset, it->offset + kObjectLen))
                    ++removed;
        }
    }
    return removed;
}

std::size_t convert_notes(Document& doc, bool to_endnotes, bool to_footnotes)
{
    // Chosen before anything is changed, so with both flags set each note switches once and the
    // two kinds trade places. The set then decides which references follow.
    std::set<std::uint32_t> ids;
    for (const auto& [id, part] : *doc.parts)
        if ((to_endnotes && part.kind == PartKind::Footnote) || (to_footnotes && part.kind == PartKind::Endnote))
            ids.insert(id);
    if (ids.empty())
        return 0;
    const auto holds_ref = [&](const Block& block) {
        return any_paragraph(block, [&](const Paragraph& paragraph) { return refers_to(paragraph, ids); });
    };
    // The body holds references but is no note itself, hence `whole` is false.
    for (SharedBlock& block : doc.body)
        if (holds_ref(*block))
            for_each_paragraph_mut(make_block_mut(block),
                                   [&](Paragraph& paragraph) { convert_paragraph(paragraph, ids, false); });
    // The loop below may make the part map writable, so it runs over copied ids instead of
    // iterating the map.
    std::vector<std::uint32_t> part_ids;
    for (const auto& [id, part] : *doc.parts)
        part_ids.push_back(id);
    for (const std::uint32_t id : part_ids) {
        const Part* seen = doc.parts->get(id);
        const bool switched = ids.contains(id);
        // A part is touched if it is a switched note or if it refers to one, since references can
        // stand in parts too.
        const bool any = switched || std::any_of(seen->blocks.begin(), seen->blocks.end(),
                                                 [&](const SharedBlock& block) { return holds_ref(*block); });
        if (!any)
            continue;
        Part& part = *doc.parts.make_mut().get(id);
        if (switched)
            part.kind = part.kind == PartKind::Footnote ? PartKind::Endnote : PartKind::Footnote;
        // In a switched note every block is converted, because its paragraph styles must follow
        // the new kind even where no reference occurs.
        for (SharedBlock& block : part.blocks)
            if (switched || holds_ref(*block))
                for_each_paragraph_mut(make_block_mut(block),
                                       [&](Paragraph& paragraph) { convert_paragraph(paragraph, ids, switched); });
    }
    // The number of notes switched, not of references changed.
    return ids.size();
}

std::size_t rename_style_references(Document& doc, std::string_view name, std::optional<std::string_view> new_name)
{
    std::size_t replaced = 0;
    for (const StoryRef story : all_stories(doc)) {
        const BlockList* seen = story_blocks(doc, story);
        if (!seen || std::none_of(seen->begin(), seen->end(),
                                  [&](const SharedBlock& block) { return block_uses_style(*block, name, 0); }))
            continue;
        BlockList* blocks = story_blocks_mut(doc, story);
        for (SharedBlock& block : *blocks) {
            if (!block_uses_style(*block, name, 0))
                continue;
            // Counted before the renaming, after which the old name could no longer be found.
            replaced += count_uses(*block, name);
            rename_style_references(make_block_mut(block), name, new_name, 0);
        }
    }
    return replaced;
}

// Narrows down in steps, from story to block to paragraph to object, and opens an edit just for
// paragraphs with an accepted object. `accepts` runs several times on the same object before
// `edit` does, so it must give the same answer each time and have no side effects.
void edit_objects_everywhere(Document& doc, const ObjectAccepts& accepts, const ObjectEditor& edit)
{
    const auto holds = [&](const Paragraph& paragraph) {
        return std::any_of(paragraph.objects().begin(), paragraph.objects().end(), accepts);
    };
    for (const StoryRef story : all_stories(doc)) {
        const BlockList* seen = story_blocks(doc, story);
        if (!seen || std::none_of(seen->begin(), seen->end(),
                                  [&](const SharedBlock& block) { return any_paragraph(*block, holds); }))
            continue;
        BlockList* blocks = story_blocks_mut(doc, story);
        for (SharedBlock& block : *blocks) {
            if (!any_paragraph(*block, holds))
                continue;
            for_each_paragraph_mut(make_block_mut(block), [&](Paragraph& paragraph) {
                if (!holds(paragraph))
                    return;
                ParagraphEdit change = paragraph.edit();
                for (InlineObject& object : change.objects())
                    if (accepts(object))
                        edit(object);
            });
        }
    }
}

void note_ref_ids(std::vector<std::uint32_t>& ids, const Paragraph& paragraph, std::size_t index)
{
    // An index past the end, or an object that is not a note reference, leaves `ids` unchanged.
    // Repeated ids are appended again.
    if (index >= paragraph.objects().size())
        return;
    if (const auto* ref = std::get_if<InlineObject::NoteRef>(&paragraph.objects()[index].value))
        ids.push_back(ref->id);
}

}
