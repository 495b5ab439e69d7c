/*
 * Runs the engine's text commands for special characters, Tab and Shift+Tab, and checks the text,
 * selection and paragraph properties they leave. The first two tests describe their cases as
 * CommandCase values and pass them to testing::run_command_case. The table test drives sessions
 * itself through execute, because it has to place the caret inside a cell and then look at the
 * table's rows. Offsets are UTF-8 byte offsets, so an Arabic letter counts as two.
 */
#include "engine/cmd/text/text_commands.h"

#include "text_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace text_commands_fixtures;

// Valid only once put_table has run: it takes body block 1 to be the table and dereferences it
// unchecked. The block sits between the "before" and "after" paragraphs.
const doc::Table& body_table(const Session& session)
{
    return *session.document.body[1]->table();
}

TEST(TextCommands, BreaksAndFixedCharacters)
{
    struct Fixed {
        std::string id;
        std::string inserted;
    };
    const Fixed fixed[] = {
        {"text.lineBreak", "\n"},          {"text.pageBreak", "\f"},        {"text.columnBreak", "\x0E"},
        {"text.nbsp", "\u00A0"},           {"text.nbHyphen", "\u2011"},     {"text.optionalHyphen", "\u00AD"},
        {"text.emDash", "\u2014"},         {"text.copyright", "\u00A9"},    {"text.registered", "\u00AE"},
        {"text.trademark", "\u2122"},      {"text.ellipsis", "\u2026"},
    };
    // The second case for a character selects bytes 0 to 8, the four two-byte letters of the first
    // word. The space after the word isn't selected, so it must survive in front of the second
    // word.
    for (const auto& f : fixed) {
        // The caret belongs after the inserted bytes, not one place further on: a line break gives
        // 1 + 1 = 2, an em dash 1 + 3 = 4.
        const std::uint64_t after = 1 + f.inserted.size();
        testing::run_command_case({.name = f.id + " between two letters",
                                   .text = "ab",
                                   .selection = caret_at(0, 1),
                                   .id = f.id,
                                   .params = json::Value::object({{"text", "ignored"}}),
                                   .paragraphs = {"a" + f.inserted + "b"},
                                   .after = caret_at(0, after)});
        // Arabic: the selected word goes, the character takes its place.
        testing::run_command_case({.name = f.id + " over an Arabic word",
                                   .text = "سلام عليكم",
                                   .selection = {0, 0, 0, 8},
                                   .id = f.id,
                                   .paragraphs = {f.inserted + " عليكم"},
                                   .after = caret_at(0, f.inserted.size())});
    }
}

