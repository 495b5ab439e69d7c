// The drawing of display items through the 2D library's PDF surface: glyph runs with their
// text, outlines for fonts that may not be embedded, colour glyphs and the language of the text;
// pdf_writer_structure.cpp tags the page's items.

#include "pdf/pdf_writer_internal.h"

#include "base/utf8.h"
#include "doc/props/resolve.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "fonts/glyphs.h"
#include "layout/paint/display_list.h"
#include "render/cairo_draw.h"
#include "render/cairo_fonts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace calvera::pdf::detail {

ConvertedPage convert_page(const doc::Document& doc, const layout::LayoutPage& page, const PdfOptions& options)
{
    paint::PageDrawOptions draw;
    draw.show_markup = options.show_markup;
    ConvertedPage out;
    if (!options.tagged) {
        out.overlay = paint::page_overlay_items(doc, page, draw);
        return out;
    }
    for (const auto* list : {&page.header, &page.footer}) {
        for (const auto& item : *list)
            paint::convert_page_item(doc, item, draw, layout::Spin{}, out.furniture.emplace_back(), 1.0F);
    }
    for (const auto& item : page.body)
        paint::convert_page_item(doc, item, draw, layout::Spin{}, out.body.emplace_back(), 1.0F);
    return out;
}

Writer::Writer(const doc::Document& d, const PdfOptions& o)
    : doc(d), options(o), font_options(cairo_font_options_create())
{
    cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
}

Writer::~Writer()
{
    for (auto& [key, glyph] : colour_glyphs) {
        if (glyph.image)
            cairo_surface_destroy(glyph.image);
    }
    cairo_font_options_destroy(font_options);
}

void Writer::check(cairo_t* cr)
{
    if (failure == CAIRO_STATUS_SUCCESS && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        failure = cairo_status(cr);
}

bool Writer::is_excluded(const fonts::FontFace& face)
{
    auto it = excluded.find(face.id);
    if (it != excluded.end())
        return it->second;
    const auto refusal = render::embedding_refusal(face);
    excluded[face.id] = refusal.has_value();
    if (refusal)
        warnings.push_back(fmt::format("PDF: font {} {} could not be embedded ({}); its text is drawn as outlines",
                                       face.family, face.style, *refusal));
    return refusal.has_value();
}

void Writer::fill_and_stroke_outlines(cairo_t* cr, const paint::Glyphs& run, bool bold)
{
    const paint::DrawPath path = paint::glyph_run_path(*run.face, run.glyphs, false, run.size);
    if (path.empty())
        return;
    render::set_cairo_path(cr, path, PathMatrix{});
    if (bold) {
        cairo_fill_preserve(cr);
        stroke_bold(cr, run.size);
    } else {
        cairo_fill(cr);
    }
}

void Writer::stroke_bold(cairo_t* cr, double size)
{
    // The line style is this stroke's alone: the painter keeps the state across glyph runs (see
    // draw_items), and the items after them stroke with a style they set only in part.
    cairo_save(cr);
    cairo_set_line_width(cr, 0.03 * size);
    cairo_set_miter_limit(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Per glyph, its bytes of the run's text into `ranges`; false (and `ranges` empty) when the
// run's own clusters cannot be used.
bool Writer::glyph_ranges(const paint::Glyphs& run,
                          std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges)
{
    ranges.clear();
    if (run.clusters.size() != run.glyphs.size())
        return false;
    for (const auto& c : run.clusters) {
        if (!(c.start < c.end && c.end <= run.text.size() && base::utf8::is_char_boundary(run.text, c.start) &&
              base::utf8::is_char_boundary(run.text, c.end))) {
            ranges.clear();
            return false;
        }
        ranges.emplace_back(c.start, c.end);
    }
    return true;
}

namespace {

// Right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, NKo and their neighbours, the presentation
// forms, and the right-to-left blocks above the first plane); the digits inside them run left to right.
bool is_rtl_scalar(char32_t c)
{
    if ((c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9))
        return false;
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// Latin, Greek, Cyrillic and the other left-to-right letters, and the scripts from U+3000 on.
bool is_ltr_letter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) ||
           (c >= 0x3000 && !is_rtl_scalar(c));
}

// Whether the text reads right to left by its first letter; none when it has no letter at all
// (spaces, digits, punctuation).
std::optional<bool> first_letter_is_rtl(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        at += d.length;
        if (is_rtl_scalar(d.scalar))
            return true;
        if (is_ltr_letter(d.scalar))
            return false;
    }
    return std::nullopt;
}

// How a cluster reads: by its first letter or digit (digits run left to right), else neutral.
enum class Reading : std::uint8_t { Neutral, LeftToRight, RightToLeft };

Reading reading_of(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        at += d.length;
        const char32_t c = d.scalar;
        if (is_rtl_scalar(c))
            return Reading::RightToLeft;
        if ((c >= '0' && c <= '9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9) || is_ltr_letter(c))
            return Reading::LeftToRight;
    }
    return Reading::Neutral;
}

// A word is looked for among this many clusters at most, which bounds the work of a line without spaces.
constexpr std::size_t kMaxWordClusters = 64;

// The text's characters in reverse order.
void append_reversed(std::string& out, std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        out.append(text.substr(start, end - start));
        end = start;
    }
}

}

bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

std::string cairo_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto d = base::utf8::decode(text, at);
        if (!d.valid || d.scalar == 0 || is_noncharacter(d.scalar))
            out += "\xef\xbf\xbd";
        else
            out.append(text.substr(at, d.length));
        at += d.length;
    }
    return out;
}

