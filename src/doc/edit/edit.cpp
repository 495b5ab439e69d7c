/*
 * Turns a position or a range into changes on paragraphs and block lists, leaving the text work to
 * the paragraph operations. Where an offset or index may be wrong, it is checked through a
 * read-only lookup before the mutable lookup unshares anything. The last index of a path picks the
 * block within its list, and an empty path counts as block 0. Returned positions are computed from
 * the given one, not looked up again.
 */
#include "doc/edit/edit.h"

#include "base/try.h"
#include "base/utf8.h"
#include "doc/story.h"

#include <algorithm>
#include <utility>

namespace calvera::doc {

namespace {

std::uint32_t last_index(const BlockPath& path) { return path.empty() ? 0 : path.back(); }

// Refuses an offset that the paragraph operation would refuse before the paragraph is unshared, so
// that a failing edit leaves even the sharing of blocks as it was.
[[nodiscard]] Result<void> check_offset(const Document& doc, const Pos& pos)
{
    // A path that leads to no paragraph passes here; the mutable lookup that the callers make next
    // reports it.
    const Paragraph* paragraph = paragraph_at(doc, pos.story, pos.path);
    if (paragraph && !base::utf8::is_char_boundary(paragraph->text(), pos.off))
        return tl::make_unexpected(ModelError::not_char_boundary(pos.off));
    return {};
}

// The hyperlink of a run is the run's alone: the paragraph mark keeps the style it had instead.
void edit_mark(ParagraphEdit& edit, const CharPropsEdit& change)
{
    CharProps& mark = edit.mark();
    // Saved before the edit, which may set a link and its style together. A mark styled "Quote"
    // gets "Quote" back, while one that was already "Hyperlink" ends with no style.
    const OptStr style_before = mark.style;
    change(mark);
    if (mark.link) {
        mark.link.reset();
        mark.style = style_before == "Hyperlink" ? OptStr() : style_before;
    }
}

}

Result<Pos> split_paragraph_at(Document& doc, const Pos& pos)
{
    TRY(check_offset(doc, pos));
    // Index of the new paragraph: a path ending in 3 gives 4, and an empty path, meaning block 0,
    // gives 1.
    const std::uint32_t k = pos.path.empty() ? 1 : pos.path.back() + 1;
    Paragraph* paragraph = TRY(paragraph_mut_at(doc, pos.story, pos.path));
    Paragraph tail = TRY(split_paragraph(*paragraph, pos.off));
    BlockList* list = TRY(blocks_mut_at(doc, pos.story, pos.path));
    const std::size_t at = std::min<std::size_t>(k, list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), share_block(Block(std::move(tail))));
    return Pos{pos.story, pos.path.empty() ? single_index_path(1) : with_last_index(pos.path, k), 0};
}

Result<void> insert_block_at(Document& doc, StoryRef story, const BlockPath& path, Block block)
{
    const std::uint32_t k = last_index(path);
    const BlockList* peek = story_blocks_at(doc, story, path);
    // An index equal to the size is allowed and appends: with three blocks, 3 is accepted and 4
    // refused.
    if (peek && k > peek->size())
        return tl::make_unexpected(ModelError::no_paragraph(fmt_block_path(path)));
    BlockList* list = TRY(blocks_mut_at(doc, story, path));
    list->insert(list->begin() + k, share_block(std::move(block)));
    return {};
}

Result<Block> remove_block_at(Document& doc, StoryRef story, const BlockPath& path)
{
    const std::uint32_t k = last_index(path);
    const BlockList* peek = story_blocks_at(doc, story, path);
    if (peek && k >= peek->size())
        return tl::make_unexpected(ModelError::no_paragraph(fmt_block_path(path)));
    BlockList* list = TRY(blocks_mut_at(doc, story, path));
    // Moving the handle out, instead of copying it, keeps this list from counting as a holder, so
    // make_mut below need not copy on its account.
    SharedBlock removed = std::move((*list)[k]);
    list->erase(list->begin() + k);
    // Taking the paragraph out of a list of one table and one paragraph leaves the table last, so
    // a new paragraph follows it.
    if (list->empty() || list->back()->is_table())
        list->push_back(share_block(Block(new_paragraph())));
    // make_mut hands over the block itself when this was its last holder, and a private copy when
    // other document copies still hold it.
    return std::move(removed.make_mut());
}

