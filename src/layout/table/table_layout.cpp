#include "layout/table/table_layout.h"

#include "doc/props/bounds.h"
#include "doc/styles/table_style.h"
#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/table/line_extent.h"
#include "layout/table/row_cache.h"
#include "layout/table/table_grid.h"
#include "layout/table/table_regions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace calvera::layout {

namespace {

constexpr float kMinContentWidth = 4;
constexpr float kMinRowHeight = 4;
constexpr float kMinLineLength = 4;
constexpr float kMaxLineLength = doc::kMaxLength;
// Vertical text without an exact row height is measured on lines this long.
constexpr float kMeasuringLineLength = 648;
constexpr float kFitTolerance = 0.01F;

float finite_positive(float v) { return std::isfinite(v) && v > 0 ? v : 0.0F; }

// The paragraph cache, width cache and proofing states are moved aside while a measuring pass runs
// and moved back afterwards, dropping whatever the pass put in: the same layouts as a pass over
// copies of the caches, without copying them.
class ScratchCaches {
public:
    explicit ScratchCaches(LayoutState& state) : m_state(state)
    {
        LayoutContext& context = *state.context;
        m_paragraphs = std::move(context.paragraph_cache);
        m_widths = std::move(context.width_cache);
        m_proofs = std::move(context.proof_caches.proof_states);
        context.paragraph_cache.clear();
        context.width_cache.clear();
        context.proof_caches.proof_states.clear();
        m_equations = state.equation_counter;
        m_lists = state.list_counters;
        ++context.table_rows.paused;
    }
    ~ScratchCaches()
    {
        LayoutContext& context = *m_state.context;
        --context.table_rows.paused;
        context.paragraph_cache = std::move(m_paragraphs);
        context.width_cache = std::move(m_widths);
        context.proof_caches.proof_states = std::move(m_proofs);
        m_state.equation_counter = m_equations;
        m_state.list_counters = std::move(m_lists);
    }
    ScratchCaches(const ScratchCaches&) = delete;
    ScratchCaches& operator=(const ScratchCaches&) = delete;

private:
    LayoutState& m_state;
    decltype(LayoutContext::paragraph_cache) m_paragraphs;
    decltype(LayoutContext::width_cache) m_widths;
    decltype(ProofCaches::proof_states) m_proofs;
    std::uint32_t m_equations = 0;
    doc::ListCounters m_lists;
};

bool empty_last_paragraph(const doc::Cell& cell)
{
    if (cell.blocks.empty())
        return false;
    const doc::Paragraph* last = cell.blocks.back()->paragraph();
    return last && last->text().empty();
}

struct CellRecord {
    const doc::Cell* cell = nullptr;
    std::vector<PageItem> items;
    EdgeBorders edges;
    std::optional<doc::Rgb> shading;
    doc::ContentVAlign valign = doc::ContentVAlign::Top;
    doc::VMerge vmerge = doc::VMerge::None;
    doc::TextDirection direction = doc::TextDirection::Horizontal;
    const CellText* formatting = nullptr;
    std::size_t start = 0;
    float leading = 0;
    float trailing = 0;
    float left = 0;
    float width = 0;
    float content_top = 0;  // top border + the row's largest top margin
    float content_height = 0;
    float required = 0;
    // Vertical text: the line length, the thickness across the lines and what a second layout at
    // another length starts from.
    float line_length = 0;
    float thickness = 0;
    std::uint32_t equations_before = 0;
    std::shared_ptr<const doc::ListCounters> lists_before;
    bool hidden_mark = false;  // hideMark over an empty last paragraph, horizontal text

