/*
 * Draws a page, or a bare list of items, into an RGBA pixmap with cairo. The public functions
 * differ in where the items come from and whether a page goes with them; run_job then sizes the
 * pixmap, splits its height into bands and has draw_band paint each one, partly on shared workers.
 * A band wraps its own rows of the pixmap in a cairo surface, so bands share the inputs read-only
 * and write to separate bytes. Inside a band the order is page colour, page picture, watermark,
 * items, and last the change from cairo's pixel layout to RGBA bytes.
 */
#include "render/render_page.h"

#include "base/assert.h"
#include "base/worker_pool.h"
#include "fonts/document_fonts.h"
#include "fonts/harfbuzz_face.h"
#include "fonts/resolve.h"
#include "layout/paint/display_list.h"
#include "render/cairo_draw.h"
#include "render/picture.h"

#include <cairo.h>
#include <hb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace calvera::render {

// Done in place, row by row, by the thread that drew the rows.
void cairo_to_rgba(unsigned char* rows, std::uint32_t width, std::uint32_t count, int stride)
{
    for (std::uint32_t y = 0; y < count; ++y) {
        unsigned char* row = rows + std::size_t(y) * std::size_t(stride);
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + std::size_t(x) * 4, 4);
            // Cairo keeps a pixel as one native word with alpha on top, so its byte order depends
            // on the machine. For alpha 80, red 11, green 22, blue 33 in hex, the word 80112233
            // becomes 80332211, which lies in little-endian memory as 11 22 33 80.
            if constexpr (std::endian::native == std::endian::little) {
                // R, G, B, A in memory is the word A B G R: the red and blue bytes change places.
                p = (p & 0xFF00FF00U) | ((p >> 16) & 0xFFU) | ((p & 0xFFU) << 16);
                std::memcpy(row + std::size_t(x) * 4, &p, 4);
            } else {
                const unsigned char rgba[4] = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p),
                                               std::uint8_t(p >> 24)};
                std::memcpy(row + std::size_t(x) * 4, rgba, 4);
            }
        }
    }
}

namespace {

using layout::paint::DrawItem;
using layout::paint::DrawPath;

constexpr std::uint64_t kMaxPagePicturePixels = 67'108'864;
// Bands shorter than this cost more in per-band set-up than they save.
constexpr std::uint32_t kMinBandRows = 64;

// Finds the part of the page, in page points, that pixel rows y0 to y1 can show. The four corners
// of the strip go through the inverse transform and their bounding box is taken, so a rotated page
// is covered as well.
VisibleRect visible_rect(const PageTransform& m, std::uint32_t w, double y0, double y1)
{
    const double det = m.a * m.d - m.b * m.c;
    // Written as a negated comparison so that a NaN determinant also ends here; a matrix without
    // an inverse gives a default rectangle.
    if (!(std::abs(det) > 1e-12) || !std::isfinite(det))
        return {};
    const PageTransform inv{m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det,
                            (m.b * m.e - m.a * m.f) / det};
    VisibleRect v{1e300, 1e300, -1e300, -1e300};
    for (auto p : {fonts::PathPoint{0, y0}, {double(w), y0}, {0, y1}, {double(w), y1}}) {
        const auto q = inv.apply(p);
        v.x0 = std::min(v.x0, q.x), v.y0 = std::min(v.y0, q.y);
        v.x1 = std::max(v.x1, q.x), v.y1 = std::max(v.y1, q.y);
    }
    // The margin is in page points, so at a scale of 2 it comes to 80 pixels on each side.
    v.x0 -= 40, v.y0 -= 40, v.x1 += 40, v.y1 += 40;
    return v;
}

void draw_page_picture(cairo_t* cr, const doc::Document& doc, const layout::LayoutPage& page, const PageTransform& m)
{
    const auto& pic = doc.settings->pagePicture;
    if (!pic)
        return;
    const base::Bytes* bytes = doc.media->get(pic->media);
    if (!bytes || !*bytes)
        return;
    auto size = picture_pixel_size(**bytes);
    // The limit is tested on the size read from the picture's bytes, before its pixmap is asked
    // for. The product is taken in 64 bits so that large sides cannot wrap around and pass.
    if (!size || size->width == 0 || size->height == 0 ||
        std::uint64_t(size->width) * size->height > kMaxPagePicturePixels)
        return;
    ImagePixmapRef pix = cached_picture_pixmap(*doc.media, pic->media);
    if (!pix)
        return;
    const double pw = page.width, ph = std::min<double>(page.height, 1'000'000);
    if (!(pw > 0 && ph > 0 && std::isfinite(pw) && std::isfinite(ph)))
        return;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pix->width), int(pix->height));
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return;
    }
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may work from stale contents.
    cairo_surface_flush(img);
    const int stride = cairo_image_surface_get_stride(img);
    unsigned char* dst = cairo_image_surface_get_data(img);
    // Packs R, G, B, A bytes into cairo's words, the reverse of cairo_to_rgba. Nothing is
    // multiplied here, so the source colours must already be premultiplied.
    for (std::uint32_t y = 0; y < pix->height; ++y) {
        const std::uint8_t* s = pix->data.data() + std::size_t(y) * pix->width * 4;
        auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * std::size_t(stride));
        for (std::uint32_t x = 0; x < pix->width; ++x, s += 4)
            d[x] = std::uint32_t(s[3]) << 24 | std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2];
    }
    cairo_surface_mark_dirty(img);
    cairo_save(cr);
    set_cairo_matrix(cr, m);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(img);
    cairo_matrix_t pm;
    // A pattern matrix maps page points to picture pixels, not the other way, so the scales are
    // pixels per point. A picture 800 pixels wide stretched over a page 400 points wide gets 2.
    // When stretched, the edge pixels are extended so that filtering at the border does not mix in
    // transparency.
    if (is_tile_fill(pic->fill_type)) {
        // One picture pixel covers 0.75 points: 96 pixels to the inch.
        cairo_matrix_init_scale(&pm, 1 / 0.75, 1 / 0.75);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    } else {
        cairo_matrix_init_scale(&pm, pix->width / pw, pix->height / ph);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    }
    cairo_pattern_set_matrix(pattern, &pm);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, 0, 0, pw, ph);
    cairo_fill(cr);
    // The context still holds its own reference to the pattern, and the pattern one to the
    // surface, so these calls give up only the references taken here.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(img);
    cairo_restore(cr);
}

