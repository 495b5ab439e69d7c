/*
 * Fills a paragraph's lines greedily from its clusters and stores lines, positions and total
 * height in the ParaLayout it is given. run_all takes a row's free segments from new_row, fills
 * one line per segment cluster by cluster, and passes it to finish_line, which settles tabs and
 * then works out height, alignment and, for bidirectional text, visual order. close_row evens out
 * lines that stand side by side and moves m_y below them. Until a line is finished, x counts from
 * the paragraph's start edge, so right-to-left text is filled like left-to-right text and mirrored
 * afterwards. Tab advances are written into the clusters during filling, so a tab carried to
 * another line is measured anew there.
 */
#include "layout/para/line_breaker.h"

#include "doc/props/bounds.h"
#include "layout/para/line_band.h"
#include "layout/para/line_height.h"
#include "layout/para/tab_stops.h"
#include "layout/para/visual_order.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::layout {

namespace {

inline constexpr float kMaxHyphenationZone = doc::kMaxLength;
inline constexpr float kDefaultHyphenationZone = 18;
// Smaller changes of a growing tab are ignored, so rounding noise does not keep shifting the
// positions after it.
inline constexpr float kTabShiftSlack = 0.001f;
// Ascent and descent of an empty line when the paragraph mark has no run.
inline constexpr float kFallbackAscent = 10;
inline constexpr float kFallbackDescent = 3;
// Gap after a label with a space suffix when the label's run has no metrics.
inline constexpr float kFallbackLabelGap = 3;
// Share of its space width by which a justified line may overrun: 30 pt of spaces allow 6 pt.
inline constexpr float kCompressionCap = 0.2f;
inline constexpr std::uint32_t kCompressionCompatMode = 15;

// Display-equation justification values.
inline constexpr std::uint8_t kEquationLeft = 2;
inline constexpr std::uint8_t kEquationRight = 3;

bool is_break_char(ClusterKind kind)
{
    return kind == ClusterKind::LineBreak || kind == ClusterKind::PageBreak || kind == ClusterKind::ColumnBreak;
}

// Call it only for kinds that is_break_char accepts: the default branch turns any other kind into
// a column break.
LineEnd end_of(ClusterKind kind)
{
    switch (kind) {
    case ClusterKind::LineBreak:
        return LineEnd::LineBreak;
    case ClusterKind::PageBreak:
        return LineEnd::PageBreak;
    default:
        return LineEnd::ColumnBreak;
    }
}

// A centred, right or decimal tab whose advance depends on text not yet placed. stop and start_x
// are both line positions, so stop - start_x is the room up to the stop.
struct PendingTab {
    std::size_t cluster = 0;
    doc::TabAlign align = doc::TabAlign::Right;
    float stop = 0;
    float start_x = 0;
};

// The latest place where the line may end, either a word break or a hyphenation point.
struct Break {
    std::size_t cluster = 0;  // the line may end after it
    bool hyphenated = false;
};

// The latest break that needs no hyphen, kept beside Break so that the hyphenation zone can fall
// back to it.
struct PlainBreak {
    std::size_t cluster = 0;
    float x = 0;  // where the line's content would end
};

// One line being filled.
struct LineState {
    // Cluster first + k has its start at xs[k]; every index into xs relies on this offset.
    std::size_t first = 0;
    float x = 0;
    std::vector<float> xs;
    std::vector<LineLeader> leaders;
    std::optional<PendingTab> pending;
    // Sum of the spaces placed so far, from which the permitted overrun of a justified line is
    // taken.
    float space_width = 0;
    std::optional<Break> last_break;
    std::optional<PlainBreak> last_plain;
    // Once set, the line gets no overrun, matching align, which does not compress a line with a
    // tab.
    bool tab_placed = false;
    bool has_real = false;  // a cluster other than Empty is on the line
};

// Works for one paragraph and one call of run_all. It keeps references to the paragraph, the label
// format and the hyphen measure, so these must outlive it.
class Breaker {
public:
    Breaker(ParaLayout& para, const LineBreakSettings& settings, std::uint32_t mark_run, const doc::Level* label_format,
            const HyphenMeasure& measure)
        : m_para(para), m_clusters(para.clusters), m_format(para.format), m_mark_run(mark_run),
          m_label_format(label_format), m_measure(measure)
    {
        // std::max hands a NaN first argument through, and infinity as well, so the finite check
        // has to follow it.
        m_width = std::max(settings.width, kMinTextWidth);
        if (!std::isfinite(m_width))
            m_width = kMinTextWidth;
        // Stays at least 1 even when the right indent exceeds the width.
        m_text_limit = std::max(m_width - m_format.indentRight, 1.0f);
        m_interval = default_tab_interval(settings.default_tab);
        const float zone = settings.hyphenation_zone;
        // A zone that is NaN, negative or above the maximum is replaced by the default; zero is a
        // valid zone.
        m_zone = std::isfinite(zone) && zone >= 0 && zone <= kMaxHyphenationZone ? zone : kDefaultHyphenationZone;
        m_hyphen_limit = settings.consecutive_hyphen_limit;
        m_compat = settings.compat_mode;
        m_rtl = m_format.bidi;
        // Without levels a left-to-right paragraph is already in visual order, and finish_line
        // skips the reordering.
        m_bidi = m_rtl || !para.levels.empty();
        if (m_format.snapToGrid && settings.grid_pitch && std::isfinite(*settings.grid_pitch) && *settings.grid_pitch > 0)
            m_grid = settings.grid_pitch;
        if (m_rtl) {
            // m_exclusions is only a view, so the mirrored copy needs an owner that lives as long
            // as the breaker. In a width of 400, a float from 0 to 100 becomes one from 300 to
            // 400, which lets the filling count from the start edge.
            m_mirrored = mirror_exclusions(settings.exclusions, m_width);
            m_exclusions = m_mirrored;
        } else {
            m_exclusions = settings.exclusions;
        }
        m_spacing = m_format.lineSpacing;
        if (!std::isfinite(m_spacing.value))
            m_spacing = doc::LineSpacing{};
        std::optional<LineExtent> mark;
        if (const RunMetrics* r = run(m_mark_run))
            mark = plain_extent(r->ascent, r->descent);
        // The height of a row is known only once its lines are filled, but floats must be tested
        // before that. The band estimated from the paragraph mark stands in for it.
        m_band = band_height(mark, m_spacing);
        for (const auto& b : para.equation_breaks)
            m_equation_breaks.push_back(b);
        // equation_break finds its entry by binary search and needs this order.
        std::sort(m_equation_breaks.begin(), m_equation_breaks.end(),
                  [](const EquationBreak& a, const EquationBreak& b) { return a.cluster < b.cluster; });
        for (const auto& e : para.equations)
            m_equation_objects.push_back(e.object);
        // line_height looks objects up with binary_search, which needs sorted input.
        std::sort(m_equation_objects.begin(), m_equation_objects.end());
        // Points beyond the last cluster are dropped. Without points the flags stay empty and
        // is_hyphen_point answers false for every cluster.
        if (!para.hyphen_points.empty()) {
            m_hyphen_flags.assign(m_clusters.size(), 0);
            for (std::uint32_t c : para.hyphen_points) {
                if (c < m_hyphen_flags.size())
                    m_hyphen_flags[c] = 1;
            }
        }
        // Lets finish_line skip its backward search for the last tab in paragraphs without one.
        m_has_tabs = std::any_of(m_clusters.begin(), m_clusters.end(),
                                 [](const Cluster& c) { return c.kind == ClusterKind::Tab; });
    }

