/*
 * Answers questions about one face's characters, glyphs, outlines and colours, mostly through the
 * HarfBuzz objects in the face's internals; only the full character map is read with FreeType.
 * Outlines flow from HarfBuzz's draw callbacks into a path with y flipped, then into a cache in
 * the database, from which the bounding boxes are measured. Two results are kept: a coverage
 * bitmap inside each face, built once, and the outlines, guarded by the database's outline lock.
 * Faces without internals get default answers instead of errors.
 */
#include "fonts/glyphs.h"

#include "fonts/font_db.h"
#include "fonts/internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::fonts {

namespace {

// Compared before an insert, so the cache can hold 50,000 outlines; the next new one empties it
// first.
constexpr std::size_t kMaxCachedOutlines = 49'999;

// True also guarantees that `internals` and its font are not null, which callers rely on when they
// dereference them next.
bool has_cmap(const FontFace& face)
{
    return face.internals && face.internals->font && face.internals->cmap_length >= 4;
}

// The caller must have checked that `internals` is not null. call_once makes concurrent first
// callers wait for the finished bitmap, which is then read without a lock because it never
// changes. Without a usable character map it stays all zero.
const std::array<std::uint64_t, detail::kCoverageWords>& coverage_of(const FontFace& face)
{
    auto& in = *face.internals;
    std::call_once(in.coverage_once, [&] {
        auto bits = std::make_unique<std::array<std::uint64_t, detail::kCoverageWords>>();
        bits->fill(0);
        if (has_cmap(face)) {
            hb_set_t* set = hb_set_create();
            hb_face_collect_unicodes(in.face, set);
            // Starting from the invalid value makes hb_set_next return the first member. Members
            // come in ascending order, so the loop can stop at the first one above 0xFFFF.
            hb_codepoint_t c = HB_SET_VALUE_INVALID;
            while (hb_set_next(set, &c) && c <= 0xFFFF) {
                hb_codepoint_t g = 0;
                // A character may be listed in the map yet lead to glyph 0, the missing glyph, and
                // that does not count as covered.
                if (hb_font_get_nominal_glyph(in.font, c, &g) && g != 0)
                    (*bits)[c / 64] |= std::uint64_t(1) << (c % 64);
            }
            hb_set_destroy(set);
        }
        in.coverage = std::move(bits);
    });
    return *in.coverage;
}

struct PathSink {
    GlyphPath path;
};

// Takes at most three points, the room in PathElement::points.
void push(PathSink* sink, PathVerb verb, std::initializer_list<PathPoint> pts)
{
    PathElement e;
    e.verb = verb;
    e.count = static_cast<std::uint8_t>(pts.size());
    std::size_t i = 0;
    for (auto p : pts)
        e.points[i++] = p;
    sink->path.elements.push_back(e);
}

// HarfBuzz reports y pointing up and GlyphPath has it pointing down, so this and the other
// callbacks negate y: (100, 700) is stored as (100, -700).
void move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*)
{
    push(static_cast<PathSink*>(data), PathVerb::MoveTo, {{x, -double(y)}});
}
void line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*)
{
    push(static_cast<PathSink*>(data), PathVerb::LineTo, {{x, -double(y)}});
}
void quad_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*)
{
    push(static_cast<PathSink*>(data), PathVerb::QuadTo, {{cx, -double(cy)}, {x, -double(y)}});
}
// Control points come first and the end point last; glyph_ink_bounds depends on that order.
void cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*)
{
    push(static_cast<PathSink*>(data), PathVerb::CubicTo, {{c1x, -double(c1y)}, {c2x, -double(c2y)}, {x, -double(y)}});
}
void close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*)
{
    push(static_cast<PathSink*>(data), PathVerb::Close, {});
}

