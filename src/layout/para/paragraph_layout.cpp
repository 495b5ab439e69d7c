/*
 * Lays out one paragraph with a Driver and turns a section's document grid into clamped pitches.
 * The constructor gathers the document, its settings and the shaping options; run() then resolves
 * the format, builds clusters, applies the character grid, marks breaks, shapes the label, finds
 * hyphenation points and breaks lines. These steps share one ParaLayout inside m_build and read
 * what earlier steps left there, so their order matters. Both layout entry points make a new
 * Driver per call and differ only in the shaping window they pass.
 */
#include "layout/para/paragraph_layout.h"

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

namespace calvera::layout {

namespace paragraph_detail {

// Stands in when the environment has no document. The static is built once, on first use, and
// lives until the program ends, so references into it stay valid.
const doc::Document& fallback_document()
{
    static const doc::Document document = doc::new_document();
    return document;
}

bool is_special(char32_t c)
{
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0x0E || c == kObjectChar;
}

// Covers the bidi classes R and AL only. Arabic-Indic digits (class AN) and the explicit embedding
// controls give false.
bool is_rtl_class(char32_t c)
{
    const auto dir = u_charDirection(static_cast<UChar32>(c));
    return dir == U_RIGHT_TO_LEFT || dir == U_RIGHT_TO_LEFT_ARABIC;
}

// Full-width forms count but half-width ones do not: U+FF21 (full-width A) passes, U+FF71
// (half-width katakana) fails.
bool is_grid_east_asian(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x2FF0 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

// A point value counts even when it is 0, while a character value of 0 counts as absent. An
// explicit 0 can therefore hold off an indent from the list level.
bool counts_as_set(const std::optional<float>& points, const std::optional<float>& chars)
{
    return points.has_value() || (chars.has_value() && *chars != 0);
}

// Cuts the hidden ranges out and records, for each kept byte, its offset in the paragraph. For
// "abcdef" with 2..4 hidden, kept is "abef" and to_para is 0, 1, 4, 5. With nothing hidden, the
// result only views the caller's text, which must outlive it, and to_para stays empty. The ranges
// must ascend by start.
VisibleText visible_text_of(std::string_view text, const std::vector<TextRange>& hidden)
{
    VisibleText v;
    v.para_len = text.size();
    if (hidden.empty()) {
        v.whole = text;
        return v;
    }
    v.filtered = true;
    std::size_t at = 0;
    auto keep = [&](std::size_t from, std::size_t to) {
        v.kept.append(text.substr(from, to - from));
        for (std::size_t i = from; i < to; ++i)
            v.to_para.push_back(static_cast<std::uint32_t>(i));
    };
    for (const auto& h : hidden) {
        if (h.start > at)
            keep(at, std::min<std::size_t>(h.start, text.size()));
        // The maximum keeps the position from moving back when a range lies inside an earlier one,
        // which would bring hidden bytes back.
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
    // U+00AA is the first alphabetic character above ASCII, so the comparison spares lower ones
    // the property lookup.
    return c >= 0xAA && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

Driver::Driver(const doc::Paragraph& paragraph, const ParaLayoutEnv& env, std::size_t shape_window)
    : m_paragraph(paragraph), m_env(env), m_document(env.document ? *env.document : fallback_document()),
      m_sheet(*m_document.styles), m_settings(*m_document.settings), m_text(paragraph.text()),
      m_style_id(doc::paragraph_style_id(paragraph.props()))
{
    m_build.numerals = env.numerals;
    m_build.shape_window = shape_window;
    m_build.shape_cache = env.shape_cache ? env.shape_cache : &m_own_shapes;
    m_build.roman_fonts = m_settings.romanFonts;
    // The callback holds this Driver's address, so the Driver must not move while m_build can
    // still call it.
    m_build.resolve_style = [this](const doc::CharProps& props) { return run_style(props); };
}

// Settles the effective format and also sets m_mark_style, which run() needs right afterwards. A
// left or first-line indent comes from the paragraph itself if set there, then from styles when
// they supply the numbering, then from the label's level.
void Driver::resolve_format()
{
    const doc::ParaProps& props = m_paragraph.props();
    doc::ResolvedParaFormat format = doc::resolve_para_style(m_sheet, props, m_env.table_para);

    // An override that is not finite or lies outside 1 to 2 is ignored, not clamped.
    if (const auto& o = m_env.line_spacing_override; o && std::isfinite(*o) && *o >= 1.0f && *o <= 2.0f)
        format.lineSpacing = doc::LineSpacing{doc::LineRule::Multiple, *o};

    m_mark_style = run_style(m_paragraph.mark());
    const auto& chars = format.indentChars;
    if (chars[0] != 0 || chars[1] != 0 || chars[2] != 0) {
        // Character units count in the size of the paragraph mark's text.
        const float size = m_mark_style->size;
        // std::clamp would let a NaN through, hence the finite test. With a 12-point mark, an
        // indent of 2 characters becomes 24 points, within the limits.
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
        // Walks from the back of the chain and stops at the first style with numbering, whose own
        // indents still count. If no style has numbering, the indents collected here are dropped.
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
        // The level stores the hang as a positive amount, so a hanging of 18 gives a first-line
        // indent of -18.
        if (!first_set)
            format.indentFirst = -m_env.label->level.hanging;
    } else if (props.numbering && props.numbering->num == 0) {
        // With number 0 in the paragraph's own numbering and no label, indents inherited from
        // styles are cleared; only those the paragraph sets itself survive.
        if (!left_set)
            format.indentLeft = 0;
        if (!first_set)
            format.indentFirst = 0;
    }
    para().format = std::move(format);
}

// Can be called once per Driver, because the finished layout is moved out at the end.
ParaLayout Driver::run()
{
    para().text_len = m_text.size();
    resolve_format();
    para().levels = bidi_levels(m_text, para().format.bidi);
    m_mark_run = run_metrics_index(m_build, m_mark_style, nullptr, false);
    para().object_boxes.resize(m_paragraph.objects().size());
    if (m_text.size() > kShapeWindow) {
        // A long paragraph's clusters and glyphs (most text has one of each per character) are made
        // room for once: grown by doubling, the largest lists of the layout would for a moment take
        // three times their size.
        std::size_t chars = 0;
        // Counts characters by skipping UTF-8 continuation bytes: a two-byte "é" adds one.
        for (char byte : m_text)
            chars += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
        para().clusters.reserve(chars + 1);
        para().glyphs.reserve(chars + 1);
    }
    lay_out_runs();
    snap_to_character_grid();
    const VisibleText visible = visible_text_of(m_text, para().hidden);
    // Must precede hyphen_points, which checks its points against the keep ranges stored here.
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
    // Shapes a lone hyphen in a scratch build, so the paragraph's own clusters and glyphs stay
    // untouched while lines are being broken. Every early return leaves glyph and width at 0. The
    // references it captures are used only during break_lines.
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

using namespace paragraph_detail;

// Without a grid, or with the default type, both pitches stay unset and the base size stays 0.
// Otherwise sizes that are not finite take fallbacks and the rest are clamped to at least 1.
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
        // The extra space is added to the Normal style's size: a base of 10 and a charSpace of
        // twice kCharSpaceUnits give 12, if the upper limit allows. Negative space narrows the
        // pitch, down to 1.
        metrics.char_pitch = std::clamp(metrics.base_font_size + space / kCharSpaceUnits, 1.0f, kMaxGridValue);
    }
    metrics.snap_to_chars = grid.type == doc::DocGridType::SnapToChars;
    return metrics;
}

// Gives true for an empty word or one without letters, and skips invalid bytes. Letters without
// case, such as Han characters, are alphabetic but not upper case, so they give false.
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
    Driver driver(paragraph, env, kShapeWindow);
    return driver.run();
}

ParaLayout layout_paragraph_in_windows(const doc::Paragraph& paragraph, const ParaLayoutEnv& env,
                                       std::size_t window_chars)
{
    // Only shaping uses this window; the reservation in run() still goes by kShapeWindow.
    Driver driver(paragraph, env, window_chars);
    return driver.run();
}

}
