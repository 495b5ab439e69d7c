/*
 * Builds the outlines of the preset shapes out of moves, lines and cubic curves. shape_path picks
 * the construction by kind: straight-sided shapes go through polygon, round ones through
 * append_arc, and a few are written out point by point. Curves are split into more cubics as the
 * radius grows, so that large shapes stay within a fixed tolerance. append_arc does not move to
 * its own start, so whoever calls it must have brought the path there.
 */
#include "render/shape_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::render {

namespace {

using layout::paint::DrawPath;
using layout::paint::PathPoint;

constexpr double kTolerance = 0.1;

// Pieces per quarter turn so that the cubic approximation stays within the tolerance: one
// quarter is off by about 2.7e-4 of the radius, and the error falls with the sixth power of the
// piece count.
int pieces_per_quarter(double radius)
{
    // A radius of 100 is off by 0.027 and needs one piece; 1000 is off by 0.27, and two pieces
    // bring that down to about 0.004. The cap of 64 also ends the loop for an infinite radius.
    int k = 1;
    while (k < 64 && 2.7e-4 * radius / std::pow(double(k), 6) > kTolerance)
        ++k;
    return k;
}

// An elliptical arc from angle a0 to a1 (radians, y down), starting where the path already is.
void append_arc(DrawPath& p, double cx, double cy, double rx, double ry, double a0, double a1, int pieces)
{
    const double step = (a1 - a0) / pieces;
    // The length of the control handles along the tangents, as a share of the radius: about 0.5523
    // for a quarter turn. It takes the sign of step, so arcs can run either way.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        const double s0 = a0 + step * i;
        const double s1 = s0 + step;
        const double c0 = std::cos(s0), n0 = std::sin(s0), c1 = std::cos(s1), n1 = std::sin(s1);
        p.cubic_to({cx + rx * (c0 - k * n0), cy + ry * (n0 + k * c0)}, {cx + rx * (c1 + k * n1), cy + ry * (n1 - k * c1)},
                   {cx + rx * c1, cy + ry * n1});
    }
}

void append_ellipse(DrawPath& p, double x0, double y0, double x1, double y1)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Absolute radii make swapped corners give the same ellipse.
    const double rx = std::abs(x1 - x0) / 2, ry = std::abs(y1 - y0) / 2;
    const int k = pieces_per_quarter(std::max(rx, ry));
    p.move_to({cx + rx, cy});
    append_arc(p, cx, cy, rx, ry, 0, 2 * std::numbers::pi, 4 * k);
    p.close();
}

void polygon(DrawPath& p, std::initializer_list<PathPoint> points)
{
    bool first = true;
    for (const auto& pt : points) {
        if (first)
            p.move_to(pt);
        else
            p.line_to(pt);
        first = false;
    }
    p.close();
}

}

double rounded_corner_radius(double w, double h, std::int32_t adjust_present, std::uint32_t adjust_value)
{
    float fw = float(w), fh = float(h);
    if (!std::isfinite(fw))
        fw = 0;
    if (!std::isfinite(fh))
        fh = 0;
    // The share of the shorter side: a 100 by 40 rectangle gets 40 · 0.16 = 6.4 without an
    // adjustment and 10 with 25000.
    const double f = adjust_present == 1 ? std::min<std::uint32_t>(adjust_value, 50000) / 100000.0 : 0.16;
    double r = std::abs(std::max(double(std::min(fw, fh)), 0.0) * f);
    // At more than half the shorter side, neighbouring corners would run into each other.
    return std::min(r, std::min(std::abs(w), std::abs(h)) / 2);
}

