#pragma once

// Running line numbers in the left margin of body paragraphs: a small label per counted line,
// right-aligned before the text area and standing on the line's baseline. Labels are laid out once
// per number and run.

#include "layout/layout_state.h"
#include "layout/page_flow.h"
#include "layout/page_item.h"

#include <cstddef>
#include <cstdint>

namespace calvera::layout {

inline constexpr float kDefaultLineNumberDistance = 18;
inline constexpr float kLineNumberSize = 10;
inline constexpr float kLineNumberLabelWidth = 60;
// The story of margin labels: an id no part of a document has.
inline constexpr std::uint32_t kMarginLabelStory = 0xFFFFFFFF;

// Appends the labels of lines [first, end) of a placed chunk whose first line's top is at
// `chunk_top`, advancing the flow's line counter.
void emit_line_numbers(LayoutState& state, PageFlow& flow, const ParaLayout& para, std::size_t first, std::size_t end,
                       float chunk_top);

}
