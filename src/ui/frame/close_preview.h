#pragma once

// The pictures of each document's first page beside the rows of the close review. A worker renders
// one preview at a time into a small ring of entries shared with the dialog, which draws from it:
// the least recently shown preview goes first once the ring holds eight.
//
// The worker leaves straight-alpha pixels in the entry; the dialog makes the texture from them on
// the interface thread, which owns the GL context (a context belongs to one thread, and a second,
// shared one only for eight small pictures would cost more than the upload).

#include "doc/document.h"
#include "render/pixmap.h"
#include "ui/frame/recovery_preview.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace calvera::ui {

inline constexpr std::uint32_t kMaxClosePreviewSize = 512;
inline constexpr std::size_t kClosePreviewRingSize = 8;

struct ClosePreviewKey {
    std::uint64_t tab = 0;
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    std::uint32_t size = 0;  // pixels on the longer side
    friend bool operator==(const ClosePreviewKey&, const ClosePreviewKey&) = default;
};

enum class ClosePreviewState : std::uint8_t { Ready, Pending, Unavailable };

struct ClosePreviewEntry {
    ClosePreviewKey key;
    ClosePreviewState state = ClosePreviewState::Pending;
    std::shared_ptr<const render::Pixmap> pixels;  // while ready
};

struct ClosePreviewRing {
    std::mutex mutex;
    std::deque<ClosePreviewEntry> entries;  // least recently shown first
};

struct ClosePreviews {
    std::shared_ptr<ClosePreviewRing> ring = std::make_shared<ClosePreviewRing>();
    std::shared_ptr<std::atomic<bool>> running = std::make_shared<std::atomic<bool>>(false);
    JoinedThread worker;
};

struct ClosePreviewLookup {
    ClosePreviewState state = ClosePreviewState::Pending;
    std::shared_ptr<const render::Pixmap> pixels;
};

// The row's preview; starts its render when there is none and no other render runs (pending then,
// and the row asks again on a later frame). `size` is capped at kMaxClosePreviewSize.
[[nodiscard]] ClosePreviewLookup close_preview(ClosePreviews& previews, std::uint64_t tab,
                                               const engine::Session& session, std::uint32_t size,
                                               std::function<void()> wake);

struct ClosePreviewJob {
    doc::Document document;
    ClosePreviewKey key;
    std::shared_ptr<ClosePreviewRing> ring;
    std::function<void()> wake;
};
// The worker's body, public so that tests run it on their own thread.
void run_close_preview(const ClosePreviewJob& job, std::atomic<bool>& running);

// The first page at `size` pixels on its longer side; none when the document has no page that can
// be drawn.
[[nodiscard]] std::optional<render::Pixmap> render_preview_page(const doc::Document& document, std::uint32_t size);
// Premultiplied colour to straight: each channel c of a pixel with alpha a (not 0 or 255) becomes
// min(255, (c·255 + a/2) / a).
void unpremultiply(render::Pixmap& pixmap);

}
