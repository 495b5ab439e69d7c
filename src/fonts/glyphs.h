#pragma once

#include "fonts/font_face.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Questions asked of one face again and again. None fails: a face whose data does not parse has
// no glyphs, advances of half an em and empty outlines.
namespace calvera::fonts {

class FontDb;

struct PathPoint {
    double x = 0;
    double y = 0;

    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

enum class PathVerb : std::uint8_t { MoveTo, LineTo, QuadTo, CubicTo, Close };

// One path element; `points` holds 1 (move, line), 2 (quad: control, end), 3 (cubic) or 0 (close)
// meaningful entries.
struct PathElement {
    PathVerb verb = PathVerb::Close;
    std::uint8_t count = 0;
    PathPoint points[3];

    friend bool operator==(const PathElement&, const PathElement&) = default;
};

// A glyph outline in font units, unscaled and unhinted, with y pointing down.
struct GlyphPath {
    std::vector<PathElement> elements;

    bool empty() const { return elements.empty(); }
    friend bool operator==(const GlyphPath&, const GlyphPath&) = default;
};

using GlyphPathRef = std::shared_ptr<const GlyphPath>;

[[nodiscard]] bool face_covers_char(const FontFace& face, char32_t c);
// 0 when the face has no glyph for the character.
[[nodiscard]] std::uint32_t glyph_for_char(const FontFace& face, char32_t c);
// Font units; half an em when the glyph has no advance or the face does not parse.
[[nodiscard]] double glyph_advance(const FontFace& face, std::uint32_t glyph);
// Built afresh on every call; see glyph_outline for the cached one.
[[nodiscard]] GlyphPath build_glyph_outline(const FontFace& face, std::uint32_t glyph);
// Shared and cached per (face id, glyph) in the database; never null (an empty path when the glyph
// has no outline).
[[nodiscard]] GlyphPathRef glyph_outline(FontDb& db, const FontFace& face, std::uint32_t glyph);
// The same through the process-wide database.
[[nodiscard]] GlyphPathRef glyph_outline(const FontFace& face, std::uint32_t glyph);
// A 'GSUB' table of at least 10 bytes.
[[nodiscard]] bool face_has_gsub(const FontFace& face);
// Every (code point, glyph) of the character map, ascending, glyph 0 and non-scalars left out,
// the first glyph kept for a code point mapped twice.
[[nodiscard]] std::vector<std::pair<char32_t, std::uint32_t>> face_char_map(const FontFace& face);
// A 'COLR', 'sbix' or 'CBDT' table.
[[nodiscard]] bool face_has_colour_glyphs(const FontFace& face);

// One layer of a colour glyph (OpenType COLR version 0, colours from the first CPAL palette): a
// glyph of the face drawn in its colour, the layers bottom first.
struct ColourLayer {
    std::uint32_t glyph = 0;
    bool text_colour = false;                   // drawn in the text's colour (palette entry 0xFFFF)
    std::array<std::uint8_t, 4> rgba{0, 0, 0, 255};  // otherwise this colour, not premultiplied

    friend bool operator==(const ColourLayer&, const ColourLayer&) = default;
};

inline constexpr unsigned kMaxColourLayers = 256;

// The face has layered colour glyphs, which the 2D library does not draw in colour itself.
[[nodiscard]] bool face_has_colour_layers(const FontFace& face);
// The face has colour bitmap strikes ('CBDT' or 'sbix'), which the 2D library draws itself.
[[nodiscard]] bool face_has_colour_bitmaps(const FontFace& face);
// The glyph's layers, at most kMaxColourLayers; empty when it is no colour glyph.
[[nodiscard]] std::vector<ColourLayer> colour_layers(const FontFace& face, std::uint32_t glyph);

// An ink box in font units.
struct GlyphBounds {
    float x_min = 0;
    float y_min = 0;
    float x_max = 0;
    float y_max = 0;

    friend bool operator==(const GlyphBounds&, const GlyphBounds&) = default;
};

// The outline's bounding box with y up; none when the outline is empty or not finite.
[[nodiscard]] std::optional<GlyphBounds> glyph_bounds(const FontFace& face, std::uint32_t glyph);
// The same box with y down: (x_min, -y_max, x_max, -y_min) of glyph_bounds, as left, top, right,
// bottom in the fields x_min, y_min, x_max, y_max.
[[nodiscard]] std::optional<GlyphBounds> glyph_ink_bounds(const FontFace& face, std::uint32_t glyph);

}
