/*
 * Renders equations as tintable coverage pictures and packs them into a small set of atlas pages.
 * A picture is made by laying out a temporary one-paragraph document, painting its first page with
 * the equation centred vertically, and turning the pixels into ink coverage. The atlas places
 * pictures on shelves from left to right and, when its pages are full, empties the one unused for
 * longest. Lookups and inserts have to be given the current frame number, because that is what
 * protects pages already drawn from being emptied.
 */
#include "ui/ribbon/equation_preview.h"

#include "doc/block.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/inline_object.h"
#include "doc/math_linear.h"
#include "doc/paragraph.h"
#include "layout/doc_layout.h"
#include "layout/layout_options.h"
#include "layout/page_stream.h"
#include "render/render_page.h"
#include "ui/ribbon/style_gallery.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace calvera::ui {

namespace {

// Stops at the maximum instead of wrapping, so an overflowing sum still compares as larger than
// the atlas side and is refused.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The middle of the first laid-out paragraph's lines, in page points.
std::optional<float> first_paragraph_middle(const std::vector<layout::PageItem>& items)
{
    for (const layout::PageItem& item : items) {
        if (const auto* run = item.get_if<layout::LineRun>(); run && run->para && !run->para->lines.empty())
            return run->origin.y + run->para->height / 2;
    }
    return std::nullopt;
}

}

// Every input that changes the pixels is part of the key, so a tile moved to a display of another
// density gets its own picture.
std::string equation_preview_key(std::string_view id, float size, float width, float height, float pixels_per_point)
{
    std::string key = "math:";
    key += id;
    key += ':';
    key += preview_key_number(size);
    key += ':';
    key += preview_key_number(width);
    key += 'x';
    key += preview_key_number(height);
    key += ':';
    key += preview_key_number(pixels_per_point);
    return key;
}

// Expects straight alpha. Opaque black gives 255, opaque white 0, opaque grey 128 gives 127, and
// black at alpha 128 gives 128; a fully transparent pixel gives 0 whatever its colour.
void coverage_from_ink(render::Pixmap& pixmap)
{
    for (std::size_t i = 0; i + 3 < pixmap.data.size(); i += 4) {
        const std::uint32_t r = pixmap.data[i], g = pixmap.data[i + 1], b = pixmap.data[i + 2], a = pixmap.data[i + 3];
        const std::uint32_t lum = (299 * r + 587 * g + 114 * b) / 1000;
        const auto v = static_cast<std::uint8_t>((255 - std::min<std::uint32_t>(lum, 255)) * a / 255);
        pixmap.data[i] = pixmap.data[i + 1] = pixmap.data[i + 2] = pixmap.data[i + 3] = v;
    }
}

std::optional<render::Pixmap> render_equation_coverage(const doc::MList& nodes, float size, float width, float height,
                                                       bool display, float pixels_per_point)
{
    doc::CharProps run;
    run.size = size;
    doc::Paragraph paragraph = doc::paragraph_from_text("", run);
    doc::ParaProps props;
    props.align = doc::ParaAlign::Center;
    // Spacing and the page margins are zeroed, so the paragraph's place on the page depends on the
    // equation and not on document defaults.
    props.spaceBefore = 0.0f;
    props.spaceAfter = 0.0f;
    props.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, 1};
    paragraph.edit().set_props(props);

    doc::Document preview = doc::new_document();
    preview.body.clear();
    preview.body.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    doc::InlineObject::Equation equation;
    doc::math_to_linear_text(nodes, equation.linear);
    equation.math.nodes = nodes;
    equation.display = display;
    if (!doc::insert_object_at(preview, doc::Pos{{}, {0}, 0}, doc::InlineObject(std::move(equation)), run))
        return std::nullopt;
    doc::SectionProps& section = preview.lastSection;
    section.pageW = width;
    section.pageH = kPreviewPageHeight;
    section.marginTop = section.marginBottom = section.marginLeft = section.marginRight = 0;

    layout::DocLayout laid_out;
    layout::LayoutContext context;
    layout::layout_document_until(laid_out, preview, context, layout::print_layout_options(layout::NumeralMode::Arabic),
                                  0);
    if (laid_out.pages.empty())
        return std::nullopt;
    const layout::LayoutPage& page = laid_out.pages.front();
    const float middle = first_paragraph_middle(page.body).value_or(height / 2);
    const float offset = middle - height / 2;
    const float density = std::isfinite(pixels_per_point) && pixels_per_point > 0 ? pixels_per_point : 1.0f;
    // Shifts the line's middle to the tile's middle. For a tile 56 high with the middle at 20, the
    // offset is -8; at density 2 the shift is +16, and 2 * 20 + 16 = 56 is half of the 112 pixels.
    // Without a laid-out line the offset is 0.
    const render::PageTransform transform{density, 0, 0, density, 0, -offset * density};
    render::RenderOptions options;
    options.dark_page = false;
    options.draw.equation_placeholders = true;
    options.threads = 1;
    render::Pixmap pixmap =
        render::render_page(preview, page, preview_pixel_side(width, density), preview_pixel_side(height, density), transform, options);
    if (pixmap.data.size() != std::size_t{pixmap.width} * pixmap.height * 4)
        return std::nullopt;
    // Has to come before the coverage step, which multiplies by alpha itself; on premultiplied
    // pixels alpha would count twice.
    unpremultiply_pixels(pixmap);
    coverage_from_ink(pixmap);
    return pixmap;
}

