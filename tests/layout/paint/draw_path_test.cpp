/*
 * Exercises the path helpers on small shapes whose answers can be worked out by hand: conversion
 * from document segments, tight bounds, flattening, transforms and glyph outlines. The flattening
 * check samples the exact curve and measures its distance to the polyline, and the glyph check
 * compares against the font's own outline scaled by hand.
 */
#include "layout/paint/draw_path.h"

#include "fonts/resolve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout::paint {
namespace {

TEST(PathFromSegments, OneElementPerSegmentWidenedExactly)
{
    EXPECT_TRUE(path_from_segments({}).empty());
    std::vector<doc::PathSeg> close = {doc::PathSeg(doc::PathSeg::Close{})};
    DrawPath only_close = path_from_segments(close);
    ASSERT_EQ(only_close.elements.size(), 1u);
    EXPECT_EQ(only_close.elements[0].verb, PathVerb::Close);

    std::vector<doc::PathSeg> segs = {doc::PathSeg(doc::PathSeg::Line{0.1F, 2}),  // no move first: kept
                                      doc::PathSeg(doc::PathSeg::Cubic{0, 0, 1, 1, 2, 0})};
    DrawPath p = path_from_segments(segs);
    ASSERT_EQ(p.elements.size(), 2u);
    EXPECT_EQ(p.elements[0].verb, PathVerb::LineTo);
    // The float is widened, not parsed again, so the expected value is double(0.1F); the double
    // literal 0.1 is a different number and would not compare equal.
    EXPECT_EQ(p.elements[0].points[0].x, double(0.1F));
    EXPECT_EQ(p.elements[1].verb, PathVerb::CubicTo);
    EXPECT_EQ(p.elements[1].points[0], (PathPoint{0, 0}));
    EXPECT_EQ(p.elements[1].points[1], (PathPoint{1, 1}));
    EXPECT_EQ(p.elements[1].points[2], (PathPoint{2, 0}));
}

TEST(PathBounds, CurvesReachTheirExtremesNotTheirControlPoints)
{
    DrawPath cubic;
    cubic.move_to({0, 0});
    // At t = 0.5 both control points weigh 3/8, so y = 2 * 0.375 * -40 = -30. A box built from the
    // control points would reach -40 instead.
    cubic.cubic_to({0, -40}, {100, -40}, {100, 0});  // peaks at y = -30
    auto box = path_bounds(cubic);
    ASSERT_TRUE(box.has_value());
    EXPECT_DOUBLE_EQ(box->x0, 0);
    EXPECT_DOUBLE_EQ(box->x1, 100);
    EXPECT_NEAR(box->y0, -30, 1e-9);
    EXPECT_DOUBLE_EQ(box->y1, 0);

    DrawPath quad;
    quad.move_to({0, 0});
    // The single control point weighs 1/2 at t = 0.5, which gives 0.5 * 100 = 50.
    quad.quad_to({50, 100}, {100, 0});  // peaks at y = 50
    box = path_bounds(quad);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->y1, 50, 1e-9);

    DrawPath s_curve;  // x overshoots both ends
    s_curve.move_to({0, 0});
    s_curve.cubic_to({-30, 10}, {130, 20}, {100, 30});
    box = path_bounds(s_curve);
    ASSERT_TRUE(box.has_value());
    EXPECT_LT(box->x0, 0);
    EXPECT_GT(box->x1, 100);
    // The curve passes its end points but stays inside its control points, so the left edge lies
    // strictly between -30 and 0.
    EXPECT_GT(box->x0, -30);

    EXPECT_FALSE(path_bounds(DrawPath{}).has_value());
    DrawPath bad;
    bad.move_to({0, 0});
    // One NaN coordinate voids the whole result; the valid point before it does not yield a
    // partial box.
    bad.line_to({std::numeric_limits<double>::quiet_NaN(), 1});
    EXPECT_FALSE(path_bounds(bad).has_value());
}

