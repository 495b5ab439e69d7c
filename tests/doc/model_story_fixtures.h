#pragma once

// What the model story tests share, for the files that hold them by subject.

#include "doc/story.h"

#include "doc/construct.h"
#include "doc/model_fields.h"

#include "base/try.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace model_story_fixtures {

using namespace calvera;
using namespace calvera::doc;
using namespace calvera::doc_test;
SharedBlock para(std::string_view text);
Cell cell_of(BlockList blocks);

// A table whose rows are given as lists of cell contents.
SharedBlock table(std::vector<std::vector<BlockList>> rows);

// a | table [[x, y], [p q]] | b
Document table_doc();

}
