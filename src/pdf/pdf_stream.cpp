// A document laid out and written at once: the layout hands each finished page to one of a few
// writers, which take the pages in turns of a few, each drawing its own file; the files are joined
// in page order at the end.

#include "pdf/pdf_export.h"
#include "pdf/pdf_writer_internal.h"

#include "base/chan.h"
#include "base/worker_pool.h"
#include "layout/page_stream.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <exception>
#include <memory>
#include <variant>

namespace calvera::pdf {

using detail::DrawnPages;
using detail::FedPage;

namespace {

// Consecutive pages a writer takes before the next writer's turn: few, so that every writer has
// work while the layout moves on, and the pages in flight stay few.
constexpr std::size_t kPagesPerTurn = 4;
// Pages waiting for each writer, and converted ahead of its drawing; past them the layout waits for
// the writer. Every page in flight holds its paragraphs' layouts, tens of kilobytes each. Pages
// cost their writer unevenly (a picture, a table), and the layout hands them out in a fixed turn:
// with room for less than a turn, the layout waits on the one writer behind while the others run
// dry.
constexpr std::size_t kQueuedPages = kPagesPerTurn;
constexpr std::size_t kConvertedAhead = 2;
constexpr std::size_t kMaxStreamWriters = 5;
// The writers' drawing bounds a streamed export: the look-ahead of the layout keeps the driver fed
// with a quarter of the threads beside it, and at most three; the rest go to the writers.
constexpr unsigned kMaxStreamPrefill = 3;
constexpr std::size_t kThreadsPerPrefill = 4;
constexpr std::size_t kMaxBookmarkDepth = 16;
// Blocks from this size up are mapped on their own rather than taken from a heap arena. It is a page
// above the four 64 KiB buffers each compressed stream of the file takes (the deflater's window,
// hash chains and output, made and freed for every page's content): mapped on their own, those
// cost fresh pages and, at each unmapping, a flush of the address cache of every core the process
// runs on, which grows with the threads at work. Everything larger is still mapped on its own.
constexpr int kOwnMappingBytes = 64 * 1024 + 4096;

bool has_bookmarks(const doc::BlockList& blocks, std::size_t depth)
{
    for (const auto& block : blocks) {
        if (const doc::Paragraph* para = block->paragraph()) {
            for (const auto& object : para->objects()) {
                const auto* mark = std::get_if<doc::InlineObject::BookmarkStart>(&object.value);
                if (mark && !mark->name.empty())
                    return true;
            }
        } else if (const doc::Table* table = block->table(); table && depth < kMaxBookmarkDepth) {
            for (const auto& row : table->rows) {
                for (const auto& cell : row.cells) {
                    if (has_bookmarks(cell.blocks, depth + 1))
                        return true;
                }
            }
        }
    }
    return false;
}

// How the worker count is shared out: the driver, the look-ahead of the layout, and the writers,
// each a drawing thread with a converting one beside it when the count leaves room for both.
struct StreamThreads {
    unsigned prefill = 0;
    std::size_t writers = 1;
    bool converters = false;
};

StreamThreads stream_threads()
{
    const std::size_t beside_driver = base::worker_count() - 1;
    StreamThreads t;
    const std::size_t least_prefill = beside_driver >= 2 ? 1 : 0;
    t.prefill = unsigned(std::min<std::size_t>(kMaxStreamPrefill,
                                               std::max(least_prefill, beside_driver / kThreadsPerPrefill)));
    const std::size_t left = beside_driver - t.prefill;
    t.writers = std::clamp<std::size_t>(left / 2, 1, kMaxStreamWriters);
    t.converters = left >= 2 * t.writers;
    return t;
}

struct StreamWriter {
    base::chan::Channel<FedPage> queue = base::chan::bounded<FedPage>(kQueuedPages);
    DrawnPages drawn;
    std::vector<std::uint32_t> pages;  // the output pages it took, in order
    std::exception_ptr failure;        // what ended the writer early, rethrown on the exporting thread
};

// The writers, their queues closed and their bodies joined however the export ends, a failed
// layout included. Each writer blocks on its queue beside the layout for the whole export, so it
// runs on a worker the pool lends rather than as a task.
struct StreamWriters {
    std::vector<std::unique_ptr<StreamWriter>> list;
    base::LentWorkers bodies;

    StreamWriters() = default;
    StreamWriters(const StreamWriters&) = delete;
    StreamWriters& operator=(const StreamWriters&) = delete;
    ~StreamWriters() { finish(); }

