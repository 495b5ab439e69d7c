/*
 * Turns a bar, line, area or scatter ChartModel into graphic items inside a given frame.
 * draw_axis_chart fixes the value scale first, then makes the ticks and their texts, and only then
 * lets place_plot size the plot, because the width of those texts decides how much room is left.
 * The resulting AxisPlot is shared by the drawing functions, which read positions from it; those
 * positions mean something only once place_plot has returned true. Items are appended in painting
 * order: gridlines, data, axis lines and border, then value labels and axis labels. The data
 * functions don't draw their value labels but collect them, so that no later bar or line is
 * appended after them.
 */
#include "docx/drawing/chart_picture.h"
#include "docx/drawing/chart_picture_internal.h"

#include "base/utf8.h"
#include "docx/drawing/chart_number_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::docx {

using namespace chart_picture_detail;

namespace {

using AxisLabels = std::vector<std::pair<double, std::string>>;

// The values the value axis must show: each point's, or each category's positive and negative
// sums when the series stack.
AxisScale value_axis_scale(const ChartModel& m)
{
    // Both stacked modes, 1 and 2, take the range from sums; mode 2 then has its limits replaced
    // below.
    const bool stacked = m.stacking != 0;
    double lo = INFINITY;
    double hi = -INFINITY;
    const auto take = [&](double v) {
        if (std::isnan(v))
            return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    if (stacked) {
        for (std::size_t k = 0; k < m.count; ++k) {
            // Positive and negative values pile up on opposite sides of zero, so their net sum
            // would understate the range: 3, -2 and 4 in one category give 7 and -2, not 5. As
            // both sums start at 0 and are both taken, a stacked range reaches zero even when
            // every value has the same sign.
            double pos = 0;
            double neg = 0;
            for (const ChartSeriesData& s : m.series)
                if (k < s.values.size() && s.values[k])
                    (*s.values[k] >= 0 ? pos : neg) += *s.values[k];
            take(pos);
            take(neg);
        }
    } else {
        for (const ChartSeriesData& s : m.series)
            for (const auto& v : s.values)
                if (v)
                    take(*v);
    }
    // With no value at all lo and hi are still infinite, and an infinite value would spoil the
    // scale as well; either way the scale is built from the range 0 to 0.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        lo = hi = 0;
    std::optional<double> emin = m.value_axis.min;
    std::optional<double> emax = m.value_axis.max;
    // Percent-stacked charts run from 0 to 1 whatever limits the axis itself carries. Nothing in
    // the drawing divides by a category's total, so the values have to arrive as fractions of 1.
    if (m.stacking == 2) {
        emin = 0;
        emax = 1;
    }
    // Lines and scatter points close together far from zero get an axis that starts near them.
    bool include_zero = true;
    // The spread is compared with the end farther from zero. Values from 95 to 100 give 5 / 100 =
    // 0.05, below 1/6, so zero may be left out; values from 50 to 100 give 0.5 and keep it. Bars
    // and areas keep zero in any case because their shapes are drawn from the value 0.
    if (m.kind == ChartModelKind::Line || m.kind == ChartModelKind::Scatter) {
        if (lo > 0 && (hi - lo) / hi < 1.0 / 6)
            include_zero = false;
        else if (hi < 0 && (hi - lo) / std::abs(lo) < 1.0 / 6)
            include_zero = false;
    }
    return nice_axis_scale(lo, hi, include_zero, emin, emax);
}

// Tick values from the scale's minimum up to its maximum, at most 21 of them. draw_axis_chart uses
// the same list for the gridlines and the value labels, which keeps the two aligned.
std::vector<double> scale_ticks(const AxisScale& s)
{
    // The small addition makes up for rounding in the division: 0.3 / 0.1 comes out just under 3,
    // and floor alone would lose the last tick.
    const double c = std::floor((s.max - s.min) / s.step + 1e-9);
    // A step of zero makes the quotient infinite or NaN, and converting that to an integer would
    // be undefined; it becomes 0 here, which asks for the first tick only. The upper limit keeps a
    // tiny explicit step from producing a flood of ticks.
    const auto n = static_cast<std::size_t>(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 20.0));
    return axis_tick_values(0, n, s.min, s.step, s.max);
}

// A scatter chart's horizontal axis: its scale over the x values and its labels, in the axis's
// number format or else the first series' own.
void scatter_x_axis(const ChartModel& m, AxisScale& x_scale, AxisLabels& x_labels)
{
    // The x range covers every series, since they all share one horizontal axis. Points without an
    // x value are passed over, and a range that stays infinite falls back to 0 to 0.
    double xlo = INFINITY;
    double xhi = -INFINITY;
    for (const ChartSeriesData& s : m.series)
        for (const auto& v : s.x_values)
            if (v && !std::isnan(*v)) {
                xlo = std::min(xlo, *v);
                xhi = std::max(xhi, *v);
            }
    if (!std::isfinite(xlo) || !std::isfinite(xhi))
        xlo = xhi = 0;
    // Zero isn't forced into this axis: scatter points are placed by position alone and have no
    // base line to reach.
    x_scale = nice_axis_scale(xlo, xhi, false, m.category_axis.min, m.category_axis.max);
    std::string code = "General";
    if (m.category_axis.format_code) {
        code = *m.category_axis.format_code;
    } else {
        // The first series that has an x format decides for the whole axis, even if later series
        // carry another; without one the code stays "General".
        for (const ChartSeriesData& s : m.series)
            if (s.x_format) {
                code = *s.x_format;
                break;
            }
    }
    x_labels = format_date_axis_values(scale_ticks(x_scale), code, m.date1904, x_scale.step);
}

// Where the plot goes inside the frame once the axis labels have their room, and how the points
// map into it.
struct AxisPlot {
    // Held by reference, so the model must outlive the plot.
    const ChartModel& m;
    AxisScale scale;    // of the value axis
    AxisScale x_scale;  // of a scatter chart's horizontal axis
    std::size_t count = 0;
    bool horizontal = false;  // bars along the horizontal axis
    bool stacked = false;
    float fs = 0;  // the labels' font size
    float lh = 0;  // their line height
    float L = 0;   // room for the labels left of the plot
    float W = 0;
    float H = 0;
    float left = 0;
    float top = 0;
    float bottom = 0;
    float right = 0;
    float slot = 0;  // the width of one category
    std::vector<std::vector<std::string>> cat_lines;  // each category's label, wrapped
    std::size_t interval = 1;  // every how many categories a label is shown

