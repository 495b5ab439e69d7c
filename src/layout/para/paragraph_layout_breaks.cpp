/*
 * Adds to a paragraph's clusters the places where lines may break, and builds its list label.
 * mark_breaks and hyphen_points analyse the visible text only, then map offsets back to the
 * paragraph before they touch clusters. mark_breaks has to run first, since it stores the keep
 * ranges that hyphen_points uses to reject points. build_label borrows the end of the same cluster
 * and glyph lists for shaping and restores their lengths before it returns.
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
#include <iterator>

namespace calvera::layout::paragraph_detail {

// Hidden characters never reach the analysis, so they can neither create nor prevent a break.
void Driver::mark_breaks(const VisibleText& visible)
{
    const auto& format = para().format;
    BreakAnalysis analysis = analyse_breaks(visible.text(), format.kinsoku, format.wordWrap);
    std::vector<std::size_t>& breaks = analysis.breaks;
    std::vector<TextRange>& keep = analysis.keep_ranges;
    // An empty map means that nothing was filtered and the offsets already belong to the
    // paragraph.
    if (!visible.to_para.empty()) {
        for (auto& b : breaks)
            b = visible.start_of(b);
        for (auto& k : keep)
            k = TextRange{visible.start_of(k.start), visible.end_of(k.end)};
    }
    mark_break_clusters(para().clusters, breaks, keep);
    // The ranges are moved only after mark_break_clusters has read them.
    para().keep_ranges = std::move(keep);
}

// Shapes the label text in the mark's properties overlaid with the level's, puts its clusters in
// visual order and copies them into a label that stands apart from the paragraph's clusters.
void Driver::build_label()
{
    if (!m_env.label)
        return;
    const auto& clusters = para().clusters;
    bool page_break = false;
    bool other = false;
    for (const auto& c : clusters) {
        if (c.kind == ClusterKind::PageBreak)
            page_break = true;
        else if (c.kind != ClusterKind::Empty)
            other = true;
    }
    // Empty clusters do not count as content. A page break with text beside it keeps the label,
    // and so does a paragraph with no clusters at all.
    if (page_break && !other)
        return;  // a paragraph that holds only a page break shows no label

    const doc::ListLabel& source = *m_env.label;
    const RunStyleRef style = run_style(doc::overlaid_char_props(m_paragraph.mark(), source.level.chr));
    ParaLayout& p = para();
    const std::size_t first_cluster = p.clusters.size();
    const std::size_t first_glyph = p.glyphs.size();
    shape_text_piece(m_build, source.text, 0, style, TextSource::Generated);
    std::vector<Cluster> shaped(p.clusters.begin() + static_cast<std::ptrdiff_t>(first_cluster), p.clusters.end());
    std::vector<PlacedGlyph> glyphs(p.glyphs.begin() + static_cast<std::ptrdiff_t>(first_glyph), p.glyphs.end());
    // The label's clusters and glyphs are copied out and cut off again so that line breaking does
    // not take them for paragraph text. Run metrics added by the shaping stay, because the label's
    // runs refer to them by index.
    p.clusters.resize(first_cluster);
    p.glyphs.resize(first_glyph);

    std::vector<std::size_t> order(shaped.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    if (p.format.bidi && !shaped.empty()) {
        std::vector<std::uint8_t> char_levels;
        bidi_levels_into(source.text, true, char_levels);
        std::vector<std::uint8_t> levels(shaped.size());
        // A cluster that starts beyond the computed levels takes level 1, the base level of
        // right-to-left text.
        for (std::size_t k = 0; k < shaped.size(); ++k)
            levels[k] = shaped[k].start < char_levels.size() ? char_levels[shaped[k].start] : 1;
        visual_order_into(levels, order);
    }

    const std::string_view font = style->font;
    auto converted = [&](std::string_view piece) { return doc::symbol_text_to_unicode(piece, font); };
    ListLabel label;
    label.text = converted(source.text);
    // Leaves an empty label with the mark's run; otherwise the last cluster in visual order sets
    // it.
    label.run = m_mark_run;
    float x = 0;
    for (std::size_t k : order) {
        const Cluster& c = shaped[k];
        const std::uint64_t begin = label.glyphs.size();
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
            // Glyph indexes still count from the start of the paragraph's list: with first_glyph
            // at 40, index 42 is entry 2 of the copy. Indexes outside the copy are skipped.
            if (g < first_glyph || g - first_glyph >= glyphs.size())
                continue;
            const PlacedGlyph& pg = glyphs[g - first_glyph];
            label.glyphs.push_back(PlacedGlyph{pg.glyph, x + pg.x, pg.y});
        }
        std::string shown;
        const RunMetrics* metrics = c.run < p.run_metrics.size() ? &p.run_metrics[c.run] : nullptr;
        const std::string text = c.end <= source.text.size() && c.start <= c.end
                                     ? converted(std::string_view(source.text).substr(c.start, c.end - c.start))
                                     : std::string();
        for (std::size_t i = 0; i < text.size();) {
            const auto d = utf8::decode(text, i);
            // The label was shaped as generated text: its digits as the preference shows them.
            push_display_case(metrics && metrics->style ? *metrics->style : *style,
                              displayed_digit(d.scalar, m_build.numerals, false), shown);
            i += d.length;
        }
        // Neighbouring clusters of one run are joined, so a run's text follows visual order and
        // its glyph range stays contiguous.
        if (!label.runs.empty() && label.runs.back().run == c.run) {
            label.runs.back().text += shown;
            label.runs.back().end_glyph = label.glyphs.size();
        } else {
            label.runs.push_back(LabelRun{std::move(shown), begin, label.glyphs.size(), c.run});
        }
        // Raised text adds to the ascent, while lowered text does not reduce it.
        if (metrics)
            label.ascent = std::max(label.ascent, metrics->ascent + std::max(metrics->rise, 0.0f));
        label.run = c.run;
        x += c.advance;
    }
    label.width = x;
    p.label = std::move(label);
}

// Collects points from soft hyphens and from the automatic hyphenator, maps them to the paragraph
// and marks the clusters that end there. Soft hyphens count even when automatic hyphenation is off
// or suppressed for the paragraph.
void Driver::hyphen_points(const VisibleText& visible)
{
    std::vector<std::size_t> points;  // visible offsets
    const std::string_view text = visible.text();
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;  // the soft hyphen is not ASCII
            continue;
        }
        const auto d = decode_char(text, i);
        i += d.length;
        // The point lies after the soft hyphen: with two letters before it and two bytes of its
        // own, it is 4.
        if (d.valid && d.scalar == kSoftHyphen)
            points.push_back(i);
    }
    // Most text is ASCII: its characters are read without the decoder.
    auto next_char = [&](std::size_t at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        return byte < 0x80 ? utf8::Decoded{byte, 1, true} : utf8::decode(text, at);
    };
    if (m_settings.autoHyphenation && !para().format.suppressHyphens && !looks_vietnamese(text)) {
        std::size_t i = 0;
        while (i < text.size()) {
            auto d = next_char(i);
            if (!d.valid || !is_hyphen_word_char(d.scalar)) {
                i += d.length;
                continue;
            }
            const std::size_t start = i;
            std::size_t chars = 0;
            bool rtl = false;
            while (i < text.size()) {
                d = next_char(i);
                // A right single quote may continue a word but not start one. A soft hyphen ends
                // the word, so the parts on either side are hyphenated separately.
                if (!d.valid || !(is_hyphen_word_char(d.scalar) || d.scalar == kRightSingleQuote))
                    break;
                // No character below the Hebrew block is of class R or AL.
                rtl = rtl || (d.scalar >= 0x0590 && is_rtl_class(d.scalar));
                ++chars;
                i += d.length;
            }
            const std::string_view word = text.substr(start, i - start);
            // The length is counted in characters, not bytes. Skipping is safe for the loop
            // because i already stands past the word.
            if (chars < kMinHyphenWordChars || rtl || word_has_vietnamese_letters(word) ||
                (!m_settings.hyphenateCaps && all_letters_upper(word)))
                continue;
            // The hyphenator never breaks a word in capitals only, taking it for an acronym; with
            // the setting on such words are to be hyphenated, so it sees them in lower case (ASCII
            // only, which keeps every byte offset).
            std::string lowered;
            std::string_view asked = word;
            if (m_settings.hyphenateCaps && all_letters_upper(word)) {
                lowered.assign(word);
                for (char& ch : lowered)
                    ch = base::ascii_lower(ch);
                asked = lowered;
            }
            // The hyphenator's offsets count from the start of the word, and the language is the
            // one in force at its first character.
            for (std::size_t p : layout::hyphenation_points(asked, HyphenOptions{}, hyphen_lang_at(visible.start_of(start))))
                points.push_back(start + p);
        }
    }
    if (points.empty())
        return;

    // Every point ends the visible character before it, and maps to just after that character.
    std::vector<std::size_t> mapped;
    mapped.reserve(points.size());
    for (std::size_t p : points) {
        if (p > 0)
            mapped.push_back(visible.end_of(p));
    }
    // Soft hyphen points come before all automatic ones in the list, so the two sets must be
    // merged by position for the forward search below.
    std::sort(mapped.begin(), mapped.end());

    ParaLayout& pl = para();
    auto& clusters = pl.clusters;
    std::vector<std::uint32_t> result;
    // The points ascend, so each search starts where the one before ended.
    auto from = clusters.begin();
    for (std::size_t at : mapped) {
        auto it = std::lower_bound(from, clusters.end(), at, [](const Cluster& c, std::size_t v) { return c.end < v; });
        // Stays at the first match, not past it, so a repeated point finds the same cluster; the
        // duplicates are removed later.
        from = it;
        std::optional<std::size_t> found;
        for (; it != clusters.end() && it->end == at; ++it) {
            // Several clusters can share one end, and the last text or empty one is taken. A point
            // inside a cluster, such as a ligature, matches no end and is dropped.
            if (it->kind == ClusterKind::Text || it->kind == ClusterKind::Empty)
                found = static_cast<std::size_t>(it - clusters.begin());
        }
        if (!found)
            continue;
        // The ranges ascend without overlapping: only the last one starting before the point can
        // hold it, and a long paragraph has a point in every other word.
        const auto keep = std::lower_bound(pl.keep_ranges.begin(), pl.keep_ranges.end(), at,
                                           [](const TextRange& k, std::size_t v) { return k.start < v; });
        // Only points strictly inside a range are rejected: for 4..10, point 7 goes while 4 and 10
        // remain.
        if (keep != pl.keep_ranges.begin() && at < std::prev(keep)->end)
            continue;
        result.push_back(static_cast<std::uint32_t>(*found));
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    // break_after alone looks like an ordinary break; the index list tells which clusters are
    // hyphenation points.
    for (std::uint32_t c : result)
        clusters[c].break_after = true;
    pl.hyphen_points = std::move(result);
}

}
