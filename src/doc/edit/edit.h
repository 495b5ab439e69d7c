#pragma once

// The small edits at one position or over the paragraphs of a range that every command is built
// from. Each one changes the document in place through the write resolution of story.h, so every
// block it touches is unshared first and other copies of the document keep what they saw. Failures
// are ModelError values; a failing call changes nothing, except that the range operations stop at
// the first failing paragraph and keep the changes made before it. What an operation takes over is
// released when it fails.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/model_error.h"
#include "doc/props/props.h"

#include <functional>
#include <string_view>

namespace calvera::doc {

using ParaPropsEdit = std::function<void(ParaProps&)>;

// Cuts the paragraph at the position; returns offset 0 of the new paragraph after it, which takes
// the text from the offset on and the paragraph's section.
[[nodiscard]] Result<Pos> split_paragraph_at(Document& doc, const Pos& pos);
// Puts the block at the path's last index of its list (equal to the length appends).
[[nodiscard]] Result<void> insert_block_at(Document& doc, StoryRef story, const BlockPath& path, Block block);
// Takes the block out; a list left empty or ending with a table gets a new empty paragraph. The
// block comes back by value, copied when other document copies still hold it.
[[nodiscard]] Result<Block> remove_block_at(Document& doc, StoryRef story, const BlockPath& path);
// U+FFFC in the text is dropped; returns the position after what was inserted.
[[nodiscard]] Result<Pos> insert_text_at(Document& doc, const Pos& pos, std::string_view text,
                                         const CharProps& props);
// Returns the position after the object's U+FFFC.
[[nodiscard]] Result<Pos> insert_object_at(Document& doc, const Pos& pos, InlineObject object,
                                           const CharProps& props);
// Calls the edit on the runs between the two positions (in either order); a paragraph covered
// whole also has its mark edited, which never keeps a hyperlink.
[[nodiscard]] Result<void> edit_char_props_in_range(Document& doc, const Pos& a, const Pos& b,
                                                    const CharPropsEdit& edit);
// Calls the edit on the properties of every selected paragraph.
[[nodiscard]] Result<void> edit_para_props_in_range(Document& doc, const Pos& a, const Pos& b,
                                                    const ParaPropsEdit& edit);
// Replaces the story's blocks; an empty list leaves one new empty paragraph.
[[nodiscard]] Result<void> set_story_blocks(Document& doc, StoryRef story, BlockList blocks);

}
