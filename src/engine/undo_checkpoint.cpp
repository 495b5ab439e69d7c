/*
 * Saves a session's state before a batch of commands and puts it back afterwards. The undo stack
 * is not copied whole: its length, its drop count and, near the limit, its oldest steps are enough
 * to rebuild it after pushes.
 */
#include "engine/undo.h"

#include "engine/session.h"

#include <algorithm>
#include <utility>

namespace calvera::engine {

Checkpoint checkpoint(const Session& session)
{
    Checkpoint saved;
    saved.document = session.document;
    saved.selection = session.selection;
    constexpr std::size_t kDroppable = 4;
    // At 496 steps four pushes still fit under the limit of 500, so nothing is kept; from 497 on
    // they could drop some.
    if (session.undo_stack.size() > kUndoLimit - kDroppable)
        saved.oldest_steps.assign(session.undo_stack.begin(), session.undo_stack.begin() + kDroppable);
    saved.redo_stack = session.redo_stack;
    saved.undo_length = session.undo_stack.size();
    saved.dropped_steps = session.dropped_steps;
    saved.typing_open = session.typing_open;
    saved.join_next = session.join_next;
    saved.modified = session.modified;
    saved.direction_fixed = session.direction_fixed;
    return saved;
}

void restore_checkpoint(Session& session, Checkpoint saved)
{
    session.direction_fixed = saved.direction_fixed;
    // From 498 steps, four pushes drop two and leave 500. Putting the two back gives 502, and the
    // resize below trims the newest four, which leaves the original 498.
    if (session.dropped_steps > saved.dropped_steps) {
        const auto grown = session.dropped_steps - saved.dropped_steps;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(grown, saved.oldest_steps.size()));
        session.undo_stack.insert(session.undo_stack.begin(), saved.oldest_steps.begin(),
                                  saved.oldest_steps.begin() + static_cast<std::ptrdiff_t>(count));
    }
    session.dropped_steps = saved.dropped_steps;
    session.document = std::move(saved.document);
    session.selection = std::move(saved.selection);
    // These positions belong to the document just replaced, and the checkpoint keeps none of its
    // own.
    session.selected_objects.clear();
    if (session.undo_stack.size() > saved.undo_length)
        session.undo_stack.resize(saved.undo_length);
    session.redo_stack = std::move(saved.redo_stack);
    session.typing_open = saved.typing_open;
    session.join_next = saved.join_next;
    baseline_step(session);
    ++session.revision;
    session.modified = saved.modified;
    if (!session.modified)
        mark_saved(session);
}

}
