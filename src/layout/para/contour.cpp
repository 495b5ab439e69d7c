/*
 * Records a closed polygon with its clearances and finds which horizontal stretches it covers
 * between two heights. make_contour fills a Contour that callers can only read, with a fingerprint
 * taken over its contents. outline_spans gathers what the edges cover within the band and what
 * lies inside along the band's two limits, moves the span ends out by the side distance, then
 * sorts and merges them into ascending spans.
 */
#include "layout/para/contour.h"

#include "layout/para/sip_hash.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout {

namespace {

// Horizontal edges are taken whole: interpolating along them divides by almost nothing.
inline constexpr float kFlatEdge = 0.000001f;
// Spans this close count as touching: 0..10 and 10.005..20 become 0..20.
inline constexpr float kMergeSlack = 0.01f;

void write_float(SipHasher13& hasher, float value) { hasher.write(&value, sizeof value); }

// The x where the edge crosses the horizontal line at y, when one end lies on or above it and the
// other below.
std::optional<float> crossing(ContourPoint a, ContourPoint b, float y)
{
    // One end is tested inclusively and the other strictly, so a vertex shared by a rising and a
    // falling edge never leaves an odd count. For edges 0 to 5 and 5 to 10 at y = 5, only the
    // second crosses. A horizontal edge never passes, so the division below cannot be by zero.
    if (!((a.y <= y && b.y > y) || (b.y <= y && a.y > y)))
        return std::nullopt;
    return a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
}

}

std::shared_ptr<const Contour> make_contour(std::vector<ContourPoint> points, float side_distance, float top_distance,
                                            float bottom_distance, bool through)
{
    auto contour = std::make_shared<Contour>();
    SipHasher13 hasher;
    for (const auto& p : points) {
        write_float(hasher, p.x);
        write_float(hasher, p.y);
    }
    write_float(hasher, side_distance);
    write_float(hasher, top_distance);
    write_float(hasher, bottom_distance);
    hasher.write_u8(through ? 1 : 0);
    // The move empties `points`, so hashing has to come first.
    contour->points = std::move(points);
    contour->fingerprint = hasher.finish();
    contour->side_distance = side_distance;
    contour->top_distance = top_distance;
    contour->bottom_distance = bottom_distance;
    contour->through = through;
    return contour;
}

std::vector<Span> outline_spans(const Contour& outline, float y0, float y1)
{
    std::vector<Span> spans;
    y0 -= outline.top_distance;
    y1 += outline.bottom_distance;
    if (!std::isfinite(y0) || !std::isfinite(y1) || y0 > y1)
        return spans;
    const auto& points = outline.points;
    const std::size_t n = points.size();
    if (n == 0)
        return spans;

    // What each edge covers inside the band.
    for (std::size_t i = 0; i < n; ++i) {
        const ContourPoint a = points[i];
        const ContourPoint b = points[(i + 1) % n];
        const float low = std::min(a.y, b.y);
        const float high = std::max(a.y, b.y);
        if (!(low <= y1 && high >= y0))
            continue;
        const float dy = b.y - a.y;
        if (std::fabs(dy) < kFlatEdge) {
            spans.push_back({std::min(a.x, b.x), std::max(a.x, b.x)});
            continue;
        }
        // The edge is clipped to the band before its x range is taken: from (0, 0) to (10, 20)
        // with a band of 5..10, it covers x 2.5..5.
        const float ya = std::max(y0, low);
        const float yb = std::min(y1, high);
        const float xa = a.x + (ya - a.y) * (b.x - a.x) / dy;
        const float xb = a.x + (yb - a.y) * (b.x - a.x) / dy;
        spans.push_back({std::min(xa, xb), std::max(xa, xb)});
    }
    // The inside of the outline along the band's two edges, so a band that cuts through a wide
    // part without meeting its edges there still sees it covered.
    std::vector<float> xs;
    for (float y : {y0, y1}) {
        xs.clear();
        for (std::size_t i = 0; i < n; ++i) {
            if (auto x = crossing(points[i], points[(i + 1) % n], y))
                xs.push_back(*x);
        }
        std::sort(xs.begin(), xs.end());
        // Sorted crossings pair up as entry and exit: 2, 8, 12, 20 cover 2..8 and 12..20, leaving
        // the hollow between.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
            spans.push_back({xs[k], xs[k + 1]});
    }
    if (spans.empty())
        return spans;

    // Widening precedes merging so that gaps narrower than both clearances close: with a side
    // distance of 3, 0..10 and 14..20 become -3..23.
    for (auto& span : spans) {
        span.x0 -= outline.side_distance;
        span.x1 += outline.side_distance;
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
    std::vector<Span> merged;
    merged.reserve(spans.size());
    for (const auto& span : spans) {
        if (!merged.empty() && span.x0 <= merged.back().x1 + kMergeSlack)
            merged.back().x1 = std::max(merged.back().x1, span.x1);
        else
            merged.push_back(span);
    }
    // Without `through`, gaps between parts are covered too, giving one span from the leftmost to
    // the rightmost edge.
    if (!outline.through && merged.size() > 1) {
        float right = merged.front().x1;
        for (const auto& span : merged)
            right = std::max(right, span.x1);
        return {Span{merged.front().x0, right}};
    }
    return merged;
}

}
