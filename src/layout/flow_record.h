#pragma once

// What one complete run of the page driver leaves for the next: the pages it made, and at every
// top-level block the state of the flow. After an edit the next run takes the old pages over up to
// a little before the first changed block, pours from there, and once the flow stands at a block
// boundary exactly as the old run stood there, with every later block unchanged, it takes the old
// pages after that point instead of pouring the rest again.

#include "doc/document.h"
#include "doc/story.h"
#include "layout/doc_layout.h"
#include "layout/layout_options.h"
#include "layout/layout_passes.h"
#include "layout/layout_state.h"
#include "layout/page_flow.h"
#include "layout/run_preparation.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace calvera::layout {

// Blocks before an edit whose placement reads ahead into later blocks: keep-with-next looks at up
// to eight blocks after its own and the spacing test at the next one. A run resumes at least this
// many blocks before the first changed one.
inline constexpr std::size_t kFlowLookAhead = 10;

// The flow and run state at a block boundary, as far as the pouring of later blocks reads it. Floats
// are held by their bit patterns, so that equality is exact and a NaN equals itself. Its copies, moves
// and destructor are compiled once, in flow_record.cpp: the page driver keeps a mark a block.
struct FlowMark {
    FlowMark();
    FlowMark(const FlowMark&);
    FlowMark(FlowMark&&) noexcept;
    FlowMark& operator=(const FlowMark&);
    FlowMark& operator=(FlowMark&&) noexcept;
    ~FlowMark();

    std::uint64_t pages = 0;  // pages open, the last one being filled
    std::uint64_t items = 0;  // body items of the last page
    std::uint64_t section_index = 0;
    std::uint64_t first_body_item = 0;
    std::uint64_t column_index = 0;
    std::optional<std::uint64_t> column_break_page;
    std::optional<std::uint32_t> pending_page_number;
    std::optional<std::uint64_t> next_format_block;  // the block whose format the look-ahead holds
    std::optional<std::string> previous_style;
    std::shared_ptr<const doc::ListCounters> lists;
    std::uint32_t cursor_y = 0;
    std::uint32_t body_top = 0;
    std::uint32_t limit_bottom = 0;
    std::uint32_t body_bottom = 0;
    std::uint32_t columns_bottom = 0;
    std::uint32_t content_bottom = 0;
    std::uint32_t footer_top = 0;
    std::uint32_t previous_space_after = 0;
    std::uint32_t page_number = 0;
    std::uint32_t line_counter = 0;
    std::uint32_t equation_counter = 0;
    std::uint32_t field_page_number = 0;
    std::uint32_t field_page_count = 0;
    std::uint32_t field_section_pages = 0;
    std::uint32_t field_section_number = 0;
    doc::NumFormat field_format = doc::NumFormat::Decimal;
    GridMetrics grid;
    std::uint16_t flags = 0;
    // Whether a later run may meet the flow here: no notes waiting, nothing floating on the page,
    // top-aligned and outside a section whose columns are balanced.
    bool comparable = false;
    // Bookkeeping, not compared: the cache lookups the run had made before this block, how many
    // used keys it had logged, and whether this block's paragraphs show page counts.
    std::uint64_t lookups = 0;
    std::uint64_t logged_keys = 0;
    bool page_count_fields = false;

    [[nodiscard]] bool same_flow(const FlowMark& other) const;
};

[[nodiscard]] FlowMark flow_mark(const PageFlow& flow, const LayoutState& state,
                                 const std::shared_ptr<const doc::ListCounters>& lists, bool balancing);

// Everything needed to pour on from a block boundary: the flow without its pages, the mutable run
// state, and how far the pages were filled.
struct FlowResume {
    PageFlow flow;  // pages left empty; page marks kept
    std::uint64_t block = 0;
    std::uint64_t page_count = 0;
    std::uint64_t last_page_items = 0;
    PageFieldState page_fields;
    doc::ListCounters list_counters;
    std::optional<std::pair<std::uint64_t, doc::ResolvedParaFormat>> next_body_format;
    GridMetrics grid;
    std::uint32_t equation_counter = 0;
    bool hide_deleted = false;
    bool watch_total_page_fields = true;
    bool total_page_field_seen = false;
};

[[nodiscard]] std::shared_ptr<const FlowResume> take_flow_resume(PageFlow& flow, const LayoutState& state,
                                                                 std::uint64_t block);
// Puts the flow and state back to the resume point, with the old pages up to it: the finished ones
// shared, the one being filled a copy of its items up to the resume point.
void restore_flow_resume(const FlowResume& resume, const PageList& old_pages, PageFlow& flow, LayoutState& state);

struct FlowRecord {
    // What the run read besides the body blocks; a later run uses the record only when all agree.
    LayoutOptions options;
    std::uint64_t formatting_fingerprint = 0;
    std::uint64_t cache_key = 0;  // of the proofing options and generation
    doc::Document frame;  // the document with an empty body: its shared parts are compared by identity
    std::vector<doc::SectionEntry> sections;
    std::deque<QueuedEndnote> endnotes;
    PageCounts counts;
    NotePageMap note_pages;
    std::uint64_t note_digest = 0;
    std::shared_ptr<const NoteNumbers> note_numbers;  // as the run numbered the body's notes
    std::uint64_t bookmark_pages_digest = 0;
    std::vector<std::uint64_t> invisible_paragraphs;

    doc::BlockList body;                                   // the blocks as they were poured
    std::vector<FlowMark> marks;                           // before each body block
    std::vector<std::shared_ptr<const FlowResume>> resumes;  // by ascending block, about one a page
    std::vector<std::uint64_t> used_keys;                  // the run's used-key log
    std::uint64_t lookups_end = 0;      // cache lookups of the run before the page decorations
    std::uint64_t logged_keys_end = 0;  // used keys logged by then
    bool page_count_fields_after = false;  // after the last block: endnotes
    PageList pages;                     // the finished pages, shared with the layout
};

// Whether `record` was made from the same inputs as the run `prep` prepares.
[[nodiscard]] bool flow_record_applies(const FlowRecord& record, const PageRunInput& input,
                                       const RunPreparation& prep, const LayoutContext& context,
                                       std::uint64_t cache_key);

// The document without its body, sharing everything else.
[[nodiscard]] doc::Document document_frame(const doc::Document& document);

}
