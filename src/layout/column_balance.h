#pragma once

// Balancing the columns of a section's last page before a continuous section break: the flow is
// rolled back to a checkpoint taken where that page began to be filled, and the section's
// remaining blocks are poured again with the columns limited to a trial height, searching for the
// smallest height at which they still fit on the one page.

#include "doc/lists/numbering.h"
#include "layout/layout_state.h"
#include "layout/page_flow.h"

#include <cstdint>

namespace calvera::layout {

// Trial heights tried between the bracket's ends, at most.
inline constexpr int kMaxBalanceRounds = 12;
// Sections that grew by more pages than this since the checkpoint are not balanced.
inline constexpr std::uint64_t kMaxBalancedPageGrowth = 16;

// What returns the flow and the run state to the moment it was taken; pages made before are not
// copied, only how many there were and how far the last was filled.
struct LayoutCheckpoint {
    PageFlow flow_copy;  // without pages and page marks
    std::uint64_t page_count = 0;
    std::uint64_t last_page_items = 0;
    std::uint64_t last_page_mark = 0;
    doc::ListCounters numbering_state;
    std::uint32_t equation_counter = 0;
    std::uint32_t field_page_number = 1;
    bool total_page_field_seen = false;
    std::uint64_t first_block = 0;
};

[[nodiscard]] LayoutCheckpoint take_layout_checkpoint(PageFlow& flow, const LayoutState& state);

struct BalanceTrial {
    const LayoutCheckpoint* checkpoint = nullptr;
    std::uint64_t start_block = 0;
    std::uint64_t end_block = 0;  // one past the last block poured again
    std::uint64_t page_index = 0;
    float added_length = 0;  // the balanced region's top: added to the height in the fit test
    float body_top_for_new_pages = 0;
};

struct TrialResult {
    bool fits = false;
    float tested_limit = 0;  // trial height + added length + 0.5
};

// Rolls back to the checkpoint and pours the blocks again at `height`; the flow keeps the result.
[[nodiscard]] TrialResult balance_trial_flow(const BalanceTrial& trial, LayoutState& state, PageFlow& flow,
                                             float height);

// The search for the balanced height of the last page, ending with the flow at the chosen height;
// nothing happens where balancing does not apply.
void balance_last_page(const BalanceTrial& trial, LayoutState& state, PageFlow& flow);

}
