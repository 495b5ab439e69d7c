/*
 * Builds paragraphs by hand, so that caret and rectangle code can be checked against exact numbers
 * without shaping a font. The left-to-right builder works out offsets and positions from the
 * cluster advances; the mixed-direction one states each box outright. Both keep clusters in
 * logical order and put one more position than clusters on each line.
 */
#include "para_layout_fixtures.h"

#include <utility>

namespace calvera::layout {
namespace para_layout_fixtures {

Cluster cluster(std::uint32_t start, std::uint32_t end, float advance, ClusterKind kind)
{
    Cluster c;
    c.kind = kind;
    c.start = start;
    c.end = end;
    c.advance = advance;
    return c;
}

ParaLayout ltr_paragraph(std::vector<Cluster> clusters, std::vector<LineSpec> specs)
{
    ParaLayout para;
    para.clusters = std::move(clusters);
    para.text_len = para.clusters.empty() ? 0 : para.clusters.back().end;
    for (const LineSpec& spec : specs) {
        LayoutLine line;
        line.first_cluster = spec.first;
        line.end_cluster = spec.end;
        line.end_kind = spec.end_kind;
        line.start = spec.first < para.clusters.size() ? para.clusters[spec.first].start : para.text_len;
        // An empty range ends where it starts, and one past the last cluster sits at text_len.
        line.end = spec.end > spec.first ? para.clusters[spec.end - 1].end : line.start;
        float x = 0;
        for (std::size_t i = spec.first; i < spec.end; ++i) {
            line.positions.push_back(x);
            x += para.clusters[i].advance;
        }
        // The closing entry is the content end: advances 5, 6 and 3 give 0, 5, 11 and 14.
        line.positions.push_back(x);
        para.lines.push_back(std::move(line));
    }
    return para;
}

ParaLayout bidi_paragraph()
{
    ParaLayout para;
    para.clusters = {cluster(0, 2, 10), cluster(2, 4, 10), cluster(4, 5, 5), cluster(5, 6, 5), cluster(6, 8, 10)};
    para.text_len = 8;
    LayoutLine line;
    line.first_cluster = 0;
    line.end_cluster = 5;
    line.start = 0;
    line.end = 8;
    line.rtl = true;
    line.end_kind = LineEnd::ParagraphEnd;
    // Visual order from the left: cluster 4, clusters 2 and 3 (left to right), clusters 1 and 0.
    line.visual = {{30, 10, 1}, {20, 10, 1}, {10, 5, 2}, {15, 5, 2}, {0, 10, 1}};
    line.positions = {30, 20, 10, 15, 0, 0};
    para.lines.push_back(line);
    return para;
}

}
}
