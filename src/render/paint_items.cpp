/*
 * Draws a list of laid-out page items onto a cairo context and makes the picture surfaces this
 * needs. paint_display_items starts a Painter, whose items() picks the draw() overload for an
 * item's type; groups, turned blocks, transforms and clips call items() again with their children
 * and, where needed, a new matrix or view. Coordinates stay in the items' own space: the matrix
 * carries them to the target and the view rectangle serves to skip what lies outside. Raster
 * pictures for a PDF target come from PictureSurfaces, others from the pixmap cache.
 * PictureSurfaces keeps an entry per picture, gives a plain PNG a small marker JPEG that
 * marked_png later recognises, and lets trim release the least recently used surfaces.
 */
#include "render/cairo_draw.h"

#include "fonts/fallback.h"
#include "fonts/resolve.h"
#include "render/cairo_fonts.h"
#include "render/glyph_cache_gate.h"
#include "render/metafile_paint.h"
#include "render/picture.h"
#include "render/shape_path.h"
#include "base/utf8.h"
#include "layout/paint/text_effects.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>

namespace calvera::render {

namespace {

using namespace layout::paint;

// NaN and infinities fail, as does a magnitude of one million or more: 999,999 passes, 1,000,000
// does not.
bool usable(double v) { return std::isfinite(v) && std::abs(v) < 1'000'000; }

// Rounds an opacity down to a step of 1/255, so 0.5 becomes 127/255, about 0.498.
double alpha8(float a)
{
    // NaN has to be replaced before the clamp, which would pass it through; infinities of either
    // sign also count as opaque here.
    if (!std::isfinite(a))
        a = 1;
    return std::floor(std::clamp(a, 0.0F, 1.0F) * 255) / 255.0;
}

void set_colour(cairo_t* cr, doc::Rgb c, double a) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, a); }

