#include "pdf/pdf_export.h"

#include "base/chan.h"
#include "base/files.h"
#include "base/thread.h"
#include "base/utf8.h"
#include "docbin/story.h"
#include "doc/link_target.h"
#include "doc/props/resolve.h"
#include "doc/story.h"
#include "fonts/glyphs.h"
#include "layout/paint/display_list.h"
#include "layout/position_geometry.h"
#include "pdf/pdf_finish.h"
#include "pdf/qpdf_pass.h"
#include "render/cairo_draw.h"
#include "render/cairo_fonts.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <span>
#include <thread>
#include <unordered_map>

namespace calvera::pdf {

namespace {

namespace paint = layout::paint;
using render::PathMatrix;

constexpr std::string_view kProducer = "Norvel Calvera";
constexpr std::size_t kMaxTitleChars = 200;
// Pages converted to draw lists ahead of the one being drawn.
constexpr std::size_t kPagesAhead = 4;

bool usable(double v) { return std::isfinite(v) && std::abs(v) < 1'000'000; }

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::optional<std::string> non_blank(std::string_view text)
{
    if (base::trim_whitespace(text).empty())
        return std::nullopt;
    return std::string(text);
}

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

struct OutlineEntry {
    std::string title;
    std::uint32_t page = 0;  // output page index
    float x = 0;
    float y = 0;
    std::uint8_t level = 0;
};

// A clickable area of linked text, in the PDF page's points.
struct LinkArea {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    std::string target;
};

inline constexpr std::size_t kMaxLinkAreas = 10'000;

// Where a bookmark lands: the output page (from 0) and the point at its start.
struct Destination {
    std::uint32_t page = 0;
    float x = 0;
    float y = 0;
};

struct Destinations {
    std::map<std::string, Destination, std::less<>> by_name;
    std::vector<std::vector<std::string>> names_of_page;  // by output page, in name order
};

// A text for a cairo attribute between single quotes.
std::string quoted_attribute(std::string_view text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    out += '\'';
    return out;
}

// A stretch of a paragraph's text that a HYPERLINK field shows, with the field's target.
struct FieldLink {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string target;
};

inline constexpr std::size_t kMaxOpenFields = 64;

// The results of the paragraph's HYPERLINK fields, inner fields before the fields around them.
std::vector<FieldLink> hyperlink_fields(const doc::Paragraph& para)
{
    std::vector<FieldLink> out;
    // Open fields: where the result starts and the target, empty for fields of other kinds.
    std::vector<std::pair<std::size_t, std::string>> open;
    const std::string& text = para.text();
    std::size_t object = 0;
    for (std::size_t at = text.find("\xef\xbf\xbc"); at != std::string::npos && object < para.objects().size();
         at = text.find("\xef\xbf\xbc", at + 3), ++object) {
        const auto& value = para.objects()[object].value;
        if (const auto* start = std::get_if<doc::InlineObject::FieldStart>(&value)) {
            if (open.size() < kMaxOpenFields)
                open.emplace_back(at + 3, docbin::hyperlink_target(start->instr).value_or(std::string()));
        } else if (std::holds_alternative<doc::InlineObject::FieldEnd>(value)) {
            if (open.empty())
                continue;
            auto [from, target] = std::move(open.back());
            open.pop_back();
            if (!target.empty() && from < at)
                out.push_back({from, at, std::move(target)});
        } else if (const auto* field = std::get_if<doc::InlineObject::Field>(&value)) {
            // A field that holds its result draws it in place of its own character.
            if (auto target = docbin::hyperlink_target(field->instr); target && !target->empty())
                out.push_back({at, at + 3, std::move(*target)});
        }
    }
    return out;
}

// A page's items as draw lists: for a tagged file one list per header and footer item and one per
// body item, as each body item is a structure element of its own; else the whole page in one.
struct ConvertedPage {
    paint::DrawList overlay;
    std::vector<paint::DrawList> furniture;
    std::vector<paint::DrawList> body;
};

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

struct Writer {
    const doc::Document& doc;
    const PdfOptions& options;
    const Destinations* destinations = nullptr;
    std::vector<LinkArea> links;  // of the page being drawn
    std::vector<std::string> warnings;
    std::unordered_map<std::uint32_t, bool> excluded;  // face id -> drawn as outlines
    std::unordered_map<std::uint32_t, bool> warned;
    std::vector<std::string> figure_alts;
    cairo_status_t failure = CAIRO_STATUS_SUCCESS;
    std::unordered_map<const void*, cairo_surface_t*> pictures;
    std::set<std::string, std::less<>> failed_pictures;
    std::unordered_map<const doc::Paragraph*, std::vector<FieldLink>> field_links;

