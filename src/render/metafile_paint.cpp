// WMF and EMF pictures drawn as what they are, paths and bitmaps, so the PDF writer, which draws
// through this painter, keeps them as vectors.

#include "render/metafile_paint.h"

#include "metafile/metafile.h"
#include "render/cairo_draw.h"
#include "render/picture.h"
#include "render/thin_strokes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace calvera::render {

namespace {

// Played drawings by the identity of their bytes. A page is drawn many times (scrolling, zoom,
// the PDF's pages), and playing a large metafile costs more than drawing it.
// Each drawing may hold up to the playback budget, so the cache is bounded by bytes as well.
constexpr std::size_t kCachedDrawings = 32;
// Strokes up to this many device pixels wide are drawn with plain joins and ends.
constexpr double kThinStrokePixels = kThinStrokeMaxPixels;
constexpr std::uint64_t kCachedBytes = 268'435'456;

struct CachedDrawing {
    std::weak_ptr<const std::vector<std::uint8_t>> bytes;
    std::shared_ptr<const metafile::MetafileDrawing> drawing;  // null: the bytes do not play
    std::uint64_t cost = 0;
};

std::mutex g_cache_mutex;
std::vector<CachedDrawing> g_cache;  // most recent last

std::uint64_t drawing_cost(const metafile::MetafileDrawing* d)
{
    std::uint64_t cost = 64;
    if (!d)
        return cost;
    for (const auto& item : d->items) {
        if (const auto* path = std::get_if<metafile::ItemPath>(&item.value))
            cost += 64 + path->segments.size() * sizeof(doc::PathSeg);
        else
            cost += 64 + std::get<metafile::ItemImage>(item.value).pixels.size();
    }
    return cost;
}

void set_colour(cairo_t* cr, const metafile::Colour& c)
{
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
}

cairo_surface_t* image_surface(const metafile::ItemImage& im)
{
    if (im.width < 1 || im.height < 1 || im.width > 32767 || im.height > 32767 ||
        im.pixels.size() != std::size_t(im.width) * im.height * 4)
        return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(im.width), int(im.height));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (std::uint32_t y = 0; y < im.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        const std::uint8_t* p = im.pixels.data() + std::size_t(y) * im.width * 4;
        for (std::uint32_t x = 0; x < im.width; ++x, p += 4) {
            const std::uint32_t a = p[3];
            auto pre = [a](std::uint32_t c) { return premultiplied(c, a); };
            row[x] = a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

void draw_path_op(cairo_t* cr, const metafile::PictureOp::Path& op)
{
    set_cairo_path(cr, op.path, PathMatrix{});
    if (op.fill) {
        cairo_set_fill_rule(cr, op.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        set_colour(cr, *op.fill);
        if (op.stroke)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (op.stroke) {
        // A width of 0 is the thinnest line the device draws: one pixel on screen, a hairline in a PDF.
        double hx = 1, hy = 0;
        cairo_device_to_user_distance(cr, &hx, &hy);
        const bool pdf = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF;
        const double hairline = std::hypot(hx, hy) * (pdf ? 0.25 : 1.0);
        const double width = std::max(op.stroke->width, hairline);
        cairo_set_line_width(cr, width);
        // The system's pens join and end round. Up to two device pixels wide the round shapes differ
        // from plain ones by less than a pixel's coverage, and building them is most of a chart's
        // drawing time, so thin lines take miter joins (cut off like a bevel where they turn
        // sharply) and square-cut ends.
        if (width / hairline * (pdf ? 0.25 : 1.0) <= kThinStrokePixels) {
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, 2);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        } else {
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        }
        // On the rasteriser's own pixels a thin line is drawn straight in: the stroker's polygon
        // costs most of a chart's drawing time.
        if (!pdf && stroke_thin_path(cr, width, op.stroke->color))
            return;
        set_colour(cr, op.stroke->color);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
}

}

std::shared_ptr<const metafile::MetafileDrawing> cached_metafile_drawing(const base::Bytes& bytes)
{
    if (!bytes)
        return nullptr;
    {
        std::lock_guard lock(g_cache_mutex);
        for (auto it = g_cache.begin(); it != g_cache.end(); ++it) {
            if (it->bytes.lock() == bytes) {
                CachedDrawing hit = *it;
                g_cache.erase(it);
                g_cache.push_back(hit);
                return hit.drawing;
            }
        }
    }
    // Played outside the lock: another thread may play the same bytes meanwhile, which costs time
    // only.
    std::shared_ptr<const metafile::MetafileDrawing> drawing;
    if (auto played = metafile::play_metafile(*bytes))
        drawing = std::make_shared<const metafile::MetafileDrawing>(std::move(*played));
    const std::uint64_t cost = drawing_cost(drawing.get());
    if (cost > kCachedBytes)
        return drawing;  // drawn, not kept
    std::lock_guard lock(g_cache_mutex);
    std::erase_if(g_cache, [](const CachedDrawing& c) { return c.bytes.expired(); });
    std::uint64_t total = cost;
    for (const auto& c : g_cache)
        total += c.cost;
    while (!g_cache.empty() && (g_cache.size() >= kCachedDrawings || total > kCachedBytes)) {
        total -= g_cache.front().cost;
        g_cache.erase(g_cache.begin());
    }
    g_cache.push_back({bytes, drawing, cost});
    return drawing;
}

void paint_metafile_ops(cairo_t* cr, const metafile::MetafileDrawing& drawing,
                        std::span<const metafile::PictureOp> ops)
{
    // Ops of one clip follow one another: the clip is set when it changes, inside a save of its own.
    const metafile::PictureOp::Clip* current = nullptr;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    for (const auto& op : ops) {
        // A band of a page drawn in pieces, or a tile, sees only some of the ops.
        if (op.bounds[2] < x0 || op.bounds[0] > x1 || op.bounds[3] < y0 || op.bounds[1] > y1)
            continue;
        if (op.clip.get() != current) {
            if (current)
                cairo_restore(cr);
            current = op.clip.get();
            if (current) {
                cairo_save(cr);
                for (const auto& shape : current->shapes) {
                    set_cairo_path(cr, shape.path, PathMatrix{});
                    if (shape.exclude)
                        // What lies outside the shape, within what may be drawn at all.
                        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
                    cairo_set_fill_rule(cr, shape.even_odd || shape.exclude ? CAIRO_FILL_RULE_EVEN_ODD
                                                                            : CAIRO_FILL_RULE_WINDING);
                    cairo_clip(cr);
                }
            }
        }
        if (const auto* path = std::get_if<metafile::PictureOp::Path>(&op.value)) {
            draw_path_op(cr, *path);
            continue;
        }
        const auto& placed = std::get<metafile::PictureOp::Image>(op.value);
        const auto& image = std::get<metafile::ItemImage>(drawing.items[placed.item].value);
        cairo_surface_t* s = image_surface(image);
        if (!s)
            continue;
        cairo_save(cr);
        cairo_rectangle(cr, placed.x0, placed.y0, placed.x1 - placed.x0, placed.y1 - placed.y0);
        cairo_clip(cr);
        cairo_translate(cr, placed.x0, placed.y0);
        cairo_scale(cr, (placed.x1 - placed.x0) / image.width, (placed.y1 - placed.y0) / image.height);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }
    if (current)
        cairo_restore(cr);
}

bool paint_metafile_picture(cairo_t* cr, const base::Bytes& bytes, const layout::Rect& f,
                            const std::array<float, 4>& crop, const PathMatrix& m)
{
    const auto drawing = cached_metafile_drawing(bytes);
    if (!drawing)
        return false;
    const auto ops = metafile::crop_picture(*drawing, f.x, f.y, f.x + f.w, f.y + f.h, crop);
    set_cairo_matrix(cr, m);
    cairo_save(cr);
    // Cropping moves what is cut off outside the frame; the frame is the picture's edge.
    cairo_rectangle(cr, f.x, f.y, f.w, f.h);
    cairo_clip(cr);
    paint_metafile_ops(cr, *drawing, ops);
    cairo_restore(cr);
    return true;
}

}
