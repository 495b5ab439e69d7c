/*
 * Cuts the stretch between two positions out as standalone blocks, and splices such blocks into a
 * story. Copying trims the end paragraphs, repairs content controls and then gathers the text-box
 * stories that the shapes reach. Inserting works on a copy of the blocks, gives the text boxes
 * they show new parts and points the shapes at them, then either merges a lone paragraph into the
 * target or splits the target and fills the gap. Story ids in shapes tie the two halves together:
 * they are the keys of the fragment's text-box map until insertion replaces them with ids of new
 * parts.
 */
#include "doc/edit/fragment.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/control.h"
#include "doc/edit/edit.h"
#include "doc/paragraph.h"
#include "doc/range.h"
#include "doc/story.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace calvera::doc {

namespace {

// Text boxes copied into a document are nested at most this deep and at most this many per insertion.
constexpr std::size_t kMaxTextBoxDepth = 8;
constexpr std::size_t kMaxTextBoxCopies = 4096;

std::uint32_t last_index(const BlockPath& path) { return path.empty() ? 0 : path.back(); }

// Two paths of equal length with equal prefixes name blocks of the same list.
BlockPath prefix_of(const BlockPath& path)
{
    return path.empty() ? BlockPath{} : BlockPath(path.begin(), path.end() - 1);
}

// Keeps only [lo, hi) of the copy, cutting the part after first so that lo stays valid.
void cut_to(Paragraph& paragraph, std::uint64_t lo, std::uint64_t hi)
{
    const std::uint64_t len = paragraph.text().size();
    // Offsets past the end are pulled back, and lo never exceeds hi. For "hello world" with 2 and
    // 5, bytes 5 to 11 go first, then 0 to 2, leaving "llo".
    hi = std::min(hi, len);
    lo = std::min(lo, hi);
    if (hi < len)
        (void)delete_in_paragraph(paragraph, hi, len);
    if (lo > 0)
        (void)delete_in_paragraph(paragraph, 0, lo);
}

void clear_section(Paragraph& paragraph)
{
    if (paragraph.section())
        paragraph.edit().section().reset();
}

// Appends the story ids of shapes standing alone and of shapes directly inside a group; repeated
// ids are kept. TextBoxCopier::repoint_paragraph walks the same places, so a change to one needs
// the same change in the other.
void shown_text_boxes(const Paragraph& paragraph, std::vector<std::uint32_t>& ids)
{
    for (const InlineObject& object : paragraph.objects()) {
        if (const auto* shape = std::get_if<InlineObject::Shape>(&object.value)) {
            if (shape->story)
                ids.push_back(*shape->story);
        } else if (const auto* group = std::get_if<InlineObject::Group>(&object.value)) {
            for (const GroupChild& child : group->children)
                if (const auto* member = std::get_if<InlineObject::Shape>(&child.obj.value); member && member->story)
                    ids.push_back(*member->story);
        }
    }
}

void shown_text_boxes(const Block& block, std::vector<std::uint32_t>& ids)
{
    for_each_paragraph(block, [&](const Paragraph& paragraph) { shown_text_boxes(paragraph, ids); });
}

bool shows_text_box(const Paragraph& paragraph)
{
    std::vector<std::uint32_t> ids;
    shown_text_boxes(paragraph, ids);
    return !ids.empty();
}

// Gives each story reference a new part of its own, so two shapes showing the same story end up
// with separate copies. repoint copies a story and sends its blocks through repoint_block and
// repoint_paragraph, which come back to repoint for boxes nested inside. One copier must serve a
// whole insertion, because the copies are counted in it.
struct TextBoxCopier {
    Document& doc;
    const Fragment& fragment;
    std::size_t copies = 0;

    void repoint(std::optional<std::uint32_t>& story, std::size_t depth)
    {
        // The callers make sure that the reference holds an id.
        const std::uint32_t id = *story;
        // Held by value because the nested calls and add_part below change the document's parts,
        // which a pointer into them might not survive.
        std::optional<Part> source;
        // The fragment's own copy wins; the document is asked only when the fragment does not
        // carry the id.
        if (const Part* part = fragment.text_boxes.get(id))
            source = *part;
        else if (const Part* own = doc.parts->get(id); own && own->kind == PartKind::TextBox)
            source = *own;
        // Depths 0 to 7 are copied and a reference at depth 8 is cleared, which also ends the
        // recursion for a box that shows itself. Clearing the reference keeps the shape from
        // sharing a story with its source.
        if (!source || depth >= kMaxTextBoxDepth || copies >= kMaxTextBoxCopies) {
            story.reset();
            return;
        }
        // Counted before the nested blocks are walked, so that boxes inside this one count against
        // the same limit.
        ++copies;
        BlockList blocks;
        blocks.reserve(source->blocks.size());
        for (const SharedBlock& block : source->blocks) {
            Block copy = deep_copy(*block);
            repoint_block(copy, depth + 1);
            blocks.push_back(share_block(std::move(copy)));
        }
        auto added = add_part(doc, PartKind::TextBox, std::move(blocks));
        if (!added) {
            story.reset();
            return;
        }
        TextBody& body = doc.parts.make_mut()[*added].body;
        body.vert = source->body.vert;
        body.anchor = source->body.anchor;
        body.inset = source->body.inset;
        body.autoFit = source->body.autoFit;
        // The copy starts without a successor instead of taking over the source's.
        body.next.reset();
        story = *added;
    }