// Sets every stroke parameter afresh, including no dash, so nothing carries over from an earlier
// stroke. A caller that wants a dash or another width must set it after this call, as draw(Line)
// does.
void set_stroke(cairo_t* cr, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_miter_limit(cr, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_dash(cr, nullptr, 0, 0);
}

// Strokes in user space under the current matrix, so widths scale with the page.
struct Painter {
    cairo_t* cr;
    const doc::Document& doc;
    const RenderOptions& options;
    // May be null, and so may the callbacks inside it; both are tested before use.
    const PaintHooks* hooks = nullptr;
    // The glyph run after the item being drawn, when the hook will be given it next.
    const Glyphs* next_run = nullptr;
    // Clip items around the items being drawn.
    int clip_depth = 0;

    // Draws the list in order, so later items cover earlier ones. The matrix maps the items'
    // coordinates to the target, and the view is given in the items' own coordinates.
    void items(std::span<const DrawItem> list, const PathMatrix& m, const VisibleRect& v)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Cleared for each item, so the last item of a list, or one followed by something
            // other than a drawable run, offers no next run. Inside a clip none is offered either.
            next_run = nullptr;
            if (i + 1 < list.size()) {
                const auto* next = std::get_if<Glyphs>(&list[i + 1].value);
                if (next && clip_depth == 0 && reaches_hook(*next))
                    next_run = next;
            }
            // With a hook that keeps its state between runs, glyph runs skip the save and restore
            // below, which would undo at once whatever the hook had set on the context.
            if (hooks && hooks->glyphs && hooks->glyphs_keep_state) {
                if (const auto* run = std::get_if<Glyphs>(&list[i].value)) {
                    draw(*run, m, v);
                    continue;
                }
            }
            // The draw functions change the matrix, colour, line settings and clip freely and rely
            // on this pair to undo it. The current path is not part of what cairo saves, so they
            // must use it up or clear it themselves.
            cairo_save(cr);
            std::visit([&](const auto& x) { draw(x, m, v); }, list[i].value);
            cairo_restore(cr);
        }
    }

    // Decides both whether a run is drawn and whether it may be announced as the next one, so that
    // an announced run is not dropped afterwards. A NaN opacity fails the comparison and the run
    // is skipped.
    static bool reaches_hook(const Glyphs& run) { return run.opacity > 0 && run.face && !run.glyphs.empty(); }

    // The 2D library draws a layered colour glyph in one colour; each layer is a glyph of the face
    // drawn here in the palette's colour, bottom first. Glyphs without layers take the text's
    // colour. False when the face does not load.
    bool draw_colour_layers(const Glyphs& run, const std::vector<cairo_glyph_t>& visible, const PathMatrix& m,
                            doc::Rgb colour, double a)
    {
        // The font is looked up before the context is touched, so after a false return the caller
        // can go on with the colour it has already set.
        const CairoFont* font = cairo_font_for(*run.face);
        if (!font)
            return false;
        set_cairo_matrix(cr, m);
        cairo_set_font_face(cr, font->face);
        cairo_set_font_size(cr, run.size);
        thread_local GlyphCacheGate gate;
        const GlyphCacheGateScope held(gate);
        for (const cairo_glyph_t& g : visible) {
            // An empty list means an ordinary glyph, which is drawn once in the text's colour.
            // Otherwise all layers are drawn at the same pen position, one over the other.
            const auto layers = fonts::colour_layers(*run.face, std::uint32_t(g.index));
            if (layers.empty()) {
                set_colour(cr, colour, a);
                gate.admit(cr, {&g, 1});
                cairo_show_glyphs(cr, &g, 1);
                continue;
            }
            for (const auto& layer : layers) {
                // The layer's own alpha multiplies the run's: a run at 0.5 with a layer alpha of
                // 128 paints at about 0.25.
                if (layer.text_colour)
                    set_colour(cr, colour, a);
                else
                    cairo_set_source_rgba(cr, layer.rgba[0] / 255.0, layer.rgba[1] / 255.0, layer.rgba[2] / 255.0,
                                          a * layer.rgba[3] / 255.0);
                const cairo_glyph_t one{layer.glyph, g.x, g.y};
                gate.admit(cr, {&one, 1});
                cairo_show_glyphs(cr, &one, 1);
            }
        }
        return true;
    }

    // Tries four ways in turn: the hook, coloured layers, the library's cached glyphs, and filled
    // outlines. The first that applies draws the whole run.
    void draw(const Glyphs& run, const PathMatrix& m, const VisibleRect& v)
    {
        if (!reaches_hook(run))
            return;
        // The hook gets the run as it stands, before dark mode colours, thickening or the view
        // test are applied, and nothing more is drawn here.
        if (hooks && hooks->glyphs) {
            hooks->glyphs(cr, run, next_run, m);
            return;
        }
        const fonts::FontFace& face = *run.face;
        const doc::Rgb colour = dark_mode_text_colour(options, run.color, run.background);
        const double a = alpha8(run.opacity);
        const double upem = face.units_per_em > 1 ? face.units_per_em : 1;
        const double s = run.size / upem;
        // The square root of the determinant is the matrix's mean scale whatever its rotation: a
        // page at twice its size has determinant 4 and gives 2.
        const double sigma = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
        double thicken = 0;
        // Works out a widening in target units from the text's size there, then divides by sigma *
        // s to get font units. At size 12, scale 1 and 1000 units per em, t is (0.1452 + 0.1815) /
        // 2 = 0.163, and 2 * t / 0.012 gives a stroke of about 27 units. From a size of about 24.8
        // both terms sit at their cap of 0.3, and above 72 nothing is added. Translucent runs are
        // left out.
        if (options.thicken_small_text && run.opacity >= 1) {
            const double p = run.size * sigma;
            if (p > 0 && std::isfinite(p) && p <= 72) {
                const double t = (std::min(0.0121 * p, 0.3) + std::min(0.015125 * p, 0.3)) * 0.5;
                if (t > 0 && sigma * s > 0)
                    thicken = 2 * t / (sigma * s);
            }
        }
        // In font units, since the outline is stroked under a matrix that includes the font scale.
        // Synthetic bold adds 3% of the em, 30 units for a 1000-unit face.
        const double stroke = thicken + (run.synthetic_bold ? 0.03 * face.units_per_em : 0);
        set_colour(cr, colour, a);

        std::vector<cairo_glyph_t> visible;
        visible.reserve(run.glyphs.size());
        // The test looks at the glyph's origin, not its ink, hence the margins of 100 before the
        // left edge and 200 past v.y1 for glyphs that reach back into the view. A NaN position
        // fails and the glyph is dropped.
        for (const auto& g : run.glyphs) {
            if (v.x0 - 100 <= g.x && g.x <= v.x1 && v.y0 <= g.y && g.y <= v.y1 + 200)
                visible.push_back({g.glyph, g.x, g.y});
        }
        if (visible.empty())
            return;
        // Upright, unstyled text goes through the library's glyph cache (masks made once per
        // size); styled or turned text is filled from the outlines.
        const bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0;
        // Coloured layers are drawn for upright text only; under a turned matrix the glyphs go on
        // to the outline path and take the text's colour. The same happens when the face does not
        // load.
        if (upright && fonts::face_has_colour_layers(face) && draw_colour_layers(run, visible, m, colour, a))
            return;
        // Any thickening, bold or slant leaves this null, so small text being thickened is also
        // drawn from its outlines. A face that cairo_font_for cannot supply takes that way too.
        const CairoFont* font = (upright && stroke == 0 && !run.synthetic_italic) ? cairo_font_for(face) : nullptr;
        if (font) {
            set_cairo_matrix(cr, m);
            cairo_set_font_face(cr, font->face);
            cairo_set_font_size(cr, run.size);
            cairo_font_options_t* fo = cairo_font_options_create();
            // Hinting is off so that glyph shapes scale evenly and agree with the positions set by
            // layout, instead of being pulled to the pixel grid.
            cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
            cairo_set_font_options(cr, fo);
            // The context keeps its own copy of the options, so they can be freed at once.
            cairo_font_options_destroy(fo);
            // Kept per thread, so that the glyphs it admitted once need no word with the other
            // drawers again.
            thread_local GlyphCacheGate gate;
            // Held over both the admission and the drawing; the glyphs must be admitted before
            // cairo is asked to show them.
            const GlyphCacheGateScope held(gate);
            gate.admit(cr, visible);
            cairo_show_glyphs(cr, visible.data(), int(visible.size()));
            return;
        }
        // The slant adds -0.21 times y to x. Above the baseline y is negative, so a point 700
        // units up moves 147 units to the right.
        const double k = run.synthetic_italic ? -0.21 : 0;
        for (const auto& g : visible) {
            // A glyph without an outline, such as a space, leaves nothing to draw; positions are
            // absolute, so skipping it does not shift the others.
            auto outline = fonts::glyph_outline(face, std::uint32_t(g.index));
            if (!outline || outline->empty())
                continue;
            // Read from right to left: scale and slant in font units, move to the glyph's
            // position, then apply the page matrix. Slanting after the move would shift glyphs by
            // their place on the page.
            const PathMatrix glyph = m.after(PathMatrix::translate(g.x, g.y)).after(PathMatrix{s, 0, k * s, s, 0, 0});
            set_cairo_matrix(cr, glyph);
            DrawPath p;
            p.elements = outline->elements;
            set_cairo_path(cr, p, PathMatrix{});
            // The fill must keep the path, because the stroke runs along the same outline. Half of
            // the stroke falls outside it, so a width of 30 units grows the shape by 15 on each
            // side.
            if (stroke > 0) {
                cairo_fill_preserve(cr);
                cairo_set_line_width(cr, stroke);
                cairo_set_miter_limit(cr, 4);
                cairo_set_line_join(cr, thicken > 0 ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_stroke(cr);
            } else {
                cairo_fill(cr);
            }
        }
    }

    // Written as a negated test so that a NaN in the frame also skips the rectangle. A rectangle
    // that just touches the view is still drawn.
    void draw(const Rect& r, const PathMatrix& m, const VisibleRect& v)
    {
        if (!(r.x <= v.x1 && r.y <= v.y1 && r.x + r.w >= v.x0 && r.y + r.h >= v.y0))
            return;
        set_cairo_matrix(cr, m);
        set_colour(cr, dark_mode_colour(options, r.color), alpha8(r.opacity));
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_fill(cr);
    }

    // Solid, dotted and dashed lines share the stroke at the end; the double and wavy ones draw
    // themselves and return early.
    void draw(const Line& l, const PathMatrix& m, const VisibleRect&)
    {
        set_cairo_matrix(cr, m);
        set_colour(cr, dark_mode_text_colour(options, l.color, l.background), alpha8(l.opacity));
        const double w = l.width;
        set_stroke(cr, w);
        switch (l.dash) {
        case Dash::Dotted: {
            // Round caps lengthen each dash by half the width at both ends: at width 1 a dash of 1
            // shows as 2, and the gap of 2 shows as 1.
            const double d[] = {w, 2 * w};
            cairo_set_dash(cr, d, 2, 0);
            break;
        }
        case Dash::Dashed: {
            // With the caps counted, a width of 1 shows strokes of 5 and gaps of 1.
            const double d[] = {4 * w, 2 * w};
            cairo_set_dash(cr, d, 2, 0);
            break;
        }
        // Two thinner lines, shifted in y only. At width 1 each is 0.6 thick and centred 0.9 from
        // the line, so they cover 0.6 to 1.2 on either side and leave a gap of 1.2.
        case Dash::Double:
            cairo_set_line_width(cr, 0.6 * w);
            for (double off : {-0.9 * w, 0.9 * w}) {
                cairo_move_to(cr, l.x0, l.y0 + off);
                cairo_line_to(cr, l.x1, l.y1 + off);
                cairo_stroke(cr);
            }
            return;
        case Dash::Wavy: {
            // With x1 NaN, start and end both come out as x0 and the loop below draws nothing. The
            // wave runs from left to right along y0 whichever end was given first, and y1 is not
            // used.
            const double start = std::isnan(l.x1) ? l.x0 : std::min(l.x0, l.x1);
            const double end = std::max(l.x0, l.x1);
            // Half the length of one arc and the offset of its control point. At width 1 it is
            // 1.2, so an arc is 2.4 long, and its crest stands 0.6 off the line, half as far as
            // the control point.
            const double h = std::max(1.2 * w, 0.8);
            double x = start;
            int n = 1;
            cairo_move_to(cr, start, l.y0);
            // Each turn adds one arc, and the parity of n puts it on alternate sides. The last arc
            // is cut short to stop at the end, and the length limit bounds the number of arcs for
            // a very long line.
            while (x < end && x - start < 20000) {
                const double nx = std::min(x + 2 * h, end);
                const double cx = (x + nx) / 2, cy = n % 2 ? l.y0 - h : l.y0 + h;
                // The quadratic as the cubic with the same curve.
                cairo_curve_to(cr, x + 2.0 / 3 * (cx - x), l.y0 + 2.0 / 3 * (cy - l.y0), nx + 2.0 / 3 * (cx - nx),
                               l.y0 + 2.0 / 3 * (cy - l.y0), nx, l.y0);
                x = nx;
                ++n;
            }
            cairo_set_line_width(cr, 0.8 * w);
            cairo_stroke(cr);
            return;
        }
        case Dash::Solid: break;
        }
        cairo_move_to(cr, l.x0, l.y0);
        cairo_line_to(cr, l.x1, l.y1);
        cairo_stroke(cr);
    }

    void placeholder(const layout::Rect& f, const PathMatrix& m)
    {
        set_cairo_matrix(cr, m);
        set_colour(cr, dark_mode_colour(options, {208, 208, 208}), 1);
        cairo_rectangle(cr, f.x, f.y, f.w, f.h);
        cairo_fill(cr);
    }

    // Uses the picture's own bytes, or else those the document holds under its media name. With
    // neither, a grey box is drawn without a report; bytes that cannot be painted are reported to
    // the hook and get the box too.
    void draw(const Picture& p, const PathMatrix& m, const VisibleRect& v)
    {
        const auto& f = p.frame;
        if (!(f.x <= v.x1 && f.y <= v.y1 && f.x + f.w >= v.x0 && f.y + f.h >= v.y0))
            return;
        base::Bytes bytes = p.data;
        if (!bytes) {
            if (const base::Bytes* found = doc.media->get(p.media))
                bytes = *found;
        }
        // A translucent picture is drawn at full strength into a group and blended once as a
        // whole, so that overlapping parts of a metafile do not show through each other. A
        // non-finite opacity counts as opaque.
        const bool layer = std::isfinite(p.opacity) && p.opacity < 1;
        if (layer)
            cairo_push_group(cr);
        // The kind is told from the bytes, not from the media name.
        if (bytes && is_metafile(*bytes)) {
            if (!paint_metafile_picture(cr, bytes, f, p.extra, m)) {
                if (hooks && hooks->picture_failed)
                    hooks->picture_failed(p.media);
                placeholder(f, m);
            }
        } else if (!bytes ||
                   !paint_raster_picture(cr, bytes, p.media, f, p.extra, m, hooks ? hooks->picture_surfaces : nullptr)) {
            if (bytes && hooks && hooks->picture_failed)
                hooks->picture_failed(p.media);
            placeholder(f, m);
        }
        // Must test the same condition as the push above, or the group stack would be left
        // unbalanced.
        if (layer) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, std::max(p.opacity, 0.0F));
        }
    }

    // Fill first, outline on top. The path is set twice because cairo's fill uses it up.
    void draw(const Shape& sh, const PathMatrix& m, const VisibleRect&)
    {
        const auto& f = sh.frame;
        const DrawPath path = shape_path(sh.kind, f.x, f.y, f.x + f.w, f.y + f.h);
        set_cairo_matrix(cr, m);
        const double a = std::isfinite(sh.opacity) ? std::clamp(sh.opacity, 0.0F, 1.0F) : 1.0;
        if (sh.fill) {
            set_cairo_path(cr, path, PathMatrix{});
            set_colour(cr, dark_mode_colour(options, *sh.fill), a);
            cairo_fill(cr);
        }
        if (sh.outline) {
            set_cairo_path(cr, path, PathMatrix{});
            set_colour(cr, dark_mode_colour(options, *sh.outline), a);
            // A width that is NaN or below 0.25 becomes 0.25, so a requested outline does not
            // vanish.
            set_stroke(cr, std::isnan(sh.width) ? 0.25 : std::max(sh.width, 0.25F));
            cairo_stroke(cr);
        }
    }

    // Drops points that are not usable and joins the rest, so a bad point in the middle gives a
    // straight line between its neighbours.
    void draw(const Polyline& pl, const PathMatrix& m, const VisibleRect& v)
    {
        std::vector<layout::Point> kept;
        for (const auto& p : pl.points) {
            if (usable(p.x) && usable(p.y))
                kept.push_back(p);
        }
        if (kept.empty())
            return;
        const double w = std::isfinite(pl.width) ? std::clamp(double(pl.width), 0.25, 200.0) : 1.0;
        double x0 = kept[0].x, x1 = x0, y0 = kept[0].y, y1 = y0;
        // The bounds are widened by the full stroke width before the view test, which more than
        // covers the half width and round caps that stick out past the points.
        for (const auto& p : kept) {
            x0 = std::min<double>(x0, p.x), x1 = std::max<double>(x1, p.x);
            y0 = std::min<double>(y0, p.y), y1 = std::max<double>(y1, p.y);
        }
        if (x1 + w < v.x0 || x0 - w > v.x1 || y1 + w < v.y0 || y0 - w > v.y1)
            return;
        set_cairo_matrix(cr, m);
        cairo_move_to(cr, kept[0].x, kept[0].y);
        // A single point gets a line to itself, which the round caps turn into a dot as wide as
        // the stroke. With more points the first is already the start and is not repeated.
        for (std::size_t i = kept.size() == 1 ? 0 : 1; i < kept.size(); ++i)
            cairo_line_to(cr, kept[i].x, kept[i].y);
        set_colour(cr, dark_mode_colour(options, pl.color), 1);
        set_stroke(cr, w);
        cairo_stroke(cr);
    }

    void draw(const Path& p, const PathMatrix& m, const VisibleRect&)
    {
        const DrawPath path = path_from_segments(p.segments);
        if (path.empty())
            return;
        set_cairo_matrix(cr, m);
        const double a = std::isfinite(p.opacity) ? std::clamp(p.opacity, 0.0F, 1.0F) : 1.0;
        if (p.fill) {
            set_cairo_path(cr, path, PathMatrix{});
            set_colour(cr, dark_mode_colour(options, *p.fill), a);
            cairo_fill(cr);
        }
        if (p.outline) {
            set_cairo_path(cr, path, PathMatrix{});
            set_colour(cr, dark_mode_colour(options, *p.outline), a);
            // A width that is zero, negative or not finite becomes 0.75; a positive one is held
            // between 0.25 and 200, so 0.1 gives 0.25.
            set_stroke(cr, (p.width > 0 && std::isfinite(p.width)) ? std::clamp(double(p.width), 0.25, 200.0) : 0.75);
            cairo_stroke(cr);
        }
    }

    void draw(const GraphicGroup& g, const PathMatrix& m, const VisibleRect& v) { items(g.children, m, v); }

    // Carries the view into the coordinates of a turned or moved child list, so that children can
    // be tested against it directly. The result is the box around the four mapped corners, which
    // for a slanted turn is larger than the true view but loses nothing.
    static VisibleRect inverse_rect(const PathMatrix& l, const VisibleRect& v)
    {
        const double det = l.a * l.d - l.b * l.c;
        // A matrix that cannot be inverted, or holds a NaN, leaves the view as it was.
        if (!(std::abs(det) > 1e-12))
            return v;
        // For a clockwise block at (100, 50) and a view from (0, 0) to (200, 300), child x is page
        // y - 50 and child y is 100 - page x, which gives a child view from (-50, -100) to (250,
        // 100).
        const PathMatrix inv{l.d / det, -l.b / det, -l.c / det, l.a / det, (l.c * l.f - l.d * l.e) / det,
                             (l.b * l.e - l.a * l.f) / det};
        // Starts inside out, so the first corner sets all four sides.
        VisibleRect out{1e300, 1e300, -1e300, -1e300};
        for (auto pt : {fonts::PathPoint{v.x0, v.y0}, {v.x1, v.y0}, {v.x0, v.y1}, {v.x1, v.y1}}) {
            const auto q = inv.apply(pt);
            out.x0 = std::min(out.x0, q.x), out.y0 = std::min(out.y0, q.y);
            out.x1 = std::max(out.x1, q.x), out.y1 = std::max(out.y1, q.y);
        }
        return out;
    }

    // Places the children relative to the block's origin. Turned clockwise, their x runs down the
    // page and their y to the left; counter-clockwise, x runs up and y to the right. Any other
    // turn only moves them.
    void draw(const VerticalBlock& b, const PathMatrix& m, const VisibleRect& v)
    {
        PathMatrix l{1, 0, 0, 1, b.origin.x, b.origin.y};
        if (b.turn == layout::Turn::Clockwise)
            l = {0, 1, -1, 0, b.origin.x, b.origin.y};
        else if (b.turn == layout::Turn::CounterClockwise)
            l = {0, -1, 1, 0, b.origin.x, b.origin.y};
        items(b.children, m.after(l), inverse_rect(l, v));
    }

    // Flips the children and then rotates them, both about the centre. The matrix and the view
    // must be changed together, or children would be tested against the wrong area.
    void draw(const Transform& t, const PathMatrix& m, const VisibleRect& v)
    {
        const float deg = layout::normalised_degrees(t.rotation.deg);
        const double theta = double(float(deg * 0.017453292F));
        const double mx = t.rotation.flip_h ? -1 : 1, my = t.rotation.flip_v ? -1 : 1;
        const double cx = std::isfinite(t.centre.x) ? t.centre.x : 0, cy = std::isfinite(t.centre.y) ? t.centre.y : 0;
        const double c = std::cos(theta), s = std::sin(theta);
        PathMatrix l{c * mx, s * mx, -s * my, c * my, 0, 0};
        // Chosen so that the centre maps to itself. For a 90 degree turn about (10, 20), e is 10 +
        // 20 = 30 and f is 20 - 10 = 10, which sends (10, 20) to (-20 + 30, 10 + 10), the same
        // point.
        l.e = cx - (l.a * cx + l.c * cy);
        l.f = cy - (l.b * cx + l.d * cy);
        items(t.children, m.after(l), inverse_rect(l, v));
    }

    // A clip rectangle that is not usable or lies outside the view hides its children altogether,
    // rather than showing them unclipped.
    void draw(const Clip& c, const PathMatrix& m, const VisibleRect& v)
    {
        const auto& r = c.clip;
        if (!usable(r.x) || !usable(r.y) || !std::isfinite(r.x + r.w) || !std::isfinite(r.y + r.h))
            return;
        if (r.x > v.x1 || r.y > v.y1 || r.x + r.w < v.x0 || r.y + r.h < v.y0)
            return;
        set_cairo_matrix(cr, m);
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        // Narrows whatever clip is in force and uses up the path. It is the restore in items()
        // that lifts it again once this item is done.
        cairo_clip(cr);
        // The overlap of the old view and the clip, so children outside the clip are skipped
        // before any drawing.
        VisibleRect inner{std::max<double>(v.x0, r.x), std::max<double>(v.y0, r.y), std::min<double>(v.x1, r.x + r.w),
                          std::min<double>(v.y1, r.y + r.h)};
        // While this is above zero, items() announces no next run to the glyph hook, since the
        // clip ends with this list.
        ++clip_depth;
        items(c.children, m, inner);
        --clip_depth;
    }

    void draw(const TextPath& t, const PathMatrix& m, const VisibleRect& v)
    {
        // The bounds are those of the bare outline and are widened by 200 on each side for the
        // test, as effects may paint outside it. An outline without bounds draws nothing.
        auto bounds = path_bounds(t.outline);
        if (!bounds || bounds->x1 + 200 < v.x0 || bounds->x0 - 200 > v.x1 || bounds->y1 + 200 < v.y0 ||
            bounds->y0 - 200 > v.y1)
            return;
        set_cairo_matrix(cr, m);
        if (!t.effects) {
            set_cairo_path(cr, t.outline, PathMatrix{});
            set_colour(cr, dark_mode_colour(options, t.color), alpha8(t.opacity));
            cairo_fill(cr);
            return;
        }
        // The operations are painted in the order given, so later ones lie on top. All of them use
        // the matrix set above.
        for (const auto& op : layout::paint::text_effect_paint_ops(t.outline, *t.effects, t.color, t.opacity))
            paint_effect_op(op);
    }

    // One fill or stroke of a text effect; a gradient continues its end colours beyond its ends.
    void paint_effect_op(const layout::paint::EffectPaintOp& op)
    {
        set_cairo_path(cr, op.path, PathMatrix{});
        cairo_pattern_t* pattern = nullptr;
        if (const auto* solid = std::get_if<layout::paint::SolidPaint>(&op.paint)) {
            set_colour(cr, dark_mode_colour(options, solid->color), alpha8(solid->alpha));
        } else {
            const auto& gradient = std::get<layout::paint::LinearGradientPaint>(op.paint);
            // A gradient without stops paints nothing. The path set above must still be cleared,
            // since restoring the context would not remove it.
            if (gradient.stops.empty()) {
                cairo_new_path(cr);
                return;
            }
            pattern = cairo_pattern_create_linear(op.gradient_start.x, op.gradient_start.y, op.gradient_end.x,
                                                  op.gradient_end.y);
            for (const auto& stop : gradient.stops) {
                const doc::Rgb c = dark_mode_colour(options, stop.color);
                cairo_pattern_add_color_stop_rgba(pattern, std::clamp<double>(stop.offset, 0, 1), c.r / 255.0,
                                                  c.g / 255.0, c.b / 255.0, alpha8(stop.alpha));
            }
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            // The context takes its own reference to the pattern, which is why the one from its
            // creation can be dropped at the end.
            cairo_set_source(cr, pattern);
        }
        if (const auto* stroke = std::get_if<layout::paint::StrokeStyle>(&op.style)) {
            cairo_set_line_width(cr, stroke->width);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        if (pattern)
            cairo_pattern_destroy(pattern);
    }

    // Fills one glyph's outline in the colour already set on the context, so the caller must set
    // that first. Position and size are in the coordinates that m maps.
    void glyph_at(const fonts::FontFace& face, std::uint32_t glyph, double x, double y, double size,
                  const PathMatrix& m)
    {
        auto outline = fonts::glyph_outline(face, glyph);
        if (!outline || outline->empty())
            return;
        const double s = size / std::max(face.units_per_em, 1.0);
        set_cairo_matrix(cr, m.after(PathMatrix::translate(x, y)).after(PathMatrix::scale(s, s)));
        DrawPath p;
        p.elements = outline->elements;
        set_cairo_path(cr, p, PathMatrix{});
        cairo_fill(cr);
    }

    // The interface face, or a fallback face that has the character.
    static std::pair<const fonts::FontFace*, std::uint32_t> mark_glyph(char32_t c)
    {
        const fonts::FontFace* face = fonts::resolve_family("Source Sans 3", false, false).face;
        std::uint32_t g = fonts::glyph_for_char(*face, c);
        // Glyph 0 stands for a character the face does not have; callers may get it back when no
        // fallback face helps.
        if (g != 0)
            return {face, g};
        if (auto other = fonts::fallback_face(c, face->id, false, false)) {
            const fonts::FontFace& kept = fonts::face_by_id(other);
            return {&kept, fonts::glyph_for_char(kept, c)};
        }
        return {face, 0};
    }

    void draw(const Mark& mk, const PathMatrix& m, const VisibleRect&)
    {
        // Without hooks, marks are drawn; a hook set can turn them off, for labels as well.
        if (hooks && !hooks->draw_marks)
            return;
        auto [face, g] = mark_glyph(mk.code);
        if (g == 0)
            return;
        set_colour(cr, dark_mode_colour(options, mk.color.value_or(options.mark_colour)), 229 / 255.0);
        glyph_at(*face, g, mk.x, mk.y, mk.size, m);
    }

    // Lays the text out by itself, one character after another, without shaping or kerning. Each
    // character may come from a different face.
    void draw(const Label& lb, const PathMatrix& m, const VisibleRect&)
    {
        if (hooks && !hooks->draw_marks)
            return;
        set_colour(cr, dark_mode_colour(options, options.mark_colour), 229 / 255.0);
        double pen = lb.x;
        std::size_t at = 0;
        while (at < lb.text.size()) {
            const auto d = base::utf8::decode(lb.text, at);
            at += d.length;
            const char32_t c = d.scalar;
            auto [face, g] = mark_glyph(c);
            glyph_at(*face, g, pen, lb.y, lb.size, m);
            // Font units to page units: an advance of 500 in a 1000-unit face at size 10 moves the
            // pen by 5. The units are those of the face that drew this character.
            pen += fonts::glyph_advance(*face, g) * lb.size / std::max(face->units_per_em, 1.0);
        }
    }
};

}

