/*
 * Turns parsed chart, diagram and shape data into plain strings and vectors. The text collectors
 * look at direct children of the XML they are given, and smartart_point_texts relies on
 * run_texts_of for the words of each paragraph. The geometric ones compute in doubles and, where
 * the result is float, narrow only after scaling, so rounding happens once. No state is kept
 * between calls, so they can run in any order.
 */
#include "docx/drawing/chart_collectors.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "docx/drawing/chart_spec.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::docx {

std::uint64_t max_pt_count(std::span<const XmlNode* const> elements, std::uint64_t start)
{
    std::uint64_t most = start;
    // An element without a count leaves the maximum alone, and a count without "val" is read as
    // empty text.
    for (const XmlNode* element : elements)
        if (const XmlNode* count = element->find("c:ptCount"))
            most = std::max(most, read_point_count(count->attr("val").value_or("")));
    return most;
}

std::vector<SeriesNameValues> read_series_name_values(std::span<const XmlNode* const> series, bool y_values)
{
    std::vector<SeriesNameValues> out;
    out.reserve(series.size());
    for (const doc::ChartSeries& s : read_chart_series(series, y_values))
        out.push_back({s.name, s.values});
    return out;
}

std::string run_texts_of(std::span<const XmlChild> children, std::string_view name)
{
    std::string out;
    for (const XmlChild& c : children)
        if (const XmlNode* el = c.element(); el && el->name == name)
            if (const XmlNode* t = el->child("a:t"))
                out += t->text();
    return out;
}

std::optional<std::vector<std::pair<std::string, std::uint8_t>>> smartart_point_texts(
    std::span<const XmlNode* const> points, std::span<const std::optional<std::uint8_t>> levels)
{
    std::vector<std::pair<std::string, std::uint8_t>> out;
    // The shorter span sets the number of pairs, so surplus points or levels are ignored.
    for (std::size_t i = 0; i < std::min(points.size(), levels.size()); ++i) {
        const XmlNode* t = points[i]->child("dgm:t");
        const XmlNode* p = t ? t->child("a:p") : nullptr;
        // One incomplete point discards the pairs already collected. A paragraph that is present
        // but has no runs still counts, with an empty text.
        if (!p || !levels[i])
            return std::nullopt;
        out.emplace_back(run_texts_of(p->children, "a:r"), *levels[i]);
    }
    return out;
}

std::string non_blank_text(std::span<const XmlChild> children)
{
    std::string out;
    for (const XmlChild& c : children)
        if (const std::string* text = c.text(); text && !base::trim_whitespace(*text).empty())
            out += *text;
    return out;
}

// Points are appended and `out` is not cleared, so a caller can build on an existing outline. An
// arc whose first is above its last adds nothing.
void block_arc_outline(const ArcSpec& outer, const ArcSpec& inner, std::vector<Point64>& out)
{
    const auto point = [&](const ArcSpec& a, std::int32_t k) {
        // Steps are 36ths of the sweep, turned from degrees to radians: start 180, sweep 90 and k
        // = 18 give 225 degrees. The default range 0..36 yields 37 points, both ends included.
        const double theta = ((static_cast<double>(k) * a.sweep) / 36 + a.start) * 0.017453292519943295;
        out.push_back({a.cx + a.rx * std::cos(theta), a.cy + a.ry * std::sin(theta)});
    };
    for (std::int32_t k = outer.first; k <= outer.last; ++k)
        point(outer, k);
    // Walking the second arc backwards joins its end to the first arc's end, so the outline runs
    // round the band instead of crossing it.
    for (std::int32_t k = inner.last; k >= inner.first; --k)
        point(inner, k);
}

std::vector<doc::FreePath> scale_freeform_paths(std::span<const SourcePath> paths, Point64 origin, Point64 scale)
{
    std::vector<doc::FreePath> out;
    out.reserve(paths.size());
    // A path without points still gives an entry, so output and input indexes match.
    for (const SourcePath& path : paths) {
        doc::FreePath scaled;
        scaled.closed = path.closed;
        scaled.pts.reserve(path.pts.size());
        for (const Point64& p : path.pts)
            scaled.pts.push_back({static_cast<float>((p[0] - origin[0]) * scale[0]),
                                  static_cast<float>((p[1] - origin[1]) * scale[1])});
        out.push_back(std::move(scaled));
    }
    return out;
}

std::vector<std::array<float, 2>> scale_geometry_path_points(std::span<const Point64> points, std::size_t limit,
                                                             double path_w, double path_h, double shape_w,
                                                             double shape_h)
{
    // Each axis falls back on its own. With path_w 200 and shape_w 50 the factor is 0.25, so x =
    // 100 becomes 25; a path_w of 0 or NaN uses the EMU factor instead.
    const double fx = path_w > 0 ? shape_w / path_w : 1.0 / doc::kEmuPerPointF64;
    const double fy = path_h > 0 ? shape_h / path_h : 1.0 / doc::kEmuPerPointF64;
    std::vector<std::array<float, 2>> out;
    const std::size_t n = std::min(points.size(), limit);
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({static_cast<float>(points[i][0] * fx), static_cast<float>(points[i][1] * fy)});
    return out;
}

std::array<Point64, 4> vml_curve_segment_points(Point64 current, std::span<const Point64, 3> segment,
                                                std::string_view command)
{
    std::array<Point64, 4> out{current, segment[0], segment[1], segment[2]};
    // All three offsets are taken from the current point, not from one another: current (10, 20)
    // with offset (5, 0) gives (15, 20). The clamp bounds these sums; points of other commands
    // pass through unchanged.
    if (command == "v")
        for (std::size_t i = 1; i < 4; ++i)
            for (std::size_t axis = 0; axis < 2; ++axis)
                out[i][axis] = std::clamp(current[axis] + segment[i - 1][axis], -1e12, 1e12);
    return out;
}

std::vector<double> non_negative_values(std::span<const std::optional<double>> values)
{
    std::vector<double> out;
    out.reserve(values.size());
    // Missing, negative and NaN values become 0 instead of being skipped, so each value keeps its
    // index.
    for (const auto& v : values)
        out.push_back(v && *v > 0 ? *v : 0.0);
    return out;
}

std::vector<std::optional<double>> index_numbers(std::uint64_t first, std::uint64_t last)
{
    std::vector<std::optional<double>> out;
    // Both ends are included: 2 and 4 give 2, 3, 4. A first above last gives an empty list.
    for (std::uint64_t k = first; k <= last; ++k) {
        out.emplace_back(static_cast<double>(k));
        // Incrementing the largest value would wrap to 0 and the loop would never end, so it
        // leaves here.
        if (k == UINT64_MAX)
            break;
    }
    return out;
}

std::vector<Point64> pentagon_vertices(std::size_t first, std::size_t end, double rx, double ry)
{
    std::vector<Point64> out;
    for (std::size_t i = first; i < end; ++i) {
        // Vertices are 72 degrees apart, starting at -90. For i = 0 the cosine is 0 and the sine
        // -1, which gives (rx, 0).
        const double angle = (72.0 * static_cast<double>(i) - 90) * (std::numbers::pi / 180.0);
        out.push_back({rx + rx * std::cos(angle), ry + ry * std::sin(angle)});
    }
    return out;
}

}
