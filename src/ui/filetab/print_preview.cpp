/*
 * Renders a block of document pages on a worker thread and hands the finished pixmaps to the
 * interface thread. A request copies the session, starts a worker and remembers the key it asked
 * for; the worker fills a shared job under its mutex. Polling moves a finished result out and
 * keeps it only if its key is still the one last asked for, so new pages appear only when the
 * owner keeps calling poll.
 */
#include "ui/filetab/print_preview.h"

#include "base/thread.h"
#include "engine/cmd/file/export.h"
#include "layout/doc_layout.h"

#include <mutex>

namespace calvera::ui::filetab {

// Owned jointly by the worker and the preview, so either may let go first. The mutex guards both
// fields.
struct PreviewJob {
    std::mutex mutex;
    std::optional<PreviewPages> result;
    bool done = false;
};

PreviewPages render_preview_pages(const engine::Session& session, PreviewKey key)
{
    PreviewPages out;
    out.key = key;
    // The layout the PDF export writes, of the same turned copy, so the preview shows its pages
    // and nothing else.
    const doc::Document document = engine::oriented_for_print(session.document, key.orientation);
    const layout::SharedDocLayout laid_out = engine::export_layout(session, document, key.markup);
    if (!laid_out)
        return out;
    out.page_count = laid_out->pages.size();
    const doc::Document paper = document_for_paper(document, key.background);
    // With 20 pages and first = 16, this draws indices 16 to 19. A first page past the end draws
    // nothing, yet page_count still gives the full count.
    for (std::size_t i = key.first; i < laid_out->pages.size() && i < key.first + kPreviewBlockPages; ++i) {
        engine::PixelSize size;
        out.pages.push_back(engine::page_pixmap(paper, laid_out->pages[i], key.scale, key.markup, size));
    }
    return out;
}

PrintPreview::PrintPreview() = default;
PrintPreview::~PrintPreview() = default;
PrintPreview::PrintPreview(PrintPreview&&) noexcept = default;
PrintPreview& PrintPreview::operator=(PrintPreview&&) noexcept = default;

void PrintPreview::request(const engine::Session& session, bool markup, float scale,
                           engine::PrintOrientation orientation, PageBackground background, std::size_t first)
{
    const PreviewKey key{session.generation, session.revision, markup, scale, orientation, background, first};
    if (m_asked == key)
        return;
    if (m_job && !busy() && m_pages && m_pages->key == key)
        return;
    m_asked = key;
    auto job = std::make_shared<PreviewJob>();
    // The copy shares the document's blocks; the worker lays it out on its own.
    auto copy = std::make_shared<engine::Session>(session);
    const bool started = base::spawn_thread("print-preview", [job, copy, key] {
        PreviewPages pages = render_preview_pages(*copy, key);
        std::lock_guard lock(job->mutex);
        job->result = std::move(pages);
        job->done = true;
    });
    // Forgetting the key lets the next identical request try again instead of returning early.
    if (!started) {
        m_asked.reset();
        return;
    }
    m_job = std::move(job);
}

bool PrintPreview::poll()
{
    if (!m_job)
        return false;
    std::optional<PreviewPages> landed;
    {
        std::lock_guard lock(m_job->mutex);
        if (!m_job->done)
            return false;
        landed = std::move(m_job->result);
    }
    // The lock's scope has already closed here, because this reset may destroy the job and its
    // mutex with it.
    m_job.reset();
    if (!landed || landed->key != m_asked)
        return false;
    m_pages = std::move(landed);
    ++pages_serial;
    return true;
}

bool PrintPreview::busy() const
{
    if (!m_job)
        return false;
    std::lock_guard lock(m_job->mutex);
    return !m_job->done;
}

}
