#pragma once

// Marks without a new layout. The background checkers answer after a paragraph was laid out; their
// answers move the proofing revision but not the generation the layout caches key on, so a layout
// that is otherwise still valid is kept and only the marks of paragraphs that were waiting for an
// answer are computed again. Lines, glyphs and page breaks stay as they are.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"

#include <cstddef>

namespace calvera::layout {

struct MarksRefresh {
    std::size_t checked = 0;   // paragraphs whose marks were computed again
    std::size_t replaced = 0;  // of those, paragraphs whose marks changed
};

// Computes again the marks of every cached paragraph whose marks were not final and were computed
// against an older proofing revision, and points the page items that show a changed paragraph at
// a copy with the new marks. `layout` is replaced by a copy when anything changed (holders of the
// old one keep it as it was); it is left alone otherwise. Nothing happens with proofing not shown.
// Points the items of a layout just made at the paragraph layouts earlier refreshes put in place
// of the ones it shows; layout_document calls it last. Pages still shared are copied first.
void point_at_refreshed_marks(DocLayout& layout, LayoutContext& context);

MarksRefresh refresh_proof_marks(SharedDocLayout& layout, const doc::Document& document, LayoutContext& context,
                                 const LayoutOptions& options);

}
