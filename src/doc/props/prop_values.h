#pragma once

// The words and numbers shared by the file formats, command parameters and the JSON form, turned
// into property values and back; the words of the OOXML enumerations are the DOCX module's. None of
// these fails: each gives no value or its fallback, and the caller decides whether that is an error.

#include "doc/props/props.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace calvera::doc {

// Six hexadecimal digits (either case), after trimming white space and skipping every leading "#".
// "auto" is not a colour here: callers that accept it test for it first.
[[nodiscard]] std::optional<Rgb> parse_color(std::string_view text);
// "auto" or "automatic" in any ASCII case, untrimmed, gives the automatic colour; else parse_color.
[[nodiscard]] std::optional<Color> parse_color_lenient(std::string_view text);
// Six uppercase hexadecimal digits, red first, without "#".
[[nodiscard]] std::string rgb_to_hex(Rgb rgb);

// Unicode scalar values for the codes 0x20 .. 0xFF of a symbol font; 0 where a code has none.
using SymbolTable = std::array<char32_t, 224>;

// The table of "Symbol", "Webdings", "Wingdings", "Wingdings 2" or "Wingdings 3" (trimmed, ASCII
// case-insensitive); null for every other font.
[[nodiscard]] const SymbolTable* symbol_font_table(std::string_view font);
// Symbol-font text is stored either at U+F020 .. U+F0FF (as DOCX keeps it) or at U+0020 .. U+00FF;
// both map through the table, except the soft hyphen U+00AD. Anything else stays.
[[nodiscard]] char32_t symbol_char_to_unicode(char32_t scalar, const SymbolTable& table);
// The text as Unicode when `font` is a symbol font, unchanged otherwise.
[[nodiscard]] std::string symbol_text_to_unicode(std::string_view text, std::string_view font);

// A label typed by the user, made safe to store and show: control characters become spaces, white
// space is trimmed from both ends, and the result keeps at most 255 characters.
[[nodiscard]] std::string sanitize_label_text(std::string_view text);

}
