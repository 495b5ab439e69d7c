/*
 * Lays out a table in passes over shared run state: style, grid, borders and merge continuations
 * first, then the work for each row, then vertical merges across rows, and finally the drawable
 * items. Rows may come from a reuse helper instead of being laid out anew. A separate measurement
 * finds the longest unturned line in finished content.
 */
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

}

// Takes the maximum over lines, not a sum. Negative and non-finite indents count as 0: an extent
// of 100, a left indent of 10, a first-line indent of -10 and a run offset of 5 give 115 when the
// line has no label or hyphen.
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
        // The run's end is clamped to the lines the paragraph really has, so a longer range cannot
        // index past them.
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
    // Depth 0 counts as 1, so that the rules for outermost tables, such as the reference width,
    // apply to it.
    depth = std::max<std::uint32_t>(depth, 1);
    TableRun run{state, env, story, table, path, depth, {}, {}, {}, {}, 1, {}, {}};
    if (table.props.style && state.document)
        run.style = doc::resolve_table_style(*state.document->styles, *table.props.style);
    // Points into run, so run has to stay in place while the pointer is used.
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
    // Has to wait until every row has its work entry, and has to precede emission, since merges
    // span rows.
    apply_vertical_merges(run, rows);

    TableLayout layout;
    layout.x = run.grid.x;
    layout.width = run.grid.width;
    layout.rows.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // A row taken with a finished layout is copied as it is; the others are emitted now, with
        // access to the whole row list.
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
