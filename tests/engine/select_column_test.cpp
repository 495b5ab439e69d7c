/*
 * Checks column selection through the command interface: a rectangular block is set with
 * `select.column`, from two text positions or two page points, and its rows are read back from the
 * result and the session. A line table with fixed widths makes a left-to-right offset within a
 * line equal to x divided by 10, so expected rows can be worked out by hand. Later tests run
 * copying, deleting, typing, inserting, caret moves and format changes on the block and check the
 * text, the block and the mode. A session only borrows its line table, so the table has to stay
 * alive while it is used.
 */
#include "engine/cmd/edit/select.h"

#include "caret_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Raw JSON text lets a test pass parameters of the wrong type or shape, such as an array or half a
// point, which would be awkward to spell with `json::Value::object`.
json::Value params_of(std::string_view text) { return MUST(json::parse(text)); }

// Reads the rows out of a command result. A result with no `rows`, or with `rows` that is not an
// array, gives an empty vector, which differs from a block of one empty row, {""}.
std::vector<std::string> rows_of(const json::Value& result)
{
    std::vector<std::string> out;
    const json::Value* rows = result.get("rows");
    // The conditional guards both steps: `rows` may be null because the key is absent, and
    // `as_array` may give null because the value is of another type.
    if (const json::Array* list = rows ? rows->as_array() : nullptr) {
        for (const auto& row : *list)
            out.push_back(std::string(row.str()));
    }
    return out;
}

// Builds one corner of a drag. `page` counts from 0, and `x` and `y` are points on that page, so
// point(0, 21, line_y(0)) lies one point right of the stop at offset 2 in the first line.
json::Value point(std::size_t page, float x, float y)
{
    return json::Value::object({{"page", page}, {"x", x}, {"y", y}});
}

// The stand-in lays out ten stops to a line, 10 pt apart from x = 0 (right-to-left paragraphs from
// x = 540 leftwards), lines 20 pt apart from y = 72.
float line_y(std::size_t line) { return kTop + static_cast<float>(line) * kLineHeight + 1; }

