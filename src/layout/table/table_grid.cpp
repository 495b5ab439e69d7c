#include "layout/table/table_grid.h"

#include "doc/props/bounds.h"
#include "doc/props/resolve.h"
#include "layout/table/content_widths.h"
#include "layout/table/row_cache.h"
#include "layout/table/table_regions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

namespace calvera::layout {

namespace {

constexpr float kMinColumnWidth = 4;
constexpr float kNonFiniteGridWidth = 72;
constexpr float kWidthTolerance = 0.01F;
constexpr float kMaxPercentFactor = 10;
constexpr float kOverflowFactor = 1.5F;
constexpr float kPlainViewColumnFloor = 28;
constexpr float kMaxLeftBorderForEdge = 12;
// Paragraphs are measured on one line as wide as this, so only forced breaks break them.
constexpr float kMeasuringWidth = 100000;
constexpr float kMaxPreferredWidth = 100000;
// Below this depth nested tables are measured by their preferred width alone.
constexpr std::uint32_t kMaxMeasuredDepth = 7;
constexpr std::uint32_t kFirstGridEdgeCompatMode = 15;
constexpr float kMaxExtent = doc::kMaxLength;

float finite_sum(std::span<const float> values)
{
    float sum = 0;
    for (const float v : values) {
        if (std::isfinite(v))
            sum += v;
    }
    return sum;
}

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

// A NaN never replaces a value already held.
void raise_to(ContentWidths& held, const ContentWidths& other)
{
    if (other.min > held.min)
        held.min = other.min;
    if (other.max > held.max)
        held.max = other.max;
}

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

std::optional<doc::NumRef> style_num_ref(const doc::StyleSheet& sheet, std::string_view style_id)
{
    return doc::apply_style_chain(sheet, style_id, {}, {}).para.numbering;
}

// The paragraphs' list levels, looked up once per paragraph style in a measurement.
class NumRefMemo {
public:
    std::optional<doc::NumRef> get(const doc::Document& document, const doc::Paragraph& paragraph)
    {
        if (paragraph.props().numbering)
            return usable(paragraph.props().numbering);
        const std::string_view id = doc::paragraph_style_id(paragraph.props());
        for (const auto& [style, ref] : m_styles) {
            if (style == id)
                return ref;
        }
        auto ref = usable(style_num_ref(*document.styles, id));
        m_styles.emplace_back(std::string(id), ref);
        return ref;
    }

private:
    static std::optional<doc::NumRef> usable(std::optional<doc::NumRef> ref)
    {
        if (ref && ref->num == 0)
            return std::nullopt;
        return ref;
    }

    std::vector<std::pair<std::string, std::optional<doc::NumRef>>> m_styles;
};

struct ExtentPass {
    LayoutState& state;
    const doc::Document& document;
    // Labels are counted on a copy, so measuring leaves the run's list counters as they were.
    doc::ListCounters counters;
    NumRefMemo refs;
    bool any_content = false;
};

float table_preferred_width(const doc::Table& table)
{
    const float grid_sum = finite_sum(table.grid);
    float r = 0;
    if (table.props.width) {
        r = std::isfinite(*table.props.width) ? *table.props.width : grid_sum;
    } else if (table.props.widthPct) {
        r = grid_sum;
    } else {
        r = table.rows.empty() || !any_cell_width(table) ? 0.0F : grid_sum;
    }
    if (std::isnan(r))
        return 0;
    return std::clamp(r, 0.0F, kMaxPreferredWidth);
}

std::optional<std::vector<ContentWidths>> column_extents(ExtentPass& pass, const doc::Table& table,
                                                         const doc::ResolvedTableStyle* style, std::uint32_t depth);

bool extents_reusable(const LayoutState& state)
{
    return state.context && state.document && state.options && !state.paragraph_layouter && !state.field_context &&
           state.page_field_overrides.empty() && state.context->table_rows.keep &&
           state.context->table_rows.paused == 0;
}

}

// The measured content of one row's cells as the row cache keeps it: per cell, none for a merge
// continuation.
struct TableExtentRecord {
    RowEffects effects;
    std::vector<std::optional<ContentWidths>> cells;
};

namespace {

// Tells measured rows from laid-out ones in the row cache's scopes.
constexpr char kExtentOwner = 0;

// Measures the rows of one table through the context's row cache, as RowReuse lays them out.
class ExtentReuse {
public:
    ExtentReuse(ExtentPass& pass, const doc::Table& table, std::size_t columns, std::uint32_t depth)
        : m_pass(pass),
          m_table(table),
          m_cache(pass.state.context->table_rows),
          m_scope(row_scope(pass.state, &kExtentOwner, doc::StoryRef::body(), {}, depth,
                            {static_cast<std::uint32_t>(columns), std::bit_cast<std::uint32_t>(kMeasuringWidth)},
                            table))
    {
    }

