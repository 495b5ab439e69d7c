/*
 * Tests undo and redo as commands: `edit.undo`, `edit.redo`, `edit.undoTo` and `edit.undoHistory`
 * run through the executor against a session's undo and redo stacks. Steps are mostly pushed
 * straight onto the undo stack, so a test sets the depth and labels without real edits. An undone
 * step moves to the redo stack, and an undo is refused when it would bring back different
 * protection settings. The checks look at the answer and at the session's own fields.
 */
#include "engine/cmd/edit/edit.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

// Pushes steps without changing the document between them. They are labelled from "Step 0", the
// oldest, upwards.
Session with_steps(std::size_t count)
{
    auto session = session_new(doc::new_document());
    for (std::size_t i = 0; i < count; ++i)
        push_undo(session, "Step " + std::to_string(i));
    return session;
}

TEST(EditCommands, UndoToCountsAndTruncates)
{
    struct Case {
        json::Value count;
        std::size_t steps;
        std::string error;  // empty: succeeds
        std::uint64_t undone;
        std::uint64_t depth;
    };
    // A count is cut to a whole number and then limited to the steps there are: 2.9 of 3 steps
    // undoes 2 and leaves 1, while 3 or 1e30 of 2 steps undoes both. 0.4 is cut to 0 and gets the
    // range message; a negative number, a text or no count gets the message that the parameter is
    // required.
    const Case cases[] = {
        {json::Value(3), 2, "", 2, 0},
        {json::Value(2.9), 3, "", 2, 1},
        {json::Value(1e30), 2, "", 2, 0},
        {json::Value(0.4), 2, "bad parameters: `count` must be 1 or more", 0, 0},
        {json::Value(-1), 2, "bad parameters: `count` (whole number, 1 or more) is required", 0, 0},
        {json::Value("2"), 2, "bad parameters: `count` (whole number, 1 or more) is required", 0, 0},
        {json::Value(), 2, "bad parameters: `count` (whole number, 1 or more) is required", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count.to_compact());
        auto session = with_steps(c.steps);
        auto params = json::Value::object();
        // A null count stands for a call without the parameter.
        if (!c.count.is_null())
            params.set("count", c.count);
        auto result = execute(session, "edit.undoTo", params);
        if (!c.error.empty()) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().message(), c.error);
            // A refused call takes no step, not even part of the count.
            EXPECT_EQ(session.undo_stack.size(), c.steps);
            continue;
        }
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result->get("undone"), json::Value(c.undone));
        EXPECT_EQ(*result->get("depth"), json::Value(c.depth));
        EXPECT_EQ(session.redo_stack.size(), c.undone);
        EXPECT_TRUE(result->get("anchor") && result->get("focus"));
    }
}

// The stack holds three steps: the bold command's own and the two pushed under protection. A count
// of 5 undoes those two and then stops quietly, as the next would lift the protection; a single
// undo at that point is an error instead.
TEST(EditCommands, ProtectionGuardStopsUndo)
{
    auto session = session_new(doc::new_document());
    // Commands are refused under protection, so the steps after the first are pushed directly.
    ASSERT_TRUE(execute(session, "format.bold", json::Value::object()).has_value());
    session.document.settings.make_mut().protection = base::OptStr("readOnly");
    push_undo(session, "Bold");
    push_undo(session, "Bold");
    // The oldest step holds the document from before protection was switched on.
    auto result = execute(session, "edit.undoTo", json::Value::object({{"count", 5}}));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result->get("undone"), json::Value(2));
    auto refused = execute(session, "edit.undo", json::Value::object());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(),
              "not available: edit.undo: use Stop Protection to lift the document's protection");
    EXPECT_EQ(session.undo_stack.size(), 1U);

    // With protection cleared by hand, the current settings agree with those in the oldest step,
    // and the same undo goes through.
    session.document.settings.make_mut().protection = {};
    EXPECT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
}

TEST(EditCommands, ProtectionAttributesInAnotherOrderDiffer)
{
    auto session = session_new(doc::new_document());
    auto& settings = session.document.settings.make_mut();
    settings.protection = base::OptStr("forms");
    settings.protectHash = {{"a", "1"}, {"b", "2"}};
    push_undo(session, "Bold");
    // The step pushed before this line keeps the order a, b. The pairs are compared in order, so
    // the same two pairs swapped count as another protection and the undo is refused.
    session.document.settings.make_mut().protectHash = {{"b", "2"}, {"a", "1"}};
    EXPECT_FALSE(execute(session, "edit.undo", json::Value::object()).has_value());
}

TEST(EditCommands, UndoHistoryListsNewestHundred)
{
    auto session = session_new(doc::new_document());
    for (int i = 0; i < 150; ++i)
        push_undo(session, "Step " + std::to_string(i));
    auto result = execute(session, "edit.undoHistory", json::Value::object());
    ASSERT_TRUE(result.has_value());
    // Of steps 0 to 149, the newest hundred are listed, newest first, so the list ends at 149 - 99
    // = 50. The depth still counts all 150, and an empty redo side is null, not an empty list.
    const auto* labels = result->get("undo")->as_array();
    ASSERT_EQ(labels->size(), 100U);
    EXPECT_EQ(labels->front(), json::Value("Step 149"));
    EXPECT_EQ(labels->back(), json::Value("Step 50"));
    EXPECT_EQ(*result->get("depth"), json::Value(150));
    EXPECT_TRUE(result->get("redo")->is_null());
}

TEST(EditCommands, UndoOnEmptyStackSucceeds)
{
    auto session = session_new(doc::new_document());
    for (const char* id : {"edit.undo", "edit.redo"}) {
        SCOPED_TRACE(id);
        auto result = execute(session, id, json::Value::object());
        ASSERT_TRUE(result.has_value());
        // Having nothing to undo or redo is a success that leaves the revision at 1.
        EXPECT_EQ(session.revision, 1U);
    }
}

TEST(EditCommands, UndoIsNotADocumentChange)
{
    auto session = session_new(doc::new_document());
    ASSERT_TRUE(execute(session, "format.bold", json::Value::object()).has_value());
    // Set by hand to show that an undo drops a move that is waiting to be finished.
    session.pending_move = PendingMove{0};
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
    EXPECT_TRUE(session.undo_stack.empty());
    EXPECT_EQ(session.redo_stack.size(), 1U);
    EXPECT_FALSE(session.pending_move.has_value());
    EXPECT_EQ(session.edit_history.size(), 1U);  // only the bold command's entry
}

}
}
