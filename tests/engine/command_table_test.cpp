#include "engine/command_table.h"

#include "engine/cmd/edit/caret.h"
#include "engine/cmd/edit/edit.h"
#include "engine/cmd/edit/ocr_text.h"
#include "engine/cmd/file/file.h"
#include "engine/cmd/text/format_char.h"
#include "engine/cmd/file/options_params.h"
#include "engine/cmd/text/text_commands.h"

#include "test_paths.h"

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
            // Changing case rewrites text, not formatting; a character style is judged by its name.
            const auto expected = spec.id == "format.changeCase"  ? ProtectionClass::Content
                                  : spec.id == "format.charStyle" ? ProtectionClass::StyleFromParams
                                                                  : ProtectionClass::Formatting;
            EXPECT_EQ(traits.protection, expected);
        }
        EXPECT_EQ(traits.typing, spec.id == "text.insert" || spec.id == "equation.type");
        // The drawing-object commands route the connectors glued to what they change.
        EXPECT_EQ(traits.carries_connectors, spec.id.starts_with("arrange.") || spec.id.starts_with("shape.") ||
                                                 spec.id.starts_with("picture.") || spec.id.starts_with("draw.") ||
                                                 spec.id == "insert.shape");
        EXPECT_EQ(traits.sets_caret, spec.id == "caret.set" || spec.id == "select.collapse");
        EXPECT_EQ(traits.grows_column_block, caret && spec.id != "caret.set");
        EXPECT_EQ(traits.formats_column_rows,
                  spec.id == "format.clear" || spec.id == "format.resetChar" || spec.id == "format.changeCase");
        if (spec.changes_document) {
            // Cutting and deleting remove a column block's rows and formatting covers its stretch;
            // typing and pasting (not pasting formatting) go in once in place of the rows. Every
            // other change collapses the block first.
            const bool deletes = spec.id == "edit.cut" || spec.id == "text.delete" || spec.id == "text.backspace" ||
                                 spec.id == "text.deleteWordBack" || spec.id == "text.deleteWordForward";
            const auto expected =
                deletes || spec.id.starts_with("format.") || spec.id.starts_with("para.") ? ColumnBlockUse::OwnWork
                : spec.id.starts_with("text.") || (spec.id.starts_with("edit.paste") && spec.id != "edit.pasteFormat")
                    ? ColumnBlockUse::ReplacesRows
                    : ColumnBlockUse::CollapsesFirst;
            EXPECT_EQ(traits.column_block, expected);
        }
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
        // The equation gallery's template ids ("frac.stacked") and the equation structure actions
        // ("frac.bar") have the form of command ids.
        if (entry.path().filename() == "gallery_data.cpp" || entry.path().filename() == "structure_actions.cpp")
            continue;
        // The feature catalogue's description templates name the interface's own commands.
        if (entry.path().filename() == "feature_catalog.cpp")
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
                // The hidden insertion commands join a session's table on first use.
                const bool hidden = literal == ocr_text_spec().id || literal == translate_text_spec().id;
                if (!command_spec_by_id(table, literal) && !hidden)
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
