#pragma once

// The font files a package embeds (ECMA-376 Part 1, font embedding), taken back out of the kept
// parts and freed of their obfuscation.

#include "doc/document.h"

#include <cstdint>
#include <vector>

namespace calvera::docx {

inline constexpr std::size_t kMaxEmbeddedFonts = 64;

// In the order their embedding elements stand in the font table; at most kMaxEmbeddedFonts. Never
// fails: a font that cannot be found or whose key cannot be read is left out. The bytes are not
// checked to be a font.
[[nodiscard]] std::vector<std::vector<std::uint8_t>> read_embedded_fonts(const doc::Document& document);

// Makes faces of the embedded fonts and ties them to the document's kept font table, where layout
// finds them for this document alone. Nothing when the document embeds no usable font.
void attach_embedded_fonts(const doc::Document& document);

}