// Replaces the context's matrix instead of multiplying into it, so callers pass the complete
// mapping and need not care what was set before.
void set_cairo_matrix(cairo_t* cr, const PathMatrix& m)
{
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.e, m.f);
    cairo_set_matrix(cr, &cm);
}

// Replaces the current path, so leftovers from earlier drawing are not painted again. Callers in
// this code that have already set the context's matrix pass an identity here, as the points would
// otherwise be mapped twice.
void set_cairo_path(cairo_t* cr, const DrawPath& path, const PathMatrix& m)
{
    cairo_new_path(cr);
    fonts::PathPoint current{0, 0};
    for (const auto& e : path.elements) {
        switch (e.verb) {
        case fonts::PathVerb::MoveTo:
            current = m.apply(e.points[0]);
            cairo_move_to(cr, current.x, current.y);
            break;
        case fonts::PathVerb::LineTo:
            current = m.apply(e.points[0]);
            cairo_line_to(cr, current.x, current.y);
            break;
        // Cairo has no quadratic curves, so the control point is split into two cubic ones, each
        // two thirds of the way to it from an end. From (0, 0) by (3, 3) to (6, 0) gives (2, 2)
        // and (4, 2).
        case fonts::PathVerb::QuadTo: {
            const auto c = m.apply(e.points[0]);
            const auto p = m.apply(e.points[1]);
            cairo_curve_to(cr, current.x + 2.0 / 3 * (c.x - current.x), current.y + 2.0 / 3 * (c.y - current.y),
                           p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
            current = p;
            break;
        }
        case fonts::PathVerb::CubicTo: {
            const auto c1 = m.apply(e.points[0]);
            const auto c2 = m.apply(e.points[1]);
            current = m.apply(e.points[2]);
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, current.x, current.y);
            break;
        }
        case fonts::PathVerb::Close: cairo_close_path(cr); break;
        }
    }
}