    // Text is drawn unhinted: the glyphs keep the positions and outlines of the layout.
    cairo_font_options_t* font_options = nullptr;
    // Scratch space of the glyph runs, kept across runs so that a page costs no allocation per run.
    std::vector<std::size_t> scratch_order;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> scratch_ranges;
    std::vector<std::pair<std::size_t, std::size_t>> scratch_groups;
    std::vector<cairo_glyph_t> scratch_glyphs;
    std::vector<cairo_text_cluster_t> scratch_clusters;

    Writer(const doc::Document& d, const PdfOptions& o) : doc(d), options(o), font_options(cairo_font_options_create())
    {
        cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer()
    {
        for (auto& [key, picture] : pictures)
            cairo_surface_destroy(picture);
        cairo_font_options_destroy(font_options);
    }

    void check(cairo_t* cr)
    {
        if (failure == CAIRO_STATUS_SUCCESS && cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            failure = cairo_status(cr);
    }

    bool is_excluded(const fonts::FontFace& face)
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

    void fill_and_stroke_outlines(cairo_t* cr, const paint::Glyphs& run, bool bold)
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

    static void stroke_bold(cairo_t* cr, double size)
    {
        cairo_set_line_width(cr, 0.03 * size);
        cairo_set_miter_limit(cr, 10);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_stroke(cr);
    }

    // Per glyph, its bytes of the run's text into `ranges`; false (and `ranges` empty) when the
    // run's own clusters cannot be used.
    static bool glyph_ranges(const paint::Glyphs& run, std::vector<std::pair<std::uint32_t, std::uint32_t>>& ranges)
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
    void show_with_text(cairo_t* cr, const paint::Glyphs& run, const std::vector<std::size_t>& order,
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

    // The HYPERLINK field results of the run's paragraph; none when the run has no source.
    const std::vector<FieldLink>* fields_of(const paint::Glyphs& run)
    {
        if (!run.source || run.source->glyphs.size() != run.glyphs.size())
            return nullptr;
        const doc::Paragraph* para = doc::paragraph_at(doc, run.source->story, run.source->path);
        if (!para)
            return nullptr;
        auto it = field_links.find(para);
        if (it == field_links.end())
            it = field_links.emplace(para, hyperlink_fields(*para)).first;
        return &it->second;
    }

    // Inner fields come first, so the first result holding the offset is the innermost.
    static const FieldLink* field_at(const std::vector<FieldLink>& fields, std::size_t at)
    {
        for (const auto& field : fields) {
            if (field.start <= at && at < field.end)
                return &field;
        }
        return nullptr;
    }

    // A linked run's area; a run without a link of its own gets one area per stretch of glyphs
    // inside a HYPERLINK field's result, as a field's result often shares a run with plain text.
    void collect_link(const paint::Glyphs& run, const PathMatrix& m)
    {
        if (run.glyphs.empty() || !run.face)
            return;
        if (run.link.has_value()) {
            add_link_area(run, 0, run.glyphs.size(), run.link.view(), m);
            return;
        }
        const std::vector<FieldLink>* fields = fields_of(run);
        if (!fields || fields->empty())
            return;
        const auto& sources = run.source->glyphs;
        for (std::size_t i = 0; i < sources.size();) {
            const FieldLink* field = field_at(*fields, sources[i].start);
            std::size_t j = i + 1;
            while (j < sources.size() && field_at(*fields, sources[j].start) == field)
                ++j;
            if (field)
                add_link_area(run, i, j, field->target, m);
            i = j;
        }
    }

    // The area of glyphs [begin, end): across them, 0.85 of the size above the baseline and 0.25
    // below; on one line an area close to the last one of the same target widens it.
    void add_link_area(const paint::Glyphs& run, std::size_t begin, std::size_t end, std::string_view target,
                       const PathMatrix& m)
    {
        const double scale = run.size / std::max(1.0, double(run.face->units_per_em));
        double x0 = run.glyphs[begin].x;
        double x1 = x0;
        for (std::size_t i = begin; i < end; ++i) {
            const auto& g = run.glyphs[i];
            x0 = std::min(x0, double(g.x));
            x1 = std::max(x1, g.x + fonts::glyph_advance(*run.face, g.glyph) * scale);
        }
        const double y0 = run.glyphs[begin].y - 0.85 * run.size;
        const double y1 = run.glyphs[begin].y + 0.25 * run.size;
        if (!usable(x0) || !usable(x1) || !usable(y0) || !usable(y1))
            return;
        // Into the PDF page through the drawing's own transform.
        float left = 0, top = 0, right = 0, bottom = 0;
        bool any = false;
        for (const auto& corner : {paint::PathPoint{x0, y0}, paint::PathPoint{x1, y0}, paint::PathPoint{x0, y1},
                                   paint::PathPoint{x1, y1}}) {
            const auto p = m.apply(corner);
            left = any ? std::min(left, float(p.x)) : float(p.x);
            right = any ? std::max(right, float(p.x)) : float(p.x);
            top = any ? std::min(top, float(p.y)) : float(p.y);
            bottom = any ? std::max(bottom, float(p.y)) : float(p.y);
            any = true;
        }
        if (!links.empty()) {
            LinkArea& previous = links.back();
            if (previous.target == target && std::abs(previous.y0 - top) < 0.5F && left - previous.x1 < run.size) {
                previous.x0 = std::min(previous.x0, left);
                previous.x1 = std::max(previous.x1, right);
                return;
            }
        }
        if (links.size() < kMaxLinkAreas)
            links.push_back({left, top, right, bottom, std::string(target)});
    }

    // The page's link areas as link annotations: web and mail addresses, and bookmarks of this
    // document that landed on an exported page.
    void write_links(cairo_t* cr)
    {
        for (const auto& area : links) {
            std::string attributes;
            if (area.target.starts_with('#')) {
                // By name: the writer resolves names when the document ends, so a link may point at
                // a page that comes later.
                if (!destinations || !destinations->by_name.contains(area.target.substr(1)))
                    continue;
                attributes = "dest=" + quoted_attribute(area.target.substr(1));
            } else {
                // A target that could run script or open a local file stays plain text.
                if (!doc::is_safe_link_target(area.target))
                    continue;
                attributes = "uri=" + quoted_attribute(doc::strip_blank_and_control(area.target));
            }
            attributes += fmt::format(" rect=[{:.2f} {:.2f} {:.2f} {:.2f}]", area.x0, area.y0, area.x1 - area.x0,
                                      area.y1 - area.y0);
            cairo_tag_begin(cr, CAIRO_TAG_LINK, attributes.c_str());
            cairo_tag_end(cr, CAIRO_TAG_LINK);
            check(cr);
        }
        links.clear();
    }

    // The bookmarks that landed on this output page, as named destinations.
    void write_destinations(cairo_t* cr, std::uint32_t page)
    {
        if (!destinations || page >= destinations->names_of_page.size())
            return;
        for (const auto& name : destinations->names_of_page[page]) {
            const Destination& place = destinations->by_name.find(name)->second;
            const std::string attributes =
                fmt::format("name={} x={:.2f} y={:.2f}", quoted_attribute(name), place.x, place.y);
            cairo_tag_begin(cr, CAIRO_TAG_DEST, attributes.c_str());
            cairo_tag_end(cr, CAIRO_TAG_DEST);
            check(cr);
        }
    }

    void draw_glyph_run(cairo_t* cr, const paint::Glyphs& run, const PathMatrix& m)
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

    void draw_items(cairo_t* cr, const paint::DrawList& items, const PathMatrix& m)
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

    static bool has_picture(const paint::DrawList& items)
    {
        for (const auto& it : items) {
            if (it.get_if<paint::Picture>())
                return true;
        }
        return false;
    }

    std::optional<std::uint8_t> outline_level(const layout::LineRun& run) const
    {
        const doc::Paragraph* para = doc::paragraph_at(doc, run.story, run.path);
        if (!para)
            return std::nullopt;
        return doc::resolve_para_style(*doc.styles, para->props()).outlineLevel;
    }

    std::string heading_title(const layout::LineRun& run) const
    {
        const doc::Paragraph* para = doc::paragraph_at(doc, run.story, run.path);
        return para ? tidy_title(para->text()) : std::string();
    }

    void draw_page(cairo_t* cr, const layout::LayoutPage& page, const ConvertedPage& converted, const PathMatrix& m)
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
};

// Headings deeper by more than one still nest under the previous shallower heading.
void add_outline_level(cairo_surface_t* surface, const std::vector<OutlineEntry>& entries, std::size_t& cursor,
                       int parent, std::uint8_t min_level)
{
    while (cursor < entries.size()) {
        const OutlineEntry& e = entries[cursor];
        if (e.level < min_level)
            return;
        ++cursor;
        const std::string dest = fmt::format("page={} pos=[{:.2f} {:.2f}]", e.page + 1, e.x, e.y);
        const int id = cairo_pdf_surface_add_outline(surface, parent, e.title.c_str(), dest.c_str(),
                                                     cairo_pdf_outline_flags_t(0));
        if (cursor < entries.size() && entries[cursor].level > e.level)
            add_outline_level(surface, entries, cursor, id, std::uint8_t(e.level + 1));
    }
}

}

std::string PdfError::message() const
{
    switch (m_kind) {
    case PdfErrorKind::NoPages: return "the document has no pages to export";
    case PdfErrorKind::InvalidPage: return fmt::format("page {} does not exist", m_page);
    case PdfErrorKind::Failed: return fmt::format("PDF writing failed: {}", m_detail);
    }
    return {};
}

std::vector<std::string> pdf_keywords(std::string_view keywords)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= keywords.size(); ++i) {
        if (i == keywords.size() || keywords[i] == ',' || keywords[i] == ';') {
            const auto piece = base::trim_whitespace(keywords.substr(start, i - start));
            if (!piece.empty())
                out.emplace_back(piece);
            start = i + 1;
        }
    }
    return out;
}

std::optional<std::string> pdf_creation_date(std::string_view t)
{
    if (t.size() < 10)
        return std::nullopt;
    auto read_int = [&](std::size_t from, std::size_t to, bool sign) -> std::optional<long> {
        if (to > t.size())
            return std::nullopt;
        std::string_view s = t.substr(from, to - from);
        if (sign && !s.empty() && s[0] == '+')
            s.remove_prefix(1);
        if (!sign && !s.empty() && s[0] == '-')
            return std::nullopt;
        long v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size())
            return std::nullopt;
        return v;
    };
    const auto year = read_int(0, 4, true);
    const auto month = read_int(5, 7, false);
    const auto day = read_int(8, 10, false);
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    auto part = [&](std::size_t from, long cap) {
        auto v = read_int(from, from + 2, false);
        return v ? std::min(*v, cap) : 0L;
    };
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", std::clamp(*year, 0L, 9999L), *month, *day, part(11, 23),
                       part(14, 59), part(17, 59));
}

