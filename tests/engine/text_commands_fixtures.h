#pragma once

// What the text commands tests share, for the files that hold them by subject.

#include "engine/cmd/text/text_commands.h"
#include "engine/cmd/text/code_pages.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/edit/builders.h"
#include "doc/construct.h"
#include "doc/lists/list_label.h"
#include "doc/story.h"
#include "doc/edit/table_edit.h"
#include "engine/executor.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/utypes.h>

namespace calvera::engine {
namespace text_commands_fixtures {

using testing::caret_at;
using testing::CommandCase;
void number_block(doc::Document& document, std::uint32_t block, doc::NumRef ref, std::string_view style = {});

// A numbered list of the default kind under list id 1.
void add_list(doc::Document& document);

// Body: "before", a 2 x 2 table with texts a b / c d, "after".
void put_table(doc::Document& document);

doc::Pos cell_pos(std::uint32_t row, std::uint32_t cell, std::uint64_t off);

}
}