// Runs one table of cases through both ways of giving corners. The edges of a block are x values,
// not offsets, so each laid out line is cut between the same two x values whatever paragraph it
// belongs to.
TEST(SelectColumn, BlocksFromPositionsAndFromPagePoints)
{
    // `params` holds either `anchor` and `focus` or `from` and `to`. `rows` is the expected text
    // from the top line to the bottom one, in that order even when the focus lies above the
    // anchor.
    struct Case {
        std::string name;
        std::vector<Para> paragraphs;
        json::Value params;
        std::vector<std::string> rows;
    };
    // U+0627 U+0628 … ten Arabic letters, two bytes each.
    const std::string arabic = "\xD8\xA7\xD8\xA8\xD8\xAA\xD8\xAB\xD8\xAC\xD8\xAD\xD8\xAE\xD8\xAF\xD8\xB0\xD8\xB1";
    // In the first case the anchor is at x 20. Focus offset 15 falls on the third paragraph's
    // second line, "uvwxyz", which begins at offset 10, so it is at x 50; columns 2 to 5 of the
    // four lines give "cde", "cd", "mno" and "wxy". In the drags x 21 and 49 go to the nearest
    // stops, 20 and 50. In the Arabic case x 530 and 500 are one and four stops left of 540, so
    // three letters are taken, which is substr(2, 6) at two bytes a letter.
    const Case cases[] = {
        {"lines of different lengths, a wrapped paragraph giving a row per line",
         {{"abcdefghij"}, {"abcd"}, {"klmnopqrstuvwxyz"}},
         json::Value::object({{"anchor", pos_value(body_pos(0, 2))}, {"focus", pos_value(body_pos(2, 15))}}),
         {"cde", "cd", "mno", "wxy"}},
        {"focus before anchor gives the same rows",
         {{"abcdefghij"}, {"abcd"}, {"klmnopqrstuvwxyz"}},
         json::Value::object({{"anchor", pos_value(body_pos(2, 15))}, {"focus", pos_value(body_pos(0, 2))}}),
         {"cde", "cd", "mno", "wxy"}},
        {"a line shorter than the block's left edge gives an empty row",
         {{"abcdefghij"}, {"ab"}, {"abcdefghij"}},
         json::Value::object({{"anchor", pos_value(body_pos(0, 4))}, {"focus", pos_value(body_pos(2, 7))}}),
         {"efg", "", "efg"}},
        {"equal x values give an empty row per line",
         {{"abcdefghij"}, {"abcdefghij"}},
         json::Value::object({{"anchor", pos_value(body_pos(0, 3))}, {"focus", pos_value(body_pos(1, 3))}}),
         {"", ""}},
        {"a drag over left-to-right lines",
         {{"abcdefghij"}, {"abcd"}, {"abcdefghij"}},
         json::Value::object({{"from", point(0, 21, line_y(0))}, {"to", point(0, 49, line_y(2))}}),
         {"cde", "cd", "cde"}},
        {"a drag from right to left over the same lines",
         {{"abcdefghij"}, {"abcd"}, {"abcdefghij"}},
         json::Value::object({{"from", point(0, 49, line_y(2))}, {"to", point(0, 21, line_y(0))}}),
         {"cde", "cd", "cde"}},
        {"right-to-left lines: offsets grow leftwards",
         {{arabic, true}, {arabic, true}},
         json::Value::object({{"from", point(0, 530, line_y(0))}, {"to", point(0, 500, line_y(1))}}),
         {arabic.substr(2, 6), arabic.substr(2, 6)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = document_of(c.paragraphs);
        LineTable table;
        // The table is filled from the document before the document is moved into the session. The
        // last two arguments are the stops to a line and the lines to a page; 40 lines keep these
        // cases on page 0.
        lay_out(table, document, doc::StoryRef{}, 10, 40);
        auto session = session_at(std::move(document), body_pos(0, 0));
        session.caret.geometry = &table;
        const json::Value result = run(session, "select.column", c.params);
        EXPECT_EQ(rows_of(result), c.rows);
        // Giving corners makes a block without turning column mode on, so a mode that was off is
        // still reported as off.
        EXPECT_EQ(*result.get("columnMode"), json::Value(false));
        EXPECT_EQ(*result.get("anchor"), pos_value(session.selection.anchor));
        EXPECT_EQ(*result.get("focus"), pos_value(session.selection.focus));
        // This has to be an ASSERT, because the next checks dereference the optional block.
        ASSERT_TRUE(session.cell_selection);
        // The block carries a copy of the selection it belongs to, and the two have to agree right
        // after the command. `range` stays unset for a block made of columns.
        EXPECT_EQ(session.cell_selection->made_for, session.selection);
        EXPECT_FALSE(session.cell_selection->range);
        // The selected text is the rows joined by single newlines, with empty rows kept: {"efg",
        // "", "efg"} becomes "efg\n\nefg". The lambda builds that from the expected rows, so the
        // cases need no second column for it.
        EXPECT_EQ(selected_text(session), [&] {
            std::string joined;
            for (std::size_t i = 0; i < c.rows.size(); ++i)
                joined += (i ? "\n" : "") + c.rows[i];
            return joined;
        }());
        // The table is a local of this loop pass, so the borrowed pointer is dropped before the
        // pass ends.
        session.caret.geometry = nullptr;
    }
}

// Drags from the first page to the second and from right to left, to show that the block keeps the
// pointer's own x values while the selection holds the text positions nearest to them.
TEST(SelectColumn, TheDragKeepsItsXPairInOrderAndTheDropPage)
{
    auto document = document_of({{"abcdefghij"}, {"abcdefghij"}, {"abcdefghij"}});
    LineTable table;
    // With two lines to a page the third paragraph becomes the first line of page 1. That is why
    // both corners below can use line_y(0) and still be two lines apart.
    lay_out(table, document, doc::StoryRef{}, 10, 2);
    auto session = session_at(std::move(document), body_pos(0, 0));
    session.caret.geometry = &table;
    const auto result = run(session, "select.column",
                            json::Value::object({{"from", point(0, 47, line_y(0))}, {"to", point(1, 12, line_y(0))}}));
    // x 47 is nearest to the stop at 50, offset 5, and x 12 to the stop at 10, offset 1. The
    // anchor stays where the drag began although it is the right-hand edge.
    EXPECT_EQ(session.selection, (Selection{body_pos(0, 5), body_pos(2, 1)}));
    EXPECT_EQ(session.caret.page_hint, 1U);
    // The pair is neither sorted nor moved to the stops. Sorting it would lose which edge is
    // fixed, and the rows come out right either way: columns 1 to 5 give "bcde".
    EXPECT_EQ(session.cell_selection->x_anchor, 47.0f);
    EXPECT_EQ(session.cell_selection->x_focus, 12.0f);
    EXPECT_EQ(rows_of(result), (std::vector<std::string>{"bcde", "bcde", "bcde"}));
    session.caret.geometry = nullptr;
}

// Covers turning the mode on and off by parameters of many shapes, the empty block that turning it
// on creates, and the commands that end it.
TEST(SelectColumn, TogglesColumnMode)
{
    auto document = document_of({{"abcdefghij"}, {"abcdefghij"}});
    LineTable table;
    lay_out(table, document, doc::StoryRef{}, 10, 40);
    auto session = session_at(std::move(document), body_pos(1, 4));
    session.caret.geometry = &table;
    const std::string notice = "Column selection: the arrow keys extend the block, Esc ends it";
    // `mode` is the state expected after the step. All steps share one session, so their order
    // matters: `"on": true` comes while the mode is already on and `"on": false` while it is
    // already off, which tells setting the mode from toggling it.
    struct Step {
        std::string params;
        bool mode;
    };
    // Anything but a bool "on", or corners given by halves, toggles.
    const Step steps[] = {
        {"{}", true},
        {"{}", false},
        {R"({"on": "yes"})", true},
        {R"({"on": true})", true},
        {R"({"on": 1})", false},
        {R"({"on": false})", false},
        {"[]", true},
        {R"({"anchor": {"block": 0, "off": 1}})", false},
        {R"({"from": {"page": 0, "x": 0, "y": 80}})", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.params);
        const json::Value result = run(session, "select.column", params_of(step.params));
        EXPECT_EQ(session.column_mode, step.mode);
        EXPECT_EQ(*result.get("columnMode"), json::Value(step.mode));
        // The notice stands in the status line only while the mode is on; turning it off has to
        // empty the message, or the hint about the arrow keys would outlive the mode.
        EXPECT_EQ(session.status_message, step.mode ? notice : "");
        // Switching the mode moves nothing: the caret is still at offset 4 of the second paragraph
        // after each step, including the steps that name half a block.
        EXPECT_EQ(session.selection, selection_caret(body_pos(1, 4)));
    }
    // Turning on starts an empty block at the caret, at the caret's x.
    ASSERT_TRUE(session.cell_selection);
    // The caret at offset 4 is four stops of 10 points from the left edge, so both edges start at
    // 40. Equal edges still cover the caret's line, hence one empty row rather than no rows.
    EXPECT_EQ(session.cell_selection->x_anchor, 40.0f);
    EXPECT_EQ(session.cell_selection->x_focus, 40.0f);
    EXPECT_EQ(rows_of(column_selection_result(session)), (std::vector<std::string>{""}));

    // Setting the caret, collapsing and a selection changed by another command each end the mode.
    for (const std::string_view ender : {"caret.set", "select.collapse", "select.word"}) {
        SCOPED_TRACE(ender);
        // Each pass turns the mode on again because the command of the pass before has ended it.
        // Saying `true` outright, not toggling, makes the start of a pass independent of how the
        // last one finished.
        run(session, "select.column", params_of(R"({"on": true})"));
        json::Value params = json::Value::object();
        // `caret.set` is given the position where the caret already stands, so the mode has to end
        // because of the command itself and not because the caret has moved.
        if (ender == "caret.set")
            params = json::Value::object({{"pos", pos_value(body_pos(1, 4))}});
        run(session, ender, params);
        if (ender == "select.word")
            run(session, "select.collapse");
        EXPECT_FALSE(session.column_mode);
        // Without a block the result has no rows at all. An active block of zero width would give
        // one empty row here, so `empty()` tells the two apart.
        EXPECT_TRUE(rows_of(column_selection_result(session)).empty());
    }
    session.caret.geometry = nullptr;
}

// A caret with no place in the table has no x to start from. The mode still turns on, and both
// edges fall back to 0 instead of the command failing.
TEST(SelectColumn, ACaretThatIsNotLaidOutStartsTheBlockAtZero)
{
    auto document = document_of({{"abcdefghij"}, {"abcdefghij"}});
    LineTable table;  // nothing laid out
    auto session = session_at(std::move(document), body_pos(1, 4));
    session.caret.geometry = &table;
    run(session, "select.column", params_of(R"({"on": true})"));
    ASSERT_TRUE(session.cell_selection);
    EXPECT_EQ(session.cell_selection->x_anchor, 0.0f);
    EXPECT_EQ(session.cell_selection->x_focus, 0.0f);
    EXPECT_TRUE(session.column_mode);
    session.caret.geometry = nullptr;
}

// Turns the mode on once and then sends one failing command after another to the same session.
// Each failure has to leave the state untouched, or the cases after it would start from something
// else.
TEST(SelectColumn, ErrorsLeaveModeAndBlockAsTheyWere)
{
    struct Case {
        std::string params;
        CommandErrorKind kind;
        std::string message;
    };
    // Two kinds of failure are told apart. Malformed parameters and points with no text are
    // BadParams, while a well-formed position that the table does not hold is Failed. When both
    // corners are bad the first is named, as with two 5s. 1e39 is a number but larger than a float
    // can hold, so it counts as a missing `x`; page 1e300 passes as a number and fails later for
    // having no text.
    const Case cases[] = {
        {R"({"anchor": 5, "focus": {"block": 0, "off": 0}})", CommandErrorKind::BadParams, "bad `anchor`"},
        {R"({"anchor": 5, "focus": 5})", CommandErrorKind::BadParams, "bad `anchor`"},
        {R"({"anchor": {"block": 0, "off": 0}, "focus": "x"})", CommandErrorKind::BadParams, "bad `focus`"},
        {R"({"anchor": {"block": 2, "off": 0}, "focus": {"block": 0, "off": 0}})", CommandErrorKind::Failed,
         "`anchor` isn't laid out"},
        {R"({"anchor": {"block": 0, "off": 0}, "focus": {"block": 2, "off": 1}})", CommandErrorKind::Failed,
         "`focus` isn't laid out"},
        {R"({"from": {"page": 0, "x": 1}, "to": {"page": 0, "x": 1, "y": 80}})", CommandErrorKind::BadParams,
         "`from` needs `page`, `x` and `y`"},
        {R"({"from": 3, "to": 4})", CommandErrorKind::BadParams, "`from` needs `page`, `x` and `y`"},
        {R"({"from": {"page": 0, "x": 1, "y": 80}, "to": {"page": -1, "x": 1, "y": 80}})",
         CommandErrorKind::BadParams, "`to` needs `page`, `x` and `y`"},
        {R"({"from": {"page": 0, "x": 1e39, "y": 80}, "to": {"page": 0, "x": 1, "y": 80}})",
         CommandErrorKind::BadParams, "`from` needs `page`, `x` and `y`"},
        {R"({"from": {"page": 0, "x": 1, "y": "80"}, "to": {"page": 0, "x": 1, "y": 80}})",
         CommandErrorKind::BadParams, "`from` needs `page`, `x` and `y`"},
        {R"({"from": {"page": 5, "x": 1, "y": 80}, "to": {"page": 0, "x": 1, "y": 80}})",
         CommandErrorKind::BadParams, "no text at `from`"},
        {R"({"from": {"page": 0, "x": 1, "y": 80}, "to": {"page": 1e300, "x": 1, "y": 80}})",
         CommandErrorKind::BadParams, "no text at `to`"},
    };
    // Only the first two paragraphs are laid out.
    auto document = document_of({{"abcdefghij"}, {"abcdefghij"}, {"abcdefghij"}});
    LineTable table;
    // The table comes from a separate document of two paragraphs. Block 2 is therefore a real
    // position in the session's document that has no line, which the two "isn't laid out" cases
    // need.
    lay_out(table, document_of({{"abcdefghij"}, {"abcdefghij"}}), doc::StoryRef{}, 10, 40);
    auto session = session_at(std::move(document), body_pos(1, 4));
    session.caret.geometry = &table;
    run(session, "select.column", params_of(R"({"on": true})"));
    // Taken after the mode is on, so it holds the empty block at the caret, and the comparison in
    // the loop can notice a block that was replaced or dropped.
    const auto block = session.cell_selection;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        // Calls `execute` and not `run`, because the test needs the error itself, with its kind
        // and text.
        const auto result = execute(session, "select.column", params_of(c.params));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), c.kind);
        EXPECT_EQ(result.error().text(), c.message);
        EXPECT_TRUE(session.column_mode);
        EXPECT_EQ(session.cell_selection, block);
    }
    session.caret.geometry = nullptr;
}

