#pragma once

// Marks without a new layout. The background checkers answer after a paragraph was laid out; their
// answers move the proofing revision but not the generation the layout caches key on, so a layout
// that is otherwise still valid is kept and only the marks of paragraphs that were waiting for an
// answer are computed again. Lines, glyphs and page breaks stay as they are.
//
// The view asks for its layout every frame, so the work is spread over frames: each step refreshes
// a few paragraphs within a time budget, those the caller names first, and leaves the rest queued.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/layout_context.h"
#include "layout/layout_options.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace calvera::layout {

// A step refreshes at most this many paragraphs the caller named (its positions and the pages it
// lists), and stops taking more of them once this much time has passed and one was done.
inline constexpr std::size_t kPriorityRefreshes = 8;
inline constexpr double kPriorityBudgetMs = 4;
// In all, a step refreshes at most this many paragraphs and takes at most this many turns of the
// queue, and stops going through the queue once this much time has passed.
inline constexpr std::size_t kStepRefreshes = 16;
inline constexpr std::size_t kStepQueueTurns = 16;
inline constexpr double kStepBudgetMs = 8;
// Of the paragraphs shown at one position (a paragraph split across pages or columns has a piece
// on each) a step takes at most this many, and it looks at most at this many paragraphs of the
// listed pages.
inline constexpr std::size_t kPositionPieces = 4;
inline constexpr std::size_t kPriorityPageLooks = 16;

struct ParagraphPosition {
    doc::StoryRef story;
    doc::BlockPath path;

    friend bool operator==(const ParagraphPosition&, const ParagraphPosition&) = default;
};

// What the caller wants marked before the rest: `second`, then `first` (say the caret's paragraph,
// and the other end of a selection that spans paragraphs), then the paragraphs of `priority_pages`
// in that order (the pages on screen). Page indices past the layout are passed over.
struct RefreshFocus {
    std::optional<ParagraphPosition> first;
    std::optional<ParagraphPosition> second;
    std::vector<std::size_t> priority_pages;
};

// The time a step may take, in milliseconds of `clock` (empty: a monotonic clock).
struct RefreshBudget {
    double priority_ms = kPriorityBudgetMs;
    double step_ms = kStepBudgetMs;
    std::function<double()> clock;
};

struct MarksRefresh {
    std::size_t checked = 0;   // paragraphs whose marks were computed again
    std::size_t replaced = 0;  // of those, paragraphs whose marks changed
    bool more = false;         // queued paragraphs this step left for the next one
};

// Points the items of a layout just made at the paragraph layouts earlier refreshes put in place
// of the ones it shows; layout_document calls it last. Pages still shared are copied first.
void point_at_refreshed_marks(DocLayout& layout, LayoutContext& context);

// Notes which paragraphs each page of a layout just made shows and queues those whose marks are
// not final; layout_document calls it after point_at_refreshed_marks. Paragraphs not in the
// paragraph cache are left out: there is nothing to refresh them in.
void index_shown_paragraphs(const DocLayout& layout, LayoutContext& context);

// One step: computes again the marks of shown paragraphs whose marks were not final and were
// computed against an older proofing revision, those of `focus` first, within `budget`, and points
// the page items that show a changed paragraph at a copy with the new marks. `layout` is replaced
// by a copy when anything changed (holders of the old one keep it as it was); it is left alone
// otherwise. Nothing happens with proofing not shown. Call again while `more` is set.
MarksRefresh refresh_proof_marks(SharedDocLayout& layout, const doc::Document& document, LayoutContext& context,
                                 const LayoutOptions& options, const RefreshFocus& focus = {},
                                 const RefreshBudget& budget = {});

}
