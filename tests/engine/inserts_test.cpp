/*
 * Runs the insert commands for page breaks, blank pages, horizontal lines, drop caps and symbols,
 * mostly as tables of `CommandCase` handed to `run_command_case`. A case gives the text, the
 * selection, the command and the paragraphs expected afterwards, with an optional check of the
 * formatting. Offsets are UTF-8 bytes within a block, so an Arabic letter counts as two and an
 * arrow as three. Several cases set `typing_props`, the formatting waiting for the next typed
 * text, because an insert may use it up or must hand it on.
 */
#include "engine/cmd/insert/inserts.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

// `count` is the number of pieces, not of bytes: 64 times "ب" gives 128 bytes.
std::string repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Gives the first paragraph a border that `insert.horizontalLine` has to drop. The second
// paragraph stays without borders, so the case covers both starting points.
void top_border(doc::Document& d)
{
    doc::Borders borders;
    borders.top = doc::Border{doc::BorderStyle::Double, 3, doc::Rgb{1, 2, 3}, 4};
    doc::make_block_mut(d.body[0]).paragraph()->edit().props().borders = borders;
}

TEST(Inserts, PageCommands)
{
    // A selection reads block, offset, block, offset. In the first case bytes 1 to 3 of "abcdef"
    // go and the one-byte `\f` takes their place, which puts the caret at 2. In the Arabic case
    // offset 4 lies after two letters, and the break moves the caret to 5. A blank page is a
    // break, a new paragraph and another break, with the caret left before the second one.
    const CommandCase cases[] = {
        {.name = "a page break replaces the selection", .text = "abcdef", .selection = {0, 1, 0, 3},
         .id = "insert.pageBreak", .paragraphs = {"a\fdef"}, .after = caret_at(0, 2)},
        {.name = "a page break in Arabic text", .text = "سلام", .selection = caret_at(0, 4), .id = "insert.pageBreak",
         .paragraphs = {"سل\fام"}, .after = caret_at(0, 5)},
        {.name = "a blank page splits the paragraph between two breaks", .text = "abcdef", .selection = caret_at(0, 3),
         .id = "insert.blankPage", .paragraphs = {"abc\f", "\fdef"}, .after = caret_at(1, 0)},
        {.name = "a blank page at the end", .text = "أول\nثان", .selection = caret_at(1, 6), .id = "insert.blankPage",
         .paragraphs = {"أول", "ثان\f", "\f"}, .after = caret_at(2, 0)},
        {.name = "the second break takes no typing formatting", .text = "ab", .selection = caret_at(0, 1),
         .id = "insert.blankPage", .paragraphs = {"a\f", "\fb"}, .after = caret_at(1, 0),
         .check = [](const Session& s) {
             // Offset 1 of "a\f" is the first break, which takes the waiting bold. The second
             // break, at offset 0 of the next paragraph, has plain properties.
             EXPECT_EQ(run_props_holding(testing::body_paragraph(s, 0), 1).bold, true);
             EXPECT_EQ(run_props_holding(testing::body_paragraph(s, 1), 0), doc::CharProps{});
         },
         .prepare_session = [](Session& s) {
             doc::CharProps bold;
             bold.bold = true;
             s.typing_props = bold;
         }},
        {.name = "a horizontal line drops the other borders", .text = "خط\nline", .prepare = top_border,
         .selection = {0, 0, 1, 1}, .id = "insert.horizontalLine", .paragraphs = {"خط", "line"},
         .check = [](const Session& s) {
             // The selection ends inside the second paragraph, yet both paragraphs get the line,
             // since borders belong to whole paragraphs.
             for (std::uint32_t block : {0U, 1U}) {
                 const auto& borders = testing::body_para_props(s, block).borders;
                 ASSERT_TRUE(borders);
                 // Comparing the whole set of borders, not just the bottom one, is what catches a
                 // top border left over from `top_border`.
                 doc::Borders expected;
                 expected.bottom = doc::Border{doc::BorderStyle::Single, 1.5F, std::nullopt, 0};
                 EXPECT_EQ(*borders, expected);
             }
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Inserts, DropCapLines)
{
    struct Case {
        json::Value params;
        std::uint8_t lines;
    };
    // Fractions are cut off and the top is 10: 2.9 gives 2, 0.5 gives 0, and both 12 and 1e300
    // give 10. Zero is a value of its own, whereas a negative number, a string, a missing field or
    // parameters that aren't an object fall back to 3.
    const Case cases[] = {
        {json::Value::object({{"lines", 12}}), 10},   {json::Value::object({{"lines", 2.9}}), 2},
        {json::Value::object({{"lines", 0.5}}), 0},   {json::Value::object({{"lines", -1}}), 3},
        {json::Value::object({{"lines", -1.5}}), 3},  {json::Value::object({{"lines", "2"}}), 3},
        {json::Value::object(), 3},                   {json::Value::object({{"lines", 0}}), 0},
        {json::Value::object({{"lines", 1e300}}), 10}, {json::Value("lines"), 3},
    };
    for (const auto& c : cases) {
        // The selection touches two paragraphs and both must get the drop cap. Their text stays as
        // it is, because the drop cap is a paragraph property.
        const CommandCase command{.name = c.params.to_compact(), .text = "قصة\nstory", .selection = {0, 0, 1, 2},
                                  .id = "insert.dropCap", .params = c.params, .paragraphs = {"قصة", "story"},
                                  .check = [&c](const Session& s) {
                                      EXPECT_EQ(testing::body_para_props(s, 0).dropCap, c.lines);
                                      EXPECT_EQ(testing::body_para_props(s, 1).dropCap, c.lines);
                                  }};
        testing::run_command_case(command);
    }
}

doc::CharProps italic()
{
    doc::CharProps props;
    props.italic = true;
    return props;
}

TEST(Inserts, Symbols)
{
    // The longest symbol allowed. At 128 bytes it would fail if the limit of 64 counted bytes
    // instead of characters.
    const std::string letters = repeat("ب", 64);
    // The caret lands after the symbol, counted in bytes: "→" takes three, so it moves from 1 to
    // 4, and "Ω" takes two, so it moves from 1 to 3. The font name is trimmed, which turns "
    // Symbol " into "Symbol" and a name of blanks into no font.
    const CommandCase cases[] = {
        {.name = "an arrow in the current formatting", .text = "ab", .selection = caret_at(0, 1), .id = "insert.symbol",
         .params = json::Value::object({{"char", "→"}}), .paragraphs = {"a→b"}, .after = caret_at(0, 4),
         .check = [](const Session& s) { EXPECT_FALSE(run_props_holding(testing::body_paragraph(s, 0), 1).font); }},
        {.name = "64 Arabic letters are 128 bytes and pass", .text = "", .id = "insert.symbol",
         .params = json::Value::object({{"char", letters}}), .paragraphs = {letters}, .after = caret_at(0, 128)},
        {.name = "a font of blanks is no font", .text = "نص", .selection = {0, 0, 0, 2}, .id = "insert.symbol",
         .params = json::Value::object({{"char", "a"}, {"font", "   "}}), .paragraphs = {"aص"}, .after = caret_at(0, 1),
         .check = [](const Session& s) { EXPECT_FALSE(run_props_holding(testing::body_paragraph(s, 0), 0).font); }},
        {.name = "the symbol's font holds for it alone", .text = "x", .selection = caret_at(0, 1), .id = "insert.symbol",
         .params = json::Value::object({{"char", "Ω"}, {"font", " Symbol "}}), .paragraphs = {"xΩ"},
         .after = caret_at(0, 3),
         .check = [](const Session& s) {
             // The symbol's font is added to the waiting italic rather than replacing it.
             // Afterwards `typing_props` is the same italic as before, without the font, ready for
             // the next text.
             const auto& omega = run_props_holding(testing::body_paragraph(s, 0), 1);
             EXPECT_EQ(omega.font, "Symbol");
             EXPECT_EQ(omega.italic, true);
             EXPECT_EQ(s.typing_props, italic());
         },
         .prepare_session = [](Session& s) { s.typing_props = italic(); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

// Follows the font across two commands: the symbol gets Wingdings, and the letter typed straight
// after it must not pick that up.
TEST(Inserts, TextTypedAfterASymbolKeepsTheFormattingBeforeIt)
{
    auto session = session_new(doc::document_from_plain_text("x"));
    session.selection = selection_caret(doc::body_pos(0, 1));
    ASSERT_TRUE(execute(session, "insert.symbol", json::Value::object({{"char", "✓"}, {"font", "Wingdings"}})));
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object({{"text", "y"}})));
    const auto& paragraph = testing::body_paragraph(session, 0);
    EXPECT_EQ(paragraph.text(), "x✓y");
    // "✓" takes bytes 1 to 4 of the paragraph, so offset 1 finds the symbol and offset 4 the typed
    // "y".
    EXPECT_EQ(run_props_holding(paragraph, 1).font, "Wingdings");
    EXPECT_FALSE(run_props_holding(paragraph, 4).font);
}

TEST(Inserts, RefusalsChangeNothing)
{
    struct Case {
        json::Value params;
        std::string message;
    };
    // A number for `char` is refused like a missing one, and an empty string like one that is too
    // long. 65 letters are one more than the limit that the symbol cases above still pass.
    const Case cases[] = {
        {json::Value::object({{"char", 937}}), "bad parameters: `char` (string) is required"},
        {json::Value::object(), "bad parameters: `char` (string) is required"},
        {json::Value::object({{"char", ""}}), "bad parameters: char: 1–64 characters"},
        {json::Value::object({{"char", repeat("ب", 65)}}), "bad parameters: char: 1–64 characters"},
        {json::Value::object({{"char", "a"}, {"font", repeat("f", 257)}}), "bad parameters: font: a family name"},
    };
    for (const auto& c : cases) {
        auto session = session_new(doc::document_from_plain_text("نص"));
        // Waiting formatting is set first so that a refusal which used it up or cleared it would
        // be noticed.
        session.typing_props = italic();
        testing::expect_refused(session, "insert.symbol", c.params, c.message);
        EXPECT_EQ(session.typing_props, italic());
    }
}

}
}