// Without a view, the block comes from the session's own layout.
TEST(SelectColumn, TheSessionLayoutAnswersWithoutAView)
{
    auto session = session_at(document_of({{"abcdefghij"}, {"a"}, {"abcdefghij"}}), body_pos(0, 0));
    const auto result = run(session, "select.column",
                            json::Value::object({{"anchor", pos_value(body_pos(0, 2))}, {"focus", pos_value(body_pos(2, 6))}}));
    EXPECT_EQ(rows_of(result), (std::vector<std::string>{"cdef", "", "cdef"}));
}

}
}

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Collects the text of the body's paragraphs in story order. Tests compare the whole list, so a
// change to a paragraph outside the block shows up as well.
std::vector<std::string> body_texts(const Session& session)
{
    std::vector<std::string> out;
    for (const auto& path : doc::story_paragraph_paths(session.document, doc::StoryRef{}))
        out.push_back(std::string(doc::paragraph_at(session.document, doc::StoryRef{}, path)->text()));
    return out;
}

// Keeps a session together with the table it points into. The pointer refers to the `table` member
// of this very object, so moving or copying a Blocked would leave the new session pointing at the
// old table; `blocked` returns it on the heap to keep the address fixed.
struct Blocked {
    Session session;
    LineTable table;
};

// "abcdefghij", "ab", "abcdefghij" with the block from offset 2 to 5 on every line: "cde", "", "cde".
std::unique_ptr<Blocked> blocked(bool column_mode)
{
    // The session made here is only a placeholder to fill the aggregate. The table has to be at
    // its final address before a session can point at it, so the real session is assigned further
    // down.
    auto out = std::make_unique<Blocked>(Blocked{session_new(doc::Document{}), LineTable{}});
    auto document = document_of({{"abcdefghij"}, {"ab"}, {"abcdefghij"}});
    lay_out(out->table, document, doc::StoryRef{}, 10, 40);
    out->session = session_at(std::move(document), body_pos(0, 0));
    // Has to follow the assignment above, which replaces the whole session together with its caret
    // state and would wipe a pointer set earlier.
    out->session.caret.geometry = &out->table;
    // The mode goes on first, because turning it on starts an empty block of its own at the caret.
    // The corners given afterwards then set the wanted block and leave the mode on.
    if (column_mode)
        run(out->session, "select.column", json::Value::object({{"on", true}}));
    run(out->session, "select.column",
        json::Value::object({{"anchor", pos_value(body_pos(0, 2))}, {"focus", pos_value(body_pos(2, 5))}}));
    return out;
}

