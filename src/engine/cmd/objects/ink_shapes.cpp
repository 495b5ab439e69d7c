/*
 * Recognises a hand-drawn stroke as a line, arrow, ellipse, rectangle or polygon and replaces the
 * ink object with that shape. A stroke is cleaned of unusable points, then tried against the
 * shapes from the strictest test to the loosest, and the first match wins. Most limits are
 * fractions of the stroke's own size, so large and small drawings are judged alike, with small
 * fixed minimums for jitter. The command runs this over the objects chosen with the lasso and
 * skips those that resemble nothing.
 */
#include "engine/cmd/objects/ink_shapes.h"

#include "base/try.h"
#include "doc/story.h"
#include "engine/cmd/objects/ink_strokes.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/session.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::engine {

namespace {

// Points of a stroke after this many are ignored, which bounds the work of the fitting loops.
constexpr std::size_t kMaxPoints = 5000;
constexpr float kDegreesPerRadian = 57.29578F;

float dist(InkPoint a, InkPoint b) { return std::hypot(a[0] - b[0], a[1] - b[1]); }

// Projects the point onto the line and holds the result between the two ends. For the segment (0,
// 0) to (10, 0), the point (3, 4) projects inside it and is 4 away, while (13, 4) is measured from
// the end (10, 0) and is 5 away. A segment without length counts as a point, which also avoids
// dividing by zero.
float segment_distance(InkPoint p, InkPoint a, InkPoint b)
{
    const float vx = b[0] - a[0];
    const float vy = b[1] - a[1];
    const float len2 = vx * vx + vy * vy;
    if (!(len2 > 0))
        return dist(p, a);
    const float t = std::clamp(((p[0] - a[0]) * vx + (p[1] - a[1]) * vy) / len2, 0.0F, 1.0F);
    return dist(p, InkPoint{a[0] + t * vx, a[1] + t * vy});
}

bool all_near_segment(std::span<const InkPoint> points, InkPoint a, InkPoint b, float tolerance)
{
    return std::all_of(points.begin(), points.end(),
                       [&](InkPoint p) { return segment_distance(p, a, b) <= tolerance; });
}

// The angle in degrees between the barb and the shaft seen from the tip, and the side of the
// shaft the barb lies on.
std::pair<float, float> arrow_barb_angle(InkPoint tail, InkPoint tip, InkPoint barb, float barb_len, float shaft_len)
{
    const float sx = tail[0] - tip[0];
    const float sy = tail[1] - tip[1];
    const float vx = barb[0] - tip[0];
    const float vy = barb[1] - tip[1];
    // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. Both
    // lengths must be above 0. The second result is a cross product of which the caller uses just
    // the sign.
    const float cosine = std::clamp((vx * sx + vy * sy) / (barb_len * shaft_len), -1.0F, 1.0F);
    return {std::acos(cosine) * kDegreesPerRadian, vy * sx - vx * sy};
}

// Expects one stroke drawn from the tail to the tip, out along one barb, back near the tip and out
// along the other. It finds the tip, checks that the shaft is straight, then collects the barbs
// from the rest of the points. A stroke drawn the other way round has to be passed in reversed.
std::optional<RecognizedShape> detect_arrow(std::span<const InkPoint> p)
{
    if (p.size() < 2)
        return std::nullopt;
    const InkPoint p0 = p[0];
    float d_max = 0;
    for (const InkPoint q : p)
        d_max = std::max(d_max, dist(q, p0));
    // The search for the tip starts at the first point almost as far from the tail as the stroke
    // gets. With a greatest distance of 100 the limit is 97; with 40 it is 38, as the margin is at
    // least 2.
    const float threshold = d_max - std::max(0.03F * d_max, 2.0F);
    std::size_t start = p.size();
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (dist(p[i], p0) >= threshold) {
            start = i;
            break;
        }
    }
    if (start == p.size())
        return std::nullopt;
    std::size_t tip = start;
    float ref = dist(p[start], p0);
    // The tip moves on while the distance from the tail grows or holds. Dips of up to 0.5 are
    // taken for jitter, and a larger one means that the pen has turned back into a barb.
    for (std::size_t i = start + 1; i < p.size(); ++i) {
        const float d = dist(p[i], p0);
        if (d >= ref) {
            tip = i;
            ref = d;
        } else if (d < ref - 0.5F) {
            break;
        }
    }
    const InkPoint t = p[tip];
    const float shaft = dist(t, p0);
    if (shaft < 6)
        return std::nullopt;
    if (!all_near_segment(p.subspan(0, tip + 1), p0, t, std::max(0.06F * shaft, 1.5F)))
        return std::nullopt;
    // The farthest the pen gets from the tip after reaching it, which sets the scale for telling
    // barbs from the return to the tip.
    float reach = 0;
    for (std::size_t k = tip; k < p.size(); ++k)
        reach = std::max(reach, dist(p[k], t));
    struct Barb {
        InkPoint point{};
        float len = 0;
    };
    std::vector<Barb> barbs;
    float near = std::numeric_limits<float>::infinity();
    bool previous_far = false;
    // A run of consecutive points farther from the tip than a quarter of the reach is one barb,
    // represented by its farthest point. A third run means that this isn't an arrowhead. The
    // closest approach to the tip after the first barb is kept in near.
    for (std::size_t k = tip; k < p.size(); ++k) {
        const float d = dist(p[k], t);
        const bool far = d > 0.25F * reach;
        if (far && previous_far) {
            if (d > barbs.back().len)
                barbs.back() = {p[k], d};
        } else if (far) {
            if (barbs.size() == 2)
                return std::nullopt;
            barbs.push_back({p[k], d});
        } else if (barbs.size() == 1) {
            near = std::min(near, d);
        }
        previous_far = far;
    }
    if (barbs.size() != 2)
        return std::nullopt;
    const float b1 = barbs[0].len;
    const float b2 = barbs[1].len;
    // The pen must come back close to the tip between the barbs. With barbs of 20 and 10, it has
    // to get within 3.5.
    if (!(near <= 0.35F * std::min(b1, b2)))
        return std::nullopt;
    const auto [angle1, side1] = arrow_barb_angle(p0, t, barbs[0].point, b1, shaft);
    const auto [angle2, side2] = arrow_barb_angle(p0, t, barbs[1].point, b2, shaft);
    // The barbs must lean back from the tip at a plausible angle, be 5 to 50 percent of the
    // shaft's length, lie on opposite sides of it and resemble each other. The negative product of
    // the two sides is the test for opposite sides. Barbs of 10 and 30 fail on a shaft of 100,
    // since 30 is more than 2.5 times 10.
    const auto angle_ok = [](float a) { return a >= 15 && a <= 75; };
    const auto length_ok = [&](float b) { return b >= 0.05F * shaft && b <= 0.5F * shaft; };
    if (angle_ok(angle1) && angle_ok(angle2) && length_ok(b1) && length_ok(b2) && side1 * side2 < 0 &&
        std::max(b1, b2) <= 2.5F * std::min(b1, b2) && std::fabs(angle1 - angle2) <= 35)
        return RecognizedArrow{p0, t, true, false};
    return std::nullopt;
}