namespace {

struct PageSource {
    const layout::LayoutPage* page = nullptr;  // or the items below
    const ItemsPage* items = nullptr;
};

struct DocumentMetadata {
    std::optional<std::string> title;
    std::optional<std::string> author;
};

DocumentMetadata set_metadata(cairo_surface_t* surface, const doc::Document& doc, const PdfOptions& options)
{
    DocumentMetadata meta;
    meta.title = options.title ? non_blank(*options.title) : non_blank(doc.core->title);
    meta.author = options.author ? non_blank(*options.author) : non_blank(doc.core->creator);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, std::string(kProducer).c_str());
    if (meta.title)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, meta.title->c_str());
    if (meta.author)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_AUTHOR, meta.author->c_str());
    if (auto subject = non_blank(doc.core->subject).or_else([&] { return non_blank(doc.core->description); }))
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_SUBJECT, subject->c_str());
    if (auto words = pdf_keywords(doc.core->keywords); !words.empty()) {
        std::string joined;
        for (const auto& k : words)
            joined += (joined.empty() ? "" : ", ") + k;
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_KEYWORDS, joined.c_str());
    }
    if (auto date = pdf_creation_date(doc.core->created))
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, date->c_str());
    return meta;
}

// Output pages [begin, end) written by the 2D library as a file of their own.
struct DrawnPages {
    std::vector<std::uint8_t> bytes;
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    DocumentMetadata meta;
    std::vector<OutlineEntry> outline;  // by output page index, counted from the first page of all
    std::vector<std::string> warnings;
    std::vector<std::string> figure_alts;
};