    // An estimate from the character count, not a measurement: four characters at size 9 count as
    // 4 × 9 × 0.55 = 19.8 points. It uses the same 0.55 factor as fit_text.
    float text_width(std::string_view s) const { return chars_of(s) * fs * 0.55f; }
    // The share of the scale that lies below v. Values outside the scale are clamped to its edge,
    // so a point beyond an explicit limit is drawn on the border of the plot and not outside it.
    // The scale's max must differ from its min.
    static double frac(const AxisScale& s, double v) { return std::clamp((v - s.min) / (s.max - s.min), 0.0, 1.0); }
    float value_pos(double v) const
    {
        // Because y grows downward, larger values are subtracted from the bottom edge in upright
        // charts. On a scale of 0 to 10 with H = 200 and bottom = 220, the value 2.5 lies at 220 -
        // 0.25 × 200 = 170.
        return horizontal ? static_cast<float>(left + frac(scale, v) * W) : static_cast<float>(bottom - frac(scale, v) * H);
    }
    float x_pos(double v) const { return static_cast<float>(left + frac(x_scale, v) * W); }
    float category_x(std::size_t k) const
    {
        if (m.value_axis.between)
            return count == 1 ? left + W / 2 : left + static_cast<float>(k) * W / static_cast<float>(count - 1);
        return left + (static_cast<float>(k) + 0.5f) * W / static_cast<float>(count);
    }
    Rgb series_color(const ChartSeriesData& s, std::size_t i) const { return s.color ? *s.color : accent(m, i); }
};

// The plot's place in `frame`; false when no room is left for it.
bool place_plot(AxisPlot& p, const AxisLabels& tick_labels, std::array<float, 4> frame)
{
    // The order matters here: the label column L gives W, W gives the slot, the slot decides how
    // category labels wrap, and the number of wrapped lines gives the bottom margin and so H.
    const ChartModel& m = p.m;
    const bool scatter = m.kind == ChartModelKind::Scatter;
    const bool value_shown = !m.value_axis.deleted;
    const bool category_shown = !m.category_axis.deleted;
    if (!p.horizontal) {
        if (value_shown) {
            float widest = 0;
            for (const auto& [v, text] : tick_labels)
                widest = std::max(widest, p.text_width(text));
            // The 4 points are the gap between the labels and the plot; draw_axis_labels makes its
            // text boxes L - 4 wide to leave it free.
            p.L = 4 + widest;
        }
    } else if (category_shown) {
        float widest = 0;
        for (const std::string& c : m.categories)
            widest = std::max(widest, p.text_width(c));
        // Category names beside horizontal bars get at most 40 % of the frame's width, so that
        // long names can't push the bars out; whatever is wider gets wrapped below.
        p.L = 4 + std::min(widest, 0.4f * frame[2]);
    }
    p.W = frame[2] - p.L;
    // Both lower limits keep the slot positive and finite even when the labels have used up the
    // width, because wrapping and the interval below work with it before the check on W rejects
    // such a plot.
    p.slot = std::max(p.W, 1.0f) / static_cast<float>(std::max<std::size_t>(p.count, 1));
    std::size_t M = 1;
    float wmax = 0;
    if (!scatter && category_shown) {
        for (const std::string& c : m.categories) {
            // One entry is added for each category in order, so the index into cat_lines is the
            // category's own index. The list stays empty for scatter charts and for a deleted
            // category axis.
            p.cat_lines.push_back(wrap_label(c, p.horizontal ? p.L - 4 : p.slot, p.fs));
            M = std::max(M, p.cat_lines.back().size());
            for (const std::string& line : p.cat_lines.back())
                wmax = std::max(wmax, p.text_width(line));
        }
    }
    float bottom_margin = 0;
    float top_margin = 0;
    if (!p.horizontal) {
        if (category_shown)
            bottom_margin = scatter ? p.lh + 4 : static_cast<float>(M) * p.lh + 4;
        // The topmost value label is centred on the plot's upper edge, so half a line of it sticks
        // out above.
        if (value_shown)
            top_margin = p.lh / 2;
    } else if (value_shown) {
        bottom_margin = p.lh + 4;
    }
    // If the widest wrapped line is 70 points and a slot is 30, the quotient 2.33 rounds up to 3
    // and every third category is labelled, so neighbouring labels don't run into each other. Only
    // upright charts use this; horizontal bars label every category.
    p.interval = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(wmax / p.slot)));
    p.H = frame[3] - top_margin - bottom_margin;
    // Edges are set only after this check, so on false the caller must not use the positions.
    if (p.W < 1 || p.H < 1)
        return false;
    p.left = frame[0] + p.L;
    p.top = frame[1] + top_margin;
    p.bottom = p.top + p.H;
    p.right = p.left + p.W;
    return true;
}