// Ramer–Douglas–Peucker over an explicit stack of spans.
std::vector<InkPoint> simplify_polyline(std::span<const InkPoint> chain, float tolerance)
{
    if (chain.size() <= 2)
        return {chain.begin(), chain.end()};
    // Marks by index which points stay, so the order in which spans are taken from the stack
    // doesn't affect the result. The two ends of the chain are kept whatever the tolerance.
    std::vector<bool> keep(chain.size(), false);
    keep.front() = true;
    keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, chain.size() - 1}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        float best = 0;
        std::size_t at = 0;
        for (std::size_t i = a + 1; i < b; ++i) {
            const float d = segment_distance(chain[i], chain[a], chain[b]);
            if (d > best) {
                best = d;
                at = i;
            }
        }
        // Index 0 is never an inner point of a span, so it stands for none found.
        if (at != 0 && best > tolerance) {
            keep[at] = true;
            spans.emplace_back(a, at);
            spans.emplace_back(at, b);
        }
    }
    std::vector<InkPoint> out;
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (keep[i])
            out.push_back(chain[i]);
    return out;
}

// The change of direction at a vertex of a closed outline: 0 when it runs straight on, 90 at a
// square corner. Indices wrap round, so the first and last vertices are neighbours. A vertex that
// coincides with a neighbour gives 0 and is thus among the first to be dropped.
float turn_at(const std::vector<InkPoint>& v, std::size_t i)
{
    const std::size_t n = v.size();
    const InkPoint prev = v[(i + n - 1) % n];
    const InkPoint next = v[(i + 1) % n];
    const float ax = v[i][0] - prev[0];
    const float ay = v[i][1] - prev[1];
    const float bx = next[0] - v[i][0];
    const float by = next[1] - v[i][1];
    const float la = std::hypot(ax, ay);
    const float lb = std::hypot(bx, by);
    if (!(la > 0) || !(lb > 0))
        return 0;
    return std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0F, 1.0F)) * kDegreesPerRadian;
}

