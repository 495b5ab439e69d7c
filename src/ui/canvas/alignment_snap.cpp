#include "ui/canvas/alignment_snap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace calvera::ui {

namespace {

// After the offset an edge counts as on a guide this close, so that float rounding in the shift
// does not hide a guide the edge was moved onto.
constexpr float kMeetsGuide = 0.01f;

// The offset of one axis: the smallest candidate within reach, the first of equal ones.
std::optional<float> axis_offset(std::span<const AlignmentGuide> guides, GuideAxis axis,
                                 const std::array<float, 3>& anchors, float tolerance)
{
    std::optional<float> best;
    for (const AlignmentGuide& guide : guides) {
        if (guide.axis != axis || !std::isfinite(guide.position))
            continue;
        for (const float anchor : anchors) {
            if (!std::isfinite(anchor))
                continue;
            const float candidate = guide.position - anchor;
            if (std::fabs(candidate) <= tolerance && (!best || std::fabs(candidate) < std::fabs(*best)))
                best = candidate;
        }
    }
    return best;
}

void add_met_guides(std::span<const AlignmentGuide> guides, GuideAxis axis, const std::array<float, 3>& anchors,
                    std::vector<AlignmentGuide>& met)
{
    for (const AlignmentGuide& guide : guides) {
        if (guide.axis != axis || !std::isfinite(guide.position))
            continue;
        const bool meets = std::any_of(anchors.begin(), anchors.end(),
                                       [&](float anchor) { return std::fabs(guide.position - anchor) <= kMeetsGuide; });
        const bool listed = std::any_of(met.begin(), met.end(), [&](const AlignmentGuide& g) {
            return g.axis == axis && g.position == guide.position;
        });
        if (meets && !listed)
            met.push_back(guide);
    }
}

void snap_axis(std::span<const AlignmentGuide> guides, GuideAxis axis, std::array<float, 3> anchors, float tolerance,
               float& offset, std::vector<AlignmentGuide>& met)
{
    const std::optional<float> found = axis_offset(guides, axis, anchors, tolerance);
    if (!found)
        return;
    offset = *found;
    for (float& anchor : anchors)
        anchor += offset;
    add_met_guides(guides, axis, anchors, met);
}

}

SnapResult alignment_snap(const SnapRect& rect, std::span<const AlignmentGuide> guides, float tolerance)
{
    SnapResult result;
    // Negative zero compares equal to zero, so it passes as a tolerance of nothing.
    if (!std::isfinite(tolerance) || tolerance < 0 || guides.empty())
        return result;
    snap_axis(guides, GuideAxis::Vertical, {rect.x, rect.x + 0.5f * rect.width, rect.x + rect.width}, tolerance,
              result.dx, result.guides);
    snap_axis(guides, GuideAxis::Horizontal, {rect.y, rect.y + 0.5f * rect.height, rect.y + rect.height}, tolerance,
              result.dy, result.guides);
    return result;
}

}
