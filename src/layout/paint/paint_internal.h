#pragma once

// What the steps of the paragraph painter share while one line is painted. Internal to the
// painter's files.

#include "doc/paragraph.h"
#include "doc/props/prop_values.h"
#include "layout/para/para_layout.h"
#include "layout/paint/draw_item.h"
#include "layout/paint/paragraph_painter.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::layout::paint::detail {

inline constexpr doc::Rgb kBlack{0, 0, 0};
inline constexpr doc::Rgb kWhite{0xFF, 0xFF, 0xFF};
inline constexpr doc::Rgb kMovedColour = kMovedTextColour;
inline constexpr float kDefaultMarkSize = 11;

struct PaintContext {
    const ParagraphSource& source;
    const doc::Paragraph* paragraph = nullptr;  // null when the path finds none
    const ParaLayout& para;
    const PageDrawOptions& options;
    float opacity = 1;
    float ox = 0;
    bool show_revisions = false;
    bool show_deleted = false;
    std::vector<std::string_view> authors;  // revision authors in order of first appearance
    bool any_background = false;  // some run has a highlight, shading or character border
    DrawList& out;
    // Per font run, its symbol table once asked for: a line has a run or two, a paragraph the
    // same few runs line after line.
    std::vector<std::pair<bool, const doc::SymbolTable*>> symbol_tables = {};

    [[nodiscard]] const doc::SymbolTable* symbol_table(std::uint32_t run, const RunStyle& style)
    {
        if (run >= para.run_metrics.size())
            return doc::symbol_font_table(style.font);
        if (symbol_tables.size() < para.run_metrics.size())
            symbol_tables.resize(para.run_metrics.size());
        auto& [known, table] = symbol_tables[run];
        if (!known) {
            table = doc::symbol_font_table(style.font);
            known = true;
        }
        return table;
    }
};

struct LineGeometry {
    std::size_t index = 0;
    const LayoutLine* line = nullptr;
    float top = 0;
    float baseline = 0;
    float bottom = 0;
};

struct Edges {
    float left = 0;
    float right = 0;
    bool rtl = false;
};

// Left and right edge of a cluster of the line, relative to the paragraph (origin not added).
[[nodiscard]] inline Edges cluster_edges(const ParaLayout& para, const LayoutLine& line, std::size_t cluster)
{
    std::size_t k = cluster - line.first_cluster;
    if (!line.visual.empty()) {
        if (k >= line.visual.size())
            return {};
        const VisualBox& box = line.visual[k];
        return {box.x, box.x + box.width, box.level % 2 == 1};
    }
    if (k >= line.positions.size())
        return {};
    float left = line.positions[k];
    float right = k + 1 < line.positions.size() ? line.positions[k + 1]
                                                 : left + (cluster < para.clusters.size() ? para.clusters[cluster].advance : 0);
    return {left, right, false};
}

[[nodiscard]] inline float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

[[nodiscard]] inline const RunMetrics* run_of(const ParaLayout& para, std::uint32_t run)
{
    return run < para.run_metrics.size() ? &para.run_metrics[run] : nullptr;
}

// The record for runs made without one.
[[nodiscard]] const RunStyle& plain_run_style();
[[nodiscard]] inline const RunStyle& style_of(const RunMetrics& run) { return run.style ? *run.style : plain_run_style(); }

// The palette colour of an author index.
[[nodiscard]] doc::Rgb author_colour(std::uint32_t index);

// The colour of a tracked change by its revision index, under the fixed colour when one is set:
// a move is always green, then the fixed colour, then the author's palette entry.
[[nodiscard]] doc::Rgb revision_colour(const PaintContext& ctx, std::optional<std::uint32_t> revision,
                                       const std::optional<doc::Rgb>& fixed);

[[nodiscard]] bool revision_is_move(const PaintContext& ctx, std::optional<std::uint32_t> revision);

// The run's own text colour; black, or white over a dark shading (else highlight).
[[nodiscard]] doc::Rgb text_colour(const RunStyle& style);
[[nodiscard]] inline std::optional<doc::Rgb> run_background(const RunStyle& style)
{
    return style.highlight ? style.highlight : style.shading;
}

[[nodiscard]] float default_mark_size(const ParaLayout& para);

// Line style of a border or rule style (the doc::BorderStyle numbers): double and triple are drawn
// double, dotted dotted, dashed and dot-dash dashed, wave wavy, the rest solid.
[[nodiscard]] Dash border_dash(doc::BorderStyle style);

// Steps of the painter in their own files.
void paint_comment_shading(PaintContext& ctx, const LineGeometry& g);
void paint_proof_marks(PaintContext& ctx, const LineGeometry& g);
void paint_tab_leaders(PaintContext& ctx, const LineGeometry& g);
void paint_inline_objects(PaintContext& ctx, const LineGeometry& g);
// The laid-out equation of the object, its baseline origin at (x, baseline); false when the
// paragraph holds no layout for it.
bool paint_equation(PaintContext& ctx, std::size_t object, float x, float baseline);
void paint_ruby(PaintContext& ctx, const LineGeometry& g);
void paint_enclosures(PaintContext& ctx, const LineGeometry& g);
void paint_formatting_marks(PaintContext& ctx, const LineGeometry& g);

}
