#include "layout/paragraph_prefill.h"

#include "base/chan.h"
#include "base/thread.h"
#include "fonts/font_db.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"
#include "layout/paragraph_prefill_internal.h"

#include <algorithm>
#include <string>
#include <thread>

namespace calvera::layout {

using namespace prefill_detail;

namespace {

// Past five the driver's own work in between bounds a long document's layout, and more workers
// bring nothing.
constexpr unsigned kMaxPrefillThreads = 5;

}

void ParagraphPrefill::Shared::finish(Job& job, JobState state, std::shared_ptr<ParaLayout> result)
{
    {
        std::lock_guard guard(lock);
        job.result = std::move(result);
        job.state.store(state, std::memory_order_release);
    }
    finished.notify_all();
}

void ParagraphPrefill::Shared::work()
{
    // A context of the worker's own: its shape cache is the one shared thing paragraph layout
    // writes to.
    LayoutContext context;
    LayoutState state;
    state.document = &document;
    state.context = &context;
    state.options = &options;
    for (;;) {
        const std::size_t at = next.fetch_add(1, std::memory_order_relaxed);
        if (at >= jobs.size() || stop.load(std::memory_order_relaxed))
            return;
        Job& job = jobs[at];
        JobState expected = JobState::Pending;
        if (!job.state.compare_exchange_strong(expected, JobState::Running, std::memory_order_acq_rel))
            continue;
        try {
            // Fonts load in the order the driver asks for them, as fallback picks among the
            // faces loaded so far: a paragraph that wants one more is left to the driver.
            const std::uint64_t fonts_before = fonts::font_generation(fonts::font_db());
            std::shared_ptr<ParaLayout> laid;
            {
                const fonts::FontLoadRefusal refusal;
                ParagraphLayoutRequest request = job.request;
                request.state = &state;
                laid = lay_out_paragraph(*job.paragraph, request);
                if (refusal.refused() || fonts::font_generation(fonts::font_db()) != fonts_before)
                    laid.reset();
            }
            if (!laid) {
                finish(job, JobState::Skipped, nullptr);
                continue;
            }
            job.fonts = fonts_before;
            laid_out.fetch_add(1, std::memory_order_relaxed);
            finish(job, JobState::Done, std::move(laid));
        } catch (...) {
            finish(job, JobState::Skipped, nullptr);
        }
    }
}

unsigned prefill_threads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores - 1, kMaxPrefillThreads);
}

void ParagraphPrefill::start_workers(unsigned threads)
{
    // Each worker holds a sender until it is done with the document; the destructor waits for the
    // channel to lose its last sender.
    auto channel = base::chan::unbounded<char>();
    m_done = std::move(channel.receiver);
    for (unsigned i = 0; i < threads; ++i) {
        const bool started = base::spawn_thread("layout ahead " + std::to_string(i + 1),
                                                [held = m_shared, sender = channel.sender]() mutable {
                                                    held->work();
                                                    sender.reset();
                                                });
        if (!started)
            break;
    }
}

ParagraphPrefill::~ParagraphPrefill()
{
    if (!m_shared)
        return;
    m_shared->stop.store(true, std::memory_order_relaxed);
    while (m_done.recv()) {
    }
}

std::shared_ptr<ParaLayout> ParagraphPrefill::take(const doc::Paragraph& paragraph,
                                                   const ParagraphLayoutRequest& request)
{
    Shared& shared = *m_shared;
    const auto found = shared.job_of.find(&paragraph);
    if (found == shared.job_of.end())
        return nullptr;
    Job& job = shared.jobs[found->second];
    if (!same_layout_request(job.request, request))
        return nullptr;
    JobState expected = JobState::Pending;
    if (job.state.compare_exchange_strong(expected, JobState::Driver, std::memory_order_acq_rel))
        return nullptr;
    std::unique_lock guard(shared.lock);
    shared.finished.wait(guard, [&] { return job.state.load(std::memory_order_acquire) != JobState::Running; });
    // A font the driver loaded since may change what fallback picks.
    if (job.state.load(std::memory_order_acquire) != JobState::Done || !job.result ||
        job.fonts != fonts::font_generation(fonts::font_db()))
        return nullptr;
    ++shared.taken;
    if (!job.handed_out) {
        job.handed_out = true;
        return job.result;
    }
    // The first holder may have added proofing marks to its layout since.
    auto copy = std::make_shared<ParaLayout>(*job.result);
    copy->proof_marks = ProofMarks{};
    return copy;
}

std::uint64_t ParagraphPrefill::taken() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->taken;
}

std::uint64_t ParagraphPrefill::laid_out() const { return m_shared->laid_out.load(std::memory_order_relaxed); }

}
