#pragma once

// The background spelling pass: once the document and the part of it on screen have stayed still
// for half a second, the paragraphs on screen and then the rest of the laid-out document are handed
// to the spelling engines, whose workers answer off the interface thread. The marks on the page
// follow as the answers come in; typing and scrolling never wait for them. Asking about every word
// of a long document takes tens of milliseconds even when all the answers are known, so a pass goes
// in slices of a few milliseconds a frame. The window keeps looking again every 100 ms only while a
// pass is due or the engines are busy.

#include "doc/document.h"
#include "layout/doc_layout.h"
#include "layout/geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

// The part of one laid-out page that shows on screen, in page points.
struct VisiblePageArea {
    std::uint32_t page = 0;
    layout::Rect rect;
    friend bool operator==(const VisiblePageArea&, const VisiblePageArea&) = default;
};

struct ParagraphRef {
    doc::StoryRef story;
    doc::BlockPath path;
    friend bool operator==(const ParagraphRef&, const ParagraphRef&) = default;
};

// Above this many references a pass takes no more.
inline constexpr std::size_t kMaxPassParagraphs = 4096;
inline constexpr std::size_t kPassTextBudget = 2 * 1024 * 1024;
inline constexpr double kPassQuietSeconds = 0.5;
inline constexpr double kPassPollSeconds = 0.1;
// What a pass may spend in one frame before it goes on in the next: one pass over fifty pages
// took 30 to 40 ms in a single frame, a visible stall in a drag that was under way.
inline constexpr double kPassSliceSeconds = 0.004;

// Appends the paragraphs of `items` whose lines meet `filter` (all of them without one), each
// once, looking into groups up to 31 levels deep.
void collect_paragraph_refs(std::span<const layout::PageItem> items, const std::optional<layout::Rect>& filter,
                            std::vector<ParagraphRef>& out, int depth = 0);
// Appends the paragraph's text and a line feed when it exists and the whole stays below `budget`
// bytes; true when it did.
bool append_paragraph_text(const doc::Document& document, const ParagraphRef& ref, std::string& out,
                           std::size_t budget);

// What a pass hands to the engines: the paragraphs on screen first, then the others, each list
// only as far as its text fits the budget.
struct SpellingPassPlan {
    std::vector<ParagraphRef> visible;
    std::vector<ParagraphRef> rest;
    std::string visible_text;
    std::string rest_text;
};
[[nodiscard]] SpellingPassPlan plan_spelling_pass(const doc::Document& document, const layout::DocLayout& layout,
                                                  std::span<const VisiblePageArea> visible);

// The pass's memory between frames.
struct SpellingPassState {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    std::vector<VisiblePageArea> visible;
    double due = 0;
    bool submitted = false;
    bool started = false;  // false until the first frame stored anything
    // A pass under way: the plan it follows, the next paragraph of it (the visible ones counted
    // first), whether every word so far had its answer, and whether the engines were seen at work
    // since it began. Any change drops it, since the references may no longer hold.
    std::optional<SpellingPassPlan> plan;
    std::size_t next = 0;
    bool answered = true;
    bool queued = false;
    // A slice ran in the latest frame and the pass goes on: the window asks for the next frame at
    // once. Taken by `background_spelling_wants_frame`, so that a pass the frames no longer reach
    // (the File tab drawn in place of the document) does not keep the window drawing.
    bool goes_on = false;
};

// One frame of the pass's timing. `engines_idle`: no engine has words left to answer.
struct PassFrame {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    std::vector<VisiblePageArea> visible;
    double now = 0;
    bool pointer_released = false;
    bool engines_idle = true;
};
struct PassDecision {
    bool run = false;            // hand the text to the engines now
    bool look_again = false;     // the window should wake within kPassPollSeconds
};
[[nodiscard]] PassDecision spelling_pass_step(SpellingPassState& pass, const PassFrame& frame);
// After a run: `settled` when nothing of the text is left unanswered or unqueued.
void spelling_pass_ran(SpellingPassState& pass, bool settled);

// One slice of the pass in `pass.plan`: hands its paragraphs to `submit` (true when every word
// already had its answer) from where the last slice stopped, until `out_of_time` (asked after each
// paragraph, so that every slice moves on) or the end. True when the plan is done.
[[nodiscard]] bool continue_spelling_pass(SpellingPassState& pass,
                                          const std::function<bool(const ParagraphRef&)>& submit,
                                          const std::function<bool()>& out_of_time);

// The areas of the pages on screen, from the canvas's last frame.
[[nodiscard]] std::vector<VisiblePageArea> visible_page_areas(const AppState& state);

// Once a frame: the pass over the document as the canvas showed it.
void background_spelling_frame(AppState& state, double now_seconds, bool pointer_released);
// A pass is under way and goes on in the next frame; asked once a frame.
[[nodiscard]] bool background_spelling_wants_frame(AppState& state);

}