// The clipboard gets the rows in two forms: text joined by newlines, and a fragment with one
// paragraph to a row. The short line "ab" counts as an empty row in both, so pasted rows keep
// their spacing.
TEST(SelectColumn, CopyTakesOneLinePerRow)
{
    auto b = blocked(false);
    const auto result = run(b->session, "edit.copy");
    EXPECT_EQ(result.get("text")->str(), "cde\n\ncde");
    ASSERT_TRUE(b->session.clipboard.fragment);
    const auto& blocks = b->session.clipboard.fragment->blocks;
    ASSERT_EQ(blocks.size(), 3U);
    EXPECT_EQ(blocks[0].paragraph()->text(), "cde");
    EXPECT_EQ(blocks[1].paragraph()->text(), "");
    EXPECT_EQ(blocks[2].paragraph()->text(), "cde");
    // Copying leaves the document and the block as they were.
    EXPECT_EQ(body_texts(b->session), (std::vector<std::string>{"abcdefghij", "ab", "abcdefghij"}));
    EXPECT_TRUE(column_block_rows(b->session));
    b->session.caret.geometry = nullptr;
}

// Runs commands that remove or replace the block's text, each on a fresh block. Taking offsets 2
// to 5 out of "abcdefghij" leaves "abfghij", while "ab" has nothing inside the block and must stay
// whole.
TEST(SelectColumn, DeletingCommandsRemoveExactlyTheRows)
{
    struct Case {
        std::string_view command;
        json::Value params;
        std::vector<std::string> texts;
        doc::Pos caret;
    };
    // `caret` is where the first row began plus whatever was typed: offset 2 after a plain
    // deletion, 4 after "XY", 3 after "Z" or a tab. The word commands are listed to show that with
    // a block they remove the block and do not reach for a word.
    const Case cases[] = {
        {"text.delete", json::Value::object(), {"abfghij", "ab", "abfghij"}, body_pos(0, 2)},
        {"text.backspace", json::Value::object(), {"abfghij", "ab", "abfghij"}, body_pos(0, 2)},
        {"text.deleteWordBack", json::Value::object(), {"abfghij", "ab", "abfghij"}, body_pos(0, 2)},
        {"text.deleteWordForward", json::Value::object(), {"abfghij", "ab", "abfghij"}, body_pos(0, 2)},
        {"edit.cut", json::Value::object(), {"abfghij", "ab", "abfghij"}, body_pos(0, 2)},
        // Typing replaces the block and goes in once, at the first row's start.
        {"text.insert", json::Value::object({{"text", "XY"}}), {"abXYfghij", "ab", "abfghij"}, body_pos(0, 4)},
        {"edit.pasteText", json::Value::object({{"text", "Z"}}), {"abZfghij", "ab", "abfghij"}, body_pos(0, 3)},
        // A tab over rows of several paragraphs is typed too, not an indent of those paragraphs.
        {"text.tab", json::Value::object(), {"ab\tfghij", "ab", "abfghij"}, body_pos(0, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command));
        auto b = blocked(true);
        // Checks the starting state, since the later check that the mode is off would prove
        // nothing if it had never been on.
        ASSERT_TRUE(b->session.column_mode);
        run(b->session, c.command, c.params);
        EXPECT_EQ(body_texts(b->session), c.texts);
        EXPECT_EQ(b->session.selection, selection_caret(c.caret));
        EXPECT_FALSE(b->session.column_mode);
        EXPECT_FALSE(b->session.cell_selection);
        // Cutting also has to fill the clipboard, with the same text that copying gives: the empty
        // middle row shows as two newlines in a row.
        if (c.command == "edit.cut") {
            EXPECT_EQ(b->session.clipboard.text, "cde\n\ncde");
        }
        b->session.caret.geometry = nullptr;
    }
}

