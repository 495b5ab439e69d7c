/*
 * Turns a chart's XML tree into a flat list of shapes, paths and text items, measured in points
 * with y growing down the page. Reading and drawing are separate steps: read_chart_model fills a
 * ChartModel from the XML, then read_chart draws background, title, legend and plot from it. The
 * drawing steps share one Box that holds the space still free, and title and legend shrink it
 * before the plot takes the rest, so their order matters. Pies and doughnuts are drawn here, and
 * the other supported kinds go to draw_axis_chart. A chart of an unsupported kind becomes a
 * bordered placeholder that names the kind.
 */
#include "docx/drawing/chart_picture.h"
#include "docx/drawing/chart_picture_internal.h"

#include "base/utf8.h"
#include "doc/props/bounds.h"
#include "docx/drawing/chart_collectors.h"
#include "docx/drawing/chart_number_format.h"
#include "docx/drawing/chart_spec.h"
#include "docx/drawing/drawing_color.h"
#include "docx/read/read_values.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::docx {

namespace {

using namespace chart_picture_detail;

constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
constexpr Rgb kPlaceholderBorder{0xBF, 0xBF, 0xBF};

std::string cut(std::string_view text) { return std::string(base::utf8::take_chars(text, kMaxChartText)); }

// An element without "val" reads as false here. The settings whose missing "val" means true
// (c:showVal, c:date1904, c:varyColors) test the attribute themselves, so they can't be switched
// to this helper without changing their result.
bool val_true(const XmlNode& el)
{
    const auto v = el.attr("val");
    return v && (*v == "true" || *v == "1");
}

// Takes a pointer so that the result of child() can be passed straight in. A missing element, a
// missing attribute and a text that attr_int rejects all give no value.
std::optional<std::int64_t> val_int(const XmlNode* el)
{
    if (!el)
        return std::nullopt;
    const auto v = el->attr("val");
    return v ? attr_int(*v) : std::nullopt;
}

// The colour of the first fill element of an "c:spPr" or an "a:ln".
std::optional<Rgb> first_fill_color(const XmlNode* holder, std::span<const Rgb> theme)
{
    return holder ? first_fill_of(*holder, theme) : std::nullopt;
}

// A null holder counts as "not hidden", so a series or axis without an "a:ln" keeps its line.
bool holds_no_fill(const XmlNode* holder) { return holder && holder->child("a:noFill"); }

// What a series takes from one cache: its numbers, with unset entries for gaps, and the number
// format stored beside them.
struct NumericSource {
    std::vector<std::optional<double>> values;
    std::optional<std::string> format;
};

// The points of a cache or literal: "c:ptCount" empty points, then each "c:pt" below the limit at
// its index; a later point of the same index replaces the earlier one.
std::vector<std::string> cache_points(const XmlNode& cache, std::size_t limit)
{
    std::size_t n = 0;
    // The declared count is cut to the limit before anything is allocated, so a huge "c:ptCount"
    // can't reserve more than limit entries. A missing, zero or negative count starts the list
    // empty and the points below still grow it.
    if (const auto count = val_int(cache.child("c:ptCount")); count && *count > 0)
        n = static_cast<std::size_t>(std::min<std::int64_t>(*count, static_cast<std::int64_t>(limit)));
    std::vector<std::string> points(n);
    for (const XmlChild& c : cache.children) {
        const XmlNode* pt = c.element();
        if (!pt || pt->name != "c:pt")
            continue;
        const auto idx_text = pt->attr("idx");
        const auto idx = idx_text ? attr_int(*idx_text) : std::nullopt;
        // The sign is tested before the cast, since a negative index would turn into a huge
        // unsigned one.
        if (!idx || *idx < 0 || static_cast<std::uint64_t>(*idx) >= limit)
            continue;
        const auto at = static_cast<std::size_t>(*idx);
        // An index past the declared count grows the list: a count of 3 and a point at index 5
        // give 6 entries, with 3 and 4 left empty.
        if (at >= points.size())
            points.resize(at + 1);
        const XmlNode* v = pt->child("c:v");
        points[at] = v ? v->text() : std::string();
    }
    return points;
}

std::optional<std::string> format_code_of(const XmlNode& cache)
{
    const XmlNode* code = cache.child("c:formatCode");
    if (!code)
        return std::nullopt;
    std::string text = code->text();
    // An empty code counts as no code, so the callers have a single case to handle.
    if (text.empty())
        return std::nullopt;
    return text;
}

NumericSource numeric_source(const XmlNode* element, std::size_t limit)
{
    NumericSource out;
    if (!element)
        return out;
    // A cache normally sits one level down, inside a "c:numRef", which is why find is used here
    // and not child. Cached values win over literal ones.
    const XmlNode* cache = element->find("c:numCache");
    if (!cache)
        cache = element->find("c:numLit");
    if (!cache)
        return out;
    out.format = format_code_of(*cache);
    out.values = parse_number_texts(cache_points(*cache, limit));
    return out;
}

// The value-label rule of a "c:dLbls": unset without one.
std::optional<bool> label_rule(const XmlNode* labels)
{
    if (!labels)
        return std::nullopt;
    // A true "c:delete" outranks "c:showVal" and gives a definite false, which also overrides a
    // chart-wide rule that would show labels.
    if (const XmlNode* del = labels->child("c:delete"); del && val_true(*del))
        return false;
    const XmlNode* show = labels->child("c:showVal");
    // Labels that say nothing about values leave the rule unset, so the chart-wide rule can still
    // decide.
    if (!show)
        return std::nullopt;
    const auto v = show->attr("val");
    return !v || *v == "true" || *v == "1";
}

// Reads one "c:ser". The caller passes the same `left` for series after series as a common budget
// of points, and gets the series' own label rule back through own_rule, because the chart-wide
// rule is applied later.
ChartSeriesData read_series(const XmlNode& ser, bool scatter, std::size_t& left, std::span<const Rgb> theme,
                            std::optional<bool>& own_rule)
{
    ChartSeriesData s;
    if (const XmlNode* tx = ser.child("c:tx"))
        if (const XmlNode* v = tx->find("c:v")) {
            const std::string name = cut(base::trim_whitespace(v->text()));
            // A blank name stays unset, so that the legend can fall back to "Series 1" and no
            // blank automatic title appears.
            if (!name.empty())
                s.name = name;
        }
    // Both coordinates of a scatter series are read with this one limit. Once the budget is used
    // up the limit is 0, and later series keep their name and colours but get no points.
    const std::size_t limit = std::min(left, kMaxChartSeriesPoints);
    NumericSource values = numeric_source(ser.child(scatter ? "c:yVal" : "c:val"), limit);
    s.values = std::move(values.values);
    s.value_format = std::move(values.format);
    if (scatter) {
        NumericSource xs = numeric_source(ser.child("c:xVal"), limit);
        s.x_format = std::move(xs.format);
        // A scatter series without x numbers is plotted against index numbers that start at 1. The
        // y values must be read first, as their count sets how many are made.
        if (xs.values.empty() && !s.values.empty())
            xs.values = index_numbers(1, s.values.size());
        s.x_values = std::move(xs.values);
    }
    // The longer of the two lists is charged to the budget: with 50 left, 30 y values and 40 x
    // values leave 10. The inner min keeps the unsigned subtraction from wrapping.
    left -= std::min(left, std::max(s.values.size(), s.x_values.size()));

    const XmlNode* sp_pr = ser.child("c:spPr");
    const XmlNode* ln = sp_pr ? sp_pr->child("a:ln") : nullptr;
    // The colour is looked for in the shape fill, then the outline, then the marker, and the first
    // hit wins. A line series often carries its colour just in "a:ln". With no hit the colour
    // stays unset and the drawing code picks an accent.
    s.color = first_fill_color(sp_pr, theme);
    if (!s.color)
        s.color = first_fill_color(ln, theme);
    if (!s.color)
        if (const XmlNode* marker = ser.child("c:marker"))
            s.color = first_fill_color(marker->child("c:spPr"), theme);
    if (ln)
        if (const auto w = ln->attr("w"))
            if (const auto v = attr_int(*w))
                s.line_width = static_cast<float>(std::clamp(static_cast<double>(*v) / doc::kEmuPerPointF64, 0.0, 20.0));
    s.line = !holds_no_fill(ln);
    // One slot per value is made first, so the bounds test against s.values.size() below also
    // covers writes into point_colors.
    s.point_colors.resize(s.values.size());
    for (const XmlChild& c : ser.children) {
        const XmlNode* dpt = c.element();
        if (!dpt || dpt->name != "c:dPt")
            continue;
        const auto idx = val_int(dpt->child("c:idx"));
        if (!idx || *idx < 0 || static_cast<std::uint64_t>(*idx) >= s.values.size())
            continue;
        if (auto color = first_fill_color(dpt->child("c:spPr"), theme))
            s.point_colors[static_cast<std::size_t>(*idx)] = color;
    }
    own_rule = label_rule(ser.child("c:dLbls"));
    return s;
}

// A null axis is accepted and gives the default ChartAxis, so callers can pass on a search that
// found nothing.
ChartAxis read_axis(const XmlNode* axis)
{
    ChartAxis a;
    if (!axis)
        return a;
    if (const XmlNode* scaling = axis->child("c:scaling")) {
        if (const XmlNode* min = scaling->child("c:min"))
            a.min = parse_number_text(min->attr("val").value_or(""));
        if (const XmlNode* max = scaling->child("c:max"))
            a.max = parse_number_text(max->attr("val").value_or(""));
    }
    // With sourceLinked="1" the format belongs to the data, so the axis code is left unset and
    // read_chart_model falls back to the first series that has a format.
    if (const XmlNode* fmt = axis->child("c:numFmt"))
        if (fmt->attr("sourceLinked") != std::optional<std::string_view>("1"))
            if (const auto code = fmt->attr("formatCode"))
                a.format_code = std::string(*code);
    const XmlNode* del = axis->child("c:delete");
    a.deleted = del && val_true(*del);
    a.gridlines = axis->child("c:majorGridlines") != nullptr;
    if (const XmlNode* sp_pr = axis->child("c:spPr"))
        a.line = !holds_no_fill(sp_pr->child("a:ln"));
    if (const XmlNode* between = axis->child("c:crossBetween"))
        a.between = between->attr("val") == std::optional<std::string_view>("midCat");
    return a;
}

// True for an axis that runs horizontally, along the bottom or the top edge. An axis without a
// position gives false.
bool stands_bottom_or_top(const XmlNode& axis)
{
    const XmlNode* pos = axis.child("c:axPos");
    const auto v = pos ? pos->attr("val") : std::nullopt;
    return v && (*v == "b" || *v == "t");
}

// Finds the first supported chart element in document order, so of a combined chart just that one
// is drawn. `kind` is written only when something is found.
const XmlNode* supported_kind_element(const XmlNode& plot, ChartModelKind& kind)
{
    // The position in this list is cast to ChartModelKind below, so the order here has to match
    // the order of the enumerators.
    static constexpr std::array<std::string_view, 6> kNames = {"c:barChart", "c:lineChart",     "c:areaChart",
                                                               "c:pieChart", "c:doughnutChart", "c:scatterChart"};
    for (const XmlChild& c : plot.children) {
        const XmlNode* el = c.element();
        if (!el)
            continue;
        for (std::size_t i = 0; i < kNames.size(); ++i)
            if (el->name == kNames[i]) {
                kind = static_cast<ChartModelKind>(i);
                return el;
            }
    }
    return nullptr;
}

const XmlNode* plot_area_of(const XmlNode& root)
{
    const XmlNode* chart = root.child("c:chart");
    return chart ? chart->child("c:plotArea") : nullptr;
}

// The title text of "c:chart", or the automatic title: the name of the only series.
std::optional<std::string> read_title(const XmlNode& chart, const std::vector<std::optional<std::string>>& names)
{
    const XmlNode* title = chart.child("c:title");
    // Without a "c:title" there is no title at all, not even the automatic one.
    if (!title)
        return std::nullopt;
    std::string text;
    if (const XmlNode* tx = title->child("c:tx")) {
        if (const XmlNode* rich = tx->child("c:rich")) {
            // Every "a:t" below the rich text, in document order.
            std::vector<std::pair<const XmlNode*, std::size_t>> walk{{rich, 0}};
            while (!walk.empty()) {
                auto& [node, at] = walk.back();
                // A node is left when its children are used up or when the walk is deeper than the
                // limit; what lies below that depth is skipped. The explicit stack keeps deep
                // nesting off the call stack.
                if (at >= node->children.size() || walk.size() > kMaxXmlWalkDepth) {
                    walk.pop_back();
                    continue;
                }
                // The position is advanced before emplace_back runs. Growing the vector may move
                // its elements, after which `node` and `at` no longer refer to anything valid, so
                // neither may be used below that call.
                const XmlNode* child = node->children[at++].element();
                if (!child)
                    continue;
                if (child->name == "a:t")
                    text += child->text();
                else
                    walk.emplace_back(child, 0);
            }
        } else if (const XmlNode* v = tx->find("c:v")) {
            text = v->text();
        }
        text = cut(base::trim_whitespace(text));
    }
    // Title text that is missing or blank after trimming falls through to the automatic title.
    // That needs exactly one series, with a name, and no true "c:autoTitleDeleted".
    if (!text.empty())
        return text;
    const XmlNode* deleted = chart.child("c:autoTitleDeleted");
    if (names.size() == 1 && !(deleted && val_true(*deleted)) && names.front())
        return names.front();
    return std::nullopt;
}

float read_font_size(const XmlNode& root)
{
    if (const XmlNode* tx = root.child("c:txPr"))
        if (const XmlNode* def = tx->find("a:defRPr"))
            if (const auto sz = def->attr("sz"))
                if (const auto v = attr_int(*sz))
                    return static_cast<float>(std::clamp(static_cast<double>(*v) / 100.0, 6.0, 24.0));
    return 9;
}

// The area still free for drawing: x and y are the top left corner, in points.
struct Box {
    float x, y, w, h;
};

void draw_background(std::vector<GraphicItem>& items, const XmlNode& root, std::span<const Rgb> theme, float W,
                     float H)
{
    // White unless the chart says otherwise. "a:noFill" leaves the background out, while a fill
    // whose colour can't be read keeps the white.
    std::optional<Rgb> fill = kWhite;
    std::optional<Rgb> stroke;
    float width = 0.75f;
    if (const XmlNode* sp_pr = root.child("c:spPr")) {
        if (sp_pr->child("a:noFill"))
            fill.reset();
        else if (auto color = first_fill_color(sp_pr, theme))
            fill = color;
        if (const XmlNode* ln = sp_pr->child("a:ln")) {
            stroke = first_fill_color(ln, theme);
            if (const auto w = ln->attr("w"))
                if (const auto v = attr_int(*w))
                    width = static_cast<float>(std::clamp(static_cast<double>(*v) / doc::kEmuPerPointF64, 0.0, 20.0));
        }
    }
    // Without a readable line colour there is no outline, and the width is set to 0 with it.
    items.emplace_back(GraphicItem::Shape{{0, 0, W, H}, doc::ShapeKind::Rectangle, fill, stroke, stroke ? width : 0});
}

// Draws the title and moves the top of the box below it. The numbers assume that the box still
// starts at y = 6, so this has to run before draw_legend.
void draw_title(std::vector<GraphicItem>& items, const std::optional<std::string>& title, Box& box)
{
    if (!title)
        return;
    items.emplace_back(text_item({6, 6, box.w, 18.2f}, *title, 14, kTextColor, true, doc::ItemAlign::Center));
    // 30.2 is the top margin of 6, the title height of 18.2 (1.3 times the size of 14) and a gap
    // of 6. The height loses 24.2, the title and the gap, but stays at 1 or more so that later
    // divisions and layouts work on a positive size.
    box.y = 30.2f;
    box.h = std::max(1.0f, box.h - 24.2f);
}

struct LegendEntry {
    std::string text;
    Rgb color;
};

// Draws the legend at one edge of the box and takes its space, plus a gap of 6, from the box. Left
// and right legends are a single column; top and bottom legends flow into centred rows.
void draw_legend(std::vector<GraphicItem>& items, const ChartModel& m, Box& box)
{
    if (!m.legend_position)
        return;
    const float fs = m.font_size;
    const float r = 1.3f * fs;
    std::vector<LegendEntry> entries;
    // Pies and doughnuts list their categories, since each slice is one; the other kinds list
    // their series.
    const bool round = m.kind == ChartModelKind::Pie || m.kind == ChartModelKind::Doughnut;
    if (round) {
        const ChartSeriesData* first = m.series.empty() ? nullptr : &m.series.front();
        for (std::size_t k = 0; k < m.categories.size(); ++k) {
            std::string text = m.categories[k].empty() ? std::to_string(k + 1) : m.categories[k];
            // The order point colour, varied accent, series colour, first accent is the same as in
            // draw_round. Change both together, or the swatches stop matching the slices.
            Rgb color = accent(m, 0);
            if (first && k < first->point_colors.size() && first->point_colors[k])
                color = *first->point_colors[k];
            else if (m.vary_colors)
                color = accent(m, k);
            else if (first && first->color)
                color = *first->color;
            entries.push_back({std::move(text), color});
        }
    } else {
        for (std::size_t i = 0; i < m.series.size(); ++i) {
            const ChartSeriesData& s = m.series[i];
            entries.push_back({s.name ? *s.name : "Series " + std::to_string(i + 1), s.color ? *s.color : accent(m, i)});
        }
        const bool side = *m.legend_position == ChartLegendPos::Left || *m.legend_position == ChartLegendPos::Right;
        // Clustered horizontal bars reverse the list at any legend position; stacked vertical bars
        // do so only for a legend at the side, where the rows then follow the stack from top to
        // bottom. Series A, B, C are listed as C, B, A.
        if (m.kind == ChartModelKind::Bar && ((m.horizontal && m.stacking == 0) || (!m.horizontal && m.stacking != 0 && side)))
            std::reverse(entries.begin(), entries.end());
    }
    // No entry may take more than 40 percent of the box width. This has to come before any
    // measuring below, which works on the shortened text.
    for (LegendEntry& e : entries)
        e.text = fit_text(e.text, 0.4f * box.w, fs);
    // Text is not measured with a font: a character counts as 0.55 of the font size. fit_text,
    // wrap_label and draw_value_labels use the same factor, and a change in one place would make
    // cut texts and reserved widths disagree.
    const auto text_width = [&](const LegendEntry& e) { return chars_of(e.text) * fs * 0.55f; };
    // Draws one entry: a 7 by 7 swatch centred in the row height r, then the text 11 from the
    // left, which is the swatch and a gap of 4. The 11 added in the width sums below stands for
    // this offset.
    const auto entry = [&](const LegendEntry& e, float x, float y) {
        items.emplace_back(GraphicItem::Shape{{x, y + (r - 7) / 2, 7, 7}, doc::ShapeKind::Rectangle, e.color,
                                              std::nullopt, 0});
        items.emplace_back(text_item({x + 11, y, text_width(e) + 2, r}, e.text, fs, kTextColor, false,
                                     doc::ItemAlign::Left));
    };
    const ChartLegendPos pos = *m.legend_position;
    if (pos == ChartLegendPos::Left || pos == ChartLegendPos::Right) {
        // Rows that don't fit the height are dropped. A box 100 high with 9 point text has rows of
        // 11.7, so 8 entries are shown.
        const std::size_t shown = std::min(entries.size(), static_cast<std::size_t>(std::max(0.0f, std::floor(box.h / r))));
        float widest = 0;
        for (std::size_t i = 0; i < shown; ++i)
            widest = std::max(widest, text_width(entries[i]));
        const float L = widest + 11;
        const float x = pos == ChartLegendPos::Left ? box.x : box.x + box.w - L;
        // The column is centred in the height; max keeps it from starting above the box.
        const float y0 = box.y + std::max(0.0f, (box.h - static_cast<float>(shown) * r) / 2);
        for (std::size_t i = 0; i < shown; ++i)
            entry(entries[i], x, y0 + static_cast<float>(i) * r);
        box.w = std::max(1.0f, box.w - (L + 6));
        // A left legend also pushes the box to the right; for a right one the smaller width is
        // enough.
        if (pos == ChartLegendPos::Left)
            box.x += L + 6;
        return;
    }
    // Rows may fill about half of the box height, but one row is granted at any height and more
    // than three are not used. A height of 60 with rows of 11.7 gives 30 / 11.7, so 2 rows.
    const std::size_t max_rows =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(0.0f, std::floor(0.5f * box.h / r))), 1, 3);
    std::vector<std::vector<std::size_t>> rows(1);
    std::vector<float> widths(1, 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const float w = text_width(entries[i]) + 11;
        const bool fits = rows.back().empty() ? w <= box.w : widths.back() + 10 + w <= box.w;
        // An entry that is too wide for an empty row is still placed there, since a new row would
        // not help it.
        if (!fits && !rows.back().empty()) {
            if (rows.size() >= max_rows)
                continue;
            rows.emplace_back();
            widths.push_back(0);
        }
        // The gap of 10 is added between entries but not before the first, so the width has to be
        // updated before the index is pushed.
        widths.back() += (rows.back().empty() ? 0 : 10) + w;
        rows.back().push_back(i);
    }
    // The list starts with one empty row, which is left over when there are no entries.
    if (rows.back().empty())
        rows.pop_back();
    const float u = static_cast<float>(rows.size());
    const float edge = pos == ChartLegendPos::Top ? box.y : box.y + box.h - u * r;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        float x = box.x + std::max(0.0f, (box.w - widths[j]) / 2);
        for (std::size_t i : rows[j]) {
            entry(entries[i], x, edge + static_cast<float>(j) * r);
            // Advances by the same text width, offset and gap that were summed into widths, which
            // keeps the row centred.
            x += text_width(entries[i]) + 11 + 10;
        }
    }
    box.h = std::max(1.0f, box.h - (u * r + 6));
    if (pos == ChartLegendPos::Top)
        box.y += u * r + 6;
}