namespace {

// The library's pixels are premultiplied B, G, R, A words, in a surface without alpha for an
// opaque picture, which a PDF holds without a soft mask. `rgba` is R, G, B, A bytes, straight
// unless `premultiplied`. None when the library refuses the size.
cairo_surface_t* picture_surface(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, bool opaque,
                                 bool premultiplied)
{
    const cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* img = cairo_image_surface_create(format, int(width), int(height));
    // Cairo reports failure through the surface's status, not through a null pointer, so the
    // status has to be checked before the pixels are used.
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return nullptr;
    }
    // Cairo must finish its own work before the pixels are written directly, and be told
    // afterwards that they changed, which the mark at the end does.
    cairo_surface_flush(img);
    const int stride = cairo_image_surface_get_stride(img);
    unsigned char* dst = cairo_image_surface_get_data(img);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* s = rgba + std::size_t(y) * width * 4;
        auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * std::size_t(stride));
        // Only the byte order changes here. Opaque pixels need no multiplying, and the format
        // without alpha ignores the top byte.
        if (opaque || premultiplied) {
            for (std::uint32_t x = 0; x < width; ++x, s += 4)
                d[x] = std::uint32_t(s[3]) << 24 | std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2];
            continue;
        }
        for (std::uint32_t x = 0; x < width; ++x, s += 4) {
            const std::uint32_t a = s[3];
            // Qualified: the flag beside it has the same name.
            const auto pm = [a](std::uint32_t c) { return render::premultiplied(c, a); };
            d[x] = a << 24 | pm(s[0]) << 16 | pm(s[1]) << 8 | pm(s[2]);
        }
    }
    cairo_surface_mark_dirty(img);
    return img;
}

