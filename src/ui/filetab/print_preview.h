#pragma once

// The Print page's preview: the pages as the PDF export lays them out and our page renderer draws
// them, made on a worker from a copy of the session, so the interface thread never lays out or
// paints a document for it. A request belongs to a key (document, revision, markup, scale, the
// orientation the pages print in and the page background); a result for an older key is dropped
// when it lands.

#include "engine/cmd/file/export.h"
#include "engine/session.h"
#include "render/pixmap.h"
#include "ui/frame/recovery_preview.h"
#include "ui/system/page_background.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace calvera::ui::filetab {

// The preview shows one page at a time; its neighbours are drawn with it so that stepping through
// them needs no new rendering, and a long document never holds all its pages in memory.
inline constexpr std::size_t kPreviewBlockPages = 8;

// The block of pages a page is drawn with: its first page.
[[nodiscard]] constexpr std::size_t preview_block_start(std::size_t page)
{
    return page - page % kPreviewBlockPages;
}

struct PreviewKey {
    std::uint64_t generation = 0;
    std::uint64_t revision = 0;
    bool markup = false;
    float scale = 0;  // pixels per point
    engine::PrintOrientation orientation = engine::PrintOrientation::Auto;
    PageBackground background = PageBackground::LeftOff;
    std::size_t first = 0;  // the first page of the block drawn
    friend bool operator==(const PreviewKey&, const PreviewKey&) = default;
};

struct PreviewPages {
    PreviewKey key;
    std::vector<render::Pixmap> pages;  // from the key's first page, at most kPreviewBlockPages
    std::size_t page_count = 0;         // of the whole layout
};

struct PreviewJob;

class PrintPreview {
public:
    PrintPreview();
    ~PrintPreview();
    PrintPreview(PrintPreview&&) noexcept;
    PrintPreview& operator=(PrintPreview&&) noexcept;

    // Starts a worker for this key unless its pages are here or one is on the way; a worker for
    // another key is left to finish and its pages dropped.
    void request(const engine::Session& session, bool markup, float scale,
                 engine::PrintOrientation orientation = engine::PrintOrientation::Auto,
                 PageBackground background = PageBackground::LeftOff, std::size_t first = 0);
    // Takes a finished result; true when new pages arrived.
    bool poll();
    [[nodiscard]] bool busy() const;
    [[nodiscard]] const std::optional<PreviewPages>& pages() const { return m_pages; }
    // The GPU textures of the pages, one per page, made by the interface thread; the pages they
    // were made from carry `texture_serial`.
    std::vector<unsigned> textures;
    std::uint64_t texture_serial = 0;
    std::uint64_t pages_serial = 0;

private:
    std::shared_ptr<PreviewJob> m_job;
    std::optional<PreviewKey> m_asked;
    std::optional<PreviewPages> m_pages;
};

// The worker's whole job, for tests: the block of pages of the session's export layout at `scale`, turned
// to the key's orientation as the printed PDF turns them, with the page's background only when the
// key asks for it, as paper gets it.
[[nodiscard]] PreviewPages render_preview_pages(const engine::Session& session, PreviewKey key);

}
