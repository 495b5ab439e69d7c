#pragma once

// Walks over the paragraphs of a block, the search for and the renaming of the style references a
// block holds, and positions around inline objects. The order of positions (ordered_range) is that
// of doc/story.h: the body before every part, parts by id, then path in reading order, then offset.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/story.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace calvera::doc {

// Table nesting beyond this many levels below the block is neither searched nor renamed.
inline constexpr std::size_t kMaxStyleSearchDepth = 16;

using ParagraphVisitor = std::function<void(const Paragraph&)>;

// The block itself when it is a paragraph; otherwise every paragraph in every cell at any depth, in
// reading order.
void for_each_paragraph(const Block& block, const ParagraphVisitor& visit);

// Whether the paragraph style, the mark's character style or any run's character style of a
// paragraph of the block is `style_id`. `depth` is the nesting level of the block (0 for a block
// of a story); tables from level 16 down count as not using it.
[[nodiscard]] bool block_uses_style(const Block& block, std::string_view style_id, std::size_t depth);

// Sets every reference to `old_id` to `new_id`, or removes it when `new_id` is none, and returns the
// number of paragraphs changed. A changed paragraph has its runs normalised and takes a new stamp.
// Only the blocks that hold a reference are unshared; the rest stay shared with other copies of
// the document.
std::size_t rename_style_references(Block& block, std::string_view old_id, std::optional<std::string_view> new_id,
                                    std::size_t depth);

// The position just after the inline object whose U+FFFC starts at `pos` (three bytes on).
[[nodiscard]] Pos pos_after_object(const Pos& pos);

}