    void run_all();

private:
    // Null for an index without metrics, so callers can pass a mark or label that has no run and
    // use their fallback.
    const RunMetrics* run(std::uint32_t index) const
    {
        return index < m_para.run_metrics.size() ? &m_para.run_metrics[index] : nullptr;
    }
    // Asked for every cluster that allows a break, so answered from a flag per cluster.
    bool is_hyphen_point(std::size_t i) const { return i < m_hyphen_flags.size() && m_hyphen_flags[i]; }
    const EquationBreak* equation_break(std::size_t i) const
    {
        if (m_equation_breaks.empty())
            return nullptr;
        auto it = std::lower_bound(m_equation_breaks.begin(), m_equation_breaks.end(), i,
                                   [](const EquationBreak& b, std::size_t c) { return b.cluster < c; });
        return it != m_equation_breaks.end() && it->cluster == i ? &*it : nullptr;
    }
    // True only strictly inside a range: for 10 to 20, offset 15 is kept together, while a break
    // at 10 or at 20 is allowed. The early exit relies on the ranges being sorted by start.
    bool in_keep_range(std::size_t offset) const
    {
        for (const auto& k : m_para.keep_ranges) {
            if (k.start < offset && offset < k.end)
                return true;
            if (k.start >= offset)
                break;
        }
        return false;
    }
    // Counts finished lines, not rows, so two lines on either side of a float use up two of the
    // drop cap's lines.
    bool drop_cap_active() const { return m_para.drop_cap && m_para.lines.size() < m_para.drop_cap->lines; }
    // Beside a drop cap the larger of the two indents counts, so a hanging first line does not run
    // into the letters. With a left indent of 36, a first-line indent of -18 and a cap 40 wide,
    // text starts at 76; without the cap it starts at 18 on the first line and at 36 afterwards.
    float row_start() const
    {
        const float first_x = m_format.indentLeft + m_format.indentFirst;
        if (drop_cap_active())
            return m_para.drop_cap->width + std::max(first_x, m_format.indentLeft);
        return m_first_line ? first_x : m_format.indentLeft;
    }
    // Measures a run's hyphen once and keeps the result, since every hyphenation point reached
    // while filling asks for it. A run out of range, an empty measure or a non-finite width gives
    // width 0, and that is kept too.
    HyphenGlyph hyphen(std::uint32_t run_index)
    {
        for (const auto& h : m_hyphens) {
            if (h.run == run_index)
                return h;
        }
        HyphenGlyph h{run_index, 0, 0};
        if (run_index < m_para.run_metrics.size() && m_measure)
            h = m_measure(m_para, run_index);
        // The measure replaces the whole struct, so the key is set again; otherwise the search
        // above could miss the entry.
        h.run = run_index;
        if (!std::isfinite(h.width))
            h.width = 0;
        m_hyphens.push_back(h);
        return h;
    }

    void new_row();
    void close_row();
    float place_label(float x0);
    void update_pending(LineState& line, bool settle);
    void settle(LineState& line) { update_pending(line, true); }
    float first_word_width(std::size_t first) const;
    void finish_line(LineState& line, std::size_t end, LineEnd end_kind);
    void line_height(LayoutLine& out, std::size_t first, std::size_t end) const;
    void align(LayoutLine& out, std::size_t first, std::size_t end, std::size_t tab_split, float content_end,
               bool has_tab);
    void visual(LayoutLine& out, std::size_t first, std::size_t end);
    void empty_last_line();
    void drop_cap_letters();

    ParaLayout& m_para;
    std::vector<Cluster>& m_clusters;
    const doc::ResolvedParaFormat& m_format;
    std::uint32_t m_mark_run;
    const doc::Level* m_label_format;
    const HyphenMeasure& m_measure;

