/*
 * Turns a paragraph's runs into clusters, the units that lines are later built from. The walk over
 * the runs resolves each run's style, notes its language span and sends its text either to the
 * hidden path, which leaves empty clusters, or to the visible path, which shapes plain stretches
 * and gives tabs, breaks and objects clusters of their own. Clusters are appended in text order,
 * and one object counter runs through both paths, so runs must be handled in sequence. Grid
 * snapping rewrites the advances of finished clusters and therefore has to follow the walk.
 */
#include "layout/para/paragraph_layout_internal.h"

#include "base/utf8.h"
#include "doc/construct.h"
#include "doc/props/overlay.h"
#include "doc/props/prop_values.h"
#include "doc/props/resolve.h"
#include "layout/para/bidi_levels.h"
#include "layout/para/break_opportunities.h"
#include "layout/para/char_ranges.h"
#include "layout/para/hyphenation.h"
#include "layout/para/inline_objects.h"
#include "layout/para/line_breaker.h"
#include "layout/para/shape.h"
#include "layout/para/shape_cache.h"
#include "layout/para/visual_order.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace calvera::layout::paragraph_detail {

// The first letter alone, enlarged so that it spans the drop cap's lines; returns its bytes.
std::size_t Driver::shape_drop_cap(const RunStyleRef& style, std::size_t run_end)
{
    const std::uint8_t lines = para().format.dropCap;
    if (lines == 0 || m_text.empty())
        return 0;
    const auto d = utf8::decode(m_text, 0);
    // A drop cap needs more text after the letter, and the letter must lie whole within the first
    // run.
    if (d.scalar == ' ' || is_special(d.scalar) || m_text.size() <= d.length || run_end < d.length)
        return 0;
    // The lines the letter spans are those of the text after it, so that text's size decides. The
    // letter's own size and lowering may already be the drop cap's: a file keeps a drop cap as a
    // framed paragraph of its own, the letter enlarged and lowered to span the lines.
    float s = style->size;
    // Finds the run that holds the byte after the letter. If that run starts at or after the
    // letter's end, its size counts; if it also holds the letter, the style passed in already has
    // the right size.
    std::size_t offset = 0;
    for (const auto& r : m_paragraph.runs()) {
        if (offset + r.len > d.length) {
            if (offset >= d.length)
                s = run_style(*r.props)->size;
            break;
        }
        offset += r.len;
    }
    if (!std::isfinite(s) || s <= 0)
        s = style->size;
    // With s = 10 and 3 lines this is (7 + 2 * 12) / 0.7, about 44.3 points; with 1 line it is s
    // itself. The outer max keeps the letter from getting smaller than the text, even where s
    // exceeds kMaxDropCapSize.
    const float size = std::max(
        s, std::min(kMaxDropCapSize, (0.7f * s + static_cast<float>(lines - 1) * std::max(1.2f * s, 1.0f)) / 0.7f));
    auto cap_style = std::make_shared<RunStyle>(*style);
    // Both sizes are set because shaping may switch to a complex-script variant derived from this
    // style. Position and vertical alignment are reset, or run_metrics_index would shrink the
    // enlarged letter or move it off the baseline.
    cap_style->size = size;
    cap_style->sizeCs = size;
    cap_style->position = 0;
    cap_style->vertAlign = doc::VertAlign::Baseline;
    const std::size_t first = para().clusters.size();
    shape_text_piece(m_build, m_text.substr(0, d.length), 0, cap_style, TextSource::Paragraph);
    // The letter's width moves from its clusters into the drop cap record, so the clusters add
    // nothing to a line's width. A letter 20 wide beside 10 point text records 23, gap included.
    float width = 0;
    for (std::size_t i = first; i < para().clusters.size(); ++i) {
        width += para().clusters[i].advance;
        para().clusters[i].advance = 0;
    }
    para().drop_cap = DropCap{para().clusters.size() - first, lines, width + kDropCapGap * s};
    para().drop_cap_letter_width = width;
    return d.length;
}

