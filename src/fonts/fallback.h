#pragma once

#include "fonts/font_face.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Choosing another face for characters the run's face lacks.
namespace calvera::fonts {

class FontDb;

// A face of the table other than `face_id` that covers `c`, or null. Candidates are ordered by
// fallback_key (stable over the table order); when no loaded face covers the character, system
// fonts that may are loaded first. Bold and italic move the answer to the matching style of its
// family when that face covers the character too. Memoised per (character, face id).
[[nodiscard]] FaceRef fallback_face(FontDb& db, char32_t c, std::uint32_t face_id, bool bold, bool italic);
[[nodiscard]] FaceRef fallback_face(char32_t c, std::uint32_t face_id, bool bold, bool italic);

// One face other than `face_id` that covers every character (in any order, repeats allowed), or
// null, also for an empty list. Memoised per (sorted distinct characters, face id, bold, italic).
[[nodiscard]] FaceRef fallback_face_for_chars(FontDb& db, std::span<const char32_t> chars, std::uint32_t face_id,
                                              bool bold, bool italic);
[[nodiscard]] FaceRef fallback_face_for_chars(std::span<const char32_t> chars, std::uint32_t face_id, bool bold,
                                              bool italic);

// The preference key of a candidate face for one character; smaller is better, fields compared in
// order.
struct FallbackKey {
    bool lacks_gsub = false;
    // Serif text falls back to serif faces and sans-serif text to sans-serif ones, where the
    // requesting face tells which it is: an Arabic word in an Arial paragraph is set in a sans
    // Arabic face (as wide as the one other word processors take), in a Times paragraph in a Naskh.
    bool other_letter_class = false;
    std::uint32_t bidi_family_rank = 0;
    std::uint32_t script_rank = 0;
    bool not_ui_family = false;
    bool italic = false;
    std::int32_t weight_distance = 0;

    friend auto operator<=>(const FallbackKey&, const FallbackKey&) = default;
};

// `shaped` is is_shaped_script_char(c), worked out once per search.
[[nodiscard]] FallbackKey fallback_key(char32_t c, bool shaped, const FontFace& face);
// The key for a cluster: the rank, then the interface family, slant and weight; the GSUB and
// script fields stay 0.
[[nodiscard]] FallbackKey cluster_fallback_key(bool any_rtl_or_arabic, const FontFace& face);

// The script is one of the 20 that need shaping (Arabic, the Indic and South-East Asian scripts,
// Syriac, Tibetan ...).
[[nodiscard]] bool is_shaped_script_char(char32_t c);
// The same set of scripts.
[[nodiscard]] bool is_complex_script(char32_t c);
// Position of the family in the script's preferred list, else the list's length when the family
// name contains the script's name, else one more.
[[nodiscard]] std::uint32_t script_family_rank(char32_t c, std::string_view family);

// The compiled-in CJK faces to use, in order. The program carries none, so the list is empty and
// East Asian text rests on the system's CJK faces.
[[nodiscard]] std::vector<FaceRef> embedded_cjk_faces(bool prefer_simplified_chinese, bool prefer_korean);

// Family lists sort by their full Unicode lower-case forms, bytewise.
[[nodiscard]] bool family_list_order(std::string_view a, std::string_view b);

}
