/*
 * Measures how narrow and how wide the content of table columns can be. Each paragraph is laid out
 * on one very wide line, its clusters are reduced to a minimum and a maximum, and these rise
 * through cells and nested tables to the columns. Two caches shorten the way: one keeps the widths
 * of a paragraph, the other the measured cells of a whole row. List labels depend on the
 * paragraphs before them, so rows and cells are visited in order, and a row taken from the cache
 * must still replay its effects on the counters.
 */
#include "layout/table/content_widths.h"

#include "doc/document.h"
#include "doc/props/resolve.h"
#include "doc/table.h"
#include "layout/paragraph_cache.h"
#include "layout/paragraph_layout_key.h"
#include "layout/table/row_cache.h"
#include "layout/table/table_grid.h"
#include "layout/table/table_grid_internal.h"
#include "layout/table/table_regions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace calvera::layout {

namespace {

constexpr float kMaxClusterWidth = 100000;

// A maximum that ignores an operand that is not a number.
float max_of(float a, float b)
{
    if (std::isnan(a))
        return b;
    if (std::isnan(b))
        return a;
    return std::max(a, b);
}

float positive_or_zero(float v) { return std::isfinite(v) && v > 0 ? v : 0.0F; }

}

// The minimum is the widest piece that cannot be broken, the maximum the widest line between
// forced breaks. Clusters of 5 and 5, a space of 3 and a cluster of 4 give a minimum of 10 and a
// maximum of 17. Spaces wait in `pending` and join the line only when something follows them, so
// trailing spaces add no width.
ContentWidths cluster_content_widths(const ParaLayout& para)
{
    float min = 0;
    float max = 0;
    float piece = 0;
    float line = 0;
    float pending = 0;
    for (const Cluster& cluster : para.clusters) {
        // An advance that is not finite or is negative counts as 0, so one bad cluster cannot
        // spoil the sums.
        const float w = std::isfinite(cluster.advance) ? std::clamp(cluster.advance, 0.0F, kMaxClusterWidth) : 0.0F;
        switch (cluster.kind) {
        case ClusterKind::LineBreak:
        case ClusterKind::PageBreak:
        case ClusterKind::ColumnBreak:
            min = max_of(min, piece);
            max = max_of(max, line);
            // Clearing `pending` too drops the spaces that stood before the forced break.
            piece = line = pending = 0;
            break;
        case ClusterKind::Space:
            min = max_of(min, piece);
            piece = 0;
            pending += w;
            break;
        default:
            piece += w;
            pending += w;
            line += pending;
            pending = 0;
            // A break allowed inside a word ends the piece but not the line, so only the minimum
            // gets smaller by it.
            if (cluster.break_after) {
                min = max_of(min, piece);
                piece = 0;
            }
            break;
        }
    }
    min = max_of(min, piece);
    max = max_of(max, line);
    return ContentWidths{min, max};
}

// Looks the paragraph up by its layout key and lays it out only on a miss. The widths returned
// include the indents.
ContentWidths paragraph_content_widths(LayoutState& state, const doc::Paragraph& paragraph, const CellText* cell_text,
                                       std::optional<doc::ListLabel> label, float width)
{
    LayoutContext& context = *state.context;
    const KeyedParagraph keyed =
        paragraph_layout_key(state, paragraph, cell_text, std::span<const Exclusion>{}, width, label ? &*label : nullptr);
    const std::uint64_t key_hash = UsedKeys::hash_of(keyed.key);
    // The key is noted before the lookup, so a hit counts as a use just as a miss does.
    context.used_keys.insert_hash(key_hash);
    context.table_rows.note_key(key_hash, keyed.key.page_fields.has_value());
    if (const auto found = context.width_cache.find(keyed.key); found != context.width_cache.end()) {
        ++context.cache_hits;
        return found->second;
    }
    ++context.cache_misses;
    // The label may be moved away here because the key, which was built from it, is already
    // complete.
    const ParagraphLayoutRequest request = layout_request(state, cell_text, {}, std::move(label), width, keyed);
    const std::shared_ptr<ParaLayout> laid_out =
        state.paragraph_layouter ? state.paragraph_layouter(paragraph, request) : lay_out_paragraph(paragraph, request);
    // A layout that yields nothing gives zero widths, and these are cached like any others.
    ContentWidths widths = laid_out ? cluster_content_widths(*laid_out) : ContentWidths{};
    if (laid_out) {
        const auto& format = laid_out->format;
        // Indents widen both values, but a negative one counts as 0: a left indent of 36 with a
        // first line at -18 adds 36, not 18.
        const float extra = positive_or_zero(format.indentRight) + positive_or_zero(format.indentLeft) +
                            positive_or_zero(format.indentFirst);
        widths.min += extra;
        widths.max += extra;
    }
    context.width_cache.insert_or_assign(keyed.key, widths);
    return widths;
}

