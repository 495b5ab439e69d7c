#include "engine/command_table.h"

#include "engine/cmd/caret.h"
#include "engine/cmd/edit.h"
#include "engine/cmd/file.h"
#include "engine/cmd/format_char.h"
#include "engine/cmd/options.h"
#include "engine/cmd/text_input.h"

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

// The commands present so far, each with its place in the full built-in table of 664 entries and
// its label. The table keeps the full table's order with the missing areas left out.
struct TableRow {
    std::size_t full_position;
    std::string_view id;
    std::string_view label;
};
constexpr TableRow kPresentRows[] = {
        {0, "text.insert", "Type Text"},
        {1, "text.newParagraph", "New Paragraph"},
        {21, "caret.left", "Left"},
        {22, "caret.right", "Right"},
        {23, "caret.up", "Up"},
        {24, "caret.down", "Down"},
        {25, "caret.wordLeft", "Word Left"},
        {26, "caret.wordRight", "Word Right"},
        {27, "caret.home", "Line Start"},
        {28, "caret.end", "Line End"},
        {29, "caret.paraUp", "Paragraph Up"},
        {30, "caret.paraDown", "Paragraph Down"},
        {31, "caret.docStart", "Document Start"},
        {32, "caret.docEnd", "Document End"},
        {33, "caret.pageUp", "Page Up"},
        {34, "caret.pageDown", "Page Down"},
        {35, "caret.set", "Set Caret"},
        {43, "select.text", "Select Text"},
        {46, "edit.undo", "Undo"},
        {47, "edit.undoTo", "Undo Actions"},
        {48, "edit.undoHistory", "Undo History"},
        {49, "edit.redo", "Redo"},
        {74, "format.bold", "Bold"},
        {75, "format.italic", "Italic"},
        {76, "format.underline", "Underline"},
        {77, "format.doubleUnderline", "Double Underline"},
        {78, "format.wordUnderline", "Underline Words Only"},
        {79, "format.strikethrough", "Strikethrough"},
        {80, "format.border", "Character Border"},
        {81, "format.doubleStrikethrough", "Double Strikethrough"},
        {82, "format.subscript", "Subscript"},
        {83, "format.superscript", "Superscript"},
        {84, "format.allCaps", "All Caps"},
        {85, "format.smallCaps", "Small Caps"},
        {86, "format.hidden", "Hidden"},
        {87, "format.outline", "Outline"},
        {88, "format.shadow", "Shadow"},
        {89, "format.emboss", "Emboss"},
        {90, "format.engrave", "Engrave"},
        {91, "format.font", "Font"},
        {92, "format.size", "Font Size"},
        {93, "format.growFont", "Increase Font Size"},
        {94, "format.shrinkFont", "Decrease Font Size"},
        {95, "format.growFont1", "Grow Font 1 Point"},
        {96, "format.shrinkFont1", "Shrink Font 1 Point"},
        {178, "view.marks", "Show/Hide ¶"},
        {179, "view.printLayout", "Print Layout"},
        {180, "view.webLayout", "Web Layout"},
        {181, "view.draft", "Draft"},
        {182, "view.outline", "Outline"},
        {183, "view.readMode", "Read Mode"},
        {184, "view.readColumnWidth", "Reading Column Width"},
        {185, "view.readTextSize", "Reading Text Size"},
        {186, "view.readLineSpacing", "Reading Line Spacing"},
        {187, "view.hideWhiteSpace", "Hide White Space"},
        {188, "view.focus", "Focus"},
        {189, "view.ruler", "Ruler"},
        {190, "view.gridlines", "Gridlines"},
        {191, "table.viewGridlines", "View Gridlines"},
        {192, "view.navigationPane", "Navigation Pane"},
        {193, "view.zoom", "Zoom"},
        {194, "view.zoom100", "100%"},
        {195, "view.zoomIn", "Zoom In"},
        {196, "view.zoomOut", "Zoom Out"},
        {197, "view.onePage", "One Page"},
        {198, "view.multiplePages", "Multiple Pages"},
        {199, "view.pageWidth", "Page Width"},
        {200, "view.darkMode", "Switch Modes"},
        {201, "view.stylesPane", "Styles Pane"},
        {202, "view.commentsPane", "Comments Pane"},
        {203, "view.accessibilityPane", "Accessibility Pane"},
        {204, "view.altTextPane", "Alt Text Pane"},
        {205, "view.newWindow", "New Window"},
        {206, "view.split", "Split"},
        {207, "view.fullScreen", "Full Screen"},
        {208, "view.state", "View State"},
        {209, "view.numeral", "Numerals"},
        {406, "view.plainView", "Plain View"},
        {407, "view.plainColumn", "Column Width"},
        {408, "file.rename", "Rename Document"},
        {409, "file.new", "New"},
        {410, "file.open", "Open"},
        {411, "file.save", "Save"},
        {412, "file.saveAs", "Save As"},
        {414, "file.encrypt", "Encrypt with Password"},
        {415, "file.exportPdf", "Export PDF"},
        {416, "file.exportPng", "Export Page as PNG"},
        {417, "file.printMarkup", "Print Markup"},
        {418, "file.printPdf", "Print to PDF"},
        {419, "file.print", "Print"},
        {420, "file.close", "Close"},
        {421, "file.properties", "Properties"},
        {422, "file.info", "Info"},
        {423, "file.setAuthor", "User Name"},
        {424, "file.privacyOptions", "Privacy Options"},
        {425, "file.privacy", "Privacy Settings"},
        {426, "document.inspect", "Inspect Document"},
        {427, "document.text", "Document Text"},
        {428, "document.paragraph", "Paragraph Details"},
        {429, "document.selection", "Selection"},
        {430, "document.layout", "Layout Summary"},
        {431, "document.setText", "Replace Document Text"},
        {432, "file.options", "Options"},
        {433, "text.overtype", "Overtype"},
};

TEST(CommandTable, KeepsTheOrderAndLabelsOfTheFullTable)
{
    const auto table = command_table_new();
    ASSERT_EQ(table.specs.size(), std::size(kPresentRows));
    for (std::size_t i = 0; i < table.specs.size(); ++i) {
        SCOPED_TRACE(std::string(kPresentRows[i].id));
        EXPECT_EQ(table.specs[i].id, kPresentRows[i].id);
        EXPECT_EQ(table.specs[i].label, kPresentRows[i].label);
        if (i > 0) {
            EXPECT_LT(kPresentRows[i - 1].full_position, kPresentRows[i].full_position);
        }
    }
    EXPECT_EQ(table.specs.front().id, "text.insert");
    EXPECT_EQ(kPresentRows[0].full_position, 0U);
    // The flags the table gives, shown on a few rows of each area.
    for (const auto& [id, changes] : {std::pair<std::string_view, bool>{"text.insert", true},
                                      {"text.newParagraph", true},
                                      {"caret.set", false},
                                      {"edit.undo", false},
                                      {"format.bold", true},
                                      {"file.new", false},
                                      {"file.properties", true},
                                      {"document.setText", true},
                                      {"file.options", false}}) {
        SCOPED_TRACE(std::string(id));
        const auto* spec = command_spec_by_id(table, id);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(spec->changes_document, changes);
    }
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