double distance_to_segment(PathPoint p, PathPoint a, PathPoint b)
{
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    // t is the projection of p onto the line through a and b, clamped so that the nearest point
    // stays on the segment. When a and b coincide len2 is 0, and t = 0 avoids the division and
    // measures to a.
    double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

TEST(FlattenPath, StaysWithinTheTolerance)
{
    DrawPath curve;
    curve.move_to({0, 0});
    curve.cubic_to({0, -80}, {100, 80}, {100, 0});
    curve.close();
    for (double tol : {1.0, 0.05}) {
        SCOPED_TRACE(tol);
        DrawPath flat = flatten_path(curve, tol);
        std::vector<PathPoint> poly;
        for (const PathElement& e : flat.elements) {
            EXPECT_TRUE(e.verb == PathVerb::MoveTo || e.verb == PathVerb::LineTo || e.verb == PathVerb::Close);
            // Close adds no vertex, so poly follows the curve alone and the closing edge takes no
            // part in the distance.
            if (e.verb != PathVerb::Close)
                poly.push_back(e.points[0]);
        }
        EXPECT_EQ(flat.elements.back().verb, PathVerb::Close);
        double worst = 0;
        for (int i = 0; i <= 200; ++i) {
            double t = i / 200.0;
            double u = 1 - t;
            // The Bernstein form of the cubic above, without the terms that are zero: the start
            // point is the origin, the first control point has x = 0 and the end point has y = 0.
            PathPoint p{3 * u * t * t * 100 + t * t * t * 100, 3 * u * u * t * -80 + 3 * u * t * t * 80};
            double best = std::numeric_limits<double>::infinity();
            for (std::size_t k = 0; k + 1 < poly.size(); ++k)
                best = std::min(best, distance_to_segment(p, poly[k], poly[k + 1]));
            worst = std::max(worst, best);
        }
        EXPECT_LE(worst, tol);
    }
    EXPECT_GT(flatten_path(curve, 0.05).elements.size(), flatten_path(curve, 1.0).elements.size());
}

TEST(TransformPath, MapsEveryPoint)
{
    DrawPath p;
    p.move_to({1, 0});
    p.quad_to({1, 1}, {0, 1});
    p.close();
    // The rotation applies first and the translation second: (1, 0) turns to (0, 1) and moves to
    // (10, 1), and the quad's end (0, 1) turns to (-1, 0) and moves to (9, 0).
    DrawPath turned = transform_path(p, PathMatrix::translate(10, 0).after(PathMatrix::rotate_degrees(90)));
    EXPECT_NEAR(turned.elements[0].points[0].x, 10, 1e-12);
    EXPECT_NEAR(turned.elements[0].points[0].y, 1, 1e-12);
    EXPECT_NEAR(turned.elements[1].points[1].x, 9, 1e-12);
    EXPECT_NEAR(turned.elements[1].points[1].y, 0, 1e-12);
    EXPECT_EQ(turned.elements[2].verb, PathVerb::Close);
}

TEST(GlyphRunPath, ScalesSlantsAndSkipsBadPlaces)
{
    const fonts::FontFace& face = *fonts::resolve_family("Source Sans 3", false, false).face;
    std::uint32_t a = fonts::glyph_for_char(face, U'A');
    std::uint32_t space = fonts::glyph_for_char(face, U' ');
    fonts::GlyphPathRef outline = fonts::glyph_outline(face, a);
    ASSERT_FALSE(outline->empty());
    const double s = 12 / face.units_per_em;

    // The good glyph stands last, so its outline leads the path only if both entries before it
    // were skipped without ending the run.
    std::vector<PlacedGlyphId> run = {{space, 5, 50}, {a, std::numeric_limits<float>::quiet_NaN(), 50}, {a, 10, 50}};
    DrawPath upright = glyph_run_path(face, run, false, 12);
    ASSERT_EQ(upright.elements.size(), outline->elements.size());  // the space and the NaN glyph add nothing
    const PathPoint u = outline->elements[0].points[0];
    EXPECT_DOUBLE_EQ(upright.elements[0].points[0].x, 10 + s * u.x);
    EXPECT_DOUBLE_EQ(upright.elements[0].points[0].y, 50 + s * u.y);

    DrawPath slanted = glyph_run_path(face, run, true, 12);
    // The slant shifts x by 0.21 of the outline's own y before scaling, so points on the baseline
    // stay put and y is the same as upright.
    EXPECT_DOUBLE_EQ(slanted.elements[0].points[0].x, 10 + s * (u.x - 0.21 * u.y));
    EXPECT_DOUBLE_EQ(slanted.elements[0].points[0].y, 50 + s * u.y);
}

}
}
