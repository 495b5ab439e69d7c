#pragma once

// What the lists fragment tests share, for the files that hold them by subject.

#include "doc/edit/fragment_blocks.h"

#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/model_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace lists_fragment_fixtures {

Block text_block(std::string_view text);

}
}
