#include "engine/undo.h"

#include "engine/session.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace calvera::engine {

// The chunk compare reads the handles as bytes: a handle must be exactly its two pointers.
static_assert(sizeof(doc::SharedBlock) == 2 * sizeof(void*));

BodyImage capture_body(const doc::BlockList& blocks, const BodyImage* previous)
{
    BodyImage body;
    const std::size_t chunks = (blocks.size() + kImageChunk - 1) / kImageChunk;
    body.reserve(chunks);
    for (std::size_t c = 0; c < chunks; ++c) {
        const std::size_t begin = c * kImageChunk;
        const std::size_t end = std::min(begin + kImageChunk, blocks.size());
        if (previous && c < previous->size()) {
            // Handles that hold the same block have the same bytes, so one compare of the whole
            // chunk tells; equal bytes can only mean the same blocks.
            const auto& old = *(*previous)[c];
            if (old.size() == end - begin &&
                std::memcmp(static_cast<const void*>(old.data()), static_cast<const void*>(blocks.data() + begin),
                            old.size() * sizeof(doc::SharedBlock)) == 0) {
                body.push_back((*previous)[c]);
                continue;
            }
        }
        body.push_back(std::make_shared<const BlockChunk>(blocks.begin() + static_cast<std::ptrdiff_t>(begin),
                                                          blocks.begin() + static_cast<std::ptrdiff_t>(end)));
    }
    return body;
}

DocumentImage capture_document(doc::Document& document, const BodyImage* previous,
                                const DocumentFrame* previous_frame)
{
    DocumentImage image;
    doc::BlockList body = std::move(document.body);
    document.body.clear();
    // Unchanged members share their records, so the compare is mostly pointer checks.
    if (previous_frame && *previous_frame && **previous_frame == document)
        image.frame = *previous_frame;
    else
        image.frame = std::make_shared<const doc::Document>(document);
    document.body = std::move(body);
    image.body = capture_body(document.body, previous);
    return image;
}

doc::Document restore_document(const DocumentImage& image)
{
    doc::Document document = *image.frame;
    std::size_t count = 0;
    for (const auto& chunk : image.body)
        count += chunk->size();
    document.body.reserve(count);
    for (const auto& chunk : image.body)
        document.body.insert(document.body.end(), chunk->begin(), chunk->end());
    return document;
}

bool same_body(const BodyImage& a, const BodyImage& b) { return a == b; }

const BodyImage* sharing_body(const Session& session)
{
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
    if (session.undo_stack.size() >= kUndoLimit) {
        session.undo_stack.erase(session.undo_stack.begin());
        ++session.dropped_steps;
    }
    session.undo_stack.push_back(std::move(step));
}

void count_change(Session& session)
{
    baseline_step(session);
    ++session.revision;
    session.modified = true;
}

// The step's saved state and the session's current one change places; the step keeps its label.
void swap_state(Session& session, UndoStep& step)
{
    // The step's own image is the nearest to the current document, so it shares the most.
    auto current = capture_document(session.document, &step.document.body, &step.document.frame);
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
    auto step = std::make_shared<UndoStep>(UndoStep{std::string(label), std::move(image),
                                                    std::move(selection), session.typing_props, std::nullopt,
                                                    session.direction_fixed});
    append_limited(session, std::move(step));
    session.typing_open = false;
}

UndoStep owned_step(SharedUndoStep step)
{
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

Checkpoint checkpoint(const Session& session)
{
    Checkpoint saved;
    saved.document = session.document;
    saved.selection = session.selection;
    constexpr std::size_t kDroppable = 4;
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
    if (session.dropped_steps > saved.dropped_steps) {
        const auto grown = session.dropped_steps - saved.dropped_steps;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(grown, saved.oldest_steps.size()));
        session.undo_stack.insert(session.undo_stack.begin(), saved.oldest_steps.begin(),
                                  saved.oldest_steps.begin() + static_cast<std::ptrdiff_t>(count));
    }
    session.dropped_steps = saved.dropped_steps;
    session.document = std::move(saved.document);
    session.selection = std::move(saved.selection);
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