    bool vertical() const { return direction != doc::TextDirection::Horizontal; }
};

struct RowWork {
    std::vector<CellRecord> cells;
    float max_top = 0;
    float max_bottom = 0;
    float height = 0;
    float bottom_inset = 0;
    // A row taken whole from the row cache has no cells here: its laid-out row is in the record.
    std::shared_ptr<const TableRowRecord> taken;
    // A row laid out now whose record is completed, and filed, once the row is drawn.
    std::shared_ptr<TableRowRecord> pending;
    std::uint64_t pending_hash = 0;
};

struct TableRun {
    LayoutState& state;
    const TableEnv& env;
    doc::StoryRef story;
    const doc::Table& table;
    std::span<const std::uint32_t> path;
    std::uint32_t depth;
    TableGrid grid;
    doc::Borders borders;
    std::optional<doc::ResolvedTableStyle> style;
    std::optional<RegionCache> regions;
    std::uint32_t band = 1;
    std::vector<std::vector<std::uint64_t>> continuations;
    // One buffer for the paths of all cells; a nested table's run has its own.
    std::vector<std::uint32_t> cell_path;

    CellFlow flow(const doc::Cell& cell, std::size_t row, std::size_t index, float width, const CellText* formatting)
    {
        if (!env.lay_out_cell)
            return {};
        cell_path.assign(path.begin(), path.end());
        cell_path.push_back(static_cast<std::uint32_t>(row));
        cell_path.push_back(static_cast<std::uint32_t>(index));
        CellFlowRequest request{story, &cell, cell_path, width, formatting, depth};
        return env.lay_out_cell(state, request);
    }

