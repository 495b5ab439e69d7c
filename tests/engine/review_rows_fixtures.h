#pragma once

// Whole table rows as tracked changes: accepting and rejecting inserted and deleted rows for all
// and at the selection, the rows the table commands mark while tracking, and the rows the
// reviewing pane lists.
//
// What those tests share, for the files that hold them by subject.

#include "command_cases.h"
#include "flat_package.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/edit/table_edit.h"
#include "doc/story.h"
#include "docx/package/flat_opc.h"
#include "engine/cmd/table/table_access.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace review_rows_fixtures {

using Rows = std::vector<std::string>;
inline constexpr std::uint32_t kInsert = 0;
inline constexpr std::uint32_t kDelete = 1;

// One cell per row, holding the row's text.
doc::Table one_column(const Rows& texts);

// Revisions 0 insert, 1 delete, 2 format, all by "A".
void add_revisions(doc::Document& document);

// "before", the table as block 1, "after", with the revisions above.
std::function<void(doc::Document&)> with_rows(Rows texts, std::function<void(doc::Table&)> mark);

doc::Pos cell_pos(std::uint32_t row, std::uint64_t off = 0);

inline const doc::Table* table_of(const Session& session)
{
    return doc::table_at(session.document, doc::StoryRef::body(), {1});
}

Rows rows_of(const Session& session);
bool marked(const doc::Table& table, std::size_t row);
json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object());

// A table "keep", "new" (inserted), "old" (deleted), "last".
void marked_rows(doc::Table& table);

}
}