// Bars and areas skip a series without values. It still keeps its index, so the accent colours of
// the other series, and their places within a cluster, don't shift.
bool has_any_value(const ChartSeriesData& s)
{
    return std::any_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); });
}

// Columns or bars, clustered side by side or stacked, with their value labels.
void draw_bars(std::vector<GraphicItem>& items, std::vector<ValueLabel>& labels, const AxisPlot& p)
{
    const ChartModel& m = p.m;
    const std::size_t count = p.count;
    const bool horizontal = p.horizontal;
    const bool stacked = p.stacked;
    const std::size_t n = stacked ? 1 : std::max<std::size_t>(m.series.size(), 1);
    const double o = stacked ? 0 : m.overlap;
    // e is the width of a cluster counted in bars, b the width of one bar and cluster the margin
    // on each side. Two series without overlap and a gap width of 1 in a slot of 60 give e = 2, b
    // = 60 / 3 = 20 and a margin of (60 - 40) / 2 = 10, so the bars start at 10 and 30. Stacked
    // series share a single bar, which is why n is 1 and overlap is ignored.
    const double e = static_cast<double>(n) - static_cast<double>(n - 1) * o;
    const double slot2 = (horizontal ? p.H : p.W) / static_cast<double>(count);
    const double b = slot2 / (e + m.gap_width);
    const double cluster = (slot2 - e * b) / 2;
    // Running ends of the stack in each category, kept apart by sign so that negative values grow
    // away from zero and don't cover the positive ones.
    std::vector<double> pos_sum(count, 0);
    std::vector<double> neg_sum(count, 0);
    for (std::size_t i = 0; i < m.series.size(); ++i) {
        const ChartSeriesData& s = m.series[i];
        if (!has_any_value(s))
            continue;
        std::size_t cs = stacked ? 0 : i;
        // Horizontal categories count upward from the bottom while y grows downward; reversing the
        // series puts the first one lowest in its cluster, in the same direction as the
        // categories.
        if (horizontal)
            cs = cs >= n ? 0 : n - 1 - cs;
        for (std::size_t k = 0; k < count && k < s.values.size(); ++k) {
            if (!s.values[k])
                continue;
            const double v = *s.values[k];
            double from = 0;
            double to = v;
            if (stacked) {
                double& sum = v >= 0 ? pos_sum[k] : neg_sum[k];
                from = sum;
                to = sum + v;
                sum = to;
            }
            const double slot_start =
                horizontal ? p.bottom - static_cast<double>(k + 1) * slot2 : p.left + static_cast<double>(k) * slot2;
            const double across = slot_start + cluster + static_cast<double>(cs) * b * (1 - o);
            const float p0 = p.value_pos(from);
            const float p1 = p.value_pos(to);
            // A colour set for the single point wins, then the accent colour of the category when
            // colours vary, then the colour of the series.
            Rgb color = p.series_color(s, i);
            if (k < s.point_colors.size() && s.point_colors[k])
                color = *s.point_colors[k];
            else if (m.vary_colors)
                color = accent(m, k);
            const auto a0 = static_cast<float>(across);
            const auto bw = static_cast<float>(b);
            if (horizontal)
                items.push_back(rect_path(std::min(p0, p1), a0, std::abs(p1 - p0), bw, color, std::nullopt, 0));
            else
                items.push_back(rect_path(a0, std::min(p0, p1), bw, std::abs(p1 - p0), color, std::nullopt, 0));
            if (auto text = point_label_text(s, k)) {
                const float mid_across = static_cast<float>(across + b / 2);
                // A stacked value is labelled in the middle of its own segment. Otherwise the
                // label goes to the end away from zero: for an upright bar the smaller y if the
                // value is positive, the larger y if it is negative.
                float along = stacked ? (p0 + p1) / 2 : p1;
                if (!stacked)
                    along = horizontal ? (v >= 0 ? std::max(p0, p1) : std::min(p0, p1))
                                       : (v >= 0 ? std::min(p0, p1) : std::max(p0, p1));
                if (horizontal)
                    labels.push_back({std::move(*text), along, mid_across, stacked});
                else
                    labels.push_back({std::move(*text), mid_across, along, stacked});
            }
        }
    }
}

