/*
 * Estimates how narrow and how wide each table column may be from its content, and divides a
 * target width by those limits. Paragraphs are laid out on a very wide line with a context of
 * their own, so the caller's layout state stays untouched. Cells of one column raise that column
 * directly; spanning cells wait until all rows are read and then spread what is lacking.
 * fit_column_widths() turns such extents into final widths.
 */
#include "layout/table/table_measure.h"

#include "doc/props/bounds.h"
#include "doc/styles/table_style.h"
#include "layout/layout_options.h"
#include "layout/layout_state.h"
#include "layout/paragraph_cache.h"
#include "layout/paragraph_layout_key.h"
#include "layout/table/line_extent.h"
#include "layout/table/table_grid.h"
#include "layout/table/table_regions.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace calvera::layout {

namespace {

constexpr std::size_t kMaxMeasuredColumns = 63;
constexpr float kDefaultSideMargin = 5.4F;
constexpr float kMeasuringWidth = 15840;
constexpr float kMaxExtent = doc::kMaxLength;
constexpr float kEmptyCellExtent = 12;
constexpr float kFloorAddition = 12;
constexpr int kParagraphBudget = 4000;

float positive(float v) { return v > 0 ? v : 0.0F; }

// The two limits rise independently, so they may come from different contents.
void raise_to(ContentWidths& held, const ContentWidths& other)
{
    if (other.min > held.min)
        held.min = other.min;
    if (other.max > held.max)
        held.max = other.max;
}

// Clusters of these kinds separate pieces, and their own width belongs to none.
bool ends_piece(ClusterKind kind)
{
    return kind != ClusterKind::Text && kind != ClusterKind::Object && kind != ClusterKind::Empty;
}

}

// The minimum is the widest piece that cannot be broken, the maximum the widest line as laid out.
// Advances of 10 and 12, a separating cluster, then 8 give pieces of 22 and 8, so the minimum is
// 22.
ContentWidths paragraph_piece_and_line(const ParaLayout& para)
{
    float best = 0;
    float running = 0;
    for (const Cluster& cluster : para.clusters) {
        if (ends_piece(cluster.kind)) {
            best = std::fmax(best, running);
            running = 0;
            continue;
        }
        if (cluster.kind != ClusterKind::Empty)
            running += cluster.advance > 0 ? cluster.advance : 0.0F;
        // A break may also be allowed inside text, without a separating cluster; this cluster's
        // advance still belongs to the piece before the break.
        if (cluster.break_after) {
            best = std::fmax(best, running);
            running = 0;
        }
    }
    best = std::fmax(best, running);
    const float min = std::isfinite(best) ? best : 0.0F;

    float max = 0;
    for (std::size_t l = 0; l < para.lines.size(); ++l) {
        const LayoutLine& line = para.lines[l];
        if (line.first_cluster >= line.end_cluster)
            continue;
        const auto span = line_content_span(para, l);
        if (!span)
            continue;
        max = std::fmax(max, span->right - span->left + line_leading_extra(para, l, *span));
    }
    // The maximum never falls below the minimum, and a non-finite one is replaced by it.
    max = std::isfinite(max) ? std::fmax(max, min) : min;
    return ContentWidths{min, max};
}

