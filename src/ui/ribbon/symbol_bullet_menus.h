#pragma once

// Two dropdowns drawn as rows of character buttons rather than menu rows: the Symbol button's grid
// of recent and common symbols above "More Symbols…", and the Bullets button's library of bullet
// marks above "None". What each button sends is built apart from the drawing so that it can be
// checked without a window.

#include "json/value.h"
#include "ui/dialogs/insert/symbol_dialog.h"

#include <span>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

struct AppState;

// The symbols the grid offers before any was used, in order.
[[nodiscard]] std::span<const std::string_view> default_symbols();

// The grid shows at most this many buttons, six to a row.
inline constexpr std::size_t kSymbolMenuCells = 30;
inline constexpr std::size_t kSymbolMenuColumns = 6;

// The grid's symbols: the recent ones, most recent first, then each default symbol that is not
// among them without a font of its own, cut to thirty. A recent symbol with a font does not stand
// for the plain one.
[[nodiscard]] std::vector<RecentSymbol> symbol_grid_list(std::span<const RecentSymbol> recent);

// What a grid button runs "insert.symbol" with: the character, and the font when it has one.
[[nodiscard]] json::Value symbol_cell_params(const RecentSymbol& symbol);

// The widget id of a grid button: "menu:insert.symbol:" and the symbol, then " (" font ")" when it
// has a font.
[[nodiscard]] std::string symbol_cell_id(const RecentSymbol& symbol);

// The Symbol dropdown's contents in the open popup: the grid (mirrored in the Arabic interface),
// a separator and "More Symbols…". A click on a symbol inserts it, puts it first among the recent
// symbols and answers true, which closes the popup; "More Symbols…" opens the Symbol dialog.
[[nodiscard]] bool symbol_dropdown(AppState& state, bool rtl);

// The bullet marks of the library, in order.
[[nodiscard]] std::span<const std::string_view> bullet_library();

// The arrowhead bullet as two filled triangles about the centre (cx, cy), for a face that may lack
// the character.
void paint_arrowhead_bullet(ImDrawList* list, float cx, float cy, std::uint32_t colour);

// The Bullets dropdown's contents in the open popup: the caption "Bullet Library", one row of the
// library's marks at 16 points (recorded as "menu:para.bullets:" and the mark), and "None". A
// choice runs "para.bullets" and answers true, which closes the popup.
[[nodiscard]] bool bullets_dropdown(AppState& state, bool rtl);

}
