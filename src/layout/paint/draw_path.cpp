/*
 * Builds outlines from document segments or placed glyphs, then measures, transforms or flattens
 * them. An element stores its control and end points but not where it starts, so path_bounds and
 * flatten_path both walk the elements in order, carrying the current point and the start of the
 * subpath, to which Close returns. Curves are measured at their turning points and flattened into
 * enough equal parameter steps to meet a tolerance.
 */
#include "layout/paint/draw_path.h"

#include "base/overloaded.h"
#include "fonts/font_db.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout::paint {

namespace {

// Enough pieces for any curve on a page at any sensible tolerance; a bound, not a target.
constexpr int kMaxFlattenPieces = 1024;
constexpr double kDefaultFlattenTolerance = 0.05;

// `count` tells how many of the three slots are in use; the others hold default points, and
// transforms leave them alone.
PathElement element(PathVerb verb, std::uint8_t count, PathPoint p0 = {}, PathPoint p1 = {}, PathPoint p2 = {})
{
    PathElement e;
    e.verb = verb;
    e.count = count;
    e.points[0] = p0;
    e.points[1] = p1;
    e.points[2] = p2;
    return e;
}

bool finite(PathPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// `any` tells an empty path from a box at the origin. `bad` stays set once a non-finite point is
// added, and path_bounds then gives no box at all.
struct BoundsBuilder {
    PathBounds box;
    bool any = false;
    bool bad = false;

    void add(PathPoint p)
    {
        if (!finite(p)) {
            bad = true;
            return;
        }
        // The first point sets both corners; growing from a default box instead would always pull
        // that box's own corner in.
        if (!any) {
            box = {p.x, p.y, p.x, p.y};
            any = true;
            return;
        }
        box.x0 = std::min(box.x0, p.x);
        box.y0 = std::min(box.y0, p.y);
        box.x1 = std::max(box.x1, p.x);
        box.y1 = std::max(box.y1, p.y);
    }
};

PathPoint quad_at(PathPoint p0, PathPoint p1, PathPoint p2, double t)
{
    double u = 1 - t;
    return {u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x, u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y};
}

PathPoint cubic_at(PathPoint p0, PathPoint p1, PathPoint p2, PathPoint p3, double t)
{
    double u = 1 - t;
    double a = u * u * u;
    double b = 3 * u * u * t;
    double c = 3 * u * t * t;
    double d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

// Roots in (0, 1) of the derivative of a quadratic Bézier coordinate: (p0 - p1) / (p0 - 2 p1 + p2).
void quad_extremes(double p0, double p1, double p2, double* out, int& n)
{
    // A zero denominator means the coordinate runs linearly in t, so its extremes are the ends,
    // which path_bounds adds itself. For 0, 10, 0 the denominator is -20 and t is 0.5. Roots are
    // appended after those already in `out`, so x and y can share one array.
    double den = p0 - 2 * p1 + p2;
    if (den == 0)
        return;
    double t = (p0 - p1) / den;
    if (t > 0 && t < 1)
        out[n++] = t;
}

// Roots in (0, 1) of the derivative of a cubic Bézier coordinate, a quadratic a t² + b t + c.
void cubic_extremes(double p0, double p1, double p2, double p3, double* out, int& n)
{
    // The derivative's common factor 3 is dropped, as it does not move the roots.
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1)
            out[n++] = t;
    };
    // With no square term the formula below would divide by about zero, so the linear equation is
    // solved instead. Coordinates 0, 10, 10, 0 give a = 0, b = -20, c = 10 and the root 0.5.
    if (std::abs(a) < 1e-12) {
        if (b != 0)
            keep(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // No real root means the coordinate never turns back, so its ends bound it.
    if (disc < 0)
        return;
    double root = std::sqrt(disc);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
}

double distance(PathPoint a, PathPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The error falls with the square of the piece count, hence the root. A second difference of 40
// with factor 0.25 and tolerance 0.05 gives the root of 200, rounded up to 15 pieces. Zero or
// non-finite results mean one straight piece, and the cap is applied before the cast so that the
// value fits an int.
int pieces_for(double second_difference, double factor, double tolerance)
{
    double n = std::ceil(std::sqrt(second_difference * factor / tolerance));
    if (!std::isfinite(n) || n < 1)
        return 1;
    return static_cast<int>(std::min<double>(n, kMaxFlattenPieces));
}

}

void DrawPath::move_to(PathPoint p) { elements.push_back(element(PathVerb::MoveTo, 1, p)); }
void DrawPath::line_to(PathPoint p) { elements.push_back(element(PathVerb::LineTo, 1, p)); }
void DrawPath::quad_to(PathPoint c, PathPoint p) { elements.push_back(element(PathVerb::QuadTo, 2, c, p)); }
void DrawPath::cubic_to(PathPoint c1, PathPoint c2, PathPoint p)
{
    elements.push_back(element(PathVerb::CubicTo, 3, c1, c2, p));
}
void DrawPath::close() { elements.push_back(element(PathVerb::Close, 0)); }

// Takes (1, 0) towards (0, 1) for positive angles, which is clockwise where y runs down.
PathMatrix PathMatrix::rotate_degrees(double degrees)
{
    double r = degrees * 3.14159265358979323846 / 180.0;
    double c = std::cos(r);
    double s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// The result applies `m` first and this matrix second, so order matters: doubling after a shift by
// 10 shifts by 20, while the reverse shifts by 10.
PathMatrix PathMatrix::after(const PathMatrix& m) const
{
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d,
            b * m.c + d * m.d, a * m.e + c * m.f + e, b * m.e + d * m.f + f};
}

// Gives the tight box of the curves rather than of their control points. A path without points has
// no box; a lone MoveTo has one of zero size.
std::optional<PathBounds> path_bounds(const DrawPath& path)
{
    BoundsBuilder bounds;
    PathPoint current;
    PathPoint start;
    for (const PathElement& e : path.elements) {
        switch (e.verb) {
        case PathVerb::MoveTo:
            current = start = e.points[0];
            bounds.add(current);
            break;
        case PathVerb::LineTo:
            current = e.points[0];
            bounds.add(current);
            break;
        case PathVerb::QuadTo: {
            // At most one turning point for each axis; a cubic has up to two, hence its four
            // slots.
            double ts[2];
            int n = 0;
            quad_extremes(current.x, e.points[0].x, e.points[1].x, ts, n);
            quad_extremes(current.y, e.points[0].y, e.points[1].y, ts, n);
            // Matters when a curve opens the path, since no earlier step has added its start.
            bounds.add(current);
            for (int i = 0; i < n; ++i)
                bounds.add(quad_at(current, e.points[0], e.points[1], ts[i]));
            current = e.points[1];
            bounds.add(current);
            break;
        }
        case PathVerb::CubicTo: {
            double ts[4];
            int n = 0;
            cubic_extremes(current.x, e.points[0].x, e.points[1].x, e.points[2].x, ts, n);
            cubic_extremes(current.y, e.points[0].y, e.points[1].y, e.points[2].y, ts, n);
            bounds.add(current);
            for (int i = 0; i < n; ++i)
                bounds.add(cubic_at(current, e.points[0], e.points[1], e.points[2], ts[i]));
            current = e.points[2];
            bounds.add(current);
            break;
        }
        case PathVerb::Close:
            // The closing edge joins two points already in the box, so nothing is added.
            current = start;
            break;
        }
    }
    if (!bounds.any || bounds.bad)
        return std::nullopt;
    return bounds.box;
}

DrawPath flatten_path(const DrawPath& path, double tolerance)
{
    // Written as a negation so that NaN also falls back to the default, along with zero and
    // negative values.
    if (!(tolerance > 0))
        tolerance = kDefaultFlattenTolerance;
    DrawPath out;
    out.elements.reserve(path.elements.size());
    PathPoint current;
    PathPoint start;
    for (const PathElement& e : path.elements) {
        switch (e.verb) {
        case PathVerb::MoveTo:
            current = start = e.points[0];
            out.elements.push_back(e);
            break;
        case PathVerb::LineTo:
            current = e.points[0];
            out.elements.push_back(e);
            break;
        case PathVerb::QuadTo: {
            // A uniform split into n pieces stays within |p0 - 2 p1 + p2| / (4 n²) of the curve.
            PathPoint p0 = current;
            // The distance between the two control legs taken as vectors equals the length of p0 -
            // 2 p1 + p2.
            double dd = distance({p0.x - e.points[0].x, p0.y - e.points[0].y},
                                 {e.points[0].x - e.points[1].x, e.points[0].y - e.points[1].y});
            int n = pieces_for(dd, 0.25, tolerance);
            // Stops short of the last piece; the stored end point is appended as it is, so
            // rounding cannot part the curve from the next element.
            for (int i = 1; i < n; ++i)
                out.line_to(quad_at(p0, e.points[0], e.points[1], double(i) / n));
            out.line_to(e.points[1]);
            current = e.points[1];
            break;
        }
        case PathVerb::CubicTo: {
            // Within 3/4 of the larger second difference over n² of the curve.
            PathPoint p0 = current;
            const PathPoint* q = e.points;
            // The curve's second derivative blends linearly between these two differences, so the
            // larger one bounds it along the whole length.
            double d1 = std::hypot(p0.x - 2 * q[0].x + q[1].x, p0.y - 2 * q[0].y + q[1].y);
            double d2 = std::hypot(q[0].x - 2 * q[1].x + q[2].x, q[0].y - 2 * q[1].y + q[2].y);
            int n = pieces_for(std::max(d1, d2), 0.75, tolerance);
            for (int i = 1; i < n; ++i)
                out.line_to(cubic_at(p0, q[0], q[1], q[2], double(i) / n));
            out.line_to(q[2]);
            current = q[2];
            break;
        }
        case PathVerb::Close:
            // A curve that follows a Close without a MoveTo starts here, and its pieces are
            // computed from this point.
            current = start;
            out.elements.push_back(e);
            break;
        }
    }
    return out;
}

// Moving the control points is enough, because an affine map of a Bézier curve is the curve of the
// mapped points.
DrawPath transform_path(const DrawPath& path, const PathMatrix& matrix)
{
    DrawPath out = path;
    for (PathElement& e : out.elements)
        for (std::uint8_t i = 0; i < e.count && i < 3; ++i)
            e.points[i] = matrix.apply(e.points[i]);
    return out;
}

// Yields one element for each segment, in order.
DrawPath path_from_segments(std::span<const doc::PathSeg> segments)
{
    DrawPath out;
    out.elements.reserve(segments.size());
    for (const doc::PathSeg& seg : segments) {
        std::visit(base::overloaded{
                       [&](const doc::PathSeg::Move& m) { out.move_to({m.x, m.y}); },
                       [&](const doc::PathSeg::Line& l) { out.line_to({l.x, l.y}); },
                       [&](const doc::PathSeg::Cubic& c) { out.cubic_to({c.x1, c.y1}, {c.x2, c.y2}, {c.x, c.y}); },
                       [&](const doc::PathSeg::Close&) { out.close(); },
                   },
                   seg.value);
    }
    return out;
}

DrawPath glyph_run_path(const fonts::FontFace& face, std::span<const PlacedGlyphId> glyphs, bool synthetic_italic,
                        float size)
{
    fonts::FontDb& db = fonts::font_db();
    // The lower bound of 1 prevents division by zero for a face with no em size. At size 12 and
    // 1000 units per em the scale is 0.012.
    double s = double(size) / std::max(face.units_per_em, 1.0);
    // The slant is proportional to height: a point at y -700 moves right by 147 font units, and
    // one at y 0 stays put.
    double k = synthetic_italic ? -0.21 : 0.0;
    DrawPath out;
    for (const PlacedGlyphId& g : glyphs) {
        // Leaves out just this glyph; its coordinates would otherwise cost the whole run its
        // bounds.
        if (!std::isfinite(g.x) || !std::isfinite(g.y))
            continue;
        fonts::GlyphPathRef outline = fonts::glyph_outline(db, face, g.glyph);
        double x = g.x;
        double y = g.y;
        // Each element is copied, so the outline obtained from the font database is not altered by
        // placing it.
        for (PathElement e : outline->elements) {
            for (std::uint8_t i = 0; i < e.count && i < 3; ++i) {
                PathPoint p = e.points[i];
                e.points[i] = {x + s * (p.x + k * p.y), y + s * p.y};
            }
            out.elements.push_back(e);
        }
    }
    return out;
}

}
