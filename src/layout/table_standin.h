#pragma once

// A plain grid for tables until table layout is wired in: the cells of a row side by side at the
// table's grid widths (equal shares without a grid), each cell's blocks poured by the block flow,
// a row as tall as its tallest cell. It keeps the text of tables on the pages in reading order.
// TODO: replace with table layout (cell margins, borders, merges, repeated header rows, rows split
// over pages).

#include "doc/document.h"
#include "layout/layout_state.h"
#include "layout/page_item.h"

#include <cstddef>
#include <vector>

namespace calvera::layout {

struct StandInRow {
    std::vector<PageItem> items;  // relative to the table's top-left corner, y from the row's top
    float height = 0;
};

struct TableStandIn {
    std::vector<StandInRow> rows;
    float x = 0;
    float width = 0;
};

// `path` is the table's block path; `depth` that of the cells' blocks.
[[nodiscard]] TableStandIn lay_out_table_standin(LayoutState& state, doc::StoryRef story, const doc::Table& table,
                                                 const doc::BlockPath& path, float width, std::size_t depth);

}
