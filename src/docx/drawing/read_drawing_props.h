#pragma once

// The pure readers of DrawingML pieces that every drawing reader shares: colours against the
// theme, the kind, paint, effects, transforms, adjustments and text warp of a shape, and the
// placement and alternative text of a floating drawing. Nothing here reports: unknown elements
// are skipped and unreadable values take their defaults.

#include "doc/inline_object.h"
#include "doc/props/prop_types.h"
#include "docx/xml.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::docx {

// --- Colours ------------------------------------------------------------------------------------

// The theme's scheme colours in the order dk1, lt1, dk2, lt2, accent1-6, hlink, folHlink; a
// shorter table is allowed.
using ThemeColors = std::span<const doc::Rgb>;

[[nodiscard]] bool is_color_element(std::string_view name);
[[nodiscard]] std::optional<std::size_t> scheme_color_index(std::string_view name);
[[nodiscard]] std::optional<doc::Rgb> preset_color(std::string_view name);
// Hue in turns (0 <= h < 1), saturation and lightness 0..1.
[[nodiscard]] doc::Rgb hsl_to_rgb(double h, double s, double l);
[[nodiscard]] doc::Rgb rgb_lum_mod(doc::Rgb rgb, double factor);
[[nodiscard]] doc::Rgb rgb_lum_off(doc::Rgb rgb, double offset);
// The node when it is a colour element, else its first colour child, with tints, shades and
// luminance changes applied; alpha is dropped.
[[nodiscard]] std::optional<doc::Rgb> resolve_color(const XmlNode& node, ThemeColors theme);
[[nodiscard]] std::optional<doc::Rgb> fill_color(const XmlNode& fill, ThemeColors theme);
// The first gradient, pattern or solid fill among the children.
[[nodiscard]] std::optional<doc::Rgb> first_fill_color(const XmlNode& sp_pr, ThemeColors theme);

// --- Shape properties ---------------------------------------------------------------------------

// The model kind of a preset geometry name; names it does not list are rectangles.
[[nodiscard]] doc::ShapeKind preset_shape_kind(std::string_view preset);

struct ShapePaint {
    std::optional<doc::Rgb> fill;
    std::optional<doc::Rgb> line;
    float width = 0;  // points, 0..100

    friend bool operator==(const ShapePaint&, const ShapePaint&) = default;
};
[[nodiscard]] ShapePaint read_shape_paint(const XmlNode* sp_pr, const XmlNode* style, ThemeColors theme);

// Values brought into the model's ranges; a glow or soft edge without size is dropped.
[[nodiscard]] doc::ShapeEffects clamp_shape_effects(doc::ShapeEffects effects);
[[nodiscard]] doc::ShapeEffects read_shape_effects(const XmlNode& effect_list);

struct GroupXfrm {
    float x = 0, y = 0, w = 0, h = 0;
    std::optional<std::array<float, 2>> childOffset;
    std::optional<std::array<float, 2>> childExtent;
};
[[nodiscard]] GroupXfrm read_group_xfrm(const XmlNode* sp_pr);

struct XfrmRotation {
    float rot = 0;  // degrees, 0 to below 360
    bool flipH = false;
    bool flipV = false;
};
// From an "a:xfrm" or "w14:xfrm", or from the first "a:xfrm" child of the element given.
[[nodiscard]] XfrmRotation read_xfrm_rotation(const XmlNode* element);
[[nodiscard]] std::optional<std::int64_t> preset_adjust_value(const XmlNode& geometry, std::string_view guide);
[[nodiscard]] std::optional<doc::TextWarp> read_text_warp(const XmlNode& warp);

// A DrawingML angle (60000ths of a degree) as degrees in 0 to below 360; 0 when it does not read.
[[nodiscard]] float drawing_angle(std::optional<std::string_view> text);
// An angle in degrees reduced into 0 to below 360; anything not finite is 0.
[[nodiscard]] float normalize_degrees(float degrees);
// How far a box of w by h points turned by `rot` degrees reaches beyond its own box on each side,
// across and down: half of what its bounds grow by, and nothing on an axis where the turned box is
// the narrower (a wide box turned a quarter is narrower across than it was). Sizes are clamped to
// 0..4000 points and count as 0 when not finite. The effect extents of a turned drawing hold this
// on top of what its effects add.
[[nodiscard]] std::array<double, 2> rotation_growth(float w, float h, float rot);

// --- Placement ----------------------------------------------------------------------------------

[[nodiscard]] std::optional<doc::ObjAlign> align_keyword(std::string_view text);
[[nodiscard]] doc::Float read_anchor_placement(const XmlNode& anchor);
// Description, title and the decorative flag of a "wp:docPr" (or of the non-visual properties of
// a group member); the description falls back to the title.
[[nodiscard]] doc::AltText read_doc_pr(const XmlNode* doc_pr);

}