TEST(TextCommands, TabAndShiftTab)
{
    // In the Arabic replacement case bytes 2 to 6 are the second and third letters. The first
    // letter stays as bytes 0 to 2 and the tab takes one byte, hence the caret at 3.
    const CommandCase cases[] = {
        {.name = "tab inside a paragraph inserts a tab",
         .text = "ab",
         .selection = caret_at(0, 1),
         .id = "text.tab",
         .paragraphs = {"a\tb"},
         .after = caret_at(0, 2)},
        {.name = "tab replaces a selection within one paragraph",
         .text = "مرحبا",
         .selection = {0, 2, 0, 6},
         .id = "text.tab",
         .paragraphs = {"م\tبا"},
         .after = caret_at(0, 3)},
        {.name = "tab at the start of a list item demotes it",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 0}); },
         .id = "text.tab",
         .paragraphs = {"item"},
         .after = caret_at(0, 0),
         .check = [](const Session& s) {
             // The paragraph started at {1, 0}: the list stays the same and the level goes from 0
             // to 1.
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 1}));
         }},
        {.name = "tab in the middle of a list item inserts a tab",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 0}); },
         .selection = caret_at(0, 2),
         .id = "text.tab",
         .paragraphs = {"it\tem"},
         .check = [](const Session& s) {
             // The caret is at byte 2, not at the start, so the tab goes into the text and the
             // level must not move.
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 0}));
         }},
        {.name = "tab at level 8 stays at level 8",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 8}); },
         .id = "text.tab",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 8}));
         },
         .label = ""},
        {.name = "tab over paragraphs indents each to the next stop",
         .text = "one\nاثنان",
         .prepare = [](doc::Document& d) {
             // 40 isn't a multiple of 36, which tells "go to the next stop" (72) from "add 36"
             // (76).
             doc::make_block_mut(d.body[1]).paragraph()->edit().props().indentLeft = 40.0F;
         },
         .selection = {0, 1, 1, 2},
         .id = "text.tab",
         .paragraphs = {"one", "اثنان"},
         .after = testing::BodyRange{0, 1, 1, 2},
         .check = [](const Session& s) {
             // This paragraph was given no indent, so its next stop is the first one, 36.
             EXPECT_EQ(testing::body_paragraph(s, 0).props().indentLeft, std::optional(36.0F));
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentLeft, std::optional(72.0F));
             // The indent in character units must be an explicit zero, not merely unset.
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentLeftChars, std::optional(0.0F));
         }},
        {.name = "shift tab anywhere in a list item promotes it",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 2}); },
         .selection = caret_at(0, 3),
         .id = "text.backTab",
         .paragraphs = {"item"},
         .check = [](const Session& s) {
             // Unlike Tab, Shift+Tab changes the level from the middle of the text too: the caret
             // is at byte 3.
             EXPECT_EQ(testing::body_paragraph(s, 0).props().numbering, (doc::NumRef{1, 1}));
         }},
        {.name = "shift tab at level 0 stays at level 0",
         .text = "item",
         .prepare = [](doc::Document& d) { add_list(d), number_block(d, 0, {1, 0}); },
         .id = "text.backTab",
         .paragraphs = {"item"},
         .label = ""},
        {.name = "shift tab outdents to the previous stop, not below 0",
         .text = "one\ntwo",
         .prepare = [](doc::Document& d) {
             // 80 has to fall to 72, the stop just below it, and not to 80 - 36 = 44.
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().indentLeft = 80.0F;
             doc::make_block_mut(d.body[1]).paragraph()->edit().props().indentLeft = 10.0F;
         },
         .selection = {0, 0, 1, 1},
         .id = "text.backTab",
         .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(testing::body_paragraph(s, 0).props().indentLeft, std::optional(72.0F));
             // The previous stop for 10 is 0, so the indent ends there instead of going negative.
             EXPECT_EQ(testing::body_paragraph(s, 1).props().indentLeft, std::optional(0.0F));
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(TextCommands, TabMovesThroughTableCells)
{
    struct Case {
        std::string id;
        doc::Pos caret;
        Selection expected;
        std::size_t rows;
    };
    // Tab selects the whole content of the cell it enters, while Shift+Tab puts a bare caret at
    // the start of the cell. Movement runs along the row and then to the next one: from (0, 1) Tab
    // goes to (1, 0). In the first cell Shift+Tab has nowhere to go and the caret keeps its offset
    // 1.
    const Case cases[] = {
        {"text.tab", cell_pos(0, 0, 1), Selection{cell_pos(0, 1, 0), cell_pos(0, 1, 1)}, 2},
        {"text.tab", cell_pos(0, 1, 0), Selection{cell_pos(1, 0, 0), cell_pos(1, 0, 1)}, 2},
        // The last cell: a row copied from the last one, its first cell selected (empty).
        {"text.tab", cell_pos(1, 1, 1), Selection{cell_pos(2, 0, 0), cell_pos(2, 0, 0)}, 3},
        {"text.backTab", cell_pos(1, 0, 1), selection_caret(cell_pos(0, 1, 0)), 2},
        {"text.backTab", cell_pos(0, 1, 1), selection_caret(cell_pos(0, 0, 0)), 2},
        {"text.backTab", cell_pos(0, 0, 1), selection_caret(cell_pos(0, 0, 1)), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id + " from " + std::to_string(c.caret.path[1]) + "," + std::to_string(c.caret.path[2]));
        auto document = doc::document_from_plain_text("before\nafter");
        // The table goes in before the session is made, so it is part of the starting document and
        // not a step that undo could take back.
        put_table(document);
        auto session = session_new(std::move(document));
        session.selection = selection_caret(c.caret);
        ASSERT_TRUE(execute(session, c.id, json::Value::object()).has_value());
        EXPECT_EQ(session.selection, c.expected);
        EXPECT_EQ(body_table(session).rows.size(), c.rows);
        // Only the Tab from the last cell expects three rows. The new row has as many cells as the
        // one it was copied from, and a single undo must take it away again.
        if (c.rows == 3) {
            EXPECT_EQ(body_table(session).rows[2].cells.size(), 2U);
            ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
            EXPECT_EQ(body_table(session).rows.size(), 2U);
        }
    }
}

}
}
