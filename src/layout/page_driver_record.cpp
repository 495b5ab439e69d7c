/*
 * Lets a layout run reuse the result of the run before it. The old and new block lists are
 * compared to find a point to resume from and the block from which the two bodies agree again.
 * Once the new flow meets the old one, the remaining pages, marks and resume points are taken from
 * the old record, with running counts rebased to this run. The finished run is then stored in the
 * context as the record for the next comparison.
 */
#include "layout/page_driver_internal.h"

#include <algorithm>
#include <utility>

namespace calvera::layout {

namespace {

// The latest resume point at or before `limit`.
const FlowResume* resume_before(const FlowRecord& record, std::size_t limit)
{
    // The walk starts at the back and stops at the first fit, which is the latest one only as long
    // as resumes are stored in ascending block order. With points at 0, 20 and 40, a limit of 35
    // gives the one at 20.
    for (auto it = record.resumes.rbegin(); it != record.resumes.rend(); ++it) {
        if ((*it)->block <= limit)
            return it->get();
    }
    return nullptr;
}

// Rebases a running count of the old run onto this one: with `from` 100 and `to` 130, a value of
// 150 becomes 180. A value below `from` gives `to`, so the unsigned subtraction cannot wrap.
std::uint64_t shifted(std::uint64_t value, std::uint64_t from, std::uint64_t to)
{
    return value >= from ? to + (value - from) : to;
}

}

// The resume point in the result is a plain pointer into the old record, which keeps ownership, so
// it must not outlive that record.
RecordMatch match_flow_record(const FlowRecord& old, const doc::BlockList& body)
{
    RecordMatch match;
    const std::size_t block_count = body.size();
    const auto& was = old.body;
    std::size_t prefix = 0;
    while (prefix < std::min(block_count, was.size()) && body[prefix].shares_with(was[prefix]))
        ++prefix;
    const bool unchanged = prefix == block_count && was.size() == block_count;
    match.shared_head = prefix;
    // A common tail is sought only when both bodies are equally long, so that an index means the
    // same position in both, and when the old marks cover every block.
    if (was.size() == block_count && old.marks.size() == block_count) {
        std::size_t suffix = 0;
        // The bound keeps head and tail from overlapping. With ten blocks of which only index 4
        // changed, prefix is 4, suffix is 5 and meet_from is 5.
        while (suffix < block_count - prefix &&
               body[block_count - 1 - suffix].shares_with(was[block_count - 1 - suffix]))
            ++suffix;
        // An unchanged body leaves the suffix at 0, which would put meet_from at the end of the
        // body, so that case is set to 0 explicitly.
        match.meet_from = unchanged ? 0 : block_count - suffix;
        match.shared_tail = suffix;
    }
    // After a change the resume point must lie at least kFlowLookAhead blocks before the first
    // differing block; a shorter common head gives no resume point.
    if (unchanged)
        match.resume = resume_before(old, block_count);
    else if (prefix >= kFlowLookAhead)
        match.resume = resume_before(old, prefix - kFlowLookAhead);
    if (match.resume && match.resume->block >= old.marks.size())
        match.resume = nullptr;
    return match;
}

// Both flows must already have a page here, because the last index is computed as a count minus
// one on each side.
RunEnd take_over_after_meeting(const FlowMeeting& meeting, PageFlow& flow, LayoutState& state, LayoutContext& context)
{
    const FlowRecord* old = &meeting.old;
    const std::vector<FlowMark>* old_marks = meeting.old_marks;
    std::vector<FlowMark>& marks = meeting.marks;
    std::vector<std::shared_ptr<const FlowResume>>& resumes = meeting.resumes;
    const std::size_t block_count = meeting.block_count;

    // The flow stands as the old one stood here: the rest of the old pages follow, the page
    // being filled with the old items after this point.
    const std::size_t k = meeting.block;
    const FlowMark& then = meeting.then;
    const FlowMark& now = marks[k];
    // The page being filled holds the old one's items up to here and was opened alike, so the
    // old page itself takes its place; its decorations are laid out again with the others.
    flow.pages.set_shared(flow.pages.size() - 1, old->pages.handle(then.pages - 1));
    // then.pages is a count: with 3, old page index 2 has just replaced the page being filled, and
    // index 3 onwards is appended.
    flow.pages.append_shared(old->pages, then.pages);
    context.cache_hits += old->lookups_end - then.lookups;
    const auto& log = old->used_keys;
    // Keys logged by the old run after the meeting are entered again, so those behind the pages
    // taken over still count as used in this run. The minimum keeps the index inside the log.
    for (std::uint64_t key = then.logged_keys; key < std::min<std::uint64_t>(old->logged_keys_end, log.size()); ++key)
        context.used_keys.insert_hash(log[key]);
    for (std::size_t b = k; b < block_count; ++b) {
        if (b > k) {
            // The old marks may be the very vector being filled; its entries after k then only
            // need their counts shifted.
            if (old_marks != &marks)
                marks[b] = (*old_marks)[b];
            marks[b].lookups = shifted(marks[b].lookups, then.lookups, now.lookups);
            marks[b].logged_keys = shifted(marks[b].logged_keys, then.logged_keys, now.logged_keys);
        } else {
            // `now` refers to marks[k], so the counts of that mark stay this run's own: every
            // later shift reads them.
            marks[b].page_count_fields = then.page_count_fields;
        }
        if (marks[b].page_count_fields)
            state.total_page_field_seen = true;
    }
    for (const auto& point : old->resumes) {
        if (point->block >= k)
            resumes.push_back(point);
    }
    RunEnd end;
    end.page_count_fields_after = old->page_count_fields_after;
    state.total_page_field_seen = state.total_page_field_seen || end.page_count_fields_after;
    end.lookups_end = shifted(old->lookups_end, then.lookups, now.lookups);
    end.logged_keys_end = shifted(old->logged_keys_end, then.logged_keys, now.logged_keys);
    return end;
}

void keep_flow_record(const RunRecordParts& run)
{
    const PageRunInput& input = run.input;
    const doc::Document& document = input.document;
    LayoutContext& context = input.context;
    const LayoutState& state = run.prep.state;
    const std::size_t block_count = document.body.size();
    FlowRecord* old = run.old;
    auto record = std::make_shared<FlowRecord>();
    record->options = input.options;
    record->formatting_fingerprint = context.formatting_fingerprint;
    record->cache_key = run.cache_key;
    record->frame = document_frame(document);
    record->sections = run.prep.sections;
    record->endnotes = run.endnotes_at_start;
    record->counts = input.counts;
    record->note_pages = input.note_pages;
    record->note_digest = state.note_digest;
    record->note_numbers = state.note_numbers;
    record->bookmark_pages_digest = state.bookmark_pages_digest;
    record->invisible_paragraphs = state.invisible_paragraphs;
    if (old && run.old_alone && old->body.size() == block_count) {
        // The old record is this run's alone: its body is refilled where the document changed,
        // rather than every block's handle copied and the old ones released.
        record->body = std::move(old->body);
        // Head and tail already hold the same blocks. With ten blocks, a shared head of 4 and a
        // shared tail of 5, only index 4 is replaced.
        for (std::size_t b = run.shared_head; b < block_count - run.shared_tail; ++b)
            record->body[b] = document.body[b];
    } else {
        record->body = document.body;
    }
    record->marks = std::move(run.marks);
    record->resumes = std::move(run.resumes);
    // The logged_keys counts in the marks are positions in this log, so both have to come from the
    // same run.
    record->used_keys = context.used_keys.log();
    record->lookups_end = run.lookups_end;
    record->logged_keys_end = run.logged_keys_end;
    record->page_count_fields_after = run.page_count_fields_after;
    record->pages = run.pages;
    // Stored last, since this drops the context's hold on its previous record; nothing here reads
    // `old` afterwards.
    context.flow_record = std::move(record);
}

}
