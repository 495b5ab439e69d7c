#pragma once

// Small stateless collectors of the chart, SmartArt and freeform readers: point counts and series
// of chart data, texts of DrawingML paragraphs, the outlines of a few presets, and the scaling of
// path points into a shape's box. Each returns new values in input order and reports nothing.

#include "doc/inline_object.h"
#include "docx/xml.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::docx {

using Point64 = std::array<double, 2>;

// The largest "c:ptCount" value found below any of the elements, at least `start`; a count that is
// not an unsigned decimal counts as 0.
[[nodiscard]] std::uint64_t max_pt_count(std::span<const XmlNode* const> elements, std::uint64_t start);

struct SeriesNameValues {
    std::string name;
    std::vector<std::optional<double>> values;
};
// Each series' "c:tx"/"c:v" name and its "c:val" ("c:yVal" with `y_values`) literal points.
[[nodiscard]] std::vector<SeriesNameValues> read_series_name_values(std::span<const XmlNode* const> series,
                                                                    bool y_values);

// The first "a:t" text of each child named `name`, joined.
[[nodiscard]] std::string run_texts_of(std::span<const XmlChild> children, std::string_view name);
// Each point's first paragraph text with its level; nothing as a whole when a point lacks its
// text or its level.
[[nodiscard]] std::optional<std::vector<std::pair<std::string, std::uint8_t>>> smartart_point_texts(
    std::span<const XmlNode* const> points, std::span<const std::optional<std::uint8_t>> levels);
// The text children that are not white space only, joined untrimmed.
[[nodiscard]] std::string non_blank_text(std::span<const XmlChild> children);

struct ArcSpec {
    double start = 0;  // degrees
    double sweep = 0;
    double cx = 0, rx = 0, cy = 0, ry = 0;
    std::int32_t first = 0;
    std::int32_t last = 36;
};
// The first arc's points for steps first..last, then the second arc's from last down to first.
void block_arc_outline(const ArcSpec& outer, const ArcSpec& inner, std::vector<Point64>& out);

// Freeform paths from their own space: (x - origin) × scale, narrowed to 32-bit floats.
struct SourcePath {
    std::vector<Point64> pts;
    bool closed = false;
};
[[nodiscard]] std::vector<doc::FreePath> scale_freeform_paths(std::span<const SourcePath> paths, Point64 origin,
                                                              Point64 scale);
// At most `limit` points of one custom-geometry path scaled to the shape; a path size that is not
// above 0 is taken as EMU.
[[nodiscard]] std::vector<std::array<float, 2>> scale_geometry_path_points(std::span<const Point64> points,
                                                                           std::size_t limit, double path_w,
                                                                           double path_h, double shape_w,
                                                                           double shape_h);
// The current point, then the segment's three points, made absolute for the relative command "v".
[[nodiscard]] std::array<Point64, 4> vml_curve_segment_points(Point64 current, std::span<const Point64, 3> segment,
                                                              std::string_view command);

[[nodiscard]] std::vector<double> non_negative_values(std::span<const std::optional<double>> values);
[[nodiscard]] std::vector<std::optional<double>> index_numbers(std::uint64_t first, std::uint64_t last);
// Vertices first..end-1 of the regular pentagon in a box of 2·rx by 2·ry, the first at the top centre.
[[nodiscard]] std::vector<Point64> pentagon_vertices(std::size_t first, std::size_t end, double rx, double ry);

}
