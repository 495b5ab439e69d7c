/*
 * Exercises the session's undo and redo stacks with small edits to a document. push_undo saves the
 * document and selection as they stand at the call, so a test pushes first and edits afterwards;
 * undo then swaps the saved state with the current one and leaves a step for redo. Around that
 * cycle the tests fix the step limit, the joining of typing, what steps share with the live
 * document, the stop at differing protection, and the roll-back of a batch through a checkpoint.
 */
#include "engine/undo.h"

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "engine/session.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

std::string body_text(const Session& session)
{
    return doc::story_plain_text(session.document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
}

// Edits the document directly and records no step, so the caller runs push_undo first if the edit
// is to be undone. A failed assertion in here returns from this helper only; the calling test
// carries on.
void append_text(Session& session, std::string_view text)
{
    const auto end = doc::story_end_pos(session.document, doc::StoryRef::body());
    ASSERT_TRUE(doc::insert_text_at(session.document, end, text, {}).has_value());
}

std::vector<std::string> labels(const UndoStack& stack)
{
    std::vector<std::string> out;
    for (const auto& step : stack)
        out.push_back(step->label);
    return out;
}

TEST(Undo, StackKeepsAtMostFiveHundredSteps)
{
    auto session = session_new(doc::new_document());
    for (int i = 0; i < 501; ++i) {
        // Step i saves the text before its own append, which is i letters. Push 501 drops "Step
        // 0", so the oldest state left is that of "Step 1", a single "x".
        push_undo(session, "Step " + std::to_string(i));
        append_text(session, "x");
    }
    EXPECT_EQ(session.undo_stack.size(), kUndoLimit);
    EXPECT_EQ(session.dropped_steps, 1U);
    EXPECT_EQ(session.undo_stack.front()->label, "Step 1");
    EXPECT_EQ(undo_steps(session, 1000), kUndoLimit);
    EXPECT_EQ(body_text(session), "x");  // the first command can no longer be undone
}

TEST(Undo, NewPushEmptiesRedo)
{
    auto session = session_new(doc::new_document());
    push_undo(session, "Bold");
    append_text(session, "a");
    ASSERT_TRUE(undo(session));
    ASSERT_EQ(session.redo_stack.size(), 1U);
    push_undo(session, "Italic");
    EXPECT_TRUE(session.redo_stack.empty());
    EXPECT_FALSE(redo(session));
}

TEST(Undo, UndoAndRedoSwapDocumentAndSelection)
{
    auto session = session_new(doc::new_document());
    push_undo(session, "Type");
    append_text(session, "abc");
    session.selection = selection_caret(doc::body_pos(0, 3));
    // Read after the edit, so that the comparison below counts only the one revision that undo
    // adds.
    const auto revision = session.revision;

    ASSERT_TRUE(undo(session));
    EXPECT_EQ(body_text(session), "");
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 0)));
    EXPECT_EQ(session.revision, revision + 1);
    EXPECT_TRUE(session.modified);
    EXPECT_EQ(labels(session.redo_stack), std::vector<std::string>{"Type"});

    ASSERT_TRUE(redo(session));
    EXPECT_EQ(body_text(session), "abc");
    EXPECT_EQ(session.selection, selection_caret(doc::body_pos(0, 3)));
    EXPECT_EQ(labels(session.undo_stack), std::vector<std::string>{"Type"});
}

TEST(Undo, TypingJoinsTheOpenTypingStep)
{
    auto session = session_new(doc::new_document());
    // The second "Typing" joins the run that is still open. "Bold" ends that run, so the last
    // "Typing" starts a new step: four pushes, three steps.
    for (const char* label : {"Typing", "Typing", "Bold", "Typing"})
        push_undo(session, label);
    EXPECT_EQ(labels(session.undo_stack), (std::vector<std::string>{"Typing", "Bold", "Typing"}));
}

TEST(Undo, EmptyStackChangesNothingButTheTypingRun)
{
    auto session = session_new(doc::new_document());
    session.typing_open = true;
    const auto revision = session.revision;
    EXPECT_FALSE(undo(session));
    EXPECT_FALSE(redo(session));
    EXPECT_FALSE(session.typing_open);
    EXPECT_EQ(session.revision, revision);
    EXPECT_FALSE(session.modified);
}