enum class WriteOutline : std::uint8_t { No, Yes };

DrawnPages draw_pages(const doc::Document& doc, const std::vector<PageSource>& pages, std::size_t begin,
                      std::size_t end, const PdfOptions& options, const Destinations* destinations,
                      WriteOutline write_outline)
{
    DrawnPages result;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_bytes, &result.bytes, 612, 792);
    Writer w(doc, options);
    w.destinations = destinations;
    result.meta = set_metadata(surface, doc, options);

    // The pages' draw lists are made on a worker a few pages ahead of the drawing, which the 2D
    // library does on this thread alone. The receiver goes before the worker is joined, so a
    // worker waiting for room stops. Drawn pages go back to the worker to be freed there: their
    // many small blocks came from its allocator arena, and freeing them here would cost this
    // thread that arena's lock for each one.
    std::jthread converter;
    auto channel = base::chan::bounded<ConvertedPage>(kPagesAhead);
    auto drawn_channel = base::chan::unbounded<ConvertedPage>();
    base::chan::Receiver<ConvertedPage> converted = std::move(channel.receiver);
    base::chan::Sender<ConvertedPage> drawn = std::move(drawn_channel.sender);
    converter = std::jthread([&doc, &pages, &options, begin, end, sender = std::move(channel.sender),
                              done = std::move(drawn_channel.receiver)]() mutable {
        for (std::size_t i = begin; i < end; ++i) {
            const PageSource& source = pages[i];
            if (!sender.send(source.page ? convert_page(doc, *source.page, options) : ConvertedPage{}))
                return;
            while (done.try_recv().value) {
            }
        }
        sender.reset();
        while (done.recv()) {
        }
    });

    cairo_t* cr = cairo_create(surface);
    std::vector<OutlineEntry>& outline = result.outline;
    for (std::size_t out_index = begin; out_index < end; ++out_index) {
        const PageSource& source = pages[out_index];
        ConvertedPage page_items = converted.recv().value_or(ConvertedPage{});
        double width = source.page ? source.page->width : source.items->width;
        double height = source.page ? source.page->height : source.items->height;
        const double markup = source.page ? source.page->markup_width : 0;
        double s = 1, offset = 0;
        if (markup > 0 && markup < 1'000'000 && std::abs(width) < 1'000'000 && width - markup > 1) {
            s = (width - markup) / width;
            offset = (1 - s) * height * 0.5;
            width -= markup;
        }
        auto clamp_side = [](double v) { return std::isfinite(v) ? std::clamp(v, 3.0, 14'400.0) : 612.0; };
        width = clamp_side(width);
        height = clamp_side(height);
        cairo_pdf_surface_set_size(surface, width, height);
        const PathMatrix m{s, 0, 0, s, 0, offset};

        for (const auto& item : source.page ? source.page->body : std::vector<layout::PageItem>{}) {
            const auto* run = std::get_if<layout::LineRun>(&item.value);
            if (!run || !run->story.is_body() || run->first_line != 0)
                continue;
            const auto level = w.outline_level(*run);
            if (!level)
                continue;
            std::string heading = w.heading_title(*run);
            if (heading.empty())
                continue;
            outline.push_back({std::move(heading), std::uint32_t(out_index), float(run->origin.x * s),
                               float(run->origin.y * s + offset), std::min<std::uint8_t>(*level, 8)});
        }
        // The page is filled first, white when the document sets no colour. Beyond the colour this
        // matters for speed: the writer keeps a region of everything drawn on the page, and a first
        // rectangle over the whole page keeps that region one rectangle instead of one per run.
        const doc::Rgb paper = doc.settings->pageColor.value_or(doc::Rgb{255, 255, 255});
        cairo_save(cr);
        cairo_set_source_rgb(cr, paper.r / 255.0, paper.g / 255.0, paper.b / 255.0);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_save(cr);
        if (source.page)
            w.draw_page(cr, *source.page, page_items, m);
        else
            w.draw_items(cr, source.items->items, m);
        cairo_restore(cr);
        w.write_destinations(cr, std::uint32_t(out_index));
        w.write_links(cr);
        cairo_show_page(cr);
        w.check(cr);
        (void)drawn.send(std::move(page_items));
    }
    drawn.reset();
    if (write_outline == WriteOutline::Yes) {
        std::size_t cursor = 0;
        while (cursor < outline.size()) {
            const std::size_t before = cursor;
            add_outline_level(surface, outline, cursor, CAIRO_PDF_OUTLINE_ROOT, 0);
            if (cursor == before)
                ++cursor;
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    result.status = cairo_surface_status(surface);
    if (result.status == CAIRO_STATUS_SUCCESS)
        result.status = w.failure;
    cairo_surface_destroy(surface);
    result.warnings = std::move(w.warnings);
    result.figure_alts = std::move(w.figure_alts);
    return result;
}

// The finishing pass over what the 2D library wrote: what it cannot write itself.
[[nodiscard]] Result<PdfOutput> finish_drawn(const doc::Document& doc, DrawnPages& drawn)
{
    PdfFinish finish;
    finish.producer = std::string(kProducer);
    finish.title = drawn.meta.title.value_or("");
    finish.author = drawn.meta.author.value_or("");
    finish.figure_alts = drawn.figure_alts;
    // The document's language: its default text language, when it is plain ASCII.
    if (const auto& lang = doc.styles->defaultChr.lang; lang.has_value()) {
        const std::string_view tag = lang.view();
        if (!base::trim_whitespace(tag).empty() &&
            std::all_of(tag.begin(), tag.end(), [](char c) { return (unsigned char)c < 0x80; }))
            finish.language = std::string(tag);
    }
    if (auto finished = finish_written_pdf(drawn.bytes, finish))
        return PdfOutput{std::move(*finished), std::move(drawn.warnings)};
    PdfFinishResult done = finish_pdf(drawn.bytes, finish);
    if (!done.error.empty())
        return tl::make_unexpected(PdfError::failed(done.error));
    return PdfOutput{std::move(done.bytes), std::move(drawn.warnings)};
}

// Pages per part below which a file is drawn by one writer: a part costs a file of its own to
// join, and its own copies of the fonts it uses.
constexpr std::size_t kMinPagesPerPart = 24;
constexpr std::size_t kMaxParts = 6;

// How many writers draw the pages side by side. The 2D library draws a file on one thread, and on
// a long document that is most of the export; the parts are joined afterwards. Named destinations
// stay with one writer: the library resolves the links to them within its own file.
std::size_t part_count(std::size_t pages, const PdfOptions& options, const Destinations* destinations)
{
    if (destinations && !destinations->by_name.empty())
        return 1;
    if (options.writers > 0)
        return std::clamp(std::size_t(options.writers), std::size_t(1), pages);
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    return std::clamp(std::min({cores, kMaxParts, pages / kMinPagesPerPart}), std::size_t(1), kMaxParts);
}

// The pages drawn in `parts` consecutive stretches, the first on this thread and the others on
// threads of their own; empty when a writer failed or did not finish.
std::vector<DrawnPages> draw_in_parts(const doc::Document& doc, const std::vector<PageSource>& pages,
                                      const PdfOptions& options, const Destinations* destinations, std::size_t parts)
{
    std::vector<DrawnPages> drawn(parts);
    auto bound = [&](std::size_t part) { return pages.size() * part / parts; };
    auto finished = base::chan::unbounded<std::size_t>();
    std::vector<bool> done(parts, false);
    std::vector<std::size_t> here{0};
    for (std::size_t part = 1; part < parts; ++part) {
        const bool started = base::spawn_thread(
            "pdf part " + std::to_string(part + 1),
            [&doc, &pages, &options, destinations, &drawn, part, from = bound(part), to = bound(part + 1),
             sender = finished.sender]() mutable {
                drawn[part] = draw_pages(doc, pages, from, to, options, destinations, WriteOutline::No);
                (void)sender.send(part);
                sender.reset();
            });
        if (!started)
            here.push_back(part);
    }
    finished.sender.reset();
    for (const std::size_t part : here) {
        drawn[part] = draw_pages(doc, pages, bound(part), bound(part + 1), options, destinations, WriteOutline::No);
        done[part] = true;
    }
    while (auto part = finished.receiver.recv())
        done[*part] = true;
    for (std::size_t part = 0; part < parts; ++part) {
        if (!done[part] || drawn[part].status != CAIRO_STATUS_SUCCESS)
            return {};
    }
    return drawn;
}

// The parts as one file with the outline of every part's headings; none when they cannot be joined.
std::optional<DrawnPages> join_parts(std::vector<DrawnPages>& drawn)
{
    if (drawn.size() < 2)
        return std::nullopt;
    std::vector<std::span<const std::uint8_t>> files;
    std::vector<JoinedOutlineEntry> outline;
    for (const DrawnPages& part : drawn) {
        files.emplace_back(part.bytes);
        for (const OutlineEntry& e : part.outline) {
            // The positions as the single writer is given them, to two decimals.
            outline.push_back({e.title, e.page, std::stod(fmt::format("{:.2f}", e.x)),
                               std::stod(fmt::format("{:.2f}", e.y)), e.level});
        }
    }
    auto bytes = join_written_pdfs(files, outline);
    if (!bytes)
        return std::nullopt;
    DrawnPages joined;
    joined.bytes = std::move(*bytes);
    joined.meta = drawn.front().meta;
    // Each part warns once about what it met; the joined list keeps the first of each, in page order.
    std::set<std::string, std::less<>> seen;
    for (DrawnPages& part : drawn) {
        for (std::string& warning : part.warnings) {
            if (seen.insert(warning).second)
                joined.warnings.push_back(std::move(warning));
        }
        for (std::string& alt : part.figure_alts)
            joined.figure_alts.push_back(std::move(alt));
    }
    return joined;
}

[[nodiscard]] Result<PdfOutput> assemble(const doc::Document& doc, const std::vector<PageSource>& pages,
                                         const PdfOptions& options, const Destinations* destinations = nullptr)
{
    if (pages.empty())
        return tl::make_unexpected(PdfError::no_pages());
    std::optional<DrawnPages> joined;
    if (const std::size_t parts = part_count(pages.size(), options, destinations); parts > 1) {
        auto drawn = draw_in_parts(doc, pages, options, destinations, parts);
        joined = join_parts(drawn);
    }
    DrawnPages drawn = joined ? std::move(*joined)
                              : draw_pages(doc, pages, 0, pages.size(), options, destinations, WriteOutline::Yes);
    if (drawn.status != CAIRO_STATUS_SUCCESS)
        return tl::make_unexpected(PdfError::failed(cairo_status_to_string(drawn.status)));
    return finish_drawn(doc, drawn);
}

}

namespace {

inline constexpr std::size_t kMaxBookmarkDepth = 16;

struct BookmarkWalk {
    const layout::DocLayout& layout;
    const std::vector<std::uint32_t>& output_of_layout_page;
    Destinations found;
    std::size_t hint = 0;

    void paragraph(const doc::Paragraph& para, const doc::BlockPath& path)
    {
        const std::string& text = para.text();
        std::size_t object = 0;
        for (std::size_t at = text.find("\xef\xbf\xbc"); at != std::string::npos && object < para.objects().size();
             at = text.find("\xef\xbf\xbc", at + 3), ++object) {
            const auto* mark = std::get_if<doc::InlineObject::BookmarkStart>(&para.objects()[object].value);
            if (!mark || mark->name.empty() || found.by_name.contains(mark->name))
                continue;
            const auto box = layout::caret_box(layout, doc::Pos{doc::StoryRef::body(), path, at}, hint);
            if (!box || box->page >= output_of_layout_page.size())
                continue;
            hint = static_cast<std::size_t>(box->page);
            const std::uint32_t output = output_of_layout_page[hint];
            if (output == UINT32_MAX)
                continue;
            found.by_name.emplace(mark->name, Destination{output, std::max(0.0F, box->x), std::max(0.0F, box->y)});
        }
    }

    // Paths into tables are the table, row and cell triples, then the block index.
    void blocks(const doc::BlockList& list, doc::BlockPath& path, std::size_t depth)
    {
        for (std::size_t block = 0; block < list.size(); ++block) {
            path.push_back(static_cast<std::uint32_t>(block));
            if (const doc::Paragraph* para = list[block]->paragraph()) {
                if (!para->objects().empty())
                    paragraph(*para, path);
            } else if (const doc::Table* table = list[block]->table(); table && depth < kMaxBookmarkDepth) {
                for (std::size_t r = 0; r < table->rows.size(); ++r) {
                    const auto& cells = table->rows[r].cells;
                    for (std::size_t c = 0; c < cells.size(); ++c) {
                        path.push_back(static_cast<std::uint32_t>(r));
                        path.push_back(static_cast<std::uint32_t>(c));
                        blocks(cells[c].blocks, path, depth + 1);
                        path.resize(path.size() - 2);
                    }
                }
            }
            path.pop_back();
        }
    }
};

// The bookmarks of the body's paragraphs, table cells included, by name, each where its start is
// laid out, on the first output page that shows that page; a bookmark on no exported page is left out.
Destinations bookmark_destinations(const doc::Document& doc, const layout::DocLayout& layout,
                                   const std::vector<std::uint32_t>& output_of_layout_page)
{
    BookmarkWalk walk{layout, output_of_layout_page, {}, 0};
    doc::BlockPath path;
    walk.blocks(doc.body, path, 0);
    Destinations found = std::move(walk.found);
    for (const auto& [name, place] : found.by_name) {
        if (place.page >= found.names_of_page.size())
            found.names_of_page.resize(std::size_t(place.page) + 1);
        found.names_of_page[place.page].push_back(name);
    }
    return found;
}

}

Result<PdfOutput> write_pdf(const doc::Document& doc, const layout::DocLayout& layout, const PdfOptions& options)
{
    std::vector<PageSource> pages;
    std::vector<std::uint32_t> output_of_layout_page(layout.pages.size(), UINT32_MAX);
    if (options.pages) {
        for (std::uint32_t index : *options.pages) {
            if (index >= layout.pages.size())
                return tl::make_unexpected(PdfError::invalid_page(std::uint64_t(index) + 1));
            if (output_of_layout_page[index] == UINT32_MAX)
                output_of_layout_page[index] = std::uint32_t(pages.size());
            pages.push_back({&layout.pages[index], nullptr});
        }
    } else {
        for (const auto& page : layout.pages) {
            output_of_layout_page[pages.size()] = std::uint32_t(pages.size());
            pages.push_back({&page, nullptr});
        }
    }
    const Destinations destinations = bookmark_destinations(doc, layout, output_of_layout_page);
    return assemble(doc, pages, options, &destinations);
}

Result<PdfOutput> write_pdf_items(const doc::Document& doc, const std::vector<ItemsPage>& items, const PdfOptions& options)
{
    std::vector<PageSource> pages;
    if (options.pages) {
        for (std::uint32_t index : *options.pages) {
            if (index >= items.size())
                return tl::make_unexpected(PdfError::invalid_page(std::uint64_t(index) + 1));
            pages.push_back({nullptr, &items[index]});
        }
    } else {
        for (const auto& page : items)
            pages.push_back({nullptr, &page});
    }
    return assemble(doc, pages, options);
}


Result<void> save_pdf(std::string_view dest, const std::vector<std::uint8_t>& bytes)
{
    auto written = base::atomic_write(dest, bytes, base::kDocumentSave);
    if (!written)
        return tl::make_unexpected(PdfError::failed(fmt::format("{}: {}", dest, written.error().message())));
    return {};
}

}