void draw_watermark(cairo_t* cr, const doc::Document& doc, const layout::LayoutPage& page, const PageTransform& m,
                    const RenderOptions& options)
{
    const auto& wm = doc.settings->watermark;
    if (!wm || wm->text.empty())
        return;
    const fonts::FontFace& face = *fonts::resolve_family(wm->font, false, false).face;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, wm->text.data(), int(wm->text.size()), 0, int(wm->text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(fonts::face_hb_font(face), buf, nullptr, 0);
    unsigned n = 0;
    // Both arrays belong to the buffer, which therefore must not be destroyed until the glyph loop
    // is over.
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    const double upem = std::max(face.units_per_em, 1.0);
    double advance = 0;
    for (unsigned i = 0; i < n; ++i)
        advance += pos[i].x_advance;
    // The text's width at a font size of 1, so dividing a wanted width by it gives the size. Text
    // with no advance is skipped, which also keeps the divisions below from dividing by zero.
    const double w = advance / upem;
    if (w > 0 && std::isfinite(w)) {
        // The text is centred on the page without its markup area. On a page taller than 2000
        // points it is centred in the first 2000.
        const double A = std::max(page.width - std::max(page.markup_width, 0.0F), 1.0F);
        const double H = std::min<double>(page.height, 2000);
        double s, theta;
        if (wm->diagonal) {
            // The text fills half the diagonal, or half the width when level, up to size 200. With
            // w = 5 on a 600 by 800 page that is 1000 · 0.5 / 5 = 100 on the slant, rising at
            // about 53 degrees, and 600 · 0.5 / 5 = 60 when level.
            s = std::min(std::sqrt(A * A + H * H) * 0.5 / w, 200.0);
            theta = -std::atan(H / A);
        } else {
            s = std::min(A * 0.5 / w, 200.0);
            theta = 0;
        }
        const doc::Rgb c = dark_mode_colour(options, wm->color);
        cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, wm->semitransparent ? 89 / 255.0 : 204 / 255.0);
        // The baseline starts half the text's length before the centre and 0.35 of the size below
        // it, both turned by theta, so that the letters sit about the middle. For the level case
        // above, t is 300 and the start is (150, 421).
        const double t = w * s, cs = std::cos(theta), sn = std::sin(theta);
        const double ox = A / 2 + (-t / 2) * cs - 0.35 * s * sn;
        const double oy = H / 2 + (-t / 2) * sn + 0.35 * s * cs;
        const PageTransform base = m.after(PageTransform{cs, sn, -sn, cs, ox, oy});
        double pen = 0;
        for (unsigned i = 0; i < n; ++i) {
            auto outline = fonts::glyph_outline(face, info[i].codepoint);
            if (outline && !outline->empty()) {
                set_cairo_matrix(cr, base.after(PageTransform::translate(pen, 0)).after(PageTransform::scale(s / upem, s / upem)));
                DrawPath p;
                p.elements = outline->elements;
                set_cairo_path(cr, p, PageTransform{});
                cairo_fill(cr);
            }
            // Glyphs without an outline, such as spaces, still move the pen.
            pen += pos[i].x_advance * s / upem;
        }
    }
    hb_buffer_destroy(buf);
}

// What all bands of one picture share. It holds references and views, not copies, so it is valid
// only while run_job and its caller's arguments live.
struct Job {
    const doc::Document& doc;
    const layout::LayoutPage* page;  // null for a bare item list
    std::span<const DrawItem> items;
    std::uint32_t width;
    std::uint32_t height;
    const PageTransform& transform;
    const RenderOptions& options;
    unsigned char* buffer;
    int stride;
    // The fonts the document carries: the bands are drawn on the shared workers, outside the scope
    // the caller's layout had, and a metafile's text or the watermark may name one of them.
    std::shared_ptr<const fonts::DocumentFonts> fonts;
};

