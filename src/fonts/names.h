#pragma once

#include "fonts/font_face.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a font says about its faces before they are made, and the small name rules the rest of the
// database shares.
namespace calvera::fonts {

// One face a font offers.
struct FaceDescription {
    std::string family;
    std::string style;
    std::string legacy_family;
    std::vector<LocalizedFamily> localized_families;  // at most kMaxLocalizedFamilies
    std::vector<Variation> variations;                // empty for the default instance
    std::uint32_t index = 0;
    bool is_cjk = false;
};

inline constexpr std::size_t kMaxLocalizedFamilies = 64;
inline constexpr std::size_t kMaxLocalizedNameChars = 128;

// The faces the font at `index` offers: its named instances when it is a variable font with any,
// else its default face; empty when it has no family name or does not parse.
[[nodiscard]] std::vector<FaceDescription> describe_faces(std::span<const std::uint8_t> data, std::uint32_t index);

// The number of faces in a font file's data: a collection's declared count (0 when its offset table
// does not fit), else 1 when the data parses as a font, else 0.
[[nodiscard]] std::uint32_t count_faces(std::span<const std::uint8_t> data);

// The family followed by the style's words that name neither weight nor slope
// ("Noto Sans", "Condensed SemiBold Italic" -> "Noto Sans Condensed SemiBold").
[[nodiscard]] std::string family_with_style_words(std::string_view family, std::string_view style);
// Letters and digits only, Unicode lower case: "Semi Bold" and "semibold" both give "semibold".
[[nodiscard]] std::string normalized_style(std::string_view style);
// From the weight keywords of the style name; 400 when none.
[[nodiscard]] float style_weight(std::string_view style);
[[nodiscard]] bool style_is_italic(std::string_view style);
// Lower is more regular: -1 for Book, Roman, Normal and Regular.
[[nodiscard]] float style_regularity(std::string_view style);

[[nodiscard]] bool language_matches(std::string_view a, std::string_view b);

// The font says it is for Chinese, Japanese or Korean: its OS/2 code pages, else its character map
// covering three common Han characters.
[[nodiscard]] bool face_is_cjk(const FontFace& face);

// `family` or `legacy_family` equal, ASCII case-insensitively.
[[nodiscard]] bool face_has_family(const FontFace& face, std::string_view family);

// Bidi class AL or R, or one of the Arabic blocks (so Arabic digits and marks count too).
[[nodiscard]] bool is_arabic_or_rtl(char32_t c);
// 0 "Noto Naskh Arabic" ... 7 "DejaVu Sans", 8 for any other family.
[[nodiscard]] std::uint32_t arabic_family_rank(std::string_view family);

// (canonical family, localized name) for the faces' names in a language, one per family.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> localized_family_names(std::span<const FaceRef> faces,
                                                                                      std::string_view language);

}
