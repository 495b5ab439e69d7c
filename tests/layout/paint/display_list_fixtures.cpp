/*
 * Builds line runs and letter-size pages for the display list tests.
 */
#include "display_list_fixtures.h"

namespace calvera::layout::paint {
namespace display_list_fixtures {

LineRun line_run(std::shared_ptr<ParaLayout> para, doc::BlockPath path, Point origin, std::uint64_t first,
                 std::uint64_t end)
{
    LineRun run;
    run.path = std::move(path);
    run.para = std::move(para);
    run.first_line = first;
    run.end_line = end;
    run.origin = origin;
    return run;
}

LayoutPage letter_page(std::uint32_t number)
{
    LayoutPage page;
    page.width = 612;
    page.height = 792;
    // Margins of 72 on all sides leave 612 - 144 = 468 by 792 - 144 = 648.
    page.body_rect = {72, 72, 468, 648};
    page.number = number;
    return page;
}

}
}