// A circular arc from a0 to a1 (radians, counter-clockwise on the page as y grows down) in cubic parts.
void arc_segments(std::vector<PathSeg>& segs, double cx, double cy, double rho, double a0, double a1)
{
    // The sweep may be negative, and then part and k are negative too, so the same formulas run
    // the arc backwards. draw_round relies on this for the inner edge of a doughnut.
    const double sweep = a1 - a0;
    // Each part covers at most about a quarter turn, where a cubic follows a circle closely. The
    // lower bound of 1 avoids a division by zero for an empty sweep.
    const int n = std::clamp(static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))), 1, 16);
    const double part = sweep / n;
    // The usual control point distance for a circular arc. A sweep of pi gives two quarter turns
    // and k of about 0.5523 times rho.
    const double k = 4.0 / 3.0 * std::tan(part / 4) * rho;
    for (int i = 0; i < n; ++i) {
        const double s = a0 + part * i;
        const double e = s + part;
        const auto px = [&](double a) { return cx + rho * std::cos(a); };
        const auto py = [&](double a) { return cy - rho * std::sin(a); };
        // The tangent at angle a points towards increasing a: (-sin a, -cos a) on a y-down page.
        segs.emplace_back(PathSeg::Cubic{static_cast<float>(px(s) - k * std::sin(s)), static_cast<float>(py(s) - k * std::cos(s)),
                                         static_cast<float>(px(e) + k * std::sin(e)), static_cast<float>(py(e) + k * std::cos(e)),
                                         static_cast<float>(px(e)), static_cast<float>(py(e))});
    }
}

