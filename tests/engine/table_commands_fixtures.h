#pragma once

// The table commands by id with JSON parameters: structure, formatting, sizes, sort, conversion,
// formulas, insertion and table styles, each checked against the document, the selection and undo.
//
// What those tests share, for the files that hold them by subject.

#include "command_cases.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "doc/edit/table_edit.h"
#include "engine/cmd/table/table.h"
#include "engine/cmd/table/table_access.h"
#include "engine/cmd/table/table_formula.h"
#include "engine/cmd/table/table_styles.h"
#include "engine/command_table.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::engine {
namespace table_commands_fixtures {

using testing::CommandCase;
using testing::run_command_case;
using Texts = std::vector<std::vector<std::string>>;
doc::Table make_table(const Texts& texts, float width = 400);

// "before", the table as block 1, "after".
std::function<void(doc::Document&)> with_table(Texts texts, std::function<void(doc::Table&)> shape = {});

doc::Pos cell_pos(std::uint32_t row, std::uint32_t cell, std::uint64_t off = 0, std::uint32_t para = 0);
Selection in_cell(std::uint32_t row, std::uint32_t cell);
Selection cells(std::uint32_t r1, std::uint32_t c1, std::uint32_t r2, std::uint32_t c2);

inline const doc::Table& table_in(const Session& session, doc::BlockPath path = {1})
{
    const auto* table = doc::table_at(session.document, doc::StoryRef::body(), path);
    EXPECT_NE(table, nullptr);
    static const doc::Table kNone;
    return table ? *table : kNone;
}

Texts texts_of(const doc::Table& table);
inline const std::vector<std::string> kAround = {"before", "", "after"};

CommandCase table_case(std::string name, Texts texts, Selection selection, std::string id, json::Value params,
                       std::function<void(const Session&)> check, std::function<void(doc::Table&)> shape = {});

json::Value obj(std::initializer_list<std::pair<std::string_view, json::Value>> members);
Session table_session(Texts texts, Selection selection, std::function<void(doc::Table&)> shape = {});
// A table style with the given id and name, based on `based` when given.
doc::Style table_style(std::string id, std::string name, std::optional<std::string> based = std::nullopt);

}
}
