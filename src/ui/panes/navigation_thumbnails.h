#pragma once

// The pictures of the navigation pane's Pages tab. A picture is made from the page as laid out and
// kept with the page's handle: a page the layout shares with the one before, or one laid out again
// to the same contents, keeps its picture, so an edit draws anew only the pages it changed. A frame makes at most
// kNavThumbnailsPerFrame pictures, and only of the pages it shows; until its new picture is made a
// page shows its older one, or a blank sheet. Pictures of pages no longer shown are let go once
// more than kNavThumbnailLimit are kept.

#include "base/cow.h"
#include "doc/document.h"
#include "layout/doc_layout.h"
#include "render/pixmap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::ui {

inline constexpr float kNavThumbnailWidth = 120;  // points; narrower when the pane is
inline constexpr float kNavThumbnailMinWidth = 24;
inline constexpr std::uint32_t kNavThumbnailsPerFrame = 2;
inline constexpr std::size_t kNavThumbnailLimit = 48;

struct ThumbnailSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const ThumbnailSize&, const ThumbnailSize&) = default;
};

// The picture's size in pixels for a page of `page_width` x `page_height` points shown `width`
// pixels wide: the page's proportions, at most twice as high as wide. None for a page without a
// sound size.
[[nodiscard]] std::optional<ThumbnailSize> nav_thumbnail_size(float page_width, float page_height, float width);

// The page drawn as it prints, scaled into `size`.
[[nodiscard]] render::Pixmap render_nav_thumbnail(const doc::Document& document, const layout::LayoutPage& page,
                                                  ThumbnailSize size);

class PageThumbnails {
public:
    // Upload gives the texture for a picture (0 when there is no window to hold one); Release
    // gives it back.
    using Upload = std::function<std::uint32_t(const render::Pixmap&)>;
    using Release = std::function<void(std::uint32_t texture)>;

    PageThumbnails(Upload upload, Release release) : m_upload(std::move(upload)), m_release(std::move(release)) {}
    ~PageThumbnails() { clear(); }
    PageThumbnails(const PageThumbnails&) = delete;
    PageThumbnails& operator=(const PageThumbnails&) = delete;

    struct Picture {
        std::uint32_t texture = 0;
        ThumbnailSize size;
        bool current = false;  // made from the page as it is now, at this size
    };

    // The picture of page `index`, made now when it is missing or stale and the frame has a ticket
    // left. None while the page has no picture at all.
    [[nodiscard]] std::optional<Picture> picture(const doc::Document& document, const layout::PageList& pages,
                                                 std::size_t index, ThumbnailSize size, std::uint64_t frame);
    // After a frame's drawing: forgets the pages beyond the layout's end and lets the pictures not
    // shown in this frame go while there are too many.
    void end_frame(std::size_t page_count, std::uint64_t frame);
    void clear();

    // A page shown in this frame waited for its picture: another frame should follow soon.
    [[nodiscard]] bool wants_frame() const { return m_wants_frame; }
    // As wants_frame, once: a pane no longer drawn asks for no more frames.
    [[nodiscard]] bool take_wants_frame() { return std::exchange(m_wants_frame, false); }
    [[nodiscard]] std::uint64_t renders() const { return m_renders; }
    [[nodiscard]] std::size_t kept() const;

private:
    struct Entry {
        std::optional<base::Cow<layout::LayoutPage>> page;  // held, so its address cannot come back for another
        std::uint32_t texture = 0;
        bool made = false;
        ThumbnailSize size;
        std::uint64_t seen = 0;  // the last frame that showed it
    };
    void release(Entry& entry);

    Upload m_upload;
    Release m_release;
    std::vector<Entry> m_entries;
    std::uint64_t m_frame = 0;
    std::uint32_t m_tickets = 0;
    std::uint64_t m_renders = 0;
    bool m_wants_frame = false;
};

}
