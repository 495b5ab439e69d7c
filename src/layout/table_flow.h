#pragma once

// Body tables in the page flow: a table is laid out once at the width of its column, then its rows
// go down the column and are cut between pages or columns where a row may be divided; header rows
// repeat at the top of every continuation. A floating table is placed by its anchors beside the
// flow and leaves a frame that later text and tables keep clear of.

#include "doc/table.h"
#include "doc/props/table_props.h"
#include "layout/geometry.h"
#include "layout/layout_state.h"
#include "layout/page_flow.h"
#include "layout/page_item.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace calvera::layout {

// Loop bounds that end pathological tables; a row that fits nowhere is placed overflowing.
inline constexpr int kMaxTablePositionRounds = 64;
inline constexpr int kMaxRowMoves = 1000;
inline constexpr std::uint64_t kMaxHeaderRepeats = 200000;

// Pages the table opens start at `body_top` and name `block_index` as their first block.
void place_table(LayoutState& state, PageFlow& flow, const doc::Table& table, std::uint64_t block_index,
                 float body_top);

// The page x of a floating table's left edge; `compat_shift` is what older compatibility modes
// move tables left by.
[[nodiscard]] float table_float_x(const PageFlow& flow, const doc::TableFloat& placement, bool mirror_margins,
                                  float table_width, float compat_shift);

// The rectangle moved down below every occupied rectangle it meets, keeping the float's distances.
[[nodiscard]] Rect avoid_occupied_rects(Rect rect, const doc::TableFloat& placement, std::span<const Rect> occupied,
                                        float compat_shift, float anchor_origin_x);

// What a floating table moves left by in older compatibility modes: its first cell's left margin.
[[nodiscard]] float table_float_shift(const doc::Document& document, const doc::Table& table);
// The table's rectangle grown by the distances it keeps from text, as the frame later text and
// tables keep clear of.
[[nodiscard]] Rect table_float_frame(const Rect& rect, const doc::TableFloat& placement);

// The leading rows marked to repeat at the top of every page; their indices.
[[nodiscard]] std::vector<std::size_t> header_rows(const doc::Table& table);

}
