#pragma once

// The equation galleries: the built-in equations the Equation dropdowns offer, the structure
// dropdowns of the Equation tab (fractions, scripts, radicals and the rest, in sections of
// tiles), the structure buttons that open them, and the symbol palette. Every tile shows its
// equation as the document's equation layout draws it (through the preview atlas) and inserts it
// through its command.

#include "doc/math.h"
#include "engine/cmd/equations/gallery.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

struct AppState;

// ---- Rules ---------------------------------------------------------------------------------------

struct TileSize {
    float width = 0;
    float height = 0;
    friend bool operator==(const TileSize&, const TileSize&) = default;
};
inline constexpr TileSize kWideStructureTile{158, 60};
inline constexpr TileSize kSmallStructureTile{60, 56};
inline constexpr TileSize kBuiltinTile{350, 64};
inline constexpr float kBuiltinPreviewSize = 11;
inline constexpr float kStructureListWidth = 330;
inline constexpr float kBuiltinListWidth = 360;
inline constexpr float kGalleryTileSpacing = 4;

// A section whose name begins with "Common" has wide tiles; otherwise small ones when any of its
// structures holds an empty argument (U+2B1A) or it has more than three, else wide ones.
[[nodiscard]] TileSize structure_tile_size(const engine::GallerySection& section);
// 14 pt for tiles up to 120 px wide, 13 pt for wider ones.
[[nodiscard]] float structure_preview_size(float tile_width);
// The structure's linear text as math nodes, its top-level n-ary operators given the limit
// placement the structure asks for.
[[nodiscard]] doc::MList structure_nodes(const engine::GalleryTemplate& structure);

// The size the buttons' pictures are set at.
inline constexpr float kEquationButtonSize = 11;
inline constexpr float kEquationCellSize = 7;  // in the icon's place of a one-row item

// The symbol palette's categories with their symbols, one button per character.
[[nodiscard]] std::span<const engine::SymbolGroup> symbol_categories();
// The characters of a category, each whole (several lie outside the Basic Multilingual Plane);
// none for a category past the last.
[[nodiscard]] std::vector<std::string> category_symbols(std::size_t category);

// Every text the galleries show through the translation lookup: section names, structure titles,
// built-in descriptions and symbol categories.
[[nodiscard]] std::vector<std::string_view> equation_gallery_texts();

// ---- Drawing -------------------------------------------------------------------------------------

struct EquationGalleryColours {
    std::uint32_t tile = 0;
    std::uint32_t outline = 0;  // a hovered tile's
    std::uint32_t text = 0;     // tints the pictures
    std::uint32_t weak = 0;     // headings
};

// The equation in `area` as its picture from the atlas (set as a display equation), made now when
// the frame has a picture to spare; the linear text centred at 11 pt when there is no picture.
void equation_preview_tile(AppState& state, ImDrawList* dl, const Rect& area, std::string_view cache_id,
                           const doc::MList& nodes, std::string_view linear, float size, std::uint32_t tint);

// The popup bodies. Each returns true when a tile ran its command in this frame: the caller then
// closes the popup. Tiles are recorded in the state's widgets ("eq_builtin:" and the id,
// "eq_structure:" and the id, "eq_palette:" and the character, "eq_category:" and the index;
// the Symbols group's own cells are "eq_symbol:" and the character).
[[nodiscard]] bool equation_builtin_list(AppState& state, const EquationGalleryColours& colours, bool rtl);
[[nodiscard]] bool equation_structure_sections(AppState& state, std::string_view kind,
                                               const EquationGalleryColours& colours, bool rtl);
[[nodiscard]] bool equation_symbol_palette(AppState& state, const EquationGalleryColours& colours, bool rtl);

// The Symbols group's strip: three rows of the current category's symbols from the first row
// shown, and a column of up, down and the whole palette ("eq_symbols_more"), whose popup opens as
// `popup_id`.
inline constexpr float kSymbolCell = 21;
inline constexpr std::size_t kSymbolStripColumns = 9;
inline constexpr float kSymbolStripWidth = kSymbolStripColumns * (kSymbolCell + 1) + 18;
void draw_symbol_strip(AppState& state, ImDrawList* dl, const Rect& strip, bool rtl,
                       const EquationGalleryColours& colours, const char* popup_id);

}
