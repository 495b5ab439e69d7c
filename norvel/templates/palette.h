#pragma once

// The colour palettes a document made from a template can be recoloured with, the user's choice
// among them in "template-palette.json" of the templates folder, and the recolouring of one XML
// part of a template's package.

#include "templates/template_error.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace calvera::templates {

inline constexpr std::string_view kPalettePrefsFileName = "template-palette.json";
inline constexpr std::uint64_t kPalettePrefsCapBytes = 1024;
inline constexpr std::string_view kTemplatePaletteId = "template";

// Opaque colours as 0xRRGGBB.
struct PaletteColours {
    std::uint32_t accent = 0;
    std::uint32_t light = 0;
    std::uint32_t mid = 0;
};

struct PalettePreset {
    std::string_view id;
    std::string_view name_en;
    std::string_view name_ar;
    PaletteColours colours;  // all zero for the template's own colours
    [[nodiscard]] bool recolours() const { return colours.accent != 0; }
};

// In the order the choosers show them: the first five make the first row of swatches.
inline constexpr std::array<PalettePreset, 10> kPalettePresets = {{
    {"template", "Template colours", "ألوان القالب", {}},
    {"black-white", "Black and white", "أبيض وأسود", {0x111111, 0xF2F2F2, 0xBFBFBF}},
    {"ink-saving", "Grayscale (ink saving)", "تدرج رمادي (توفير الحبر)", {0x3C3C3C, 0xFFFFFF, 0x8C8C8C}},
    {"corporate-blue", "Corporate blue", "أزرق مؤسسي", {0x1F4E8C, 0xE8F0FA, 0xC5D3E8}},
    {"green", "Green", "أخضر", {0x1E6B3A, 0xE9F5EC, 0xC3DCC9}},
    {"burgundy", "Burgundy", "عنابي", {0x7A1F3D, 0xF8EAEE, 0xE2C4CD}},
    {"teal", "Teal", "أخضر مزرق", {0x0F6B6B, 0xE6F4F3, 0xBFDCDA}},
    {"sand-gold", "Sand and gold", "رملي وذهبي", {0x7A5A12, 0xFAF3E0, 0xE0D3AE}},
    {"purple", "Purple", "بنفسجي", {0x5B3A8C, 0xF0EAF8, 0xD5C9E8}},
    {"slate", "Slate", "رمادي أردوازي", {0x3B4B5E, 0xEEF1F5, 0xCBD3DD}},
}};

// The accents and light tints the built-in templates are drawn in, and their one mid tone: the
// colours a palette replaces. The template swatch shows the six accents as stripes.
inline constexpr std::array<std::uint32_t, 6> kTemplateAccents = {0x4D6375, 0x17495B, 0x98532F,
                                                                  0x405497, 0x823D60, 0x653F91};
inline constexpr std::array<std::uint32_t, 6> kTemplateLights = {0xF0F3F5, 0xEDF4F6, 0xFAF1E8,
                                                                 0xEFF1FA, 0xF8EFF3, 0xF1ECF7};
inline constexpr std::uint32_t kTemplateMid = 0xD3DFE4;

// The preset of an id; any other id is the template's own colours.
[[nodiscard]] const PalettePreset& palette_by_name(std::string_view id);

// The saved choice, or "template" when the file is missing, larger than its cap, not JSON, not an
// object or without a text "palette".
[[nodiscard]] std::string read_palette_preference(const std::string& folder);
// Writes {"schema", "palette"} through a temporary file, making the folder when it is missing.
[[nodiscard]] Result<void> save_palette_preference(const std::string& folder, std::string_view id);

// One XML part with every quoted six-digit colour of the template (an accent, a light tint or the
// mid tone, in either letter case) replaced by the palette's; the part as it was for the
// template's own colours.
[[nodiscard]] std::string recolour_part_xml(std::string_view xml, const PalettePreset& palette);
// Whether a package part is one the recolouring rewrites: the word-processing XML parts.
[[nodiscard]] bool is_recoloured_part(std::string_view name);

}