void Writer::append_text_layer(std::string& out, std::string_view text, bool rtl)
{
    const bool clean = std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && (unsigned char)c < 0x80; });
    if (!rtl || text.size() == 1) {
        if (clean)
            out.append(text);
        else
            out += cairo_text(text);
        return;
    }
    append_reversed(out, clean ? text : std::string_view(cairo_text(text)));
}

// The glyphs go to the writer in visual order, left to right, each cluster with the text it shows.
// Text extractors read a line as it stands on the page and turn its right-to-left stretches round
// themselves, so a cluster of a right-to-left stretch that stands for several characters (a
// lam-alef, a letter and its marks) gives them in visual order too: they come out once and in
// reading order. A cluster of one glyph and one character becomes a character-map entry; one of
// several glyphs, or one that shows different texts in different places, a replacement-text span.
// Extractors place a span's text between its first glyph's start and its last glyph's end and
// break a word where a character starts inside or well past the one before it, so a word whose
// glyphs overlap or carry marks goes as one span from its leftmost glyph to its rightmost.
void Writer::show_with_text(const paint::Glyphs& run, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges)
{
    const double scale = run.size / std::max(1.0, double(run.face->units_per_em));
    const auto right_of = [&](std::size_t n) {
        return run.glyphs[n].x + float(fonts::glyph_advance(*run.face, run.glyphs[n].glyph) * scale);
    };
    // Consecutive glyphs sharing one range are one cluster, placed at its leftmost glyph.
    auto& shown = scratch_shown;
    shown.clear();
    for (std::size_t i = 0; i < ranges.size();) {
        std::size_t j = i + 1;
        while (j < ranges.size() && ranges[j] == ranges[i])
            ++j;
        ShownCluster c{i, j, ranges[i].first, ranges[i].second, run.glyphs[i].x, right_of(i)};
        for (std::size_t n = i + 1; n < j; ++n) {
            c.left = std::min(c.left, run.glyphs[n].x);
            c.right = std::max(c.right, right_of(n));
        }
        shown.push_back(c);
        i = j;
    }
    auto& order = scratch_order;  // into shown, first in text order, then left to right
    order.resize(shown.size());
    std::iota(order.begin(), order.end(), 0);
    // Text that no glyph shows of its own (a letter that a ligature took into the glyph before it)
    // goes with the cluster before it in the text.
    const auto by_start = [&](std::size_t a, std::size_t b) { return shown[a].start < shown[b].start; };
    if (!std::is_sorted(order.begin(), order.end(), by_start))
        std::stable_sort(order.begin(), order.end(), by_start);
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        ShownCluster& c = shown[order[k]];
        if (c.stop < shown[order[k + 1]].start)
            c.stop = shown[order[k + 1]].start;
    }
    std::iota(order.begin(), order.end(), 0);
    const auto by_left = [&](std::size_t a, std::size_t b) { return shown[a].left < shown[b].left; };
    if (!std::is_sorted(order.begin(), order.end(), by_left))
        std::stable_sort(order.begin(), order.end(), by_left);

    const std::string_view text_of_run = run.text;
    const auto piece_of = [&](std::uint32_t start, std::uint32_t stop) {
        return text_of_run.substr(start, stop - start);
    };
    const auto one_char = [](std::string_view piece) { return base::utf8::decode(piece, 0).length == piece.size(); };
    const auto is_space = [&](const ShownCluster& c) {
        const std::string_view piece = piece_of(c.start, c.stop);
        for (std::size_t at = 0; at < piece.size();) {
            const auto d = base::utf8::decode(piece, at);
            if (!base::is_unicode_whitespace(d.scalar))
                return false;
            at += d.length;
        }
        return true;
    };
    // Whether `b` follows `a` in the text (1), goes before it with nothing between (-1), or neither.
    const auto link = [&](const ShownCluster& a, const ShownCluster& b) {
        return b.start == a.stop ? 1 : (b.stop == a.start ? -1 : 0);
    };
    const float overlap = 0.1F * run.size;

    auto& glyphs = batch.glyphs;
    auto& clusters = batch.clusters;
    auto& text = batch.text;
    // The glyphs of clusters, the leftmost glyph first and the one reaching furthest right last.
    const auto push_glyphs = [&](std::size_t first, std::size_t last) {
        const std::size_t from = glyphs.size();
        for (std::size_t v = first; v < last; ++v) {
            for (std::size_t n = shown[order[v]].begin; n < shown[order[v]].end; ++n)
                glyphs.push_back({run.glyphs[n].glyph, run.glyphs[n].x, run.glyphs[n].y});
        }
        if (glyphs.size() - from < 2)
            return;
        const auto head = std::min_element(glyphs.begin() + std::ptrdiff_t(from), glyphs.end(),
                                           [](const cairo_glyph_t& a, const cairo_glyph_t& b) { return a.x < b.x; });
        std::iter_swap(glyphs.begin() + std::ptrdiff_t(from), head);
        const auto reach = [&](const cairo_glyph_t& g) {
            return g.x + fonts::glyph_advance(*run.face, std::uint32_t(g.index)) * scale;
        };
        auto tail = glyphs.begin() + std::ptrdiff_t(from) + 1;
        for (auto it = tail; it != glyphs.end(); ++it) {
            if (reach(*it) > reach(*tail))
                tail = it;
        }
        if (reach(*tail) > reach(glyphs[from]))
            std::iter_swap(tail, glyphs.end() - 1);
    };
    for (std::size_t v = 0; v < order.size();) {
        // A word: the longest stretch of clusters side by side, spaces apart and of one direction,
        // whose texts together are one piece of the run's text. The clusters of a ligature that
        // stand on one spot may come in either order, so a stretch counts once it closes up.
        std::size_t w = v + 1;
        const ShownCluster& head = shown[order[v]];
        const Reading reading = reading_of(piece_of(head.start, head.stop));
        Reading word_reading = reading;
        if (!is_space(head)) {
            std::uint32_t lo = head.start, hi = head.stop;
            std::size_t length = hi - lo;
            Reading seen = reading;
            int direction = 0;  // of the text from left to right: 1 forwards, -1 backwards
            for (std::size_t k = v + 1; k < order.size() && k < v + kMaxWordClusters; ++k) {
                const ShownCluster& prev = shown[order[k - 1]];
                const ShownCluster& c = shown[order[k]];
                const Reading r = reading_of(piece_of(c.start, c.stop));
                if (is_space(c) || (r != Reading::Neutral && seen != Reading::Neutral && r != seen))
                    break;
                // A right-to-left word runs one way; clusters on one spot may come in either order.
                // Digits and brackets that the line turned round go as they are read, which is
                // how extractors give a stretch without right-to-left letters.
                if (seen == Reading::RightToLeft && !(c.left < prev.right - overlap)) {
                    const int d = c.start > prev.start ? 1 : -1;
                    if (direction != 0 && d != direction)
                        break;
                    direction = d;
                }
                if (r != Reading::Neutral)
                    seen = r;
                lo = std::min(lo, c.start);
                hi = std::max(hi, c.stop);
                length += c.stop - c.start;
                if (length == std::size_t(hi - lo)) {
                    w = k + 1;
                    word_reading = seen;
                }
            }
        }
        bool span = false;
        bool rtl = false;
        std::uint32_t lo = head.start, hi = head.stop;
        for (std::size_t k = v + 1; k < w; ++k) {
            const ShownCluster& prev = shown[order[k - 1]];
            const ShownCluster& c = shown[order[k]];
            lo = std::min(lo, c.start);
            hi = std::max(hi, c.stop);
            span = span || c.left < prev.right - overlap || c.end - c.begin != 1 || !one_char(piece_of(c.start, c.stop)) ||
                   (c.start != prev.stop && c.stop != prev.start);
        }
        if (w - v > 1)
            span = span || head.end - head.begin != 1 || !one_char(piece_of(head.start, head.stop));
        // A word reads as its letters do, and one without letters as the text runs across it.
        if (const auto by_letter = first_letter_is_rtl(piece_of(lo, hi)))
            rtl = *by_letter;
        else if (w - v > 1)
            rtl = word_reading == Reading::RightToLeft;
        else
            rtl = (v > 0 && link(shown[order[v - 1]], head) < 0) ||
                  (v + 1 < order.size() && link(head, shown[order[v + 1]]) < 0);
        if (span) {
            const std::size_t before = text.size();
            const std::size_t glyphs_before = glyphs.size();
            append_text_layer(text, piece_of(lo, hi), rtl);
            push_glyphs(v, w);
            clusters.push_back({int(text.size() - before), int(glyphs.size() - glyphs_before)});
        } else {
            for (std::size_t k = v; k < w; ++k) {
                const ShownCluster& c = shown[order[k]];
                const std::size_t before = text.size();
                const std::size_t glyphs_before = glyphs.size();
                append_text_layer(text, piece_of(c.start, c.stop), rtl);
                push_glyphs(k, k + 1);
                clusters.push_back({int(text.size() - before), int(glyphs.size() - glyphs_before)});
            }
        }
        v = w;
    }
}

