#pragma once

// Copying the stretch between two positions into a Fragment and putting a fragment in at a
// position. Text-box stories travel with the shapes that show them, and a fragment never carries
// a content-control boundary without its partner.

#include "doc/document.h"
#include "doc/edit/fragment_blocks.h"
#include "doc/model_error.h"

namespace calvera::doc {

// The positions may come in either order. Never fails: what does not resolve is left out, and
// positions in different stories give an empty fragment. The document is only read.
[[nodiscard]] Fragment copy_range(const Document& doc, const Pos& a, const Pos& b);
// Returns the position just after the inserted content. The fragment is only read; the text boxes
// its shapes show become new textBox parts of the document.
[[nodiscard]] Result<Pos> insert_blocks_at(Document& doc, const Pos& pos, const Fragment& fragment);

}
