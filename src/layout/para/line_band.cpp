/*
 * Works out which parts of a row are free for text beside floats, and which spaces of a line can
 * be stretched. row_segments gathers the exclusions that meet the row's band, turns them into
 * blocked intervals, subtracts these from the row and moves the row down when too little is left.
 * mirror_exclusions flips the same exclusions within a given width. The functions keep no state;
 * they read their spans and return new values.
 */
#include "layout/para/line_band.h"

#include "layout/para/contour.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout {

namespace {

// Being negative, the slack excludes a space that starts at the limit or within 0.01 before it:
// with a limit of 100, one at 99.98 is chosen and one at 99.995 is not.
inline constexpr float kSpaceSlack = -0.01f;

// The indices from, to and first count in the whole cluster array, whereas xs begins at cluster
// first, hence the subtraction. make turns each chosen index into the caller's result type.
template <typename Out, typename Make>
std::vector<Out> select_spaces(std::span<const Cluster> clusters, std::span<const float> xs, std::size_t first,
                               float limit_x, std::size_t from, std::size_t to, const Make& make)
{
    std::vector<Out> out;
    const float limit = limit_x + kSpaceSlack;
    for (std::size_t i = from; i < to && i < clusters.size(); ++i) {
        if (clusters[i].kind != ClusterKind::Space)
            continue;
        // A cluster without an entry counts as lying at the far end, so it is never chosen.
        const float x = i >= first && i - first < xs.size() ? xs[i - first] : std::numeric_limits<float>::max();
        if (x < limit)
            out.push_back(make(i));
    }
    return out;
}

// A stretch of the row where no text may go, in the row's coordinates. bottom is that of the
// exclusion it came from and tells how far down the row must move to get past it.
struct Blocked {
    float x0 = 0;
    float x1 = 0;
    float bottom = 0;
};

}

std::vector<const Exclusion*> intersecting_exclusions(std::span<const Exclusion> exclusions, float y, float band_height,
                                                      float x_start, float x_end)
{
    std::vector<const Exclusion*> out;
    for (const auto& e : exclusions) {
        // All four comparisons are strict, so edges that only touch do not meet. A row moved down
        // to an exclusion's bottom is therefore clear of it, which row_segments needs in order to
        // make progress.
        if (e.bottom > y && e.top < y + band_height && e.right > x_start && e.left < x_end)
            out.push_back(&e);
    }
    return out;
}

// Pieces may come out empty or reversed, and the caller has to drop them. [0, 100] without [30,
// 60] gives [0, 30] and [60, 100]; without [-10, 40] it gives [0, -10] and [40, 100]. Each segment
// is replaced in place, so their order from left to right is kept.
std::vector<Span> subtract_interval(std::span<const Span> segments, float x0, float x1)
{
    std::vector<Span> out;
    out.reserve(segments.size() + 1);
    for (const auto& s : segments) {
        if (x1 <= s.x0 || x0 >= s.x1) {
            out.push_back(s);
            continue;
        }
        // fmin and fmax let the other operand win over a NaN.
        out.push_back({s.x0, std::fmin(x0, s.x1)});
        out.push_back({std::fmax(x1, s.x0), s.x1});
    }
    return out;
}

std::vector<std::size_t> justify_spaces_list(std::span<const Cluster> clusters, std::span<const float> xs,
                                             std::size_t first, float limit_x, std::size_t from, std::size_t to)
{
    return select_spaces<std::size_t>(clusters, xs, first, limit_x, from, to, [](std::size_t i) { return i; });
}

std::vector<SpaceWidth> space_widths_list(std::span<const Cluster> clusters, std::span<const float> xs,
                                          std::size_t first, float limit_x, std::size_t from, std::size_t to)
{
    return select_spaces<SpaceWidth>(clusters, xs, first, limit_x, from, to,
                                     [&](std::size_t i) { return SpaceWidth{i, clusters[i].advance}; });
}

std::vector<Exclusion> mirror_exclusions(std::span<const Exclusion> exclusions, float width)
{
    std::vector<Exclusion> out;
    out.reserve(exclusions.size());
    for (const auto& e : exclusions) {
        Exclusion m = e;
        // The edges swap roles: with a width of 500, an exclusion from 50 to 150 becomes one from
        // 350 to 450. Both are computed from e, not from the copy being changed.
        m.left = width - e.right;
        m.right = width - e.left;
        if (e.side == kWrapLeft)
            m.side = kWrapRight;
        else if (e.side == kWrapRight)
            m.side = kWrapLeft;
        // Contour points are relative to the exclusion's left edge, so they are flipped within its
        // own width and not within the row's. The points are copied and a new contour is made,
        // which leaves the original exclusion's contour as it was.
        if (e.contour) {
            const float area = e.right - e.left;
            std::vector<ContourPoint> points = e.contour->points;
            for (auto& p : points)
                p.x = area - p.x;
            m.contour = make_contour(std::move(points), e.contour->side_distance, e.contour->top_distance,
                                     e.contour->bottom_distance, e.contour->through);
        }
        out.push_back(std::move(m));
    }
    return out;
}

