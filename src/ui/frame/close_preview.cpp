/*
 * Renders the first page of a document on a worker thread and keeps the picture in a small ring
 * that later lookups read. A lookup either finds its entry or claims the running flag, adds a
 * pending entry and hands a job to a new thread. The worker renders without the ring's mutex and
 * takes it only to store the result. The flag admits one render at a time, so a lookup refused by
 * it reports pending and has to be repeated.
 */
#include "ui/frame/close_preview.h"

#include "base/thread.h"
#include "engine/session.h"
#include "layout/layout_options.h"
#include "layout/page_stream.h"
#include "render/render_page.h"
#include "ui/frame/recovery_preview.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

// Always runs on the way out of the worker, whatever happened in it.
struct FinishClosePreview {
    std::atomic<bool>& running;
    const std::function<void()>& wake;
    ~FinishClosePreview()
    {
        // Cleared before the wake, so that a lookup made in answer to it can already claim the
        // flag.
        running.store(false, std::memory_order_release);
        if (wake)
            wake();
    }
};

}

std::optional<render::Pixmap> render_preview_page(const doc::Document& document, std::uint32_t size)
{
    layout::DocLayout laid_out;
    layout::LayoutContext context;
    layout::layout_document_until(laid_out, document, context, layout::print_layout_options(layout::NumeralMode::Arabic),
                                  0);
    if (laid_out.pages.empty() || size == 0)
        return std::nullopt;
    const layout::LayoutPage& page = laid_out.pages.front();
    // An infinite side would make the scale zero and the other sizes meaningless.
    if (!std::isfinite(page.width) || !std::isfinite(page.height) || !(page.width > 0) || !(page.height > 0))
        return std::nullopt;
    // A 600 by 800 page at size 400 gets scale 0.5 and a 300 by 400 picture; the floor of 1 keeps
    // a very narrow page from rounding to no width.
    const float scale = static_cast<float>(size) / std::max(page.width, page.height);
    const auto width = static_cast<std::uint32_t>(std::max(1.0f, std::round(page.width * scale)));
    const auto height = static_cast<std::uint32_t>(std::max(1.0f, std::round(page.height * scale)));
    const render::PageTransform transform{scale, 0, 0, scale, 0, 0};
    render::Pixmap pixmap = render::render_page(document, page, width, height, transform, render::RenderOptions{});
    if (pixmap.data.size() != std::size_t{pixmap.width} * pixmap.height * 4)
        return std::nullopt;
    return pixmap;
}

void unpremultiply(render::Pixmap& pixmap)
{
    for (std::size_t i = 0; i + 3 < pixmap.data.size(); i += 4) {
        const std::uint32_t a = pixmap.data[i + 3];
        // Alpha 0 would divide by zero, and at 255 both forms are equal.
        if (a == 0 || a == 255)
            continue;
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding a / 2 rounds to nearest: channel 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. A channel above its alpha would pass 255, hence the cap.
            const std::uint32_t straight = (pixmap.data[i + c] * 255u + a / 2) / a;
            pixmap.data[i + c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, straight));
        }
    }
}

void run_close_preview(const ClosePreviewJob& job, std::atomic<bool>& running)
{
    // Declared before the lock, so destroyed after it: the wake runs with the mutex released, on
    // the early return too.
    const FinishClosePreview finish{running, job.wake};
    std::optional<render::Pixmap> pixels = render_preview_page(job.document, job.key.size);
    if (pixels)
        unpremultiply(*pixels);
    std::lock_guard lock(job.ring->mutex);
    const auto entry = std::find_if(job.ring->entries.begin(), job.ring->entries.end(),
                                    [&](const ClosePreviewEntry& e) { return e.key == job.key; });
    // Evicted meanwhile, or the dialog went: the picture is dropped.
    if (entry == job.ring->entries.end())
        return;
    if (pixels) {
        entry->pixels = std::make_shared<const render::Pixmap>(std::move(*pixels));
        entry->state = ClosePreviewState::Ready;
    } else {
        // The entry stays, so the same key is answered as unavailable and not rendered again.
        entry->pixels.reset();
        entry->state = ClosePreviewState::Unavailable;
    }
}

ClosePreviewLookup close_preview(ClosePreviews& previews, std::uint64_t tab, const engine::Session& session,
                                 std::uint32_t size, std::function<void()> wake)
{
    // An edit changes the revision and so misses the old picture. Sizes above the cap share one
    // entry.
    const ClosePreviewKey key{tab, session.generation, session.revision, std::min(size, kMaxClosePreviewSize)};
    ClosePreviewRing& ring = *previews.ring;
    {
        std::lock_guard lock(ring.mutex);
        const auto found = std::find_if(ring.entries.begin(), ring.entries.end(),
                                        [&](const ClosePreviewEntry& e) { return e.key == key; });
        if (found != ring.entries.end()) {
            // Moving the entry to the back marks it as the most recently shown.
            ClosePreviewEntry entry = std::move(*found);
            ring.entries.erase(found);
            ring.entries.push_back(std::move(entry));
            return {ring.entries.back().state, ring.entries.back().pixels};
        }
        bool expected = false;
        if (!previews.running->compare_exchange_strong(expected, true, std::memory_order_acquire))
            return {};
        while (ring.entries.size() > kClosePreviewRingSize - 1)
            ring.entries.pop_front();
        // Added before the thread starts, because the worker drops a picture whose key has no
        // entry.
        ring.entries.push_back(ClosePreviewEntry{key, ClosePreviewState::Pending, nullptr});
    }
    // The running flag was clear, so the previous render has finished; its thread is only joined.
    previews.worker.join();
    ClosePreviewJob job{session.document, key, previews.ring, std::move(wake)};
    auto started = base::start_thread("close-document-preview",
                                      [job = std::move(job), running = previews.running] { run_close_preview(job, *running); });
    if (!started) {
        // No worker will clear the flag now; left set, it would block every later render.
        previews.running->store(false);
        std::lock_guard lock(ring.mutex);
        for (ClosePreviewEntry& entry : ring.entries)
            if (entry.key == key)
                entry.state = ClosePreviewState::Unavailable;
        return {ClosePreviewState::Unavailable, nullptr};
    }
    previews.worker = JoinedThread(std::move(*started));
    return {};
}

}
