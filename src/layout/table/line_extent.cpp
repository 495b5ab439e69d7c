/*
 * Measures how far a laid-out line reaches and what a list label adds ahead of a paragraph's first
 * line; line_leading_extra expects the span that line_content_span gives for the same line.
 */
#include "layout/table/line_extent.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout {

namespace {

bool reaches_right(ClusterKind kind)
{
    switch (kind) {
    case ClusterKind::Space:
    case ClusterKind::LineBreak:
    case ClusterKind::PageBreak:
    case ClusterKind::ColumnBreak:
    case ClusterKind::Empty:
        return false;
    default:
        return true;
    }
}

}

std::optional<LineSpan> line_content_span(const ParaLayout& para, std::size_t line_index)
{
    if (line_index >= para.lines.size())
        return std::nullopt;
    const LayoutLine& line = para.lines[line_index];
    float left = INFINITY;
    float right = -INFINITY;
    const std::size_t end = std::min(line.end_cluster, para.clusters.size());
    for (std::size_t k = line.first_cluster; k < end; ++k) {
        const std::size_t rel = k - line.first_cluster;
        float start = 0;
        float stop = 0;
        // Without visual entries the positions serve as edges, so cluster `rel` needs entries rel
        // and rel + 1: three clusters take four positions.
        if (!line.visual.empty()) {
            if (rel >= line.visual.size())
                continue;
            start = line.visual[rel].x;
            stop = start + line.visual[rel].width;
        } else {
            if (rel + 1 >= line.positions.size())
                continue;
            start = line.positions[rel];
            stop = line.positions[rel + 1];
        }
        // Either edge may be the smaller one. A space still counts for the left side, though not
        // for the right.
        left = std::fmin(left, std::fmin(start, stop));
        if (reaches_right(para.clusters[k].kind))
            right = std::fmax(right, std::fmax(start, stop));
    }
    if (line.first_cluster >= end && line.positions.size() >= 2) {
        left = line.positions.front();
        right = line.positions.back();
    }
    // Negated so that NaN fails as well; a line of spaces alone fails too, its right still being
    // -INFINITY.
    if (!(right > left))
        return std::nullopt;
    return LineSpan{left, right};
}

float line_leading_extra(const ParaLayout& para, std::size_t line, const LineSpan& span)
{
    if (line != 0 || !para.label)
        return 0;
    const ListLabel& label = *para.label;
    // The gap counts with the label: left to right, text from 36 and a label at 18 add 18.
    const float extra = para.lines[0].rtl ? label.x + label.width - span.right : span.left - label.x;
    return std::isfinite(extra) && extra > 0 ? extra : 0.0F;
}

}
