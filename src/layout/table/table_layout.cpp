#include "layout/table/table_layout.h"

#include "layout/table/table_layout_internal.h"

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

using namespace table_detail;

namespace {

float finite_positive(float v) { return std::isfinite(v) && v > 0 ? v : 0.0F; }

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