    void repoint_paragraph(Paragraph& paragraph, std::size_t depth)
    {
        // Leaves paragraphs without text boxes unopened, so that they are not marked as edited for
        // nothing.
        if (!shows_text_box(paragraph))
            return;
        ParagraphEdit edit = paragraph.edit();
        for (InlineObject& object : edit.objects()) {
            if (auto* shape = std::get_if<InlineObject::Shape>(&object.value)) {
                if (shape->story)
                    repoint(shape->story, depth);
            } else if (auto* group = std::get_if<InlineObject::Group>(&object.value)) {
                for (GroupChild& child : group->children)
                    if (auto* member = std::get_if<InlineObject::Shape>(&child.obj.value); member && member->story)
                        repoint(member->story, depth);
            }
        }
    }

    // Here depth counts text boxes within text boxes, while level counts tables within tables and
    // starts again at 0 for each box.
    void repoint_block(Block& block, std::size_t depth, std::size_t level = 0)
    {
        if (Paragraph* paragraph = block.paragraph()) {
            repoint_paragraph(*paragraph, depth);
            return;
        }
        if (level > kMaxWalkLevel)
            return;
        for (Row& row : block.table()->rows)
            for (Cell& cell : row.cells)
                for (SharedBlock& inner : cell.blocks) {
                    // Looked up before make_block_mut, so that only inner blocks with something to
                    // re-point are unshared.
                    std::vector<std::uint32_t> ids;
                    shown_text_boxes(*inner, ids);
                    if (!ids.empty())
                        repoint_block(make_block_mut(inner), depth, level + 1);
                }
    }

    // A copy sharing nothing with its source, so that re-pointing it leaves the source alone.
    static Block deep_copy(const Block& block)
    {
        Block copy = clone_block(block);
        if (Table* table = copy.table())
            for (Row& row : table->rows)
                for (Cell& cell : row.cells)
                    for (SharedBlock& inner : cell.blocks)
                        inner = share_block(deep_copy(*inner));
        return copy;
    }
};

// Splits the target and joins head, piece and tail into one paragraph again: "XY" put into "abcd"
// at 2 gives "abXYcd" and offset 4. The target's paragraph properties and section survive, not the
// piece's.
[[nodiscard]] Result<Pos> insert_one_paragraph(Document& doc, const Pos& pos, Paragraph piece)
{
    Paragraph* target = TRY(paragraph_mut_at(doc, pos.story, pos.path));
    Paragraph tail = TRY(split_paragraph(*target, pos.off));
    const ParaProps props = target->props();
    base::Box<SectionProps> section;
    // The split moved the target's section to the tail, so it is picked up there and set again
    // after the joins.
    if (tail.section())
        section = *tail.section();
    // Needed because append_paragraph takes over the section of what it appends.
    clear_section(piece);
    const std::uint64_t len = piece.text().size();
    append_paragraph(*target, std::move(piece));
    append_paragraph(*target, std::move(tail));
    {
        ParagraphEdit edit = target->edit();
        edit.props() = props;
        edit.section() = std::move(section);
    }
    Pos result = pos;
    result.off += len;
    return result;
}

// Splits the target into a head at i and a tail at i + 1, then fills the gap. A first paragraph
// joins the head and a last one joins the tail, while tables stay blocks of their own. The list
// must not be empty.
[[nodiscard]] Result<Pos> insert_several(Document& doc, const Pos& pos, std::vector<Block> blocks)
{
    const StoryRef story = pos.story;
    TRY(split_paragraph_at(doc, pos));
    const std::uint32_t i = last_index(pos.path);
    // An empty path is spelled out so that there is a last index to replace.
    BlockPath path = pos.path.empty() ? BlockPath{0} : pos.path;
    std::uint32_t next = 0;
    Block& first = blocks.front();
    if (first.is_table()) {
        TRY(insert_block_at(doc, story, with_last_index(path, i + 1), std::move(first)));
        next = i + 2;
    } else {
        Paragraph piece = std::move(*first.paragraph());
        clear_section(piece);
        Paragraph* head = TRY(paragraph_mut_at(doc, story, path));
        // A head with default properties takes those of the first pasted paragraph; a formatted
        // one keeps its own.
        const bool plain = head->props() == ParaProps{};
        const ParaProps props = piece.props();
        append_paragraph(*head, std::move(piece));
        if (plain)
            head->edit().props() = props;
        next = i + 1;
    }
    const std::size_t count = blocks.size();
    // At each step next is the index of the tail, and inserting there moves the tail on by one.
    // With i = 2 and three paragraphs, the first joins block 2, the second becomes block 3 and the
    // tail moves to 4.
    for (std::size_t k = 1; k + 1 < count; ++k)
        TRY(insert_block_at(doc, story, with_last_index(path, next++), std::move(blocks[k])));
    Pos result = pos;
    result.path = path;
    // A lone table, since a lone paragraph goes to insert_one_paragraph: head at i, table at i +
    // 1, and the position at the start of the tail.
    if (count < 2) {
        result.path = with_last_index(path, i + 2);
        result.off = 0;
        return result;
    }
    Block& last = blocks.back();
    if (last.is_table()) {
        TRY(insert_block_at(doc, story, with_last_index(path, next), std::move(last)));
        result.path = with_last_index(path, next + 1);
        result.off = 0;
        return result;
    }
    Paragraph* tail = TRY(paragraph_mut_at(doc, story, with_last_index(path, next)));
    Paragraph replacement = std::move(*last.paragraph());
    const std::uint64_t len = replacement.text().size();
    // The joined paragraph keeps the last piece's paragraph properties but the tail's section.
    // Setting it even when empty removes a section that the piece brought along.
    base::Box<SectionProps> section;
    if (tail->section())
        section = *tail->section();
    append_paragraph(replacement, std::move(*tail));
    replacement.edit().section() = std::move(section);
    *tail = std::move(replacement);
    result.path = with_last_index(path, next);
    result.off = len;
    return result;
}

}