std::vector<ContentWidths> measure_table(const doc::Document& document, const doc::Table& table,
                                         const ParagraphLayouter& layouter)
{
    std::optional<doc::ResolvedTableStyle> style;
    if (table.props.style)
        style = doc::resolve_table_style(*document.styles, *table.props.style);
    // Columns past the limit are not measured, and the result has no entries for them.
    const std::size_t n = std::min(table_column_count(table), kMaxMeasuredColumns);
    std::vector<ContentWidths> extents(n);

    float side_left = kDefaultSideMargin;
    float side_right = kDefaultSideMargin;
    // The table's own margins go before those of its style; the default applies when neither sets
    // them.
    if (table.props.cellMargins) {
        side_left = (*table.props.cellMargins)[1];
        side_right = (*table.props.cellMargins)[3];
    } else if (style && style->parts.cellMargins) {
        side_left = (*style->parts.cellMargins)[1];
        side_right = (*style->parts.cellMargins)[3];
    }

    // Local caches and state, alive for this call only; the state points at the locals around it.
    LayoutContext context;
    const LayoutOptions options;
    LayoutState state;
    state.document = &document;
    state.context = &context;
    state.options = &options;
    state.paragraph_layouter = layouter;

    std::optional<RegionCache> regions;
    if (style)
        regions.emplace(*style);
    const std::uint32_t band = style ? doc::effective_band_size(style->parts.bandSize) : 1;
    struct Spanning {
        std::size_t start = 0;
        std::uint32_t span = 0;
        ContentWidths extent;
    };
    std::vector<Spanning> spanning;
    int budget = kParagraphBudget;
    bool stopped = false;

    for (std::size_t r = 0; r < table.rows.size() && !stopped; ++r) {
        std::size_t s = 0;
        for (const auto& cell : table.rows[r].cells) {
            const std::uint32_t span = cell_span(cell.props);
            const CellText* formatting = nullptr;
            if (regions)
                formatting = &regions->formatting(
                    cell_region_mask(table.props.look, band, CellPlace{r, table.rows.size(), s, span, n}));
            const float left = cell.props.margins ? (*cell.props.margins)[1] : side_left;
            const float right = cell.props.margins ? (*cell.props.margins)[3] : side_right;
            // Starting value for every cell, and the final one for vertical text and merge
            // continuations, whose content is not measured.
            ContentWidths content{kEmptyCellExtent, kEmptyCellExtent};
            const bool measurable = cell.props.vmerge != doc::VMerge::Continue &&
                                    cell.props.textDirection == doc::TextDirection::Horizontal;
            if (measurable) {
                for (const auto& block : cell.blocks) {
                    if (const auto* nested = block->table()) {
                        float sum = 0;
                        // A nested table counts with the sum of its grid columns as both limits,
                        // so it is treated as unable to shrink. Its cells are not looked into.
                        for (const float g : nested->grid) {
                            if (std::isfinite(g))
                                sum += std::clamp(g, 0.0F, kMaxExtent);
                        }
                        raise_to(content, ContentWidths{sum, sum});
                    } else if (const auto* paragraph = block->paragraph()) {
                        // Bounds the work on huge tables. The cell being read is dropped, and the
                        // columns keep what earlier cells gave them.
                        if (budget == 0) {
                            stopped = true;
                            break;
                        }
                        --budget;
                        const SharedParaLayout laid = layout_paragraph_cached(state, *paragraph, formatting, {},
                                                                              std::nullopt, kMeasuringWidth);
                        ContentWidths widths = laid ? paragraph_piece_and_line(*laid) : ContentWidths{};
                        if (laid) {
                            const auto& f = laid->format;
                            // Negative indents add nothing: 36 on the left with -18 on the first
                            // line counts as 36.
                            const float indents =
                                positive(f.indentLeft) + positive(f.indentRight) + positive(f.indentFirst);
                            widths.min += indents;
                            widths.max += indents;
                        }
                        raise_to(content, widths);
                    }
                }
            }
            if (stopped)
                break;
            const float margins = positive(left) + positive(right);
            const ContentWidths extent{std::fmin(content.min + margins, kMaxExtent),
                                       std::fmin(content.max + margins, kMaxExtent)};
            if (span == 1) {
                if (s < n)
                    raise_to(extents[s], extent);
            } else {
                // Put off because the shortfall depends on the final extents of the single
                // columns.
                spanning.push_back({s, span, extent});
            }
            s += span;
        }
    }

    // The shortfall is split evenly: a minimum of 100 over columns of 30 and 40 lacks 30, giving
    // 45 and 55. Spans are handled in reading order, each seeing what earlier ones added.
    for (const auto& cell : spanning) {
        const std::size_t e = std::min<std::size_t>(cell.start + cell.span, n);
        if (e <= cell.start)
            continue;
        ContentWidths sum;
        for (std::size_t i = cell.start; i < e; ++i) {
            sum.min += extents[i].min;
            sum.max += extents[i].max;
        }
        const float count = static_cast<float>(e - cell.start);
        const float add_min = std::fmax((cell.extent.min - sum.min) / count, 0.0F);
        const float add_max = std::fmax((cell.extent.max - sum.max) / count, 0.0F);
        for (std::size_t i = cell.start; i < e; ++i) {
            extents[i].min += add_min;
            // Raising the minimum can overtake the maximum, which is then lifted along with it.
            extents[i].max = std::fmax(extents[i].max + add_max, extents[i].min);
        }
    }

    // With the default margins this is 5.4 + 5.4 + 12 = 22.8. It also covers columns that no cell
    // reached.
    const float floor = positive(side_left) + positive(side_right) + kFloorAddition;
    for (auto& e : extents) {
        e.min = std::fmax(e.min, floor);
        e.max = std::fmax(e.max, e.min);
    }
    return extents;
}

// Gives columns their maximum if all fit, their minimum if even those fill the target, and
// otherwise a share in between. Extents of 50 to 100 and 50 to 300 with target 250 have sums 100
// and 400, so each column gets half its range: 75 and 175.
std::vector<float> fit_column_widths(std::span<const ContentWidths> extents, float target)
{
    const std::vector<ContentWidths> clean = clean_extents(extents);
    // A target that is not finite counts as 0.
    target = std::isfinite(target) ? std::clamp(target, 0.0F, kMaxExtent) : 0.0F;
    float sum_min = 0;
    float sum_max = 0;
    for (const auto& e : clean) {
        sum_min += e.min;
        sum_max += e.max;
    }
    std::vector<float> widths;
    widths.reserve(clean.size());
    for (const auto& e : clean) {
        // Width left over is not handed out, so the table can end up narrower than the target.
        if (sum_max <= target)
            widths.push_back(e.max);
        else if (sum_min >= target || sum_max <= sum_min)
            widths.push_back(e.min);
        else
            widths.push_back(e.min + (e.max - e.min) * (target - sum_min) / (sum_max - sum_min));
    }
    return widths;
}

}