namespace {

// Text of no script: what lies between words of either language.
bool is_neutral_text(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x80 && !((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'));
    });
}

// The size as the font's matrix, which is what the library's own size call sets too; that call
// drops the context's scaled font even when the size is the one already set, and the next text
// drawn would look it up again under the process-wide lock (see Writer::draw_items).
void set_font_size(cairo_t* cr, double size)
{
    cairo_matrix_t scale;
    cairo_matrix_init_scale(&scale, size, size);
    cairo_set_font_matrix(cr, &scale);
}

// What draw_glyph_run draws at all.
bool drawable_run(const paint::Glyphs& run)
{
    if (!std::isfinite(run.size) || run.size <= 0 || run.size > 5000 || run.glyphs.empty())
        return false;
    return std::all_of(run.glyphs.begin(), run.glyphs.end(),
                       [](const paint::PlacedGlyphId& g) { return usable(g.x) && usable(g.y); });
}

double run_opacity(const paint::Glyphs& run)
{
    return std::isfinite(run.opacity) ? std::clamp(run.opacity, 0.0F, 1.0F) : 1.0;
}

}

bool Writer::joins_batch(const paint::Glyphs& next, const PathMatrix& m)
{
    if (!batch.face || next.synthetic_bold || next.synthetic_italic || !(batch.matrix == m) ||
        next.size != batch.size || !(next.color == batch.color) || run_opacity(next) != batch.opacity ||
        !drawable_run(next) || !glyph_ranges(next, scratch_next_ranges))
        return false;
    if (next.face != batch.face || !well_inside_page(next, m) || !has_ink(next))
        return false;
    // A run that would open or close a Span of its language is drawn after that tag.
    if (language_spans && !is_neutral_text(next.text) && language_of(next) != open_span_language)
        return false;
    const fonts::FontFace& face = *next.face;
    if (is_excluded(face))
        return false;
    const FaceDrawing& drawing = drawing_of(face);
    return drawing.font && !drawing.colour_layers && !drawing.colour_glyphs;
}

