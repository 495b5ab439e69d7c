/*
 * Builds table rows by hand, so that the row split tests know the place of every line. A stack of
 * equal lines becomes a run, and the run goes into a row of one cell that ends with its box.
 */
#include "row_split_fixtures.h"

#include <utility>

namespace calvera::layout {
namespace row_split_fixtures {

std::shared_ptr<const ParaLayout> lines(std::size_t count, float height, bool widow_control)
{
    auto para = std::make_shared<ParaLayout>();
    para->format.widowControl = widow_control;
    for (std::size_t i = 0; i < count; ++i) {
        LayoutLine line;
        line.top = static_cast<float>(i) * height;
        line.height = height;
        para->lines.push_back(line);
    }
    para->height = static_cast<float>(count) * height;
    return para;
}

LineRun run_of(std::shared_ptr<const ParaLayout> para, float y)
{
    LineRun run;
    run.path = {0, 0, 0, 0};
    run.first_line = 0;
    // The end is exclusive, and it must be read before the paragraph is moved into the run below.
    run.end_line = para->lines.size();
    run.origin = {0, y};
    run.para = std::move(para);
    return run;
}

CellBox box_of(float height)
{
    CellBox box;
    box.path = {0, 0, 0};
    box.rect = {0, 0, 100, height};
    return box;
}

RowLayout one_cell_row(std::vector<PageItem> items, float height, float content_bottom, float bottom_inset)
{
    RowLayout row;
    row.items = std::move(items);
    row.items.push_back(box_of(height));
    row.height = height;
    row.bottom_inset = bottom_inset;
    // The size is taken after the box was added, so the cell's range covers the box too.
    row.cells.push_back(CellSlot{1, content_bottom, 0, row.items.size()});
    return row;
}

const LineRun* first_run(const std::vector<PageItem>& items)
{
    for (const auto& item : items) {
        if (const auto* run = item.get_if<LineRun>())
            return run;
    }
    // A null result means the items hold no run; otherwise the pointer is good only while the
    // caller's vector stays unchanged.
    return nullptr;
}

}
}