    void finish()
    {
        for (auto& w : list)
            w->queue.sender.reset();
        bodies.join();
    }
};

}

unsigned stream_prefill_threads() { return stream_threads().prefill; }

std::optional<Result<PdfOutput>> stream_pdf(const doc::Document& doc, layout::LayoutContext& context,
                                            const layout::LayoutOptions& layout_options, const PdfOptions& options)
{
    // Links to bookmarks are resolved within one file, against every bookmark's place.
    if (options.pages || has_bookmarks(doc.body, 0) || !layout::can_stream_pages(doc, layout_options))
        return std::nullopt;
#if defined(__GLIBC__)
    // A page's paragraph layouts are large blocks made on one thread and freed on another once the
    // page is written. From the heap they stay in the arena of the thread that made them, as the
    // arenas' high-water marks; mapped on their own, each goes back to the system as it is freed.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
    const StreamThreads threads = stream_threads();
    const std::size_t wanted = options.writers > 0 ? options.writers : threads.writers;
    const std::size_t converted_ahead = threads.converters ? kConvertedAhead : 0;
    // Read by the writers after their last page, once every queue is closed.
    bool alone = true;
    StreamWriters all;
    std::vector<std::unique_ptr<StreamWriter>>& writers = all.list;
    std::size_t turns = wanted;  // writers taking turns; fewer when a thread did not start

    const auto start_writer = [&]() -> bool {
        auto writer = std::make_unique<StreamWriter>();
        StreamWriter* w = writer.get();
        auto pages = std::make_shared<base::chan::Receiver<FedPage>>(std::move(w->queue.receiver));
        const bool started = all.bodies.start("pdf part " + std::to_string(writers.size() + 1), [&doc, &options, &alone, w,
                                                                                           pages, converted_ahead]() {
            const detail::PageFeed feed = [&pages]() { return pages->recv(); };
            try {
                w->drawn =
                    detail::draw_feed(doc, feed, options, nullptr, [&alone] { return alone; }, converted_ahead);
            } catch (...) {
                w->failure = std::current_exception();
            }
            // The layout's next page for this writer then fails to send, and the layout stops.
            pages->reset();
        });
        if (!started)
            return false;
        writers.push_back(std::move(writer));
        return true;
    };

    const layout::PageSink sink = [&](std::size_t index, const base::Cow<layout::LayoutPage>& page) {
        std::size_t turn = (index / kPagesPerTurn) % turns;
        if (turn >= writers.size() && !start_writer()) {
            turns = std::max<std::size_t>(writers.size(), 1);
            turn = (index / kPagesPerTurn) % turns;
            if (writers.empty())
                return false;
        }
        StreamWriter& w = *writers[turn];
        w.pages.push_back(std::uint32_t(index));
        return w.queue.sender.send(FedPage{std::uint32_t(index), detail::PageSource{&*page, nullptr}, page});
    };
    const std::optional<layout::StreamedLayout> streamed = layout::stream_document(doc, context, layout_options, sink);
    alone = writers.size() == 1;
    all.finish();
#if defined(__GLIBC__)
    // What the layout and the writers freed stays in their threads' arenas; the joining and the
    // finishing pass that come now hold the file once or twice on top of what is still in use. The
    // trim walks every arena for milliseconds: it runs beside the join, whose blocks are mapped on
    // their own and do not wait for it.
    struct Trim {
        base::LentWorkers worker;
        Trim()
        {
            if (!worker.start("pdf trim", [] { malloc_trim(0); }))
                malloc_trim(0);
        }
    } trim;
#endif
    for (auto& w : writers) {
        if (w->failure)
            std::rethrow_exception(w->failure);
    }
    if (!streamed || streamed->stopped || writers.empty())
        return std::nullopt;

    std::vector<DrawnPages> drawn;
    std::vector<JoinedPage> order(streamed->pages);
    for (std::size_t k = 0; k < writers.size(); ++k) {
        const auto& pages = writers[k]->pages;
        for (std::size_t at = 0; at < pages.size(); ++at)
            order[pages[at]] = JoinedPage{std::uint32_t(k), std::uint32_t(at)};
        if (writers[k]->drawn.status != CAIRO_STATUS_SUCCESS)
            return tl::make_unexpected(PdfError::failed(cairo_status_to_string(writers[k]->drawn.status)));
        drawn.push_back(std::move(writers[k]->drawn));
    }
    if (drawn.size() == 1)
        return detail::finish_drawn(doc, drawn.front());
    std::optional<DrawnPages> joined = detail::join_parts(drawn, order);
    if (!joined)
        return std::nullopt;
    // The parts' files are the size of the joined one: they go before the finishing pass reads it.
    drawn.clear();
    return detail::finish_drawn(doc, *joined);
}

}
