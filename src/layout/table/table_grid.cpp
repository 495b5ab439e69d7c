/*
 * Settles a table's column widths by passing one list through a fixed sequence of steps, then
 * derives the column offsets and the left edge from the result. The widths start from the stored
 * grid or an even division, may give way to agreeing cell widths, are scaled to the preferred
 * width and the overflow limits, and are adjusted to measured content unless the table is fixed. A
 * running total travels beside them and has to be updated with every change, because later limits
 * and the alignment read it. The other queries share the same span and margin rules.
 */
#include "layout/table/table_grid.h"

#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "layout/table/content_widths.h"
#include "layout/table/table_grid_internal.h"
#include "layout/table/table_regions.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace calvera::layout {

namespace {

constexpr float kMinColumnWidth = 4;
constexpr float kNonFiniteGridWidth = 72;
constexpr float kWidthTolerance = 0.01F;
// Caps a percentage at ten times its base, so 1500 percent is treated as 1000 percent.
constexpr float kMaxPercentFactor = 10;
constexpr float kOverflowFactor = 1.5F;
constexpr float kPlainViewColumnFloor = 28;
constexpr float kMaxLeftBorderForEdge = 12;
constexpr std::uint32_t kFirstGridEdgeCompatMode = 15;
constexpr float kMaxExtent = doc::kMaxLength;

float sum_of(const std::vector<float>& values)
{
    float sum = 0;
    for (const float v : values)
        sum += v;
    return sum;
}

void scale(std::vector<float>& widths, float factor)
{
    for (float& w : widths)
        w *= factor;
}

}

namespace table_grid_detail {

// One such cell anywhere is enough to stop table_grid from sizing the columns purely by content.
bool any_cell_width(const doc::Table& table)
{
    for (const auto& row : table.rows) {
        for (const auto& cell : row.cells) {
            if (cell.props.width || cell.props.widthPct)
                return true;
        }
    }
    return false;
}

// The chain is applied to empty properties, so a reference in the result can only come from the
// styles.
std::optional<doc::NumRef> style_num_ref(const doc::StyleSheet& sheet, std::string_view style_id)
{
    return doc::apply_style_chain(sheet, style_id, {}, {}).para.numbering;
}

}

using table_grid_detail::any_cell_width;
using table_grid_detail::style_num_ref;