    bool continues_at(std::size_t row, std::uint64_t column) const
    {
        if (row >= continuations.size())
            return false;
        const auto& columns = continuations[row];
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    }
};

void lay_out_vertical(TableRun& run, CellRecord& record, const doc::Row& row, std::size_t r, std::size_t ci,
                      float overhead, float max_bottom)
{
    const doc::Cell& cell = *record.cell;
    record.equations_before = run.state.equation_counter;
    record.lists_before = std::make_shared<const doc::ListCounters>(run.state.list_counters);
    const auto& props = row.props;
    float length = 0;
    if (props.height && std::isfinite(*props.height) && *props.height > 0 && props.heightRule == doc::HeightRule::Exact) {
        length = std::clamp(*props.height + max_bottom - overhead, kMinLineLength, kMaxLineLength);
    } else {
        float natural = 0;
        if (run.state.context) {
            const ScratchCaches scratch(run.state);
            const CellFlow measured = run.flow(cell, r, ci, kMeasuringLineLength, record.formatting);
            natural = natural_line_length(measured.items);
        }
        length = std::clamp(natural + 0.5F, kMinLineLength, kMeasuringLineLength);
    }
    CellFlow laid = run.flow(cell, r, ci, length, record.formatting);
    record.items = std::move(laid.items);
    record.thickness = std::fmax(laid.height, laid.float_bottom);
    record.line_length = length;
    record.content_height = length;
}

RowWork lay_out_row(TableRun& run, std::size_t r)
{
    const doc::Row& row = run.table.rows[r];
    const std::size_t n = run.grid.widths.size();
    const bool bidi = run.table.props.bidiVisual;
    const bool last_row = r + 1 == run.table.rows.size();
    RowWork work;
    for (const auto& cell : row.cells) {
        const CellMargins m = cell.props.margins ? *cell.props.margins : run.grid.margins;
        work.max_top = std::fmax(work.max_top, m[0]);
        work.max_bottom = std::fmax(work.max_bottom, m[2]);
    }
    const float margin_sum = work.max_top + work.max_bottom;
    const doc::Borders* exceptions =
        row.props.exceptions && row.props.exceptions->borders ? &*row.props.exceptions->borders : nullptr;

    float requirement = 0;
    float max_overhead = 0;
    bool all_hidden = !row.cells.empty();
    std::size_t column = 0;
    for (std::size_t ci = 0; ci < row.cells.size(); ++ci) {
        const doc::Cell& cell = row.cells[ci];
        CellRecord record;
        record.cell = &cell;
        record.vmerge = cell.props.vmerge;
        record.direction = cell.props.textDirection;
        const std::uint32_t span = cell_span(cell.props);
        record.start = column;
        column += span;
        const CellPlace place{r, run.table.rows.size(), record.start, span, n};

        const RegionSummary* summary = nullptr;
        if (run.regions) {
            const doc::TableRegionMask mask = cell_region_mask(run.table.props.look, run.band, place);
            record.formatting = &run.regions->formatting(mask);
            summary = &run.regions->summary(mask);
        }
        const doc::Borders* own = cell.props.borders ? &*cell.props.borders : nullptr;
        record.edges = cell_edge_borders(run.borders, exceptions, summary, own, place, bidi);
        record.shading = cell.props.shading ? cell.props.shading : summary ? summary->shading : std::nullopt;
        record.valign = cell.props.valign   ? *cell.props.valign
                        : summary && summary->valign ? *summary->valign
                                                      : doc::ContentVAlign::Top;

        const std::size_t end = std::min<std::size_t>(record.start + span, n);
        float left = run.grid.offsets[std::min(record.start, n)];
        float right = end <= n ? run.grid.offsets[end] : run.grid.width;
        if (bidi) {
            const float mirrored_left = std::fmax(run.grid.width - right, 0.0F);
            right = std::fmax(run.grid.width - left, 0.0F);
            left = mirrored_left;
        }
        record.left = left;
        record.width = right - left;
        const CellMargins m = cell.props.margins ? *cell.props.margins : run.grid.margins;
        record.leading = bidi ? m[3] : m[1];
        record.trailing = bidi ? m[1] : m[3];
        const float content_width = std::fmax(record.width - record.leading - record.trailing, kMinContentWidth);

        const float top_border = border_extent(record.edges.top);
        const float overhead = top_border + margin_sum + (last_row ? border_extent(record.edges.bottom) : 0.0F);
        record.content_top = top_border + work.max_top;
        max_overhead = std::fmax(max_overhead, overhead);

        if (record.vertical()) {
            lay_out_vertical(run, record, row, r, ci, overhead, work.max_bottom);
        } else {
            CellFlow laid = run.flow(cell, r, ci, content_width, record.formatting);
            record.hidden_mark = cell.props.hideMark && empty_last_paragraph(cell);
            const float flow_height = record.hidden_mark ? laid.last_top : laid.height;
            record.content_height = std::fmax(flow_height, laid.float_bottom);
            record.items = std::move(laid.items);
            for (auto& item : record.items)
                offset_item(item, record.left + record.leading, record.content_top);
        }
        if (!record.hidden_mark || record.vertical())
            all_hidden = false;
        record.required = record.content_height + overhead;
        if (record.vmerge != doc::VMerge::Restart)
            requirement = std::fmax(requirement, record.required);
        work.bottom_inset = std::fmax(work.bottom_inset,
                                      work.max_bottom + (last_row ? border_extent(record.edges.bottom) : 0.0F));
        work.cells.push_back(std::move(record));
    }

    float height = requirement;
    const auto& props = row.props;
    if (props.height && std::isfinite(*props.height) && *props.height > 0) {
        if (props.heightRule == doc::HeightRule::Exact)
            height = *props.height + work.max_bottom;
        else
            height = std::fmax(requirement, *props.height + max_overhead);
    }
    work.height = std::fmax(height, all_hidden ? 0.0F : kMinRowHeight);
    return work;
}

// The rows a restart cell merges into below `r`: those continuing at its column, up to the first
// that does not.
std::size_t merge_end(const TableRun& run, std::size_t r, std::uint64_t column, std::size_t row_count)
{
    std::size_t end = r + 1;
    while (end < row_count && run.continues_at(end, column))
        ++end;
    return end;
}

void apply_vertical_merges(const TableRun& run, std::vector<RowWork>& rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const CellRecord& record : rows[r].cells) {
            if (record.vmerge != doc::VMerge::Restart)
                continue;
            const std::size_t end = merge_end(run, r, record.start, rows.size());
            float sum = 0;
            for (std::size_t k = r; k < end; ++k)
                sum += rows[k].height;
            if (sum < record.required)
                rows[end - 1].height += record.required - sum;
        }
    }
}