EquationAtlas::~EquationAtlas()
{
    if (!m_textures.release)
        return;
    for (const Page& page : m_pages) {
        if (page.has_texture)
            m_textures.release(page.texture);
    }
}

// Proposes a place without changing the page: the current shelf first, else a new shelf below it
// past the gap. A picture taller than the current shelf may still join it if its bottom stays on
// the page, as insert then raises the shelf's height.
std::optional<EquationAtlas::Place> EquationAtlas::fit(const Page& page, std::uint64_t w, std::uint64_t h)
{
    Place at{page.cursor_x, page.shelf_top, page.shelf_height};
    if (saturating_add(at.x, w) > kAtlasSide)
        at = Place{0, saturating_add(saturating_add(at.y, at.shelf), kAtlasGap), 0};
    if (saturating_add(at.y, h) > kAtlasSide)
        return std::nullopt;
    return at;
}

AtlasSlot EquationAtlas::slot_of(const Entry& entry) const
{
    constexpr float side = kAtlasSide;
    return AtlasSlot{entry.page,
                     m_pages[entry.page].texture,
                     static_cast<float>(entry.x) / side,
                     static_cast<float>(entry.y) / side,
                     static_cast<float>(entry.x + entry.w) / side,
                     static_cast<float>(entry.y + entry.h) / side};
}

std::optional<AtlasSlot> EquationAtlas::find(const std::string& key, std::uint64_t frame)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.page >= m_pages.size() || !m_pages[it->second.page].has_texture)
        return std::nullopt;
    m_pages[it->second.page].last_used = frame;
    return slot_of(it->second);
}

// Unlike find, this does not mark the page as used.
std::optional<EquationAtlas::Corner> EquationAtlas::corner_of(const std::string& key) const
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return Corner{it->second.page, it->second.x, it->second.y};
}

std::optional<AtlasSlot> EquationAtlas::insert(const std::string& key, const render::Pixmap& picture,
                                               std::uint64_t frame)
{
    const std::uint64_t w = picture.width, h = picture.height;
    // Refusing anything larger than a page here means that a new or emptied page can take whatever
    // gets past this line.
    if (w == 0 || h == 0 || w > kAtlasSide || h > kAtlasSide || picture.data.size() != w * h * 4)
        return std::nullopt;
    std::optional<std::size_t> chosen;
    std::optional<Place> at;
    for (std::size_t i = 0; i < m_pages.size() && !chosen; ++i) {
        if ((at = fit(m_pages[i], w, h)))
            chosen = i;
    }
    if (!chosen && m_pages.size() < kAtlasPages) {
        m_pages.push_back(Page{});
        chosen = m_pages.size() - 1;
        at = fit(m_pages.back(), w, h);
    }
    if (!chosen) {
        // A page drawn in this frame still shows its pictures, so only the others may be emptied.
        for (std::size_t i = 0; i < m_pages.size(); ++i) {
            if (m_pages[i].last_used == frame)
                continue;
            // The strict comparison keeps the lower index on a tie: in frame 9, pages last used in
            // 7, 5 and 5 give up the second.
            if (!chosen || m_pages[i].last_used < m_pages[*chosen].last_used)
                chosen = i;
        }
        if (!chosen)
            return std::nullopt;
        Page& page = m_pages[*chosen];
        page.cursor_x = page.shelf_top = page.shelf_height = 0;
        if (page.has_texture && m_textures.clear)
            m_textures.clear(page.texture);
        // Without this, an old key would still be found and would show whatever picture is written
        // over its place.
        std::erase_if(m_entries, [&](const auto& entry) { return entry.second.page == *chosen; });
        m_evictions = saturating_add(m_evictions, 1);
        at = fit(page, w, h);
    }
    if (!at)
        return std::nullopt;
    Page& page = m_pages[*chosen];
    page.cursor_x = saturating_add(saturating_add(at->x, w), kAtlasGap);
    page.shelf_top = at->y;
    page.shelf_height = std::max(at->shelf, h);
    if (!page.has_texture) {
        // If creation yields 0, the entry is still stored, but find ignores it until a later
        // insert on this page obtains a texture.
        page.texture = m_textures.create ? m_textures.create(*chosen) : 0;
        page.has_texture = page.texture != 0;
    }
    if (page.has_texture && m_textures.write)
        m_textures.write(page.texture, static_cast<std::uint32_t>(at->x), static_cast<std::uint32_t>(at->y), picture);
    page.last_used = frame;
    const Entry entry{*chosen, static_cast<std::uint32_t>(at->x), static_cast<std::uint32_t>(at->y),
                      static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    m_entries.insert_or_assign(key, entry);
    return slot_of(entry);
}

}
