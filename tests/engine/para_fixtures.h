/*
 * Gives the paragraph command tests a short way to read a body paragraph's direct properties, and
 * to build the step that edits them before a command runs.
 */
#pragma once

// What the para tests share, for the files that hold them by subject.

#include "engine/cmd/para/para.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/edit/builders.h"
#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace para_fixtures {

using testing::CommandCase;

inline const doc::ParaProps& para(const Session& session, std::uint32_t block)
{
    return testing::body_para_props(session, block);
}

// The returned callable keeps copies of both arguments. `edit` is a plain function pointer, so a
// lambda passed here can't capture anything.
inline auto set_para(std::uint32_t block, void (*edit)(doc::ParaProps&))
{
    return [block, edit](doc::Document& document) {
        edit(doc::make_block_mut(document.body[block]).paragraph()->edit().props());
    };
}

}
}
