#pragma once

// What the page item tests share, for the files that hold them by subject.

#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include <cstdint>
#include <initializer_list>

namespace calvera::layout {
namespace page_item_fixtures {

// Lines of 12 pt, the n-th ending at x = right[n].
SharedParaLayout para_with_lines(std::initializer_list<float> rights);

LineRun run_of(SharedParaLayout para, std::uint64_t first, std::uint64_t end, Turn turn = Turn::None);

}
}
