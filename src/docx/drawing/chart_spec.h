#pragma once

// Charts made in this program: the editable ChartSpec written as a DrawingML chart part with its
// data as literals, and a chart part read back into a spec only when writing that spec again gives
// the same element tree. Every other chart stays foreign: shown from its part, never edited.

#include "doc/inline_object.h"
#include "docx/xml.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

inline constexpr std::string_view kChartGraphicUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr std::string_view kRelChart = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr std::string_view kChartContentType = "application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

// What the round-trip reader accepts before it spends the regeneration on a part.
inline constexpr std::size_t kMaxSpecSeries = 255;
inline constexpr std::size_t kMaxSpecPoints = 4000;
inline constexpr std::size_t kMaxSpecValues = 100'000;

[[nodiscard]] std::string write_chart_xml(const doc::ChartSpec& spec);
// Nothing when the part is not exactly what write_chart_xml writes for the spec it describes.
[[nodiscard]] std::optional<doc::ChartSpec> read_chart_spec(const XmlNode& root);

// Element trees equal in names, attributes (in any order) and the text that is not white space, so
// a re-indented part or one with other namespace prefixes still compares equal. Deeper than 256
// levels is never equal.
[[nodiscard]] bool xml_equal(const XmlNode& a, const XmlNode& b, std::size_t depth = 0);

// The literal points of a "c:cat", "c:val", "c:xVal" or "c:yVal": one text per declared point
// (at most 4001), empty where no point is given.
[[nodiscard]] std::vector<std::string> read_literal_points(const XmlNode& element);
[[nodiscard]] std::vector<doc::ChartSeries> read_chart_series(std::span<const XmlNode* const> series, bool scatter);

// An unsigned decimal with an optional "+": anything else, overflow included, is 0.
[[nodiscard]] std::uint64_t read_point_count(std::string_view text);

// Each text trimmed and read as a finite decimal number; other texts give none.
[[nodiscard]] std::vector<std::optional<double>> parse_number_texts(std::span<const std::string> texts);
[[nodiscard]] std::optional<double> parse_number_text(std::string_view text);

// The shortest text that reads back as the same double, never in exponent form; "0" for both zeros.
[[nodiscard]] std::string chart_number_text(double value);

// Building blocks of the writer.
void write_cat_axis(std::string& out, std::string_view position);
void write_val_axis(std::string& out, std::string_view id, std::string_view crossing, std::string_view position,
                    bool gridlines, std::string_view between);
void write_str_lit(std::string& out, std::span<const std::string> texts);
void write_num_lit(std::string& out, std::span<const std::optional<double>> values);

}