    // The kept cells of row `r`, the run left as measuring them would; none when the row must be
    // measured.
    const std::vector<std::optional<ContentWidths>>* find(std::size_t r)
    {
        const doc::Row& row = m_table.rows[r];
        m_hash = row_hash(row, r);
        const auto [first, last] = m_cache.extents.equal_range(m_hash);
        for (auto it = first; it != last; ++it) {
            const TableExtentRecord& record = *it->second.record;
            if (!effects_apply(record.effects, m_scope, r, row, m_pass.state, m_pass.counters))
                continue;
            it->second.last_run = m_cache.run;
            replay_effects(record.effects, m_pass.state, m_pass.counters);
            return &record.cells;
        }
        return nullptr;
    }

    void keep(std::size_t r, RowRecording& recording, std::vector<std::optional<ContentWidths>> cells)
    {
        auto record = std::make_shared<TableExtentRecord>();
        recording.finish(record->effects, m_scope.scope(), r, m_table.rows[r], m_pass.counters);
        record->cells = std::move(cells);
        m_cache.extents.emplace(m_hash, TableRowCache::ExtentEntry{std::move(record), m_cache.run});
    }

private:
    ExtentPass& m_pass;
    const doc::Table& m_table;
    TableRowCache& m_cache;
    ScopeMatch m_scope;
    std::uint64_t m_hash = 0;
};

ContentWidths nested_table_extents(ExtentPass& pass, const doc::Table& nested, std::uint32_t depth)
{
    if (depth > kMaxMeasuredDepth)
        return {};
    const float r = table_preferred_width(nested);
    ContentWidths out{r, r};
    if (nested.props.fixed && r > 0)
        return out;
    // Initialised rather than assigned: assigning an optional style compiles the style's moves here.
    const std::optional<doc::ResolvedTableStyle> style =
        nested.props.style ? doc::resolve_table_style(*pass.document.styles, *nested.props.style) : std::nullopt;
    if (const auto inner = column_extents(pass, nested, style ? &*style : nullptr, depth + 1)) {
        ContentWidths sums;
        for (const auto& e : *inner) {
            sums.min += e.min;
            sums.max += e.max;
        }
        raise_to(out, sums);
    }
    return out;
}

// The widest and narrowest the cell's content is, without its margins.
ContentWidths cell_content_extent(ExtentPass& pass, const doc::Cell& cell, const CellText* formatting,
                                  std::uint32_t depth)
{
    ContentWidths content;
    for (const auto& block : cell.blocks) {
        if (const auto* paragraph = block->paragraph()) {
            // The label goes straight into the call: one held and moved would compile its moves here.
            const auto ref = pass.refs.get(pass.document, *paragraph);
            raise_to(content, paragraph_content_widths(
                                  pass.state, *paragraph, formatting,
                                  ref ? doc::list_label(pass.counters, *pass.document.numbering, ref->num, ref->level)
                                      : std::nullopt,
                                  kMeasuringWidth));
        } else if (const auto* nested = block->table()) {
            raise_to(content, nested_table_extents(pass, *nested, depth));
        }
    }
    return content;
}

std::optional<std::vector<ContentWidths>> column_extents(ExtentPass& pass, const doc::Table& table,
                                                         const doc::ResolvedTableStyle* style, std::uint32_t depth)
{
    const CellMargins table_margins = table_cell_margins(table.props, style);
    const std::size_t n = table_column_count(table);
    std::vector<ContentWidths> extents(n);
    struct Spanning {
        std::size_t start = 0;
        std::uint32_t span = 0;
        ContentWidths extent;
    };
    std::vector<Spanning> spanning;
    std::optional<RegionCache> regions;
    if (style)
        regions.emplace(*style);
    const std::uint32_t band = style ? doc::effective_band_size(style->parts.bandSize) : 1;
    bool any_content = false;
    std::optional<ExtentReuse> reuse;
    if (extents_reusable(pass.state))
        reuse.emplace(pass, table, n, depth);

    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        const std::vector<std::optional<ContentWidths>>* kept = reuse ? reuse->find(r) : nullptr;
        std::optional<RowRecording> recording;
        std::vector<std::optional<ContentWidths>> measured;
        if (reuse && !kept) {
            recording.emplace(pass.state, pass.counters);
            measured.reserve(row.cells.size());
        }
        std::size_t column = 0;
        for (std::size_t ci = 0; ci < row.cells.size(); ++ci) {
            const auto& cell = row.cells[ci];
            const std::uint32_t span = cell_span(cell.props);
            const std::size_t start = column;
            column += span;
            if (cell.props.vmerge == doc::VMerge::Continue) {
                if (recording)
                    measured.emplace_back();
                continue;
            }
            ContentWidths content;
            if (kept && ci < kept->size() && (*kept)[ci]) {
                content = *(*kept)[ci];
            } else {
                const CellText* formatting = nullptr;
                if (regions) {
                    const CellPlace place{r, table.rows.size(), start, span, n};
                    formatting = &regions->formatting(cell_region_mask(table.props.look, band, place));
                }
                content = cell_content_extent(pass, cell, formatting, depth);
                if (recording)
                    measured.push_back(content);
            }
            if (content.max > 0)
                any_content = true;
            const CellMargins own = cell.props.margins ? *cell.props.margins : table_margins;
            const float sides = own[1] + own[3];
            content.min += sides;
            content.max += sides;
            if (span == 1) {
                if (start < n)
                    raise_to(extents[start], content);
            } else {
                spanning.push_back({start, span, content});
            }
        }
        if (recording)
            reuse->keep(r, *recording, std::move(measured));
    }
    for (const auto& cell : spanning) {
        const std::size_t end = std::min<std::size_t>(cell.start + cell.span, n);
        if (end <= cell.start)
            continue;
        ContentWidths sum;
        for (std::size_t i = cell.start; i < end; ++i) {
            sum.min += extents[i].min;
            sum.max += extents[i].max;
        }
        const float count = static_cast<float>(end - cell.start);
        const float add_min = std::fmax(cell.extent.min - sum.min, 0.0F) / count;
        const float add_max = std::fmax(cell.extent.max - sum.max, 0.0F) / count;
        for (std::size_t i = cell.start; i < end; ++i) {
            extents[i].min += add_min;
            extents[i].max += add_max;
        }
    }
    pass.any_content = pass.any_content || any_content;
    if (!any_content)
        return std::nullopt;
    return extents;
}

void fit_to_content(std::vector<float>& widths, float& total, const std::vector<ContentWidths>& extents,
                    float available, bool content_driven)
{
    const std::size_t n = widths.size();
    std::vector<float> lo(n);
    std::vector<float> hi(n);
    for (std::size_t i = 0; i < n; ++i) {
        lo[i] = extents[i].min;
        hi[i] = extents[i].max;
        if (std::isnan(hi[i]) || hi[i] < lo[i])
            hi[i] = lo[i];
    }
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
    const float limit = std::fmax(std::isnan(total) ? available : total, available);
    const float sum = sum_of(widths);
    if (sum > limit)
        scale(widths, limit / sum);
    total = sum_of(widths);
}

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