// Draws the slices of the first series; further series are not drawn. The box comes by value, as
// nothing is laid out after the plot.
void draw_round(std::vector<GraphicItem>& items, const ChartModel& m, Box box)
{
    if (m.series.empty())
        return;
    const ChartSeriesData& s = m.series.front();
    const std::vector<double> values = non_negative_values(s.values);
    double total = 0;
    for (double v : values)
        total += v;
    // Rejects a total of zero, infinity or NaN, and also one too small to be a normal number,
    // because every sweep is divided by it.
    if (!std::isnormal(total) || total <= 0)
        return;
    // The circle fits the shorter side with 2 points to spare, and below a radius of 1 nothing is
    // drawn.
    const double R = std::min(box.w, box.h) / 2.0 - 2;
    if (R < 1)
        return;
    const double cx = box.x + box.w / 2.0;
    const double cy = box.y + box.h / 2.0;
    const bool doughnut = m.kind == ChartModelKind::Doughnut;
    // The hole is a fraction of the radius: with R at 100 and a hole of 0.5 the inner radius is
    // 50, and labels sit at 75, the middle of the ring. Pie labels sit at 65, further out than
    // half, where a slice is wider.
    const double inner = doughnut ? m.doughnut_hole * R : 0;
    const double label_r = doughnut ? (inner + R) / 2 : 0.65 * R;
    const auto pt = [&](double a, double rho) {
        return std::pair{static_cast<float>(cx + rho * std::cos(a)), static_cast<float>(cy - rho * std::sin(a))};
    };
    double a = m.first_slice_angle * std::numbers::pi / 180.0;
    std::vector<ValueLabel> labels;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double v = values[k];
        // Zero values get no path and no label. They are skipped rather than removed, because k
        // also indexes the point colours and the label values.
        if (!(v > 0))
            continue;
        // A slice takes its share of the full turn: 25 of a total of 100 sweeps pi / 2.
        const double sweep = v / total * 2 * std::numbers::pi;
        const double e = a + sweep;
        std::vector<PathSeg> segs;
        // The ring piece is one closed outline: out along the outer arc, across to the inner
        // radius, and back along the inner arc from e to a. The reversed direction is what makes
        // it enclose the ring and not the hole.
        if (doughnut) {
            const auto [sx, sy] = pt(a, R);
            segs.emplace_back(PathSeg::Move{sx, sy});
            arc_segments(segs, cx, cy, R, a, e);
            const auto [ix, iy] = pt(e, inner);
            segs.emplace_back(PathSeg::Line{ix, iy});
            arc_segments(segs, cx, cy, inner, e, a);
        } else {
            segs.emplace_back(PathSeg::Move{static_cast<float>(cx), static_cast<float>(cy)});
            const auto [sx, sy] = pt(a, R);
            segs.emplace_back(PathSeg::Line{sx, sy});
            arc_segments(segs, cx, cy, R, a, e);
        }
        segs.emplace_back(PathSeg::Close{});
        Rgb color = accent(m, 0);
        if (k < s.point_colors.size() && s.point_colors[k])
            color = *s.point_colors[k];
        else if (m.vary_colors)
            color = accent(m, k);
        else if (s.color)
            color = *s.color;
        items.emplace_back(GraphicItem::Path{std::move(segs), color, std::nullopt, 0});
        // Labels are gathered here and drawn after the loop, so that a later slice can't cover the
        // label of an earlier one.
        if (auto text = point_label_text(s, k)) {
            const auto [lx, ly] = pt(a + sweep / 2, label_r);
            labels.push_back({std::move(*text), lx, ly, true});
        }
        a = e;
    }
    draw_value_labels(items, labels, false, m.font_size);
}

