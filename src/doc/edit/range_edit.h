#pragma once

// Deleting everything between two positions of one story: the tail of the first paragraph, the
// blocks in between and the head of the last, joined where both ends share a block list. Inline
// objects go with their U+FFFC, and a content-control marker whose partner lies outside the range
// stays, so the controls the range cuts through keep both their ends.

#include "doc/document.h"
#include "doc/model_error.h"

namespace calvera::doc {

// The positions may come in either order; returns the earlier one, where the caret belongs.
// Both ends are checked before anything changes: "range spans stories", NoParagraph with the
// missing paragraph's path, NotCharBoundary with the offending offset. Errors met later are
// returned as they come, with the changes made before them kept.
[[nodiscard]] Result<Pos> delete_range(Document& doc, const Pos& a, const Pos& b);

}
