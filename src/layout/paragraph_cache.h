#pragma once

// The road by which page layout lays out paragraphs: a laid-out paragraph is kept in the layout
// context under its key and handed out shared, so a later call with an equal key, in this layout
// or the next, reuses it. Only its proofing marks may change while the key stays equal; a change
// of marks makes a new copy, and holders of the old layout keep seeing the old marks.

#include "doc/block.h"
#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "layout/cell_text.h"
#include "layout/layout_options.h"
#include "layout/layout_state.h"
#include "layout/page_item.h"
#include "layout/paragraph_layout_key.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace calvera::layout {

struct Exclusion;

// What paragraph layout is given on a miss.
struct ParagraphLayoutRequest {
    std::optional<doc::ListLabel> label;
    std::optional<float> read_line_spacing;  // read mode only
    GridMetrics grid;
    const doc::Document* document = nullptr;
    LayoutState* state = nullptr;
    std::span<const Exclusion> exclusions;
    const CellText* cell_text = nullptr;
    bool inline_marks = false;  // the cache adds the proofing marks itself
    float width = 0;
    std::uint32_t first_equation_number = 0;
    bool show_marks = false;  // hidden text is laid out
    bool field_codes = false;
    bool hide_deleted = false;
    bool fit_objects = false;  // inline objects wider than the line are scaled down to it
    NumeralMode numeral_mode = NumeralMode::Arabic;
};

// Whether two requests lay a paragraph out alike: every field but the run state, which carries
// caches and not inputs. A layout made ahead for one request is taken for the other on this alone,
// so a field added to the request must be compared here.
[[nodiscard]] bool same_layout_request(const ParagraphLayoutRequest& a, const ParagraphLayoutRequest& b);

// What the cache hands paragraph layout for a keyed paragraph on a miss; measuring passes use it too,
// so that a measured paragraph is laid out exactly as it will be shown. A run state without options
// takes the default options.
[[nodiscard]] ParagraphLayoutRequest layout_request(LayoutState& state, const CellText* cell_text,
                                                    std::span<const Exclusion> exclusions,
                                                    std::optional<doc::ListLabel> label, float width,
                                                    const KeyedParagraph& keyed);

// Paragraph layout with the request turned into its environment; what the cache calls on a miss
// unless the run state names another layouter.
[[nodiscard]] std::shared_ptr<ParaLayout> lay_out_paragraph(const doc::Paragraph& paragraph,
                                                            const ParagraphLayoutRequest& request);

// `block` must hold a paragraph; the proofing state keeps a handle to it rather than a copy.
// The label is consumed whether the call hits or misses.
[[nodiscard]] SharedParaLayout layout_paragraph_cached(LayoutState& state, const doc::SharedBlock& block,
                                                       const CellText* cell_text,
                                                       std::span<const Exclusion> exclusions,
                                                       std::optional<doc::ListLabel> label, float width);
// For a paragraph made on the fly, which no block holds; a copy is kept only when a proofing state
// is stored.
[[nodiscard]] SharedParaLayout layout_paragraph_cached(LayoutState& state, const doc::Paragraph& paragraph,
                                                       const CellText* cell_text,
                                                       std::span<const Exclusion> exclusions,
                                                       std::optional<doc::ListLabel> label, float width);

// The heap a laid-out paragraph holds, roughly: its per-glyph, per-cluster and per-byte tables,
// which grow with the paragraph's length. What the cache's byte bound counts.
[[nodiscard]] std::size_t approximate_bytes(const ParaLayout& para);

}
