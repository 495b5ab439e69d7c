/*
 * Answers requests for rows from the row cache where a record still applies, and otherwise lays
 * the row out while recording what it read and changed. A hit replays the recorded effects, so the
 * following rows start from the same counters as after a real layout; rows therefore have to be
 * requested in order. A new record stays pending in the RowWork until finish() gets the drawn row
 * and files it. Rows with vertical cells are not recorded.
 */
#include "layout/table/table_layout_internal.h"

#include "layout/layout_context.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <utility>

namespace calvera::layout::table_detail {

namespace {

// As bits, floats compare for exact identity: a NaN equals itself, while 0 and -0 differ.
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

// The context is dereferenced here, so rows_reusable() should have returned true for the run
// first. The scope is computed once and serves all rows of the table.
RowReuse::RowReuse(TableRun& run)
    : m_run(run),
      m_cache(run.state.context->table_rows),
      m_scope(row_scope(run.state, &run.env, run.story, run.path, run.depth, grid_bits(run.grid), run.table))
{
}

RowWork RowReuse::row(std::size_t r)
{
    LayoutState& state = m_run.state;
    const doc::Row& row = m_run.table.rows[r];
    const std::uint64_t hash = row_hash(row, r);
    ++m_cache.rows_used;
    const auto [first, last] = m_cache.rows.equal_range(hash);
    // Several records can share a hash, so the hash only selects candidates and effects_apply()
    // decides.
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
            // The record was stored without cell pointers; they are set to the cells of the table
            // being laid out now.
            for (std::size_t c = 0; c < work.cells.size() && c < row.cells.size(); ++c)
                work.cells[c].cell = &row.cells[c];
        }
        return work;
    }

    // Has to be created before the layout, while the state is still as the row finds it.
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
        // Copied before pending is set below, so the record does not end up owning itself.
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

void RowReuse::finish(RowWork& work, const RowLayout& drawn)
{
    if (!work.pending)
        return;
    // No cells in the record means the row is outside merges, and its drawn form can be kept.
    if (work.pending->work.cells.empty())
        work.pending->layout = drawn;
    // Moving the record out leaves pending null, so a second call does nothing.
    m_cache.rows.emplace(work.pending_hash, TableRowCache::Entry{std::move(work.pending), m_cache.run});
}

bool rows_reusable(const TableRun& run)
{
    const LayoutState& state = run.state;
    // ScratchCaches raises paused, which keeps measuring passes away from the row cache.
    return run.env.rows_reusable && state.context && state.document && state.options && !state.paragraph_layouter &&
           !state.field_context && state.page_field_overrides.empty() && state.context->table_rows.keep &&
           state.context->table_rows.paused == 0;
}

}