void emit_vertical_content(TableRun& run, CellRecord& record, std::size_t r, std::size_t ci, float merged,
                           std::vector<PageItem>& out)
{
    float length = std::clamp(merged - (record.required - record.line_length), kMinLineLength, kMaxLineLength);
    float thickness = record.thickness;
    std::vector<PageItem> items = std::move(record.items);
    if (std::fabs(length - record.line_length) > kFitTolerance) {
        // Laid out again from where the first layout of the cell started.
        const std::uint32_t equations_after = run.state.equation_counter;
        doc::ListCounters lists_after = run.state.list_counters;
        run.state.equation_counter = record.equations_before;
        if (record.lists_before)
            run.state.list_counters = *record.lists_before;
        CellFlow laid = run.flow(*record.cell, r, ci, length, record.formatting);
        run.state.equation_counter = equations_after;
        run.state.list_counters = std::move(lists_after);
        items = std::move(laid.items);
        thickness = std::fmax(laid.height, laid.float_bottom);
    } else {
        length = record.line_length;
    }
    const float free = std::fmax(record.width - record.leading - record.trailing, 0.0F);
    float align = 0;
    if (record.valign == doc::ContentVAlign::Bottom)
        align = free - thickness;
    else if (record.valign == doc::ContentVAlign::Center)
        align = (free - thickness) / 2;
    align = std::fmax(align, 0.0F);
    const bool down = record.direction == doc::TextDirection::Down;
    const float x = down ? record.left + record.leading + free - align : record.left + record.leading + align;
    const float y = down ? record.content_top : length + record.content_top;
    for (auto& item : items) {
        rotate_item(item, down ? Turn::Clockwise : Turn::CounterClockwise, x, y);
        out.push_back(std::move(item));
    }
}

std::uint32_t float_bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The columns the rows are laid out across.
std::vector<std::uint32_t> grid_bits(const TableGrid& grid)
{
    std::vector<std::uint32_t> bits;
    bits.reserve(grid.widths.size() + grid.offsets.size() + 6);
    for (const float w : grid.widths)
        bits.push_back(float_bits(w));
    for (const float o : grid.offsets)
        bits.push_back(float_bits(o));
    for (const float m : grid.margins)
        bits.push_back(float_bits(m));
    bits.push_back(float_bits(grid.x));
    bits.push_back(float_bits(grid.width));
    return bits;
}

}

// One laid-out row as the row cache keeps it, with what its layout read and changed of the run.
struct TableRowRecord {
    RowEffects effects;
    // A row outside vertical merges is kept as drawn; a row in one as measured (without cell
    // pointers), as its height and the merged cells' extents depend on the rows around it.
    std::optional<RowLayout> layout;
    RowWork work;
};

namespace {

// Lays the rows of one table out through the context's row cache: a row whose record still holds
// is taken from it, with the counters, the used keys and the run state as laying it out would
// leave them; any other row is laid out and recorded.
class RowReuse {
public:
    explicit RowReuse(TableRun& run)
        : m_run(run),
          m_cache(run.state.context->table_rows),
          m_scope(row_scope(run.state, &run.env, run.story, run.path, run.depth, grid_bits(run.grid), run.table))
    {
    }

    RowWork row(std::size_t r)
    {
        LayoutState& state = m_run.state;
        const doc::Row& row = m_run.table.rows[r];
        const std::uint64_t hash = row_hash(row, r);
        ++m_cache.rows_used;
        const auto [first, last] = m_cache.rows.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            const TableRowRecord& record = *it->second.record;
            if (!effects_apply(record.effects, m_scope, r, row, state, state.list_counters))
                continue;
            it->second.last_run = m_cache.run;
            ++m_cache.rows_taken;
            replay_effects(record.effects, state, state.list_counters);
            RowWork work;
            if (record.layout) {
                work.height = record.layout->height;
                work.bottom_inset = record.layout->bottom_inset;
                work.taken = it->second.record;
            } else {
                work = record.work;
                for (std::size_t c = 0; c < work.cells.size() && c < row.cells.size(); ++c)
                    work.cells[c].cell = &row.cells[c];
            }
            return work;
        }