Result<Pos> insert_text_at(Document& doc, const Pos& pos, std::string_view text, const CharProps& props)
{
    TRY(check_offset(doc, pos));
    Paragraph* paragraph = TRY(paragraph_mut_at(doc, pos.story, pos.path));
    // Counts the bytes that went in after cleaning: "a", U+FFFC and "b" are 5 bytes but advance
    // the position by 2.
    const std::uint64_t inserted = TRY(insert_text_in_paragraph(*paragraph, pos.off, text, props));
    return Pos{pos.story, pos.path, pos.off + inserted};
}

Result<Pos> insert_object_at(Document& doc, const Pos& pos, InlineObject object, const CharProps& props)
{
    TRY(check_offset(doc, pos));
    Paragraph* paragraph = TRY(paragraph_mut_at(doc, pos.story, pos.path));
    TRY(insert_object_in_paragraph(*paragraph, pos.off, std::move(object), props));
    // U+FFFC takes three bytes in UTF-8.
    return Pos{pos.story, pos.path, pos.off + 3};
}

Result<void> edit_char_props_in_range(Document& doc, const Pos& a, const Pos& b, const CharPropsEdit& edit)
{
    const auto [start, end] = ordered_range(a, b);
    for (const BlockPath& path : paragraphs_in_range(doc, start, end)) {
        const Paragraph* peek = paragraph_at(doc, start.story, path);
        if (!peek)
            return tl::make_unexpected(ModelError::no_paragraph(fmt_block_path(path)));
        // The first paragraph is covered from the start offset, the last up to the end offset, and
        // those between them whole.
        const std::uint64_t from = path == start.path ? start.off : 0;
        const std::uint64_t to = path == end.path ? end.off : peek->text().size();
        // Both ends are checked while the paragraph is still shared, the lower one first.
        for (const std::uint64_t off : {std::min(from, to), std::max(from, to)})
            if (!base::utf8::is_char_boundary(peek->text(), off))
                return tl::make_unexpected(ModelError::not_char_boundary(off));

        Paragraph* paragraph = TRY(paragraph_mut_at(doc, start.story, path));
        TRY(apply_char_props(*paragraph, from, to, edit));
        // In an empty paragraph both ends are 0, so no run changes but the mark is still edited.
        if (from == 0 && to == paragraph->text().size()) {
            auto open = paragraph->edit();
            edit_mark(open, edit);
        }
    }
    return {};
}

Result<void> edit_para_props_in_range(Document& doc, const Pos& a, const Pos& b, const ParaPropsEdit& edit)
{
    const auto [start, end] = ordered_range(a, b);
    for (const BlockPath& path : selected_paragraph_paths(doc, start, end)) {
        Paragraph* paragraph = TRY(paragraph_mut_at(doc, start.story, path));
        auto open = paragraph->edit();
        edit(open.props());
    }
    return {};
}

Result<void> set_story_blocks(Document& doc, StoryRef story, BlockList blocks)
{
    BlockList* list = nullptr;
    if (story.is_body()) {
        list = &doc.body;
    } else {
        // Checked before make_mut, so an unknown id does not unshare the parts, and the lookup
        // below finds its part.
        if (!doc.parts->contains(story.id))
            return tl::make_unexpected(ModelError::no_story(story_debug_text(story)));
        list = &doc.parts.make_mut().get(story.id)->blocks;
    }
    *list = std::move(blocks);
    if (list->empty())
        list->push_back(share_block(Block(new_paragraph())));
    return {};
}

}
