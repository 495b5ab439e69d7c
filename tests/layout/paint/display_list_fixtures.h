#pragma once

// What the display list tests share, for the files that hold them by subject.

#include "layout/paint/display_list.h"

#include "base/env.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/section.h"
#include "fonts/resolve.h"
#include "layout/page_driver.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace calvera::layout::paint {
namespace display_list_fixtures {

using fixture::document_with;
using fixture::items_of;
using fixture::plain_style;
using fixture::synthetic_para;

LineRun line_run(std::shared_ptr<ParaLayout> para, doc::BlockPath path, Point origin, std::uint64_t first = 0,
                 std::uint64_t end = 1);

LayoutPage letter_page(std::uint32_t number);

}
}
