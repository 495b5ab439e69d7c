#include "ui/panes/navigation_thumbnails.h"

#include "render/render_page.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

std::optional<ThumbnailSize> nav_thumbnail_size(float page_width, float page_height, float width)
{
    const bool sound = std::isfinite(page_width) && std::isfinite(page_height) && std::isfinite(width) &&
                       page_width > 0 && page_height > 0 && width >= 1;
    if (!sound)
        return std::nullopt;
    // A strip of a page (a banner, a label roll) would make a row taller than the pane.
    const float height = std::min(width * page_height / page_width, width * 2);
    const auto w = static_cast<std::uint32_t>(std::min(std::round(width), 4096.0f));
    const auto h = static_cast<std::uint32_t>(std::clamp(std::round(height), 1.0f, 8192.0f));
    return ThumbnailSize{w, h};
}

render::Pixmap render_nav_thumbnail(const doc::Document& document, const layout::LayoutPage& page, ThumbnailSize size)
{
    const float sx = static_cast<float>(size.width) / page.width;
    const float sy = static_cast<float>(size.height) / page.height;
    // The same scale both ways; a page cut at twice its width shows its top.
    const float scale = std::max(sx, sy);
    const render::PageTransform transform{scale, 0, 0, scale, 0, 0};
    render::RenderOptions options;
    // A picture this small is not worth the page renderer's worker threads.
    options.threads = 1;
    return render::render_page(document, page, size.width, size.height, transform, options);
}

std::optional<PageThumbnails::Picture> PageThumbnails::picture(const doc::Document& document,
                                                               const layout::PageList& pages, std::size_t index,
                                                               ThumbnailSize size, std::uint64_t frame)
{
    if (index >= pages.size())
        return std::nullopt;
    if (frame != m_frame) {
        m_frame = frame;
        m_tickets = kNavThumbnailsPerFrame;
        m_wants_frame = false;
    }
    if (m_entries.size() < pages.size())
        m_entries.resize(pages.size());
    Entry& entry = m_entries[index];
    entry.seen = frame;
    const base::Cow<layout::LayoutPage>& page = pages.handle(index);
    bool current = entry.made && entry.size == size && entry.page && entry.page->shares_with(page);
    // A page laid out anew may come out as it was (the edit was on another page, a check only
    // added its marks elsewhere): its picture stays, and the new handle makes the next look quick.
    if (!current && entry.made && entry.size == size && entry.page && **entry.page == *page) {
        entry.page = page;
        current = true;
    }
    if (!current) {
        if (m_tickets > 0) {
            --m_tickets;
            const render::Pixmap pixels = render_nav_thumbnail(document, *page, size);
            release(entry);
            entry.texture = m_upload ? m_upload(pixels) : 0;
            entry.made = true;
            entry.size = size;
            entry.page = page;
            ++m_renders;
            return Picture{entry.texture, entry.size, true};
        }
        m_wants_frame = true;
    }
    if (!entry.made)
        return std::nullopt;
    return Picture{entry.texture, entry.size, current};
}

void PageThumbnails::end_frame(std::size_t page_count, std::uint64_t frame)
{
    for (std::size_t i = page_count; i < m_entries.size(); ++i)
        release(m_entries[i]);
    if (m_entries.size() > page_count)
        m_entries.resize(page_count);
    std::size_t kept = this->kept();
    if (kept <= kNavThumbnailLimit)
        return;
    // The longest unseen go first; the pictures of this frame stay whatever their number.
    std::vector<Entry*> unseen;
    for (Entry& entry : m_entries) {
        if (entry.made && entry.seen != frame)
            unseen.push_back(&entry);
    }
    std::sort(unseen.begin(), unseen.end(), [](const Entry* a, const Entry* b) { return a->seen < b->seen; });
    for (Entry* entry : unseen) {
        if (kept <= kNavThumbnailLimit)
            break;
        release(*entry);
        --kept;
    }
}

void PageThumbnails::clear()
{
    for (Entry& entry : m_entries)
        release(entry);
    m_entries.clear();
}

std::size_t PageThumbnails::kept() const
{
    return static_cast<std::size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.made; }));
}

void PageThumbnails::release(Entry& entry)
{
    if (entry.made && entry.texture != 0 && m_release)
        m_release(entry.texture);
    entry = Entry{.seen = entry.seen};
}

}
