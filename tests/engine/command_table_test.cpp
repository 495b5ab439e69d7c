#include "engine/command_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

Result<json::Value> nothing(Session&, const json::Value&) { return json::Value(); }

std::size_t position_of(const CommandTable& table, std::string_view id)
{
    for (std::size_t i = 0; i < table.specs.size(); ++i) {
        if (table.specs[i].id == id)
            return i;
    }
    ADD_FAILURE() << "no command " << id;
    return table.specs.size();
}

// The order a user sees in the command list: the text commands, caret and selection, edit,
// character formatting, file and agent commands, then the options; each area keeps its own
// order, and a command sits with its area's list, not with its id's prefix ("text.overtype" comes
// with the options, last).
TEST(CommandTable, ListsJoinInTheirFixedOrder)
{
    const auto table = command_table_new();
    ASSERT_GE(table.specs.size(), 4U);
    EXPECT_EQ(table.specs[0].id, "text.insert");
    EXPECT_EQ(table.specs[1].id, "text.newParagraph");
    EXPECT_EQ(table.specs[2].id, "caret.left");
    EXPECT_EQ(table.specs[table.specs.size() - 2].id, "file.options");
    EXPECT_EQ(table.specs.back().id, "text.overtype");

    const std::string_view anchors[] = {"text.newParagraph", "caret.left",   "caret.up",      "edit.undo",
                                        "edit.redo",         "format.bold",  "file.rename",   "file.privacy",
                                        "document.text",     "document.setText", "file.options"};
    for (std::size_t i = 1; i < std::size(anchors); ++i) {
        SCOPED_TRACE(std::string(anchors[i]));
        EXPECT_LT(position_of(table, anchors[i - 1]), position_of(table, anchors[i]));
    }

    const auto undo = position_of(table, "edit.undo");
    const std::string_view edit_order[] = {"edit.undo", "edit.undoTo", "edit.undoHistory", "edit.redo", "format.bold"};
    for (std::size_t i = 0; i < std::size(edit_order); ++i)
        EXPECT_EQ(position_of(table, edit_order[i]), undo + i) << edit_order[i];

    const auto bold = position_of(table, "format.bold");
    const std::pair<std::size_t, std::string_view> format_places[] = {
        {1, "format.italic"}, {6, "format.border"}, {22, "format.shrinkFont1"}};
    for (const auto& [offset, id] : format_places)
        EXPECT_EQ(position_of(table, id), bold + offset) << id;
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

// The rules the areas share, which each command now states as its traits: a command that joins
// an area and forgets them would behave unlike its neighbours.
TEST(CommandTable, TraitsFollowTheAreaRules)
{
    const auto table = command_table_new();
    for (const auto& spec : table.specs) {
        SCOPED_TRACE(std::string(spec.id));
        const auto& traits = spec.traits;
        const bool caret = spec.id.starts_with("caret.");
        const bool select = spec.id.starts_with("select.");
        if (caret || select) {
            EXPECT_EQ(traits.macro, MacroRule::Always);
            EXPECT_TRUE(traits.ends_equation_edit);
        }
        EXPECT_EQ(traits.closes_typing, caret);
        if (spec.id.starts_with("text.") || spec.id.starts_with("edit.paste")) {
            EXPECT_TRUE(traits.ends_equation_edit);
        }
        if (spec.id.starts_with("file.")) {
            EXPECT_EQ(traits.protection, ProtectionClass::Exempt);
        }
        if (spec.id.starts_with("format.") && spec.changes_document) {
            EXPECT_EQ(traits.protection, ProtectionClass::Formatting);
        }
        EXPECT_EQ(traits.typing, spec.id == "text.insert");
        EXPECT_EQ(traits.sets_caret, spec.id == "caret.set");
    }
    for (std::string_view id : {"edit.undo", "edit.redo"}) {
        SCOPED_TRACE(std::string(id));
        const auto* spec = command_spec_by_id(table, id);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->traits.macro, MacroRule::Never);
        EXPECT_FALSE(spec->traits.repeatable);
        EXPECT_EQ(spec->traits.pending_move, PendingMoveRule::Clears);
        EXPECT_EQ(spec->traits.protection, ProtectionClass::Exempt);
    }
}

// The text of a source file with comments and raw string literals (the parameter sketches)
// blanked out, so that only code and ordinary string literals remain.
std::string code_only(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (text.compare(i, 2, "/*") == 0) {
            const auto end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text.compare(i, 3, "R\"(") == 0) {
            const auto end = text.find(")\"", i + 3);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            const std::size_t start = i++;
            while (i < text.size() && text[i] != quote && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            ++i;
            out.append(text, start, std::min(i, text.size()) - start);
        } else {
            out += text[i++];
        }
    }
    return out;
}

// "area.camelCaseWord": lower-case letters, a dot, then a lower-case letter and letters or digits.
bool looks_like_command_id(std::string_view text)
{
    const auto dot = text.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 >= text.size())
        return false;
    for (std::size_t i = 0; i < dot; ++i) {
        if (text[i] < 'a' || text[i] > 'z')
            return false;
    }
    if (text[dot + 1] < 'a' || text[dot + 1] > 'z')
        return false;
    for (std::size_t i = dot + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Behaviour hangs on traits, not on ids: a command id written in engine code must at least name a
// command that exists, or the code it guards is dead or keyed on a name.
TEST(CommandTable, IdLiteralsInEngineCodeAreCommands)
{
    const std::filesystem::path root = std::filesystem::path(CALVERA_SOURCE_DIR) / "src" / "engine";
    ASSERT_TRUE(std::filesystem::is_directory(root));
    const auto table = command_table_new();
    std::vector<std::string> unknown;
    std::size_t literals = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string code = code_only(buffer.str());
        for (std::size_t at = code.find('"'); at != std::string::npos;) {
            const auto end = code.find('"', at + 1);
            if (end == std::string::npos)
                break;
            const std::string_view literal = std::string_view(code).substr(at + 1, end - at - 1);
            if (looks_like_command_id(literal)) {
                ++literals;
                if (!command_spec_by_id(table, literal))
                    unknown.push_back(entry.path().filename().string() + ": " + std::string(literal));
            }
            at = code.find('"', end + 1);
        }
    }
    EXPECT_GT(literals, 0U);
    EXPECT_EQ(unknown, std::vector<std::string>{});
}

}
}
