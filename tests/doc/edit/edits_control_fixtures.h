#pragma once

// What the edits control tests share, for the files that hold them by subject.

#include "doc/control.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calvera::doc {
namespace edits_control_fixtures {

using namespace calvera::doc_test;
ContentControl control_named(std::string tag, bool block = false, ControlLock lock = ControlLock::Unlocked);

// '[' a ControlStart (tagged with the next letter of `tags`), ']' a ControlEnd, '{' a block-level
// ControlStart, anything else itself.
Paragraph marked(std::string_view pattern, std::string_view tags = "abcdefgh");

Table one_cell_row(std::vector<Paragraph> cells);

}
}
