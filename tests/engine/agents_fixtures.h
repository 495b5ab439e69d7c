/*
 * Declares helpers that go from text to a paragraph, cell or row, from a list of blocks to a
 * session, and from a command id with JSON text to its answer.
 */
#pragma once

// What the agents tests share, for the files that hold them by subject.

#include "engine/cmd/file/agents.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "json/value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace agents_fixtures {

json::Value params(std::string_view text);
// Expects the command to succeed; a test of a failing command calls execute() itself.
json::Value run(Session& session, std::string_view id, std::string_view text = "{}");
doc::SharedBlock paragraph_block(std::string_view text, const doc::CharProps& props = {});
doc::CharProps bold();
doc::Cell cell_of(std::string_view text, std::uint32_t span = 1);
doc::Row row_of(std::vector<doc::Cell> cells);
Session session_of(doc::BlockList body);

}
}