Fragment copy_range(const Document& doc, const Pos& a, const Pos& b)
{
    Fragment fragment;
    const auto [start, end] = ordered_range(a, b);
    if (!(start.story == end.story))
        return fragment;
    // The ends lie in different lists, so the paragraphs are taken singly, without the tables
    // around them.
    if (prefix_of(start.path) != prefix_of(end.path) || start.path.size() != end.path.size()) {
        for (const BlockPath& path : paragraphs_in_range(doc, start, end)) {
            const Paragraph* paragraph = paragraph_at(doc, start.story, path);
            if (!paragraph)
                continue;
            Paragraph copy = *paragraph;
            cut_to(copy, path == start.path ? start.off : 0, path == end.path ? end.off : copy.text().size());
            clear_section(copy);
            fragment.blocks.emplace_back(std::move(copy));
        }
    } else {
        const BlockList* blocks = story_blocks_at(doc, start.story, start.path);
        if (!blocks)
            return fragment;
        const std::size_t first = last_index(start.path);
        const std::size_t last = last_index(end.path);
        for (std::size_t k = first; k <= last && k < blocks->size(); ++k) {
            const Block& block = *(*blocks)[k];
            if (block.is_table()) {
                fragment.blocks.push_back(TextBoxCopier::deep_copy(block));
                continue;
            }
            Paragraph copy = *block.paragraph();
            const std::uint64_t len = copy.text().size();
            cut_to(copy, k == first ? start.off : 0, k == last ? end.off : len);
            // A last paragraph copied to its end keeps its section: with 10 bytes of text, an end
            // offset of 10 keeps it and 9 drops it.
            if (k == last && end.off < len)
                clear_section(copy);
            fragment.blocks.emplace_back(std::move(copy));
        }
    }
    repair_fragment_controls(fragment.blocks);

    std::vector<std::uint32_t> work;
    for (const Block& block : fragment.blocks)
        shown_text_boxes(block, work);
    // Follows boxes shown inside boxes. The check for ids already taken makes this end when
    // stories show each other.
    while (!work.empty()) {
        const std::uint32_t id = work.back();
        work.pop_back();
        if (fragment.text_boxes.contains(id))
            continue;
        const Part* part = doc.parts->get(id);
        if (!part || part->kind != PartKind::TextBox)
            continue;
        fragment.text_boxes.insert_or_assign(id, *part);
        for (const SharedBlock& block : part->blocks)
            shown_text_boxes(*block, work);
    }
    return fragment;
}

Result<Pos> insert_blocks_at(Document& doc, const Pos& pos, const Fragment& fragment)
{
    if (fragment.blocks.empty())
        return pos;
    // Checked before any text box is copied, so that a wrong path adds no parts to the document.
    if (!paragraph_at(doc, pos.story, pos.path))
        return tl::make_unexpected(ModelError::no_paragraph(fmt_block_path(pos.path)));
    std::vector<Block> blocks = fragment.blocks;
    bool shows = false;
    for (const Block& block : blocks) {
        std::vector<std::uint32_t> ids;
        shown_text_boxes(block, ids);
        shows = shows || !ids.empty();
    }
    if (shows) {
        TextBoxCopier copier{doc, fragment};
        for (Block& block : blocks)
            copier.repoint_block(block, 0);
    }
    if (blocks.size() == 1 && blocks[0].is_paragraph())
        return insert_one_paragraph(doc, pos, std::move(*blocks[0].paragraph()));
    return insert_several(doc, pos, std::move(blocks));
}

}
