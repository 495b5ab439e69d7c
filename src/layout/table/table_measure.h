#pragma once

// What the table commands measure of a table on its own, without laying the document out: per
// grid column the narrowest width its content takes without breaking inside a word and the width
// at which none of its lines wraps; and the column widths that fit such extents into a target.

#include "doc/document.h"
#include "doc/table.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"

#include <span>
#include <vector>

namespace calvera::layout {

// One extent per grid column, at most 63; every minimum at least the column floor (the table's side
// margins + 12), every maximum at least its minimum. Lays out at most 4000 paragraphs. The
// document is not changed. `layouter`, when given, stands in for paragraph layout.
[[nodiscard]] std::vector<ContentWidths> measure_table(const doc::Document& document, const doc::Table& table,
                                                       const ParagraphLayouter& layouter = {});

// One width per extent: the maxima when they fit, the minima when even those do not, else
// in between in proportion.
[[nodiscard]] std::vector<float> fit_column_widths(std::span<const ContentWidths> extents, float target);

// The widest unbreakable piece and the widest line of a laid-out paragraph, without indents.
[[nodiscard]] ContentWidths paragraph_piece_and_line(const ParaLayout& para);

}
