#include "layout/paragraph_prefill.h"

#include "base/worker_pool.h"
#include "fonts/document_fonts.h"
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
// Jobs the workers run ahead of the last one the driver asked for. A layout made ahead is held
// until the driver takes it, so the window is what bounds them on a long document (a paragraph of
// prose lays out to tens of kilobytes); a few pages' worth keeps the workers busy while the driver
// places the paragraphs in between.
constexpr std::size_t kPrefillWindow = 64;
// A worker that reached the window's end goes on once the driver has moved this many jobs past
// the point where it stopped: woken at every paragraph the driver takes, the workers would cost
// the driver a wake-up each, and it is the driver that bounds the layout.
constexpr std::size_t kResumeSlack = 16;
// Shaper results a worker keeps before it starts its cache afresh, and every worker has a cache of
// its own. The words a document repeats are a few thousand results at most, but the segments seen
// once (a table's figures, the runs of a bilingual report) fill a cache between those repeats: a
// smaller one, cleared as often, has a long report's workers shape its words again and again. A
// word's result takes a few hundred bytes, so a full cache holds about 3 MB; the cache's own bound
// on the characters it keeps caps one of long segments.
constexpr std::size_t kMaxWorkerShapes = 8192;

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

ParagraphLayoutRequest ParagraphPrefill::Shared::request_of(const Job& job) const
{
    ParagraphLayoutRequest request = section_requests[job.section];
    if (job.label)
        request.label = *job.label;
    return request;
}

bool ParagraphPrefill::Shared::wait_for_window(std::size_t at)
{
    if (at < frontier.load(std::memory_order_acquire) + kPrefillWindow)
        return true;
    const std::size_t resume = at + kResumeSlack + 1 - kPrefillWindow;
    std::unique_lock guard(lock);
    advanced.wait(guard, [&] {
        if (stop.load(std::memory_order_relaxed) || frontier.load(std::memory_order_acquire) >= resume)
            return true;
        wake_at = std::min(wake_at, resume);
        return false;
    });
    return !stop.load(std::memory_order_relaxed);
}

void ParagraphPrefill::Shared::work()
{
    // A context of the worker's own: its shape cache is the one shared thing paragraph layout
    // writes to.
    LayoutContext context;
    LayoutState state;
    // The document's own fonts, for this thread's lookups.
    const fonts::DocumentFontScope own_fonts(fonts::document_fonts_in(*document.passthrough));
    state.document = &document;
    state.context = &context;
    state.options = &options;
    for (;;) {
        const std::size_t at = next.fetch_add(1, std::memory_order_relaxed);
        if (at >= jobs.size() || stop.load(std::memory_order_relaxed))
            return;
        if (!wait_for_window(at))
            return;
        if (context.shape_cache.size() > kMaxWorkerShapes)
            context.shape_cache.clear();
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
                ParagraphLayoutRequest request = request_of(job);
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
    // Sized from the process's shared worker count: the driver is one of those cores.
    const std::size_t cores = base::worker_count();
    return cores <= 1 ? 0 : static_cast<unsigned>(std::min<std::size_t>(cores - 1, kMaxPrefillThreads));
}

void ParagraphPrefill::start_workers(unsigned threads)
{
    // The workers are lent by the shared pool for the prefill's life: each blocks on the window
    // beside the driver, which a task group's waiter would run inline and wait on for good.
    for (unsigned i = 0; i < threads; ++i) {
        if (!m_workers.start("layout ahead " + std::to_string(i + 1), [held = m_shared] { held->work(); }))
            break;
    }
}

ParagraphPrefill::~ParagraphPrefill()
{
    if (!m_shared)
        return;
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->stop.store(true, std::memory_order_relaxed);
    }
    m_shared->advanced.notify_all();
    m_workers.join();
}

std::shared_ptr<ParaLayout> ParagraphPrefill::take(const doc::Paragraph& paragraph,
                                                   const ParagraphLayoutRequest& request)
{
    Shared& shared = *m_shared;
    const auto found = std::lower_bound(shared.job_of.begin(), shared.job_of.end(), &paragraph,
                                        [](const auto& entry, const doc::Paragraph* key) { return entry.first < key; });
    if (found == shared.job_of.end() || found->first != &paragraph)
        return nullptr;
    const std::size_t index = found->second;
    Job& job = shared.jobs[index];
    if (index + 1 > shared.frontier.load(std::memory_order_relaxed)) {
        bool wake = false;
        {
            std::lock_guard guard(shared.lock);
            shared.frontier.store(index + 1, std::memory_order_release);
            if (index + 1 >= shared.wake_at) {
                shared.wake_at = SIZE_MAX;
                wake = true;
            }
            // What the driver passed by without taking it (a request other than the assumed one)
            // is not asked for again in order: those layouts go, so that only the window holds any.
            for (; shared.released + kPrefillWindow < index; ++shared.released) {
                if (shared.jobs[shared.released].state.load(std::memory_order_acquire) != JobState::Running)
                    shared.jobs[shared.released].result.reset();
            }
        }
        if (wake)
            shared.advanced.notify_all();
    }
    if (!same_layout_request(shared.request_of(job), request))
        return nullptr;
    JobState expected = JobState::Pending;
    if (job.state.compare_exchange_strong(expected, JobState::Driver, std::memory_order_acq_rel))
        return nullptr;
    std::unique_lock guard(shared.lock);
    shared.finished.wait(guard, [&] { return job.state.load(std::memory_order_acquire) != JobState::Running; });
    // A font the driver loaded since may change what fallback picks. A layout is handed out once:
    // the driver caches what it took, and one that asks again lays the paragraph out itself, as
    // the worker would have.
    if (job.state.load(std::memory_order_acquire) != JobState::Done || !job.result ||
        job.fonts != fonts::font_generation(fonts::font_db())) {
        job.result.reset();
        return nullptr;
    }
    ++shared.taken;
    return std::move(job.result);
}

std::uint64_t ParagraphPrefill::taken() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->taken;
}

std::uint64_t ParagraphPrefill::laid_out() const { return m_shared->laid_out.load(std::memory_order_relaxed); }

}