// For a PDF target a plain JPEG goes in as its own bytes; image targets ignore this.
void attach_jpeg(cairo_surface_t* img, const base::Bytes& bytes)
{
    // Cairo keeps a pointer to the bytes rather than a copy, so this handle is held on the heap
    // until the surface drops the data and the callback deletes it. When attaching fails the
    // callback is not run, and the handle is deleted below.
    auto* held = new base::Bytes(bytes);
    const cairo_status_t status = cairo_surface_set_mime_data(
        img, CAIRO_MIME_TYPE_JPEG, bytes->data(), bytes->size(), [](void* p) { delete static_cast<base::Bytes*>(p); },
        held);
    if (status != CAIRO_STATUS_SUCCESS)
        delete held;
}

cairo_surface_t* make_picture_surface(const ImagePixmap& pix, const base::Bytes& bytes)
{
    // One alpha byte other than 255 is enough to need the format with alpha. The JPEG's bytes are
    // attached only to an opaque picture, as a JPEG carries no alpha.
    bool opaque = true;
    for (std::size_t i = 3; i < pix.data.size(); i += 4) {
        if (pix.data[i] != 255) {
            opaque = false;
            break;
        }
    }
    cairo_surface_t* img = picture_surface(pix.data.data(), pix.width, pix.height, opaque, true);
    if (img && pix.plain_jpeg && opaque)
        attach_jpeg(img, bytes);
    return img;
}

}

