#pragma once

// Dividing a laid-out table row at a page break: what fits above the break stays as the first
// part, the rest moves up into a new, shorter row that continues on the next page and can itself
// be divided again.

#include "layout/table/table_layout.h"

#include <optional>

namespace calvera::layout {

struct RowSplit {
    RowLayout first;  // exactly the available height, no cell slots: it is never divided again
    RowLayout rest;   // in its own row coordinates, with a slot per cell of the input
};

// None when the row is not to be divided: no room, room for the whole row, nothing that fits, or
// nothing that needs to move. Items are copied; line runs share their paragraph layouts.
[[nodiscard]] std::optional<RowSplit> split_table_row(const RowLayout& row, float available);

}