const Writer::FaceDrawing& Writer::drawing_of(const fonts::FontFace& face)
{
    auto [it, made] = face_drawing.try_emplace(face.id);
    if (made)
        it->second = {render::cairo_font_for(face, font_slot.index()), fonts::face_has_colour_layers(face),
                      fonts::face_has_colour_glyphs(face)};
    return it->second;
}

bool Writer::well_inside_page(const paint::Glyphs& run, const PathMatrix& m) const
{
    if (m.b != 0 || m.c != 0 || !(batch.pad > 0))
        return false;
    const double pad = batch.pad * std::max(std::abs(m.a), std::abs(m.d));
    return std::all_of(run.glyphs.begin(), run.glyphs.end(), [&](const paint::PlacedGlyphId& g) {
        const paint::PathPoint p = m.apply({g.x, g.y});
        return p.x >= pad && p.x <= page_width - pad && p.y >= pad && p.y <= page_height - pad;
    });
}

bool Writer::has_ink(const paint::Glyphs& run)
{
    for (const paint::PlacedGlyphId& g : run.glyphs) {
        const std::uint64_t key = std::uint64_t(run.face->id) << 32 | g.glyph;
        auto [it, made] = inked_glyphs.try_emplace(key, false);
        if (made)
            it->second = !fonts::glyph_outline(*run.face, g.glyph)->empty();
        if (it->second)
            return true;
    }
    return false;
}