// One line a series through its categories; a missing value breaks the line.
void draw_lines(std::vector<GraphicItem>& items, std::vector<ValueLabel>& labels, const AxisPlot& p)
{
    const ChartModel& m = p.m;
    // Running total of each category over the series drawn so far. A missing value adds nothing,
    // so the series above continue from the total below it.
    std::vector<double> sums(p.count, 0);
    for (std::size_t i = 0; i < m.series.size(); ++i) {
        const ChartSeriesData& s = m.series[i];
        std::vector<PathSeg> segs;
        bool gap = true;
        for (std::size_t k = 0; k < p.count; ++k) {
            if (k >= s.values.size() || !s.values[k]) {
                gap = true;
                continue;
            }
            double v = *s.values[k];
            if (p.stacked) {
                sums[k] += v;
                v = sums[k];
            }
            const float x = p.category_x(k);
            const float y = p.value_pos(v);
            // After a gap a new subpath starts, so one path holds all the pieces of a series and
            // no stroke bridges the missing point.
            if (gap)
                segs.emplace_back(PathSeg::Move{x, y});
            else
                segs.emplace_back(PathSeg::Line{x, y});
            gap = false;
            if (auto text = point_label_text(s, k))
                labels.push_back({std::move(*text), x, y, false});
        }
        if (!segs.empty())
            items.emplace_back(GraphicItem::Path{std::move(segs), std::nullopt, p.series_color(s, i), s.line_width});
    }
}