// A closed stroke begins and ends at nearly the same place, which gives simplify_polyline no
// useful base line. The stroke is therefore split at the point farthest from its start, and the
// two halves are simplified separately.
std::vector<InkPoint> fit_closed_polygon(std::span<const InkPoint> p, float diag)
{
    std::size_t k = 0;
    float farthest = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (const float d = dist(p[i], p[0]); d > farthest) {
            farthest = d;
            k = i;
        }
    }
    const std::vector<InkPoint> a = simplify_polyline(p.subspan(0, k + 1), 0.05F * diag);
    std::vector<InkPoint> chain_b(p.begin() + static_cast<std::ptrdiff_t>(k), p.end());
    chain_b.push_back(p[0]);
    const std::vector<InkPoint> b = simplify_polyline(chain_b, 0.05F * diag);
    // Each half ends where the other begins, so its last point is left out to avoid double
    // vertices.
    std::vector<InkPoint> v(a.begin(), a.end() - 1);
    v.insert(v.end(), b.begin(), b.end() - 1);
    // Removes one vertex per pass, because each removal changes the turns and edges next to it.
    // Nearly straight vertices go first, such as the starting point of a rectangle begun in the
    // middle of a side. After those, an edge shorter than a tenth of the diagonal loses the end
    // that turns less. At three vertices it stops.
    while (v.size() > 3) {
        std::size_t smallest = 0;
        float smallest_turn = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (const float t = turn_at(v, i); t < smallest_turn) {
                smallest_turn = t;
                smallest = i;
            }
        }
        if (smallest_turn < 30) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(smallest));
            continue;
        }
        std::optional<std::size_t> short_edge;
        for (std::size_t j = 0; j < v.size(); ++j) {
            if (dist(v[j], v[(j + 1) % v.size()]) < 0.1F * diag) {
                short_edge = j;
                break;
            }
        }
        if (!short_edge)
            break;
        const std::size_t first = *short_edge;
        const std::size_t second = (first + 1) % v.size();
        const std::size_t drop = turn_at(v, first) < turn_at(v, second) ? first : second;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    return v;
}

// Each drawn point must lie within 8 percent of the diagonal of some edge. That is looser than the
// 5 percent used for simplifying, as vertices have been removed since.
bool polygon_fits_points(std::span<const InkPoint> points, const std::vector<InkPoint>& v, float diag)
{
    const std::size_t m = v.size();
    for (const InkPoint p : points) {
        float best = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < m; ++i) {
            const float d = segment_distance(p, v[(i + m - 1) % m], v[i]);
            if (!std::isnan(d))
                best = std::min(best, d);
        }
        if (best > 0.08F * diag)
            return false;
    }
    return true;
}

// 0 vertical, 1 horizontal, 2 oblique.
int edge_class(InkPoint a, InkPoint b)
{
    // Taken modulo 180 so that the direction of drawing doesn't matter: an edge drawn straight up
    // gives -90, becomes 90 and is vertical, like one drawn down.
    float angle = std::fmod(std::atan2(b[1] - a[1], b[0] - a[0]) * kDegreesPerRadian, 180.0F);
    if (angle < 0)
        angle += 180;
    if (angle <= 15 || angle >= 165)
        return 1;
    if (angle >= 75 && angle <= 105)
        return 0;
    return 2;
}

