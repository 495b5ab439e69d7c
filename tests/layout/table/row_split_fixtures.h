#pragma once

// What the row split tests share, for the files that hold them by subject.

#include "layout/table/row_split.h"

#include "layout/para/para_layout.h"
#include "layout/table/table_layout.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace calvera::layout {
namespace row_split_fixtures {

std::shared_ptr<const ParaLayout> lines(std::size_t count, float height = 10, bool widow_control = true);

LineRun run_of(std::shared_ptr<const ParaLayout> para, float y = 0);

CellBox box_of(float height);

// One cell: its items, then its box; the slot brackets them.
RowLayout one_cell_row(std::vector<PageItem> items, float height, float content_bottom, float bottom_inset = 0);

const LineRun* first_run(const std::vector<PageItem>& items);

}
}
