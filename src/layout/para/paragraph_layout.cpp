#include "layout/para/paragraph_layout.h"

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

namespace calvera::layout {

namespace {

namespace utf8 = base::utf8;

inline constexpr float kMinFontSize = 1;
inline constexpr float kMaxFontSize = 1638;
inline constexpr float kFallbackCharUnit = 12;
inline constexpr float kMaxIndent = 1584;
inline constexpr float kMaxGridValue = 1584;
inline constexpr float kFallbackGridBase = 10.5f;
inline constexpr float kFallbackLinePitch = 18;
inline constexpr float kCharSpaceUnits = 4096;
inline constexpr float kMaxDropCapSize = 1000;
inline constexpr float kDropCapGap = 0.3f;
inline constexpr int kMaxGridCells = 64;
inline constexpr std::size_t kMinHyphenWordChars = 5;
inline constexpr char32_t kObjectChar = 0xFFFC;
inline constexpr char32_t kSoftHyphen = 0x00AD;
inline constexpr char32_t kRightSingleQuote = 0x2019;
inline constexpr std::size_t kOwnCacheLongest = 48;

const doc::Document& fallback_document()
{
    static const doc::Document document = doc::new_document();
    return document;
}

bool is_special(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x0E || c == kObjectChar;
}

bool is_rtl_class(char32_t c)
{
    const auto dir = u_charDirection(static_cast<UChar32>(c));
    return dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC;
}

bool is_grid_east_asian(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool counts_as_set(const std::optional<float>& points, const std::optional<float>& chars)
{
    return points.has_value() || (chars.has_value() && *chars != 0);
}

struct LangSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    ProofLang lang;
};

// The visible text (hidden ranges left out) with the way back to paragraph offsets.
struct VisibleText {
    std::string text;
    std::vector<std::uint32_t> to_para;  // paragraph offset of each visible byte; empty: identity
    std::size_t para_len = 0;

