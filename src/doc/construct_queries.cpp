// The document-wide queries: word and paragraph counts, bookmarks, the stories reachable from a story,
// linked text boxes with their anchors and frame sizes, shape ids, and the clean-up of unshown text boxes.
#include "doc/construct.h"

#include "doc/story.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace calvera::doc {

namespace {

// The object replacement character U+FFFC in UTF-8. It takes three bytes, so a position just after
// an object is its offset plus three.
constexpr std::string_view kObjectChar = "\xEF\xBF\xBC";

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    // Compares against the room left above a, because computing a + b first could already have
    // wrapped around.
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Every paragraph of the list at any table depth, in reading order. An explicit stack, so that
// deeply nested tables from a file cannot exhaust the call stack.
template <typename Fn>
void for_each_paragraph_deep(const BlockList& blocks, Fn&& fn)
{
    struct Frame {
        const BlockList* list;
        std::size_t next;
    };
    std::vector<Frame> stack{{&blocks, 0}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.list->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before any push, since pushing may reallocate the stack and leave the
        // frame reference dangling; the frame is not touched again in this round.
        const Block& block = *(*frame.list)[frame.next++];
        if (const Paragraph* paragraph = block.paragraph()) {
            fn(*paragraph);
            continue;
        }
        const Table& table = *block.table();
        // Pushed last to first so that the first cell of the first row ends up on top and is
        // visited next. The table's own list resumes after all its cells are done.
        for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row)
            for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
                stack.push_back({&cell->blocks, 0});
    }
}

// Calls fn(object, byte offset of its U+FFFC) for each object character that has an object.
template <typename Fn>
void for_each_anchored_object(const Paragraph& paragraph, Fn&& fn)
{
    const std::string& text = paragraph.text();
    std::size_t index = 0;
    // The n-th object character in the text belongs to the n-th entry of objects(), so index
    // counts characters while at counts bytes. Surplus characters without an entry end the walk.
    for (std::size_t at = text.find(kObjectChar); at != std::string::npos;
         at = text.find(kObjectChar, at + kObjectChar.size()), ++index) {
        if (index >= paragraph.objects().size())
            return;
        fn(paragraph.objects()[index], at);
    }
}

// The stories in the order the document-wide queries visit them: the body, then the parts by id.
template <typename Fn>
void for_each_story(const Document& doc, Fn&& fn)
{
    fn(StoryRef::body(), doc.body);
    for (const auto& [id, part] : *doc.parts)
        fn(StoryRef::part(id), part.blocks);
}

const InlineObject::Shape* as_shape(const InlineObject& object)
{
    return std::get_if<InlineObject::Shape>(&object.value);
}

// True for a shape that shows the box itself or a group with a direct member that does. A shape
// without a story never matches, because an empty optional differs from every id.
bool shows_text_box(const InlineObject& object, std::uint32_t id)
{
    if (const auto* shape = as_shape(object))
        return shape->story == id;
    if (const auto* group = std::get_if<InlineObject::Group>(&object.value)) {
        for (const GroupChild& child : group->children)
            if (const auto* member = as_shape(child.obj); member && member->story == id)
                return true;
    }
    return false;
}

// A group can yield several references, one for each member with a story, in member order.
std::vector<StoryReference> shown_text_boxes(const InlineObject& object)
{
    std::vector<StoryReference> out;
    if (const auto* shape = as_shape(object)) {
        if (shape->story)
            out.push_back({*shape->story, {PartKind::TextBox}});
    } else if (const auto* group = std::get_if<InlineObject::Group>(&object.value)) {
        for (const GroupChild& child : group->children)
            if (const auto* member = as_shape(child.obj); member && member->story)
                out.push_back({*member->story, {PartKind::TextBox}});
    }
    return out;
}

float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

}

