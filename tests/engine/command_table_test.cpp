#include "engine/command_table.h"

#include "engine/cmd/caret.h"
#include "engine/cmd/edit.h"
#include "engine/cmd/file.h"
#include "engine/cmd/format_char.h"
#include "engine/cmd/options.h"
#include "engine/cmd/text_input.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace calvera::engine {
namespace {

Result<json::Value> nothing(Session&, const json::Value&) { return json::Value(); }

TEST(CommandTable, ListsJoinInTheirFixedOrder)
{
    // The areas present so far, in the order the full table has them; the text commands come
    // first, so "text.insert" sits at position 0.
    const auto table = command_table_new();
    std::vector<std::string_view> expected;
    for (auto list : {text_commands(), caret_commands(), edit_commands(), format_commands(), file_commands(),
                      options_commands()}) {
        for (const auto& spec : list)
            expected.push_back(spec.id);
    }
    std::vector<std::string_view> actual;
    for (const auto& spec : table.specs)
        actual.push_back(spec.id);
    EXPECT_EQ(actual, expected);
    ASSERT_FALSE(table.specs.empty());
    EXPECT_EQ(table.specs.front().id, "text.insert");

    const std::vector<std::string_view> edit_order = {"edit.undo", "edit.undoTo", "edit.undoHistory", "edit.redo"};
    std::vector<std::string_view> edit_ids;
    for (const auto& spec : edit_commands())
        edit_ids.push_back(spec.id);
    EXPECT_EQ(edit_ids, edit_order);
    EXPECT_EQ(format_commands()[0].id, "format.bold");
    EXPECT_EQ(format_commands()[6].id, "format.border");
    EXPECT_EQ(format_commands()[22].id, "format.shrinkFont1");
}

TEST(CommandTable, EveryIdIsUniqueAndFoundAtItsPosition)
{
    const auto table = command_table_new();
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < table.specs.size(); ++i) {
        SCOPED_TRACE(std::string(table.specs[i].id));
        EXPECT_TRUE(seen.insert(table.specs[i].id).second);
        EXPECT_EQ(command_spec_by_id(table, table.specs[i].id), &table.specs[i]);
        EXPECT_NE(table.specs[i].handler, nullptr);
        EXPECT_NE(table.specs[i].availability, nullptr);
        EXPECT_FALSE(table.specs[i].label.empty());
    }
}

TEST(CommandTable, UnknownIdsFindNothing)
{
    const auto table = command_table_new();
    for (std::string_view id : {"", "Format.Bold", "format.bold ", "no.such"}) {
        SCOPED_TRACE(std::string(id));
        EXPECT_EQ(command_spec_by_id(table, id), nullptr);
    }
    EXPECT_EQ(command_spec_by_id(CommandTable{}, "format.bold"), nullptr);
}

TEST(CommandTable, LaterDuplicateWins)
{
    const auto table = build_command_index({
        CommandSpec{"a.b", "First", "", "", "{}", always_available, nothing, false},
        CommandSpec{"a.b", "Second", "", "", "{}", always_available, nothing, false},
    });
    ASSERT_NE(command_spec_by_id(table, "a.b"), nullptr);
    EXPECT_EQ(command_spec_by_id(table, "a.b")->label, "Second");
    EXPECT_EQ(table.specs.size(), 2U);
}

TEST(CommandTable, SeededHashDependsOnSeed)
{
    EXPECT_NE(SeededHash{1}("format.bold"), SeededHash{2}("format.bold"));
    EXPECT_EQ(SeededHash{1}("format.bold"), SeededHash{1}("format.bold"));
}

}
}