    float m_width = 0;
    // End of the text area as seen from the start edge, with the right indent taken off.
    float m_text_limit = 0;
    float m_interval = 36;
    float m_zone = 18;
    std::uint32_t m_hyphen_limit = 0;
    std::uint32_t m_compat = 15;
    bool m_rtl = false;
    bool m_bidi = false;
    std::optional<float> m_grid;
    doc::LineSpacing m_spacing;
    float m_band = 14;
    std::vector<Exclusion> m_mirrored;
    std::span<const Exclusion> m_exclusions;
    std::vector<EquationBreak> m_equation_breaks;
    std::vector<std::size_t> m_equation_objects;
    std::vector<HyphenGlyph> m_hyphens;
    std::vector<std::uint8_t> m_hyphen_flags;  // one per cluster; empty without hyphenation points
    bool m_has_tabs = false;
    std::size_t m_last_line_clusters = 0;  // sizes the next line's position list

    // Loop state.
    float m_y = 0;
    // The segments of the current row; m_next_segment is the index of the one to be filled next.
    RowSegments m_row;
    std::size_t m_next_segment = 0;
    std::size_t m_row_first_line = 0;  // index of the row's first line in para.lines
    bool m_row_open = false;
    bool m_first_line = true;
    // Number of hyphenated lines directly above the current one, compared with the limit before
    // each line.
    std::uint32_t m_consecutive_hyphens = 0;
    // Limits of the segment being filled. finish_line and align read them, so they must not change
    // before the line is stored.
    float m_seg_start = 0;
    float m_seg_limit = 0;
    // Whether the line shares its row with a line stored earlier.
    bool m_continued = false;
    std::vector<std::size_t> m_order;       // scratch of the visual order
    std::vector<std::uint8_t> m_line_levels;  // scratch of the cluster levels
};

void Breaker::new_row()
{
    // row_start depends on m_first_line and on the number of stored lines, so a row may be opened
    // only after the previous line has been recorded.
    m_row = row_segments(m_exclusions, m_y, m_band, row_start(), m_text_limit);
    // Floats may have pushed the row down, and its lines take their top from m_y.
    m_y = m_row.y;
    m_next_segment = 0;
    m_row_first_line = m_para.lines.size();
    m_row_open = true;
    m_continued = false;
}

void Breaker::close_row()
{
    // Makes a second call harmless, which lets run_all close a row without checking its state.
    if (!m_row_open)
        return;
    float tallest = 0;
    for (std::size_t i = m_row_first_line; i < m_para.lines.size(); ++i)
        tallest = std::max(tallest, m_para.lines[i].height);
    for (std::size_t i = m_row_first_line; i < m_para.lines.size(); ++i) {
        LayoutLine& line = m_para.lines[i];
        // Neighbours are aligned at the bottom: with heights 14 and 20, the first line's baseline
        // drops by 6 and both become 20 high. The baseline has to be moved before the old height
        // is overwritten.
        line.baseline += tallest - line.height;
        line.height = tallest;
    }
    // A row without lines takes up no height.
    if (m_para.lines.size() > m_row_first_line)
        m_y += tallest;
    m_row_open = false;
    m_next_segment = m_row.segments.size();
}

// The label stands at the line's start (by its alignment) and the text begins after its suffix.
float Breaker::place_label(float x0)
{
    // Returns the x where the text starts and leaves the label's own x counted from the start
    // edge; run_all mirrors it at the end for right-to-left text.
    ListLabel& label = *m_para.label;
    float label_x = x0;
    if (m_label_format) {
        // x0 is the point the label is aligned to: a right-aligned label ends there and a centred
        // one straddles it, so both reach in front of the line's start.
        if (m_label_format->align == doc::ParaAlign::Center)
            label_x = x0 - label.width * 0.5f;
        else if (m_label_format->align == doc::ParaAlign::Right)
            label_x = x0 - label.width;
    }
    label.x = label_x;
    const float label_end = label_x + label.width;
    if (m_label_format && m_label_format->suffix == doc::LevelSuffix::Nothing)
        return label_end;
    if (m_label_format && m_label_format->suffix == doc::LevelSuffix::Space) {
        const RunMetrics* r = run(label.run);
        return label_end + (r ? r->size * 0.25f : kFallbackLabelGap);
    }
    float start =
        next_tab_stop(m_format.tabs, label_end, m_format.indentLeft, m_format.indentFirst, m_interval).pos;
    // The level's own tab can only bring the text closer. With the label ending at 28 and the next
    // stop at 36, a level tab at 30 starts the text at 30, while one at 27 lies behind the label
    // and leaves 36.
    if (m_label_format && m_label_format->tab) {
        const float tab = *m_label_format->tab;
        if (std::isfinite(tab) && tab > label_end + kTabStopSlack)
            start = std::min(tab, start);
    }
    return start;
}

// A centred, right or decimal tab grows with the text after it, so that text centres on, ends at or
// holds its decimal point at the stop; settling at the line's end treats a decimal tab as right.
void Breaker::update_pending(LineState& line, bool settle)
{
    if (!line.pending)
        return;
    const PendingTab& tab = *line.pending;
    Cluster& tab_cluster = m_clusters[tab.cluster];
    const float current = tab_cluster.advance;
    const float stop_rel = tab.stop - tab.start_x;
    // Width of the text after the tab, found by taking the tab's start and its present advance
    // from the line's end. For a tab at 50, a stop at 200 and 40 of text, a centred tab becomes
    // 130 wide and a right tab 110. When the text outgrows the room the advance stops at 0 and the
    // text runs past the stop.
    const float w = line.x - tab.start_x - current;
    float wanted = 0;
    if (tab.align == doc::TabAlign::Center) {
        wanted = std::max(stop_rel - w * 0.5f, 0.0f);
    } else if (tab.align == doc::TabAlign::Decimal && !settle) {
        // Until a decimal point turns up, the full width counts and the tab grows like a right
        // one; after that only the part in front of the point does.
        float d = w;
        const std::size_t placed_end = line.first + line.xs.size();
        float sum = 0;
        for (std::size_t i = tab.cluster + 1; i < placed_end; ++i) {
            if (m_clusters[i].decimal_point) {
                d = sum;
                break;
            }
            sum += m_clusters[i].advance;
        }
        wanted = std::max(stop_rel - d, 0.0f);
    } else {
        wanted = std::max(stop_rel - w, 0.0f);
    }
    const float diff = wanted - current;
    if (std::fabs(diff) > kTabShiftSlack) {
        tab_cluster.advance = wanted;
        // The tab itself stays where it is; only clusters after it move, together with the line's
        // end.
        for (std::size_t k = tab.cluster + 1 - line.first; k < line.xs.size(); ++k)
            line.xs[k] += diff;
        line.x += diff;
    }
    if (settle)
        line.pending.reset();
}

// The first word of a line: its clusters up to the first plain break, spaces not counted.
float Breaker::first_word_width(std::size_t first) const
{
    // Hyphenation points do not end the word here, because the caller asks whether the word would
    // fit unbroken. Without a plain break the sum runs to the paragraph's end.
    float width = 0;
    for (std::size_t i = first; i < m_clusters.size(); ++i) {
        const Cluster& c = m_clusters[i];
        if (c.kind != ClusterKind::Space)
            width += c.advance;
        if (c.break_after && !is_hyphen_point(i))
            break;
    }
    return width;
}

void Breaker::run_all()
{
    // Results of an earlier layout are dropped, since drop_cap_active and the row bookkeeping
    // count the stored lines from zero.
    m_para.lines.clear();
    m_para.height = 0;
    const std::size_t count = m_clusters.size();
    std::size_t next = 0;
    // Segments given up since the last stored line; the limit on them keeps a word that fits
    // nowhere from searching forever.
    int retries = 0;
    bool made_any = false;

    // made_any gives a paragraph without clusters its one line. The limit is tested before each
    // line, so filling stops at kMaxLines + 1 lines and later clusters get none.
    while ((next < count || !made_any) && m_para.lines.size() <= kMaxLines) {
        if (!m_row_open || m_next_segment >= m_row.segments.size()) {
            close_row();
            new_row();
        }
        const Span segment = m_row.segments[m_next_segment++];
        m_seg_start = segment.x0;
        m_seg_limit = segment.x1;

        LineState line;
        line.first = next;
        line.xs.reserve(std::min(count - next, m_last_line_clusters + 16));
        line.x = m_seg_start;
        // m_first_line stays set until a line is stored, so after a retry the label is placed
        // again at the new segment.
        if (m_first_line && m_para.label)
            line.x = place_label(m_seg_start);
        // A limit of 0 means no limit. With a limit of 2, a line below two hyphenated ones may not
        // use hyphenation points.
        const bool hyphen_allowed = m_hyphen_limit == 0 || m_consecutive_hyphens < m_hyphen_limit;

        std::size_t end = count;
        LineEnd end_kind = LineEnd::ParagraphEnd;
        bool retry = false;
        for (std::size_t i = next; i < count; ++i) {
            Cluster& c = m_clusters[i];
            if (is_break_char(c.kind)) {
                // The earlier tab has to take its final width first, as the position recorded next
                // depends on it.
                settle(line);
                line.xs.push_back(line.x);
                line.x += c.advance;
                line.has_real = true;
                end = i + 1;
                end_kind = end_of(c.kind);
                break;
            }
            if (c.kind == ClusterKind::Tab) {
                // A new tab ends the text that the previous pending tab was measuring, and the
                // search for the next stop needs the settled x.
                settle(line);
                const doc::TabStop stop =
                    next_tab_stop(m_format.tabs, line.x, m_format.indentLeft, m_format.indentFirst, m_interval);
                line.xs.push_back(line.x);
                if (stop.align == doc::TabAlign::Left && stop.pos > m_seg_limit + kFitSlack && i != line.first) {
                    // The stop lies beyond the line: the tab ends it, and what follows starts the next.
                    c.advance = 0;
                    // With x at the limit, the next cluster of real width does not fit, and the
                    // break recorded below for this tab ends the line.
                    line.x = std::max(m_seg_limit, line.x);
                } else if (stop.align == doc::TabAlign::Left || stop.align == doc::TabAlign::Bar ||
                           stop.align == doc::TabAlign::Clear) {
                    c.advance = std::max(stop.pos - line.x, 0.0f);
                    line.x += c.advance;
                } else {
                    // The advance starts at 0 because update_pending reads it as the current width
                    // and grows it as text arrives.
                    c.advance = 0;
                    line.pending = PendingTab{i, stop.align, stop.pos, line.x};
                }
                if (stop.leader != doc::TabLeader::None)
                    line.leaders.push_back(LineLeader{i, static_cast<std::uint8_t>(stop.leader)});
                // A tab is a break opportunity in its own right, and one that needs no hyphen.
                line.last_break = Break{i, false};
                line.last_plain = PlainBreak{i, line.x};
                line.tab_placed = true;
                line.has_real = true;
                continue;
            }
            const EquationBreak* eq = equation_break(i);
            // The cluster begins a new line, unless the line holds nothing real yet; without that
            // condition the same cluster would be sent to a new line again and again.
            if (eq && line.has_real) {
                end = i;
                end_kind = LineEnd::Wrapped;
                break;
            }

            const float w = c.advance;
            const float allowance = m_format.align == doc::ParaAlign::Justify && m_compat >= kCompressionCompatMode &&
                                            !line.tab_placed
                                        ? kCompressionCap * line.space_width
                                        : 0.0f;
            // Spaces and empty pieces never cause a wrap: they hang past the limit, and
            // finish_line leaves them out of the content.
            bool fits = c.kind == ClusterKind::Space || c.kind == ClusterKind::Empty ||
                        m_seg_limit + allowance + kFitSlack >= line.x + w;
            // Text after a pending tab can use up the tab instead of the line. A right tab with
            // 110 of room takes a cluster of 8 by shrinking to 102, and the line's end stays put.
            // Around a centred tab, half of the cluster goes to each side, so both the tab and the
            // space up to the limit must hold 4.
            if (!fits && line.pending) {
                const PendingTab& tab = *line.pending;
                const float room = m_clusters[tab.cluster].advance;
                if (tab.align == doc::TabAlign::Center)
                    fits = room >= w * 0.5f && line.x + w * 0.5f <= m_seg_limit + kFitSlack;
                else
                    fits = room >= w;
            }
            if (!fits && !line.has_real)
                fits = true;  // a line always takes at least one real cluster
            // With a zone of 18 and a limit of 400, a word break at 390 leaves 10 and is preferred
            // to the hyphen, whereas one at 370 leaves 30 and the hyphen stays.
            if (!fits) {
                // The hyphenation zone: a hyphen is not worth it when the word break before it
                // leaves little room.
                if (line.last_break && line.last_break->hyphenated && line.last_plain &&
                    line.last_break->cluster > line.last_plain->cluster &&
                    m_zone >= m_seg_limit - line.last_plain->x)
                    line.last_break = Break{line.last_plain->cluster, false};
                if (line.last_break) {
                    end = line.last_break->cluster + 1;
                    end_kind = LineEnd::Wrapped;
                    break;
                }
                // Nothing on the line allows a break. If floats narrowed the row and the word
                // would fit between the full margins, it is worth trying another segment before
                // splitting it.
                if (m_row.narrowed && retries < kMaxLineRetries &&
                    first_word_width(line.first) <= m_text_limit - row_start() + kFitSlack) {
                    retry = true;
                    break;
                }
                // Last resort: the word is split before this cluster. Inside a keep range the
                // cluster is placed although it does not fit, and filling goes on.
                const bool inside_keep = i > line.first && in_keep_range(c.start);
                if (!inside_keep) {
                    end = i;
                    end_kind = LineEnd::Wrapped;
                    break;
                }
                // An Arabic word is never split: it overflows its line.
            }

            line.xs.push_back(line.x);
            line.x += w;
            if (c.kind == ClusterKind::Space)
                line.space_width += w;
            if (c.kind != ClusterKind::Empty)
                line.has_real = true;
            // Runs once the cluster is in both xs and x, since the tab's new width is computed
            // from them.
            if (line.pending)
                update_pending(line, false);
            if (c.break_after && !eq) {
                // The hyphen must fit as well: with a limit of 400 and a hyphen of 4, a point at
                // 398 is passed over and the previous break stays. last_plain is left alone, as
                // this is not a word break.
                if (!m_para.hyphen_points.empty() && is_hyphen_point(i)) {
                    if (hyphen_allowed && line.x + hyphen(c.run).width <= m_seg_limit + allowance + kFitSlack)
                        line.last_break = Break{i, true};
                } else {
                    line.last_break = Break{i, false};
                    line.last_plain = PlainBreak{i, line.x};
                }
            }
        }

        if (retry) {
            // Give this segment up for the next one, or for a row lower down.
            ++retries;
            if (m_next_segment >= m_row.segments.size()) {
                if (m_para.lines.size() == m_row_first_line) {
                    // An empty row moves to the nearest float bottom: from 100, with floats ending
                    // at 120 and 150, it goes to 120. If no bottom lies further down, it moves by
                    // one band, so every retry makes progress.
                    float lowest = std::numeric_limits<float>::infinity();
                    for (const Exclusion* e :
                         intersecting_exclusions(m_exclusions, m_y, m_band, row_start(), m_text_limit))
                        lowest = std::min(lowest, e->bottom);
                    m_y = std::isfinite(lowest) && lowest > m_y ? lowest : m_y + m_band;
                    m_row_open = false;
                } else {
                    // The row already holds lines, so it is closed normally and the next one
                    // starts below them.
                    close_row();
                }
            } else {
                m_continued = m_para.lines.size() > m_row_first_line;
            }
            continue;
        }
        retries = 0;

        // Clusters placed after the chosen break go to the next line and are measured again there.
        if (end < line.first + line.xs.size()) {
            line.xs.resize(end - line.first);
            // A tab that stays on the line is settled by finish_line, which needs the end of the
            // shortened text here.
            line.x = line.xs.empty() ? m_seg_start : line.xs.back() + m_clusters[end - 1].advance;
            // This tab now belongs to the next line and must not be settled against positions that
            // were just removed.
            if (line.pending && line.pending->cluster >= end)
                line.pending.reset();
            std::erase_if(line.leaders, [&](const LineLeader& l) { return l.cluster >= end; });
        }
        finish_line(line, end, end_kind);
        made_any = true;
        next = end;
        // Cleared only after finish_line, because line_height and align use it to decide whether
        // the label counts.
        m_first_line = false;

        // Only wrapped text continues beside a float in the same row; after a forced break or the
        // paragraph's end the rest of the row stays empty.
        if (end_kind == LineEnd::Wrapped && m_next_segment < m_row.segments.size()) {
            m_continued = true;
        } else {
            close_row();
        }
    }
    close_row();

    if (!m_para.lines.empty() && m_para.lines.size() <= kMaxLines) {
        // Text that ends in a break still needs a line after it for the paragraph mark.
        const LineEnd last = m_para.lines.back().end_kind;
        if (last == LineEnd::LineBreak || last == LineEnd::PageBreak || last == LineEnd::ColumnBreak)
            empty_last_line();
    }
    m_para.height = m_y;
    // Done once all lines are aligned, since align may have moved the label. In a width of 400, a
    // label 10 wide at 18 ends up at 372.
    if (m_rtl && m_para.label)
        m_para.label->x = m_width - m_para.label->x - m_para.label->width;
    // Needs the final baselines, and may raise the height set just above.
    drop_cap_letters();
}

void Breaker::finish_line(LineState& line, std::size_t end, LineEnd end_kind)
{
    // The break may have removed text after a pending tab, so its width is settled on what is left
    // before anything is measured.
    settle(line);
    const std::size_t first = line.first;
    LayoutLine out;
    out.first_cluster = first;
    out.end_cluster = end;
    out.start = first < end ? m_clusters[first].start : m_para.text_len;
    out.end = first < end ? m_clusters[end - 1].end : m_para.text_len;
    out.end_kind = end_kind;
    out.rtl = m_rtl;
    out.continued = m_continued;
    out.top = m_y;

    // The content ends before trailing spaces, breaks and empty pieces: they hang past the limit.
    float content_end = line.xs.empty() ? line.x : line.xs.back() + m_clusters[end - 1].advance;
    for (std::size_t i = end; i > first; --i) {
        const ClusterKind kind = m_clusters[i - 1].kind;
        if (kind == ClusterKind::Tab)
            break;
        if (kind != ClusterKind::Space && kind != ClusterKind::Empty && !is_break_char(kind))
            break;
        // Each trailing cluster moves the end back to its own start: for a word at 0 and spaces at
        // 30 and 34, the content ends at 30. A tab stops the walk and counts as content.
        content_end = line.xs[i - 1 - first];
    }
    if (end_kind == LineEnd::Wrapped && end > first && is_hyphen_point(end - 1)) {
        const Cluster& last = m_clusters[end - 1];
        const HyphenGlyph h = hyphen(last.run);
        out.hyphenated = true;
        out.hyphen_run = h.run;
        out.hyphen_glyph = h.glyph;
        out.hyphen_width = h.width;
        // The hyphen is part of the content, so alignment must not give its width away as free
        // space.
        content_end = line.xs.back() + last.advance + h.width;
    }

    // Index just after the line's last tab, or the line's first cluster. Alignment moves only what
    // follows it, so text set at tab stops stays there.
    std::size_t tab_split = first;
    for (std::size_t i = end; m_has_tabs && i > first; --i) {
        if (m_clusters[i - 1].kind == ClusterKind::Tab) {
            tab_split = i;
            break;
        }
    }

    m_last_line_clusters = end - first;
    out.positions = std::move(line.xs);
    // positions has one entry more than the line has clusters; align and visual treat the last one
    // as the content's end.
    out.positions.push_back(content_end);
    out.leaders = std::move(line.leaders);
    line_height(out, first, end);
    // Only tabs that stayed on the line count: those after its break moved to the next one.
    align(out, first, end, tab_split, content_end, tab_split > first);
    out.start_x = m_seg_start;
    out.end_x = m_seg_limit;
    // Mirroring swaps the edges: in a width of 400, the segment from 36 to 380 becomes 20 to 364.
    // Cluster positions are mirrored in visual, so only a line without clusters has to turn its
    // position here.
    if (m_rtl) {
        out.start_x = m_width - m_seg_limit;
        out.end_x = m_width - m_seg_start;
        if (first == end) {
            for (float& x : out.positions)
                x = m_width - x;
        }
    }
    // Must follow align, which needs positions in logical order; after this step they may no
    // longer ascend.
    if (m_bidi && first < end)
        visual(out, first, end);
    m_consecutive_hyphens = out.hyphenated ? m_consecutive_hyphens + 1 : 0;
    m_para.lines.push_back(std::move(out));
}

void Breaker::line_height(LayoutLine& out, std::size_t first, std::size_t end) const
{
    float a = 0;
    float d = 0;
    float o = 0;
    bool counted = false;
    const std::size_t drop_cap_end = m_para.drop_cap ? m_para.drop_cap->cluster_count : 0;
    // A run already taken adds nothing more: neighbouring clusters mostly share one.
    std::optional<std::uint32_t> taken_run;
    for (std::size_t i = first; i < end; ++i) {
        const Cluster& c = m_clusters[i];
        // Drop cap letters are left out, or their size would stretch the first line.
        if (c.kind == ClusterKind::Space || c.kind == ClusterKind::Tab || c.kind == ClusterKind::Empty ||
            i < drop_cap_end)
            continue;
        // Objects are exempt because each has its own height even when they share a run.
        if (c.kind != ClusterKind::Object && taken_run == c.run)
            continue;
        const RunMetrics* r = run(c.run);
        if (c.kind == ClusterKind::Object) {
            const ObjectBox box = c.object < m_para.object_boxes.size() ? m_para.object_boxes[c.object] : ObjectBox{};
            // Written as a negation so that a NaN height is skipped too.
            if (!(box.object_height > 0))
                continue;
            // An equation counts as text with its own height and descent, while other objects
            // enter the separate object height and add their run's metrics.
            if (std::binary_search(m_equation_objects.begin(), m_equation_objects.end(), std::size_t{c.object})) {
                a = std::max(a, box.object_height);
                d = std::max(d, box.object_descent);
            } else {
                if (r) {
                    a = std::max(a, r->ascent);
                    d = std::max(d, r->descent);
                }
                o = std::max(o, box.object_height);
            }
            counted = true;
            continue;
        }
        if (!r)
            continue;
        // A shifted run needs more room on one side only: with ascent 10 and descent 3, a rise of
        // 4 gives 14 and 3, a rise of -2 gives 10 and 5.
        a = std::max(a, r->ascent + std::max(r->rise, 0.0f));
        d = std::max(d, r->descent + std::max(-r->rise, 0.0f));
        counted = true;
        taken_run = c.run;
    }
    // Ruby text stands above its base like an inline object of its height.
    for (const auto& ruby : m_para.ruby) {
        if (ruby && ruby->base_cluster >= first && ruby->base_cluster < end)
            o = std::max(o, ruby->height);
    }
    // Lines of nothing but spaces, tabs or drop cap letters take the height of the paragraph mark.
    if (!counted || (a == 0 && d == 0)) {
        if (const RunMetrics* mark = run(m_mark_run)) {
            a = mark->ascent;
            d = mark->descent;
        }
    }
    LineExtent extent = plain_extent(a, d, o);
    if (m_first_line && m_para.label) {
        const ListLabel& label = *m_para.label;
        if (m_spacing.rule == doc::LineRule::Exactly) {
            for (const auto& lr : label.runs) {
                if (const RunMetrics* r = run(lr.run)) {
                    extent.label_ascent = std::max(extent.label_ascent, r->ascent);
                    extent.label_descent = std::max(extent.label_descent, r->descent);
                }
            }
        } else {
            // Only the part of the label that rises above the text is extra: text of 10 and a
            // label of 12 give 12 and 2.
            extent.label_ascent = std::max(a, label.ascent);
            extent.label_extra = std::max(label.ascent - a, 0.0f);
        }
    }
    const LineBox box = line_box(extent, m_spacing, m_grid);
    out.height = box.height;
    out.baseline = out.top + box.baseline;
}

void Breaker::align(LayoutLine& out, std::size_t first, std::size_t end, std::size_t tab_split, float content_end,
                    bool has_tab)
{
    auto& pos = out.positions;
    // Negative when the line overruns, be it by the permitted compression or by a word that could
    // not be split.
    const float free = m_seg_limit - content_end;
    const EquationBreak* eq = nullptr;
    // An equation break on the line overrides the paragraph's alignment; values other than left
    // and right centre the line.
    for (std::size_t i = first; i < end && !eq; ++i)
        eq = equation_break(i);

    float shift = 0;
    if (eq) {
        if (eq->justification == kEquationRight)
            shift = free;
        else if (eq->justification != kEquationLeft)
            shift = free * 0.5f;
    } else if (m_format.align == doc::ParaAlign::Center) {
        shift = free * 0.5f;
    } else if (m_format.align == doc::ParaAlign::Right) {
        shift = free;
    }
    // An overfull line is not moved, so it overruns at its end and never starts before the
    // segment.
    if (shift > 0) {
        for (std::size_t k = tab_split - first; k < pos.size(); ++k)
            pos[k] += shift;
        // The label goes along with the text only if no tab holds the start of the line in place.
        if (m_first_line && m_para.label && !has_tab)
            m_para.label->x += shift;
    }
    if (eq)
        return;

    if (m_format.align == doc::ParaAlign::Justify && m_compat >= kCompressionCompatMode && !has_tab && free < 0) {
        // Lines may run past the limit by part of their space width; the spaces give it back.
        const auto spaces = space_widths_list(m_clusters, pos, first, content_end, first, end);
        float total = 0;
        for (const auto& s : spaces)
            total += s.width;
        if (std::isfinite(free) && total > 0) {
            // With 30 of spaces and an overrun of 3, the ratio is 0.1 and a space of 10 gives up
            // 1. The cap matches the overrun allowed while filling.
            const float ratio = std::min(kCompressionCap, -free / total);
            float amount = 0;
            std::size_t next_space = 0;
            for (std::size_t i = first; i < end; ++i) {
                // A space's own share is added after it has been moved, so the space keeps its
                // place and only what follows closes up.
                pos[i - first] -= amount;
                if (next_space < spaces.size() && spaces[next_space].cluster == i) {
                    amount += spaces[next_space].width * ratio;
                    ++next_space;
                }
            }
            pos.back() -= amount;
        }
        return;
    }
    if (!(free > 0))
        return;
    // Lines ended by a forced break or by the paragraph's end keep their natural spacing.
    if (m_format.align == doc::ParaAlign::Justify && out.end_kind == LineEnd::Wrapped) {
        const auto spaces = justify_spaces_list(m_clusters, pos, first, content_end, tab_split, end);
        if (spaces.empty())
            return;
        // With 12 free and 4 spaces, each grows by 3, so the word after the second space moves by
        // 6.
        const float each = free / static_cast<float>(spaces.size());
        float amount = 0;
        std::size_t next_space = 0;
        for (std::size_t i = tab_split; i < end; ++i) {
            pos[i - first] += amount;
            if (next_space < spaces.size() && spaces[next_space] == i) {
                amount += each;
                ++next_space;
            }
        }
        // Adding the whole amount puts the end on the limit without the rounding of the single
        // steps.
        pos.back() += free;
    } else if (m_format.align == doc::ParaAlign::Distribute) {
        // The space goes between clusters rather than into spaces: 5 clusters and 12 free give 4
        // gaps of 3. The lower bound of one gap avoids a division by zero, and the cap on n keeps
        // the closing entry level with the last cluster.
        const std::size_t gaps = std::max<std::size_t>(end - tab_split, 2) - 1;
        const float each = free / static_cast<float>(gaps);
        for (std::size_t k = tab_split - first; k < pos.size(); ++k) {
            const std::size_t n = std::min(k - (tab_split - first), gaps);
            pos[k] += static_cast<float>(n) * each;
        }
    }
}

void Breaker::visual(LayoutLine& out, std::size_t first, std::size_t end)
{
    const std::uint8_t para_level = m_rtl ? 1 : 0;
    const std::size_t n = end - first;
    auto& levels = m_line_levels;
    levels.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        // The level is looked up by the cluster's first byte; where the paragraph has no level for
        // it, the paragraph's own is used.
        const std::size_t byte = m_clusters[first + k].start;
        levels[k] = byte < m_para.levels.size() ? m_para.levels[byte] : para_level;
    }
    // UAX #9 rule L1: tabs and breaks, and the white space before them and at the line's end, take
    // the paragraph level.
    bool reset_after = true;
    for (std::size_t k = n; k-- > 0;) {
        const ClusterKind kind = m_clusters[first + k].kind;
        if (kind == ClusterKind::Tab || kind == ClusterKind::LineBreak) {
            levels[k] = para_level;
            reset_after = true;
        } else if (kind == ClusterKind::Space || kind == ClusterKind::PageBreak || kind == ClusterKind::ColumnBreak ||
                   kind == ClusterKind::Empty) {
            if (reset_after)
                levels[k] = para_level;
        } else {
            reset_after = false;
        }
    }
    // Positions are already visual in this case, and out.visual stays empty.
    if (!m_rtl && std::all_of(levels.begin(), levels.end(), [](std::uint8_t l) { return l == 0; }))
        return;

