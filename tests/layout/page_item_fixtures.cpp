/*
 * Builds paragraph layouts and line runs with fixed coordinates, so tests can work out expected
 * rectangles by hand.
 */
#include "page_item_fixtures.h"

#include <memory>
#include <utility>

namespace calvera::layout {
namespace page_item_fixtures {

SharedParaLayout para_with_lines(std::initializer_list<float> rights)
{
    auto para = std::make_shared<ParaLayout>();
    float top = 0;
    for (const float right : rights) {
        LayoutLine line;
        line.top = top;
        line.height = 12;
        // The last position is the line's right end; three lines get tops 0, 12 and 24.
        line.positions = {0, right};
        para->lines.push_back(line);
        top += 12;
    }
    return para;
}

LineRun run_of(SharedParaLayout para, std::uint64_t first, std::uint64_t end, Turn turn)
{
    LineRun run;
    run.para = std::move(para);
    run.first_line = first;
    run.end_line = end;
    run.origin = {100, 200};
    run.turn = turn;
    return run;
}

}
}
