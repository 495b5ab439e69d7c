#include "docx/drawing/chart_picture.h"
#include "docx/drawing/chart_picture_internal.h"

#include "base/utf8.h"
#include "docx/drawing/chart_number_format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::docx {

using namespace chart_picture_detail;

void draw_axis_chart(std::vector<GraphicItem>& items, const ChartModel& m, std::array<float, 4> frame)
{
    if (m.count == 0)
        return;
    const std::size_t count = m.count;
    const bool scatter = m.kind == ChartModelKind::Scatter;
    const bool horizontal = m.kind == ChartModelKind::Bar && m.horizontal;
    const bool stacked = m.stacking != 0;
    const float fs = m.font_size;
    const float lh = 1.3f * fs;
    const auto text_width = [&](std::string_view s) { return chars_of(s) * fs * 0.55f; };

    double lo = INFINITY;
    double hi = -INFINITY;
    const auto take = [&](double v) {
        if (std::isnan(v))
            return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    if (stacked) {
        for (std::size_t k = 0; k < count; ++k) {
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
    if (!std::isfinite(lo) || !std::isfinite(hi))
        lo = hi = 0;
    std::optional<double> emin = m.value_axis.min;
    std::optional<double> emax = m.value_axis.max;
    if (m.stacking == 2) {
        emin = 0;
        emax = 1;
    }
    bool include_zero = true;
    if (m.kind == ChartModelKind::Line || scatter) {
        if (lo > 0 && (hi - lo) / hi < 1.0 / 6)
            include_zero = false;
        else if (hi < 0 && (hi - lo) / std::abs(lo) < 1.0 / 6)
            include_zero = false;
    }
    const AxisScale scale = nice_axis_scale(lo, hi, include_zero, emin, emax);
    const auto ticks_of = [](const AxisScale& s) {
        const double c = std::floor((s.max - s.min) / s.step + 1e-9);
        const auto n = static_cast<std::size_t>(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 20.0));
        return axis_tick_values(0, n, s.min, s.step, s.max);
    };
    const std::vector<double> ticks = ticks_of(scale);
    const auto tick_labels = format_axis_values(ticks, m.value_format, scale.step);

    AxisScale x_scale;
    std::vector<std::pair<double, std::string>> x_labels;
    if (scatter) {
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
        x_scale = nice_axis_scale(xlo, xhi, false, m.category_axis.min, m.category_axis.max);
        std::string code = "General";
        if (m.category_axis.format_code) {
            code = *m.category_axis.format_code;
        } else {
            for (const ChartSeriesData& s : m.series)
                if (s.x_format) {
                    code = *s.x_format;
                    break;
                }
        }
        x_labels = format_date_axis_values(ticks_of(x_scale), code, m.date1904, x_scale.step);
    }

    const bool value_shown = !m.value_axis.deleted;
    const bool category_shown = !m.category_axis.deleted;
    float L = 0;
    if (!horizontal) {
        if (value_shown) {
            float widest = 0;
            for (const auto& [v, text] : tick_labels)
                widest = std::max(widest, text_width(text));
            L = 4 + widest;
        }
    } else if (category_shown) {
        float widest = 0;
        for (const std::string& c : m.categories)
            widest = std::max(widest, text_width(c));
        L = 4 + std::min(widest, 0.4f * frame[2]);
    }
    const float W = frame[2] - L;
    const float slot = std::max(W, 1.0f) / static_cast<float>(std::max<std::size_t>(count, 1));
    std::vector<std::vector<std::string>> cat_lines;
    std::size_t M = 1;
    float wmax = 0;
    if (!scatter && category_shown) {
        for (const std::string& c : m.categories) {
            cat_lines.push_back(wrap_label(c, horizontal ? L - 4 : slot, fs));
            M = std::max(M, cat_lines.back().size());
            for (const std::string& line : cat_lines.back())
                wmax = std::max(wmax, text_width(line));
        }
    }
    float bottom_margin = 0;
    float top_margin = 0;
    if (!horizontal) {
        if (category_shown)
            bottom_margin = scatter ? lh + 4 : static_cast<float>(M) * lh + 4;
        if (value_shown)
            top_margin = lh / 2;
    } else if (value_shown) {
        bottom_margin = lh + 4;
    }
    const std::size_t interval = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(wmax / slot)));
    const float H = frame[3] - top_margin - bottom_margin;
    if (W < 1 || H < 1)
        return;
    const float left = frame[0] + L;
    const float top = frame[1] + top_margin;
    const float bottom = top + H;
    const float right = left + W;

    const auto frac = [](const AxisScale& s, double v) { return std::clamp((v - s.min) / (s.max - s.min), 0.0, 1.0); };
    const auto value_pos = [&](double v) {
        return horizontal ? static_cast<float>(left + frac(scale, v) * W) : static_cast<float>(bottom - frac(scale, v) * H);
    };
    const auto x_pos = [&](double v) { return static_cast<float>(left + frac(x_scale, v) * W); };
    const auto category_x = [&](std::size_t k) {
        if (m.value_axis.between)
            return count == 1 ? left + W / 2 : left + static_cast<float>(k) * W / static_cast<float>(count - 1);
        return left + (static_cast<float>(k) + 0.5f) * W / static_cast<float>(count);
    };

    if (m.value_axis.gridlines)
        for (double t : ticks) {
            const float p = value_pos(t);
            items.push_back(horizontal ? line_path(p, top, p, bottom, kGridColor) : line_path(left, p, right, p, kGridColor));
        }

    std::vector<ValueLabel> labels;
    const auto series_color = [&](const ChartSeriesData& s, std::size_t i) { return s.color ? *s.color : accent(m, i); };
    const auto any_value = [](const ChartSeriesData& s) {
        return std::any_of(s.values.begin(), s.values.end(), [](const auto& v) { return v.has_value(); });
    };
    if (m.kind == ChartModelKind::Bar) {
        const std::size_t n = stacked ? 1 : std::max<std::size_t>(m.series.size(), 1);
        const double o = stacked ? 0 : m.overlap;
        const double e = static_cast<double>(n) - static_cast<double>(n - 1) * o;
        const double slot2 = (horizontal ? H : W) / static_cast<double>(count);
        const double b = slot2 / (e + m.gap_width);
        const double cluster = (slot2 - e * b) / 2;
        std::vector<double> pos_sum(count, 0);
        std::vector<double> neg_sum(count, 0);
        for (std::size_t i = 0; i < m.series.size(); ++i) {
            const ChartSeriesData& s = m.series[i];
            if (!any_value(s))
                continue;
            std::size_t cs = stacked ? 0 : i;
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
                const double slot_start = horizontal ? bottom - static_cast<double>(k + 1) * slot2
                                                     : left + static_cast<double>(k) * slot2;
                const double across = slot_start + cluster + static_cast<double>(cs) * b * (1 - o);
                const float p0 = value_pos(from);
                const float p1 = value_pos(to);
                Rgb color = series_color(s, i);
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
    } else if (m.kind == ChartModelKind::Line) {
        std::vector<double> sums(count, 0);
        for (std::size_t i = 0; i < m.series.size(); ++i) {
            const ChartSeriesData& s = m.series[i];
            std::vector<PathSeg> segs;
            bool gap = true;
            for (std::size_t k = 0; k < count; ++k) {
                if (k >= s.values.size() || !s.values[k]) {
                    gap = true;
                    continue;
                }
                double v = *s.values[k];
                if (stacked) {
                    sums[k] += v;
                    v = sums[k];
                }
                const float x = category_x(k);
                const float y = value_pos(v);
                if (gap)
                    segs.emplace_back(PathSeg::Move{x, y});
                else
                    segs.emplace_back(PathSeg::Line{x, y});
                gap = false;
                if (auto text = point_label_text(s, k))
                    labels.push_back({std::move(*text), x, y, false});
            }
            if (!segs.empty())
                items.emplace_back(GraphicItem::Path{std::move(segs), std::nullopt, series_color(s, i), s.line_width});
        }
    } else if (m.kind == ChartModelKind::Area) {
        std::vector<double> base(count, 0);
        for (std::size_t i = 0; i < m.series.size(); ++i) {
            const ChartSeriesData& s = m.series[i];
            if (!any_value(s))
                continue;
            std::vector<double> tops(count);
            for (std::size_t k = 0; k < count; ++k)
                tops[k] = (k < s.values.size() && s.values[k] ? *s.values[k] : 0.0) + (stacked ? base[k] : 0.0);
            std::vector<PathSeg> segs;
            for (std::size_t k = 0; k < count; ++k) {
                const float x = category_x(k);
                if (k == 0)
                    segs.emplace_back(PathSeg::Move{x, value_pos(tops[k])});
                else
                    segs.emplace_back(PathSeg::Line{x, value_pos(tops[k])});
            }
            for (std::size_t k = count; k-- > 0;)
                segs.emplace_back(PathSeg::Line{category_x(k), value_pos(stacked ? base[k] : 0.0)});
            segs.emplace_back(PathSeg::Close{});
            items.emplace_back(GraphicItem::Path{std::move(segs), series_color(s, i), std::nullopt, 0});
            for (std::size_t k = 0; k < count; ++k)
                if (auto text = point_label_text(s, k))
                    labels.push_back({std::move(*text), category_x(k),
                                      value_pos((tops[k] + (stacked ? base[k] : 0.0)) / 2), true});
            if (stacked)
                base = std::move(tops);
        }
    } else {
        for (std::size_t i = 0; i < m.series.size(); ++i) {
            const ChartSeriesData& s = m.series[i];
            const Rgb color = series_color(s, i);
            std::vector<PathSeg> segs;
            bool gap = true;
            const std::size_t n = std::min(s.values.size(), s.x_values.size());
            for (std::size_t k = 0; k < n; ++k) {
                if (!s.values[k] || !s.x_values[k]) {
                    gap = true;
                    continue;
                }
                const float x = x_pos(*s.x_values[k]);
                const float y = value_pos(*s.values[k]);
                if (auto text = point_label_text(s, k))
                    labels.push_back({std::move(*text), x, y - 3, false});
                if (s.line) {
                    if (gap)
                        segs.emplace_back(PathSeg::Move{x, y});
                    else
                        segs.emplace_back(PathSeg::Line{x, y});
                    gap = false;
                } else {
                    items.emplace_back(GraphicItem::Shape{{x - 3, y - 3, 6, 6}, doc::ShapeKind::Ellipse, color,
                                                          std::nullopt, 0});
                }
            }
            if (!segs.empty())
                items.emplace_back(GraphicItem::Path{std::move(segs), std::nullopt, color, s.line_width});
        }
    }

    if (category_shown && m.category_axis.line)
        items.push_back(horizontal ? line_path(left, top, left, bottom, kAxisColor)
                                   : line_path(left, bottom, right, bottom, kAxisColor));
    if (m.plot_border)
        items.push_back(rect_path(left, top, W, H, std::nullopt, *m.plot_border, 0.75f));
    if (value_shown && m.value_axis.line)
        items.push_back(horizontal ? line_path(left, bottom, right, bottom, kAxisColor)
                                   : line_path(left, top, left, bottom, kAxisColor));
    draw_value_labels(items, labels, horizontal, fs);

    if (value_shown) {
        for (const auto& [v, text] : tick_labels) {
            const float p = value_pos(v);
            if (horizontal) {
                const float w = text_width(text) + 4;
                items.emplace_back(text_item({p - w / 2, bottom + 2, w, lh}, text, fs, kTextColor, false,
                                             doc::ItemAlign::Center));
            } else {
                items.emplace_back(text_item({frame[0], p - lh / 2, L - 4, lh}, text, fs, kTextColor, false,
                                             doc::ItemAlign::Right));
            }
        }
    }
    if (category_shown) {
        if (scatter) {
            for (const auto& [v, text] : x_labels) {
                const float w = text_width(text) + 4;
                items.emplace_back(text_item({x_pos(v) - w / 2, bottom + 2, w, lh}, text, fs, kTextColor, false,
                                             doc::ItemAlign::Center));
            }
        } else if (horizontal) {
            const float slot2 = H / static_cast<float>(count);
            for (std::size_t k = 0; k < cat_lines.size(); ++k) {
                const auto& lines = cat_lines[k];
                const float block = static_cast<float>(lines.size()) * lh;
                const float block_top = bottom - static_cast<float>(k + 1) * slot2 + slot2 / 2 - block / 2;
                for (std::size_t i = 0; i < lines.size(); ++i)
                    items.emplace_back(text_item({frame[0], block_top + static_cast<float>(i) * lh, L - 4, lh}, lines[i],
                                                 fs, kTextColor, false, doc::ItemAlign::Right));
            }
        } else {
            for (std::size_t k = 0; k < cat_lines.size(); k += interval) {
                const float centre = category_x(k);
                for (std::size_t i = 0; i < cat_lines[k].size(); ++i)
                    items.emplace_back(text_item({centre - slot / 2, bottom + 2 + static_cast<float>(i) * lh, slot, lh},
                                                 cat_lines[k][i], fs, kTextColor, false, doc::ItemAlign::Center));
            }
        }
    }
}

}
