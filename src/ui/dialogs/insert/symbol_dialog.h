#pragma once

// The Symbol dialog: every character the chosen font can draw, in a grid grouped by Unicode
// block, the symbols inserted last, a typed character code, and its second page, the
// special characters. "Insert" runs "insert.symbol" (or a typing command) and leaves the dialog
// open; only "Close" closes it.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ImDrawList;

namespace calvera::ui {

struct AppState;

struct SymbolForm {
    std::uint32_t tab = 0;  // 0 the symbols, 1 the special characters
    std::string font;       // empty: "(normal text)"
    std::optional<char32_t> selected;
    std::string code;  // the character-code field's text
    std::uint32_t special = 0;
    std::string textFont = "Aptos";
    // Kept for the dialog alone, never reported.
    std::optional<std::size_t> scrollToRow;
    std::shared_ptr<const std::vector<char32_t>> codePoints;
    std::optional<std::string> codePointsFont;
};

inline constexpr std::size_t kSymbolGridColumns = 16;
// The settings keep this many, as many as the Symbol dropdown's grid shows; the dialog shows fewer.
inline constexpr std::size_t kMaxRecentSymbols = 30;

struct UnicodeBlock {
    std::string_view name;
    char32_t first;
    char32_t last;
};
[[nodiscard]] std::span<const UnicodeBlock> unicode_blocks();
// The first block holding the code point; none outside every block.
[[nodiscard]] const UnicodeBlock* unicode_block_of(char32_t c);

struct SpecialCharacter {
    std::string_view name;  // English; shown translated
    char32_t ch;
    std::string_view command;  // empty: "insert.symbol"
};
[[nodiscard]] std::span<const SpecialCharacter> special_characters();

// At least four upper-case hexadecimal digits.
[[nodiscard]] std::string symbol_hex(char32_t c);

// The displayable code points of a family's face, ascending: no surrogates, nothing below U+0020,
// nothing in U+007F..U+009F.
using SymbolCharMap = std::function<std::vector<char32_t>(std::string_view family)>;
[[nodiscard]] std::vector<char32_t> installed_font_code_points(std::string_view family);

// The glyph's coverage as white RGBA with the coverage in alpha, `pixels` square: 16 pt of type in
// a 28 pt cell, centred across and on the face's own line; none when the face has no glyph for it.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> symbol_glyph_mask(std::string_view family, char32_t c, int pixels);

// The character as the grid draws it, 16 points of the family's face centred at (cx, cy); nothing
// while its picture is not made yet or when the face has no glyph for it.
void draw_symbol_glyph(ImDrawList* list, float cx, float cy, std::string_view family, char32_t c, std::uint32_t tint);

[[nodiscard]] std::string symbol_effective_font(const SymbolForm& form);
[[nodiscard]] SymbolForm new_symbol_form(AppState& state, std::uint32_t tab);
// Rebuilds the grid's characters when the effective font changed, keeping the selection, the code
// text and the scroll request consistent with them.
void refresh_symbol_code_points(SymbolForm& form, const SymbolCharMap& char_map = installed_font_code_points);
// The typed code selects its character when it is a scalar value the font has; true then.
bool apply_typed_symbol_code(SymbolForm& form, std::string_view text);
// Picking a block selects its first character of the font.
bool choose_symbol_block(SymbolForm& form, const UnicodeBlock& block);
// {"char", "font"?}; none without a selection.
[[nodiscard]] std::optional<json::Value> symbol_insert_params(const SymbolForm& form);

struct RecentSymbol {
    std::string ch;
    std::string font;
    friend bool operator==(const RecentSymbol&, const RecentSymbol&) = default;
};
// The interface settings' list, newest first.
[[nodiscard]] std::vector<RecentSymbol> recent_symbols(const AppState& state);
void record_recent_symbol(AppState& state, std::string_view ch, std::string_view font);

[[nodiscard]] json::Value symbol_form_to_json(const SymbolForm& form);
// The reported members from the form and the kept ones from the memory.
[[nodiscard]] SymbolForm symbol_form_from_dialog(const Dialog& dialog);
void store_symbol_form(Dialog& dialog, const SymbolForm& form);

// The "insert" dialog whose form is "symbol", on the symbols page (0) or the special characters (1).
[[nodiscard]] Dialog symbol_dialog_open(AppState& state, std::uint32_t tab);
bool symbol_dialog_body(AppState& state, Dialog& dialog);

}
