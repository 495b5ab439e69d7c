#pragma once

// What the page driver's units share besides its public entries: the page driver pours the body
// (page_driver.cpp) with the paragraph placement of page_driver_paragraphs.cpp, measures a section's
// bands and opens its first page, lays out the finished pages' headers and footers and compares
// pages with page_driver_bands.cpp, and matches the body with the last run's record, takes the old
// pages over where the flows meet and leaves the record of the run for the next one with
// page_driver_record.cpp.

#include "doc/section.h"
#include "layout/layout_state.h"
#include "layout/flow_record.h"
#include "layout/page_driver.h"
#include "layout/page_flow.h"
#include "layout/run_preparation.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace calvera::layout {

// Where the body and the footer band of a section's pages begin, on its first page and on the others.
struct SectionBands {
    float body_top = 0;
    float first_body_top = 0;
    float footer_top = kNoFooterTop;
    float first_footer_top = kNoFooterTop;
};

// The bands of section `index` under the headers and footers it inherits; `section` is the page it
// pours onto. The screen page and sections of vertical text keep their margins.
[[nodiscard]] SectionBands measure_section_bands(LayoutState& state, const std::vector<doc::SectionEntry>& sections,
                                                 std::size_t index, const doc::SectionProps& section, bool screen);

// How a section begins.
struct SectionOpening {
    const std::vector<doc::SectionEntry>& sections;
    const std::vector<doc::SectionProps>& records;  // the pages the sections pour onto
    std::size_t index = 0;
    doc::SectionStart start = doc::SectionStart::NextPage;  // as the section asks, the first one on a new page
    doc::TextDirection previous_direction = doc::TextDirection::Horizontal;  // of the section before
    std::size_t first_block = 0;
    const SectionBands& bands;
    const doc::Settings& settings;
    bool screen = false;
};

// Pours on below the section before when the section continues it on the same page; otherwise opens
// the section's first page, after a blank page of the section before when an even or odd start, or
// a restarted page number with different even and odd headers, asks for one.
void open_section(const SectionOpening& opening, LayoutState& state, PageFlow& flow);

// Headers and footers of every page, laid out with the page's own field values.
void lay_out_page_decorations(LayoutState& state, PageList& pages, const std::vector<doc::SectionEntry>& sections);

// What the headers and footers of pages are chosen and numbered by: each section's inherited sets,
// the page counts their fields show.
struct PageDecorations {
    std::vector<doc::HeaderSet> headers;
    std::vector<doc::HeaderSet> footers;
    std::vector<std::uint32_t> section_pages;  // per section, at least 1 read
    std::uint32_t total = 1;
    bool even_odd = false;
};

[[nodiscard]] PageDecorations page_decorations(const doc::Document& document,
                                               const std::vector<doc::SectionEntry>& sections,
                                               std::vector<std::uint32_t> section_pages, std::uint32_t total);
// The header and footer of page `p`; the page before it (or its stand-in) tells whether it opens
// its section. Sets the state's page field values.
void decorate_page(LayoutState& state, PageList& pages, std::size_t p, const std::vector<doc::SectionEntry>& sections,
                   const PageDecorations& decorations);
// One page moved as apply_mirror_margins moves an even page; odd pages stay.
void mirror_page_margins(LayoutPage& page, const std::vector<doc::SectionEntry>& sections);

// Even pages moved by the difference of the margins, for mirrored margins.
void apply_mirror_margins(PageList& pages, const std::vector<doc::SectionEntry>& sections);

// The pages of a run that hands them out as they are finished: each one gets its header and footer
// (with the page counts the run assumes), its mirrored margins, goes to the sink and is replaced in
// the run's list by a stand-in without items, which keeps what later pages and the end of the run
// read of it (section, number, sizes). The paragraph caches are emptied every so many pages, as
// nothing finished can hit them again.
class StreamWindow {
public:
    StreamWindow(const PageSink& sink, const LayoutState& state, const std::vector<doc::SectionEntry>& sections,
                 const PageCounts& counts);

    // Hands out the pages before `end` not handed out yet.
    void flush(PageFlow& flow, std::size_t end);
    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    const PageSink& m_sink;
    // Headers and footers are laid out with a state of their own, so that what they count (list
    // numbers, equations, page field values) never reaches the body still being poured.
    LayoutState m_state;
    const std::vector<doc::SectionEntry>& m_sections;
    PageDecorations m_decorations;
    bool m_mirror = false;
    std::size_t m_handed_out = 0;
    std::size_t m_since_prune = 0;
    bool m_stopped = false;
};

// The old run's page at the mark holds the same page as the one being filled: its items up to the
// mark are the new ones, and it was opened alike.
[[nodiscard]] bool open_page_matches(const PageFlow& flow, const PageList& old_pages, const FlowMark& mark);

// How the body matches the last run's record.
struct RecordMatch {
    const FlowResume* resume = nullptr;  // where the run pours on from, taking the pages before over
    std::size_t meet_from = std::numeric_limits<std::size_t>::max();  // the first block the flows may meet at
    // How many blocks at the start and, with the body as long, at the end are the old record's own.
    std::size_t shared_head = 0;
    std::size_t shared_tail = 0;
};

[[nodiscard]] RecordMatch match_flow_record(const FlowRecord& old, const doc::BlockList& body);

// The flow met the old one at body block `block`, standing as the old one stood there.
struct FlowMeeting {
    std::size_t block = 0;
    const FlowMark& then;  // the old run's mark at the block
    const FlowRecord& old;
    const std::vector<FlowMark>* old_marks = nullptr;  // `marks` itself when they are updated in place
    std::vector<FlowMark>& marks;
    std::vector<std::shared_ptr<const FlowResume>>& resumes;
    std::size_t block_count = 0;
};

// Where the run's bookkeeping stands after the body: the cache lookups made, the used keys logged,
// and whether what follows the last block shows page counts.
struct RunEnd {
    std::uint64_t lookups_end = 0;
    std::uint64_t logged_keys_end = 0;
    bool page_count_fields_after = false;
};

// The rest of the old pages follow the flow, the old page being filled taking the place of the new
// one; the old marks, resume points and used keys after the meeting are taken over, shifted to this
// run's counts.
[[nodiscard]] RunEnd take_over_after_meeting(const FlowMeeting& meeting, PageFlow& flow, LayoutState& state,
                                             LayoutContext& context);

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