// Readable names for chart elements that are recognised but not drawn. Other names give plain
// "Chart".
std::string_view placeholder_name(std::string_view element)
{
    if (element == "c:radarChart")
        return "Radar chart";
    if (element == "c:stockChart")
        return "Stock chart";
    if (element == "c:ofPieChart")
        return "Pie of pie chart";
    if (element == "c:bar3DChart")
        return "3-D bar chart";
    if (element == "c:pie3DChart")
        return "3-D pie chart";
    if (element == "c:line3DChart")
        return "3-D line chart";
    if (element == "c:area3DChart")
        return "3-D area chart";
    if (element == "c:bubbleChart")
        return "Bubble chart";
    if (element == "c:surfaceChart" || element == "c:surface3DChart")
        return "Surface chart";
    return "Chart";
}

// Text for a value without a format of its own: whole numbers without decimals, others with up to
// six.
std::string general_label(double v)
{
    // Below 1e15 a double holds whole numbers exactly, so they can skip the rounding to decimals.
    if (std::abs(v) < 1e15 && v == std::trunc(v)) {
        std::string text = chart_number_text(v);
        return text == "-0" ? "0" : text;
    }
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // still fits in 400.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.6f", v);
    std::string text(buffer);
    if (text.find('.') != std::string::npos) {
        // Strips the padding zeros, so 2.500000 becomes 2.5. The point stops the loop, which
        // protects zeros of the whole part; it is then removed itself if nothing follows it.
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A tiny negative such as -0.0000001 prints as -0.000000 and is stripped to -0.
    if (text == "-0")
        text = "0";
    return text;
}

}  // namespace