TEST(Undo, StepsShareUnchangedBlocks)
{
    auto session = session_new(doc::document_from_plain_text("a\nb\nc"));
    push_undo(session, "Type");
    ASSERT_TRUE(doc::insert_text_at(session.document, doc::body_pos(0, 1), "x", {}).has_value());
    // The insertion touched block 0 alone, so the saved body and the live one still have blocks 1
    // and 2 in common.
    const auto saved = restore_document(session.undo_stack.back()->document).body;
    EXPECT_FALSE(saved[0].shares_with(session.document.body[0]));
    EXPECT_TRUE(saved[1].shares_with(session.document.body[1]));
    EXPECT_TRUE(saved[2].shares_with(session.document.body[2]));
}

TEST(Undo, StepsShareTheFrameUntilItChanges)
{
    auto session = session_new(doc::document_from_plain_text("a"));
    push_undo(session, "One");
    append_text(session, "x");
    push_undo(session, "Two");
    // The reference reaches into the step through the stack's pointer, so it stays valid while
    // later pushes lengthen the stack.
    const auto& first = session.undo_stack[0]->document.frame;
    EXPECT_EQ(first, session.undo_stack[1]->document.frame);

    session.document.settings.make_mut().trackChanges = true;
    push_undo(session, "Three");
    EXPECT_NE(first, session.undo_stack[2]->document.frame);
    // Undoing back over the change restores the frame each step saved.
    session.document.settings.make_mut().trackChanges = false;
    ASSERT_TRUE(undo(session));
    EXPECT_TRUE(session.document.settings->trackChanges);
    ASSERT_TRUE(undo(session));
    EXPECT_FALSE(session.document.settings->trackChanges);
    EXPECT_EQ(body_text(session), "ax");
}

TEST(Undo, StepsStopAtDifferentProtection)
{
    struct Case {
        bool protect_now;
        std::size_t expected;
    };
    for (const Case& c : {Case{true, 2}, Case{false, 3}}) {
        SCOPED_TRACE(c.protect_now);
        auto session = session_new(doc::new_document());
        // Each step holds the protection in force when it was pushed: none for "One" and
        // "Protect", readOnly for "Two" and "Three" in the first case. There, undoing "Three" and
        // "Two" makes 2, and "Protect" ends the run. In the second case the request for 3 is met
        // in full.
        push_undo(session, "One");
        push_undo(session, "Protect");
        if (c.protect_now)
            session.document.settings.make_mut().protection = base::OptStr("readOnly");
        push_undo(session, "Two");
        push_undo(session, "Three");
        // With protection on, the step from before protection was switched on is not restored.
        EXPECT_EQ(undo_steps(session, 3), c.expected);
    }
}

TEST(Undo, CheckpointRestoresStepsDroppedAtTheLimit)
{
    auto session = session_new(doc::new_document());
    for (int i = 0; i < 498; ++i)
        push_undo(session, "Step " + std::to_string(i));
    const auto before = session.undo_stack;
    session.join_next = true;
    auto saved = checkpoint(session);
    // 498 steps and 4 more make 502, two over the limit of 500. The four pushes count singly,
    // although join_next was on when the checkpoint was taken.
    for (int i = 0; i < 4; ++i) {
        push_undo(session, "Batch");
        append_text(session, "z");
    }
    EXPECT_EQ(session.dropped_steps, 2U);
    restore_checkpoint(session, std::move(saved));
    EXPECT_EQ(session.undo_stack, before);
    EXPECT_EQ(session.dropped_steps, 0U);
    EXPECT_EQ(body_text(session), "");
    EXPECT_TRUE(session.join_next);
    EXPECT_FALSE(session.modified);
    EXPECT_FALSE(is_modified(session));
}

TEST(Undo, OwnedStepCopiesOnlyWhenShared)
{
    auto step = std::make_shared<UndoStep>();
    step->label = "Bold";
    auto other = step;
    // step and other own the same object here, so owned_step has to copy it: moving its contents
    // out would disturb the label that other still reads.
    auto copy = owned_step(step);
    EXPECT_EQ(copy.label, "Bold");
    EXPECT_EQ(other->label, "Bold");
}

}
}