// A change that is not about the block's text goes in at the first row's start and leaves the
// rows' text alone; the block and its mode end. One undo gives the document back.
TEST(SelectColumn, OtherChangesCollapseTheBlockToItsFirstRow)
{
    const std::vector<std::string> original = {"abcdefghij", "ab", "abcdefghij"};
    struct Case {
        std::string_view command;
        json::Value params;
        std::vector<std::string> texts;  // the body's paragraphs, table cells included
    };
    // Both changes land at offset 2 of the first paragraph and "cde" survives. For the table the
    // list reads: first half "ab", two empty cells, second half "cdefghij", then the two
    // paragraphs that were not touched.
    const Case cases[] = {
        {"insert.symbol", json::Value::object({{"char", "\u00A7"}}), {"ab\u00A7cdefghij", "ab", "abcdefghij"}},
        // The table splits the first line at the block's first row and stands between the halves.
        {"insert.table", json::Value::object({{"rows", 1}, {"cols", 2}}), {"ab", "", "", "cdefghij", "ab", "abcdefghij"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command));
        auto b = blocked(true);
        ASSERT_TRUE(column_block_rows(b->session));
        run(b->session, c.command, c.params);
        EXPECT_EQ(body_texts(b->session), c.texts);
        EXPECT_TRUE(b->session.selection.collapsed());
        EXPECT_FALSE(b->session.column_mode);
        EXPECT_FALSE(b->session.cell_selection);
        run(b->session, "edit.undo");
        EXPECT_EQ(body_texts(b->session), original);
        b->session.caret.geometry = nullptr;
    }
    // Typing after such a change goes in at the caret the collapse left, not over the old rows.
    auto b = blocked(true);
    run(b->session, "insert.symbol", json::Value::object({{"char", "\u00A7"}}));
    run(b->session, "text.insert", json::Value::object({{"text", "X"}}));
    // The X stands right behind the symbol and "cde" is still there. Had the block outlived the
    // first change, typing would have removed "cde" from both long lines.
    EXPECT_EQ(body_texts(b->session), (std::vector<std::string>{"ab\u00A7Xcdefghij", "ab", "abcdefghij"}));
    b->session.caret.geometry = nullptr;
}

