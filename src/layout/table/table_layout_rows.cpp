/*
 * Lays out the cells of a row, derives the row's height, and afterwards stretches rows so that
 * vertically merged cells fit. A row is first measured alone: its largest margins are found, each
 * cell is flowed at its width, and the tallest requirement sets the height. Restart cells are left
 * out of that requirement, so apply_vertical_merges() has to run once all rows are laid out and
 * before any is drawn. Vertical text only gets a provisional line length here.
 */
#include "layout/table/table_layout_internal.h"

#include "doc/props/bounds.h"
#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/table/line_extent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace calvera::layout::table_detail {

namespace {

// The paragraph cache, width cache and proofing states are moved aside while a measuring pass runs
// and moved back afterwards, dropping whatever the pass put in: the same layouts as a pass over
// copies of the caches, without copying them.
class ScratchCaches {
public:
    // Needs a context in the state; lay_out_vertical() checks for one before creating this.
    explicit ScratchCaches(LayoutState& state) : m_state(state)
    {
        LayoutContext& context = *state.context;
        m_paragraphs = std::move(context.paragraph_cache);
        m_widths = std::move(context.width_cache);
        m_proofs = std::move(context.proof_caches.proof_states);
        // A moved-from container has no guaranteed content, so it is cleared to make the pass
        // start empty.
        context.paragraph_cache.clear();
        context.width_cache.clear();
        context.proof_caches.proof_states.clear();
        m_equations = state.equation_counter;
        m_lists = state.list_counters;
        // A count and not a flag, so a measuring pass inside another one does not resume the row
        // cache too early.
        ++context.table_rows.paused;
    }
    ~ScratchCaches()
    {
        LayoutContext& context = *m_state.context;
        --context.table_rows.paused;
        context.paragraph_cache = std::move(m_paragraphs);
        context.width_cache = std::move(m_widths);
        context.proof_caches.proof_states = std::move(m_proofs);
        // With the counter at 7 and two equations in the cell, the pass leaves 9; it goes back to
        // 7 so that the real layout numbers them again from there.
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

// A cell without blocks, or one whose last block is not a paragraph, does not count as empty here.
bool empty_last_paragraph(const doc::Cell& cell)
{
    if (cell.blocks.empty())
        return false;
    const doc::Paragraph* last = cell.blocks.back()->paragraph();
    return last && last->text().empty();
}

void lay_out_vertical(TableRun& run, CellRecord& record, const doc::Row& row, std::size_t r, std::size_t ci,
                      float overhead, float max_bottom)
{
    const doc::Cell& cell = *record.cell;
    // Kept for emit_vertical_content(), which may have to repeat this layout from the same
    // numbering.
    record.equations_before = run.state.equation_counter;
    record.lists_before = std::make_shared<const doc::ListCounters>(run.state.list_counters);
    const auto& props = row.props;
    float length = 0;
    if (props.height && std::isfinite(*props.height) && *props.height > 0 && props.heightRule == doc::HeightRule::Exact) {
        // The exact row ends up max_bottom taller than its stated height, and the lines get what
        // the overhead leaves. Height 100 with margins of 2 above and 3 below and no borders gives
        // 100 + 3 - 5 = 98.
        length = std::clamp(*props.height + max_bottom - overhead, kMinLineLength, kMaxLineLength);
    } else {
        float natural = 0;
        if (run.state.context) {
            // Must end before the real layout below, which is meant to use and fill the proper
            // caches.
            const ScratchCaches scratch(run.state);
            const CellFlow measured = run.flow(cell, r, ci, kMeasuringLineLength, record.formatting);
            natural = natural_line_length(measured.items);
        }
        // The half unit of slack keeps rounding from wrapping the longest line: 120 becomes 120.5.
        // Without a context nothing is measured and the minimum length applies.
        length = std::clamp(natural + 0.5F, kMinLineLength, kMeasuringLineLength);
    }
    CellFlow laid = run.flow(cell, r, ci, length, record.formatting);
    record.items = std::move(laid.items);
    record.thickness = std::fmax(laid.height, laid.float_bottom);
    record.line_length = length;
    // Lines run along the row's height, so their length is what the cell asks of the row.
    record.content_height = length;
}

}

RowWork::RowWork() = default;
RowWork::RowWork(const RowWork&) = default;
RowWork::RowWork(RowWork&&) noexcept = default;
RowWork& RowWork::operator=(const RowWork&) = default;
RowWork& RowWork::operator=(RowWork&&) noexcept = default;
RowWork::~RowWork() = default;

RowWork lay_out_row(TableRun& run, std::size_t r)
{
    const doc::Row& row = run.table.rows[r];
    const std::size_t n = run.grid.widths.size();
    const bool bidi = run.table.props.bidiVisual;
    const bool last_row = r + 1 == run.table.rows.size();
    RowWork work;
    // Margins are gathered over all cells first, because content in a row starts below the largest
    // top margin: with 2 and 6, both cells use 6 plus their own top border.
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
        // Start columns come from adding up the spans before the cell; merges between rows are
        // matched by this number.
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
        // The cell's own setting wins over the one from the table style's region; the alignment
        // below follows the same order.
        record.shading = cell.props.shading ? cell.props.shading : summary ? summary->shading : std::nullopt;
        record.valign = cell.props.valign   ? *cell.props.valign
                        : summary && summary->valign ? *summary->valign
                                                      : doc::ContentVAlign::Top;

        const std::size_t end = std::min<std::size_t>(record.start + span, n);
        // Clamping lets a row have more columns than the grid: a cell beyond the last one gets
        // width 0. The offsets need one entry more than the widths, as index n is read.
        float left = run.grid.offsets[std::min(record.start, n)];
        float right = end <= n ? run.grid.offsets[end] : run.grid.width;
        if (bidi) {
            // In a grid 300 wide, a cell from 0 to 100 moves to 200 to 300; its side margins are
            // swapped below to match.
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
        // Height the cell needs besides its content. The bottom border counts in the last row
        // alone.
        const float overhead = top_border + margin_sum + (last_row ? border_extent(record.edges.bottom) : 0.0F);
        record.content_top = top_border + work.max_top;
        max_overhead = std::fmax(max_overhead, overhead);

        if (record.vertical()) {
            lay_out_vertical(run, record, row, r, ci, overhead, work.max_bottom);
        } else {
            CellFlow laid = run.flow(cell, r, ci, content_width, record.formatting);
            record.hidden_mark = cell.props.hideMark && empty_last_paragraph(cell);
            // Stopping at the top of the empty last paragraph keeps that paragraph from adding
            // height.
            const float flow_height = record.hidden_mark ? laid.last_top : laid.height;
            record.content_height = std::fmax(flow_height, laid.float_bottom);
            record.items = std::move(laid.items);
            // Horizontal items take their place in the row now; vertical ones stay in flow
            // coordinates until they are turned.
            for (auto& item : record.items)
                offset_item(item, record.left + record.leading, record.content_top);
        }
        if (!record.hidden_mark || record.vertical())
            all_hidden = false;
        record.required = record.content_height + overhead;
        // A restart cell can use the rows below it, so its need must not inflate this row.
        if (record.vmerge != doc::VMerge::Restart)
            requirement = std::fmax(requirement, record.required);
        work.bottom_inset = std::fmax(work.bottom_inset,
                                      work.max_bottom + (last_row ? border_extent(record.edges.bottom) : 0.0F));
        work.cells.push_back(std::move(record));
    }

    float height = requirement;
    const auto& props = row.props;
    // With a stated height of 20, max_bottom 2, max_overhead 6 and a requirement of 18, an exact
    // row becomes 22 and any other 26. An exact height ignores the requirement, so content may
    // overflow.
    if (props.height && std::isfinite(*props.height) && *props.height > 0) {
        if (props.heightRule == doc::HeightRule::Exact)
            height = *props.height + work.max_bottom;
        else
            height = std::fmax(requirement, *props.height + max_overhead);
    }
    // The minimum is waived only if every cell hides its mark; a row without cells still gets it.
    work.height = std::fmax(height, all_hidden ? 0.0F : kMinRowHeight);
    return work;
}

CellFlow TableRun::flow(const doc::Cell& cell, std::size_t row, std::size_t index, float width,
                        const CellText* formatting)
{
    if (!env.lay_out_cell)
        return {};
    // The buffer is refilled on each call, so the path of one cell is gone once the next is laid
    // out.
    cell_path.assign(path.begin(), path.end());
    cell_path.push_back(static_cast<std::uint32_t>(row));
    cell_path.push_back(static_cast<std::uint32_t>(index));
    CellFlowRequest request{story, &cell, cell_path, width, formatting, depth};
    return env.lay_out_cell(state, request);
}

bool TableRun::continues_at(std::size_t row, std::uint64_t column) const
{
    // A row past the end is a valid question and gets false; emit_row() asks it for the last row.
    if (row >= continuations.size())
        return false;
    const auto& columns = continuations[row];
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

std::size_t merge_end(const TableRun& run, std::size_t r, std::uint64_t column, std::size_t row_count)
{
    // The result is at least r + 1, so a restart cell with nothing below it spans its own row.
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
            // The last row of the merge takes the whole shortfall: two rows of 20 under a need of
            // 55 become 20 and 35. Going from top to bottom, later merges see the heights already
            // raised.
            if (sum < record.required)
                rows[end - 1].height += record.required - sum;
        }
    }
}

}
