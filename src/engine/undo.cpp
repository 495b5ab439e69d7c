/*
 * Keeps the undo history as whole-document steps on two stacks. A push captures the state before a
 * change, so it has to run before the document is touched. Undo and redo take the newest step from
 * one stack, exchange its state with the session's and put it on the other, so one step object
 * serves both directions. New images share chunks and frames with the session's latest ones, which
 * keeps a step cheap.
 */
#include "engine/undo.h"

#include "engine/session.h"

#include <utility>

namespace calvera::engine {

const BodyImage* sharing_body(const Session& session)
{
    // The pointer leads into the session itself, so it is good only until `normal_body` or the
    // undo stack changes; the pushes finish their capture before they append.
    if (session.normal_body)
        return &*session.normal_body;
    return session.undo_stack.empty() ? nullptr : &session.undo_stack.back()->document.body;
}

const DocumentFrame* sharing_frame(const Session& session)
{
    return session.undo_stack.empty() ? nullptr : &session.undo_stack.back()->document.frame;
}

namespace {

void append_limited(Session& session, SharedUndoStep step)
{
    // With 500 steps held, the oldest goes and the size stays 500. The count of dropped steps
    // tells restore_checkpoint how many to put back at the front.
    if (session.undo_stack.size() >= kUndoLimit) {
        session.undo_stack.erase(session.undo_stack.begin());
        ++session.dropped_steps;
    }
    session.undo_stack.push_back(std::move(step));
}

void count_change(Session& session)
{
    baseline_step(session);
    // The revision rises for undo and redo too and never returns to an earlier number, so a
    // restored document is not taken for the one last seen under that number.
    ++session.revision;
    session.modified = true;
}

// The step's saved state and the session's current one change places; the step keeps its label.
void swap_state(Session& session, UndoStep& step)
{
    // The step's own image is the nearest to the current document, so it shares the most.
    auto current = capture_document(session.document, &step.document.body, &step.document.frame);
    // The capture above has to come first: this line overwrites the session's only copy of its
    // current state.
    session.document = restore_document(step.document);
    step.document = std::move(current);
    std::swap(step.selection, session.selection);
    std::swap(step.typing_props, session.typing_props);
    std::swap(step.cell_selection, session.cell_selection);
    std::swap(step.direction_fixed, session.direction_fixed);
}

}

void push_undo(Session& session, std::string_view label)
{
    // Three letters typed as three "Typing" pushes leave one step; a push with another label ends
    // the run. The early return can leave the redo stack alone, because the push that opened the
    // run cleared it.
    if (label == kTypingLabel) {
        if (session.typing_open)
            return;
        session.typing_open = true;
    } else {
        session.typing_open = false;
    }
    auto image = capture_document(session.document, sharing_body(session), sharing_frame(session));
    auto step = std::make_shared<UndoStep>(UndoStep{std::string(label), std::move(image), session.selection,
                                                    session.typing_props, session.cell_selection,
                                                    session.direction_fixed});
    append_limited(session, std::move(step));
    session.redo_stack.clear();
}

void push_undo_step(Session& session, std::string_view label, doc::Document document, Selection selection)
{
    auto image = capture_document(document, sharing_body(session), sharing_frame(session));
    // Only the document and the selection come from the caller: the typing properties and the
    // direction lock are the session's at this moment, and no cell selection is kept.
    auto step = std::make_shared<UndoStep>(UndoStep{std::string(label), std::move(image),
                                                    std::move(selection), session.typing_props, std::nullopt,
                                                    session.direction_fixed});
    append_limited(session, std::move(step));
    session.typing_open = false;
}

UndoStep owned_step(SharedUndoStep step)
{
    // Callers must move their handle in, since a handle left behind makes the count two and forces
    // the copy. A step that a checkpoint also holds is copied, because moving from it would empty
    // the checkpoint's step as well.
    if (step.use_count() == 1)
        return std::move(*step);
    return *step;
}

bool undo(Session& session)
{
    session.typing_open = false;
    if (session.undo_stack.empty())
        return false;
    auto step = owned_step(std::move(session.undo_stack.back()));
    session.undo_stack.pop_back();
    swap_state(session, step);
    // After the swap the step holds the state from before this undo, which is what redo has to
    // bring back.
    session.redo_stack.push_back(std::make_shared<UndoStep>(std::move(step)));
    count_change(session);
    return true;
}

bool redo(Session& session)
{
    session.typing_open = false;
    if (session.redo_stack.empty())
        return false;
    auto step = owned_step(std::move(session.redo_stack.back()));
    session.redo_stack.pop_back();
    swap_state(session, step);
    // Going through push_undo here would clear the redo steps still waiting.
    session.undo_stack.push_back(std::make_shared<UndoStep>(std::move(step)));
    count_change(session);
    return true;
}

bool same_protection(const doc::Document& a, const doc::Document& b)
{
    const auto& x = *a.settings;
    const auto& y = *b.settings;
    return x.protection == y.protection && x.protectFormatting == y.protectFormatting &&
           x.protectHash == y.protectHash;
}

std::size_t undo_steps(Session& session, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        // The test sits in this loop and not in `undo`. With a protected document, a count of 5
        // and a third step protected differently, two steps are undone and 2 is returned. The
        // frame is enough for the compare, as the settings are part of it.
        if (!session.undo_stack.empty() && session.document.settings->protection &&
            !same_protection(*session.undo_stack.back()->document.frame, session.document))
            break;
        if (!undo(session))
            break;
        ++done;
    }
    return done;
}

void clear_undo_history(Session& session)
{
    session.undo_stack.clear();
    session.redo_stack.clear();
    session.typing_open = false;
}

}