// A failing change puts the block back as it was, mode and all.
TEST(SelectColumn, AFailedChangeKeepsTheBlock)
{
    auto b = blocked(true);
    // Block and selection are both saved, because the change collapses them to the first row; a
    // failure has to restore the two together, or the block would no longer match its selection.
    const auto block = b->session.cell_selection;
    const Selection selection = b->session.selection;
    // The command fails because `char` is missing.
    EXPECT_FALSE(execute(b->session, "insert.symbol", json::Value::object()));
    EXPECT_EQ(body_texts(b->session), (std::vector<std::string>{"abcdefghij", "ab", "abcdefghij"}));
    EXPECT_EQ(b->session.selection, selection);
    EXPECT_EQ(b->session.cell_selection, block);
    EXPECT_TRUE(column_block_rows(b->session));
    EXPECT_TRUE(b->session.column_mode);
    b->session.caret.geometry = nullptr;
}

// With change tracking on, a deletion leaves the text in place and marks runs as deleted, so the
// paragraph texts alone cannot show what happened and the runs have to be examined.
TEST(SelectColumn, TrackedDeletionMarksTheRowsOnly)
{
    auto b = blocked(false);
    b->session.document.settings.make_mut().trackChanges = true;
    run(b->session, "text.delete");
    EXPECT_EQ(body_texts(b->session), (std::vector<std::string>{"abcdefghij", "ab", "abcdefghij"}));
    for (const std::uint32_t block : {0U, 2U}) {
        const auto* paragraph = doc::paragraph_at(b->session.document, doc::StoryRef{}, {block});
        std::string deleted;
        // Runs carry only a length, so the start of a run is the sum of the lengths before it.
        // With runs of 2, 3 and 5 and the middle one marked, the sum is 2 at that run and
        // substr(2, 3) gives "cde". Joining the marked runs accepts a mark split over several runs
        // but notices one that is too wide.
        std::uint64_t offset = 0;
        for (const auto& run : paragraph->runs()) {
            if (run.props->del)
                deleted += paragraph->text().substr(offset, run.len);
            offset += run.len;
        }
        EXPECT_EQ(deleted, "cde") << block;
    }
    b->session.caret.geometry = nullptr;
}

}
}