bool is_axis_rectangle(const std::vector<InkPoint>& v)
{
    if (v.size() != 4)
        return false;
    std::array<int, 4> classes{};
    for (std::size_t i = 0; i < 4; ++i) {
        classes[i] = edge_class(v[i], v[(i + 1) % 4]);
        if (classes[i] == 2)
            return false;
    }
    // Neighbouring edges must alternate between level and upright, including the last with the
    // first.
    for (std::size_t i = 0; i < 4; ++i)
        if (classes[i] == classes[(i + 1) % 4])
            return false;
    return true;
}

// Sides that differ by at most 12 percent of the longer become a circle with the mean diameter and
// the same centre. A box of 100 by 90 becomes 95 by 95, moved 2.5 right and 2.5 up.
RecognizedShape snap_ellipse(float x, float y, float w, float h)
{
    if (std::fabs(w - h) <= 0.12F * std::max(w, h)) {
        const float d = (w + h) / 2;
        return RecognizedEllipse{x + (w - d) / 2, y + (h - d) / 2, d, d};
    }
    return RecognizedEllipse{x, y, w, h};
}

std::array<float, 4> box_of(std::span<const InkPoint> points)
{
    if (points.empty())
        return {0, 0, 0, 0};
    float minx = points[0][0], maxx = points[0][0], miny = points[0][1], maxy = points[0][1];
    for (const InkPoint p : points) {
        minx = std::min(minx, p[0]);
        maxx = std::max(maxx, p[0]);
        miny = std::min(miny, p[1]);
        maxy = std::max(maxy, p[1]);
    }
    return {minx, miny, maxx - minx, maxy - miny};
}

}

// Tries an open straight stroke, then an arrow in both directions, then the closed shapes. The
// order matters, because the later tests are more tolerant and would see strokes that an earlier
// one describes better.
std::optional<RecognizedShape> recognize_ink_shape(std::span<const InkPoint> input)
{
    std::vector<InkPoint> p;
    for (const InkPoint q : input.subspan(0, std::min(input.size(), kMaxPoints))) {
        if (!std::isfinite(q[0]) || !std::isfinite(q[1]) || std::fabs(q[0]) >= 1000000 || std::fabs(q[1]) >= 1000000)
            continue;
        // Repeated points would weigh double in the ellipse error and add edges without length.
        if (!p.empty() && p.back() == q)
            continue;
        p.push_back(q);
    }
    if (p.size() < 2)
        return std::nullopt;
    const auto [minx, miny, w, h] = box_of(p);
    const float size = std::max(w, h);
    const float diag = std::hypot(w, h);
    if (size < 6)
        return std::nullopt;
    float length = 0;
    for (std::size_t i = 1; i < p.size(); ++i)
        length += dist(p[i - 1], p[i]);
    const float chord = dist(p.back(), p.front());
    // For a nearly straight stroke, the distance between its ends is almost the length of the ink.
    // The second test rejects a shallow bow, which can pass the first.
    if (chord > 0.85F * length && chord >= 6 &&
        all_near_segment(p, p.front(), p.back(), std::max(0.06F * chord, 1.5F)))
        return RecognizedLine{p.front(), p.back()};
    if (auto arrow = detect_arrow(p))
        return arrow;
    std::vector<InkPoint> reversed(p.rbegin(), p.rend());
    if (auto arrow = detect_arrow(reversed))
        return arrow;
    // An outline that closes has to go out and back, so its ink is at least twice as long as its
    // greater side. The gap between the ends may be up to a fifth of that side.
    if (2 * size > length || chord > 0.2F * size)
        return std::nullopt;
    const float hx = w / 2;
    const float hy = h / 2;
    float error = std::numeric_limits<float>::infinity();
    // Dividing by the half sides maps an ellipse that fills the box to a circle of radius 1, so
    // the error is the root mean square distance from 1. A flat box leaves the error infinite,
    // which rules out an ellipse.
    if (hx > 0 && hy > 0) {
        const float cx = minx + hx;
        const float cy = miny + hy;
        float sum = 0;
        for (const InkPoint q : p) {
            const float r = std::hypot((q[0] - cx) / hx, (q[1] - cy) / hy) - 1;
            sum += r * r;
        }
        error = std::sqrt(sum / static_cast<float>(p.size()));
    }
    const bool both_sides = w > 0.2F * size && h > 0.2F * size;
    if (both_sides && error < 0.06F)
        return snap_ellipse(minx, miny, w, h);
    const std::vector<InkPoint> vertices = fit_closed_polygon(p, diag);
    // The ellipse is tried on both sides of this step: a close fit wins over a polygon, while a
    // rougher one is accepted only when no polygon was returned. An outline with more than eight
    // vertices can reach that second test.
    if (vertices.size() >= 3 && polygon_fits_points(p, vertices, diag)) {
        if (is_axis_rectangle(vertices)) {
            const auto [bx, by, bw, bh] = box_of(vertices);
            if (std::fabs(bw - bh) <= 0.12F * std::max(bw, bh)) {
                const float s = (bw + bh) / 2;
                return RecognizedRect{bx + (bw - s) / 2, by + (bh - s) / 2, s, s};
            }
            return RecognizedRect{bx, by, bw, bh};
        }
        if (vertices.size() <= 8)
            return RecognizedPolygon{vertices};
    }
    if (both_sides && error < 0.1F)
        return snap_ellipse(minx, miny, w, h);
    return std::nullopt;
}