// One filled area a series, down to the axis or to the series below it when they stack.
void draw_areas(std::vector<GraphicItem>& items, std::vector<ValueLabel>& labels, const AxisPlot& p)
{
    const ChartModel& m = p.m;
    const std::size_t count = p.count;
    const bool stacked = p.stacked;
    std::vector<double> base(count, 0);
    for (std::size_t i = 0; i < m.series.size(); ++i) {
        const ChartSeriesData& s = m.series[i];
        if (!has_any_value(s))
            continue;
        std::vector<double> tops(count);
        // Unlike a line, an area has no gaps: a missing value counts as 0, or lies on the series
        // below when stacked.
        for (std::size_t k = 0; k < count; ++k)
            tops[k] = (k < s.values.size() && s.values[k] ? *s.values[k] : 0.0) + (stacked ? base[k] : 0.0);
        std::vector<PathSeg> segs;
        for (std::size_t k = 0; k < count; ++k) {
            const float x = p.category_x(k);
            if (k == 0)
                segs.emplace_back(PathSeg::Move{x, p.value_pos(tops[k])});
            else
                segs.emplace_back(PathSeg::Line{x, p.value_pos(tops[k])});
        }
        // The outline runs left to right along the tops and returns right to left along the base,
        // which closes it without crossing itself. The loop tests k before decrementing it, since
        // an unsigned index can't go below zero.
        for (std::size_t k = count; k-- > 0;)
            segs.emplace_back(PathSeg::Line{p.category_x(k), p.value_pos(stacked ? base[k] : 0.0)});
        segs.emplace_back(PathSeg::Close{});
        items.emplace_back(GraphicItem::Path{std::move(segs), p.series_color(s, i), std::nullopt, 0});
        // Labels sit halfway between an area's top and its base. A category whose missing value
        // was filled with 0 gets none, because point_label_text needs a real value.
        for (std::size_t k = 0; k < count; ++k)
            if (auto text = point_label_text(s, k))
                labels.push_back({std::move(*text), p.category_x(k),
                                  p.value_pos((tops[k] + (stacked ? base[k] : 0.0)) / 2), true});
        // These tops become the base of the next series. The move must come after the labels,
        // which still read both lists.
        if (stacked)
            base = std::move(tops);
    }
}

// Scatter points as dots, or joined by a line for a series drawn with one.
void draw_scatter(std::vector<GraphicItem>& items, std::vector<ValueLabel>& labels, const AxisPlot& p)
{
    const ChartModel& m = p.m;
    for (std::size_t i = 0; i < m.series.size(); ++i) {
        const ChartSeriesData& s = m.series[i];
        const Rgb color = p.series_color(s, i);
        std::vector<PathSeg> segs;
        bool gap = true;
        // A point needs both coordinates, so surplus entries in the longer list are ignored.
        const std::size_t n = std::min(s.values.size(), s.x_values.size());
        for (std::size_t k = 0; k < n; ++k) {
            if (!s.values[k] || !s.x_values[k]) {
                gap = true;
                continue;
            }
            const float x = p.x_pos(*s.x_values[k]);
            const float y = p.value_pos(*s.values[k]);
            if (auto text = point_label_text(s, k))
                labels.push_back({std::move(*text), x, y - 3, false});
            if (s.line) {
                if (gap)
                    segs.emplace_back(PathSeg::Move{x, y});
                else
                    segs.emplace_back(PathSeg::Line{x, y});
                gap = false;
            } else {
                // The dot is 6 points across, so subtracting 3 centres it on the point.
                items.emplace_back(
                    GraphicItem::Shape{{x - 3, y - 3, 6, 6}, doc::ShapeKind::Ellipse, color, std::nullopt, 0});
            }
        }
        if (!segs.empty())
            items.emplace_back(GraphicItem::Path{std::move(segs), std::nullopt, color, s.line_width});
    }
}

