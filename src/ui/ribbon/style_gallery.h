#pragma once

// The quick-style gallery of the Home tab: a strip of tiles, one per style the document marks for
// the gallery, each showing sample text in that style as the document's own layout and renderer
// draw it. A picture is a tiny document of its own (the open document's styles and lists, one
// paragraph) laid out and rasterised once and then kept as a texture under a key that names
// everything the picture depends on, so a tile costs one layout only the first time its key is
// seen. Pictures are made on the interface thread within the frame that draws them, at most
// kPreviewsPerFrame a frame; a gallery shown for the first time fills in over a few frames.

#include "doc/block.h"
#include "doc/document.h"
#include "doc/styles/style_sheet.h"
#include "json/value.h"
#include "render/pixmap.h"
#include "ui/ribbon/equation_preview.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

struct AppState;

// A preview page is tall enough for any one paragraph or equation; only part of it is rasterised.
inline constexpr float kPreviewPageHeight = 2000;

// The pixels `points` take at `density` pixels a point in a preview: at least 1, at most 16000.
[[nodiscard]] std::uint32_t preview_pixel_side(float points, float density);
// A number's shortest text, for the previews' cache keys.
[[nodiscard]] std::string preview_key_number(float value);

// ---- Entries -------------------------------------------------------------------------------------

struct StyleGalleryEntry {
    std::string id;
    std::string label;  // the style's name, shown under the tile and as its hover text
    bool builtin = false;  // its label goes through the catalogue ("Heading {n}" and the like)

    friend bool operator==(const StyleGalleryEntry&, const StyleGalleryEntry&) = default;
};

// Every style marked for the gallery that is neither hidden nor a table style, by priority (none
// counts as 99) and then by name in byte order; the sort is stable.
[[nodiscard]] std::vector<StyleGalleryEntry> quick_style_entries(const doc::StyleSheet& sheet);

// ---- Pictures ------------------------------------------------------------------------------------

// A 64-bit digest of the style sheet's JSON text (document defaults and every style) and of the
// document's theme colours, which the pictures draw too. Compared within one run only.
[[nodiscard]] std::uint64_t style_sheet_fingerprint(const doc::StyleSheet& sheet,
                                                    std::span<const doc::Rgb> theme_colours = {});

// "style:" id ":" fingerprint ":" scale ":" language ":" dark, numbers in their shortest form.
[[nodiscard]] std::string quick_style_key(std::string_view id, std::uint64_t fingerprint, float pixels_per_point,
                                          std::string_view language, bool dark_page);

// In place: each colour of a pixel whose alpha is strictly between 0 and 255 divided by it.
void unpremultiply_pixels(render::Pixmap& pixmap);

// `blocks` laid out with the template's styles and lists on a page `width` + 2 `margin` points wide,
// `margin` free on the left, top and right, and the top `height` + `margin` points of its first page
// rasterised at `pixels_per_point` (1 when it is not a finite number above 0; each side limited to
// 1..16000 pixels), in straight alpha. None when the layout gives no page.
[[nodiscard]] std::optional<render::Pixmap> render_doc_preview(const doc::Document& templ, doc::BlockList blocks,
                                                               bool dark_page, float width, float height,
                                                               float pixels_per_point, float margin);

// The sample text in the style, as its tile shows it: the style's space before, alignment,
// borders and shading left out so the text sits where the tile shows it, and a hanging first line
// moved in by its own width.
[[nodiscard]] std::optional<render::Pixmap> render_quick_style_preview(const doc::Document& document,
                                                                       std::string_view style_id,
                                                                       std::string_view sample, bool dark_page,
                                                                       float pixels_per_point);

// ---- Budget and cache ----------------------------------------------------------------------------

inline constexpr std::uint32_t kPreviewsPerFrame = 9;
inline constexpr std::size_t kStyleTextureLimit = 400;

// One ticket per picture made; a frame gets kPreviewsPerFrame of them.
class PreviewBudget {
public:
    // False once this frame's tickets are gone: the caller asks for another frame.
    [[nodiscard]] bool take(std::uint64_t frame);

private:
    std::uint64_t m_frame = 0;
    std::uint32_t m_used = 0;
    bool m_started = false;
};

// Pictures by key. Entries are never updated in place: a changed style, scale or language makes a
// new key. With more than kStyleTextureLimit entries the next insertion empties the map first, so
// old keys age out without bookkeeping per entry.
class StyleTextureCache {
public:
    using Release = std::function<void(std::uint32_t texture)>;

    explicit StyleTextureCache(Release release = {}) : m_release(std::move(release)) {}
    ~StyleTextureCache() { clear(); }
    StyleTextureCache(const StyleTextureCache&) = delete;
    StyleTextureCache& operator=(const StyleTextureCache&) = delete;

    [[nodiscard]] std::optional<std::uint32_t> find(const std::string& key) const;
    void insert(std::string key, std::uint32_t texture, std::uint32_t width, std::uint32_t height);
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }
    // The picture's size in pixels.
    struct Size {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    [[nodiscard]] std::optional<Size> size_of(const std::string& key) const;
    void clear();

private:
    struct Entry {
        std::uint32_t texture = 0;
        Size size;
    };
    std::unordered_map<std::string, Entry> m_entries;
    Release m_release;
};