// Shortens a text to the estimated number of characters that fit the width. At width 50 and size 9
// that is 50 / 4.95, so 10: a text of 12 characters keeps 9 and gets the mark as the tenth. When
// not even one fits, a non-empty text becomes the mark alone.
std::string fit_text(std::string_view text, float width, float size)
{
    const double allowed = size > 0 ? std::floor(width / (size * 0.55)) : 0;
    // Converting a negative, infinite or NaN double to an unsigned integer is undefined, so these
    // cases become 0 first.
    const std::size_t n = allowed > 0 && std::isfinite(allowed) ? static_cast<std::size_t>(allowed) : 0;
    if (base::utf8::scalar_count(text) <= n)
        return std::string(text);
    std::string out(base::utf8::take_chars(text, n == 0 ? 0 : n - 1));
    out += "\xE2\x80\xA6";
    return out;
}

// Reads label_values and not values, because read_chart_model turns the values of a
// percent-stacked chart into shares while the labels still show the original numbers. Hidden
// labels, an index out of range and a gap give no text.
std::optional<std::string> point_label_text(const ChartSeriesData& series, std::size_t index)
{
    if (!series.show_values || index >= series.label_values.size() || !series.label_values[index])
        return std::nullopt;
    const double v = *series.label_values[index];
    // "General" and a missing format both go to general_label. Values are labelled one by one, so
    // the step passed is 1.
    if (series.value_format && !base::equals_ignore_ascii_case(*series.value_format, "General"))
        return format_number(*series.value_format, v, 1);
    return general_label(v);
}