    auto& pos = out.positions;
    const float hyphen_width = out.hyphenated ? out.hyphen_width : 0.0f;
    std::vector<VisualBox> boxes(n, VisualBox{0, 0, para_level});
    float total = 0;
    for (std::size_t k = 0; k < n; ++k) {
        // Widths come from the aligned positions, so stretched or compressed spaces carry over
        // into the visual order. The hyphen is taken off the last one and placed separately.
        float width = pos[k + 1] - pos[k];
        if (k + 1 == n)
            width -= hyphen_width;
        boxes[k].width = width;
        total += width;
    }
    // Left edge of the reordered line: in a width of 400, a right-to-left line starting at 36 with
    // 200 of text begins at 164 and ends at 364.
    float x = m_rtl ? m_width - pos[0] - total : pos[0];
    visual_order_into(levels, m_order);
    for (std::size_t k : m_order) {
        boxes[k].x = x;
        boxes[k].level = levels[k];
        x += boxes[k].width;
    }
    const VisualBox& last = boxes[n - 1];
    // The hyphen follows the last cluster in reading direction: to its left at an odd level,
    // otherwise to its right.
    const float final_x = last.level % 2 == 1 ? last.x - hyphen_width : last.x + last.width + hyphen_width;
    for (std::size_t k = 0; k < n; ++k)
        pos[k] = boxes[k].x;
    pos[n] = final_x;
    out.visual = std::move(boxes);
}

