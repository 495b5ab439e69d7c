#pragma once

#include "doc/block.h"
#include "doc/paragraph.h"

namespace calvera::doc {

// A handle to a block holding the paragraph, for readers. A paragraph with nothing of its own (no
// text, runs, objects or section, unset properties and mark) gets a handle to one process-wide
// block of such a paragraph, so that a file of millions of empty paragraphs costs millions of
// handles and one block; make_block_mut copies that block on the first change, as it copies any
// shared one. Such paragraphs share their stamp too, as copies of a block do: the stamp stands for
// the content, and theirs is the same. Any other paragraph gets a block of its own.
[[nodiscard]] SharedBlock share_paragraph_block(Paragraph paragraph);

}