        RowRecording recording(state, state.list_counters);
        RowWork work = lay_out_row(m_run, r);
        // Vertical cells are laid out again at the height the row ends with; they stay uncached.
        const bool vertical = std::any_of(work.cells.begin(), work.cells.end(),
                                          [](const CellRecord& cell) { return cell.vertical(); });
        if (vertical || work.cells.size() != row.cells.size())
            return work;
        auto record = std::make_shared<TableRowRecord>();
        recording.finish(record->effects, m_scope.scope(), r, row, state.list_counters);
        const bool merged = std::any_of(work.cells.begin(), work.cells.end(),
                                        [](const CellRecord& cell) { return cell.vmerge != doc::VMerge::None; });
        if (merged) {
            record->work = work;
            for (auto& cell : record->work.cells) {
                cell.cell = nullptr;
                cell.formatting = nullptr;
            }
        }
        work.pending = std::move(record);
        work.pending_hash = hash;
        return work;
    }

    // Files the record of a row laid out now, with the row as drawn when it is outside merges.
    void finish(RowWork& work, const RowLayout& drawn)
    {
        if (!work.pending)
            return;
        if (work.pending->work.cells.empty())
            work.pending->layout = drawn;
        m_cache.rows.emplace(work.pending_hash, TableRowCache::Entry{std::move(work.pending), m_cache.run});
    }

private:
    TableRun& m_run;
    TableRowCache& m_cache;
    ScopeMatch m_scope;
};

bool rows_reusable(const TableRun& run)
{
    const LayoutState& state = run.state;
    return run.env.rows_reusable && state.context && state.document && state.options && !state.paragraph_layouter &&
           !state.field_context && state.page_field_overrides.empty() && state.context->table_rows.keep &&
           state.context->table_rows.paused == 0;
}

RowLayout emit_row(TableRun& run, std::vector<RowWork>& rows, std::size_t r)
{
    RowWork& work = rows[r];
    const float h = work.height;
    const doc::Row& row = run.table.rows[r];
    const bool exact = row.props.height && std::isfinite(*row.props.height) && *row.props.height > 0 &&
                       row.props.heightRule == doc::HeightRule::Exact;
    RowLayout out;
    out.height = h;
    out.bottom_inset = work.bottom_inset;
    out.cells.reserve(work.cells.size());
    // Content, then at most a fill, four lines and the box per cell.
    std::size_t item_count = 0;
    for (const CellRecord& record : work.cells)
        item_count += record.items.size() + 6;
    out.items.reserve(item_count);
    for (std::size_t ci = 0; ci < work.cells.size(); ++ci) {
        CellRecord& record = work.cells[ci];
        const bool continuation = record.vmerge == doc::VMerge::Continue;
        float merged = h;
        if (record.vmerge == doc::VMerge::Restart) {
            const std::size_t end = merge_end(run, r, record.start, rows.size());
            for (std::size_t k = r + 1; k < end; ++k)
                merged += rows[k].height;
        }
        CellSlot slot;
        slot.first_item = out.items.size();
        if (!continuation && record.shading)
            out.items.push_back(Fill{sanitized_rect({record.left, 0, record.width, merged}), *record.shading});

        float offset = 0;
        if (record.valign == doc::ContentVAlign::Bottom)
            offset = merged - record.required;
        else if (record.valign == doc::ContentVAlign::Center)
            offset = (merged - record.required) / 2;
        offset = std::fmax(offset, 0.0F);

        if (record.vertical()) {
            emit_vertical_content(run, record, r, ci, merged, out.items);
        } else {
            for (auto& item : record.items) {
                offset_item(item, 0, offset);
                out.items.push_back(std::move(item));
            }
        }

        const auto& edges = record.edges;
        const float half_left = border_drawn(edges.left) ? edges.left->width / 2 : 0.0F;
        const float half_right = border_drawn(edges.right) ? edges.right->width / 2 : 0.0F;
        const float left = record.left;
        const float right = record.left + record.width;
        if (!continuation && border_drawn(edges.top))
            out.items.push_back(Rule{*edges.top, {left - half_left, 0}, {right + half_right, 0}});
        const bool merged_below = record.vmerge != doc::VMerge::None && run.continues_at(r + 1, record.start);
        if (!merged_below && border_drawn(edges.bottom))
            out.items.push_back(Rule{*edges.bottom, {left - half_left, h}, {right + half_right, h}});
        if (border_drawn(edges.left))
            out.items.push_back(Rule{*edges.left, {left, 0}, {left, h}});
        if (border_drawn(edges.right))
            out.items.push_back(Rule{*edges.right, {right, 0}, {right, h}});

        CellBox box;
        box.path.assign(run.path.begin(), run.path.end());
        box.path.push_back(static_cast<std::uint32_t>(r));
        box.path.push_back(static_cast<std::uint32_t>(ci));
        box.story = run.story;
        box.rect = sanitized_rect({record.left, 0, record.width, continuation ? h : merged});
        box.row = r;
        box.cell = ci;
        box.merge_continues = continuation;
        box.overflows = exact && record.required > box.rect.h + kFitTolerance;
        out.items.push_back(std::move(box));

        slot.end_item = out.items.size();
        slot.flows = !continuation && !record.vertical() ? 1 : 0;
        slot.content_bottom = offset + record.content_top + record.content_height;
        out.cells.push_back(slot);
    }
    return out;
}

}

