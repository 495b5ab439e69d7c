#pragma once

#include "fonts/font_face.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The interface's CJK fallback: a font file, known by name, found in the system font folders, for
// the characters of interface texts that the interface's own faces lack.
namespace calvera::fonts {

inline constexpr std::size_t kMaxProbeChars = 4096;
inline constexpr std::uint64_t kMaxFallbackFileBytes = 134'217'728;
inline constexpr std::uint32_t kMaxFallbackCollectionFaces = 64;

struct InterfaceFallbackFont {
    std::string family;
    std::vector<std::uint8_t> data;  // the whole file that holds the face
    std::uint32_t face_index = 0;
};

// U+2E80–U+2FDF, U+3000–U+4DBF, U+4E00–U+9FFF, U+AC00–U+D7AF, U+F900–U+FAFF, U+FE30–U+FE4F,
// U+FF00–U+FFEF, U+20000–U+3FFFF.
[[nodiscard]] bool is_cjk_char(char32_t c);

// The CJK characters of the texts that none of the faces maps to a glyph, ascending, no repeats.
[[nodiscard]] std::vector<char32_t> missing_interface_chars(std::span<const std::string> texts,
                                                            std::span<const FaceRef> faces);

// The candidate files, relative to a font folder, in the order the language tries them.
[[nodiscard]] std::vector<std::string> interface_fallback_candidates(bool prefer_simplified_chinese, bool prefer_korean);

// Searches the system font folders (font_directories) for the candidate face that maps the most of
// `chars` (or one probe character for the language when empty). Neither flag means Japanese.
[[nodiscard]] std::optional<InterfaceFallbackFont> ui_font_fallback(bool prefer_simplified_chinese, bool prefer_korean,
                                                                    std::span<const char32_t> chars);
// The same over the given folders.
[[nodiscard]] std::optional<InterfaceFallbackFont> ui_font_fallback_in(const std::vector<std::string>& directories,
                                                                       bool prefer_simplified_chinese,
                                                                       bool prefer_korean,
                                                                       std::span<const char32_t> chars);

}
