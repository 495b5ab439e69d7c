#pragma once

// Every chart is shown as a picture: the chart part is read into a ChartModel and drawn as
// GraphicItems (rectangles, paths and text boxes in points, origin at the frame's top-left corner,
// y growing downward). Bar, line, area and scatter charts get axes; pies and doughnuts slices; other
// kinds a placeholder that names them.

#include "doc/inline_object.h"
#include "docx/xml.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::docx {

// Bounds a hostile chart part meets before memory is spent on it.
inline constexpr std::size_t kMaxChartSeries = 256;
inline constexpr std::size_t kMaxChartSeriesPoints = 10'000;
inline constexpr std::size_t kMaxChartPoints = 100'000;
inline constexpr std::size_t kMaxChartCategories = 10'000;
inline constexpr std::size_t kMaxChartText = 200;

struct ChartAxis {
    std::optional<double> min;
    std::optional<double> max;
    std::optional<std::string> format_code;
    bool deleted = true;  // an axis that is absent counts as deleted
    bool gridlines = false;
    bool line = true;
    bool between = false;
};

struct ChartSeriesData {
    std::optional<std::string> name;
    std::vector<std::optional<double>> values;
    std::vector<std::optional<double>> x_values;
    std::vector<std::optional<doc::Rgb>> point_colors;
    std::vector<std::optional<double>> label_values;
    std::optional<std::string> value_format;
    std::optional<std::string> x_format;
    std::optional<doc::Rgb> color;
    float line_width = 2.25f;
    bool line = true;
    bool show_values = false;
};

enum class ChartModelKind : std::uint8_t { Bar, Line, Area, Pie, Doughnut, Scatter };
enum class ChartLegendPos : std::uint8_t { Right, Left, Top, Bottom };

struct ChartModel {
    ChartModelKind kind = ChartModelKind::Bar;
    ChartAxis category_axis;
    ChartAxis value_axis;
    std::vector<std::string> categories;
    std::vector<ChartSeriesData> series;
    std::array<doc::Rgb, 6> accents{};
    std::string value_format = "General";
    std::optional<std::string> title;
    double first_slice_angle = 0;
    std::size_t count = 0;
    std::optional<doc::Rgb> plot_border;
    double gap_width = 1.5;
    double overlap = 0;
    double doughnut_hole = 0.5;
    float font_size = 9;
    bool horizontal = false;
    bool vary_colors = false;
    bool date1904 = false;
    std::uint8_t stacking = 0;  // 0 standard or clustered, 1 stacked, 2 percent-stacked
    std::optional<ChartLegendPos> legend_position;
};

// Nothing when the root has no chart, plot area, supported kind element or series.
[[nodiscard]] std::optional<ChartModel> read_chart_model(const XmlNode& root, std::span<const doc::Rgb> theme);

// `theme` is the document's colour table; `width` and `height` are the frame in points. Empty for a
// frame that is not a positive finite size or a supported kind without series.
[[nodiscard]] std::vector<doc::GraphicItem> read_chart(const XmlNode& root, std::span<const doc::Rgb> theme,
                                                       float width, float height);
// The chart of a spec as the canvas shows it: the spec written as a chart part and read back.
[[nodiscard]] std::vector<doc::GraphicItem> chart_graphic_from_spec(const doc::ChartSpec& spec,
                                                                    std::span<const doc::Rgb> theme, float width,
                                                                    float height);

// The text of a value label, when the series shows them and has a value there.
[[nodiscard]] std::optional<std::string> point_label_text(const ChartSeriesData& series, std::size_t index);

struct ValueLabel {
    std::string text;
    float x = 0;
    float y = 0;
    bool inside = false;
};
void draw_value_labels(std::vector<doc::GraphicItem>& items, std::span<const ValueLabel> labels, bool beside,
                       float size);

// A text cut to fit `width` at `size`, a character being 0.55 × size wide: the allowed number of
// characters less one, then "…". A text that fits is unchanged.
[[nodiscard]] std::string fit_text(std::string_view text, float width, float size);

struct AxisScale {
    double min = 0;
    double max = 1;
    double step = 0.2;
};
[[nodiscard]] AxisScale nice_axis_scale(double data_min, double data_max, bool include_zero,
                                        std::optional<double> explicit_min, std::optional<double> explicit_max);
// minimum + k × step for each k of first..last whose value is not above maximum + 1e-9.
[[nodiscard]] std::vector<double> axis_tick_values(std::size_t first, std::size_t last, double minimum, double step,
                                                   double maximum);
// At least one and at most three lines of words, each within `max_width` where words allow.
[[nodiscard]] std::vector<std::string> wrap_label(std::string_view text, float max_width, float size);
// Appends the body of a bar, line, area or scatter chart inside the plot frame (x, y, w, h).
void draw_axis_chart(std::vector<doc::GraphicItem>& items, const ChartModel& model, std::array<float, 4> frame);

}