// The meaning of a label's point depends on its placement: the centre of the text for `inside`,
// the left middle for `beside`, and otherwise the middle of the lower edge. `inside` is set per
// label and outranks `beside`, which holds for the whole call.
void draw_value_labels(std::vector<GraphicItem>& items, std::span<const ValueLabel> labels, bool beside, float size)
{
    for (const ValueLabel& label : labels) {
        const float w = chars_of(label.text) * size * 0.55f + 4;
        const float h = 1.3f * size;
        if (label.inside) {
            items.emplace_back(text_item({label.x - w / 2, label.y - h / 2, w, h}, label.text, size, kWhite, false,
                                         doc::ItemAlign::Center));
        } else if (beside) {
            items.emplace_back(text_item({label.x + 2, label.y - h / 2, w, h}, label.text, size, kTextColor, false,
                                         doc::ItemAlign::Left));
        } else {
            items.emplace_back(text_item({label.x - w / 2, label.y - h, w, h}, label.text, size, kTextColor, false,
                                         doc::ItemAlign::Center));
        }
    }
}

// Builds the model in an order that matters: series, then categories, then the common length, then
// the label rules and copies, and percent shares after that. Gives nothing when there is no plot
// area, no supported kind or no series in it.
std::optional<ChartModel> read_chart_model(const XmlNode& root, std::span<const Rgb> theme)
{
    const XmlNode* chart = root.child("c:chart");
    const XmlNode* plot = chart ? chart->child("c:plotArea") : nullptr;
    if (!plot)
        return std::nullopt;
    ChartModel m;
    const XmlNode* kind_el = supported_kind_element(*plot, m.kind);
    if (!kind_el || !kind_el->child("c:ser"))
        return std::nullopt;
    const bool scatter = m.kind == ChartModelKind::Scatter;
    if (const XmlNode* d = root.child("c:date1904")) {
        const auto v = d->attr("val");
        m.date1904 = !v || *v == "true" || *v == "1";
    }
    for (std::size_t i = 0; i < 6; ++i)
        m.accents[i] = theme_slot_color(theme, 4 + i);

    // The budget of points for the whole chart, which read_series lowers with each series.
    std::size_t left = kMaxChartPoints;
    // Runs parallel to m.series by index, so both must be shortened together.
    std::vector<std::optional<bool>> own_rules;
    for (const XmlChild& c : kind_el->children) {
        const XmlNode* ser = c.element();
        if (!ser || ser->name != "c:ser")
            continue;
        if (m.series.size() >= kMaxChartSeries)
            break;
        std::optional<bool> rule;
        m.series.push_back(read_series(*ser, scatter, left, theme, rule));
        own_rules.push_back(rule);
    }

    // Categories come from the first series that has a "c:cat"; the loop ends there even if that
    // element holds no usable cache.
    for (const XmlChild& c : kind_el->children) {
        const XmlNode* ser = c.element();
        if (!ser || ser->name != "c:ser")
            continue;
        const XmlNode* cat = ser->child("c:cat");
        if (!cat)
            continue;
        const XmlNode* source = nullptr;
        for (std::string_view name : {"c:strCache", "c:numCache", "c:strLit", "c:numLit"})
            if ((source = cat->find(name)))
                break;
        if (source) {
            std::optional<std::string> code = format_code_of(*source);
            // A "General" code is dropped so that the cached texts stay as they are instead of
            // going through the formatter.
            if (code && base::equals_ignore_ascii_case(*code, "General"))
                code.reset();
            m.categories = format_category_labels(cache_points(*source, kMaxChartCategories), code, m.date1904);
        }
        break;
    }

    std::size_t longest = 0;
    for (const ChartSeriesData& s : m.series)
        longest = std::max(longest, s.values.size());
    // The longer of the categories and the longest series sets the length, so neither loses
    // entries.
    m.count = std::max(m.categories.size(), longest);
    if (m.count > 0) {
        // Every series is padded to m.count below, so few points in many series could still add up
        // to far more than the budget. This limits series times count: a budget of 1000 and a
        // count of 300 would keep 3 series. At least one is kept.
        const std::size_t keep = std::max<std::size_t>(1, kMaxChartPoints / m.count);
        if (m.series.size() > keep) {
            m.series.resize(keep);
            own_rules.resize(keep);
        }
    }
    m.categories.resize(m.count);

    if (m.kind == ChartModelKind::Bar || m.kind == ChartModelKind::Line || m.kind == ChartModelKind::Area) {
        const XmlNode* grouping = kind_el->child("c:grouping");
        const auto v = grouping ? grouping->attr("val") : std::nullopt;
        // 2 is stacked to 100 percent, 1 is stacked, and 0 covers any other or missing grouping.
        // The numbers are tested directly in the code below and in draw_legend.
        m.stacking = v == std::optional<std::string_view>("percentStacked") ? 2
                     : v == std::optional<std::string_view>("stacked")      ? 1
                                                                            : 0;
    }

    const std::optional<bool> chart_rule = label_rule(kind_el->child("c:dLbls"));
    for (std::size_t i = 0; i < m.series.size(); ++i) {
        ChartSeriesData& s = m.series[i];
        // After this loop values, point colours and, for scatter, x values all have m.count
        // entries, so one index works for all of them. Added entries are unset.
        s.values.resize(m.count);
        if (scatter)
            s.x_values.resize(m.count);
        s.point_colors.resize(m.count);
        // The series' own rule wins, then the chart-wide one, and with neither no labels are
        // shown.
        s.show_values = own_rules[i].value_or(chart_rule.value_or(false));
        // The copy has to be taken before the percent step below overwrites the values, or a label
        // would read 0.3 in place of 30.
        if (s.show_values)
            s.label_values = s.values;
    }

    // Replaces each value by its share of the category's sum of absolute values, so signs survive:
    // 30, 10 and -10 add up to 50 and become 0.6, 0.2 and -0.2. A category of zeros stays at 0
    // instead of dividing by zero.
    if (m.stacking == 2) {
        for (std::size_t k = 0; k < m.count; ++k) {
            double sum = 0;
            for (const ChartSeriesData& s : m.series)
                if (s.values[k])
                    sum += std::abs(*s.values[k]);
            for (ChartSeriesData& s : m.series)
                if (s.values[k])
                    s.values[k] = sum > 0 ? *s.values[k] / sum : 0.0;
        }
    }

    if (scatter) {
        // A scatter chart has two value axes and no category axis, so position tells them apart.
        // The horizontal one is stored in category_axis.
        std::vector<const XmlNode*> axes;
        for (const XmlChild& c : plot->children)
            if (const XmlNode* el = c.element(); el && el->name == "c:valAx")
                axes.push_back(el);
        const XmlNode* x_axis = nullptr;
        for (const XmlNode* a : axes)
            if (stands_bottom_or_top(*a)) {
                x_axis = a;
                break;
            }
        if (!x_axis && !axes.empty())
            x_axis = axes.front();
        const XmlNode* y_axis = nullptr;
        for (const XmlNode* a : axes)
            if (a->children.empty() || !a->child("c:axPos") || !stands_bottom_or_top(*a)) {
                y_axis = a;
                break;
            }
        if (!y_axis)
            for (const XmlNode* a : axes)
                if (!(*a == *x_axis)) {
                    y_axis = a;
                    break;
                }
        m.category_axis = read_axis(x_axis);
        m.value_axis = read_axis(y_axis);
    } else {
        const XmlNode* cat_axis = nullptr;
        for (const XmlChild& c : plot->children)
            if (const XmlNode* el = c.element(); el && (el->name == "c:catAx" || el->name == "c:dateAx")) {
                cat_axis = el;
                break;
            }
        m.category_axis = read_axis(cat_axis);
        m.value_axis = read_axis(plot->child("c:valAx"));
    }

    // The format of the value axis is "0%" for percent stacking, since the values are now shares.
    // After that the axis' own code comes first, then the format of the first series that has one.
    if (m.stacking == 2) {
        m.value_format = "0%";
    } else if (m.value_axis.format_code) {
        m.value_format = *m.value_axis.format_code;
    } else {
        for (const ChartSeriesData& s : m.series)
            if (s.value_format) {
                m.value_format = *s.value_format;
                break;
            }
    }

    // Reads an integer setting and holds it in its range; a missing one gets the fallback. It runs
    // for every kind, so the fields have their defaults even where the kind has no such element.
    const auto setting = [&](std::string_view name, std::int64_t lo, std::int64_t hi, std::int64_t fallback) {
        const auto v = val_int(kind_el->child(name));
        return static_cast<double>(v ? std::clamp(*v, lo, hi) : fallback);
    };
    if (m.kind == ChartModelKind::Bar) {
        const XmlNode* dir = kind_el->child("c:barDir");
        m.horizontal = dir && dir->attr("val") == std::optional<std::string_view>("bar");
    }
    // Percentages become fractions: a gap width of 150 is stored as 1.5.
    m.gap_width = setting("c:gapWidth", 0, 500, 150) / 100.0;
    m.overlap = setting("c:overlap", -100, 100, 0) / 100.0;
    m.doughnut_hole = setting("c:holeSize", 10, 90, 50) / 100.0;
    m.first_slice_angle = setting("c:firstSliceAng", 0, 360, 0);
    if (m.kind == ChartModelKind::Pie || m.kind == ChartModelKind::Doughnut) {
        const XmlNode* vary = kind_el->child("c:varyColors");
        const auto v = vary ? vary->attr("val") : std::nullopt;
        // A missing element counts as true, as does one without a value, so slices differ in
        // colour unless the chart turns it off.
        m.vary_colors = !v || *v == "true" || *v == "1";
    }

    // Collected after the series were cut to the limit, so the automatic title sees just the
    // series that are kept.
    std::vector<std::optional<std::string>> names;
    for (const ChartSeriesData& s : m.series)
        names.push_back(s.name);
    m.title = read_title(*chart, names);
    if (const XmlNode* legend = chart->child("c:legend")) {
        const XmlNode* pos = legend->child("c:legendPos");
        const std::string_view v = pos ? pos->attr("val").value_or("r") : "r";
        // "tr" is laid out like the top, and a missing or unknown position means right.
        m.legend_position = v == "l"              ? ChartLegendPos::Left
                            : v == "t" || v == "tr" ? ChartLegendPos::Top
                            : v == "b"              ? ChartLegendPos::Bottom
                                                    : ChartLegendPos::Right;
    }
    m.font_size = read_font_size(root);
    if (const XmlNode* sp_pr = plot->child("c:spPr"))
        m.plot_border = first_fill_color(sp_pr->child("a:ln"), theme);
    return m;
}