// The paths come from this same document, so paragraph_at is dereferenced without a check. The
// recorded offset is that of the marker itself, not the position after it.
std::vector<BookmarkEntry> bookmark_list(const Document& doc)
{
    std::vector<BookmarkEntry> out;
    for (const BlockPath& path : story_paragraph_paths(doc, StoryRef::body())) {
        const Paragraph& paragraph = *paragraph_at(doc, StoryRef::body(), path);
        for_each_anchored_object(paragraph, [&](const InlineObject& object, std::size_t at) {
            if (const auto* start = std::get_if<InlineObject::BookmarkStart>(&object.value))
                out.push_back({start->name, Pos{StoryRef::body(), path, at}});
        });
    }
    return out;
}

std::size_t paragraph_count(const BlockList& blocks)
{
    std::vector<BlockPath> paths;
    BlockPath prefix;
    collect_paragraph_paths(blocks, prefix, paths, 0);
    return paths.size();
}

std::uint64_t story_word_count(const Document& doc, StoryRef story)
{
    const BlockList* blocks = story_blocks(doc, story);
    if (!blocks)
        return 0;
    // Counters start fresh for each call, so list numbering in one story does not carry over into
    // the next.
    ListCounters counters;
    return blocks_word_count(*blocks, *doc.numbering, *doc.styles, counters, 0);
}

std::uint64_t document_word_count(const Document& doc)
{
    // Each story is collected once, so a note referred to from two places adds its words only
    // once. The sum stops at the largest value instead of wrapping.
    std::uint64_t total = 0;
    for (StoryRef story : collect_story_refs(doc, {StoryRef::body()}, word_count_story_refs))
        total = saturating_add(total, story_word_count(doc, story));
    return total;
}

std::vector<StoryReference> word_count_story_refs(const InlineObject& object)
{
    // The reference does not say here which kind of note it means, so both kinds are allowed and
    // collect_story_refs checks the part's actual kind.
    if (const auto* note = std::get_if<InlineObject::NoteRef>(&object.value))
        return {StoryReference{note->id, {PartKind::Footnote, PartKind::Endnote}}};
    return shown_text_boxes(object);
}

std::vector<StoryReference> text_box_story_refs(const InlineObject& object) { return shown_text_boxes(object); }

std::vector<StoryRef> collect_story_refs(const Document& doc, const std::vector<StoryRef>& seeds,
                                         const StoryClassifier& classifier)
{
    // The result doubles as the work queue: parts found while scanning are appended and scanned
    // later in turn, giving breadth-first order. Seeds are copied as given, so a seed listed twice
    // stays listed twice.
    std::vector<StoryRef> result = seeds;
    std::set<std::uint32_t> visited;
    for (StoryRef seed : seeds)
        if (seed.is_part())
            visited.insert(seed.id);
    // Indexed rather than iterated, because push_back below may reallocate the vector. The blocks
    // pointer is unaffected, as it points into the document.
    for (std::size_t i = 0; i < result.size(); ++i) {
        const BlockList* blocks = story_blocks(doc, result[i]);
        if (!blocks)
            continue;
        for_each_paragraph_deep(*blocks, [&](const Paragraph& paragraph) {
            for (const InlineObject& object : paragraph.objects()) {
                for (const StoryReference& ref : classifier(object)) {
                    const Part* part = doc.parts->get(ref.id);
                    // The visited check also ends cycles, such as two text boxes that show each
                    // other. A reference of the wrong kind does not mark the part as visited, so a
                    // later one of the right kind can still add it.
                    if (!part || visited.contains(ref.id) ||
                        std::find(ref.kinds.begin(), ref.kinds.end(), part->kind) == ref.kinds.end())
                        continue;
                    visited.insert(ref.id);
                    result.push_back(StoryRef::part(ref.id));
                }
            }
        });
    }
    return result;
}