// Built on first use, which the language makes thread-safe for a local static, then made immutable
// and shared by every outline call for the rest of the process.
hb_draw_funcs_t* draw_funcs()
{
    static hb_draw_funcs_t* funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, quad_to, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

// Extremes of one coordinate of a quadratic or cubic segment, so the box is the curve's own and not
// its control points'.
void extend_quad(double p0, double p1, double p2, double& lo, double& hi)
{
    // The curve turns where its derivative is zero, at t = (p0 - p1) / (p0 - 2 p1 + p2). For 0,
    // 100, 0 that is -100 / -200 = 0.5, where the value is 50, half the control point's. A zero
    // denominator means steady motion with no turn, so the end points suffice.
    double denom = p0 - 2 * p1 + p2;
    if (denom != 0) {
        double t = (p0 - p1) / denom;
        // Only turns strictly inside the segment count; the caller adds the end points itself.
        if (t > 0 && t < 1) {
            double v = (1 - t) * (1 - t) * p0 + 2 * (1 - t) * t * p1 + t * t * p2;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
}

void extend_cubic(double p0, double p1, double p2, double p3, double& lo, double& hi)
{
    // a, b and c are the coefficients of a third of the derivative, a t² + b t + c, whose roots
    // are the turning points.
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    auto at = [&](double t) {
        double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    };
    auto take = [&](double t) {
        if (t > 0 && t < 1) {
            double v = at(t);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    // With a close to 0 the quadratic formula would divide by almost nothing, so the linear
    // equation is solved instead. For 0, 100, 100, 0: a = 0, b = -200, c = 100, giving t = 0.5 and
    // the extreme 75.
    if (std::fabs(a) < 1e-12) {
        if (b != 0)
            take(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // No real root means the coordinate runs one way along the whole segment, so its end points
    // are the extremes.
    if (disc < 0)
        return;
    double s = std::sqrt(disc);
    take((-b + s) / (2 * a));
    take((-b - s) / (2 * a));
}

}

bool face_covers_char(const FontFace& face, char32_t c)
{
    if (!face.internals)
        return false;
    // The bitmap holds only the first 65,536 code points; higher ones ask HarfBuzz on every call,
    // and values beyond Unicode's last code point are never covered.
    if (c > 0xFFFF) {
        if (!has_cmap(face) || c > 0x10FFFF)
            return false;
        hb_codepoint_t g = 0;
        return hb_font_get_nominal_glyph(face.internals->font, c, &g) && g != 0;
    }
    const auto& bits = coverage_of(face);
    // 64 characters share a word: 0x41 is 65, so word 1, bit 1.
    return (bits[c / 64] >> (c % 64)) & 1;
}

std::uint32_t glyph_for_char(const FontFace& face, char32_t c)
{
    if (!has_cmap(face))
        return 0;
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(face.internals->font, c, &g))
        return 0;
    return g;
}

double glyph_advance(const FontFace& face, std::uint32_t glyph)
{
    // The null checks must come before the glyph count, which needs a HarfBuzz face. A glyph
    // number out of range also gets half an em, 500 for 1000 units.
    if (!face.internals || !face.internals->font || glyph >= hb_face_get_glyph_count(face.internals->face))
        return face.units_per_em / 2;
    return hb_font_get_glyph_h_advance(face.internals->font, glyph);
}

GlyphPath build_glyph_outline(const FontFace& face, std::uint32_t glyph)
{
    PathSink sink;
    if (!face.internals || !face.internals->font || glyph >= hb_face_get_glyph_count(face.internals->face))
        return std::move(sink.path);
    hb_font_get_glyph_shape(face.internals->font, glyph, draw_funcs(), &sink);
    // A member of a local is not moved implicitly on return; without std::move the elements would
    // be copied.
    return std::move(sink.path);
}

GlyphPathRef glyph_outline(FontDb& db, const FontFace& face, std::uint32_t glyph)
{
    auto& s = db.state();
    // Face id in the high half, glyph in the low half: id 2, glyph 5 gives 0x0000000200000005. As
    // ids are never reused, an entry left by a destroyed face cannot be found by a later one.
    std::uint64_t key = (std::uint64_t(face.id) << 32) | glyph;
    {
        std::lock_guard lock(s.outline_lock);
        auto it = s.outlines.find(key);
        if (it != s.outlines.end())
            return it->second;
    }
    // Built with the lock released, so a slow outline does not hold up other threads. Two threads
    // may build the same one; the later replaces the earlier in the cache, and both results stay
    // valid.
    auto path = std::make_shared<const GlyphPath>(build_glyph_outline(face, glyph));
    std::lock_guard lock(s.outline_lock);
    // Dropping the entries is harmless to callers, whose shared references keep their outlines
    // alive.
    if (s.outlines.size() > kMaxCachedOutlines)
        s.outlines.clear();
    s.outlines[key] = path;
    return path;
}

GlyphPathRef glyph_outline(const FontFace& face, std::uint32_t glyph)
{
    return glyph_outline(font_db(), face, glyph);
}

bool face_has_gsub(const FontFace& face)
{
    return face.internals && face.internals->has_gsub;
}

// Opens and closes its own FreeType library and walks the whole map on each call, so callers that
// ask often should keep the result.
std::vector<std::pair<char32_t, std::uint32_t>> face_char_map(const FontFace& face)
{
    std::vector<std::pair<char32_t, std::uint32_t>> out;
    if (!has_cmap(face))
        return out;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return out;
    auto bytes = face.data.bytes();
    FT_Face ft = nullptr;
    // FreeType reads the memory in place without copying it; the face's data outlives `ft`, which
    // is closed before returning.
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), FT_Long(face.index), &ft) == 0) {
        FT_UInt g = 0;
        FT_ULong c = FT_Get_First_Char(ft, &g);
        // FreeType marks the end of the map with glyph 0, not with a special character code.
        while (g != 0) {
            bool scalar = c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
            if (scalar)
                out.emplace_back(char32_t(c), std::uint32_t(g));
            c = FT_Get_Next_Char(ft, c, &g);
        }
        FT_Done_Face(ft);
    }
    FT_Done_FreeType(library);
    // The sort must be stable: std::unique keeps the first of equal code points, which is then the
    // first FreeType reported.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              out.end());
    return out;
}

bool face_has_colour_glyphs(const FontFace& face)
{
    if (!face.internals || !face.internals->face)
        return false;
    for (auto tag : {HB_TAG('C', 'O', 'L', 'R'), HB_TAG('s', 'b', 'i', 'x'), HB_TAG('C', 'B', 'D', 'T')}) {
        // For an absent table HarfBuzz returns an empty blob, so the length is the test. The
        // reference is released before either way out of the loop.
        hb_blob_t* blob = hb_face_reference_table(face.internals->face, tag);
        bool present = hb_blob_get_length(blob) > 0;
        hb_blob_destroy(blob);
        if (present)
            return true;
    }
    return false;
}

bool face_has_colour_bitmaps(const FontFace& face)
{
    if (!face.internals || !face.internals->face)
        return false;
    return hb_ot_color_has_png(face.internals->face);
}

// Layers name their colours by palette entry, so a face with layers but no palette does not
// qualify.
bool face_has_colour_layers(const FontFace& face)
{
    return face.internals && face.internals->face && hb_ot_color_has_layers(face.internals->face) &&
           hb_ot_color_has_palettes(face.internals->face);
}

std::vector<ColourLayer> colour_layers(const FontFace& face, std::uint32_t glyph)
{
    std::vector<ColourLayer> out;
    if (!face_has_colour_layers(face))
        return out;
    hb_face_t* hb = face.internals->face;
    // `count` goes in as the room in `layers` and comes back as the number written. A glyph with
    // more layers keeps the first 256, the bottom ones.
    unsigned count = kMaxColourLayers;
    hb_ot_color_layer_t layers[kMaxColourLayers];
    hb_ot_color_glyph_get_layers(hb, glyph, 0, &count, layers);
    if (count == 0)
        return out;
    // With no output array the call only returns how many colours palette 0 has.
    const unsigned palette_size = hb_ot_color_palette_get_colors(hb, 0, 0, nullptr, nullptr);
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ColourLayer layer;
        layer.glyph = layers[i].glyph;
        if (layers[i].color_index == 0xFFFF || layers[i].color_index >= palette_size) {
            // Past the palette's end is a broken font; the text's colour keeps the layer visible.
            layer.text_colour = true;
        } else {
            // Fetches a single entry starting at the layer's index; `one` is in-out like `count`,
            // so it is set afresh for each layer.
            unsigned one = 1;
            hb_color_t colour = 0;
            hb_ot_color_palette_get_colors(hb, 0, layers[i].color_index, &one, &colour);
            layer.rgba = {static_cast<std::uint8_t>(hb_color_get_red(colour)),
                          static_cast<std::uint8_t>(hb_color_get_green(colour)),
                          static_cast<std::uint8_t>(hb_color_get_blue(colour)),
                          static_cast<std::uint8_t>(hb_color_get_alpha(colour))};
        }
        out.push_back(layer);
    }
    return out;
}

std::optional<GlyphBounds> glyph_bounds(const FontFace& face, std::uint32_t glyph)
{
    auto ink = glyph_ink_bounds(face, glyph);
    if (!ink)
        return std::nullopt;
    // Negating y reverses its order, so the two edges swap: an ink box from -700 to 200 becomes
    // y_min -200, y_max 700.
    return GlyphBounds{ink->x_min, -ink->y_max, ink->x_max, -ink->y_min};
}

// Measures the cached outline of the process-wide database, so asking for bounds also fills that
// cache.
std::optional<GlyphBounds> glyph_ink_bounds(const FontFace& face, std::uint32_t glyph)
{
    auto path = glyph_outline(face, glyph);
    if (path->empty())
        return std::nullopt;
    // The box starts inside out, so the first point included sets all four sides.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double x_lo = inf, y_lo = inf, x_hi = -inf, y_hi = -inf;
    // The pen position, which is where the next curve starts; each drawn element must update it or
    // the following curve's extremes would be wrong.
    PathPoint cur{0, 0};
    auto include = [&](PathPoint p) {
        x_lo = std::min(x_lo, p.x);
        x_hi = std::max(x_hi, p.x);
        y_lo = std::min(y_lo, p.y);
        y_hi = std::max(y_hi, p.y);
    };
    for (const auto& e : path->elements) {
        switch (e.verb) {
        case PathVerb::MoveTo:
        case PathVerb::LineTo:
            include(e.points[0]);
            cur = e.points[0];
            break;
        case PathVerb::QuadTo:
            // Only the end point is included directly, since the control point usually lies off
            // the curve; extend_quad adds any bulge between the ends.
            include(e.points[1]);
            extend_quad(cur.x, e.points[0].x, e.points[1].x, x_lo, x_hi);
            extend_quad(cur.y, e.points[0].y, e.points[1].y, y_lo, y_hi);
            cur = e.points[1];
            break;
        case PathVerb::CubicTo:
            include(e.points[2]);
            extend_cubic(cur.x, e.points[0].x, e.points[1].x, e.points[2].x, x_lo, x_hi);
            extend_cubic(cur.y, e.points[0].y, e.points[1].y, e.points[2].y, y_lo, y_hi);
            cur = e.points[2];
            break;
        case PathVerb::Close:
            break;
        }
    }
    // The path already has y down, so its box is the ink rectangle as it stands.
    float l = float(x_lo), t = float(y_lo), r = float(x_hi), b = float(y_hi);
    // Catches a path without any points, whose sides are still infinite, and coordinates too large
    // for a float.
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(r) || !std::isfinite(b))
        return std::nullopt;
    return GlyphBounds{l, t, r, b};
}

}