std::vector<GraphicItem> read_chart(const XmlNode& root, std::span<const Rgb> theme, float W, float H)
{
    std::vector<GraphicItem> items;
    // Written as a negated test so that NaN is refused along with zero, negative and infinite
    // sizes.
    if (!(std::isfinite(W) && W > 0 && std::isfinite(H) && H > 0))
        return items;
    // A margin of 6 on each side; draw_title depends on this starting y.
    Box box{6, 6, std::max(1.0f, W - 12), std::max(1.0f, H - 12)};
    const auto model = read_chart_model(root, theme);
    if (!model) {
        const XmlNode* plot = plot_area_of(root);
        if (!plot)
            return items;
        ChartModelKind kind{};
        // A supported kind without a model means that it has no series, and such a chart gives no
        // items rather than a placeholder.
        if (supported_kind_element(*plot, kind))
            return items;
        const XmlNode* element = nullptr;
        for (const XmlChild& c : plot->children)
            if (const XmlNode* el = c.element(); el && el->name.ends_with("Chart")) {
                element = el;
                break;
            }
        if (!element)
            return items;
        draw_background(items, root, theme, W, H);
        // A separate border on top of the background, so the placeholder is framed even when the
        // chart has no outline of its own.
        items.emplace_back(GraphicItem::Shape{{0, 0, W, H}, doc::ShapeKind::Rectangle, std::nullopt,
                                              kPlaceholderBorder, 0.75f});
        std::vector<std::optional<std::string>> names;
        // The series are read just for their names, which read_title needs for the automatic
        // title.
        std::size_t left = kMaxChartPoints;
        for (const XmlChild& c : element->children)
            if (const XmlNode* ser = c.element(); ser && ser->name == "c:ser" && names.size() < kMaxChartSeries) {
                std::optional<bool> rule;
                names.push_back(read_series(*ser, false, left, theme, rule).name);
            }
        // plot_area_of found the plot through "c:chart", so the child is known to exist here.
        draw_title(items, read_title(*root.child("c:chart"), names), box);
        const float fs = read_font_size(root);
        const float h = 1.3f * fs;
        std::string text = std::string(placeholder_name(element->name)) + " (not supported yet)";
        items.emplace_back(text_item({box.x, box.y + std::max(0.0f, (box.h - h) / 2), box.w, h},
                                     fit_text(text, box.w, fs), fs, kTextColor, false, doc::ItemAlign::Center));
        return items;
    }
    const ChartModel& m = *model;
    draw_background(items, root, theme, W, H);
    draw_title(items, m.title, box);
    draw_legend(items, m, box);
    if (m.kind == ChartModelKind::Pie || m.kind == ChartModelKind::Doughnut)
        draw_round(items, m, box);
    else
        draw_axis_chart(items, m, {box.x, box.y, box.w, box.h});
    return items;
}