    // A position before a visible character: where that character stands in the paragraph.
    std::size_t start_of(std::size_t p) const
    {
        if (to_para.empty())
            return p;
        return p < to_para.size() ? to_para[p] : para_len;
    }
    // A position after a visible character: just after that character in the paragraph.
    std::size_t end_of(std::size_t p) const
    {
        if (to_para.empty() || p == 0)
            return p;
        return to_para[p - 1] + 1;
    }
};

VisibleText visible_text_of(std::string_view text, const std::vector<TextRange>& hidden)
{
    VisibleText v;
    v.para_len = text.size();
    if (hidden.empty()) {
        v.text = std::string(text);
        return v;
    }
    std::size_t at = 0;
    auto keep = [&](std::size_t from, std::size_t to) {
        v.text.append(text.substr(from, to - from));
        for (std::size_t i = from; i < to; ++i)
            v.to_para.push_back(static_cast<std::uint32_t>(i));
    };
    for (const auto& h : hidden) {
        if (h.start > at)
            keep(at, std::min<std::size_t>(h.start, text.size()));
        at = std::max<std::size_t>(at, h.end);
    }
    if (at < text.size())
        keep(at, text.size());
    return v;
}

bool is_hyphen_word_char(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '\'';
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

class Driver {
public:
    Driver(const doc::Paragraph& paragraph, const ParaLayoutEnv& env)
        : m_paragraph(paragraph), m_env(env), m_document(env.document ? *env.document : fallback_document()),
          m_sheet(*m_document.styles), m_settings(*m_document.settings), m_text(paragraph.text()),
          m_style_id(doc::paragraph_style_id(paragraph.props()))
    {
        m_build.numerals = env.numerals;
        m_build.shape_cache = env.shape_cache ? env.shape_cache : &m_own_shapes;
        m_build.roman_fonts = m_settings.romanFonts;
        m_build.resolve_style = [this](const doc::CharProps& props) { return run_style(props); };
    }

    ParaLayout run();

private:
    ParaLayout& para() { return m_build.para; }
    void resolve_format();
    RunStyleRef run_style(const doc::CharProps& props) const
    {
        return std::make_shared<const RunStyle>(
            doc::resolve_char_style(m_sheet, m_style_id, m_env.table_chr, props));
    }
    std::size_t shape_drop_cap(const RunStyleRef& style, std::size_t run_end);
    void lay_out_runs();
    void hidden_run(std::size_t start, std::size_t end, const RunStyle& style, bool deleted_hidden);
    void visible_run(std::size_t start, std::size_t end, const RunStyleRef& style);
    void special_cluster(ClusterKind kind, std::size_t start, std::size_t end, const RunStyleRef& style);
    void snap_to_character_grid();
    void mark_breaks(const VisibleText& visible);
    void build_label();
    void hyphen_points(const VisibleText& visible);
    ProofLang lang_at(std::size_t offset) const
    {
        for (const auto& span : m_lang_spans) {
            if (span.start <= offset && offset < span.end)
                return span.lang;
        }
        return m_lang_spans.empty() ? ProofLang{} : m_lang_spans.back().lang;
    }

    const doc::Paragraph& m_paragraph;
    const ParaLayoutEnv& m_env;
    const doc::Document& m_document;
    const doc::StyleSheet& m_sheet;
    const doc::Settings& m_settings;
    std::string_view m_text;
    std::string_view m_style_id;
    // Without a cache from the caller the paragraph still reuses its own results: right-to-left
    // text in runs not marked so is shaped word by word, and words recur. Only words: a longer
    // segment does not come back within one paragraph, and keeping it costs a copy and a hash.
    ShapeCache m_own_shapes{kOwnCacheLongest};
    ParaBuild m_build;
    RunStyleRef m_mark_style;
    std::uint32_t m_mark_run = 0;
    std::size_t m_next_object = 0;
    std::vector<LangSpan> m_lang_spans;
};

void Driver::resolve_format()
{
    const doc::ParaProps& props = m_paragraph.props();
    doc::ResolvedParaFormat format = doc::resolve_para_style(m_sheet, props, m_env.table_para);

    if (const auto& o = m_env.line_spacing_override; o && std::isfinite(*o) && *o >= 1.0f && *o <= 2.0f)
        format.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, *o};

    m_mark_style = run_style(m_paragraph.mark());
    const auto& chars = format.indentChars;
    if (chars[0] != 0 || chars[1] != 0 || chars[2] != 0) {
        // Character units count in the size of the paragraph mark's text.
        const float size = m_mark_style->size;
        const float unit = std::isfinite(size) ? std::clamp(size, kMinFontSize, kMaxFontSize) : kFallbackCharUnit;
        float* const points[] = {&format.indentLeft, &format.indentRight, &format.indentFirst};
        for (std::size_t i = 0; i < 3; ++i) {
            if (chars[i] != 0)
                *points[i] = std::clamp(chars[i] * unit, -kMaxIndent, kMaxIndent);
        }
    }

    bool left_set = counts_as_set(props.indentLeft, props.indentLeftChars);
    bool first_set = counts_as_set(props.indentFirst, props.indentFirstChars);
    if (m_env.label && !props.numbering) {
        // The numbering comes from a style: indents set on the way to that style win over the level's.
        const doc::StyleChain chain = doc::style_chain(m_sheet, m_style_id);
        bool left = false;
        bool first = false;
        for (std::size_t i = chain.size(); i-- > 0;) {
            const doc::ParaProps& sp = chain[i].para;
            left = left || counts_as_set(sp.indentLeft, sp.indentLeftChars);
            first = first || counts_as_set(sp.indentFirst, sp.indentFirstChars);
            if (sp.numbering) {
                left_set = left_set || left;
                first_set = first_set || first;
                break;
            }
        }
    }
    if (m_env.label) {
        if (!left_set)
            format.indentLeft = m_env.label->level.indent;
        if (!first_set)
            format.indentFirst = -m_env.label->level.hanging;
    } else if (props.numbering && props.numbering->num == 0) {
        if (!left_set)
            format.indentLeft = 0;
        if (!first_set)
            format.indentFirst = 0;
    }
    para().format = std::move(format);
}

// The first letter alone, enlarged so that it spans the drop cap's lines; returns its bytes.
std::size_t Driver::shape_drop_cap(const RunStyleRef& style, std::size_t run_end)
{
    const std::uint8_t lines = para().format.dropCap;
    if (lines == 0 || m_text.empty())
        return 0;
    const auto d = utf8::decode(m_text, 0);
    if (d.scalar == ' ' || is_special(d.scalar) || m_text.size() <= d.length || run_end < d.length)
        return 0;
    const float s = style->size;
    const float size = std::max(
        s, std::min(kMaxDropCapSize, (0.7f * s + static_cast<float>(lines - 1) * std::max(1.2f * s, 1.0f)) / 0.7f));
    auto cap_style = std::make_shared<RunStyle>(*style);
    cap_style->size = size;
    cap_style->sizeCs = size;
    const std::size_t first = para().clusters.size();
    shape_text_piece(m_build, m_text.substr(0, d.length), 0, cap_style, TextSource::Paragraph);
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
    c.run = run_metrics_index(m_build, style, nullptr, false);
    c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(para().glyphs.size());
    para().clusters.push_back(c);
}

void Driver::hidden_run(std::size_t start, std::size_t end, const RunStyle& style, bool deleted_hidden)
{
    auto& hidden = para().hidden;
    if (!hidden.empty() && hidden.back().end == start)
        hidden.back().end = end;
    else
        hidden.push_back(TextRange{start, end});
    const auto style_ref = std::make_shared<const RunStyle>(style);
    const std::uint32_t run = run_metrics_index(m_build, style_ref, nullptr, false);
    for (std::size_t i = start; i < end;) {
        const auto d = utf8::decode(m_text, i);
        Cluster c;
        c.kind = ClusterKind::Empty;
        c.start = static_cast<std::uint32_t>(i);
        c.end = static_cast<std::uint32_t>(i + d.length);
        c.run = run;
        c.glyph_start = c.glyph_end = static_cast<std::uint32_t>(para().glyphs.size());
        if (d.valid && d.scalar == kObjectChar) {
            const std::size_t index = m_next_object++;
            const auto& objects = m_paragraph.objects();
            if (index < objects.size() && !deleted_hidden) {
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
        const bool fits = len <= m_text.size() - std::min<std::size_t>(start, m_text.size());
        offset = fits ? start + len : m_text.size() + 1;
        const RunStyleRef style = run_style(*r.props);
        m_build.run_props = &*r.props;
        m_lang_spans.push_back(LangSpan{start, fits ? start + len : m_text.size(),
                                        language_code(style->lang ? std::optional(style->lang.view()) : std::nullopt)});
        if (!fits || !utf8::is_char_boundary(m_text, start) || !utf8::is_char_boundary(m_text, start + len)) {
            // A run outside the text or off its character boundaries has no clusters.
            if (!fits)
                break;
            first_run = false;
            continue;
        }
        const std::size_t end = start + len;
        const bool deleted_hidden = style->del.has_value() && m_env.hide_deletions;
        const bool hidden = (style->hidden && !m_env.show_hidden) || deleted_hidden;
        std::size_t from = start;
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
        if ((c.kind != ClusterKind::Text && c.kind != ClusterKind::Space) || !(c.advance > 0) || c.start >= m_text.size())
            continue;
        const auto d = utf8::decode(m_text, c.start);
        float n = 0;
        if (d.valid && is_grid_east_asian(d.scalar)) {
            const float size = c.run < para().run_metrics.size() ? para().run_metrics[c.run].size : grid.base_font_size;
            n = std::round(size / std::max(1.0f, grid.base_font_size));
        } else if (c.kind == ClusterKind::Text && grid.snap_to_chars) {
            n = std::ceil(c.advance / pitch - 0.01f);
        } else {
            continue;
        }
        n = std::clamp(n, 1.0f, static_cast<float>(kMaxGridCells));
        const float advance = n * pitch;
        const float shift = (advance - c.advance) * 0.5f;
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end && g < para().glyphs.size(); ++g)
            para().glyphs[g].x += shift;
        c.advance = advance;
    }
}

void Driver::mark_breaks(const VisibleText& visible)
{
    const auto& format = para().format;
    BreakAnalysis analysis = analyse_breaks(visible.text, format.kinsoku, format.wordWrap);
    std::vector<std::size_t>& breaks = analysis.breaks;
    std::vector<TextRange>& keep = analysis.keep_ranges;
    if (!visible.to_para.empty()) {
        for (auto& b : breaks)
            b = visible.start_of(b);
        for (auto& k : keep)
            k = TextRange{visible.start_of(k.start), visible.end_of(k.end)};
    }
    mark_break_clusters(para().clusters, breaks, keep);
    para().keep_ranges = std::move(keep);
}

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
    p.clusters.resize(first_cluster);
    p.glyphs.resize(first_glyph);

    std::vector<std::size_t> order(shaped.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    if (p.format.bidi && !shaped.empty()) {
        std::vector<std::uint8_t> char_levels;
        bidi_levels_into(source.text, true, char_levels);
        std::vector<std::uint8_t> levels(shaped.size());
        for (std::size_t k = 0; k < shaped.size(); ++k)
            levels[k] = shaped[k].start < char_levels.size() ? char_levels[shaped[k].start] : 1;
        visual_order_into(levels, order);
    }

    const std::string_view font = style->font;
    auto converted = [&](std::string_view piece) { return doc::symbol_text_to_unicode(piece, font); };
    ListLabel label;
    label.text = converted(source.text);
    label.run = m_mark_run;
    float x = 0;
    for (std::size_t k : order) {
        const Cluster& c = shaped[k];
        const std::uint64_t begin = label.glyphs.size();
        for (std::uint32_t g = c.glyph_start; g < c.glyph_end; ++g) {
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
            push_display_case(metrics && metrics->style ? *metrics->style : *style, d.scalar, shown);
            i += d.length;
        }
        if (!label.runs.empty() && label.runs.back().run == c.run) {
            label.runs.back().text += shown;
            label.runs.back().end_glyph = label.glyphs.size();
        } else {
            label.runs.push_back(LabelRun{std::move(shown), begin, label.glyphs.size(), c.run});
        }
        if (metrics)
            label.ascent = std::max(label.ascent, metrics->ascent + std::max(metrics->rise, 0.0f));
        label.run = c.run;
        x += c.advance;
    }
    label.width = x;
    p.label = std::move(label);
}

void Driver::hyphen_points(const VisibleText& visible)
{
    std::vector<std::size_t> points;  // visible offsets
    const std::string& text = visible.text;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;  // the soft hyphen is not ASCII
            continue;
        }
        const auto d = decode_char(text, i);
        i += d.length;
        if (d.valid && d.scalar == kSoftHyphen)
            points.push_back(i);
    }
    if (m_settings.autoHyphenation && !para().format.suppressHyphens && !looks_vietnamese(text)) {
        std::size_t i = 0;
        while (i < text.size()) {
            auto d = utf8::decode(text, i);
            if (!d.valid || !is_hyphen_word_char(d.scalar)) {
                i += d.length;
                continue;
            }
            const std::size_t start = i;
            std::size_t chars = 0;
            bool rtl = false;
            while (i < text.size()) {
                d = utf8::decode(text, i);
                if (!d.valid || !(is_hyphen_word_char(d.scalar) || d.scalar == kRightSingleQuote))
                    break;
                rtl = rtl || is_rtl_class(d.scalar);
                ++chars;
                i += d.length;
            }
            const std::string_view word = std::string_view(text).substr(start, i - start);
            if (chars < kMinHyphenWordChars || rtl || word_has_vietnamese_letters(word) ||
                (!m_settings.hyphenateCaps && all_letters_upper(word)))
                continue;
            for (std::size_t p : layout::hyphenation_points(word, HyphenOptions{}, lang_at(visible.start_of(start))))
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
    std::sort(mapped.begin(), mapped.end());

    ParaLayout& pl = para();
    auto& clusters = pl.clusters;
    std::vector<std::uint32_t> result;
    for (std::size_t at : mapped) {
        auto it = std::lower_bound(clusters.begin(), clusters.end(), at,
                                   [](const Cluster& c, std::size_t v) { return c.end < v; });
        std::optional<std::size_t> found;
        for (; it != clusters.end() && it->end == at; ++it) {
            if (it->kind == ClusterKind::Text || it->kind == ClusterKind::Empty)
                found = static_cast<std::size_t>(it - clusters.begin());
        }
        if (!found)
            continue;
        bool inside_keep = false;
        for (const auto& k : pl.keep_ranges)
            inside_keep = inside_keep || (k.start < at && at < k.end);
        if (inside_keep)
            continue;
        result.push_back(static_cast<std::uint32_t>(*found));
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    for (std::uint32_t c : result)
        clusters[c].break_after = true;
    pl.hyphen_points = std::move(result);
}

ParaLayout Driver::run()
{
    para().text_len = m_text.size();
    resolve_format();
    para().levels = bidi_levels(m_text, para().format.bidi);
    m_mark_run = run_metrics_index(m_build, m_mark_style, nullptr, false);
    para().object_boxes.resize(m_paragraph.objects().size());
    lay_out_runs();
    snap_to_character_grid();
    const VisibleText visible = visible_text_of(m_text, para().hidden);
    mark_breaks(visible);
    build_label();
    // TODO: proofing marks join the layout with the proofing subsystem; the page driver asks with
    // proofing off until then.
    hyphen_points(visible);

    LineBreakSettings settings;
    settings.width = m_env.width;
    settings.default_tab = m_settings.defaultTab;
    settings.hyphenation_zone = m_settings.hyphenationZone;
    settings.consecutive_hyphen_limit = m_settings.consecutiveHyphenLimit;
    settings.compat_mode = m_settings.compatMode;
    settings.grid_pitch = m_env.grid.line_pitch;
    settings.exclusions = m_env.exclusions;
    const std::vector<std::string>& roman_fonts = m_settings.romanFonts;
    const NumeralMode numerals = m_env.numerals;
    ShapeCache* shape_cache = m_build.shape_cache;
    const HyphenMeasure measure = [&roman_fonts, numerals, shape_cache](const ParaLayout& pl, std::uint32_t run) {
        HyphenGlyph h{run, 0, 0};
        const RunMetrics& metrics = pl.run_metrics[run];
        if (!metrics.style)
            return h;
        ParaBuild scratch;
        scratch.numerals = numerals;
        scratch.shape_cache = shape_cache;
        scratch.roman_fonts = roman_fonts;
        shape_text_piece(scratch, "-", 0, metrics.style, TextSource::Generated);
        const ParaLayout& s = scratch.para;
        if (s.clusters.empty() || s.glyphs.empty())
            return h;
        const Cluster& c = s.clusters.front();
        // The hyphen is drawn in the run's face: a glyph of another face would draw something else.
        if (c.glyph_end <= c.glyph_start || c.run >= s.run_metrics.size() || s.run_metrics[c.run].face != metrics.face)
            return h;
        h.glyph = s.glyphs[c.glyph_start].glyph;
        h.width = c.advance;
        return h;
    };
    const doc::Level* label_format = m_env.label ? &m_env.label->level : nullptr;
    break_lines(para(), settings, m_mark_run, label_format, measure);
    return std::move(m_build.para);
}

}

GridMetrics doc_grid_metrics(const doc::Document& document, const doc::SectionProps& section)
{
    GridMetrics metrics;
    if (!section.docGrid || section.docGrid->type == doc::DocGridType::Default)
        return metrics;
    const doc::DocGrid& grid = *section.docGrid;
    const float normal =
        doc::resolve_char_style(*document.styles, doc::kNormalStyleId, nullptr, doc::CharProps{}).size;
    metrics.base_font_size = std::isfinite(normal) ? std::clamp(normal, 1.0f, kMaxGridValue) : kFallbackGridBase;
    metrics.line_pitch =
        std::isfinite(grid.linePitch) ? std::clamp(grid.linePitch, 1.0f, kMaxGridValue) : kFallbackLinePitch;
    if (grid.type == doc::DocGridType::LinesAndChars || grid.type == doc::DocGridType::SnapToChars) {
        const float space = std::clamp(static_cast<float>(grid.charSpace), -kMaxGridValue * kCharSpaceUnits,
                                       kMaxGridValue * kCharSpaceUnits);
        metrics.char_pitch = std::clamp(metrics.base_font_size + space / kCharSpaceUnits, 1.0f, kMaxGridValue);
    }
    metrics.snap_to_chars = grid.type == doc::DocGridType::SnapToChars;
    return metrics;
}

bool all_letters_upper(std::string_view word)
{
    for (std::size_t i = 0; i < word.size();) {
        const auto d = utf8::decode(word, i);
        i += d.length;
        if (!d.valid)
            continue;
        const auto c = static_cast<UChar32>(d.scalar);
        if (u_isalpha(c) && !u_isUUppercase(c))
            return false;
    }
    return true;
}

ParaLayout layout_paragraph(const doc::Paragraph& paragraph, const ParaLayoutEnv& env)
{
    Driver driver(paragraph, env);
    return driver.run();
}

}
