#pragma once

// What the table grid (table_grid.cpp) shares with the measuring of its columns' content
// (content_widths.cpp). Only units of this folder include it.

#include "doc/props/props.h"

#include <optional>
#include <string_view>

namespace calvera::doc {

struct StyleSheet;
struct Table;

}

namespace calvera::layout::table_grid_detail {

// Some cell of the table sets a width or a percentage of its own.
[[nodiscard]] bool any_cell_width(const doc::Table& table);

// The list reference of a paragraph style, through its chain; none when the chain sets none.
[[nodiscard]] std::optional<doc::NumRef> style_num_ref(const doc::StyleSheet& sheet, std::string_view style_id);

}