using table_grid_detail::any_cell_width;
using table_grid_detail::style_num_ref;

namespace {

// Paragraphs are measured on one line as wide as this, so only forced breaks break them.
constexpr float kMeasuringWidth = 100000;
constexpr float kMaxPreferredWidth = 100000;
// Below this depth nested tables are measured by their preferred width alone.
constexpr std::uint32_t kMaxMeasuredDepth = 7;

float finite_sum(std::span<const float> values)
{
    float sum = 0;
    for (const float v : values) {
        if (std::isfinite(v))
            sum += v;
    }
    return sum;
}

// A NaN never replaces a value already held.
void raise_to(ContentWidths& held, const ContentWidths& other)
{
    if (other.min > held.min)
        held.min = other.min;
    if (other.max > held.max)
        held.max = other.max;
}

// The paragraphs' list levels, looked up once per paragraph style in a measurement.
class NumRefMemo {
public:
    // Numbering set on the paragraph itself wins over that of its style. A style without a list is
    // remembered as well, so the search through the styles is not repeated for it.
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
        // Number 0 means no list. Set directly on a paragraph it also switches off the list its
        // style would give, since the style is then not asked.
        if (ref && ref->num == 0)
            return std::nullopt;
        return ref;
    }

    std::vector<std::pair<std::string, std::optional<doc::NumRef>>> m_styles;
};

// What one measurement shares across the outer table and all tables nested in it: the counters run
// on from cell to cell, and the style lookups are reused.
struct ExtentPass {
    LayoutState& state;
    const doc::Document& document;
    // Labels are counted on a copy, so measuring leaves the run's list counters as they were.
    doc::ListCounters counters;
    NumRefMemo refs;
    bool any_content = false;
};

// The width a table asks for before its content is looked at. A finite width of its own is taken
// as it is. With a percentage the grid sum stands in, so a grid of 100 and 150 gives 250 whatever
// the percentage. With neither, the grid counts only if some cell has a width; otherwise the
// result is 0.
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

// Declared ahead because it and nested_table_extents call each other, one level deeper each time.
std::optional<std::vector<ContentWidths>> column_extents(ExtentPass& pass, const doc::Table& table,
                                                         const doc::ResolvedTableStyle* style, std::uint32_t depth);

// Rows are kept and reused only in a plain run: a layouter of the caller's, a field context or
// page field overrides rule it out, as does a row cache that is paused or not keeping rows. It
// also checks the context pointer that ExtentReuse dereferences.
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
    // What measuring the row did to the run and the list counters, replayed whenever the cells are
    // reused.
    RowEffects effects;
    std::vector<std::optional<ContentWidths>> cells;
};

namespace {


// Tells measured rows from laid-out ones in the row cache's scopes.
constexpr char kExtentOwner = 0;

// Measures the rows of one table through the context's row cache, as RowReuse lays them out.
class ExtentReuse {
public:
    // The column count, the measuring width and the depth are part of the scope, so widths
    // measured under other values of these are not taken for this table.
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
        // Remembered for keep(), which files its record under this hash; a keep() must therefore
        // follow the find() of the same row.
        m_hash = row_hash(row, r);
        // Several records may share one hash, so each is tested against the scope, the row and the
        // present counters, and the first that applies is taken.
        const auto [first, last] = m_cache.extents.equal_range(m_hash);
        for (auto it = first; it != last; ++it) {
            const TableExtentRecord& record = *it->second.record;
            if (!effects_apply(record.effects, m_scope, r, row, m_pass.state, m_pass.counters))
                continue;
            it->second.last_run = m_cache.run;
            // Without the replay the counters would stand still over a reused row, and the labels
            // of later rows would be numbered, and so measured, wrongly.
            replay_effects(record.effects, m_pass.state, m_pass.counters);
            return &record.cells;
        }
        return nullptr;
    }