void Writer::flush_batch(cairo_t* cr)
{
    if (!batch.face)
        return;
    render::set_cairo_matrix(cr, batch.matrix);
    cairo_set_source_rgba(cr, batch.color.r / 255.0, batch.color.g / 255.0, batch.color.b / 255.0, batch.opacity);
    cairo_set_font_face(cr, batch.font);
    set_font_size(cr, batch.size);
    cairo_set_font_options(cr, font_options);
    gate.admit(cr, batch.glyphs);
    cairo_show_text_glyphs(cr, batch.text.data(), int(batch.text.size()), batch.glyphs.data(), int(batch.glyphs.size()),
                           batch.clusters.data(), int(batch.clusters.size()), cairo_text_cluster_flags_t(0));
    check(cr);
    batch.face = nullptr;
    batch.font = nullptr;
    batch.expected = nullptr;
    batch.pad = 0;
    batch.glyphs.clear();
    batch.clusters.clear();
    batch.text.clear();
}

const std::string& Writer::language_of(const paint::Glyphs& run)
{
    if (language_run != &run) {
        language_of_run = span_language(run);
        language_run = &run;
    }
    return language_of_run;
}

void Writer::draw_glyph_run(cairo_t* cr, const paint::Glyphs& run, const paint::Glyphs* next, const PathMatrix& m)
{
    if (!drawable_run(run))
        return;
    collect_link(run, m);
    const fonts::FontFace& face = *run.face;
    PathMatrix matrix = m;
    if (run.synthetic_italic) {
        // Slanted about the run's dominant baseline: the y most glyphs share, the smallest on a tie.
        std::vector<float> ys;
        for (const auto& g : run.glyphs)
            ys.push_back(g.y);
        std::sort(ys.begin(), ys.end());
        float best = ys[0];
        std::size_t best_count = 0;
        for (std::size_t i = 0; i < ys.size();) {
            std::size_t j = i;
            while (j < ys.size() && ys[j] == ys[i])
                ++j;
            if (j - i > best_count)
                best = ys[i], best_count = j - i;
            i = j;
        }
        matrix = m.after(PathMatrix{1, 0, -0.21, 1, 0.21 * best, 0});
    }
    const double opacity = run_opacity(run);
    render::set_cairo_matrix(cr, matrix);
    cairo_set_source_rgba(cr, run.color.r / 255.0, run.color.g / 255.0, run.color.b / 255.0, opacity);

    if (is_excluded(face)) {
        fill_and_stroke_outlines(cr, run, run.synthetic_bold);
        check(cr);
        return;
    }
    const FaceDrawing drawing = drawing_of(face);  // a copy: looking up the next run's face may move it
    const render::CairoFont* font = drawing.font;
    if (!font) {
        if (!warned[face.id])
            warnings.push_back(fmt::format("PDF: font {} {} could not be embedded", face.family, face.style));
        warned[face.id] = true;
        return;
    }
    cairo_set_font_face(cr, font->face);
    set_font_size(cr, run.size);
    cairo_set_font_options(cr, font_options);

    if (drawing.colour_layers) {
        show_colour_layers(cr, run, opacity);
        check(cr);
        return;
    }
    if (drawing.colour_glyphs && show_colour_glyphs(cr, run, font->face)) {
        check(cr);
        return;
    }
    if (glyph_ranges(run, scratch_ranges)) {
        const bool starts = !batch.face;
        if (starts) {
            batch.face = &face;
            batch.font = font->face;
            batch.size = run.size;
            batch.color = run.color;
            batch.opacity = opacity;
            batch.matrix = matrix;
        }
        show_with_text(run, scratch_ranges);
        // A thickened run is stroked over its glyphs right away; the next run waits for nothing else.
        if (next && !run.synthetic_bold && !run.synthetic_italic && starts) {
            // The first run of a batch: the pad of its font, the library's own measure of it.
            std::uint32_t size_bits = 0;
            std::memcpy(&size_bits, &run.size, sizeof size_bits);
            const auto [it, made] = batch_pads.try_emplace({face.id, size_bits}, 0.0);
            if (made) {
                cairo_font_extents_t extents;
                cairo_font_extents(cr, &extents);
                // Twice the largest of the font's measures, and a unit for the rounding to whole units.
                it->second = 2 * std::max({extents.max_x_advance, extents.height, extents.ascent + extents.descent}) + 1;
            }
            batch.pad = it->second;
            if (!well_inside_page(run, matrix) || !has_ink(run))
                batch.pad = 0;
        }
        if (next && !run.synthetic_bold && !run.synthetic_italic && batch.pad > 0 && joins_batch(*next, m)) {
            batch.expected = next;
            return;
        }
        flush_batch(cr);
    } else {
        // Visual order: right-to-left runs reach the writer left to right.
        auto& order = scratch_order;
        order.resize(run.glyphs.size());
        std::iota(order.begin(), order.end(), 0);
        const auto by_x = [&](std::size_t a, std::size_t b) { return run.glyphs[a].x < run.glyphs[b].x; };
        if (!std::is_sorted(order.begin(), order.end(), by_x))
            std::stable_sort(order.begin(), order.end(), by_x);
        auto& glyphs = scratch_glyphs;
        glyphs.clear();
        for (std::size_t i : order)
            glyphs.push_back({run.glyphs[i].glyph, run.glyphs[i].x, run.glyphs[i].y});
        if (!run.text.empty()) {
            // One cluster for the whole run keeps the text extractable, in the visual order the
            // glyphs are in.
            auto& text = scratch_text;
            text.clear();
            append_text_layer(text, run.text, first_letter_is_rtl(run.text).value_or(false));
            cairo_text_cluster_t all{int(text.size()), int(glyphs.size())};
            gate.admit(cr, glyphs);
            cairo_show_text_glyphs(cr, text.data(), int(text.size()), glyphs.data(), int(glyphs.size()), &all, 1,
                                   cairo_text_cluster_flags_t(0));
        } else {
            gate.admit(cr, glyphs);
            cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        }
        check(cr);
    }
    if (run.synthetic_bold) {
        auto& glyphs = scratch_glyphs;
        glyphs.clear();
        for (const auto& g : run.glyphs)
            glyphs.push_back({g.glyph, g.x, g.y});
        gate.admit(cr, glyphs);
        cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
        stroke_bold(cr, run.size);
        check(cr);
    }
}