// A marker is a JPEG's start, a comment holding the token and the picture's id, a frame header
// giving the PNG's size and one or three components (whence the PDF surface takes the image's
// size and colour space), and the JPEG's end.
constexpr std::string_view kMarkerText = "calvera-png";

// Gives up the set's own references. Trimmed and failed entries hold none.
PictureSurfaces::~PictureSurfaces()
{
    for (auto& [key, e] : m_entries) {
        if (e.surface)
            cairo_surface_destroy(e.surface);
    }
}

// Returns a new reference that the caller must destroy, or null when the picture cannot be made.
// Meant for PDF targets: surfaces of plain JPEGs and PNGs carry their content as attached data and
// hold no picture in their pixels.
cairo_surface_t* PictureSurfaces::surface(const base::Bytes& bytes)
{
    // Pictures are told apart by the address of their bytes. The entry keeps the handle as well,
    // so that the address stays tied to the same picture.
    auto [it, added] = m_entries.try_emplace(bytes.get());
    Entry& e = it->second;
    if (added) {
        e.bytes = bytes;
        // Counted after the insertion, so the first picture gets 1. trim keeps the entry, so a
        // surface made again later has the same id.
        e.id = m_entries.size();
    }
    e.last_use = ++m_uses;
    // A failure is remembered, so a broken picture used on many pages is tried once.
    if (e.failed)
        return nullptr;
    if (!e.surface) {
        cairo_surface_t* img = nullptr;
        // A PDF takes a plain JPEG's own bytes and never reads the surface's pixels, so the
        // surface is made at the picture's size and left as it is made: its pages are never
        // touched, so they take no memory, and the picture is not decoded at all.
        const std::optional<PixelSize> jpeg = plain_jpeg_size(*bytes, DecodeLimits{});
        // Its rows are inflated to check them, so that is done once for the set.
        if (!jpeg && !e.png_checked) {
            e.png_checked = true;
            e.png = plain_png(*bytes, DecodeLimits{});
        }
        if (jpeg) {
            img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(jpeg->width), int(jpeg->height));
            if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
                attach_jpeg(img, bytes);
            } else {
                cairo_surface_destroy(img);
                img = nullptr;
            }
        } else if (e.png) {
            // As for a JPEG, the surface is never touched; the PDF surface writes the marker and
            // the writer puts the PNG's rows in its place.
            if (!m_marking) {
                // The token is made once, when the first PNG needs it: the fixed text, then random
                // bytes, so that a JPEG from a document is most unlikely to carry the same one.
                std::copy(kMarkerText.begin(), kMarkerText.end(), m_token.begin());
                std::random_device random;
                for (std::size_t i = kMarkerText.size(); i < m_token.size(); ++i)
                    m_token[i] = std::uint8_t(random());
                m_marking = true;
            }
            img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(e.png->width), int(e.png->height));
            std::vector<std::uint8_t> mark = marker(e.id, *e.png);
            auto* held = new std::vector<std::uint8_t>(std::move(mark));
            // The status is tested first, so a surface that could not be made gets no data.
            // Whichever of the two fails, cairo has not taken over the buffer and it is deleted by
            // hand.
            if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS ||
                cairo_surface_set_mime_data(img, CAIRO_MIME_TYPE_JPEG, held->data(), held->size(),
                                            [](void* p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                            held) != CAIRO_STATUS_SUCCESS) {
                // Without its marker the surface would be written as the black it holds.
                delete held;
                cairo_surface_destroy(img);
                img = nullptr;
            } else {
                // Lets marked_png go from the id in a marker back to the entry. When the surface
                // is made again after trim, the pair is already there and stays as it is.
                m_marked.emplace(e.id, bytes.get());
            }
        } else {
            ++m_decodes;
            std::optional<DecodedPicture> pic = decode_picture(*bytes, DecodeLimits{});
            // The decoder's pixels are straight, not premultiplied, so they are multiplied here
            // unless the picture is opaque.
            img = pic ? picture_surface(pic->rgba.data(), pic->width, pic->height, !pic->has_alpha, false) : nullptr;
            if (img && pic->format == PictureFormat::Jpeg && pic->plain_jpeg && !pic->has_alpha)
                attach_jpeg(img, bytes);
        }
        if (!img) {
            e.failed = true;
            return nullptr;
        }
        // The PDF surface knows a picture it has written by this id, which every surface made
        // of the same bytes carries.
        auto* id = new std::string("calvera-picture-" + std::to_string(e.id));
        if (cairo_surface_set_mime_data(img, CAIRO_MIME_TYPE_UNIQUE_ID,
                                        reinterpret_cast<const unsigned char*>(id->data()), id->size(),
                                        [](void* p) { delete static_cast<std::string*>(p); }, id) != CAIRO_STATUS_SUCCESS)
            delete id;
        e.surface = img;
        // Counts the full pixel area, even for a surface whose pixels are left untouched: 10 by 10
        // pixels count as 40 * 10 = 400 bytes against the budget of trim.
        e.size = std::size_t(cairo_image_surface_get_stride(img)) * std::size_t(cairo_image_surface_get_height(img));
        m_held += e.size;
        m_live.push_back(bytes.get());
    }
    // The set keeps one reference and the caller gets another, so a later trim cannot free a
    // surface that is still being drawn.
    return cairo_surface_reference(e.surface);
}

