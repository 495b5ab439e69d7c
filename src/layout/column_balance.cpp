/*
 * Evens out the columns of a page by pouring the same blocks again under different heights and
 * looking for a small one that fits. take_layout_checkpoint records the flow and run state before
 * those blocks, balance_trial_flow returns to that record and pours them under one height, and
 * balance_last_page bisects over the heights. Each trial changes the flow itself, so the last one
 * run is the result.
 */
#include "layout/column_balance.h"

#include "layout/page_driver.h"
#include "layout/table_flow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace calvera::layout {

namespace {

constexpr float kBalanceSlack = 0.5F;

}

LayoutCheckpoint take_layout_checkpoint(PageFlow& flow, const LayoutState& state)
{
    // Pages and marks are moved out so that the copy of the flow does not carry them, then moved
    // back. The counts taken afterwards are what a trial trims the pages by.
    PageList pages = std::move(flow.pages);
    std::vector<std::uint64_t> marks = std::move(flow.page_marks);
    flow.pages.clear();
    flow.page_marks.clear();
    LayoutCheckpoint checkpoint{flow, 0, 0, 0, state.list_counters, state.equation_counter,
                                state.page_fields.page_number, state.total_page_field_seen, 0};
    flow.pages = std::move(pages);
    flow.page_marks = std::move(marks);
    checkpoint.page_count = flow.pages.size();
    checkpoint.last_page_items = flow.pages.empty() ? 0 : flow.pages.back().body.size();
    checkpoint.last_page_mark = flow.page_marks.empty() ? 0 : flow.page_marks.back();
    return checkpoint;
}

TrialResult balance_trial_flow(const BalanceTrial& trial, LayoutState& state, PageFlow& flow, float height)
{
    const LayoutCheckpoint& checkpoint = *trial.checkpoint;
    PageList pages = std::move(flow.pages);
    std::vector<std::uint64_t> marks = std::move(flow.page_marks);
    if (pages.size() > checkpoint.page_count)
        pages.resize(checkpoint.page_count);
    if (marks.size() > checkpoint.page_count)
        marks.resize(checkpoint.page_count);
    if (!pages.empty()) {
        LayoutPage& last = pages.back();
        // Behind-text objects placed since the checkpoint sit at the head of the list.
        const std::uint64_t mark = marks.empty() ? 0 : marks.back();
        // A mark that went from 3 to 5 means two items were inserted at the head. They must go
        // first, or cutting the tail by count would remove older items and keep these.
        const std::uint64_t inserted =
            std::min<std::uint64_t>(mark > checkpoint.last_page_mark ? mark - checkpoint.last_page_mark : 0,
                                    last.body.size());
        last.body.erase(last.body.begin(), last.body.begin() + static_cast<std::ptrdiff_t>(inserted));
        last.behind_items = last.behind_items > inserted ? last.behind_items - inserted : 0;
        if (last.body.size() > checkpoint.last_page_items)
            last.body.resize(checkpoint.last_page_items);
        if (!marks.empty())
            marks.back() = checkpoint.last_page_mark;
    }
    // The copy has no pages, so the trimmed ones are put back after the assignment.
    flow = checkpoint.flow_copy;
    flow.pages = std::move(pages);
    flow.page_marks = std::move(marks);
    state.list_counters = checkpoint.numbering_state;
    state.equation_counter = checkpoint.equation_counter;
    state.page_fields.page_number = checkpoint.field_page_number;
    state.total_page_field_seen = checkpoint.total_page_field_seen;

    flow.balance_limit = BalanceLimit{trial.page_index, height};
    limit_bottom_by_notes(flow);
    const doc::Document& document = *state.document;
    for (std::uint64_t b = trial.start_block; b < trial.end_block && b < document.body.size(); ++b) {
        const doc::SharedBlock& block = document.body[b];
        if (block->is_paragraph())
            place_paragraph_block(state, flow, block, b, trial.body_top_for_new_pages);
        else if (const doc::Table* table = block->table())
            place_table(state, flow, *table, b, trial.body_top_for_new_pages);
        // One page too many already settles that the height fails, so the remaining blocks are not
        // poured.
        if (flow.pages.size() > trial.page_index + 1)
            break;
    }
    flow.balance_limit.reset();
    limit_bottom_by_notes(flow);
    // The height is counted from added_length, so a height of 200 with 72 added is tested against
    // 272.5.
    const float tested = height + trial.added_length + kBalanceSlack;
    return {flow.pages.size() == trial.page_index + 1 && flow.content_bottom <= tested, tested};
}

void balance_last_page(const BalanceTrial& trial, LayoutState& state, PageFlow& flow)
{
    const LayoutCheckpoint& checkpoint = *trial.checkpoint;
    if (flow.pages.empty() || checkpoint.page_count == 0 || flow.column_break_page == trial.page_index ||
        flow.pages.size() - checkpoint.page_count > kMaxBalancedPageGrowth)
        return;
    const std::size_t columns = flow.column_boxes.size();
    const float notes = note_reserve(flow);
    const float top = trial.added_length;
    const float avail = flow.body_bottom - notes - top;
    const float floor = flow.body_bottom - notes;
    const float used = (std::isnan(floor) ? flow.content_bottom : std::fmin(flow.content_bottom, floor)) - top;
    if (!(avail > 1) || !(used > 1) || columns < 2)
        return;
    // The search starts just under an even share: 600 used over 3 columns gives 199. This bound is
    // taken as too low without a trial.
    float lo = std::fmax(used / static_cast<float>(columns) - 1, 0.0F);
    float hi = avail;
    float last_height = std::nanf("");
    bool last_fit = false;
    const auto attempt = [&](float height) {
        last_height = height;
        last_fit = balance_trial_flow(trial, state, flow, height).fits;
        return last_fit;
    };
    // If the height already used fits, it replaces the whole room as the upper bound.
    if (avail - kBalanceSlack > used && attempt(used))
        hi = used;
    // Here hi is either a height that fitted or the full room, and the search ends once the two
    // bounds are within 1.
    for (int round = 0; round < kMaxBalanceRounds && hi - lo > 1; ++round) {
        const float mid = (lo + hi) * 0.5F;
        if (attempt(mid))
            hi = mid;
        else
            lo = mid;
    }
    // If the last trial was a failed middle height, hi must be poured again to leave its result in
    // the flow. Should that fail too, the full room is used.
    if (last_height == hi && last_fit)
        return;
    if (!attempt(hi) && hi < avail)
        (void)attempt(avail);
}

}