namespace {

// Colour glyphs reach the file as pictures the 2D library makes at the size of the font in the
// file's units, a point a pixel, which shows every pixel of a small emoji on screen and on paper.
// So each glyph is drawn into a picture of its own, larger, and the picture scaled down onto the
// page: up to eight times, or up to the 136-pixel strike of the usual colour emoji font.
constexpr double kColourGlyphStrike = 136;
constexpr double kMaxColourGlyphScale = 8;
constexpr int kMaxColourGlyphSide = 2048;

}

// Layered colour glyphs stay vector drawing: each layer is a glyph of the embedded font in its
// palette colour, bottom first. The text of such a run is not extractable: the layers are not the
// letters.
void Writer::show_colour_layers(cairo_t* cr, const paint::Glyphs& run, double opacity)
{
    for (const auto& g : run.glyphs) {
        const auto layers = fonts::colour_layers(*run.face, g.glyph);
        if (layers.empty()) {
            cairo_set_source_rgba(cr, run.color.r / 255.0, run.color.g / 255.0, run.color.b / 255.0, opacity);
            const cairo_glyph_t one{g.glyph, g.x, g.y};
            gate.admit(cr, {&one, 1});
            cairo_show_glyphs(cr, &one, 1);
            continue;
        }
        for (const auto& layer : layers) {
            if (layer.text_colour)
                cairo_set_source_rgba(cr, run.color.r / 255.0, run.color.g / 255.0, run.color.b / 255.0, opacity);
            else
                cairo_set_source_rgba(cr, layer.rgba[0] / 255.0, layer.rgba[1] / 255.0, layer.rgba[2] / 255.0,
                                      opacity * layer.rgba[3] / 255.0);
            const cairo_glyph_t one{layer.glyph, g.x, g.y};
            gate.admit(cr, {&one, 1});
            cairo_show_glyphs(cr, &one, 1);
        }
    }
}

