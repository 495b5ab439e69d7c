#pragma once

// Which top-level body blocks outline view shows: paragraphs deeper than the shown levels are
// hidden, and everything under a collapsed heading down to the next heading of its level or
// higher. The page driver leaves hidden blocks out; the outline commands ask the same question.

#include "doc/document.h"
#include "doc/styles/style_sheet.h"
#include "layout/layout_options.h"

#include <cstdint>
#include <span>
#include <vector>

namespace calvera::layout {

// Body text: paragraphs without a heading level, and every block that is not a paragraph.
inline constexpr std::uint8_t kBodyTextLevel = 10;

// One level per block: 1 to 9 for headings, kBodyTextLevel for the rest.
[[nodiscard]] std::vector<std::uint8_t> outline_levels(const doc::BlockList& blocks, const doc::StyleSheet& sheet);

// True for each hidden block; `view` absent shows everything.
[[nodiscard]] std::vector<bool> outline_hidden_flags(std::span<const std::uint8_t> levels, const OutlineView* view);

}