// The labels of the value axis' ticks and of the categories (or a scatter chart's x values).
void draw_axis_labels(std::vector<GraphicItem>& items, const AxisPlot& p, const AxisLabels& tick_labels,
                      const AxisLabels& x_labels, float frame_left)
{
    const ChartModel& m = p.m;
    const float fs = p.fs;
    const float lh = p.lh;
    if (!m.value_axis.deleted) {
        for (const auto& [v, text] : tick_labels) {
            const float at = p.value_pos(v);
            if (p.horizontal) {
                const float w = p.text_width(text) + 4;
                items.emplace_back(
                    text_item({at - w / 2, p.bottom + 2, w, lh}, text, fs, kTextColor, false, doc::ItemAlign::Center));
            } else {
                // The box ends 4 points left of the plot, and right alignment lines the numbers up
                // along it.
                items.emplace_back(
                    text_item({frame_left, at - lh / 2, p.L - 4, lh}, text, fs, kTextColor, false, doc::ItemAlign::Right));
            }
        }
    }
    if (m.category_axis.deleted)
        return;
    if (m.kind == ChartModelKind::Scatter) {
        for (const auto& [v, text] : x_labels) {
            const float w = p.text_width(text) + 4;
            items.emplace_back(
                text_item({p.x_pos(v) - w / 2, p.bottom + 2, w, lh}, text, fs, kTextColor, false, doc::ItemAlign::Center));
        }
    } else if (p.horizontal) {
        const float slot2 = p.H / static_cast<float>(p.count);
        for (std::size_t k = 0; k < p.cat_lines.size(); ++k) {
            const auto& lines = p.cat_lines[k];
            const float block = static_cast<float>(lines.size()) * lh;
            // The wrapped lines are centred as a block on the middle of the category's slot,
            // counted from the bottom just as draw_bars counts its bars; the two must stay in
            // step.
            const float block_top = p.bottom - static_cast<float>(k + 1) * slot2 + slot2 / 2 - block / 2;
            for (std::size_t i = 0; i < lines.size(); ++i)
                items.emplace_back(text_item({frame_left, block_top + static_cast<float>(i) * lh, p.L - 4, lh}, lines[i],
                                             fs, kTextColor, false, doc::ItemAlign::Right));
        }
    } else {
        for (std::size_t k = 0; k < p.cat_lines.size(); k += p.interval) {
            const float centre = p.category_x(k);
            for (std::size_t i = 0; i < p.cat_lines[k].size(); ++i)
                items.emplace_back(text_item({centre - p.slot / 2, p.bottom + 2 + static_cast<float>(i) * lh, p.slot, lh},
                                             p.cat_lines[k][i], fs, kTextColor, false, doc::ItemAlign::Center));
        }
    }
}

}

// Appends nothing when the model has no categories or points, or when the labels leave less than
// one point of width or height for the plot.
void draw_axis_chart(std::vector<GraphicItem>& items, const ChartModel& m, std::array<float, 4> frame)
{
    if (m.count == 0)
        return;
    const bool scatter = m.kind == ChartModelKind::Scatter;
    AxisPlot p{m, value_axis_scale(m)};
    p.count = m.count;
    // The flag swaps the axes everywhere in AxisPlot, so it is honoured for bars only; the other
    // kinds place their points on an upright value axis.
    p.horizontal = m.kind == ChartModelKind::Bar && m.horizontal;
    p.stacked = m.stacking != 0;
    p.fs = m.font_size;
    p.lh = 1.3f * p.fs;
    const std::vector<double> ticks = scale_ticks(p.scale);
    const AxisLabels tick_labels = format_axis_values(ticks, m.value_format, p.scale.step);
    AxisLabels x_labels;
    if (scatter)
        scatter_x_axis(m, p.x_scale, x_labels);
    if (!place_plot(p, tick_labels, frame))
        return;

    if (m.value_axis.gridlines)
        for (double t : ticks) {
            const float at = p.value_pos(t);
            items.push_back(p.horizontal ? line_path(at, p.top, at, p.bottom, kGridColor)
                                         : line_path(p.left, at, p.right, at, kGridColor));
        }

    std::vector<ValueLabel> labels;
    if (m.kind == ChartModelKind::Bar)
        draw_bars(items, labels, p);
    else if (m.kind == ChartModelKind::Line)
        draw_lines(items, labels, p);
    else if (m.kind == ChartModelKind::Area)
        draw_areas(items, labels, p);
    else
        draw_scatter(items, labels, p);

    // Axis lines follow the data so that bars and areas touching the edge don't cover them. For
    // horizontal bars the category axis is the left edge and the value axis the bottom one.
    if (!m.category_axis.deleted && m.category_axis.line)
        items.push_back(p.horizontal ? line_path(p.left, p.top, p.left, p.bottom, kAxisColor)
                                     : line_path(p.left, p.bottom, p.right, p.bottom, kAxisColor));
    if (m.plot_border)
        items.push_back(rect_path(p.left, p.top, p.W, p.H, std::nullopt, *m.plot_border, 0.75f));
    if (!m.value_axis.deleted && m.value_axis.line)
        items.push_back(p.horizontal ? line_path(p.left, p.bottom, p.right, p.bottom, kAxisColor)
                                     : line_path(p.left, p.top, p.left, p.bottom, kAxisColor));
    draw_value_labels(items, labels, p.horizontal, p.fs);
    // The frame's left edge is passed separately because p.left already includes the room for the
    // labels.
    draw_axis_labels(items, p, tick_labels, x_labels, frame[0]);
}

}
