#pragma once

// Undo by whole-document steps: before an undoable command runs, a copy of the document and the
// selection is stored, and undo swaps it back in. Copies share every block neither side changed,
// so a step costs the handles of the blocks plus the blocks changed afterwards.

#include "doc/document.h"
#include "doc/props/props.h"
#include "engine/selection.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

inline constexpr std::size_t kUndoLimit = 500;
inline constexpr std::string_view kTypingLabel = "Typing";

// The body's block handles in fixed-size chunks: a copy that shares every chunk whose blocks did
// not change since the previous copy, so a step costs the changed chunks, not a handle per block.
inline constexpr std::size_t kImageChunk = 64;
using BlockChunk = std::vector<doc::SharedBlock>;

using BodyImage = std::vector<std::shared_ptr<const BlockChunk>>;

// Every member of a document but the body, which is empty here. Shared: most commands leave the
// frame alone, so consecutive images hold one copy of it.
using DocumentFrame = std::shared_ptr<const doc::Document>;

// A full copy of a document, restored exactly by restore_document.
struct DocumentImage {
    DocumentFrame frame;
    BodyImage body;
};

// The body's blocks in chunks, sharing the chunks of `previous` that hold the same blocks.
[[nodiscard]] BodyImage capture_body(const doc::BlockList& blocks, const BodyImage* previous);
// As capture_body for the body, plus the frame, which is `previous_frame` itself when the
// document's frame equals it. The document is only borrowed: its body is set aside while the frame
// is compared or copied, and put back unchanged.
[[nodiscard]] DocumentImage capture_document(doc::Document& document, const BodyImage* previous,
                                             const DocumentFrame* previous_frame);
[[nodiscard]] doc::Document restore_document(const DocumentImage& image);
// True when both hold the very same blocks, chunk for chunk.
[[nodiscard]] bool same_body(const BodyImage& a, const BodyImage& b);

struct UndoStep {
    std::string label;
    DocumentImage document;
    Selection selection;
    std::optional<doc::CharProps> typing_props;
    std::optional<CellSelection> cell_selection;
    // Whether automatic direction choices were locked out: a direction command that is undone
    // gives them back.
    bool direction_fixed = false;
};

// Shared so that the executor's snapshot and checkpoints copy references, not documents.
using SharedUndoStep = std::shared_ptr<UndoStep>;
// A deque: a push at the step limit drops the oldest step, which a vector pays for with a move of
// every other step.
using UndoStack = std::deque<SharedUndoStep>;  // newest last

// What `checkpoint` saves to put the session back after a batch of commands.
struct Checkpoint {
    doc::Document document;
    Selection selection;
    std::vector<SharedUndoStep> oldest_steps;  // the steps the next pushes could drop at the limit
    UndoStack redo_stack;
    std::size_t undo_length = 0;
    std::uint64_t dropped_steps = 0;
    bool typing_open = false;
    bool join_next = false;
    bool modified = false;
    bool direction_fixed = false;
};

// The body a new copy of the session's document shares the most with: the document as the
// executor last left it, else the newest undo step's.
[[nodiscard]] const BodyImage* sharing_body(const Session& session);
// The frame a new copy shares when the document's frame has not changed: the newest undo step's.
[[nodiscard]] const DocumentFrame* sharing_frame(const Session& session);

// Records the state before a change. A "Typing" push while a typing run is open adds nothing: the
// open step already holds the state before the whole run.
void push_undo(Session& session, std::string_view label);
// Pushes a step prepared elsewhere; the redo stack stays.
void push_undo_step(Session& session, std::string_view label, doc::Document document, Selection selection);
// False, with nothing but the typing run ended, when there is nothing to undo.
bool undo(Session& session);
bool redo(Session& session);
// Undoes up to `count` steps, stopping before a step whose document is protected differently from
// the current, protected one. Returns the steps undone.
std::size_t undo_steps(Session& session, std::size_t count);
void clear_undo_history(Session& session);

[[nodiscard]] Checkpoint checkpoint(const Session& session);
void restore_checkpoint(Session& session, Checkpoint saved);

// The step itself when this is its only holder, else a full copy.
[[nodiscard]] UndoStep owned_step(SharedUndoStep step);

// Same protection mode, enforcement of formatting and attribute pairs in order.
[[nodiscard]] bool same_protection(const doc::Document& a, const doc::Document& b);

}