void Driver::special_cluster(ClusterKind kind, std::size_t start, std::size_t end, const RunStyleRef& style)
{
    Cluster c;
    c.kind = kind;
    c.start = static_cast<std::uint32_t>(start);
    c.end = static_cast<std::uint32_t>(end);
    // No face is passed, so the cluster takes its line metrics from the style's own face although
    // it draws no glyphs.
    c.run = run_metrics_index(m_build, style, nullptr, false);
    c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(para().glyphs.size());
    para().clusters.push_back(c);
}

void Driver::hidden_run(std::size_t start, std::size_t end, const RunStyle& style, bool deleted_hidden)
{
    auto& hidden = para().hidden;
    // Hidden runs that touch are merged: 3 to 7 followed by 7 to 9 is kept as 3 to 9.
    if (!hidden.empty() && hidden.back().end == start)
        hidden.back().end = end;
    else
        hidden.push_back(TextRange{start, end});
    const auto style_ref = std::make_shared<const RunStyle>(style);
    const std::uint32_t run = run_metrics_index(m_build, style_ref, nullptr, false);
    // Each hidden character still gets an empty cluster, so its bytes stay covered by the cluster
    // list.
    for (std::size_t i = start; i < end;) {
        const auto d = utf8::decode(m_text, i);
        Cluster c;
        c.kind = ClusterKind::Empty;
        c.start = static_cast<std::uint32_t>(i);
        c.end = static_cast<std::uint32_t>(i + d.length);
        c.run = run;
        c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(para().glyphs.size());
        if (d.valid && d.scalar == kObjectChar) {
            // Hidden objects advance the counter too; otherwise the next visible object character
            // would be paired with the wrong object.
            const std::size_t index = m_next_object++;
            const auto& objects = m_paragraph.objects();
            if (index < objects.size() && !deleted_hidden) {
                // A note reference in hidden text is still recorded, but not one in a hidden
                // deletion. The mark stores the index its cluster is about to get, so this must
                // come before the push below.
                if (const auto* note = std::get_if<doc::InlineObject::NoteRef>(&objects[index].value))
                    para().note_marks.push_back(NoteMark{para().clusters.size(), note->id});
            }
        }
        para().clusters.push_back(c);
        i += d.length;
    }
}

void Driver::visible_run(std::size_t start, std::size_t end, const RunStyleRef& style)
{
    // Start of the text not yet shaped. Ordinary characters only move `i` on, so a whole stretch
    // reaches the shaper in one call and joining and kerning work across it.
    std::size_t stretch = start;
    auto flush = [&](std::size_t to) {
        if (to > stretch)
            shape_text_piece(m_build, m_text.substr(stretch, to - stretch), stretch, style, TextSource::Paragraph);
    };
    for (std::size_t i = start; i < end;) {
        const auto byte = static_cast<unsigned char>(m_text[i]);
        if (byte >= 0x20 && byte < 0x80) {
            ++i;  // no printable ASCII character is special
            continue;
        }
        const auto d = decode_char(m_text, i);
        const std::size_t next = i + d.length;
        if (!d.valid || !is_special(d.scalar)) {
            i = next;
            continue;
        }
        // The text before a special character is shaped first, which keeps the clusters in text
        // order.
        flush(i);
        switch (d.scalar) {
        case '\t':
            special_cluster(ClusterKind::Tab, i, next, style);
            break;
        case '\n':
        case '\r':
            special_cluster(ClusterKind::LineBreak, i, next, style);
            break;
        case '\f':
            special_cluster(ClusterKind::PageBreak, i, next, style);
            break;
        case 0x0E:
            special_cluster(ClusterKind::ColumnBreak, i, next, style);
            break;
        default: {
            // Objects are matched to their characters by count alone. If the paragraph has fewer
            // objects than characters asking for one, an empty cluster covers the character
            // instead.
            const std::size_t index = m_next_object++;
            const auto& objects = m_paragraph.objects();
            if (index < objects.size()) {
                layout_inline_object(m_build, m_env, objects[index], index, i, style);
            } else {
                Cluster c;
                c.kind = ClusterKind::Empty;
                c.start = static_cast<std::uint32_t>(i);
                c.end = static_cast<std::uint32_t>(next);
                c.run = run_metrics_index(m_build, style, nullptr, false);
                c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(para().glyphs.size());
                para().clusters.push_back(c);
            }
            break;
        }
        }
        i = next;
        stretch = next;
    }
    flush(end);
}