namespace calvera::engine {
namespace {

using namespace caret_fixtures;

// Gives the same list as `body_texts`. Reopened unnamed namespaces in one source file are a single
// namespace, so this helper needs a name of its own; a second `body_texts` with the same
// parameters would not compile.
std::vector<std::string> texts_of(const Session& session)
{
    std::vector<std::string> out;
    for (const auto& path : doc::story_paragraph_paths(session.document, doc::StoryRef{}))
        out.push_back(std::string(doc::paragraph_at(session.document, doc::StoryRef{}, path)->text()));
    return out;
}

// Reads rows as `rows_of` does, with an empty vector when the result has none, and has its own
// name for the same reason as `texts_of`.
std::vector<std::string> block_rows(const json::Value& result)
{
    std::vector<std::string> out;
    if (const json::Array* list = result.get("rows") ? result.get("rows")->as_array() : nullptr) {
        for (const auto& row : *list)
            out.push_back(std::string(row.str()));
    }
    return out;
}

// In column mode every caret move grows the block from its anchor, whatever its own "extend" says;
// a vertical move keeps its column, and outside the mode the same keys move the caret.
TEST(SelectColumn, CaretMovesInColumnModeGrowTheBlock)
{
    auto document = document_of({{"abcdefghij"}, {"abcdefghij"}, {"ab"}, {"abcdefghij"}});
    LineTable table;
    lay_out(table, document, doc::StoryRef{}, 10, 40);
    auto session = session_at(std::move(document), body_pos(0, 2));
    session.caret.geometry = &table;
    run(session, "select.column", json::Value::object({{"on", true}}));
    // The steps run on one session, so each `rows` is the block after that step and all steps
    // before it.
    struct Step {
        std::string_view command;
        json::Value params;
        std::vector<std::string> rows;
    };
    // The anchor stays at x 20. Three moves right take the other edge to 50, giving "cde". On the
    // way down "ab" has no text at x 50, yet the edge stays at 50, so the line below yields "cde"
    // again. A move left brings the edge to 40 and shortens the rows together, and a move up drops
    // the bottom row. Parameters that are not an object, like the bare 3, are accepted.
    const Step steps[] = {
        {"caret.right", json::Value::object(), {"c"}},
        {"caret.right", json::Value::object({{"extend", false}}), {"cd"}},
        {"caret.right", json::Value(3), {"cde"}},
        {"caret.down", json::Value::object({{"extend", false}}), {"cde", "cde"}},
        // The short line gives an empty row; the next line keeps the column of the first.
        {"caret.down", json::Value::object(), {"cde", "cde", ""}},
        {"caret.down", json::Value::object(), {"cde", "cde", "", "cde"}},
        {"caret.left", json::Value::object(), {"cd", "cd", "", "cd"}},
        {"caret.up", json::Value::object(), {"cd", "cd", ""}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.command));
        const json::Value result = run(session, step.command, step.params);
        EXPECT_EQ(block_rows(result), step.rows);
        EXPECT_EQ(*result.get("columnMode"), json::Value(true));
        EXPECT_TRUE(session.column_mode);
        EXPECT_EQ(session.selection.anchor, body_pos(0, 2));
        ASSERT_TRUE(column_block_rows(session));
        // The result and the session have to agree on the number of rows, empty ones included,
        // because later commands such as copy work from the session.
        EXPECT_EQ(column_block_rows(session)->size(), step.rows.size());
    }
    // Copy takes the grown block.
    EXPECT_EQ(run(session, "edit.copy").get("text")->str(), "cd\ncd\n");

