#pragma once

// What the prefill's units share: paragraph_prefill_plan.cpp plans the jobs before any worker
// starts, paragraph_prefill.cpp starts and runs the workers and hands their layouts to the driver. Only those
// two units include it.

#include "doc/document.h"
#include "layout/layout_options.h"
#include "layout/paragraph_cache.h"
#include "layout/paragraph_prefill.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace calvera::layout {

namespace prefill_detail {

enum class JobState : std::uint8_t {
    Pending,  // no one has started it
    Running,  // a worker is laying it out
    Done,     // laid out by a worker
    Driver,   // the driver lays it out itself
    Skipped,  // a worker left it to the driver: its layout wanted a font loaded, or failed
};

struct Job {
    const doc::Paragraph* paragraph = nullptr;
    // What the worker assumes the driver asks for this paragraph at the start of a column: the
    // request of its section (width, grid, the options' view settings) with the label the
    // driver's list counters give it when every list paragraph before it in the body counted once.
    // No run state. A long document has a job per paragraph, so the label alone is kept per job.
    std::unique_ptr<const doc::ListLabel> label;
    std::uint32_t section = 0;
    std::atomic<JobState> state{JobState::Pending};
    std::shared_ptr<ParaLayout> result;  // set with Done, under the lock
    std::uint64_t fonts = 0;             // the font generation it was laid out in
};

}

struct ParagraphPrefill::Shared {
    const doc::Document& document;
    const LayoutOptions options;
    std::vector<prefill_detail::Job> jobs;
    // The request each section's paragraphs are laid out for, label aside.
    std::vector<ParagraphLayoutRequest> section_requests;
    // Sorted by paragraph address.
    std::vector<std::pair<const doc::Paragraph*, std::size_t>> job_of;
    std::atomic<std::size_t> next{0};
    // One past the last job the driver asked for; the workers keep within a window ahead of it.
    std::atomic<std::size_t> frontier{0};
    std::size_t released = 0;  // jobs before it hold no result; the driver's alone
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> laid_out{0};
    std::uint64_t taken = 0;  // the driver's alone
    std::mutex lock;
    std::condition_variable finished;
    std::condition_variable advanced;  // the frontier reached wake_at or the prefill stops
    // The frontier at which the first waiting worker may go on; past the end when none waits.
    std::size_t wake_at = SIZE_MAX;

    Shared(const doc::Document& d, const LayoutOptions& o, std::size_t paragraphs)
        : document(d), options(o), jobs(paragraphs)
    {
    }

    void finish(prefill_detail::Job& job, prefill_detail::JobState state, std::shared_ptr<ParaLayout> result);
    [[nodiscard]] ParagraphLayoutRequest request_of(const prefill_detail::Job& job) const;
    // Waits until job `at` is within the window ahead of the driver; false when the prefill stops.
    [[nodiscard]] bool wait_for_window(std::size_t at);
    // A worker's loop: it takes the next pending job until none is left or the prefill stops.
    void work();
};

}
