#pragma once

// What the outline tests share, for the files that hold them by subject.

#include "engine/cmd/view/outline.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace outline_fixtures {

using testing::caret_at;

// Levels 1, 2, body, 3, body, 2, body, 1.
inline constexpr std::string_view kOutlineText = "Intro\nPart\nbody a\nDeep\nbody b\nPart two\nbody c\nEnd";

void with_headings(doc::Document& d);
Session outline_session();
void collapse_blocks(Session& session, std::vector<std::uint32_t> blocks);

}
}