void draw_band(const Job& job, std::uint32_t y0, std::uint32_t y1)
{
    const fonts::DocumentFontScope own_fonts(job.fonts);
    unsigned char* rows = job.buffer + std::size_t(y0) * std::size_t(job.stride);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(rows, CAIRO_FORMAT_ARGB32, int(job.width), int(y1 - y0), job.stride);
    cairo_t* cr = cairo_create(surface);
    // Each band draws the whole page shifted up, clipped to its own rows by its surface.
    const PageTransform m = PageTransform::translate(0, -double(y0)).after(job.transform);
    // Without a page nothing is painted first, and the pixmap's zero bytes stay as the transparent
    // background.
    if (job.page) {
        doc::Rgb colour = job.doc.settings->pageColor.value_or(job.options.page_colour);
        colour = dark_mode_colour(job.options, colour);
        cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
        cairo_paint(cr);
        draw_page_picture(cr, job.doc, *job.page, m);
    }
    // Takes the unshifted transform, because y0 and y1 are rows of the whole pixmap and not of the
    // band.
    const VisibleRect visible = visible_rect(job.transform, job.width, y0, y1);
    if (job.page)
        draw_watermark(cr, job.doc, *job.page, m, job.options);
    paint_display_items(cr, job.doc, job.items, m, visible, job.options);
    cairo_destroy(cr);
    // Cairo has to be done with the rows before their bytes are reordered in place, since it would
    // read the new order as wrong colours.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    cairo_to_rgba(rows, job.width, y1 - y0, job.stride);
}

Pixmap run_job(const doc::Document& doc, const layout::LayoutPage* page, std::span<const DrawItem> items,
               std::uint32_t width, std::uint32_t height, const PageTransform& transform, const RenderOptions& options)
{
    // The clamp comes before any size is worked out: a row is then at most 64000 bytes, so the
    // stride and the casts to int fit.
    width = clamp_pixmap_side(width);
    height = clamp_pixmap_side(height);
    // The pixmap's own bytes are the library's buffer: its rows of 32-bit pixels are exactly
    // width · 4 bytes apart.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(width));
    CALVERA_ASSERT(stride == int(width) * 4);
    Pixmap out;
    out.width = width;
    out.height = height;
    out.data.resize(std::size_t(stride) * height);
    Job job{doc, page, items, width, height, transform, options, out.data.data(), stride,
            fonts::document_fonts_in(*doc.passthrough)};

    const unsigned threads = options.threads ? options.threads : default_render_threads();
    // A height of 1000 with 8 threads allows 1000 / 64 = 15 bands, so 8 are used. A height of 100
    // allows one, and below 64 rows the quotient is 0 and is raised to 1.
    const std::uint32_t bands = std::clamp<std::uint32_t>(std::min<std::uint32_t>(threads, height / kMinBandRows), 1, 64);
    // Rounded up so that the bands reach the last row; the last band takes what is left. 1001 rows
    // in 8 bands make seven of 126 and one of 119.
    const std::uint32_t rows = (height + bands - 1) / bands;
    if (bands == 1) {
        draw_band(job, 0, height);
    } else {
        // The bands go to the shared workers; a band no worker has started by the time this one
        // waits is drawn here.
        base::TaskGroup group;
        // Starts at 1 because the calling thread draws band 0 itself.
        for (std::uint32_t b = 1; b < bands; ++b) {
            const std::uint32_t y0 = b * rows, y1 = std::min(height, y0 + rows);
            if (y0 < y1)
                group.run([&job, y0, y1] { draw_band(job, y0, y1); });
        }
        draw_band(job, 0, std::min(rows, height));
        // The tasks refer to the local job and write into out, so neither may go away before they
        // have finished.
        group.wait();
    }
    return out;
}

}

Pixmap render_page(const doc::Document& doc, const layout::LayoutPage& page, std::uint32_t width, std::uint32_t height,
                   const PageTransform& transform, const RenderOptions& options)
{
    // Text boxes and shapes with text are shaped here, outside the layout's scope.
    const fonts::DocumentFontScope own_fonts(fonts::document_fonts_in(*doc.passthrough));
    // run_job only views this list, and it waits for its bands before it returns, so a local is
    // enough.
    const layout::paint::DrawList items = layout::paint::page_overlay_items(doc, page, options.draw);
    return run_job(doc, &page, items, width, height, transform, options);
}

Pixmap render_page_items(const doc::Document& doc, const layout::LayoutPage& page, std::span<const DrawItem> items,
                         std::uint32_t width, std::uint32_t height, const PageTransform& transform,
                         const RenderOptions& options)
{
    return run_job(doc, &page, items, width, height, transform, options);
}

Pixmap render_items_to_pixmap(const doc::Document& doc, std::span<const DrawItem> items, std::uint32_t width,
                              std::uint32_t height, const PageTransform& transform, const RenderOptions& options)
{
    return run_job(doc, nullptr, items, width, height, transform, options);
}

}
