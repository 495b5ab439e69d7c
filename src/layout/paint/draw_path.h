#pragma once

// The one kind of geometry the drawing output fills and strokes: move, line, quadratic, cubic and
// close elements with 64-bit points, y pointing down. It is built on the glyph outline elements of
// the font module, so a glyph outline is appended without conversion, and it needs no drawing
// context, so layout stays free of the rasteriser.

#include "doc/inline_object.h"
#include "fonts/font_face.h"
#include "fonts/glyphs.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace calvera::layout::paint {

using fonts::PathElement;
using fonts::PathPoint;
using fonts::PathVerb;

struct DrawPath {
    std::vector<PathElement> elements;

    void move_to(PathPoint p);
    void line_to(PathPoint p);
    void quad_to(PathPoint c, PathPoint p);
    void cubic_to(PathPoint c1, PathPoint c2, PathPoint p);
    void close();
    bool empty() const { return elements.empty(); }

    friend bool operator==(const DrawPath&, const DrawPath&) = default;
};

struct PathBounds {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    friend bool operator==(const PathBounds&, const PathBounds&) = default;
};

// Maps (x, y) to (a·x + c·y + e, b·x + d·y + f).
struct PathMatrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double e = 0;
    double f = 0;

    static PathMatrix translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static PathMatrix scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static PathMatrix rotate_degrees(double degrees);
    // This map applied after `first`.
    [[nodiscard]] PathMatrix after(const PathMatrix& first) const;
    [[nodiscard]] PathPoint apply(PathPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }

    friend bool operator==(const PathMatrix&, const PathMatrix&) = default;
};

// The tight box of the geometry: curve extremes are found at the roots of the derivative, not
// taken from the control points. None for a path without points or with a point that is not finite.
[[nodiscard]] std::optional<PathBounds> path_bounds(const DrawPath& path);

// Curves become line pieces that stay within `tolerance` of the curve (a tolerance that is not
// positive counts as 0.05); moves, lines and closes are kept as they are.
[[nodiscard]] DrawPath flatten_path(const DrawPath& path, double tolerance);

[[nodiscard]] DrawPath transform_path(const DrawPath& path, const PathMatrix& matrix);

// One element per segment, coordinates widened exactly; neither validated nor repaired.
[[nodiscard]] DrawPath path_from_segments(std::span<const doc::PathSeg> segments);

struct PlacedGlyphId {
    std::uint32_t glyph = 0;
    float x = 0;  // origin on the baseline, page coordinates
    float y = 0;

    friend bool operator==(const PlacedGlyphId&, const PlacedGlyphId&) = default;
};

// The outlines of the glyphs at their places and size, from the shared outline cache. Synthetic
// italic slants about the baseline by 0.21 of the height; a glyph placed at a coordinate that is
// not finite is left out.
[[nodiscard]] DrawPath glyph_run_path(const fonts::FontFace& face, std::span<const PlacedGlyphId> glyphs,
                                      bool synthetic_italic, float size);

}