    // Closes the recording begun before the row's first cell was measured and stores it with the
    // cells. Nested tables use an ExtentReuse of their own, so they leave the remembered hash
    // alone.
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
    // Past the limit the nested table gives zero widths, which ends the recursion.
    if (depth > kMaxMeasuredDepth)
        return {};
    const float r = table_preferred_width(nested);
    ContentWidths out{r, r};
    // A fixed table with a width of its own is not widened by its content, so its cells need no
    // measuring.
    if (nested.props.fixed && r > 0)
        return out;
    // Initialised rather than assigned: assigning an optional style compiles the style's moves here.
    const std::optional<doc::ResolvedTableStyle> style =
        nested.props.style ? doc::resolve_table_style(*pass.document.styles, *nested.props.style) : std::nullopt;
    // The columns' sums can only raise the preferred width. With 200 preferred and columns of 80
    // to 150 and 90 to 120, the minimum stays 200 and the maximum becomes 270. A table without
    // content keeps the preferred width for both.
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
            // Asking for the label advances the pass's counters, so each list paragraph must pass
            // through here once and in order.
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

// Works in two rounds: cells of one column raise their column at once, while cells spanning more
// wait until all rows are seen and then share out what they still lack. The result is none when no
// cell has content of any width.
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
        // The recording must start before the first cell is measured, or the effects of that cell
        // would be missing from the record.
        if (reuse && !kept) {
            recording.emplace(pass.state, pass.counters);
            measured.reserve(row.cells.size());
        }
        std::size_t column = 0;
        for (std::size_t ci = 0; ci < row.cells.size(); ++ci) {
            const auto& cell = row.cells[ci];
            const std::uint32_t span = cell_span(cell.props);
            const std::size_t start = column;
            // The column moves on before the merge test, since a continuation takes up its columns
            // too although it is not measured.
            column += span;
            if (cell.props.vmerge == doc::VMerge::Continue) {
                // An empty entry keeps the record's cells at the same indices as the row's, which
                // the reuse below relies on.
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
                    // The cell's place in the table selects the style regions that format its
                    // text. This is needed only for measuring; kept widths already contain it.
                    const CellPlace place{r, table.rows.size(), start, span, n};
                    formatting = &regions->formatting(cell_region_mask(table.props.look, band, place));
                }
                content = cell_content_extent(pass, cell, formatting, depth);
                if (recording)
                    measured.push_back(content);
            }
            // Tested before the margins are added, so a table of empty cells does not count as
            // having content because of its margins.
            if (content.max > 0)
                any_content = true;
            // Margins set on the cell replace the table's as a whole. They are added after the
            // widths are recorded, so kept cells hold bare content and get their margins here on
            // every run.
            const CellMargins own = cell.props.margins ? *cell.props.margins : table_margins;
            const float sides = own[1] + own[3];
            content.min += sides;
            content.max += sides;
            if (span == 1) {
                // A cell starting beyond the last column has no extent to raise and is left out.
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
        // A span running past the last column is cut there. One that then covers no column is
        // skipped, which also keeps the division below from dividing by zero.
        const std::size_t end = std::min<std::size_t>(cell.start + cell.span, n);
        if (end <= cell.start)
            continue;
        ContentWidths sum;
        for (std::size_t i = cell.start; i < end; ++i) {
            sum.min += extents[i].min;
            sum.max += extents[i].max;
        }
        const float count = static_cast<float>(end - cell.start);
        // Only the shortfall is shared, in equal parts: a cell of minimum 100 over columns of 30
        // and 50 lacks 20, so they become 40 and 60. If the columns already suffice, nothing is
        // added. Later spanning cells see the columns as widened here, so their order affects the
        // result.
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

}

// Measuring starts from the run's present list counters, so labels get the numbers, and thus the
// widths, they would have at this point of the run. The copy is dropped afterwards. Without a
// document or a context there is no result.
std::optional<std::vector<ContentWidths>> table_column_extents(LayoutState& state, const doc::Table& table,
                                                               const doc::ResolvedTableStyle* style,
                                                               std::uint32_t depth)
{
    if (!state.document || !state.context)
        return std::nullopt;
    ExtentPass pass{state, *state.document, state.list_counters, {}, false};
    return column_extents(pass, table, style, depth);
}

}
