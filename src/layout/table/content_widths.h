#pragma once

// The narrowest and widest a paragraph can be in an auto-fit table column: the widest piece that
// cannot be broken, and the widest line with breaks only where the text forces them. Kept in the
// context's width cache under the paragraph's layout key, so an unchanged cell costs a lookup. From
// them, and from nested tables, the narrowest and widest each column of a table can be.

#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "layout/cell_text.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace calvera::doc {

struct ResolvedTableStyle;
struct Table;

}

namespace calvera::layout {

// Both widths include the paragraph's positive indents. The label is consumed, hit or miss. The
// measuring layout is dropped afterwards: it never enters the paragraph cache.
[[nodiscard]] ContentWidths paragraph_content_widths(LayoutState& state, const doc::Paragraph& paragraph,
                                                     const CellText* cell_text,
                                                     std::optional<doc::ListLabel> label, float width);

// The two widths of a laid-out paragraph, without its indents.
[[nodiscard]] ContentWidths cluster_content_widths(const ParaLayout& para);

// Per grid column, the narrowest and widest its content can be, cell margins included; none when
// no cell holds content of a positive width. Lays paragraphs out through the width cache, and takes
// the rows measured before from the row cache.
[[nodiscard]] std::optional<std::vector<ContentWidths>> table_column_extents(LayoutState& state,
                                                                             const doc::Table& table,
                                                                             const doc::ResolvedTableStyle* style,
                                                                             std::uint32_t depth);

}
