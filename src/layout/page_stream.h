#pragma once

// Layouts that hand their pages out as they are finished rather than keeping them all: an export
// writes each page and lets it go, so a long document costs a window of pages, not the whole of
// its items and paragraph layouts; a view of one page stops once that page is finished.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/layout_passes.h"

#include <cstddef>
#include <optional>

namespace calvera::layout {

// A field anywhere in the document (body, cells, headers, footers, notes, text boxes) shows a page
// count (NUMPAGES, SECTIONPAGES) or the page of a bookmark (PAGEREF): pages then depend on how
// many pages follow them.
[[nodiscard]] bool shows_page_counts(const doc::Document& document);

// Whether pages can be handed out finished while the rest is still to be poured: print layout,
// and footnotes not numbered per page (their numbers come from a later pass over all pages).
[[nodiscard]] bool can_stream_pages(const doc::Document& document, const LayoutOptions& options);

struct StreamedLayout {
    std::size_t pages = 0;  // handed to the sink
    bool stopped = false;   // the sink asked for no more
};

// The document's pages in order to `sink`, each page as layout_document lays it out. Where pages
// show page counts, the counts are found first by runs that keep no page. None, with nothing
// handed out, when can_stream_pages says no.
[[nodiscard]] std::optional<StreamedLayout> stream_document(const doc::Document& document, LayoutContext& context,
                                                            const LayoutOptions& options, const PageSink& sink);

// The pages up to index `last` as layout_document lays them out, and no more where nothing
// depends on the pages after them (no page counts, pages streamable); else the whole layout.
void layout_document_until(DocLayout& out, const doc::Document& document, LayoutContext& context,
                           const LayoutOptions& options, std::size_t last);

}