namespace {

// Rewrites widths and total together. With content_driven the incoming widths are discarded and
// rebuilt from the extents; otherwise they are kept as far as each column's minimum allows.
// extents needs an entry per column, which the caller checks.
void fit_to_content(std::vector<float>& widths, float& total, const std::vector<ContentWidths>& extents,
                    float available, bool content_driven)
{
    const std::size_t n = widths.size();
    std::vector<float> lo(n);
    std::vector<float> hi(n);
    for (std::size_t i = 0; i < n; ++i) {
        lo[i] = extents[i].min;
        hi[i] = extents[i].max;
        // A maximum that is not a number or lies below the minimum would make the range negative,
        // so it collapses to the minimum.
        if (std::isnan(hi[i]) || hi[i] < lo[i])
            hi[i] = lo[i];
    }
    // Every column gets the same fraction f of its own range. Minimums 20 and 40, maximums 100 and
    // 140 and 150 available give f = (150 - 60) / (240 - 60) = 0.5, hence widths 60 and 90. The
    // branch for nearly equal sums keeps the division away from zero.
    if (content_driven) {
        const float sum_max = sum_of(hi);
        const float sum_min = sum_of(lo);
        float f = 1;
        if (sum_max <= available)
            f = 1;
        else if (sum_min >= available)
            f = 0;
        else if (sum_max - sum_min < kWidthTolerance)
            f = 0;
        else
            f = (available - sum_min) / (sum_max - sum_min);
        for (std::size_t i = 0; i < n; ++i)
            widths[i] = std::fmax(lo[i] + f * (hi[i] - lo[i]), kMinColumnWidth);
    } else {
        // Columns below their minimum are raised to it, and the others pay in proportion to what
        // they can spare. Widths 50 and 150 with minimums 80 and 60 have deficit 30 and surplus
        // 90, so k is 1/3 and the result is 80 and 120, the same sum. When the surplus is too
        // small, k stops at 1, every column ends at its minimum and the sum grows.
        float deficit = 0;
        float surplus = 0;
        for (std::size_t i = 0; i < n; ++i) {
            deficit += std::fmax(0.0F, lo[i] - widths[i]);
            surplus += std::fmax(0.0F, widths[i] - lo[i]);
        }
        if (deficit >= kWidthTolerance) {
            const float k = std::fmin(deficit / std::fmax(surplus, kWidthTolerance), 1.0F);
            for (std::size_t i = 0; i < n; ++i)
                widths[i] = widths[i] < lo[i] ? lo[i] : widths[i] - k * (widths[i] - lo[i]);
        }
    }
    // A table that was already wider than the available space may stay that wide but not grow
    // further. This last scaling can push columns below their content minimum again.
    const float limit = std::fmax(std::isnan(total) ? available : total, available);
    const float sum = sum_of(widths);
    if (sum > limit)
        scale(widths, limit / sum);
    total = sum_of(widths);
}

// A left border set on the first cell wins over the table-level one.
std::optional<doc::Border> left_border_for_edge(const doc::Table& table, const doc::ResolvedTableStyle* style)
{
    if (!table.rows.empty() && !table.rows[0].cells.empty()) {
        const auto& props = table.rows[0].cells[0].props;
        if (props.borders && props.borders->left)
            return props.borders->left;
    }
    return table_level_borders(table.props, style).left;
}

}

// A grid of 3 with a row spanning 2 + 2 gives 4; table_grid then drops the stored grid because the
// lengths differ. The floor of 1 also keeps its even division from dividing by zero.
std::size_t table_column_count(const doc::Table& table)
{
    std::size_t n = table.grid.size();
    for (const auto& row : table.rows) {
        std::size_t sum = 0;
        for (const auto& cell : row.cells)
            sum += cell_span(cell.props);
        n = std::max(n, sum);
    }
    return std::max<std::size_t>(n, 1);
}

CellMargins table_cell_margins(const doc::TableProps& props, const doc::ResolvedTableStyle* style)
{
    if (props.cellMargins)
        return *props.cellMargins;
    if (style && style->parts.cellMargins)
        return *style->parts.cellMargins;
    return kDefaultCellMargins;
}