float natural_line_length(std::span<const PageItem> items)
{
    float natural = 0;
    for (const PageItem& item : items) {
        const auto* run = item.get_if<LineRun>();
        if (!run || !run->para || run->turn != Turn::None)
            continue;
        const ParaLayout& para = *run->para;
        const auto& format = para.format;
        const float indents =
            finite_positive(format.indentLeft) + finite_positive(format.indentRight) + finite_positive(format.indentFirst);
        const float shift = finite_positive(run->origin.x);
        const std::uint64_t end = std::min<std::uint64_t>(run->end_line, para.lines.size());
        for (std::uint64_t l = run->first_line; l < end; ++l) {
            const auto span = line_content_span(para, l);
            if (!span)
                continue;
            const float extent = span->right - span->left;
            if (extent < 0)
                continue;
            const float hyphen = para.lines[l].hyphenated ? finite_positive(para.lines[l].hyphen_width) : 0.0F;
            natural = std::fmax(natural, extent + indents + line_leading_extra(para, l, *span) + hyphen + shift);
        }
    }
    return natural;
}

TableLayout layout_table(LayoutState& state, const TableEnv& env, doc::StoryRef story, const doc::Table& table,
                         std::span<const std::uint32_t> path, float available, std::uint32_t depth)
{
    if (depth > kMaxTableDepth)
        return {};
    depth = std::max<std::uint32_t>(depth, 1);
    TableRun run{state, env, story, table, path, depth, {}, {}, {}, {}, 1, {}, {}};
    if (table.props.style && state.document)
        run.style = doc::resolve_table_style(*state.document->styles, *table.props.style);
    const doc::ResolvedTableStyle* style = run.style ? &*run.style : nullptr;
    if (style) {
        run.regions.emplace(*style);
        run.band = doc::effective_band_size(style->parts.bandSize);
    }
    run.grid = table_grid(state, table, style, available, depth, env.reference_width);
    run.borders = table_level_borders(table.props, style);
    run.continuations = continuation_columns(table.rows);

    std::vector<RowWork> rows;
    rows.reserve(table.rows.size());
    std::optional<RowReuse> reuse;
    if (rows_reusable(run))
        reuse.emplace(run);
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        rows.push_back(reuse ? reuse->row(r) : lay_out_row(run, r));
    apply_vertical_merges(run, rows);

    TableLayout layout;
    layout.x = run.grid.x;
    layout.width = run.grid.width;
    layout.rows.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].taken && rows[r].taken->layout)
            layout.rows.push_back(*rows[r].taken->layout);
        else
            layout.rows.push_back(emit_row(run, rows, r));
        if (reuse)
            reuse->finish(rows[r], layout.rows.back());
    }
    return layout;
}

}
