#include "layout/paragraph_prefill.h"

#include "base/chan.h"
#include "base/thread.h"
#include "doc/story.h"
#include "fonts/font_db.h"
#include "layout/block_flow.h"
#include "layout/layout_context.h"
#include "layout/layout_state.h"
#include "layout/page_flow.h"
#include "layout/para/para_layout.h"
#include "layout/paragraph_cache.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace calvera::layout {

namespace {

// Past five the driver's own work in between bounds a long document's layout, and more workers
// bring nothing.
constexpr unsigned kMaxPrefillThreads = 5;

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
    // width and grid of its section, the label the driver's list counters give it when every list
    // paragraph before it in the body counted once, the options' view settings. No run state.
    ParagraphLayoutRequest request;
    std::atomic<JobState> state{JobState::Pending};
    std::shared_ptr<ParaLayout> result;  // set with Done, under the lock
    std::uint64_t fonts = 0;             // the font generation it was laid out in
    bool handed_out = false;             // the driver's alone
};

float column_start_width(const doc::SectionProps& section)
{
    const auto columns = doc::section_column_widths(section);
    return columns.empty() ? text_width(section) : columns.front().width;
}

}

struct ParagraphPrefill::Shared {
    const doc::Document& document;
    const LayoutOptions options;
    std::vector<Job> jobs;
    std::unordered_map<const doc::Paragraph*, std::size_t> job_of;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> laid_out{0};
    std::uint64_t taken = 0;  // the driver's alone
    std::mutex lock;
    std::condition_variable finished;

    Shared(const doc::Document& d, const LayoutOptions& o, std::size_t paragraphs)
        : document(d), options(o), jobs(paragraphs)
    {
    }

    void finish(Job& job, JobState state, std::shared_ptr<ParaLayout> result)
    {
        {
            std::lock_guard guard(lock);
            job.result = std::move(result);
            job.state.store(state, std::memory_order_release);
        }
        finished.notify_all();
    }

    void work()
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
};

unsigned prefill_threads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores - 1, kMaxPrefillThreads);
}

ParagraphPrefill::ParagraphPrefill(const doc::Document& document, const LayoutOptions& options, unsigned threads)
{
    const auto& body = document.body;
    std::size_t paragraphs = 0;
    for (const auto& block : body) {
        // Inline objects may show fields, note numbers and pictures, which depend on where the
        // paragraph lands: those stay with the driver.
        if (const doc::Paragraph* paragraph = block->paragraph(); paragraph && paragraph->objects().empty())
            ++paragraphs;
    }
    m_shared = std::make_shared<Shared>(document, options, threads == 0 ? 0 : paragraphs);
    if (threads == 0 || paragraphs == 0)
        return;
    Shared& shared = *m_shared;
    ParagraphLayoutRequest assumed;
    assumed.document = &document;
    assumed.read_line_spacing =
        options.view_mode == ViewMode::ReadMode ? options.read_line_spacing : std::optional<float>();
    assumed.show_marks = options.show_marks != 0;
    assumed.field_codes = options.field_codes != 0;
    // The driver places top-level paragraphs with deleted text shown, whatever the view.
    assumed.hide_deleted = false;
    assumed.fit_objects = options.view_mode == ViewMode::PlainView && options.plain_view != 0;
    assumed.numeral_mode = options.numeral_mode;

    const std::vector<doc::SectionEntry> sections = doc::section_list(document);
    std::vector<float> widths;
    std::vector<GridMetrics> grids;
    for (const auto& entry : sections) {
        widths.push_back(column_start_width(entry.props));
        grids.push_back(doc_grid_metrics(document, entry.props));
    }
    if (sections.empty()) {
        widths.push_back(text_width(doc::SectionProps{}));
        grids.emplace_back();
    }
    shared.job_of.reserve(paragraphs);
    std::size_t job = 0;
    std::uint32_t section = 0;
    // List labels count through the body in order, so they are found here, before any worker
    // starts; the formats resolved on the way are few lookups each.
    const bool lists = !document.numbering->nums.empty();
    LayoutState label_state;
    label_state.document = &document;
    label_state.options = &shared.options;
    doc::ListCounters counters;
    for (std::size_t b = 0; b < body.size(); ++b) {
        while (section + 1 < sections.size() && b > sections[section].block)
            ++section;
        const doc::Paragraph* paragraph = body[b]->paragraph();
        if (!paragraph)
            continue;
        std::optional<doc::ListLabel> label;
        if (lists) {
            const doc::ResolvedParaFormat format = resolve_paragraph_format(label_state, paragraph->props());
            if (format.numbering && format.numbering->num != 0)
                label = doc::list_label(counters, *document.numbering, format.numbering->num,
                                        format.numbering->level);
        }
        if (!paragraph->objects().empty())
            continue;
        Job& slot = shared.jobs[job];
        slot.paragraph = paragraph;
        slot.request = assumed;
        slot.request.label = std::move(label);
        slot.request.width = widths[std::min<std::size_t>(section, widths.size() - 1)];
        slot.request.grid = grids[std::min<std::size_t>(section, grids.size() - 1)];
        shared.job_of.emplace(paragraph, job);
        ++job;
    }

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
