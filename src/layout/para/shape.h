#pragma once

// Turning paragraph text into shaped clusters. A piece of text with one character style is cut into
// item runs of one face, direction and set of shaping flags; each character gets a face (the
// style's Latin, complex-script or East Asian family, a symbol-font mapping, or a fallback found by
// coverage); digits take the shape the numeral preference asks for; every item run is shaped whole
// and comes back as glyphs and as one cluster per grapheme, in logical order. A piece longer than
// `ParaBuild::shape_window` is shaped a window at a time, its faces chosen once for the whole piece
// and each window cut where the shaper would cut it anyway, so the result is the piece's shaped whole.

#include "doc/props/prop_values.h"
#include "layout/para/para_build.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace calvera::layout {

// Paragraph text is shaped with the paragraph's bidi levels and digit context; generated text (list
// labels, field results) finds its own directions.
enum class TextSource : std::uint8_t { Paragraph, Generated };

// Appends the piece's glyphs and clusters to `build.para` (and any new run metrics records).
// `para_offset` is the piece's byte offset in the paragraph text (0 for generated text); cluster
// offsets are paragraph offsets. The driver calls it once per piece, in text order, having cut the
// paragraph at tabs, breaks and inline objects. An empty piece appends nothing.
void shape_text_piece(ParaBuild& build, std::string_view text, std::size_t para_offset, const RunStyleRef& style,
                      TextSource source);

// How a digit is shown under the numeral preference: ASCII digits become U+0660-U+0669 for hindi and
// in a right-to-left context under context, U+0660-U+0669 become ASCII digits for arabic and
// system and in a left-to-right context; stored keeps every digit. Other characters stay.
[[nodiscard]] char32_t displayed_digit(char32_t c, NumeralMode mode, bool rtl_context);

// A run whose `font` is "Symbol", "Webdings" or one of the "Wingdings" (trimmed, any ASCII case).
struct SymbolFont {
    std::string family;
    const doc::SymbolTable* table = nullptr;  // the family's code table; never null in use
    FacePtr face = nullptr;  // the run's main face
    bool direct = false;  // the family itself was found, not a substitute
};

// The character to look up for `c` in a run set in a symbol font: the code itself (or at
// U+F000 + code) when the installed font has it, else the Unicode character with the same picture.
[[nodiscard]] char32_t map_symbol_char(const SymbolFont& font, char32_t c);

// True when `c` is a CJK character the face lacks and is not white space or a control character.
[[nodiscard]] bool needs_cjk_fallback(const fonts::FontFace& face, char32_t c);

}
