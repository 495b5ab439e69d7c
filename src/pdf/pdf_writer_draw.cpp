// The drawing of display items through the 2D library's PDF surface: glyph runs with their
// text, outlines for fonts that may not be embedded, and the structure tags of a tagged file.

#include "pdf/pdf_writer_internal.h"

#include "base/utf8.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "layout/paint/display_list.h"
#include "render/cairo_draw.h"
#include "render/cairo_fonts.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace calvera::pdf::detail {

namespace {

constexpr std::size_t kMaxTitleChars = 200;

// White space runs become one space, the ends are trimmed, and the title is cut to 200 characters.
std::string tidy_title(std::string_view text)
{
    std::string out;
    bool space = false;
    std::size_t chars = 0;
    for (std::size_t at = 0; at < text.size() && chars < kMaxTitleChars;) {
        const auto d = base::utf8::decode(text, at);
        if (base::is_unicode_whitespace(d.scalar)) {
            space = !out.empty();
        } else {
            if (space) {
                out += ' ';
                ++chars;
                space = false;
                if (chars >= kMaxTitleChars)
                    break;
            }
            out.append(text.substr(at, d.length));
            ++chars;
        }
        at += d.length;
    }
    return out;
}

}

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
    for (auto& [key, picture] : pictures)
        cairo_surface_destroy(picture);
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
    cairo_set_line_width(cr, 0.03 * size);
    cairo_set_miter_limit(cr, 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_stroke(cr);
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

// One call per maximal stretch of glyphs (in visual order) whose text ranges ascend or
// descend: a cluster list that goes both ways is refused by the writer.
void Writer::show_with_text(cairo_t* cr, const paint::Glyphs& run, const std::vector<std::size_t>& order,
                            const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges)
{
    std::size_t i = 0;
    while (i < order.size()) {
        // Glyphs sharing one range stay together as one cluster.
        auto& groups = scratch_groups;  // [begin, end) into order
        groups.clear();
        int direction = 0;  // 1 ascending, -1 descending
        std::size_t j = i;
        while (j < order.size()) {
            std::size_t k = j + 1;
            while (k < order.size() && ranges[order[k]] == ranges[order[j]])
                ++k;
            if (!groups.empty()) {
                const auto& prev = ranges[order[groups.back().first]];
                const auto& cur = ranges[order[j]];
                const int d = cur.first >= prev.second ? 1 : (cur.second <= prev.first ? -1 : 0);
                if (d == 0 || (direction != 0 && d != direction))
                    break;
                direction = d;
            }
            groups.emplace_back(j, k);
            j = k;
        }
        auto& glyphs = scratch_glyphs;
        auto& clusters = scratch_clusters;
        glyphs.clear();
        clusters.clear();
        std::uint32_t lo = UINT32_MAX, hi = 0;
        for (const auto& [b, e] : groups) {
            lo = std::min(lo, ranges[order[b]].first);
            hi = std::max(hi, ranges[order[b]].second);
        }
        for (const auto& [b, e] : groups) {
            for (std::size_t n = b; n < e; ++n) {
                const auto& pg = run.glyphs[order[n]];
                glyphs.push_back({pg.glyph, pg.x, pg.y});
            }
        }
        // Clusters go in text order; a backward list takes its glyphs from the end of the array.
        // Bytes between clusters (hidden or unshown text) go with the cluster before them.
        if (direction < 0)
            std::reverse(groups.begin(), groups.end());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto [b, e] = groups[g];
            const std::uint32_t start = ranges[order[b]].first;
            const std::uint32_t next = g + 1 < groups.size() ? ranges[order[groups[g + 1].first]].first : hi;
            clusters.push_back({int(next - start), int(e - b)});
        }
        cairo_show_text_glyphs(cr, run.text.data() + lo, int(hi - lo), glyphs.data(), int(glyphs.size()),
                               clusters.data(), int(clusters.size()),
                               direction < 0 ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
        check(cr);
        i = j;
    }
}

void Writer::draw_glyph_run(cairo_t* cr, const paint::Glyphs& run, const PathMatrix& m)
{
    if (!std::isfinite(run.size) || run.size <= 0 || run.size > 5000 || run.glyphs.empty())
        return;
    for (const auto& g : run.glyphs) {
        if (!usable(g.x) || !usable(g.y))
            return;
    }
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
    const double opacity = std::isfinite(run.opacity) ? std::clamp(run.opacity, 0.0F, 1.0F) : 1.0;
    render::set_cairo_matrix(cr, matrix);
    cairo_set_source_rgba(cr, run.color.r / 255.0, run.color.g / 255.0, run.color.b / 255.0, opacity);

    if (is_excluded(face)) {
        fill_and_stroke_outlines(cr, run, run.synthetic_bold);
        check(cr);
        return;
    }
    const render::CairoFont* font = render::cairo_font_for(face);
    if (!font) {
        if (!warned[face.id])
            warnings.push_back(fmt::format("PDF: font {} {} could not be embedded", face.family, face.style));
        warned[face.id] = true;
        return;
    }
    cairo_set_font_face(cr, font->face);
    cairo_set_font_size(cr, run.size);
    cairo_set_font_options(cr, font_options);

    // Visual order: right-to-left runs reach the writer left to right, each glyph keeping its text.
    auto& order = scratch_order;
    order.resize(run.glyphs.size());
    std::iota(order.begin(), order.end(), 0);
    const auto by_x = [&](std::size_t a, std::size_t b) { return run.glyphs[a].x < run.glyphs[b].x; };
    if (!std::is_sorted(order.begin(), order.end(), by_x))
        std::stable_sort(order.begin(), order.end(), by_x);
    if (glyph_ranges(run, scratch_ranges)) {
        show_with_text(cr, run, order, scratch_ranges);
    } else {
        auto& glyphs = scratch_glyphs;
        glyphs.clear();
        for (std::size_t i : order)
            glyphs.push_back({run.glyphs[i].glyph, run.glyphs[i].x, run.glyphs[i].y});
        if (!run.text.empty()) {
            // One cluster for the whole run keeps the text extractable.
            cairo_text_cluster_t all{int(run.text.size()), int(glyphs.size())};
            cairo_show_text_glyphs(cr, run.text.data(), int(run.text.size()), glyphs.data(), int(glyphs.size()),
                                   &all, 1, cairo_text_cluster_flags_t(0));
        } else {
            cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        }
        check(cr);
    }
    if (run.synthetic_bold) {
        auto& glyphs = scratch_glyphs;
        glyphs.clear();
        for (const auto& g : run.glyphs)
            glyphs.push_back({g.glyph, g.x, g.y});
        cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
        stroke_bold(cr, run.size);
        check(cr);
    }
}

void Writer::draw_items(cairo_t* cr, const paint::DrawList& items, const PathMatrix& m)
{
    render::PaintHooks hooks;
    hooks.draw_marks = false;
    hooks.picture_surfaces = &pictures;
    hooks.picture_failed = [this](std::string_view media) {
        if (failed_pictures.emplace(media).second)
            warnings.push_back(fmt::format("PDF: picture `{}` could not be decoded", media));
    };
    hooks.glyphs = [this](cairo_t* c, const paint::Glyphs& run, const PathMatrix& pm) {
        cairo_save(c);
        draw_glyph_run(c, run, pm);
        cairo_restore(c);
    };
    render::RenderOptions ro;
    ro.draw.show_markup = options.show_markup;
    render::paint_display_items(cr, doc, items, m, render::VisibleRect{}, ro, &hooks);
    check(cr);
}

bool Writer::has_picture(const paint::DrawList& items)
{
    for (const auto& it : items) {
        if (it.get_if<paint::Picture>())
            return true;
    }
    return false;
}

std::optional<std::uint8_t> Writer::outline_level(const layout::LineRun& run) const
{
    const doc::Paragraph* para = doc::paragraph_at(doc, run.story, run.path);
    if (!para)
        return std::nullopt;
    return doc::resolve_para_style(*doc.styles, para->props()).outlineLevel;
}

std::string Writer::heading_title(const layout::LineRun& run) const
{
    const doc::Paragraph* para = doc::paragraph_at(doc, run.story, run.path);
    return para ? tidy_title(para->text()) : std::string();
}

void Writer::draw_page(cairo_t* cr, const layout::LayoutPage& page, const ConvertedPage& converted,
                       const PathMatrix& m)
{
    if (!options.tagged) {
        draw_items(cr, converted.overlay, m);
        return;
    }
    for (const auto& items : converted.furniture)
        draw_items(cr, items, m);
    for (std::size_t i = 0; i < page.body.size() && i < converted.body.size(); ++i) {
        const layout::PageItem& item = page.body[i];
        const paint::DrawList& items = converted.body[i];
        std::string tag;
        if (const auto* run = std::get_if<layout::LineRun>(&item.value)) {
            const auto level = outline_level(*run);
            tag = level && *level < 6 ? fmt::format("H{}", *level + 1) : "P";
        } else if (has_picture(items)) {
            tag = "Figure";
            figure_alts.emplace_back("picture");
        }
        if (!tag.empty())
            cairo_tag_begin(cr, tag.c_str(), nullptr);
        draw_items(cr, items, m);
        if (!tag.empty())
            cairo_tag_end(cr, tag.c_str());
        check(cr);
    }
}

}