// The exact comparison of the sides works because snapping stores one and the same number for
// both.
std::string_view recognized_shape_name(const RecognizedShape& shape)
{
    if (std::holds_alternative<RecognizedLine>(shape))
        return "line";
    if (std::holds_alternative<RecognizedArrow>(shape))
        return "arrow";
    if (const auto* rect = std::get_if<RecognizedRect>(&shape))
        return rect->w == rect->h ? "square" : "rectangle";
    if (const auto* ellipse = std::get_if<RecognizedEllipse>(&shape))
        return ellipse->w == ellipse->h ? "circle" : "ellipse";
    return std::get<RecognizedPolygon>(shape).vertices.size() == 3 ? "triangle" : "polygon";
}

std::array<float, 4> recognized_shape_bounds(const RecognizedShape& shape)
{
    if (const auto* line = std::get_if<RecognizedLine>(&shape))
        return box_of(std::array{line->from, line->to});
    if (const auto* arrow = std::get_if<RecognizedArrow>(&shape))
        return box_of(std::array{arrow->from, arrow->to});
    if (const auto* rect = std::get_if<RecognizedRect>(&shape))
        return {rect->x, rect->y, rect->w, rect->h};
    if (const auto* ellipse = std::get_if<RecognizedEllipse>(&shape))
        return {ellipse->x, ellipse->y, ellipse->w, ellipse->h};
    return box_of(std::get<RecognizedPolygon>(shape).vertices);
}

