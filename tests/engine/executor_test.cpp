/*
 * Runs small stand-alone command handlers through execute() and checks what the executor does
 * around them: refusing, rolling back, repairing tables, and keeping undo steps, macro steps, the
 * repeat slot and the edit history. Tests that need a session get it from test_session(), which
 * joins a plain text document with the handlers listed in test_table(). The handlers edit the
 * session's document and selection directly, and the caret one command leaves is where the next
 * one writes, so the order of the calls decides the expected results.
 */
#include "engine/executor.h"

#include "base/try.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "engine/command_table.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <memory>

namespace calvera::engine {
namespace {

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

// Changes the document, then fails: the rollback has to take the change back.
Result<json::Value> change_then_fail(Session& session, const json::Value&)
{
    (void)doc::insert_text_at(session.document, doc::body_pos(0, 0), "junk", {});
    // The caret goes behind the four inserted letters, so the rollback has a moved selection to
    // restore as well as changed text.
    session.selection = selection_caret(doc::body_pos(0, 4));
    return tl::make_unexpected(CommandError::failed("table is gone"));
}

// Leaves the caret behind the new letter, so two calls starting at offset 0 write at 0 and 1 and
// end at 2. When the insert fails, TRY returns its error before the selection is touched.
Result<json::Value> append_x(Session& session, const json::Value&)
{
    auto end = session.selection.focus;
    end = TRY(doc::insert_text_at(session.document, end, "x", {}));
    session.selection = selection_caret(end);
    return json::Value::object();
}

// Moves by block index, not by laid-out line, and lands at offset 0. It needs a block below the
// caret: the longest run here makes five moves through six paragraphs.
Result<json::Value> move_down(Session& session, const json::Value&)
{
    auto focus = session.selection.focus;
    focus.path.back() += 1;
    focus.off = 0;
    session.selection = selection_caret(focus);
    return json::Value::object();
}

// Runs another command through the executor, as the outline commands do.
Result<json::Value> delegating(Session& session, const json::Value&)
{
    // Set before the inner call so that call sees it; the test below then expects one undo step,
    // under the outer command's label.
    session.join_next = true;
    return execute(session, "test.append", json::Value::object());
}

// A table whose one cell is empty, which the repair after every command fills.
doc::Block bare_table()
{
    doc::Table table;
    table.rows.resize(1);
    table.rows[0].cells.resize(1);
    return doc::Block(std::move(table));
}

// Puts a bare table in the middle of the body.
Result<json::Value> insert_table(Session& session, const json::Value&)
{
    // Counted before the insert, so 301 blocks would give index 150.
    const auto middle = static_cast<std::uint32_t>(session.document.body.size() / 2);
    if (!doc::insert_block_at(session.document, doc::StoryRef::body(), {middle}, bare_table()))
        return tl::make_unexpected(CommandError::failed("no body"));
    return json::Value::object();
}

// False for a block that is not a table as well as for an empty first cell. The at() calls throw
// when the index, row or cell is missing.
bool cell_filled(const doc::Document& document, std::size_t index)
{
    const doc::Table* table = document.body.at(index)->table();
    return table && !table->rows.at(0).cells.at(0).blocks.empty();
}

AvailabilityReason never(const Session&) { return "the cursor isn't in a table"; }

// The flag after the handler is true for the commands whose handlers edit the document and false
// for the two that move the caret. Those two share move_down, so only their traits tell them
// apart. test.never has a working handler, so only its availability check keeps the text
// unchanged.
std::shared_ptr<const CommandTable> test_table()
{
    return std::make_shared<const CommandTable>(build_command_index({
        CommandSpec{"test.fail", "Fail", "", "", "{}", always_available, change_then_fail, true},
        CommandSpec{"test.append", "Append", "", "", "{}", always_available, append_x, true},
        CommandSpec{"caret.testDown", "Down", "", "", "{}", always_available, move_down, false, kCaretMoveTraits},
        CommandSpec{"view.testZoom", "Zoom", "", "", "{}", always_available, move_down, false},
        CommandSpec{"test.never", "Never", "", "", "{}", never, append_x, true},
        CommandSpec{"outline.test", "Outline Step", "", "", "{}", always_available, delegating, true},
        CommandSpec{"text.insert", "Type Text", "", "", "{}", always_available, append_x, true,
                    CommandTraits{.typing = true, .ends_equation_edit = true}},
        CommandSpec{"test.table", "Table", "", "", "{}", always_available, insert_table, true},
    }));
}

Session test_session(std::string_view text = "a\nb\nc\nd\ne\nf")
{
    return session_with_commands(doc::document_from_plain_text(text), test_table());
}

TEST(Executor, RefusalsGiveExactTextsAndChangeNothing)
{
    struct Case {
        std::string_view id;
        std::string message;
    };
    const Case cases[] = {
        {"no.such", "unknown command `no.such`"},
        {"", "unknown command ``"},
        {"TEST.APPEND", "unknown command `TEST.APPEND`"},
        {"test.never", "not available: test.never: the cursor isn't in a table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id));
        auto session = test_session();
        // Set beforehand to show that a refused command uses the flag up too, instead of leaving
        // it for the next command.
        session.join_next = true;
        const auto revision = session.revision;
        auto result = execute(session, c.id, json::Value::object());
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(session.revision, revision);
        EXPECT_TRUE(session.undo_stack.empty());
        EXPECT_FALSE(session.join_next);
        EXPECT_EQ(body_text(session), "a\nb\nc\nd\ne\nf");
    }
}

// The caret stays in the first paragraph throughout, so a repair limited to its surroundings would
// miss every table placed here.
TEST(Executor, RepairAfterACommandReachesWhatChanged)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line\n";
    // A table the command puts far from the caret, after earlier commands.
    auto session = test_session(text);
    ASSERT_TRUE(execute(session, "test.append", json::Value::object()).has_value());
    ASSERT_TRUE(execute(session, "test.table", json::Value::object()).has_value());
    // Taking one off the size leaves the new table out of the count and gives the index
    // insert_table() computed.
    const std::size_t middle = (session.document.body.size() - 1) / 2;
    EXPECT_TRUE(cell_filled(session.document, middle));

    // A table put in by hand, outside the executor, is repaired by the next command anywhere.
    session.document.body[200] = doc::share_block(bare_table());
    ASSERT_TRUE(execute(session, "test.append", json::Value::object()).has_value());
    EXPECT_TRUE(cell_filled(session.document, 200));

    // So is one that an undone step brings back.
    auto undone = test_session(text);
    // Placed before the first command, so the state its undo step goes back to still holds the
    // empty cell.
    undone.document.body[10] = doc::share_block(bare_table());
    undone.undo_stack.clear();
    ASSERT_TRUE(execute(undone, "test.append", json::Value::object()).has_value());
    EXPECT_TRUE(cell_filled(undone.document, 10));
    // The undo runs no repair of its own: the cell is empty again right after it, until the next
    // append fills it.
    ASSERT_TRUE(undo(undone));
    EXPECT_FALSE(cell_filled(undone.document, 10));
    ASSERT_TRUE(execute(undone, "test.append", json::Value::object()).has_value());
    EXPECT_TRUE(cell_filled(undone.document, 10));
}

TEST(Executor, FailingChangeIsRolledBack)
{
    auto session = test_session();
    // A successful command first gives the session an undo step and a moved caret, so the rollback
    // has to return to this state and not merely to a fresh session.
    ASSERT_TRUE(execute(session, "test.append", json::Value::object()).has_value());
    const auto document = session.document;
    const auto selection = session.selection;
    const auto undo_depth = session.undo_stack.size();
    const auto revision = session.revision;

    auto result = execute(session, "test.fail", json::Value::object());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(session.document, document);
    EXPECT_EQ(session.selection, selection);
    EXPECT_EQ(session.undo_stack.size(), undo_depth);
    EXPECT_EQ(session.revision, revision);
    EXPECT_EQ(session.last_error, "table is gone");
    // The repeat slot keeps the attempt.
    ASSERT_TRUE(session.last_repeat.has_value());
    EXPECT_EQ(session.last_repeat->id, "test.fail");
}

TEST(Executor, ChangeCountsOnceAndTakesAnUndoStep)
{
    auto session = test_session();
    ASSERT_TRUE(execute(session, "test.append", json::Value::object()).has_value());
    EXPECT_EQ(session.revision, 2U);
    EXPECT_TRUE(session.modified);
    ASSERT_EQ(session.undo_stack.size(), 1U);
    EXPECT_EQ(session.undo_stack.back()->label, "Append");
    EXPECT_EQ(body_text(session), "xa\nb\nc\nd\ne\nf");
}

// The first two inserts share a step, the caret move ends it, and the third insert opens another.
// view.testZoom also moves the caret, so the last insert opens a third. The steps are labelled
// "Typing", not "Type Text" as in the command table.
TEST(Executor, TypingGroupEndsWhenTheCaretMoves)
{
    auto session = test_session();
    for (const char* id : {"text.insert", "text.insert", "caret.testDown", "text.insert", "view.testZoom"})
        ASSERT_TRUE(execute(session, id, json::Value::object()).has_value()) << id;
    ASSERT_TRUE(execute(session, "text.insert", json::Value::object()).has_value());
    std::vector<std::string> labels;
    for (const auto& step : session.undo_stack)
        labels.push_back(step->label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Typing", "Typing", "Typing"}));
}

TEST(Executor, DelegatedCommandAddsNoStepOfItsOwn)
{
    auto session = test_session();
    ASSERT_TRUE(execute(session, "outline.test", json::Value::object()).has_value());
    ASSERT_EQ(session.undo_stack.size(), 1U);
    EXPECT_EQ(session.undo_stack.back()->label, "Outline Step");
    EXPECT_EQ(body_text(session), "xa\nb\nc\nd\ne\nf");
}

TEST(Executor, MacroKeepsCaretStepsWithoutPasswords)
{
    auto session = test_session();
    session.macro = MacroRecording{"m", {}};
    const auto params = json::Value::object({{"password", "secret"}, {"n", 1}});
    for (const char* id : {"caret.testDown", "view.testZoom", "test.append"})
        ASSERT_TRUE(execute(session, id, params).has_value());
    // Three commands ran but two steps are kept: view.testZoom neither edits nor carries the caret
    // traits.
    ASSERT_EQ(session.macro->steps.size(), 2U);
    EXPECT_EQ(session.macro->steps[0].id, "caret.testDown");
    EXPECT_EQ(session.macro->steps[1].id, "test.append");
    EXPECT_EQ(session.macro->steps[1].params, json::Value::object({{"n", 1}}));
    EXPECT_EQ(session.last_repeat->params, json::Value::object({{"n", 1}}));
}

// Each round types two letters in one paragraph and moves down. Both edits share one entry that
// holds the later position, so paragraphs 0 to 4 would make five entries and the limit of four
// drops paragraph 0. Paragraphs 1 to 4 remain, oldest first, at offset 2.
TEST(Executor, EditHistoryKeepsTheLastFourParagraphs)
{
    auto session = test_session();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(execute(session, "test.append", json::Value::object()).has_value());
        ASSERT_TRUE(execute(session, "test.append", json::Value::object()).has_value());
        ASSERT_TRUE(execute(session, "caret.testDown", json::Value::object()).has_value());
    }
    ASSERT_EQ(session.edit_history.size(), 4U);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(session.edit_history[i].path, doc::BlockPath{i + 1});
        EXPECT_EQ(session.edit_history[i].off, 2U);
    }
}

// A password inside a nested object stays, and a value that is not an object comes back unchanged.
TEST(Executor, KeepParamsDropsOnlyTopLevelPassword)
{
    const auto params = json::Value::object({{"password", "pw"}, {"inner", json::Value::object({{"password", "x"}})}});
    EXPECT_EQ(keep_params(params), json::Value::object({{"inner", json::Value::object({{"password", "x"}})}}));
    EXPECT_EQ(keep_params(json::Value("text")), json::Value("text"));
}

}
}
