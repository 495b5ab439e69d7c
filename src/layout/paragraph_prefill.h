#pragma once

// Body paragraphs laid out on worker threads ahead of the page driver. The workers take the
// top-level paragraphs in document order and lay each out at the width and grid of its section,
// as the driver lays out a paragraph that starts a column. The driver, on a miss of its paragraph
// cache, takes a worker's layout only when its own request is exactly the one the worker assumed;
// paragraph layout is a function of the paragraph and that request, so the pages come out as a
// layout on one thread makes them. A paragraph no worker has reached yet is the driver's to lay
// out, and no worker starts it afterwards.

#include "base/worker_pool.h"
#include "doc/document.h"
#include "layout/layout_options.h"

#include <cstdint>
#include <memory>

namespace calvera::layout {

struct ParaLayout;
struct ParagraphLayoutRequest;

// The workers an export's layout starts beside the page driver: a few, never more than the
// machine has cores to spare.
[[nodiscard]] unsigned prefill_threads();

class ParagraphPrefill {
public:
    // Starts `threads` workers over the body of `document`, which must stay unchanged and alive
    // until the prefill is destroyed. With 0 threads nothing is laid out ahead.
    ParagraphPrefill(const doc::Document& document, const LayoutOptions& options, unsigned threads);
    // Stops the workers after the paragraph each is laying out and waits for them.
    ~ParagraphPrefill();
    ParagraphPrefill(const ParagraphPrefill&) = delete;
    ParagraphPrefill& operator=(const ParagraphPrefill&) = delete;

    // A worker's layout of `paragraph` when `request` is what the worker assumed, waiting for a
    // worker that is laying it out; none otherwise. A layout is handed out once: a later call for
    // the same paragraph gets none. The workers keep within a window of paragraphs ahead of the
    // last one asked for, so the layouts made ahead stay few however long the body.
    [[nodiscard]] std::shared_ptr<ParaLayout> take(const doc::Paragraph& paragraph,
                                                   const ParagraphLayoutRequest& request);

    // Paragraphs handed out by take, and paragraphs the workers laid out.
    [[nodiscard]] std::uint64_t taken() const;
    [[nodiscard]] std::uint64_t laid_out() const;

private:
    struct Shared;
    // Runs `threads` workers over the planned jobs.
    void start_workers(unsigned threads);

    std::shared_ptr<Shared> m_shared;
    // Joined once every worker has let go of the document.
    base::LentWorkers m_workers;
};

}
