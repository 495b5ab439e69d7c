#pragma once

// What the format values tests share, for the files that hold them by subject.

#include "engine/cmd/text/format_values.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace format_values_fixtures {

using testing::caret_at;
using testing::CommandCase;

inline const doc::CharProps& props_at(const Session& session, std::uint32_t block, std::uint64_t off)
{
    return doc::char_props_at(testing::body_paragraph(session, block), off);
}

}
}
