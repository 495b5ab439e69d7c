#pragma once

// What the page driver's units share besides its public entries: the page driver pours the body
// (page_driver.cpp) with the paragraph placement of page_driver_paragraphs.cpp, lays out the
// finished pages' headers and footers and compares pages with page_driver_bands.cpp, and leaves
// the record of the run for the next one with page_driver_record.cpp.

#include "doc/section.h"
#include "layout/layout_state.h"
#include "layout/flow_record.h"
#include "layout/page_driver.h"
#include "layout/page_flow.h"
#include "layout/run_preparation.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace calvera::layout {

// Headers and footers of every page, laid out with the page's own field values.
void lay_out_page_decorations(LayoutState& state, PageList& pages, const std::vector<doc::SectionEntry>& sections);

// Even pages moved by the difference of the margins, for mirrored margins.
void apply_mirror_margins(PageList& pages, const std::vector<doc::SectionEntry>& sections);

// The old run's page at the mark holds the same page as the one being filled: its items up to the
// mark are the new ones, and it was opened alike.
[[nodiscard]] bool open_page_matches(const PageFlow& flow, const PageList& old_pages, const FlowMark& mark);

// What a run leaves for the next one to take pages over from.
struct RunRecordParts {
    const PageRunInput& input;
    const RunPreparation& prep;
    std::uint64_t cache_key = 0;
    const std::deque<QueuedEndnote>& endnotes_at_start;
    FlowRecord* old = nullptr;  // the last run's record, when this run read it
    bool old_alone = false;     // nothing but this run holds the old record
    std::size_t shared_head = 0;  // body blocks at the start and the end the old record shares
    std::size_t shared_tail = 0;
    std::vector<FlowMark>& marks;                              // moved into the record
    std::vector<std::shared_ptr<const FlowResume>>& resumes;  // moved into the record
    std::uint64_t lookups_end = 0;
    std::uint64_t logged_keys_end = 0;
    bool page_count_fields_after = false;
    const PageList& pages;
};

// The record of the run, left in the run's context.
void keep_flow_record(const RunRecordParts& run);

}
