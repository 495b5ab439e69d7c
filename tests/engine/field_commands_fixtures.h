#pragma once

// The field commands, the insertion of fields, dates and document properties, links and bookmarks.
//
// What those tests share, for the files that hold them by subject.

#include "engine/cmd/fields/fields.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "field_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace field_commands_fixtures {

using testing::caret_at;
using testing::CommandCase;
using testing::kObj;
using testing::put_field;
inline const std::string O(kObj);

// "ab" + field + "cd" in block 0; the field's character at offset 2.
void one_field(doc::Document& d);

}
}