bool Writer::show_colour_glyphs(cairo_t* cr, const paint::Glyphs& run, cairo_font_face_t* font)
{
    if (!(run.size > 0) || !std::isfinite(run.size) || run.size > 10000)
        return false;
    const double k = std::clamp(kColourGlyphStrike / run.size, 1.0, kMaxColourGlyphScale);
    const auto size_key = std::uint32_t(std::lround(run.size * 100));
    for (const auto& g : run.glyphs) {
        auto [it, made] = colour_glyphs.try_emplace({run.face->id, g.glyph, size_key});
        if (made) {
            cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cairo_t* pc = cairo_create(probe);
            cairo_set_font_face(pc, font);
            cairo_set_font_size(pc, run.size * k);
            cairo_glyph_t one{g.glyph, 0, 0};
            cairo_text_extents_t e;
            gate.admit(pc, {&one, 1});
            cairo_glyph_extents(pc, &one, 1, &e);
            cairo_destroy(pc);
            cairo_surface_destroy(probe);
            const int w = int(std::ceil(e.width)) + 2, h = int(std::ceil(e.height)) + 2;
            if (e.width > 0 && e.height > 0 && w <= kMaxColourGlyphSide && h <= kMaxColourGlyphSide) {
                cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
                cairo_t* ic = cairo_create(image);
                cairo_set_font_face(ic, font);
                cairo_set_font_size(ic, run.size * k);
                cairo_set_font_options(ic, font_options);
                one = {g.glyph, 1 - e.x_bearing, 1 - e.y_bearing};
                gate.admit(ic, {&one, 1});
                cairo_show_glyphs(ic, &one, 1);
                cairo_destroy(ic);
                it->second = {image, e.x_bearing - 1, e.y_bearing - 1};
            }
        }
        const ColourGlyph& picture = it->second;
        if (!picture.image)
            continue;
        cairo_save(cr);
        cairo_translate(cr, g.x, g.y);
        cairo_scale(cr, 1 / k, 1 / k);
        cairo_set_source_surface(cr, picture.image, picture.x, picture.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint_with_alpha(cr, std::isfinite(run.opacity) ? std::clamp(run.opacity, 0.0F, 1.0F) : 1.0);
        cairo_restore(cr);
    }
    return true;
}

namespace {

// Letters of the right-to-left scripts, whose language a run takes from its complex-script field:
// U+0590-U+08FF and the presentation forms U+FB1D-U+FEFF, told by their UTF-8 lead bytes.
bool has_right_to_left_letters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0xD6 && b <= 0xDF)
            return true;
        if (i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if ((b == 0xE0 && next >= 0xA0 && next <= 0xA3) || (b == 0xEF && next >= 0xAC && next <= 0xBB))
                return true;
        }
    }
    return false;
}

bool has_hebrew_letters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == 0xD6 || b == 0xD7)
            return true;
    }
    return false;
}


}

