#pragma once

// What the edits range tests share, for the files that hold them by subject.

#include "doc/edit/range_edit.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/control.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {
namespace edits_range_fixtures {

using namespace calvera::doc_test;
inline const std::string kObj = "\xEF\xBF\xBC";
Pos at(BlockPath path, std::uint64_t off);

}
}