    // Outside the mode the arrow keys move the caret and the block goes.
    run(session, "select.column", json::Value::object({{"on", false}}));
    // The selection still spans several lines at this point. Outside the mode a plain move has to
    // collapse it, and with it the block's rows are gone.
    run(session, "caret.right");
    EXPECT_TRUE(session.selection.collapsed());
    EXPECT_FALSE(column_block_rows(session));
    session.caret.geometry = nullptr;
}

// Changing case and clearing formatting run on each row alone, so the text between the rows keeps
// its case and its formatting; the block and the mode stay, and one undo takes back every row.
TEST(SelectColumn, RewritingCommandsRunOncePerRow)
{
    const std::vector<std::string> original = {"abcdefghij", "ab", "abcdefghij"};
    struct Case {
        std::string_view command;
        json::Value params;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"format.changeCase", json::Value::object({{"mode", "upper"}}), {"abCDEfghij", "ab", "abCDEfghij"}},
        // Without a mode each row chooses from its own text: lower case rows become upper case.
        {"format.changeCase", json::Value::object(), {"abCDEfghij", "ab", "abCDEfghij"}},
        {"format.clear", json::Value::object(), original},
        {"format.resetChar", json::Value::object(), original},
    };
    for (const auto& c : cases) {
        // Two cases share the command `format.changeCase`, so the trace adds whether a mode was
        // given to tell them apart.
        SCOPED_TRACE(std::string(c.command) + (c.params.get("mode") ? " with a mode" : ""));
        auto document = document_of({{original[0]}, {original[1]}, {original[2]}});
        LineTable table;
        lay_out(table, document, doc::StoryRef{}, 10, 40);
        auto session = session_at(std::move(document), body_pos(0, 0));
        session.caret.geometry = &table;
        // Everything bold first, so that clearing shows which characters it reached.
        run(session, "select.all");
        run(session, "format.bold", json::Value::object({{"value", true}}));
        run(session, "select.column", json::Value::object({{"on", true}}));
        run(session, "select.column",
            json::Value::object({{"anchor", pos_value(body_pos(0, 2))}, {"focus", pos_value(body_pos(2, 5))}}));
        const auto block = session.cell_selection;
        // Counted after the setup, because making the text bold is a change with an undo step of
        // its own. The command under test then has to add exactly one step, although it works on
        // three rows.
        const std::size_t steps = session.undo_stack.size();
        const json::Value result = run(session, c.command, c.params);
        EXPECT_EQ(texts_of(session), c.texts);
        EXPECT_EQ(block_rows(result).size(), 3U);
        EXPECT_TRUE(session.column_mode);
        EXPECT_EQ(session.cell_selection, block);
        EXPECT_EQ(session.selection, (Selection{body_pos(0, 2), body_pos(2, 5)}));
        // Changing case leaves formatting alone, so only the two clearing commands are checked for
        // which characters lost their bold.
        if (c.command != "format.changeCase") {
            for (const std::uint32_t block_index : {0U, 2U}) {
                const auto* paragraph = doc::paragraph_at(session.document, doc::StoryRef{}, {block_index});
                // Collects the characters that are no longer bold, counting a run with no bold
                // setting as not bold. Since everything was bold before, the result must be
                // exactly "cde": a longer string means text beside the row was cleared, a shorter
                // one that part of the row was missed.
                std::string plain;
                std::uint64_t offset = 0;
                for (const auto& run : paragraph->runs()) {
                    if (!run.props->bold.value_or(false))
                        plain += paragraph->text().substr(offset, run.len);
                    offset += run.len;
                }
                EXPECT_EQ(plain, "cde") << block_index;
            }
        }
        EXPECT_EQ(session.undo_stack.size(), steps + 1);
        run(session, "edit.undo");
        EXPECT_EQ(texts_of(session), original);
        session.caret.geometry = nullptr;
    }
}

}
}