void Breaker::empty_last_line()
{
    float a = kFallbackAscent;
    float d = kFallbackDescent;
    if (const RunMetrics* mark = run(m_mark_run)) {
        a = mark->ascent;
        d = mark->descent;
    }
    const LineBox box = empty_line_box(a, d, m_spacing, m_grid);
    LayoutLine out;
    out.first_cluster = m_clusters.size();
    out.end_cluster = m_clusters.size();
    out.start = m_para.text_len;
    out.end = m_para.text_len;
    // The last row is closed by now, so m_y is the bottom of the text, and the height is added to
    // it directly below. Floats and the first-line indent play no part in this line.
    out.top = m_y;
    out.height = box.height;
    out.baseline = m_y + box.baseline;
    out.rtl = m_rtl;
    out.end_kind = LineEnd::ParagraphEnd;
    const float left = m_format.indentLeft;
    if (m_rtl) {
        out.positions = {m_width - left};
        out.start_x = m_width - m_text_limit;
        out.end_x = m_width - left;
    } else {
        out.positions = {left};
        out.start_x = left;
        out.end_x = m_text_limit;
    }
    m_y += box.height;
    m_para.lines.push_back(std::move(out));
}

// The letters stand in front of the first lines with their baseline on the last of those lines.
void Breaker::drop_cap_letters()
{
    // Shifts the glyphs of the drop cap's clusters, which were placed in the first line like
    // ordinary text. With a first baseline at 12 and the third at 40, a three-line cap gets a dy
    // of 28.
    if (!m_para.drop_cap || m_para.lines.empty())
        return;
    const DropCap& cap = *m_para.drop_cap;
    const LayoutLine& first = m_para.lines.front();
    const std::size_t n = std::max<std::size_t>(cap.lines, 1);
    float dy = 0;
    if (m_para.lines.size() >= n)
        dy = m_para.lines[n - 1].baseline - first.baseline;
    else
        dy = static_cast<float>(n - 1) * first.height;
    // A short paragraph is made high enough for the cap, so that what follows does not run into
    // it.
    if (m_para.lines.size() < n)
        m_para.height = std::max(m_para.height, first.top + static_cast<float>(n) * first.height);

    const float cap_start = std::max(m_format.indentLeft + m_format.indentFirst, m_format.indentLeft);
    const float text_start = first.positions.empty() ? cap_start + cap.width : first.positions.front();
    // Distance from the cap's place back from the text, limited to the cap's width so that text
    // moved further by a float or alignment does not drag the letters along.
    float dx = std::min(m_rtl ? m_width - text_start - cap_start : text_start - cap_start, cap.width);
    if (m_rtl)
        dx = m_para.drop_cap_letter_width - dx;
    for (std::size_t i = 0; i < cap.cluster_count && i < m_clusters.size(); ++i) {
        const Cluster& c = m_clusters[i];
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end && g < m_para.glyphs.size(); ++g) {
            // Changes the stored offsets in place, so the glyphs must come in with the offsets
            // they had before any line breaking.
            m_para.glyphs[g].x -= dx;
            m_para.glyphs[g].y -= dy;
        }
    }
}

}

void break_lines(ParaLayout& para, const LineBreakSettings& settings, std::uint32_t mark_run,
                 const doc::Level* label_format, const HyphenMeasure& measure_hyphen)
{
    Breaker breaker(para, settings, mark_run, label_format, measure_hyphen);
    breaker.run_all();
}

}