// The returned y may lie below the one asked for, so the caller has to place the row at the y in
// the result. The segments run from left to right and there is at least one, even when no room was
// found.
RowSegments row_segments(std::span<const Exclusion> exclusions, float y, float band_height, float row_start,
                         float text_limit)
{
    const float x_start = row_start;
    const float x_end = text_limit;
    std::vector<Blocked> blocked;
    std::vector<Span> free;
    for (int attempt = 0;; ++attempt) {
        const auto meeting = intersecting_exclusions(exclusions, y, band_height, x_start, x_end);
        std::optional<float> next_y;
        float top_bottom_y = -std::numeric_limits<float>::infinity();
        bool top_bottom = false;
        for (const Exclusion* e : meeting) {
            if (e->top_bottom) {
                top_bottom = true;
                top_bottom_y = std::max(top_bottom_y, e->bottom);
            }
        }
        // A top-and-bottom float leaves no room beside it, so the other floats are not looked at
        // until the row has moved below it.
        if (top_bottom) {
            next_y = top_bottom_y;
        } else {
            blocked.clear();
            for (const Exclusion* e : meeting) {
                const std::size_t first = blocked.size();
                if (e->contour) {
                    // The contour is asked in its own coordinates, so the band is shifted by the
                    // exclusion's top and the spans are shifted back by its left edge.
                    for (const auto& span : outline_spans(*e->contour, y - e->top, y + band_height - e->top))
                        blocked.push_back({span.x0 + e->left, span.x1 + e->left, e->bottom});
                } else {
                    blocked.push_back({e->left, e->right, e->bottom});
                }
                // A contour may have no span in this band; it then blocks nothing, and
                // blocked[first] below would not exist.
                if (e->side == kWrapBothSides || blocked.size() == first)
                    continue;
                // One side only: the exclusion's spans become one interval reaching to the row's
                // edge on the side where no text goes.
                float x0 = blocked[first].x0;
                float x1 = blocked[first].x1;
                for (std::size_t k = first; k < blocked.size(); ++k) {
                    x0 = std::min(x0, blocked[k].x0);
                    x1 = std::max(x1, blocked[k].x1);
                }
                blocked.resize(first);
                bool text_left = e->side == kWrapLeft;
                // In a row from 0 to 500 a float from 100 to 200 leaves 100 on the left and 300 on
                // the right, so text goes right and the blocked interval becomes 0 to 200.
                if (e->side == kWrapLargest)
                    text_left = !(x_end - x1 > x0 - x_start);  // ties go left
                if (text_left)
                    x1 = std::max(x_end, x1);
                else
                    x0 = std::min(x_start, x0);
                blocked.push_back({x0, x1, e->bottom});
            }
            // Single contour spans can lie outside the row even though their exclusion meets it.
            // If none is left, the full row is free.
            std::erase_if(blocked, [&](const Blocked& b) { return !(b.x1 > x_start && b.x0 < x_end); });
            if (blocked.empty())
                return RowSegments{y, {Span{x_start, x_end}}, false};

            free.assign(1, Span{x_start, x_end});
            for (const auto& b : blocked)
                free = subtract_interval(free, b.x0, b.x1);
            // Written as a negation so that widths that are not numbers are dropped too, along
            // with the reversed pieces from subtract_interval.
            std::erase_if(free, [](const Span& s) { return !(s.x1 - s.x0 >= kMinSegmentWidth); });
            if (!free.empty()) {
                // The first segment is given a minimum width after the filter, and narrowed is
                // judged from the widened segment.
                free.front().x1 = std::max(free.front().x1, free.front().x0 + kMinFirstSegmentWidth);
                const bool narrowed = free.size() > 1 || free.front().x0 > x_start || free.front().x1 < x_end;
                return RowSegments{y, std::move(free), narrowed};
            }
            float lowest = std::numeric_limits<float>::infinity();
            for (const auto& b : blocked)
                lowest = std::min(lowest, b.bottom);
            next_y = lowest;
        }
        // No room in this row: move below the float that ends first (past every top-and-bottom
        // float at once), unless that does not move down or the row has moved too often.
        if (!(*next_y > y) || attempt + 1 >= kMaxRowAttempts)
            return RowSegments{y, {Span{x_start, std::max(x_end, x_start + kMinFirstSegmentWidth)}}, false};
        // y has strictly grown here and the number of attempts is limited, so the loop ends.
        y = *next_y;
    }
}

}