    if (!props.fixed && total > kOverflowFactor * available) {
        scale(widths, available / std::fmax(total, 1.0F));
        total = available;
    }

    const bool plain_view = state.options && state.options->view_mode == ViewMode::PlainView;
    if (depth == 1 && plain_view && available > 0 && total > available) {
        const float floor = std::fmin(available / static_cast<float>(n), kPlainViewColumnFloor);
        for (float& w : widths)
            w = std::fmax(w * available / std::fmax(total, 1.0F), floor);
        total = sum_of(widths);
    }

    if (!props.fixed) {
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

    float x = props.indent.value_or(0);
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
        x = available - total - props.indent.value_or(0);
    }
    grid.x = x;
    return grid;
}

std::optional<std::vector<ContentWidths>> table_column_extents(LayoutState& state, const doc::Table& table,
                                                               const doc::ResolvedTableStyle* style,
                                                               std::uint32_t depth)
{
    if (!state.document || !state.context)
        return std::nullopt;
    ExtentPass pass{state, *state.document, state.list_counters, {}, false};
    return column_extents(pass, table, style, depth);
}

CellMargins cell_margins(const doc::Document& document, const doc::Table& table, std::size_t row, std::size_t column)
{
    if (row < table.rows.size() && column < table.rows[row].cells.size()) {
        const auto& props = table.rows[row].cells[column].props;
        if (props.margins)
            return *props.margins;
    }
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
