#pragma once

// Pictures of equations for the equation galleries, typeset by the document's own equation layout.
// A gallery holds many small pictures, so they share a few large atlas pages rather than taking a
// texture each: at most kAtlasPages pages of kAtlasSide pixels a side, filled shelf by shelf, first
// fit, and recycled whole (least recently drawn first) when a picture fits nowhere. A picture is a
// coverage mask (white with the ink's opacity), so a tile tints it with the interface's text
// colour in light and dark themes alike.

#include "doc/math.h"
#include "render/pixmap.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::ui {

inline constexpr std::uint32_t kAtlasSide = 2048;
inline constexpr std::size_t kAtlasPages = 4;
// Free pixels between neighbouring pictures, across a shelf and between shelves, so that linear
// filtering never reads a neighbour's ink.
inline constexpr std::uint32_t kAtlasGap = 2;

// "math:" id ":" size ":" width "x" height ":" pixels per point, each number in its shortest form.
[[nodiscard]] std::string equation_preview_key(std::string_view id, float size, float width, float height,
                                               float pixels_per_point);

// The nodes as one centred equation at `size` points in a box `width` by `height` points, drawn
// at `pixels_per_point` (1 when it is not a finite number above 0) as a coverage mask: every
// pixel (v, v, v, v) with v the ink's darkness times its opacity. The equation's line is centred
// on the box's middle. None when the equation cannot be placed or the layout gives no page.
[[nodiscard]] std::optional<render::Pixmap> render_equation_coverage(const doc::MList& nodes, float size, float width,
                                                                     float height, bool display,
                                                                     float pixels_per_point);

// In place: (r, g, b, a) in straight alpha becomes (v, v, v, v), v = (255 - lum) · a / 255 with
// lum = (299 r + 587 g + 114 b) / 1000, in integers. Dark ink turns opaque; white paper and clear
// areas turn clear.
void coverage_from_ink(render::Pixmap& pixmap);

// Where a picture stands in the atlas: its page, the page's texture, and its corners as fractions
// of the page's side.
struct AtlasSlot {
    std::size_t page = 0;
    std::uint32_t texture = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;

    friend bool operator==(const AtlasSlot&, const AtlasSlot&) = default;
};

// What the atlas asks of the graphics side. `create` makes a transparent page and returns its
// texture (0 when there is no context to make one in); `write` puts a picture at (x, y) of a
// page; `clear` makes a page transparent again; `release` frees a page's texture.
struct AtlasTextures {
    std::function<std::uint32_t(std::size_t page)> create;
    std::function<void(std::uint32_t texture, std::uint32_t x, std::uint32_t y, const render::Pixmap&)> write;
    std::function<void(std::uint32_t texture)> clear;
    std::function<void(std::uint32_t texture)> release;
};

class EquationAtlas {
public:
    explicit EquationAtlas(AtlasTextures textures = {}) : m_textures(std::move(textures)) {}
    ~EquationAtlas();
    EquationAtlas(const EquationAtlas&) = delete;
    EquationAtlas& operator=(const EquationAtlas&) = delete;

    // The picture kept under the key, marking its page as drawn in `frame`; none when the key is
    // unknown or its page has no texture.
    [[nodiscard]] std::optional<AtlasSlot> find(const std::string& key, std::uint64_t frame);
    // Places the picture and keeps it under the key. None when it is empty or wider or taller than
    // a page, or when every page is full and was drawn in this frame (none can be recycled).
    [[nodiscard]] std::optional<AtlasSlot> insert(const std::string& key, const render::Pixmap& picture,
                                                  std::uint64_t frame);

    [[nodiscard]] std::size_t pages() const { return m_pages.size(); }
    [[nodiscard]] std::uint64_t evictions() const { return m_evictions; }
    [[nodiscard]] std::size_t entries() const { return m_entries.size(); }
    // The top-left pixel of the picture under the key; none when the key is unknown.
    struct Corner {
        std::size_t page = 0;
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        friend bool operator==(const Corner&, const Corner&) = default;
    };
    [[nodiscard]] std::optional<Corner> corner_of(const std::string& key) const;

private:
    struct Page {
        std::uint32_t texture = 0;
        bool has_texture = false;
        std::uint64_t cursor_x = 0;
        std::uint64_t shelf_top = 0;
        std::uint64_t shelf_height = 0;
        std::uint64_t last_used = 0;
    };
    struct Entry {
        std::size_t page = 0;
        std::uint32_t x = 0, y = 0, w = 0, h = 0;
    };
    struct Place {
        std::uint64_t x = 0, y = 0, shelf = 0;
    };
    [[nodiscard]] static std::optional<Place> fit(const Page& page, std::uint64_t w, std::uint64_t h);
    [[nodiscard]] AtlasSlot slot_of(const Entry& entry) const;

    AtlasTextures m_textures;
    std::vector<Page> m_pages;
    std::unordered_map<std::string, Entry> m_entries;
    std::uint64_t m_evictions = 0;
};

}