// Writes the spec as chart XML and reads that back, so a chart from a spec takes the same drawing
// path as one from a document. XML that doesn't parse gives no items.
std::vector<GraphicItem> chart_graphic_from_spec(const doc::ChartSpec& spec, std::span<const Rgb> theme, float width,
                                                 float height)
{
    auto root = parse_xml(write_chart_xml(spec));
    if (!root)
        return {};
    return read_chart(*root, theme, width, height);
}

// Picks round axis bounds and a step. For data from 0 to 100 the padding makes the top 105, 105 /
// 7.5 is 14, the step becomes 20, and the axis runs from 0 to 120. Unusable input gives the axis 0
// to 1 with step 0.2.
AxisScale nice_axis_scale(double data_min, double data_max, bool include_zero, std::optional<double> explicit_min,
                          std::optional<double> explicit_max)
{
    const AxisScale fallback{0, 1, 0.2};
    // Equal bounds are widened by 1, which keeps the span above zero for the logarithm below.
    double hi = data_max > data_min ? data_max : data_min + 1;
    double lo = data_min;
    const double span = hi - lo;
    if (include_zero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    // 5 percent of the data's own span, taken before zero was included. It is added only on the
    // side away from zero, so an axis that starts at 0 still starts there.
    const double pad = 0.05 * span;
    if (lo < 0)
        lo -= pad;
    if (hi > 0)
        hi += pad;
    const double a = explicit_min.value_or(lo);
    const double b = explicit_max.value_or(hi);
    if (!std::isfinite(a) || !std::isfinite(b) || b <= a)
        return fallback;
    // Aims at no more than about 7.5 steps. The step is the first of 1, 2, 2.5 and 5 times the
    // power of ten that reaches this size, or 10 times when none does.
    const double raw = (b - a) / 7.5;
    const double m = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * m;
    for (double f : {1.0, 2.0, 2.5, 5.0})
        if (f * m >= raw) {
            step = f * m;
            break;
        }
    // Explicit bounds are used as given; others go to a multiple of the step. The 1e-9 absorbs
    // rounding, so a bound that is a multiple up to a tiny error is not pushed a whole step
    // further.
    const double minimum = explicit_min.value_or(step * std::floor(lo / step + 1e-9));
    const double maximum = explicit_max.value_or(step * std::ceil(hi / step - 1e-9));
    if (std::isfinite(step) && step > 0 && std::isfinite(minimum) && std::isfinite(maximum) && maximum > minimum)
        return {minimum, maximum, step};
    return fallback;
}

// Values of the ticks `first` to `last`, both included, leaving out those above the maximum. Each
// is computed from its index rather than by repeated adding, so rounding errors don't build up.
std::vector<double> axis_tick_values(std::size_t first, std::size_t last, double minimum, double step, double maximum)
{
    std::vector<double> out;
    for (std::size_t k = first; k <= last; ++k) {
        const double v = minimum + static_cast<double>(k) * step;
        // The tolerance keeps the last tick: 3 * 0.1 is slightly more than 0.3 in doubles and
        // would otherwise be lost on an axis that ends at 0.3.
        if (v <= maximum + 1e-9)
            out.push_back(v);
        // Without this, k would wrap to 0 after SIZE_MAX and the loop would not end.
        if (k == SIZE_MAX)
            break;
    }
    return out;
}

// Breaks a label at whitespace and fills each line as far as it goes. At width 50 and size 9 a
// line takes 10 characters, so "North East Region" becomes "North East" and "Region". A single
// word that is too wide stays whole on its own line.
std::vector<std::string> wrap_label(std::string_view text, float max_width, float size)
{
    std::vector<std::string> lines;
    std::string current;
    const auto width = [&](std::string_view s) { return chars_of(s) * size * 0.55f; };
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && base::is_unicode_whitespace(base::utf8::decode(text, at).scalar))
            at += base::utf8::decode(text, at).length;
        const std::size_t start = at;
        while (at < text.size() && !base::is_unicode_whitespace(base::utf8::decode(text, at).scalar))
            at += base::utf8::decode(text, at).length;
        // Only whitespace was left, so there is no further word.
        if (start == at)
            break;
        const std::string_view word = text.substr(start, at - start);
        std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
        if (width(candidate) <= max_width) {
            current = std::move(candidate);
        } else {
            if (!current.empty())
                lines.push_back(std::move(current));
            current = std::string(word);
        }
    }
    // A blank text still gives one empty line, so the result holds one to three lines; further
    // ones are dropped.
    if (!current.empty() || lines.empty())
        lines.push_back(std::move(current));
    if (lines.size() > 3)
        lines.resize(3);
    return lines;
}

}