void Driver::lay_out_runs()
{
    std::size_t offset = 0;
    bool first_run = true;
    for (const auto& r : m_paragraph.runs()) {
        const std::size_t start = offset;
        const std::uint64_t len = r.len;
        // Compares the length with what is left of the text instead of adding first, so a huge
        // length cannot overflow. With 10 bytes of text, a run at 8 of length 5 fails because only
        // 2 are left.
        const bool fits = len <= m_text.size() - std::min<std::size_t>(start, m_text.size());
        offset = fits ? start + len : m_text.size() + 1;
        const RunStyleRef style = run_style(*r.props);
        m_build.run_props = &*r.props;
        const auto tag = style->lang ? std::optional(style->lang.view()) : std::nullopt;
        // Recorded before the run is checked, so a run that gets no clusters still has its
        // language span; one that overruns is cut at the text's end.
        m_lang_spans.push_back(LangSpan{start, fits ? start + len : m_text.size(), language_code(tag),
                                        proof::hyphen::hyphen_language(tag)});
        if (!fits || !utf8::is_char_boundary(m_text, start) || !utf8::is_char_boundary(m_text, start + len)) {
            // A run outside the text or off its character boundaries has no clusters.
            if (!fits)
                break;
            first_run = false;
            continue;
        }
        const std::size_t end = start + len;
        // A hidden deletion stays hidden even when hidden text is shown.
        const bool deleted_hidden = style->del.has_value() && m_env.hide_deletions;
        const bool hidden = (style->hidden && !m_env.show_hidden) || deleted_hidden;
        std::size_t from = start;
        // The drop cap letter is already shaped, so the rest of the run starts after the bytes it
        // took.
        if (first_run && !hidden && start == 0)
            from += shape_drop_cap(style, end);
        first_run = false;
        if (hidden)
            hidden_run(from, end, *style, deleted_hidden);
        else
            visible_run(from, end, style);
    }
}

void Driver::snap_to_character_grid()
{
    const GridMetrics& grid = m_env.grid;
    if (!para().format.snapToGrid || !grid.char_pitch)
        return;
    const float pitch = *grid.char_pitch;
    if (!std::isfinite(pitch) || pitch <= 0)
        return;
    for (auto& c : para().clusters) {
        // The negated test also turns away a NaN advance. Drop cap clusters have advance 0 and so
        // stay off the grid.
        if ((c.kind != ClusterKind::Text && c.kind != ClusterKind::Space) || !(c.advance > 0) || c.start >= m_text.size())
            continue;
        const auto d = utf8::decode(m_text, c.start);
        float n = 0;
        if (d.valid && is_grid_east_asian(d.scalar)) {
            const float size = c.run < para().run_metrics.size() ? para().run_metrics[c.run].size : grid.base_font_size;
            // East Asian characters take cells by font size, not by measured width: 21 points on a
            // 10.5 base gives 2 cells.
            n = std::round(size / std::max(1.0f, grid.base_font_size));
        } else if (c.kind == ClusterKind::Text && grid.snap_to_chars) {
            // Other text takes the fewest whole cells that hold it. The small allowance absorbs
            // rounding: at pitch 10, an advance of 10.05 stays in 1 cell, while 12 takes 2.
            n = std::ceil(c.advance / pitch - 0.01f);
        } else {
            continue;
        }
        // At least one cell, since a small size can round to 0: 4 points on a 10.5 base does.
        n = std::clamp(n, 1.0f, static_cast<float>(kMaxGridCells));
        const float advance = n * pitch;
        // Centres the glyphs in their cells: an advance of 10 in a cell of 12 shifts them by 1.
        // Glyph positions count from their own cluster's start, so later clusters need no change.
        const float shift = (advance - c.advance) * 0.5f;
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end && g < para().glyphs.size(); ++g)
            para().glyphs[g].x += shift;
        c.advance = advance;
    }
}

}
