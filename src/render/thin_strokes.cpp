#include "render/thin_strokes.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace calvera::render {

namespace {

// What the pixels of one stroke are drawn into: rows of premultiplied native-endian ARGB words,
// and the pixels the clip lets through, [x0, x1) x [y0, y1).
struct Target {
    unsigned char* data = nullptr;
    int stride = 0;
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // The colour premultiplied by its alpha, 0..255 each.
    std::uint32_t a = 0;
    std::uint32_t r = 0;
    std::uint32_t g = 0;
    std::uint32_t b = 0;
};

// x / 255 rounded, for x up to 255 · 255 · 2.
inline std::uint32_t div255(std::uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Over with a coverage of 0..255; the pixel lies within the target.
inline void blend(const Target& t, int x, int y, std::uint32_t coverage)
{
    auto* pixel = reinterpret_cast<std::uint32_t*>(t.data + std::ptrdiff_t(y) * t.stride) + x;
    if (coverage == 255 && t.a == 255) {
        *pixel = 0xFF000000U | t.r << 16 | t.g << 8 | t.b;
        return;
    }
    const std::uint32_t d = *pixel;
    const std::uint32_t keep = 255 - div255(t.a * coverage);
    const auto channel = [&](int shift, std::uint32_t s) {
        return std::min<std::uint32_t>(div255(s * coverage + ((d >> shift) & 0xFF) * keep), 255) << shift;
    };
    *pixel = channel(24, t.a) | channel(16, t.r) | channel(8, t.g) | channel(0, t.b);
}

// The length of [a0, a1] within [b0, b1].
inline double overlap(double a0, double a1, double b0, double b1)
{
    return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// A segment with butt ends as a box-filtered band: each pixel is covered for the share of it the
// band's cross-section covers across the line (measured in the pixel's column or row), times the
// share of it within the two ends (measured along the line). For lines up to two pixels wide this
// is the area coverage within a few per cent of what the library's rasteriser computes.
void draw_segment(const Target& t, double x0, double y0, double x1, double y1, double width)
{
    const double dx = x1 - x0, dy = y1 - y0;
    if (!(std::abs(dx) > 1e-9 || std::abs(dy) > 1e-9))
        return;
    const bool steep = std::abs(dy) > std::abs(dx);
    // Walk along u (the major axis); v is across.
    double u0 = steep ? y0 : x0, v0 = steep ? x0 : y0, u1 = steep ? y1 : x1, v1 = steep ? x1 : y1;
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    const double slope = (v1 - v0) / (u1 - u0);
    const double norm = std::sqrt(1 + slope * slope);
    const double half = width * 0.5 * norm;
    const double length = (u1 - u0) * norm;
    const int u_min = steep ? t.y0 : t.x0, u_max = steep ? t.y1 : t.x1;
    const int v_min = steep ? t.x0 : t.y0, v_max = steep ? t.x1 : t.y1;
    // The ends are cut square to the line, so a slanted one reaches past u0 and u1.
    const double reach = 0.5 * width * std::abs(slope) / norm;
    double from = u0 - reach, to = u1 + reach;
    // Only where the band can reach the target's rows (or columns) across: a band of a page sees
    // a strip of a long line.
    if (std::abs(slope) > 1e-12) {
        const double ua = u0 + (v_min - half - 1 - v0) / slope, ub = u0 + (v_max + half + 1 - v0) / slope;
        from = std::max(from, std::min(ua, ub));
        to = std::min(to, std::max(ua, ub));
    } else if (v0 + half < v_min || v0 - half > v_max) {
        return;
    }
    const int first = std::max(int(std::floor(std::max(from, -1e9))), u_min);
    const int last = std::min(int(std::ceil(std::min(to, 1e9))), u_max - 1);
    const double along_u = 1 / norm, along_v = slope / norm;
    for (int u = first; u <= last; ++u) {
        const double c = v0 + (u + 0.5 - u0) * slope;
        const int v_first = std::max(int(std::floor(c - half)), v_min);
        const int v_last = std::min(int(std::floor(c + half)), v_max - 1);
        // Where the pixel's centre lies along the line, from its start.
        double at = (u + 0.5 - u0) * along_u + (v_first + 0.5 - v0) * along_v;
        for (int v = v_first; v <= v_last; ++v, at += along_v) {
            const double across = overlap(c - half, c + half, v, v + 1.0);
            const double along = at >= 0.5 && at <= length - 0.5
                                     ? 1.0
                                     : std::clamp(at + 0.5, 0.0, 1.0) * std::clamp(length - at + 0.5, 0.0, 1.0);
            const auto coverage = std::uint32_t(std::min(along * across, 1.0) * 255 + 0.5);
            if (coverage == 0)
                continue;
            if (steep)
                blend(t, v, u, coverage);
            else
                blend(t, u, v, coverage);
        }
    }
}

}

bool stroke_thin_path(cairo_t* cr, double width, const metafile::Colour& colour)
{
    cairo_surface_t* surface = cairo_get_group_target(cr);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER)
        return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || std::abs(std::abs(m.xx) - std::abs(m.yy)) > 1e-6 * std::abs(m.xx))
        return false;
    const double device_width = width * std::abs(m.xx);
    if (!(device_width > 0 && device_width <= kThinStrokeMaxPixels))
        return false;