TableGrid table_grid(LayoutState& state, const doc::Table& table, const doc::ResolvedTableStyle* style,
                     float available, std::uint32_t depth, std::optional<float> reference_width)
{
    const doc::TableProps& props = table.props;
    const std::size_t n = table_column_count(table);
    TableGrid grid;
    auto& widths = grid.widths;

    if (n != table.grid.size()) {
        widths.assign(n, available / static_cast<float>(n));
    } else {
        widths.reserve(n);
        for (const float g : table.grid)
            widths.push_back(std::isfinite(g) ? std::fmax(g, kMinColumnWidth) : kNonFiniteGridWidth);
    }

    // Uniform cell widths that agree with the grid's sum replace it.
    if (!table.rows.empty() && table.rows[0].cells.size() == n) {
        const auto& first = table.rows[0].cells;
        // Taken only when every row has exactly n unspanned cells whose widths repeat the first
        // row's exactly, without percentages. Since the sums agree within the tolerance, this
        // redistributes width between columns but leaves the table's total practically unchanged.
        bool usable = std::all_of(first.begin(), first.end(), [](const doc::Cell& c) { return c.props.width.has_value(); });
        if (usable) {
            float sum = 0;
            for (const auto& c : first)
                sum += *c.props.width;
            usable = std::fabs(sum - sum_of(widths)) <= kWidthTolerance;
        }
        for (std::size_t r = 0; usable && r < table.rows.size(); ++r) {
            const auto& cells = table.rows[r].cells;
            if (cells.size() != n) {
                usable = false;
                break;
            }
            for (std::size_t i = 0; i < n && usable; ++i) {
                const auto& p = cells[i].props;
                usable = p.span <= 1 && !p.widthPct && p.width && *p.width == *first[i].props.width;
            }
        }
        if (usable) {
            for (std::size_t i = 0; i < n; ++i)
                widths[i] = *first[i].props.width;
        }
    }

    float total = sum_of(widths);
    std::optional<float> target;
    // A positive percentage takes precedence over an absolute width; zero or negative values of
    // either are ignored. With 400 available, 50 percent aims at 200.
    if (props.widthPct && *props.widthPct > 0) {
        const float base = reference_width && depth == 1 ? *reference_width : available;
        target = base * std::fmin(*props.widthPct / 100.0F, kMaxPercentFactor);
    } else if (props.width && *props.width > 0) {
        target = *props.width;
    }
    if (target) {
        scale(widths, *target / std::fmax(total, 1.0F));
        total = *target;
    }

    // Moderate overflow is left alone at this step: with 400 available, a total of 500 stays,
    // while 700 is scaled down to 400.
    if (!props.fixed && total > kOverflowFactor * available) {
        scale(widths, available / std::fmax(total, 1.0F));
        total = available;
    }

    const bool plain_view = state.options && state.options->view_mode == ViewMode::PlainView;
    // Fixed tables are shrunk here too. Columns raised to the floor can make the sum exceed the
    // available width, so the total is summed again instead of being set to it.
    if (depth == 1 && plain_view && available > 0 && total > available) {
        const float floor = std::fmin(available / static_cast<float>(n), kPlainViewColumnFloor);
        for (float& w : widths)
            w = std::fmax(w * available / std::fmax(total, 1.0F), floor);
        total = sum_of(widths);
    }

    if (!props.fixed) {
        // Measuring works on the live layout state, so the counter is put back afterwards;
        // otherwise equations counted while measuring would advance it ahead of the actual layout.
        const std::uint32_t saved_counter = state.equation_counter;
        const auto extents = table_column_extents(state, table, style, depth);
        state.equation_counter = saved_counter;
        if (extents && std::isfinite(available) && extents->size() == n) {
            const bool content_driven = !props.width && !props.widthPct && !any_cell_width(table);
            fit_to_content(widths, total, *extents, available, content_driven);
        }
    }

    grid.offsets.resize(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        grid.offsets[i + 1] = grid.offsets[i] + widths[i];
    grid.width = total;
    grid.margins = table_cell_margins(props, style);

    // The indent and the edge shift below count only for left alignment without bidiVisual; the
    // alignment branches further down overwrite x.
    float x = props.indent.value_or(0);
    // Without a document the newer rule applies: the edge moves right by half the border's width,
    // at most 6. Older modes instead move it left by the first cell's left margin, index 1.
    const std::uint32_t compat = state.document ? state.document->settings->compatMode : kFirstGridEdgeCompatMode;
    if (compat >= kFirstGridEdgeCompatMode) {
        const auto border = left_border_for_edge(table, style);
        if (border_drawn(border))
            x += std::fmin(border->width, kMaxLeftBorderForEdge) / 2;
    } else if (!table.rows.empty() && !table.rows[0].cells.empty()) {
        const auto& first = table.rows[0].cells[0].props;
        x -= first.margins ? (*first.margins)[1] : grid.margins[1];
    } else {
        x -= grid.margins[1];
    }
    const doc::ParaAlign align = props.align.value_or(doc::ParaAlign::Left);
    if (align == doc::ParaAlign::Center) {
        x = (available - total) / 2;
    } else if (align == doc::ParaAlign::Right) {
        x = props.bidiVisual ? 0.0F : available - total;
    } else if (props.bidiVisual) {
        // Mirrored tables measure the indent from the right edge of the available space.
        x = available - total - props.indent.value_or(0);
    }
    grid.x = x;
    return grid;
}

CellMargins cell_margins(const doc::Document& document, const doc::Table& table, std::size_t row, std::size_t column)
{
    if (row < table.rows.size() && column < table.rows[row].cells.size()) {
        const auto& props = table.rows[row].cells[column].props;
        if (props.margins)
            return *props.margins;
    }
    // The style is resolved only when it can matter, as the table's own margins would override it
    // anyway.
    const bool styled = !table.props.cellMargins && table.props.style;
    const std::optional<doc::ResolvedTableStyle> style =
        styled ? doc::resolve_table_style(*document.styles, *table.props.style) : std::nullopt;
    return table_cell_margins(table.props, style ? &*style : nullptr);
}

float first_cell_left_margin(const doc::Document& document, const doc::Table& table)
{
    return cell_margins(document, table, 0, 0)[1];
}

std::optional<doc::NumRef> paragraph_num_ref(const doc::Document& document, const doc::Paragraph& paragraph)
{
    std::optional<doc::NumRef> ref = paragraph.props().numbering;
    if (!ref)
        ref = style_num_ref(*document.styles, doc::paragraph_style_id(paragraph.props()));
    // An own reference to list 0 is still a reference, so it keeps the style's list from being
    // looked up and ends as none here.
    if (!ref || ref->num == 0)
        return std::nullopt;
    return ref;
}

std::optional<doc::Level> paragraph_list_level(const doc::Document& document, const doc::Paragraph& paragraph)
{
    const auto ref = paragraph_num_ref(document, paragraph);
    if (!ref)
        return std::nullopt;
    const doc::Numbering& numbering = *document.numbering;
    const auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                  [&](const doc::Num& n) { return n.id == ref->num; });
    if (num == numbering.nums.end())
        return std::nullopt;
    // Overrides are searched before the abstract definition, so an overridden level is found even
    // if that definition does not exist.
    for (const auto& [level, definition] : num->levelOverrides) {
        if (level == ref->level)
            return definition;
    }
    const auto abstract = std::find_if(numbering.abstracts.begin(), numbering.abstracts.end(),
                                       [&](const doc::AbstractNum& a) { return a.id == num->abstractId; });
    if (abstract == numbering.abstracts.end() || ref->level >= abstract->levels.size())
        return std::nullopt;
    return abstract->levels[ref->level];
}