void Writer::draw_items(cairo_t* cr, const paint::DrawList& items, const PathMatrix& m)
{
    render::PaintHooks hooks;
    hooks.draw_marks = false;
    // Every run sets its transform, colour and font, and a thickened run's line style is put back
    // (see stroke_bold); left set, a face's scaled font serves run after run, looked up once.
    hooks.glyphs_keep_state = true;
    hooks.picture_surfaces = &pictures;
    hooks.picture_failed = [this](std::string_view media) {
        if (failed_pictures.emplace(media).second)
            warnings.push_back(fmt::format("PDF: picture `{}` could not be decoded", media));
    };
    hooks.glyphs = [this](cairo_t* c, const paint::Glyphs& run, const paint::Glyphs* next, const PathMatrix& pm) {
        // A batch waits only for the run it was told comes next (see TextBatch).
        if (batch.face && batch.expected != &run)
            flush_batch(c);
        // Text in another language than the document's is a Span of its own, which the finishing
        // pass gives that language. Runs of one language in a row share their Span; spaces and
        // punctuation between them stay in it.
        if (language_spans && !is_neutral_text(run.text)) {
            std::string language = language_of(run);
            if (language != open_span_language) {
                close_language_span(c);
                if (!language.empty()) {
                    cairo_tag_begin(c, "Span", nullptr);
                    span_languages.push_back(language);
                    open_span_language = std::move(language);
                }
            }
        }
        draw_glyph_run(c, run, next, pm);
    };
    render::RenderOptions ro;
    ro.draw.show_markup = options.show_markup;
    render::paint_display_items(cr, doc, items, m, render::VisibleRect{}, ro, &hooks);
    flush_batch(cr);
    language_run = nullptr;
    check(cr);
}


void Writer::close_language_span(cairo_t* cr)
{
    if (open_span_language.empty())
        return;
    cairo_tag_end(cr, "Span");
    open_span_language.clear();
}

std::string_view Writer::document_language() const
{
    const auto& lang = doc.styles->defaultChr.lang;
    return lang.has_value() ? lang.view() : std::string_view();
}

std::string Writer::span_language(const paint::Glyphs& run)
{
    if (!run.source || run.source->glyphs.empty() || run.text.empty())
        return {};
    // A paragraph's runs come one after another: its lookups are kept until the next paragraph.
    if (!span_para || !(span_story == run.source->story) || span_path != run.source->path) {
        span_para = doc::paragraph_at(doc, run.source->story, run.source->path);
        span_story = run.source->story;
        span_path = run.source->path;
        span_base = nullptr;
        if (span_para) {
            if (!style_resolver)
                style_resolver.emplace(*doc.styles);
            span_base = &style_resolver->text_base(doc::paragraph_style_id(span_para->props()));
        }
    }
    const doc::Paragraph* para = span_para;
    if (!para || !span_base)
        return {};
    const std::uint32_t at = run.source->glyphs.front().start;
    const doc::CharProps* direct = nullptr;
    std::uint64_t start = 0;
    for (const doc::Run& r : para->runs()) {
        if (at < start + r.len) {
            direct = &*r.props;
            break;
        }
        start += r.len;
    }
    const doc::CharProps& base = *span_base;
    const bool complex = has_right_to_left_letters(run.text);
    auto field = [&](const doc::CharProps& p) -> const base::OptStr& { return complex ? p.langBidi : p.lang; };
    // A view into the document's properties, which outlive the call.
    std::string_view language;
    if (direct && field(*direct).has_value())
        language = field(*direct).view();
    else if (field(base).has_value())
        language = field(base).view();
    else if (complex)
        // Right-to-left text whose language nobody gave: its script's main language.
        language = has_hebrew_letters(run.text) ? "he" : "ar";
    const std::string_view trimmed = base::trim_whitespace(language);
    const std::string_view whole = document_language();
    // A tag that is not plain ASCII could not be written as the file's text either.
    if (trimmed.empty() || base::equals_ignore_ascii_case(trimmed, whole) ||
        !std::all_of(trimmed.begin(), trimmed.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c > ' '; }))
        return {};
    return std::string(trimmed);
}

}