// Builds the same bytes for the same id and PNG, which marked_png depends on when it compares a
// stream with a marker made anew.
std::vector<std::uint8_t> PictureSurfaces::marker(std::uint64_t id, const PlainPng& png) const
{
    const std::uint8_t components = png.colours == 3 ? 3 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(64);
    const auto put = [&out](std::initializer_list<std::uint8_t> b) {
        for (const std::uint8_t x : b)
            out.push_back(x);
    };
    // A segment's length counts its own two bytes, then the token and the eight bytes of the id.
    // It is written with a zero high byte, so the token must be short enough for the sum to fit in
    // one byte.
    put({0xFF, 0xD8, 0xFF, 0xFE, 0, std::uint8_t(2 + m_token.size() + 8)});
    for (const std::uint8_t x : m_token)
        out.push_back(x);
    // Highest byte first, the order in which marked_png reads it back.
    for (int shift = 56; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(id >> shift));
    // The frame header is 11 bytes long for one component and 17 for three. Height and width take
    // two bytes each, high byte first, so a width of 300 is written as 1 and 44.
    put({0xFF, 0xC0, 0, std::uint8_t(8 + 3 * components), 8, std::uint8_t(png.height >> 8), std::uint8_t(png.height),
         std::uint8_t(png.width >> 8), std::uint8_t(png.width), components});
    for (std::uint8_t c = 1; c <= components; ++c)
        put({c, 0x11, 0});
    put({0xFF, 0xD9});
    return out;
}

