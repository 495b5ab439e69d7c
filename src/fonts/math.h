#pragma once

#include "fonts/font_face.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Math faces and their OpenType MATH table, for equation layout.
namespace calvera::fonts {

class FontDb;

struct GlyphPart {
    std::uint32_t glyph = 0;
    float start_connector = 0;
    float end_connector = 0;
    float full_advance = 0;
    bool extender = false;

    friend bool operator==(const GlyphPart&, const GlyphPart&) = default;
};

struct GlyphVariant {
    std::uint16_t glyph = 0;
    std::uint16_t advance = 0;

    friend bool operator==(const GlyphVariant&, const GlyphVariant&) = default;
};

// The size variants and the assembly of one stretchy glyph, in table order.
struct GlyphConstruction {
    std::vector<GlyphVariant> variants;  // at most kMaxMathVariants
    std::vector<GlyphPart> parts;        // at most kMaxMathParts

    friend bool operator==(const GlyphConstruction&, const GlyphConstruction&) = default;
};

inline constexpr std::size_t kMathConstantCount = 51;
inline constexpr std::size_t kMaxMathVariants = 256;
inline constexpr std::size_t kMaxMathParts = 64;

// The parsed MATH table of a face; values in font units.
struct MathData {
    std::int16_t script_percent_scale_down = 0;
    std::int16_t script_script_percent_scale_down = 0;
    std::uint16_t delimited_sub_formula_min_height = 0;
    std::uint16_t display_operator_min_height = 0;
    // The MathValueRecords of MathConstants in table order, mathLeading first and
    // radicalKernAfterDegree last; 0 for a value past the end of a cut table.
    std::array<float, kMathConstantCount> constants{};
    float radical_degree_bottom_raise_percent = 60;
    std::unordered_map<std::uint32_t, std::int16_t> italic_corrections;
    std::unordered_map<std::uint32_t, std::int16_t> top_accent_attachments;
    float min_connector_overlap = 0;
    std::unordered_map<std::uint32_t, GlyphConstruction> vertical_constructions;
    std::unordered_map<std::uint32_t, GlyphConstruction> horizontal_constructions;
};

using MathDataRef = std::shared_ptr<const MathData>;

struct MathFaceResult {
    const FontFace* face = nullptr;  // never null; lives for the rest of the process
    MathDataRef math;                // null when no installed math face is usable
};

// The named family when it has a MATH table, else the first installed of "Cambria Math",
// "STIX Two Math" ... "Noto Sans Math" that has one, else the family's resolution without math data.
// Remembered per name for the process.
[[nodiscard]] MathFaceResult math_face(FontDb& db, std::string_view family);
[[nodiscard]] MathFaceResult math_face(std::string_view family);

// The face's parsed MATH table, cached per face id (absence too).
[[nodiscard]] MathDataRef math_data(const FontFace& face);

// None when the table is too short, its major version is not 1 or it has no MathConstants.
[[nodiscard]] std::optional<MathData> parse_math_table(std::span<const std::uint8_t> table);

inline constexpr std::uint32_t kNoCoverageGlyph = 0xFFFFFFFFu;
// Glyph ids by coverage index, kNoCoverageGlyph in the gaps of a format 2 table.
[[nodiscard]] std::vector<std::uint32_t> parse_coverage(std::span<const std::uint8_t> table, std::size_t offset);

}