// Merged cells are left out but still advance the column: spans 1, 2, 1 with the middle cell
// merged give starts 0 and 3 and leave column at 4 when it began at 0.
std::vector<std::uint64_t> row_cell_start_columns(std::span<const doc::Cell> cells, std::uint64_t& column)
{
    std::vector<std::uint64_t> starts;
    for (const auto& cell : cells) {
        if (cell.props.vmerge == doc::VMerge::None)
            starts.push_back(column);
        column += cell_span(cell.props);
    }
    return starts;
}

// Rows without continuations get an empty list, so the result can be indexed by row.
std::vector<std::vector<std::uint64_t>> continuation_columns(std::span<const doc::Row> rows)
{
    std::vector<std::vector<std::uint64_t>> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<std::uint64_t> columns;
        std::uint64_t column = 0;
        for (const auto& cell : row.cells) {
            if (cell.props.vmerge == doc::VMerge::Continue)
                columns.push_back(column);
            column += cell_span(cell.props);
        }
        out.push_back(std::move(columns));
    }
    return out;
}

std::vector<ContentWidths> clean_extents(std::span<const ContentWidths> extents)
{
    // An infinite maximum becomes 0 here and is then raised to the minimum, so 30 and infinity end
    // as 30 and 30.
    const auto clean = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0F, kMaxExtent) : 0.0F; };
    std::vector<ContentWidths> out;
    out.reserve(extents.size());
    for (const auto& e : extents) {
        ContentWidths c{clean(e.min), clean(e.max)};
        c.max = std::fmax(c.max, c.min);
        out.push_back(c);
    }
    return out;
}

}