// Finds the PNG that belongs to a JPEG stream taken from the PDF, or nothing if the stream is not
// one of this set's markers. What it returns refers to the entry, so the set must outlive its use.
std::optional<PictureSurfaces::MarkedPng> PictureSurfaces::marked_png(std::span<const std::uint8_t> stream) const
{
    // The id follows the JPEG's start, the comment's header and the token.
    constexpr std::size_t kMarkerIdAt = 6 + kTokenSize;
    // The length is checked first, as the token and the id are read at fixed places in the stream.
    if (!m_marking || stream.size() < kMarkerIdAt + 8 ||
        !std::equal(m_token.begin(), m_token.end(), stream.begin() + 6))
        return std::nullopt;
    std::uint64_t id = 0;
    for (std::size_t i = 0; i < 8; ++i)
        id = id << 8 | stream[kMarkerIdAt + i];
    const auto it = m_marked.find(id);
    if (it == m_marked.end())
        return std::nullopt;
    const Entry& e = m_entries.at(it->second);
    // The whole marker is built again and compared, length included, so a stream that merely
    // begins with the token and a known id is refused.
    const std::vector<std::uint8_t> expected = marker(id, *e.png);
    if (!std::equal(stream.begin(), stream.end(), expected.begin(), expected.end()))
        return std::nullopt;
    return MarkedPng{&*e.png, *e.bytes};
}

// Empty until the first PNG has been marked. After that it views the set's own array, so it must
// not be used once the set is gone.
std::span<const std::uint8_t> PictureSurfaces::marker_token() const
{
    if (!m_marking)
        return {};
    return m_token;
}

// Releases the least recently used surfaces until the total fits. With sizes 60, 50 and 40 last
// used at 3, 1 and 2 and a budget of 100, the 50 goes and the remaining 100 is within the budget.
void PictureSurfaces::trim(std::size_t budget)
{
    while (m_held > budget && !m_live.empty()) {
        auto oldest = std::min_element(m_live.begin(), m_live.end(), [this](const void* a, const void* b) {
            return m_entries.at(a).last_use < m_entries.at(b).last_use;
        });
        Entry& e = m_entries.at(*oldest);
        cairo_surface_destroy(e.surface);
        // The entry stays with its id and PNG check, so surface() can make the surface again on
        // the next use.
        e.surface = nullptr;
        m_held -= e.size;
        *oldest = m_live.back();
        // The last element has taken the freed place. The order of the list does not matter, as
        // the search goes by last use.
        m_live.pop_back();
    }
}

// Returns false only when no surface can be made, which callers answer with a placeholder. A frame
// whose scale is zero, negative or not finite draws nothing but still counts as a success.
bool paint_raster_picture(cairo_t* cr, const base::Bytes& bytes, std::string_view key, const layout::Rect& f,
                          const std::array<float, 4>& crop, const PathMatrix& m, PictureSurfaces* surfaces)
{
    cairo_surface_t* img = nullptr;
    // Surfaces of the set may hold no pixels (see PictureSurfaces::surface): for PDF targets only.
    if (surfaces && cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF) {
        img = surfaces->surface(bytes);
    } else {
        ImagePixmapRef pix = cached_bytes_pixmap(bytes, key);
        img = pix ? make_picture_surface(*pix, bytes) : nullptr;
    }
    if (!img)
        return false;
    const double pw = std::max(cairo_image_surface_get_width(img), 1);
    const double ph = std::max(cairo_image_surface_get_height(img), 1);
    // Each crop is a share of the picture cut from one side; a non-finite one counts as none. At
    // least 5% is kept in each direction, so crops of 0.6 on both sides leave 0.05 and not a
    // negative width.
    auto frac = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0F, 0.95F) : 0.0F; };
    const double left = frac(crop[0]), top = frac(crop[1]), right = frac(crop[2]), bottom = frac(crop[3]);
    const double fx = std::max(1 - left - right, 0.05), fy = std::max(1 - top - bottom, 0.05);
    // Scales the kept part to the frame. For 200 pixels with 0.25 cut from both sides and a frame
    // 100 wide, the scale is 100 / (200 * 0.5) = 1, and the image starts 50 before the frame, so
    // pixels 50 to 150 fill it.
    const double sx = f.w / (pw * fx), sy = f.h / (ph * fy);
    if (std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0) {
        // Pixels repeat their edge so that smoothing does not fade the picture's border on screen.
        // A PDF viewer smooths on its own, and the PDF surface rasterises a padded picture that
        // does not cover its clip in its own pixel grid, so there the picture is drawn as it is.
        // The PDF surface also names an image once in a page's resources for every use, which
        // repeats the name when a page shows a picture twice; drawn in a group of its own, each use
        // is named in the group's resources instead, while the image itself is still written once.
        const bool pdf = cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_PDF;
        set_cairo_matrix(cr, m);
        cairo_save(cr);
        // The image is placed whole, and this clip is what hides the cropped sides.
        cairo_rectangle(cr, f.x, f.y, f.w, f.h);
        cairo_clip(cr);
        if (pdf)
            cairo_push_group(cr);
        // The move comes before the scaling because its distances are in page units.
        cairo_translate(cr, f.x - left * pw * sx, f.y - top * ph * sy);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), pdf ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        // Popping the group also brings back the matrix from before the move and scale, so the
        // group is painted where it was drawn, within the frame's clip.
        if (pdf) {
            cairo_pop_group_to_source(cr);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    }
    // Ends this function's own reference. A surface from the set lives on there; one made from the
    // pixmap is freed unless the target still holds it.
    cairo_surface_destroy(img);
    return true;
}

// The view is in the items' coordinates, before the page matrix is applied. The hooks may be null,
// and the document and options must last for the length of the call.
void paint_display_items(cairo_t* cr, const doc::Document& doc, std::span<const DrawItem> items, const PathMatrix& page,
                         const VisibleRect& visible, const RenderOptions& options, const PaintHooks* hooks)
{
    Painter{cr, doc, options, hooks}.items(items, page, visible);
}

}