    Target t;
    double offset_x = 0, offset_y = 0;
    cairo_surface_get_device_offset(surface, &offset_x, &offset_y);
    const auto to_pixels = [&](double& x, double& y) {
        x = m.xx * x + m.x0 + offset_x;
        y = m.yy * y + m.y0 + offset_y;
    };
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    const bool one_rectangle = clip->status == CAIRO_STATUS_SUCCESS && clip->num_rectangles <= 1;
    if (one_rectangle && clip->num_rectangles == 1) {
        const cairo_rectangle_t& r = clip->rectangles[0];
        double ax = r.x, ay = r.y, bx = r.x + r.width, by = r.y + r.height;
        to_pixels(ax, ay);
        to_pixels(bx, by);
        // A pixel is drawn when its centre lies within the clip.
        t.x0 = int(std::ceil(std::min(ax, bx) - 0.5));
        t.x1 = int(std::ceil(std::max(ax, bx) - 0.5));
        t.y0 = int(std::ceil(std::min(ay, by) - 0.5));
        t.y1 = int(std::ceil(std::max(ay, by) - 0.5));
    }
    cairo_rectangle_list_destroy(clip);
    if (!one_rectangle)
        return false;
    t.x0 = std::max(t.x0, 0);
    t.y0 = std::max(t.y0, 0);
    t.x1 = std::min(t.x1, cairo_image_surface_get_width(surface));
    t.y1 = std::min(t.y1, cairo_image_surface_get_height(surface));

    cairo_path_t* path = cairo_copy_path_flat(cr);
    cairo_new_path(cr);
    if (path->status != CAIRO_STATUS_SUCCESS || t.x0 >= t.x1 || t.y0 >= t.y1) {
        cairo_path_destroy(path);
        return true;
    }
    cairo_surface_flush(surface);
    t.data = cairo_image_surface_get_data(surface);
    t.stride = cairo_image_surface_get_stride(surface);
    t.a = colour.a;
    t.r = div255(std::uint32_t(colour.r) * colour.a);
    t.g = div255(std::uint32_t(colour.g) * colour.a);
    t.b = div255(std::uint32_t(colour.b) * colour.a);
    double start_x = 0, start_y = 0, at_x = 0, at_y = 0;
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* d = &path->data[i];
        switch (d->header.type) {
        case CAIRO_PATH_MOVE_TO:
            at_x = start_x = d[1].point.x;
            at_y = start_y = d[1].point.y;
            to_pixels(at_x, at_y);
            to_pixels(start_x, start_y);
            break;
        case CAIRO_PATH_LINE_TO: {
            double x = d[1].point.x, y = d[1].point.y;
            to_pixels(x, y);
            draw_segment(t, at_x, at_y, x, y, device_width);
            at_x = x, at_y = y;
            break;
        }
        case CAIRO_PATH_CLOSE_PATH:
            draw_segment(t, at_x, at_y, start_x, start_y, device_width);
            at_x = start_x, at_y = start_y;
            break;
        case CAIRO_PATH_CURVE_TO: break;  // a flat path has none
        }
    }
    cairo_path_destroy(path);
    cairo_surface_mark_dirty(surface);
    return true;
}

}