// What the galleries keep between frames, made on first use inside the application state. The
// style pictures and the equation pictures share one budget a frame.
struct StyleGalleryMemory {
    explicit StyleGalleryMemory(StyleTextureCache::Release release, AtlasTextures atlas = {})
        : textures(std::move(release)), equations(std::move(atlas))
    {
    }

    PreviewBudget budget;
    StyleTextureCache textures;
    EquationAtlas equations;
    std::uint64_t equation_renders = 0;  // equation pictures made so far
    std::size_t symbol_category = 0;     // the symbol palette's category
    std::size_t symbol_first_row = 0;    // the first row the Symbols group's strip shows
    std::uint64_t fingerprint_revision = 0;  // 0: none computed yet
    std::uint64_t fingerprint = 0;
    const void* fingerprint_sheet = nullptr;
    std::size_t first = 0;      // the first visible entry
    std::uint64_t renders = 0;  // pictures made so far
    bool wants_frame = false;   // a tile went without its picture: draw another frame soon
};

// The state's gallery memory, made with the window's texture functions on first use.
[[nodiscard]] StyleGalleryMemory& preview_memory(AppState& state);

// The fingerprint of the session's style sheet, computed again only when the revision moved or
// another sheet stands in its place.
[[nodiscard]] std::uint64_t current_fingerprint(StyleGalleryMemory& memory, const doc::StyleSheet& sheet,
                                                std::uint64_t revision, std::span<const doc::Rgb> theme_colours = {});

struct StyleGalleryColours {
    std::uint32_t background = 0;
    std::uint32_t border = 0;
    std::uint32_t text = 0;
    std::uint32_t hover = 0;
    std::uint32_t selection = 0;
    std::uint32_t selection_border = 0;
    std::uint32_t icon = 0;
    std::uint32_t icon_accent = 0;
    bool dark = false;  // the interface's palette
};

// ---- Style sets ------------------------------------------------------------------------------------

// A built-in style set: its name for "design.styleSet" and the English name its hover text shows.
struct StyleSetEntry {
    std::string_view name;
    std::string_view label;
};
// "default", "basic", "lines", "shaded", "casual", "centered", "minimalist", in this order.
[[nodiscard]] std::span<const StyleSetEntry> style_set_entries();

// "set:" name ":" scale ":" language.
[[nodiscard]] std::string style_set_key(std::string_view name, float pixels_per_point, std::string_view language);

// A title, a heading and a line of body text in a blank document after the set is applied, at 0.42
// of the screen's density. None when the set cannot be applied.
[[nodiscard]] std::optional<render::Pixmap> render_style_set_preview(std::string_view name, std::string_view title,
                                                                     std::string_view heading, std::string_view body,
                                                                     float pixels_per_point);

inline constexpr float kStyleSetBoxWidth = 398;
inline constexpr float kStyleSetTileWidth = 56;
// The box with the space before (4) and after (8) it, as the group's row gives it.
inline constexpr float kStyleSetItemWidth = 4 + kStyleSetBoxWidth + 8;

// Draws the seven style-set tiles in the item's place (the box 4 in from its leading edge), records
// each ("style_set:" and the set's name) and runs "design.styleSet" for a clicked one.
void draw_style_set_row(AppState& state, ImDrawList* dl, const Rect& item, bool rtl, const StyleGalleryColours& colours,
                        const std::function<void(std::string_view, const json::Value&)>& run);

// ---- Strip ---------------------------------------------------------------------------------------

inline constexpr float kQuickStyleTileWidth = 74;
inline constexpr float kQuickStylePitch = 76;  // a tile and the gap after it
inline constexpr float kQuickStyleScroll = 18;  // the scroll column and the strip's inner edges
inline constexpr float kQuickStyleStripHeight = 66;

// The width of a strip of `columns` tiles.
[[nodiscard]] constexpr float quick_style_strip_width(std::size_t columns)
{
    return static_cast<float>(columns) * kQuickStylePitch + kQuickStyleScroll;
}

// The first visible entry stored, limited to the last entry (0 without entries).
[[nodiscard]] std::size_t first_visible_entry(std::size_t stored, std::size_t entries);
// The scroll buttons: up by a page (never below 0), down by a page (never past the last entry).
[[nodiscard]] std::size_t scrolled_up(std::size_t first, std::size_t columns);
[[nodiscard]] std::size_t scrolled_down(std::size_t first, std::size_t columns, std::size_t entries);

// Tile k of the strip: from the leading edge (the right one when `rtl`), 3 in from the strip's edges.
[[nodiscard]] Rect quick_style_tile_rect(const Rect& strip, std::size_t k, bool rtl);


// Draws the strip in `strip` with `columns` tiles, records each tile ("style_tile:" and the style id)
// and the three scroll buttons ("gal_arrow:0" to "gal_arrow:2") in the state's widgets, and runs
// "para.style" for a clicked tile, "view.stylesPane" for the third button. `current_style` is the
// style at the caret.
void draw_quick_style_gallery(AppState& state, ImDrawList* dl, const Rect& strip, std::size_t columns, bool rtl,
                              const StyleGalleryColours& colours, std::string_view current_style,
                              const std::function<void(std::string_view, const json::Value&)>& run);

}