DrawPath shape_path(std::uint8_t kind, double x0, double y0, double x1, double y1, std::int32_t adjust_present,
                    std::uint32_t adjust_value)
{
    DrawPath p;
    const double w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    switch (kind) {
    case 1: {
        const double l = std::min(x0, x1), t = std::min(y0, y1), r = std::max(x0, x1), b = std::max(y0, y1);
        const double rad = rounded_corner_radius(w, h, adjust_present, adjust_value);
        if (rad <= 0) {
            polygon(p, {{l, t}, {r, t}, {r, b}, {l, b}});
            break;
        }
        const int k = pieces_per_quarter(rad);
        const double pi = std::numbers::pi;
        // Runs clockwise on the screen from the end of the top left corner. Each line stops
        // exactly where the next arc begins.
        p.move_to({l + rad, t});
        p.line_to({r - rad, t});
        append_arc(p, r - rad, t + rad, rad, rad, -pi / 2, 0, k);
        p.line_to({r, b - rad});
        append_arc(p, r - rad, b - rad, rad, rad, 0, pi / 2, k);
        p.line_to({l + rad, b});
        append_arc(p, l + rad, b - rad, rad, rad, pi / 2, pi, k);
        p.line_to({l, t + rad});
        append_arc(p, l + rad, t + rad, rad, rad, pi, 1.5 * pi, k);
        p.close();
        break;
    }
    case 2: append_ellipse(p, x0, y0, x1, y1); break;
    // The cross is two open lines added after the closed ellipse; they show when stroked but add
    // no area to a fill.
    case 3:
        append_ellipse(p, x0, y0, x1, y1);
        p.move_to({x0, cy});
        p.line_to({x1, cy});
        p.move_to({cx, y0});
        p.line_to({cx, y1});
        break;
    case 4: polygon(p, {{cx, y0}, {x1, y1}, {x0, y1}}); break;
    case 5: polygon(p, {{x0, y0}, {x1, y1}, {x0, y1}}); break;
    case 6: polygon(p, {{cx, y0}, {x1, cy}, {cx, y1}, {x0, cy}}); break;
    // A single open line that keeps the direction of the given corners, from the first to the
    // second.
    case 7:
    case 13:
    case 14:
    case 15:
        p.move_to({x0, y0});
        p.line_to({x1, y1});
        break;
    case 8: {
        // The shaft is 0.4 of the height thick and the head half the height long. In a box of 100
        // by 40 at the origin, a is 8 and d is 80, so the shaft spans y 12 to 28 and the head x 80
        // to 100.
        const double a = 0.2 * h, d = x1 - 0.5 * h;
        polygon(p, {{x0, cy - a}, {d, cy - a}, {d, y0}, {x1, cy}, {d, y1}, {d, cy + a}, {x0, cy + a}});
        break;
    }
    case 9:
        // Ten points 36 degrees apart, starting at the top because y runs down. Even ones lie on
        // the ellipse that fills the box, odd ones at 0.4 of it, which makes five spikes.
        for (int k = 0; k < 10; ++k) {
            const double theta = (-90.0 + 36.0 * k) * std::numbers::pi / 180;
            const double s = k % 2 == 0 ? 1.0 : 0.4;
            const PathPoint pt{cx + std::cos(theta) * (w / 2) * s, cy + std::sin(theta) * (h / 2) * s};
            if (k == 0)
                p.move_to(pt);
            else
                p.line_to(pt);
        }
        p.close();
        break;
    case 10:
        // Starts at the notch in the top middle, goes down the left side to the bottom tip and
        // back up the right side.
        p.move_to({cx, y0 + 0.3 * h});
        p.cubic_to({cx, y0}, {x0, y0}, {x0, y0 + 0.3 * h});
        p.cubic_to({x0, y0 + 0.6 * h}, {cx - 0.1 * w, y0 + 0.75 * h}, {cx, y1});
        p.cubic_to({cx + 0.1 * w, y0 + 0.75 * h}, {x1, y0 + 0.6 * h}, {x1, y0 + 0.3 * h});
        p.cubic_to({x1, y0}, {cx, y0}, {cx, y0 + 0.3 * h});
        p.close();
        break;
    // Kinds 0, 11 and 12 come here along with values above 15.
    default: polygon(p, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); break;
    }
    return p;
}

}
