#pragma once

// The document poured into pages: sections with their page starts, header and footer bands, body
// paragraphs with their spacing, keep and widow rules, then the finished pages with their headers
// and footers. `layout_document` is the one entry the rest of the system calls.

#include "doc/document.h"
#include "doc/story.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"
#include "layout/layout_passes.h"
#include "layout/layout_state.h"
#include "layout/page_flow.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace calvera::layout {

// Never fails: every document gives at least one page.
void layout_document(DocLayout& out, const doc::Document& document, LayoutContext& context,
                     const LayoutOptions& options);

// One run of the page driver, as run_layout_passes calls it.
[[nodiscard]] PageRunResult layout_pages(const PageRunInput& input);

// The body top below a header part (marginTop without one) and the top of a footer band (the
// largest finite float without one).
[[nodiscard]] float measure_header_band(LayoutState& state, const doc::SectionProps& section,
                                        std::optional<std::uint32_t> part);
[[nodiscard]] float measure_footer_band(LayoutState& state, const doc::SectionProps& section,
                                        std::optional<std::uint32_t> part);

// Places one body paragraph; pages it opens start at `body_top_for_new_pages`.
void place_paragraph_block(LayoutState& state, PageFlow& flow, const doc::SharedBlock& block,
                           std::uint64_t block_index, float body_top_for_new_pages);

// The height that must stay on the page with body block `index` when it keeps with the next.
[[nodiscard]] float keep_next_height(LayoutState& state, std::size_t index, std::size_t chain, float width);

// The slots of section `index`, each inherited from the nearest earlier section that sets it.
[[nodiscard]] doc::HeaderSet inherited_headers(const std::vector<doc::SectionEntry>& sections, std::size_t index,
                                               bool footers);

}
