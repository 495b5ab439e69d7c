#pragma once

// What the lists tests share, for the files that hold them by subject.

#include "engine/cmd/para/para_lists.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/edit/builders.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/cmd/para/lists.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace lists_fixtures {

using Kind = doc::ListKind::Tag;

inline const doc::ParaProps& para(const Session& session, std::uint32_t block)
{
    return testing::body_para_props(session, block);
}

// The edit ends with the call, so the properties it hands out never outlive it.
void edit_props(doc::Document& d, std::uint32_t block, const std::function<void(doc::ParaProps&)>& edit);

// A new list of the kind, with the blocks in it at the given levels.
std::function<void(doc::Document&)> in_list(Kind kind, std::vector<std::pair<std::uint32_t, std::uint8_t>> blocks);

// The label each body paragraph shows, "" outside a list.
std::vector<std::string> labels(const Session& session);

// The first level of the list of body block `block`.
const doc::Level& first_level(const Session& s, std::uint32_t block);

}
}