std::vector<std::vector<std::uint32_t>> part_link_chains(const Document& doc)
{
    const PartMap& parts = *doc.parts;
    const auto text_box = [&](std::uint32_t id) -> const Part* {
        const Part* part = parts.get(id);
        return part && part->kind == PartKind::TextBox ? part : nullptr;
    };
    // Maps each text box to the one box that leads into it. When several link to the same target,
    // the lowest id wins, since parts are walked in id order; links to itself, to a missing part
    // or to another kind of part are ignored.
    base::FlatMap<std::uint32_t, std::uint32_t> predecessor;
    for (const auto& [id, part] : parts) {
        if (part.kind != PartKind::TextBox || !part.body.next || *part.body.next == id || !text_box(*part.body.next))
            continue;
        if (!predecessor.contains(*part.body.next))
            predecessor.insert_or_assign(*part.body.next, id);
    }
    // A link counts only if the target accepted it. With 1 and 2 both linking to 3, 3 follows 1
    // and the link from 2 is void.
    const auto follows = [&](std::uint32_t target, std::uint32_t from) {
        const std::uint32_t* pred = predecessor.get(target);
        return pred && *pred == from;
    };

    std::vector<std::vector<std::uint32_t>> chains;
    for (const auto& [id, part] : parts) {
        // A head is a text box nobody leads into. Boxes linked in a closed ring all have a
        // predecessor, so they form no chain.
        if (part.kind != PartKind::TextBox || predecessor.contains(id))
            continue;
        if (!part.body.next || !follows(*part.body.next, id))
            continue;
        std::vector<std::uint32_t> chain{id};
        // Longer runs are cut at the limit, and the boxes beyond it appear in no chain, because
        // each still has a predecessor and cannot be a head.
        while (chain.size() < kMaxTextBoxChain) {
            const std::uint32_t last = chain.back();
            const auto& next = parts.get(last)->body.next;
            if (!next || !follows(*next, last) || std::find(chain.begin(), chain.end(), *next) != chain.end())
                break;
            chain.push_back(*next);
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// A box lies in at most one chain, as it has at most one accepted predecessor, so the first hit is
// the answer. All chains are rebuilt on each call; a loop over many ids should call
// part_link_chains once instead.
std::optional<std::vector<std::uint32_t>> text_box_chain_of(const Document& doc, std::uint32_t id)
{
    for (auto& chain : part_link_chains(doc))
        if (std::find(chain.begin(), chain.end(), id) != chain.end())
            return std::move(chain);
    return std::nullopt;
}

std::optional<Pos> text_box_anchor_pos(const Document& doc, std::uint32_t id)
{
    std::vector<StoryRef> stories{StoryRef::body()};
    // The box's own story is left out, so a shape inside the box that shows the box again cannot
    // serve as its anchor.
    for (const auto& [part_id, part] : *doc.parts)
        if (part_id != id)
            stories.push_back(StoryRef::part(part_id));
    for (StoryRef story : stories) {
        for (const BlockPath& path : story_paragraph_paths(doc, story)) {
            const Paragraph& paragraph = *paragraph_at(doc, story, path);
            std::optional<std::size_t> found;
            for_each_anchored_object(paragraph, [&](const InlineObject& object, std::size_t at) {
                // The walk cannot be stopped from the callback, so later matches in the same
                // paragraph are ignored to keep the first.
                if (!found && shows_text_box(object, id))
                    found = at;
            });
            if (found)
                return Pos{story, path, *found + kObjectChar.size()};
        }
    }
    return std::nullopt;
}

base::FlatMap<std::uint32_t, FrameSize> text_box_sizes(const Document& doc, const std::set<std::uint32_t>& ids)
{
    base::FlatMap<std::uint32_t, FrameSize> sizes;
    // The first shape in story order sets the size, with the body before the parts; later shapes
    // for the same box change nothing. Ids that no shape shows are absent from the result.
    const auto offer = [&](const std::optional<std::uint32_t>& story, FrameSize size) {
        if (story && ids.contains(*story) && !sizes.contains(*story))
            sizes.insert_or_assign(*story, size);
    };
    // Scale from the group's inner coordinates to its outer size: a width of 200 over an inner
    // extent of 400 gives 0.5, so a member 100 wide counts as 50. An inner extent that is zero,
    // negative or not finite gives 1 and so avoids a bad division.
    const auto factor = [](float outer, float extent) {
        return std::isfinite(extent) && extent > 0 ? finite_or_zero(outer) / extent : 1.0f;
    };
    for_each_story(doc, [&](StoryRef, const BlockList& blocks) {
        for_each_paragraph_deep(blocks, [&](const Paragraph& paragraph) {
            for (const InlineObject& object : paragraph.objects()) {
                if (const auto* shape = as_shape(object)) {
                    offer(shape->story, {shape->w, shape->h});
                    continue;
                }
                const auto* group = std::get_if<InlineObject::Group>(&object.value);
                if (!group)
                    continue;
                const float fx = factor(group->w, group->ch_w);
                const float fy = factor(group->h, group->ch_h);
                for (const GroupChild& child : group->children)
                    if (const auto* member = as_shape(child.obj))
                        offer(member->story, {finite_or_zero(member->w) * fx, finite_or_zero(member->h) * fy});
            }
        });
    });
    return sizes;
}

std::uint32_t next_shape_id(const Document& doc)
{
    std::optional<std::uint32_t> largest;
    const auto see = [&](const InlineObject& object) {
        if (const auto* shape = as_shape(object))
            largest = std::max(largest.value_or(0), shape->extra.id);
    };
    for_each_story(doc, [&](StoryRef, const BlockList& blocks) {
        for_each_paragraph_deep(blocks, [&](const Paragraph& paragraph) {
            for (const InlineObject& object : paragraph.objects()) {
                see(object);
                if (const auto* group = std::get_if<InlineObject::Group>(&object.value))
                    for (const GroupChild& child : group->children)
                        see(child.obj);
            }
        });
    });
    if (!largest)
        return 1;
    // Adding one to the largest value would wrap to 0, so it is returned unchanged; a caller then
    // gets an id already in use.
    return *largest == std::numeric_limits<std::uint32_t>::max() ? *largest : *largest + 1;
}

void remove_orphan_text_boxes(Document& doc)
{
    const PartMap& parts = *doc.parts;
    const bool any_text_box = std::any_of(parts.begin(), parts.end(),
                                          [](const auto& entry) { return entry.second.kind == PartKind::TextBox; });
    if (!any_text_box)
        return;
    // Every part that is not a text box is a starting point, so a box shown only in a header or
    // comment survives. Boxes are not seeds: two that show only each other are unreachable and
    // both go.
    std::vector<StoryRef> seeds{StoryRef::body()};
    for (const auto& [id, part] : parts)
        if (part.kind != PartKind::TextBox)
            seeds.push_back(StoryRef::part(id));
    std::set<std::uint32_t> reachable;
    // Only shapes keep a box alive. A link from another box is not followed here, so a linked box
    // that no shape shows is removed as well.
    for (StoryRef story : collect_story_refs(doc, seeds, text_box_story_refs))
        if (story.is_part())
            reachable.insert(story.id);

    std::vector<std::uint32_t> orphans;
    for (const auto& [id, part] : parts)
        if (part.kind == PartKind::TextBox && !reachable.contains(id))
            orphans.push_back(id);
    if (orphans.empty())
        return;
    // Unsharing waits until orphans are known to exist. Their ids were gathered beforehand, so
    // nothing is erased while the map is being walked.
    PartMap& owned = doc.parts.make_mut();
    for (std::uint32_t id : orphans)
        owned.erase(id);
    // Runs after all erasures, so that a link to any removed box is found whatever the id order.
    // The link is cleared rather than redirected: if 2 is removed from 1, 2, 3, box 1 ends there
    // and does not join up with 3.
    for (auto& [id, part] : owned)
        if (part.body.next && !owned.contains(*part.body.next))
            part.body.next.reset();
}

}