// An empty result means that the object was left as it is, which isn't an error. Only a single
// unturned, unmirrored ink path qualifies, and highlighter strokes are left alone. The recognised
// shape is in coordinates of the old box, so the new placement is the old one shifted by the
// shape's bounds.
Result<std::optional<std::string_view>> convert_ink_object(Session& session, const doc::Pos& pos)
{
    auto paragraph = doc::paragraph_mut_at(session.document, pos.story, pos.path);
    if (!paragraph)
        return tl::make_unexpected(command_error_from_doc(std::move(paragraph.error())));
    const doc::InlineObject* found = doc::object_at(**paragraph, pos.off);
    const auto* shape = found ? std::get_if<doc::InlineObject::Shape>(&found->value) : nullptr;
    if (!shape || !shape->freeform || !shape->freeform->ink || *shape->freeform->ink == doc::InkTool::Highlighter ||
        shape->freeform->paths.size() != 1 || shape->placement.rot != 0 || shape->placement.flipH ||
        shape->placement.flipV)
        return std::nullopt;
    const std::vector<InkPoint> points = freeform_points_in_box(*shape->freeform, {0, 0, shape->w, shape->h});
    const auto recognised = recognize_ink_shape(points);
    if (!recognised)
        return std::nullopt;
    const auto [bx, by, bw, bh] = recognized_shape_bounds(*recognised);
    // Keeps a level or upright line from getting a box with a side of 0. The arrow case below sets
    // its own sides.
    const float w = std::max(bw, 1.0F);
    const float h = std::max(bh, 1.0F);
    // Shifts the points to the corner of the new box. A line from (10, 20) to (50, 20) becomes (0,
    // 0) to (40, 0) in a box 40 by 1, and the placement moves by 10 and 20.
    const auto path_from = [&](std::vector<InkPoint> pts, bool closed) {
        for (InkPoint& q : pts)
            q = {q[0] - bx, q[1] - by};
        return freeform_from_path(std::move(pts), closed, w, h);
    };
    TRY(update_object_at(session, pos, [&](doc::InlineObject& object) {
        auto& s = std::get<doc::InlineObject::Shape>(object.value);
        s.fill.reset();
        s.w = w;
        s.h = h;
        if (const auto* line = std::get_if<RecognizedLine>(&*recognised)) {
            s.kind = doc::ShapeKind::Freeform;
            s.freeform = path_from({line->from, line->to}, false);
        } else if (const auto* arrow = std::get_if<RecognizedArrow>(&*recognised)) {
            s.kind = doc::ShapeKind::StraightConnector;
            // A connector's direction lies in its mirroring, since its box has no start or end. An
            // arrow from (80, 10) to (20, 50) runs leftwards and down, so it is mirrored
            // horizontally only.
            s.placement.flipH = arrow->from[0] > arrow->to[0];
            s.placement.flipV = arrow->from[1] > arrow->to[1];
            s.extra.arrowEnd = arrow->head_end;
            s.extra.arrowStart = arrow->head_start;
            s.freeform = nullptr;
            // A connector's box is the span of its ends, so a vertical or level arrow has a side of 0.
            s.w = bw;
            s.h = bh;
        } else if (std::holds_alternative<RecognizedRect>(*recognised)) {
            s.kind = doc::ShapeKind::Rectangle;
            s.freeform = nullptr;
        } else if (std::holds_alternative<RecognizedEllipse>(*recognised)) {
            s.kind = doc::ShapeKind::Ellipse;
            s.freeform = nullptr;
        } else {
            s.kind = doc::ShapeKind::Freeform;
            s.freeform = path_from(std::get<RecognizedPolygon>(*recognised).vertices, true);
        }
        s.placement.x += bx;
        s.placement.y += by;
    }));
    return recognized_shape_name(*recognised);
}

namespace {

[[nodiscard]] Result<json::Value> draw_convert_ink(Session& session, const json::Value&)
{
    if (!lasso_live(session))
        return tl::make_unexpected(CommandError::failed("nothing is selected with the lasso"));
    // A copy, so the loop doesn't depend on the session's list while objects are being changed.
    // The check above comes first because the list is optional.
    const std::vector<doc::Pos> chosen = *session.view.draw.lasso;
    json::Value converted = json::Value::array();
    std::size_t count = 0;
    for (const doc::Pos& pos : chosen) {
        const auto name = TRY(convert_ink_object(session, pos));
        if (!name)
            continue;
        ++count;
        converted.push(json::Value::object({{"pos", pos_value(pos)}, {"shape", json::Value(std::string(*name))}}));
    }
    // Strokes that weren't recognised are passed over, so the command fails here only when not one
    // was converted.
    if (count == 0)
        return tl::make_unexpected(CommandError::failed("none of the selected strokes looks like a shape"));
    keep_lasso_after_change(session);
    return json::Value::object({{"count", json::Value(static_cast<std::uint64_t>(count))}, {"converted", converted}});
}

constexpr std::array kInkShapeCommands = {
    CommandSpec{"draw.convertInk", "Convert to Shapes", "Draw › Convert", "", "{}", always_available,
                draw_convert_ink, true, carrying_connectors({}), kNoParams},
};

}

std::span<const CommandSpec> ink_shape_commands() { return kInkShapeCommands; }

}
